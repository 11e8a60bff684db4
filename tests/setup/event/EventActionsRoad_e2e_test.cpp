// The event actions' road, end to end across the two programs: an
// installation with the simulated Vorn-family recorder on 127.0.0.2 (one
// channel, motion detection on) and two mail profiles, each on its own test
// mail server; stored on are the detection's mail through profile 1 and the
// system start's mail through profile 2. In Harlowe's real window, offscreen,
// alice switches the detection's mail through profile 2 on and the two
// stored ones off, and saves. The main client then starts on that database
// file (client_tests, EventActionsFromSetupClient) while the recorder
// notifies a motion on its channel: the detection's mail reaches profile 2's
// server, and nothing reaches profile 1's, nor a system start's mail
// profile 2's.
#include "setup/event/EventTriggerLogic.h"
#include "setup/event/Form_EventHandlingPage.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/SetupStart.h"
#include "setup/ui/TreeSpecView.h"
#include "tests/common/notify/NotifyTest.h"
#include "tests/setup/event/EventWindowTest.h"
#include "tests/setup/ui/SetupWindowSupport.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/TempAppPath.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/host/Form_COM.h"
#include "common/runtime/AppGlobals.h"
#include "devicecmd/CgiEngine.h"
#include "tools/simrec/SimRecorder.h"
#include "tools/testclips/TestClip.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kEventRoadSystemStart = 0;  // "S1"
constexpr int kEventRoadDetection = 6;    // "E1"

// Profile `k` as the notification page leaves it: mail through the test
// server on `port`, account station-k.
void EventRoadProfile(int k, uint16_t port) {
    ListenServerInfo& p = g_ListenServerEdit[static_cast<size_t>(k)];
    const std::string n = std::to_string(k);
    p.sMailFrom = "station" + n + "@site.test";
    p.sMailServer = "127.0.0.1";
    p.lMailPort = port;
    p.sMailUser = "station-" + n;
    p.sMailPassword = "pw-" + n;
    p.sMailName = "Guard " + n;
    p.sMailReceipt = "guard" + n + "@site.test";
    p.bChanged = 1;
}

class EventActionsRoad : public testsupport::AppPathTest {
protected:
    void SetUp() override {
        tamblet::CGI_SetDiagnostics(false);
        simrec::RecorderSetup setup;
        setup.name = "rec-events";
        setup.address = "127.0.0.2";
        setup.sessions = 5;  // the channel live and played, and the media tunnel
        setup.accounts = {{"admin", "test-admin"}};
        simrec::ChannelSetup channel;
        channel.number = 1;
        channel.clip = testclips::kClipH264;
        setup.channels.push_back(channel);
        recorder = std::make_unique<simrec::SimRecorder>(setup);
        std::string why;
        ASSERT_EQ(recorder->Start(&why), rt::kSuccess) << why;

        ASSERT_TRUE(setupwindowtest::MakeInstallation("alice", "Gate-42"));
        db::Connection& c = Module_DB_Access::SharedConnection();
        c.Execute(
            "INSERT INTO Zelm (iZelm_Num, sZelm_Name, sZelm_IP, iZelm_HttpPort, iZelm_VideoPort, "
            "sZelm_UserName, sZelm_Password, iZelm_Maxchannel, sZelm_DeviceType, iSub_Channel, "
            "iSub_ChannelID, sSub_CH_Name, sSub_CH_IP, bSub_CH_Cam_MD_Enabled) "
            "VALUES (1, ?, ?, ?, ?, 'admin', 'test-admin', 1, 'CaddowVorn', 1, 1, 'Door', ?, -1)",
            {db::Value(recorder->Name()), db::Value(recorder->Address()),
             db::Value(static_cast<int32_t>(recorder->HttpPort())),
             db::Value(static_cast<int32_t>(recorder->VtcPort())), db::Value(recorder->Address())});
        // The actions stored before the setup opens: the detection mails
        // through profile 1, the system start through profile 2, no other
        // mail.
        ASSERT_EQ(Module_DB_Access::GetEventSet(), 1);
        for (int row : {kEventRoadSystemStart, kEventRoadDetection}) {
            EventTriggerInfo entry = g_EventTrigger[static_cast<size_t>(row)];
            entry.Mail_1 = row == kEventRoadDetection ? -1 : 0;
            entry.Mail_2 = row == kEventRoadSystemStart ? -1 : 0;
            entry.Mail_3 = 0;
            entry.EventStart = -1;
            ASSERT_TRUE(Module_DB_Access::SaveEventSet(row, entry));
        }
        Module_DB_Access::ReleaseDBObject();
        g_EventTrigger = {};
    }
    void TearDown() override {
        eventwindowtest::CloseBoxes();
        start.reset();
        Form_COM::Unload();
        recorder.reset();
        tamblet::CGI_SetDiagnostics(true);
    }

    QTreeWidgetItem* Item(const std::string& key) const {
        QTreeWidgetItem* item = TreeSpecView::FindItem(Tree(key), key);
        EXPECT_NE(item, nullptr) << key;
        return item;
    }
    QTreeWidget* Tree(const std::string& key) const {
        return Form_EventHandlingPage::Of(start->window())->treeEventTrigger(key.front() == 'E' ? 1 : 0);
    }
    bool Checked(const std::string& key) const { return Item(key)->checkState(0) == Qt::Checked; }
    void ClickBox(const std::string& key) {
        QTreeWidget* tree = Tree(key);
        QTreeWidgetItem* item = Item(key);
        tree->scrollToItem(item);
        QTest::mouseClick(
            tree->viewport(), Qt::LeftButton, {},
            eventwindowtest::PartOf(tree, item, QStyle::SE_ItemViewItemCheckIndicator).center());
    }

    std::unique_ptr<simrec::SimRecorder> recorder;
    std::unique_ptr<SetupStart> start;
};

TEST_F(EventActionsRoad, TheClientMailsTheDetectionOnlyThroughTheProfileSwitchedOnInTheSetup) {
    testsupport::TempDir outOne, outTwo;
    testsupport::PeerServer serverOne("smtp_server.py",
                                      {outOne.path().string(), "--login", "station-1:pw-1"});
    testsupport::PeerServer serverTwo("smtp_server.py",
                                      {outTwo.path().string(), "--login", "station-2:pw-2"});
    ASSERT_NE(serverOne.port(), 0);
    ASSERT_NE(serverTwo.port(), 0);

    start = std::make_unique<SetupStart>();
    ASSERT_TRUE(setupwindowtest::StartAndLogIn(*start, "alice", "Gate-42"));
    Form_Initial& window = start->window();
    EventRoadProfile(1, serverOne.port());
    EventRoadProfile(2, serverTwo.port());

    window.OpenPage(EventTriggerLogic::kPage);
    ASSERT_EQ(window.ShownPage(), EventTriggerLogic::kPage);
    ASSERT_NE(Form_EventHandlingPage::Of(window), nullptr);
    ASSERT_TRUE(Checked("E1M1"));
    ASSERT_TRUE(Checked("S1M2"));
    ASSERT_FALSE(Checked("E1M2"));
    ClickBox("E1M2");
    ClickBox("E1M1");
    ClickBox("S1M2");
    EXPECT_TRUE(eventwindowtest::CloseBoxes().empty()) << "both profiles are set up";
    EXPECT_TRUE(Checked("E1M2"));
    EXPECT_FALSE(Checked("E1M1"));
    EXPECT_FALSE(Checked("S1M2"));
    ASSERT_TRUE(window.Save().SaveCheck());
    // The setup ends before the client opens the file.
    start.reset();
    Form_COM::Unload();
    Module_DB_Access::ReleaseDBObject();

    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CADDOW_EVENTROAD_HOME"), QString::fromStdString(g_AppPath));
    env.insert(QStringLiteral("CADDOW_EVENTROAD_MAIL"), QString::fromStdString(outTwo.path().string()));
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(
        QString::fromStdString((fs::path(CADDOW_BIN_DIR) / ".." / "tests" / "client_tests").string()),
        {QStringLiteral("--gtest_filter=EventActionsFromSetupClient.*")});
    ASSERT_TRUE(client.waitForStarted());
    // The recorder notifies the motion once the client's session is there,
    // again every half second until the client ends: the same notification
    // again is a repetition, which triggers nothing.
    const std::string motion = R"(<Notify><Event Channel="1" Time=")" +
                               std::to_string(std::time(nullptr) - 5) +
                               R"(" Type="2001" Index="0"/></Notify>)";
    const auto end = std::chrono::steady_clock::now() + 180s;
    while (!client.waitForFinished(500) && std::chrono::steady_clock::now() < end)
        if (recorder->Services() >= 1) recorder->NotifyServices(4097, motion);
    ASSERT_EQ(client.state(), QProcess::NotRunning) << "the client did not end";
    const std::string output = client.readAll().toStdString();
    EXPECT_EQ(client.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;

    notifytest::ReadMail got;
    ASSERT_TRUE(notifytest::WaitForMail(outTwo.path(), 1, got, 1s));
    EXPECT_EQ(got.fields["login"], "station-2");
    EXPECT_EQ(got.fields["mail_from"], "station2@site.test");
    EXPECT_NE(got.raw.find("CH-1 Motion Detection from Camera"), std::string::npos) << got.raw;
    notifytest::ReadMail more;
    EXPECT_FALSE(notifytest::WaitForMail(outTwo.path(), 2, more, 1s)) << "switched off: " << more.raw;
    EXPECT_FALSE(notifytest::WaitForMail(outOne.path(), 1, more, 1s)) << "switched off: " << more.raw;
}

}  // namespace
