// The preset page's tour tab offscreen inside the setup window, clicked as
// an operator clicks: the recorder's device command control answers every
// request at once from a scripted "Zelm740" recorder, the page's runner
// ticking on a fast timer.
#include "setup/ptz/Form_PresetTourTab.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/command/DeviceRequestRunner.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/RequestScope.h"
#include "setup/ptz/Form_PresetPage.h"
#include "setup/shell/Form_Initial.h"
#include "tests/common/config/ConfigDbTest.h"

namespace {

using Module_PublicFunction::GetLangText;

// Wraps the given elements in a command reply with RET="0", the success code. The id is that of
// the command being answered.
std::string TourReply(int id, const std::string& children) {
    return "<RESPONSE TYPE=\"CMD\" ID=\"" + std::to_string(id) + "\" RET=\"0\">" + children + "</RESPONSE>";
}

// Answers each request at once; every CGI path and XML command is kept.
class TourControl final : public DeviceRequestRunner::Control {
public:
    int32_t CGITimeout() const override { return timeout; }
    void CGITimeout(int32_t seconds) override { timeout = seconds; }
    int32_t GeneralCGI(const std::string&, int32_t, const std::string&, const std::string&, int32_t,
                       const std::string& path, const std::string&, const std::string&, int32_t,
                       int32_t) override {
        // The path is kept first. Only the reachability check gets "OK"; any other path is
        // answered with an empty text.
        sent.push_back(path);
        return Keep(path == "/getgid.cgi" ? "OK" : "");
    }
    int32_t GetCGITransmitCommand(const std::string&, int32_t, const std::string&, const std::string&,
                                  int32_t, const std::string& body, int32_t, int32_t) override {
        // The command follows "xml=" in the posted body, so the four characters of that mark are
        // skipped.
        const std::string command = body.substr(body.find("xml=") + 4);
        sent.push_back(command);
        const auto has = [&](const char* id) { return command.find(id) != std::string::npos; };
        // The command id picks the reply: 4101 reads the preset list and gets eight named presets,
        // numbered from 1.
        if (has("ID=\"4101\"")) {
            std::string list;
            const char* names[] = {"Gate", "Yard", "Door", "Dock", "Lane", "Roof", "Pump", "Shed"};
            for (int n = 1; n <= 8; ++n)
                list += "<Preset ID=\"" + std::to_string(n) + "\"><Name>" + names[n - 1] + "</Name></Preset>";
            return Keep(TourReply(4101, "<PresetList>" + list + "</PresetList>"));
        }
        // The stored tour is read back empty, so the tour list starts with no entries.
        if (has("ID=\"32858\""))
            return Keep(TourReply(32858,
                                  "<CHList><CH ID=\"1\"><SeqList><Seq ID=\"1\"><PresetList></PresetList>"
                                  "</Seq></SeqList></CH></CHList>"));
        // Writing the tour and any further command succeed with an empty body.
        return Keep(TourReply(has("ID=\"32859\"") ? 32859 : 40963, ""));
    }
    // The map's at() throws on a handle that was never given out or is already released, so a
    // wrong handle cannot pass for an empty reply.
    std::string GetGeneralCGIReturn(int32_t h) const override { return replies.at(h); }
    std::string GetTransmitItemValue(int32_t h) const override { return replies.at(h); }
    int32_t ReleaseHandleID(int32_t, int32_t h) override { return static_cast<int32_t>(replies.erase(h)); }
    // A handle is ready as long as its reply is kept and free after the release, so the runner
    // finds the answer at its next look.
    int32_t HandleStateOf(int32_t, int32_t h) const override {
        return replies.count(h) ? DeviceRequestRunner::kStateReplyReady : DeviceRequestRunner::kStateFree;
    }

    int32_t timeout = 60;
    int32_t next = 1;
    std::map<int32_t, std::string> replies;
    std::vector<std::string> sent;

private:
    // Stores the reply under the next handle and returns that handle; the counter moves on
    // afterwards, so handles run 1, 2, 3.
    int32_t Keep(std::string reply) {
        replies[next] = std::move(reply);
        return next++;
    }
};

// Builds the real setup window with the preset page in it and puts one recorder with one PTZ
// camera into the working tables. Requests go from the page to the runner and on to the scripted
// control, and move only when the timer steps the runner inside the event loop.
class PresetTourTabTest : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        InitialLogic::Seams seams;
        // One fixed monitor is reported, so the window does not depend on the screens of the
        // machine running the test.
        seams.screens = [] { return std::vector<MonitorRect>{{0, 0, 1920, 1080}}; };
        window = std::make_unique<Form_Initial>(std::move(seams));
        Form_PresetPage::Options options;
        // The option has to be set before Install, so that the page sends its requests through
        // this runner.
        options.runner = &runner;
        page = Form_PresetPage::Install(*window, options);
        window->Form_Load();
        ASSERT_TRUE(window->isVisible());
        // The tables are filled after Form_Load and before the test opens the page, which lists
        // its recorders from them.
        ZelmInfo& z = g_ZelmInfoEdit[0];
        z.iZelm_Num = 1;
        z.sZelm_Name = "Hall";
        z.sZelm_IP = "10.0.0.3";
        z.iZelm_HttpPort = 80;
        z.sZelm_DeviceType = "Zelm740";
        z.iZelm_Maxchannel = 1;
        z.sSub_CH_Name[0] = "dome";
        z.sSub_CH_IP[0] = "192.168.60.10";
        // -1 is the set value of these flags. The camera needs an address and its flags to be
        // offered.
        z.bSub_CH_PTZ[0] = -1;
        g_VornInfoEdit[0].bCH_Vorn_SetPreset[0] = -1;
        connect = std::make_unique<QTimer>();
        // Each tick lets the runner take one step, every 10 ms, while events are being processed.
        QObject::connect(connect.get(), &QTimer::timeout, [this] { runner.Step(); });
        connect->start(10);
    }
    void TearDown() override {
        // The timer goes first, so the runner is not stepped while the window and its page are
        // taken down. The tables are cleared only after the window is gone.
        connect.reset();
        window.reset();
        g_ZelmInfoEdit = {};
        g_VornInfoEdit = {};
        ConfigDbTest::TearDown();
    }
    // Runs the event loop until the condition holds, for 10 seconds at most. A false return fails
    // the calling check rather than hanging the run.
    static bool Loop(const std::function<bool()>& done) {
        const QDeadlineTimer deadline(10000);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    static void ClickEntry(QListWidget* list, const QString& startsWith) {
        for (int i = 0; i < list->count(); ++i) {
            if (!list->item(i)->text().startsWith(startsWith)) continue;
            // The click goes to the viewport, because the rectangle of an item is given in
            // viewport coordinates.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(i)).center());
            return;
        }
        ADD_FAILURE() << "no entry " << startsWith.toStdString();
    }
    static QStringList Texts(QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }

    // Declared before the runner, so it outlives the runner that asks for its address.
    TourControl control;
    DeviceRequestRunner runner{[this]() -> DeviceRequestRunner::Control* { return &control; }};
    std::unique_ptr<Form_Initial> window;
    Form_PresetPage* page = nullptr;
    std::unique_ptr<QTimer> connect;
};

TEST_F(PresetTourTabTest, ClicksBuildATourOfThreePresetsAndApplyWritesIt) {
    window->OpenPage(Form_PresetPage::kPage);
    QTabBar* tabs = page->Tab_PTZ();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    Form_PresetTourTab* tour = page->Tour();
    ASSERT_TRUE(tour->Tab()->isVisible());
    EXPECT_EQ(tour->Cmb_Dwell()->count(), 9);
    EXPECT_EQ(tour->Cmb_Dwell()->currentText(), "5");
    EXPECT_EQ(tour->Cmd_SeqSubmit(0)->text().toStdString(), GetLangText(591));
    // The label has no accessor, so it is looked up by its object name.
    auto* dwellLabel = tour->Tab()->findChild<QLabel*>(QStringLiteral("LbPTZSeq(4)"));
    ASSERT_NE(dwellLabel, nullptr);
    EXPECT_EQ(dwellLabel->text().toStdString(), GetLangText(521));
    ASSERT_EQ(tour->Cmb_SeqZelm()->count(), 1);
    EXPECT_EQ(tour->Cmb_SeqZelm()->itemText(0), "1:Hall");

    // Emits what a choice by the user emits; setting the index in code would not send activated.
    emit tour->Cmb_SeqZelm()->activated(0);
    ASSERT_EQ(tour->Cmb_SeqCamera()->count(), 1);
    // A recorder alone is not enough to apply: the button waits until the camera's presets are
    // read.
    EXPECT_FALSE(tour->Cmd_SeqSubmit(0)->isEnabled());
    emit tour->Cmb_SeqCamera()->activated(0);
    // Although the control answers at once, the page stays busy until the event loop runs and the
    // timer steps the runner.
    EXPECT_TRUE(tour->Scope().Busy());
    EXPECT_FALSE(tour->Cmb_SeqCamera()->isEnabled()) << "the tab takes no input while the recorder is read";
    EXPECT_TRUE(page->Tab_PTZ()->isEnabled()) << "only the tab waits";
    ASSERT_TRUE(Loop([&] { return tour->List_Preset()->count() == 8 && !tour->Scope().Busy(); }));
    EXPECT_TRUE(tour->Cmd_SeqSubmit(0)->isEnabled());
    EXPECT_EQ(tour->List_Seq()->count(), 0);

    // The order is deliberately not numeric, to show that the tour keeps the order of adding. Each
    // preset added leaves the preset list, so 8 become 5.
    for (const char* preset : {"2:", "1:", "5:"}) {
        ClickEntry(tour->List_Preset(), QString::fromLatin1(preset));
        QTest::mouseClick(tour->Cmd_SEQVorn(0), Qt::LeftButton);
    }
    EXPECT_EQ(Texts(tour->List_Seq()), (QStringList{"2:Yard", "1:Gate", "5:Lane"}));
    EXPECT_EQ(tour->List_Preset()->count(), 5);
    // Moved down and back up: the same tour.
    ClickEntry(tour->List_Seq(), QStringLiteral("2:"));
    // The first entry cannot go further up; button 0 moves up and button 1 down.
    EXPECT_FALSE(tour->Cmd_SeqSort(0)->isEnabled());
    QTest::mouseClick(tour->Cmd_SeqSort(1), Qt::LeftButton);
    EXPECT_EQ(Texts(tour->List_Seq()), (QStringList{"1:Gate", "2:Yard", "5:Lane"}));
    // The moved entry stays selected, so the second button brings the same entry back without
    // another click.
    QTest::mouseClick(tour->Cmd_SeqSort(0), Qt::LeftButton);
    EXPECT_EQ(Texts(tour->List_Seq()), (QStringList{"2:Yard", "1:Gate", "5:Lane"}));
    emit tour->Cmb_Dwell()->activated(4);

    // The reads made so far are dropped, so only the commands sent by applying remain.
    control.sent.clear();
    QTest::mouseClick(tour->Cmd_SeqSubmit(0), Qt::LeftButton);
    EXPECT_FALSE(tour->Cmd_SeqSubmit(0)->isEnabled());
    ASSERT_TRUE(Loop([&] { return tour->List_Seq()->count() == 0 && !tour->Scope().Busy(); }));
    // The presets go out in tour order, 2, 1, 5, each with the one dwell time chosen above, 10.
    // The second command is sent only after the tour itself.
    EXPECT_EQ(
        control.sent,
        (std::vector<std::string>{
            "<CMD ID=\"32859\"><UserData>Caddow Feltmark</UserData><Param><CHList><CH ID=\"1\"><SeqList><Seq "
            "ID=\"1\"><PresetList><Preset ID=\"2\" DwellTime=\"10\"/><Preset ID=\"1\" "
            "DwellTime=\"10\"/><Preset "
            "ID=\"5\" DwellTime=\"10\"/></PresetList></Seq></SeqList></CH></CHList></Param></CMD>",
            "<CMD ID=\"40963\"><Param><Type>7</Type></Param></CMD>"}));
    EXPECT_EQ(tour->Cmb_SeqCamera()->currentIndex(), -1);
    EXPECT_EQ(tour->List_Preset()->count(), 0);
    EXPECT_FALSE(tour->Cmd_SeqSubmit(0)->isEnabled());
    // A successful write marks the recorder's working record as changed.
    EXPECT_EQ(g_ZelmInfoEdit[0].bChanged, -1);
}

}  // namespace
