// The playback window in the main client on its real parts, offscreen, with
// two simulated recorders: item 2 of the main viewer's menu opens it on its
// configured monitor, listing both recorders with the first chosen, and the
// opening is logged through the main viewer; opening it again only brings
// it to the front; the language switch and the return button reach it.
#include "client/playback/Form_PlayBack.h"
#include "client/startup/ClientWindows.h"
#include "client/viewer/Form_MainViewer.h"
#include "client/viewer/MainMenu.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/config/Module_DB_Access.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "platform/db/Database.h"
#include "tests/client/startup/RunningClient.h"
#include "tests/client/startup/TwoRecorderStation.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTest>

using startuptest::WaitFor;
using namespace std::chrono_literals;

TEST(PlayBackEndToEnd, MenuItemTwoOpensThePlaybackWindowOverTheRecorders) {
    startuptest::TwoRecorderStation station;
    ASSERT_TRUE(station.Start());
    ASSERT_TRUE(startuptest::TwoRecorderStation::Execute("UPDATE UserGroup SET bPlaybackEn = -1"));
    ASSERT_TRUE(startuptest::TwoRecorderStation::Execute("UPDATE ScreenLayout SET Form_PlayBack = 1"));
    startuptest::TwoRecorderStation::InstallImages();
    startuptest::RunningClient client;
    ASSERT_TRUE(startuptest::StartAndLogIn(client.windows));
    ASSERT_NE(client.windows.mainViewer(), nullptr);

    client.windows.mainViewer()->lbManu_Click(mainviewer::MainMenu::kPlayback);
    QPointer<Form_PlayBack> w = client.windows.playBack();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitFor([&] { return w->isVisible(); }, 5s));
    const MonitorInfoItem& m = g_MonitorInfo.at(0);
    EXPECT_EQ(w->frameGeometry(), QRect(m.lLeft, m.lTop, m.lWidth, m.lHeight));
    EXPECT_EQ(w->Combo_Zelm()->count(), 2);
    EXPECT_EQ(w->Combo_Zelm()->itemText(0).toStdString(), "1:" + station.recorders[0]->Name());
    EXPECT_EQ(w->Combo_Zelm()->itemText(1).toStdString(), "2:" + station.recorders[1]->Name());
    EXPECT_EQ(w->Combo_Zelm()->currentIndex(), 0);
    EXPECT_EQ(client.windows.playBackState().iSelZelm, 0);
    EXPECT_EQ(static_cast<QLabel*>(w->Control(playback::Ctl::lbPlayback_Info_res, 0))->text(), "1");
    EXPECT_EQ(g_bFormOpen[kFormOpenPlayBack], -1);
    const auto loaded = client.windows.LoadedWindows();
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), "Form_PlayBack"), loaded.end());

    // The row went through the main viewer into the database.
    {
        db::Recordset rs;
        rs.OpenQuery(Module_DB_Access::SharedConnection(),
                     "SELECT * FROM SystemLog WHERE Description = 'Open Playback'");
        EXPECT_EQ(rs.RecordCount(), 1);
    }

    // Opening it again brings the same window to the front.
    client.windows.mainViewer()->lbManu_Click(mainviewer::MainMenu::kPlayback);
    EXPECT_EQ(client.windows.playBack(), w.data());

    g_Language = 1;
    client.windows.ChangeLanguage("Form_PlayBack");
    EXPECT_EQ(w->windowTitle(), "Playback");

    client.windows.playBackState().colPlayCH = {1};
    QTest::mouseClick(w->imgRetBtn(1), Qt::LeftButton);
    EXPECT_EQ(client.windows.playBack(), nullptr);
    EXPECT_TRUE(client.windows.playBackState().colPlayCH.empty());
    EXPECT_EQ(g_bFormOpen[kFormOpenPlayBack], 0);
    ASSERT_TRUE(WaitFor([&] { return w.isNull(); }, 2s)) << "the window goes once closed";
}
