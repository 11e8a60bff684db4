// The preset page's tour tab end to end, offscreen in the setup program's
// own window on its real parts, against two simulated recorders with a PTZ
// camera each and a stored tour of preset 3: a "Zelm740" on 127.0.0.3
// (slot 1) and a plain "Zelm" on 127.0.0.2 (slot 2), both in the
// installation's database. On each the operator reads the camera, rebuilds
// the tour as 2, 1, 5 with a dwell of 10 seconds and applies it; the
// recorder keeps it, and reading the camera again shows it.
#include "setup/ptz/Form_PresetTourTab.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/config/Module_DB_Access_Vorn.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/RequestScope.h"
#include "devicecmd/CgiEngine.h"
#include "setup/ptz/Form_PresetPage.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/SetupHost.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/setup/ptz/PresetStation.h"
#include "tests/setup/ui/SetupWindowSupport.h"
#include "tools/simrec/SimDetection.h"
#include "tools/simrec/SimPtz.h"
#include "tools/simrec/SimRecorder.h"

namespace {

class PresetTourEndToEnd : public presettest::PresetStation {
protected:
    void SetUp() override {
        StartStation([](simrec::RecorderSetup& setup) {
            simrec::PtzChannelSetup ptz;
            ptz.presets = {{1, "Gate"}, {2, "Yard"}, {3, "Door"}, {4, "Dock"},
                           {5, "Lane"}, {6, "Roof"}, {7, "Pump"}, {8, "Shed"}};
            ptz.sequence = {3};
            setup.ptz[1] = ptz;
        });
        if (HasFatalFailure()) return;
        page = setupWindow->get()->findChild<Form_PresetPage*>(QStringLiteral("PresetPage"));
        ASSERT_NE(page, nullptr);
        tour = page->Tour();
    }
    static bool Loop(const std::function<bool()>& done, int limitMs = 20000) {
        return PresetStation::Loop(done, limitMs);
    }
    static QStringList Texts(QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    static void Click(QListWidget* list, int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }
    // Recorder item `rec` and its camera chosen; true once the read is in.
    bool ReadCamera(int rec) {
        emit tour->Cmb_SeqZelm()->activated(rec);
        if (tour->Cmb_SeqCamera()->count() != 1) return false;
        emit tour->Cmb_SeqCamera()->activated(0);
        return Loop([&] { return !tour->Scope().Busy() && tour->Cmd_SeqSubmit(0)->isEnabled(); });
    }
    // The stored steps taken out, then 2, 1 and 5 added, 10 seconds chosen
    // and applied; true once the tab shows no camera again.
    bool BuildAndApply() {
        while (tour->List_Seq()->count() > 0) {
            Click(tour->List_Seq(), 0);
            QTest::mouseClick(tour->Cmd_SEQVorn(1), Qt::LeftButton);
        }
        for (const char* preset : {"2:", "1:", "5:"})
            for (int i = 0; i < tour->List_Preset()->count(); ++i)
                if (tour->List_Preset()->item(i)->text().startsWith(QLatin1String(preset))) {
                    Click(tour->List_Preset(), i);
                    QTest::mouseClick(tour->Cmd_SEQVorn(0), Qt::LeftButton);
                    break;
                }
        if (Texts(tour->List_Seq()) != QStringList{"2:Yard", "1:Gate", "5:Lane"}) return false;
        emit tour->Cmb_Dwell()->activated(tour->Cmb_Dwell()->findText(QStringLiteral("10")));
        QTest::mouseClick(tour->Cmd_SeqSubmit(0), Qt::LeftButton);
        return Loop([&] { return !tour->Scope().Busy() && tour->Cmb_SeqCamera()->currentIndex() == -1; });
    }

    Form_PresetPage* page = nullptr;
    Form_PresetTourTab* tour = nullptr;
};

TEST_F(PresetTourEndToEnd, ATourRebuiltOnTheTabIsKeptByEachKindOfRecorder) {
    setupWindow->get()->OpenPage(Form_PresetPage::kPage);
    QTabBar* tabs = page->Tab_PTZ();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_TRUE(tour->Tab()->isVisible());
    ASSERT_EQ(tour->Cmb_SeqZelm()->count(), 2);

    // "Zelm740": the stored tour read, the new one written as 32859 and
    // followed by the reload of presets and tours.
    ASSERT_TRUE(ReadCamera(0));
    EXPECT_EQ(Texts(tour->List_Seq()), QStringList{"3:Door"});
    EXPECT_EQ(tour->List_Preset()->count(), 7);
    ASSERT_TRUE(BuildAndApply());
    const std::string written =
        "<CMD ID=\"32859\"><UserData>Caddow Feltmark</UserData><Param><CHList><CH ID=\"1\"><SeqList><Seq "
        "ID=\"1\"><PresetList><Preset ID=\"2\" DwellTime=\"10\"/><Preset ID=\"1\" DwellTime=\"10\"/><Preset "
        "ID=\"5\" DwellTime=\"10\"/></PresetList></Seq></SeqList></CH></CHList></Param></CMD>";
    std::vector<std::string> commands;
    for (const simrec::LoggedRequest& r : recorders[0]->Requests())
        if (r.kind == simrec::LoggedRequest::Command && (r.id == 32859 || r.id == 40963))
            commands.push_back(r.text);
    EXPECT_EQ(commands,
              (std::vector<std::string>{written, "<CMD ID=\"40963\"><Param><Type>7</Type></Param></CMD>"}));
    EXPECT_EQ(recorders[0]->Detection().Reloads(), std::vector<long long>{7});
    EXPECT_EQ(g_ZelmInfoEdit[0].bChanged, -1);
    ASSERT_TRUE(ReadCamera(0));
    EXPECT_EQ(Texts(tour->List_Seq()), (QStringList{"2:Yard", "1:Gate", "5:Lane"}));
    EXPECT_EQ(tour->Cmb_Dwell()->currentText(), "10");

    // The plain recorder: the two parameters, the dwell as its position.
    ASSERT_TRUE(ReadCamera(1));
    EXPECT_EQ(Texts(tour->List_Seq()), QStringList{"3:Door"});
    ASSERT_TRUE(BuildAndApply());
    EXPECT_EQ(recorders[1]->Ptz().TourWrites(),
              (std::vector<std::string>{"1 presetseqlist=2,1,5", "1 presetseqdwell=4"}));
    EXPECT_EQ(g_ZelmInfoEdit[1].bChanged, -1);
    ASSERT_TRUE(ReadCamera(1));
    EXPECT_EQ(Texts(tour->List_Seq()), (QStringList{"2:Yard", "1:Gate", "5:Lane"}));
    EXPECT_EQ(tour->Cmb_Dwell()->currentText(), "10");

    // Refused by the recorder: its message, the recorder's mark left alone.
    g_ZelmInfoEdit[1].bChanged = 0;
    recorders[1]->Ptz().SetRefuseTourWrites(true);
    QTest::mouseClick(tour->Cmd_SeqSubmit(0), Qt::LeftButton);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(Loop([&] {
        for (QMessageBox* b : setupWindow->get()->findChildren<QMessageBox*>())
            if (b->isVisible()) box = b;
        return box != nullptr;
    }));
    EXPECT_EQ(box->text().toStdString(), Module_PublicFunction::GetLangText(7));
    box->accept();
    EXPECT_EQ(g_ZelmInfoEdit[1].bChanged, 0);
    EXPECT_EQ(Texts(tour->List_Seq()), (QStringList{"2:Yard", "1:Gate", "5:Lane"}));
    EXPECT_EQ(recorders[1]->Ptz().TourWrites().size(), 2u);
}

}  // namespace
