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
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "display/PellionCtrl.h"
#include "platform/db/Database.h"
#include "tests/client/playback/PlaybackStation.h"
#include "tests/client/startup/RunningClient.h"
#include "tests/client/startup/TwoRecorderStation.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <ctime>

using startuptest::WaitFor;
using namespace std::chrono_literals;

TEST(PlayBackEndToEnd, MenuItemTwoOpensThePlaybackWindowOverTheRecorders) {
    startuptest::TwoRecorderStation station;
    ASSERT_TRUE(station.Start());
    // These two updates have to reach the database after the station has started and before the
    // client is built and logged in, so the client already works with them.
    ASSERT_TRUE(startuptest::TwoRecorderStation::Execute("UPDATE UserGroup SET bPlaybackEn = -1"));
    // The column counts monitors from 1 while g_MonitorInfo counts from 0: the value 1 is checked
    // below against entry 0.
    ASSERT_TRUE(startuptest::TwoRecorderStation::Execute("UPDATE ScreenLayout SET Form_PlayBack = 1"));
    startuptest::TwoRecorderStation::InstallImages();
    startuptest::RunningClient client;
    ASSERT_TRUE(startuptest::StartAndLogIn(client.windows));
    ASSERT_NE(client.windows.mainViewer(), nullptr);

    client.windows.mainViewer()->lbManu_Click(mainviewer::MainMenu::kPlayback);
    // QPointer turns null when the window is deleted. The last check relies on that, where a plain
    // pointer would be left dangling.
    QPointer<Form_PlayBack> w = client.windows.playBack();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitFor([&] { return w->isVisible(); }, 5s));
    const MonitorInfoItem& m = g_MonitorInfo.at(0);
    // frameGeometry takes in the window's frame, so frame and contents together must cover the
    // monitor exactly.
    EXPECT_EQ(w->frameGeometry(), QRect(m.lLeft, m.lTop, m.lWidth, m.lHeight));
    EXPECT_EQ(w->Combo_Zelm()->count(), 2);
    // The list numbers recorders from 1 and the slots run from 0, so slot 0 reads "1:" and its
    // name.
    EXPECT_EQ(w->Combo_Zelm()->itemText(0).toStdString(), "1:" + station.recorders[0]->Name());
    EXPECT_EQ(w->Combo_Zelm()->itemText(1).toStdString(), "2:" + station.recorders[1]->Name());
    EXPECT_EQ(w->Combo_Zelm()->currentIndex(), 0);
    EXPECT_EQ(client.windows.playBackState().iSelZelm, 0);
    EXPECT_EQ(static_cast<QLabel*>(w->Control(playback::Ctl::lbPlayback_Info_res, 0))->text().toStdString(),
              "1 [ " + station.recorders[0]->Name() + " ] ");
    // The flag holds -1 while the window is open and 0 once it is closed, so a comparison with 1
    // would fail.
    EXPECT_EQ(g_bFormOpen[kFormOpenPlayBack], -1);
    const auto loaded = client.windows.LoadedWindows();
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), "Form_PlayBack"), loaded.end());

    // The row went through the main viewer into the database.
    {
        // Counted before the second opening below, so the single row belongs to the first one.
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

    // A channel is put in first so that the empty list after the return button shows it was
    // cleared, not merely never filled.
    client.windows.playBackState().colPlayCH = {1};
    QTest::mouseClick(w->imgRetBtn(1), Qt::LeftButton);
    // The click is handled before mouseClick returns, so the window is already given up here,
    // while the object itself may live until later events run; hence the wait at the end.
    EXPECT_EQ(client.windows.playBack(), nullptr);
    EXPECT_TRUE(client.windows.playBackState().colPlayCH.empty());
    EXPECT_EQ(g_bFormOpen[kFormOpenPlayBack], 0);
    ASSERT_TRUE(WaitFor([&] { return w.isNull(); }, 2s)) << "the window goes once closed";
}

namespace {

// The recorder slot searched: 0 a plain recorder, 1 a Vorn one.
class PlayBackSearchEndToEnd : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(PlayBackSearchEndToEnd, SearchConnectsTheChosenChannelsPaneThroughItsFamily) {
    const int rec = GetParam();
    const int64_t now = std::time(nullptr);
    startuptest::TwoRecorderStation station;
    // An hour either side of now keeps the present moment inside the recording: a run at 10:00 has
    // 09:00 to 11:00.
    station.recordings = {{now - 3600, now + 3600}};
    station.deviceTypes[0] = "Zelm";
    ASSERT_TRUE(playbacktest::StartPlaybackStation(station));
    startuptest::RunningClient client;
    QPointer<Form_PlayBack> w = playbacktest::OpenPlaybackWindow(client, rec);
    ASSERT_NE(w, nullptr);

    w->Combo_Zelm()->setCurrentIndex(rec);
    // Called directly because setCurrentIndex signals nothing when the index stays the same, as it
    // can for slot 0.
    w->Logic().Combo_Zelm_Click();
    playback::PlaybackState& s = client.windows.playBackState();
    ASSERT_EQ(s.iSelZelm, rec);
    s.colPlayCH = {1};
    s.bCHChanged = true;
    w->Cmd_PBSearch_Click();
    // The connection completes after the Search call has returned, so the pane's channel is read
    // only once this wait succeeds.
    ASSERT_TRUE(WaitFor([&] { return s.bPaneConnected[0]; }, 5s));
    EXPECT_EQ(w->Video(0)->lCurrentChannel(), 2114);
    EXPECT_GT(s.iVornGroupID, 0);
    EXPECT_TRUE(s.bSearched);
    EXPECT_EQ(s.sSelCHList, "1");
    // The map has one character a day, so its length must match the month's days.
    EXPECT_EQ(s.sMonthRecMap.size(), size_t(s.iDaysInMonth));
    EXPECT_TRUE(w->Timer(playback::Timer::Timer_VideoStatus).isActive());
    // What the recorder was asked, in order.
    std::vector<std::string> asked;
    for (const auto& r : station.recorders[size_t(rec)]->Requests()) {
        // The range reaches 20491, the command that carries a playback action and speed, so a play
        // sent during the search would add an entry and fail the comparison.
        if (r.kind == simrec::LoggedRequest::Command && r.id >= 20481 && r.id <= 20491)
            asked.push_back(std::to_string(r.id));
        if (r.kind == simrec::LoggedRequest::Http && r.text.find("getuid") != std::string::npos)
            asked.push_back("user id");
    }
    // Whole lists are compared: a repeated, missing or reordered request fails, as does one of the
    // other family's kind, since both filters run for either recorder.
    if (rec == 1)
        EXPECT_EQ(asked, (std::vector<std::string>{"20481", "20486"}));
    else
        EXPECT_EQ(asked, std::vector<std::string>{"user id"});
}

INSTANTIATE_TEST_SUITE_P(Families, PlayBackSearchEndToEnd, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // The returned text ends the test's name, giving /Plain and /Vorn in
                             // place of /0 and /1; names must be unique and hold only letters,
                             // digits or underscores.
                             return info.param == 0 ? std::string("Plain") : std::string("Vorn");
                         });
