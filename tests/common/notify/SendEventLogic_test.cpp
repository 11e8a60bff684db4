// The notification queues and the sender's tick: which profiles and
// switches queue which lines, typed lines that a comma cannot shift, one
// start per kind and tick, the bound of 11 in progress, the closing, the
// alert's request and the event mail's body.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/command/PendingCommands.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/notify/Module_PublicFunction_SendQueue.h"
#include "common/notify/SendEventLogic.h"
#include "common/notify/SendingCount.h"
#include "common/runtime/AppGlobals.h"
#include "devicecmd/CTamblet2Ctrl.h"
#include "devicecmd/CgiEngine.h"
#include "platform/rt/Clock.h"
#include "tests/common/notify/NotifyTest.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/TempAppPath.h"
#include "tests/support/TestClock.h"
#include "tools/fakehttp/FakeHttpDevice.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

void ClearProfiles() {
    for (int k = 1; k <= 3; ++k) {
        g_ListenServer[k].sMailFrom = "Empty";
        g_ListenServer[k].sFTPserverIP = "Empty";
        g_ListenServer[k].sAlertIP = "Empty";
    }
}

void SetUpProfile(int k, bool mail, bool ftp, bool alert) {
    ListenServerInfo& p = g_ListenServer[k];
    if (mail) {
        p.sMailFrom = "cam" + std::to_string(k) + "@site.test";
        p.sMailReceipt = "guard@site.test";
        p.sMailServer = "127.0.0.1";
        p.lMailPort = 25;
    }
    if (ftp) {
        p.sFTPserverIP = "127.0.0.1";
        p.iFTPPort = 21;
        p.sFTPPath = "event";
    }
    if (alert) {
        p.sAlertIP = "10.0.0." + std::to_string(k);
        p.iAlertPort = 80;
        p.sAlertText = "/alarm.cgi?id=" + std::to_string(k);
    }
}

class SendQueueTest : public testsupport::AppPathTest {
protected:
    void SetUp() override {
        ClearProfiles();
        g_BasicDefault.sSystemName = "Gate";
        g_BasicDefault.sSystemIP = "10.0.0.5";
        g_LoginUser = "alice";
    }
};

TEST_F(SendQueueTest, AKeyFieldThatIsEmptyOrEmptyWordLeavesItsPartOut) {
    // The setup program clears a part by emptying its key field; the table
    // ships "Empty". Neither may send to a server nobody set up.
    for (const char* key : {"", "Empty", "value"}) {
        SCOPED_TRACE(key);
        ClearProfiles();
        g_SendQueues.Clear();
        g_EventTrigger[7] = EventTriggerInfo{};
        SetUpProfile(1, true, true, true);
        g_ListenServer[1].sMailFrom = g_ListenServer[1].sFTPserverIP = g_ListenServer[1].sAlertIP = key;
        g_EventTrigger[7].Mail_1 = g_EventTrigger[7].FTP_1 = g_EventTrigger[7].Alert_1 = -1;
        Module_PublicFunction::SendQueueStr_Set(7, "x", true);
        const std::size_t expected = std::string(key) == "value" ? 1u : 0u;
        EXPECT_EQ(g_SendQueues.mail.size(), expected);
        EXPECT_EQ(g_SendQueues.ftp.size(), expected);
        EXPECT_EQ(g_SendQueues.alert.size(), expected);
    }
}

TEST_F(SendQueueTest, ProfilesAndSwitchesChooseTheLines) {
    struct Case {
        const char* what;
        std::vector<int> mailProfiles, ftpProfiles, alertProfiles;  // set up
        int16_t EventTriggerInfo::*mail;
        int16_t EventTriggerInfo::*ftp;
        int16_t EventTriggerInfo::*alert;
        std::size_t mails, ftps, alerts;
    };
    const Case cases[] = {
        {"nothing set up",
         {},
         {},
         {},
         &EventTriggerInfo::Mail_1,
         &EventTriggerInfo::FTP_1,
         &EventTriggerInfo::Alert_1,
         0,
         0,
         0},
        {"set up, switched off", {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, nullptr, nullptr, nullptr, 0, 0, 0},
        {"profile 2 on",
         {2},
         {2},
         {2},
         &EventTriggerInfo::Mail_2,
         &EventTriggerInfo::FTP_2,
         &EventTriggerInfo::Alert_2,
         1,
         1,
         1},
        {"switch on, profile not set up",
         {1},
         {1},
         {1},
         &EventTriggerInfo::Mail_3,
         &EventTriggerInfo::FTP_3,
         &EventTriggerInfo::Alert_3,
         0,
         0,
         0},
    };
    for (const auto& c : cases) {
        ClearProfiles();
        g_SendQueues.Clear();
        g_EventTrigger[7] = EventTriggerInfo{};
        for (int k : c.mailProfiles) SetUpProfile(k, true, false, false);
        for (int k : c.ftpProfiles) SetUpProfile(k, false, true, false);
        for (int k : c.alertProfiles) SetUpProfile(k, false, false, true);
        if (c.mail) g_EventTrigger[7].*c.mail = -1;
        if (c.ftp) g_EventTrigger[7].*c.ftp = -1;
        if (c.alert) g_EventTrigger[7].*c.alert = -1;
        Module_PublicFunction::SendQueueStr_Set(7, "NVR -1 CH-2 Sensor Detect", true);
        EXPECT_EQ(g_SendQueues.mail.size(), c.mails) << c.what;
        EXPECT_EQ(g_SendQueues.ftp.size(), c.ftps) << c.what;
        EXPECT_EQ(g_SendQueues.alert.size(), c.alerts) << c.what;
    }
    // The last case's FTP line names its own text file.
    ClearProfiles();
    g_SendQueues.Clear();
    SetUpProfile(2, true, true, false);
    g_EventTrigger[7].Mail_2 = g_EventTrigger[7].FTP_2 = -1;
    Module_PublicFunction::SendQueueStr_Set(7, "NVR -1 CH-2 Sensor Detect", true);
    ASSERT_EQ(g_SendQueues.ftp.size(), 1u);
    const std::string file = g_SendQueues.ftp.front().filePath;
    EXPECT_THAT(file, ::testing::EndsWith("_FTP2.txt"));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(g_SendQueues.ftp.front().remotePath, "event");
    EXPECT_EQ(g_SendQueues.mail.front().mailFrom, "cam2@site.test");
}

TEST_F(SendQueueTest, AllProfilesQueueInOrderAndACommaMovesNoValue) {
    for (int k = 1; k <= 3; ++k) SetUpProfile(k, true, false, true);
    g_ListenServer[1].sMailPassword = "pa,ss";
    g_ListenServer[2].sMailUser = "a,b";
    g_ListenServer[3].sAlertText = "/alarm.cgi?a=1,2";
    g_BasicDefault.sSystemName = "Gate, north";
    EventTriggerInfo& row = g_EventTrigger[0];
    row.Mail_1 = row.Mail_2 = row.Mail_3 = row.Alert_1 = row.Alert_2 = row.Alert_3 = -1;
    Module_PublicFunction::SendQueueStr_Set(0, "System Start/Stop, again", true);
    ASSERT_EQ(g_SendQueues.mail.size(), 3u);
    const MailLine& first = g_SendQueues.mail[0];
    EXPECT_EQ(first.mailFrom, "cam1@site.test");
    EXPECT_EQ(first.text, "System Start/Stop, again");
    EXPECT_EQ(first.systemName, "Gate, north");
    EXPECT_EQ(first.mailPassword, "pa,ss");
    EXPECT_EQ(first.mailPort, 25);
    EXPECT_EQ(g_SendQueues.mail[1].mailUser, "a,b");
    EXPECT_EQ(g_SendQueues.mail[2].mailFrom, "cam3@site.test");
    ASSERT_EQ(g_SendQueues.alert.size(), 3u);
    EXPECT_EQ(g_SendQueues.alert[2].text, "/alarm.cgi?a=1,2");
    EXPECT_EQ(g_SendQueues.alert[2].ip, "10.0.0.3");

    Module_PublicFunction::SendQueueStr_Set(9, "x", true);
    EXPECT_THAT(notifytest::AllLogs(), HasSubstr("Module_PublicFunction - SendQueueStr_Set"));
}

struct AlertCall {
    ModuleCGI::Target to;
    std::string path;
    int32_t timeout;
};

class SenderTest : public SendQueueTest {
protected:
    SendEventLogic::Seams Seams() {
        SendEventLogic::Seams s;
        s.alert = [this](const ModuleCGI::Target& to, const std::string& path, int32_t timeout) {
            alerts.push_back({to, path, timeout});
            return handle++;
        };
        return s;
    }
    std::vector<AlertCall> alerts;
    int32_t handle = 7;
};

TEST_F(SenderTest, EachTickStartsOneOfEachKindAndRemovesItsLine) {
    notifytest::ScriptedServer silent({"220 hi\r\n"});
    SendEventLogic sender(Seams());
    sender.Form_Load();
    EXPECT_EQ(g_bSenderIdle, -1);
    for (int i = 0; i < 2; ++i) {
        g_SendQueues.mail.push_back({"Gate", "cam@site.test", "guard@site.test", "127.0.0.1", silent.port(),
                                     "event", 1709622249, "", "", true});
        g_SendQueues.alert.push_back({"10.0.0.9", 40000, "admin", "pw", "/alarm.cgi"});
    }
    sender.CheckNeedToSend();
    EXPECT_EQ(g_SendQueues.mail.size(), 1u);
    EXPECT_EQ(g_SendQueues.alert.size(), 1u);
    EXPECT_EQ(g_SendingCount[0], 1);
    EXPECT_EQ(g_bSenderIdle, -1) << "idle as counted before the tick's starts";
    sender.CheckNeedToSend();
    EXPECT_TRUE(g_SendQueues.mail.empty());
    EXPECT_TRUE(g_SendQueues.alert.empty());
    EXPECT_EQ(g_SendingCount[0], 2);
    EXPECT_EQ(g_bSenderIdle, 0);

    // The alert port of 40000 goes out as it is, with the alert's own bound,
    // and the request waits in the transmit table with the user data "-".
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].to.ip, "10.0.0.9");
    EXPECT_EQ(alerts[0].to.httpPort, 40000);
    EXPECT_EQ(alerts[0].to.user, "admin");
    EXPECT_EQ(alerts[0].path, "/alarm.cgi");
    EXPECT_EQ(alerts[0].timeout, SendEventLogic::kAlertTimeoutSec);
    EXPECT_EQ(g_VornRecSyncArray[0].lHandleID, 7);
    EXPECT_EQ(g_VornRecSyncArray[0].sKind, "Alert");
}

TEST_F(SenderTest, ElevenMailsInProgressHoldTheMailQueueOnlyAndBadPortsDropTheirLine) {
    SendEventLogic sender(Seams());
    g_SendingCount[0] = SendEventLogic::kMaxInProgress;
    g_SendQueues.mail.push_back(
        {"Gate", "cam@site.test", "guard@site.test", "127.0.0.1", 25, "e", 0, "", "", true});
    fs::path file = fs::path(g_AppPath) / "note.txt";
    std::ofstream(file) << "x";
    g_SendQueues.ftp.push_back({"127.0.0.1", 70000, "u", "p", file.string(), "", false});
    g_SendQueues.alert.push_back({"10.0.0.9", 0, "", "", "/a.cgi"});
    sender.CheckNeedToSend();
    EXPECT_EQ(g_SendQueues.mail.size(), 1u) << "the mail waits its turn";
    EXPECT_TRUE(g_SendQueues.ftp.empty());
    EXPECT_TRUE(g_SendQueues.alert.empty());
    EXPECT_TRUE(alerts.empty());
    g_SendingCount[0] = SendEventLogic::kMaxInProgress - 1;
    g_SendQueues.mail.front().mailPort = 65536;
    sender.CheckNeedToSend();
    EXPECT_TRUE(g_SendQueues.mail.empty());
    EXPECT_EQ(g_SendingCount[0], SendEventLogic::kMaxInProgress - 1) << "no mail started";
    ASSERT_TRUE(
        notifytest::Eventually([&] { return g_SendingCount[1] == 0; }, [&] { sender.CheckNeedToSend(); }));
    EXPECT_TRUE(fs::exists(file)) << "a failed upload keeps its file";
    const std::string logs = notifytest::AllLogs();
    EXPECT_THAT(logs, HasSubstr("The mail port 65536 is not a number from 1 to 65535"));
    EXPECT_THAT(logs, HasSubstr("The alert port 0 is not a number from 1 to 65535"));
}

TEST_F(SenderTest, ClosingDropsAndCountsTheQueuedLinesAndWaitsForTheTransfersRunning) {
    notifytest::ScriptedServer silent({"220 hi\r\n"});
    rt::ManualClock clock;
    auto seams = Seams();
    seams.clock = &clock;
    SendEventLogic sender(seams);
    g_SendQueues.mail.push_back(
        {"Gate", "cam@site.test", "guard@site.test", "127.0.0.1", silent.port(), "e", 0, "", "", true});
    sender.CheckNeedToSend();
    ASSERT_EQ(g_SendingCount[0], 1);
    g_SendQueues.mail.push_back({"Gate", "a@b", "c@d", "127.0.0.1", 25, "e", 0, "", "", true});
    g_SendQueues.alert.push_back({"10.0.0.9", 80, "", "", "/a.cgi"});
    g_bClosing = -1;
    sender.CheckNeedToSend();
    EXPECT_EQ(g_SendQueues.Size(), 0u);
    EXPECT_EQ(g_bSenderIdle, 0);
    EXPECT_TRUE(alerts.empty());
    EXPECT_THAT(notifytest::AllLogs(), HasSubstr("2 notification line(s) not sent: the program is closing"));
    // The running mail ends by its own bound or the closing's, whichever
    // comes first on the clock; then the sender is idle.
    ASSERT_TRUE(notifytest::Eventually([&] { return g_bSenderIdle == -1; },
                                       [&] {
                                           clock.Advance(std::chrono::seconds(1));
                                           sender.CheckNeedToSend();
                                       }));
    EXPECT_EQ(g_SendingCount[0], 0);
}

TEST_F(SenderTest, UnderTheSetupsRuleTheQueuedLinesStillStartUntilTheGraceIsOver) {
    notifytest::ScriptedServer silent({"220 hi\r\n"});
    rt::ManualClock clock;
    auto seams = Seams();
    seams.clock = &clock;
    seams.closing = SendEventLogic::ClosingRule::SendQueued;
    SendEventLogic sender(seams);
    const MailLine mail{
        "Gate", "cam@site.test", "guard@site.test", "127.0.0.1", silent.port(), "e", 0, "", "", true};
    g_SendQueues.mail.assign(2, mail);
    g_SendQueues.alert.push_back({"10.0.0.9", 80, "", "", "/a.cgi"});
    g_bClosing = -1;
    sender.CheckNeedToSend();
    EXPECT_EQ(g_SendingCount[0], 1);
    EXPECT_EQ(alerts.size(), 1u) << "an alert queued before the closing still goes";
    EXPECT_FALSE(SendEventLogic::Idle());
    EXPECT_EQ(SendEventLogic::LinesLeft(), 2u) << "one mail running, one queued";
    sender.CheckNeedToSend();
    EXPECT_EQ(g_SendingCount[0], 2);
    EXPECT_EQ(SendEventLogic::Backlog(), "0 notification line(s) queued, 2 transfer(s) in progress");
    EXPECT_THAT(notifytest::AllLogs(), ::testing::Not(HasSubstr("not sent")));

    // Past the grace the running mails are cancelled and a line queued now
    // is dropped.
    clock.Advance(std::chrono::seconds(SendEventLogic::kExitGraceSeconds));
    g_SendQueues.mail.push_back(mail);
    sender.CheckNeedToSend();
    EXPECT_EQ(g_SendQueues.Size(), 0u);
    EXPECT_THAT(notifytest::AllLogs(), HasSubstr("1 notification line(s) not sent: the program is closing"));
    ASSERT_TRUE(
        notifytest::Eventually([] { return SendEventLogic::Idle(); }, [&] { sender.CheckNeedToSend(); }));
    EXPECT_THAT(notifytest::AllLogs(), HasSubstr("2 notification transfer(s) cancelled"));
}

TEST(SendEventLogic, TheEventMailShowsTheTimeWithoutLeadingZerosAndTheStation) {
    EXPECT_EQ(SendEventLogic::TriggerTimeText(1709622249), "2024/3/5 7:4:9");
    EXPECT_EQ(SendEventLogic::TriggerTimeText(0), "1970/1/1 0:0:0");
    const std::string body = SendEventLogic::EventMailBody("NVR -2 CH-7 Motion Detection", "Gate", "10.0.0.5",
                                                           1709622249, "alice");
    EXPECT_THAT(body, ::testing::StartsWith("<html>\r\n<head>\r\n"));
    EXPECT_THAT(body,
                HasSubstr("<p class=MsoNormal><b>The trigger is 'NVR -2 CH-7 Motion Detection'</b></p>\r\n"));
    EXPECT_THAT(body, HasSubstr("<p class=MsoNormal><b>Application Name : Gate</b></p>\r\n"));
    EXPECT_THAT(body, HasSubstr("<p class=MsoNormal><b>Server IP : 10.0.0.5</b></p>\r\n"));
    EXPECT_THAT(body, HasSubstr("<p class=MsoNormal><b>Trigger timestamp is 2024/3/5 7:4:9</b></p>\r\n"));
    EXPECT_THAT(body, HasSubstr("<p class=MsoNormal><b>The login user is alice</b></p>\r\n"));
    EXPECT_THAT(body, HasSubstr("    {font-family:\"\\@arial\";\r\n"));
    EXPECT_THAT(body, ::testing::EndsWith("</div>\r\n</body>\r\n</html>\r\n"));
    EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 39);
}

// Bursts of 1, 8 and 20 events within one second, uploaded by the sender's
// ticks to a real FTP server while more of them are queued: every event's
// text lands on the server exactly once, in a file of its own that no
// later upload overwrites, and no upload reports a missing local file.
TEST_F(SenderTest, EveryEventOfABurstInOneSecondReachesTheFtpServerOnce) {
    testsupport::TempDir root;
    fs::create_directories(root.path() / "event");
    testsupport::PeerServer ftp("ftp_server.py", {root.path().string()});
    ASSERT_NE(ftp.port(), 0);
    SetUpProfile(1, false, true, false);
    g_ListenServer[1].iFTPPort = ftp.port();
    g_ListenServer[1].sFTPUser = "writer";
    g_ListenServer[1].sFTPPassword = "writer-pw";
    g_EventTrigger[7].FTP_1 = -1;
    // The time of day stands still within each burst; the transfers keep
    // real time for their bounds.
    int64_t second = 1'709'622'249;
    testsupport::TestClock wall([&] { return second; });
    rt::SystemClock real;
    SendEventLogic::Seams seams = Seams();
    seams.clock = &real;
    SendEventLogic sender(seams);
    sender.Form_Load();
    const auto idle = [&] { return g_SendQueues.ftp.empty() && g_SendingCount[1] == 0; };
    for (const int burst : {1, 8, 20}) {
        SCOPED_TRACE(burst);
        ++second;
        for (const auto& f : fs::directory_iterator(root.path() / "event")) fs::remove(f.path());
        const auto text = [&](int i) {
            return "burst " + std::to_string(burst) + " event " + std::to_string(i) + " end";
        };
        for (int i = 0; i < burst; ++i) {
            Module_PublicFunction::SendQueueStr_Set(7, text(i), true);
            // Every other event waits for the uploads started so far, so
            // that later events of the second follow finished uploads.
            if (i % 2 == 1) {
                sender.CheckNeedToSend();
                ASSERT_TRUE(notifytest::Eventually([&] { return g_SendingCount[1] == 0; },
                                                   [&] { sender.CheckNeedToSend(); }));
            }
        }
        ASSERT_TRUE(notifytest::Eventually(idle, [&] { sender.CheckNeedToSend(); }));
        std::string uploaded;
        std::size_t files = 0;
        for (const auto& f : fs::directory_iterator(root.path() / "event")) {
            std::ifstream in(f.path(), std::ios::binary);
            uploaded += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            ++files;
        }
        EXPECT_EQ(files, std::size_t(burst));
        for (int i = 0; i < burst; ++i) {
            const std::string line = "The trigger is " + text(i);
            const std::size_t at = uploaded.find(line);
            EXPECT_NE(at, std::string::npos) << text(i);
            EXPECT_EQ(uploaded.find(line, at + 1), std::string::npos) << text(i) << " twice";
        }
        EXPECT_TRUE(fs::is_empty(fs::path(g_AppPath) / "log" / "Listen")) << "every uploaded file goes";
    }
    EXPECT_THAT(notifytest::AllLogs(), Not(HasSubstr("cannot open the local file")));
}

// The alert through the device command control to an HTTP device: the
// configured path with the profile's account, the entry freed afterwards.
TEST_F(SenderTest, AnAlertReachesItsReceiverThroughTheDeviceCommandControl) {
    tamblet::CGI_SetDiagnostics(false);
    fakehttp::FakeHttpDevice device;
    ASSERT_TRUE(device.Start());
    device.SetCredentials("admin", "alert-pw");
    device.AddRoute({"GET", "/alarm.cgi", 200, {}, "OK"});
    tamblet::CTamblet2Ctrl control;
    ASSERT_EQ(control.InitCGI(), tamblet::kTbSuccess);
    SendEventLogic::Seams seams;
    seams.alert = [&](const ModuleCGI::Target& to, const std::string& path, int32_t timeout) {
        const std::string h = ModuleCGI::SendGeneralCGI(control, to, path, "", timeout, "-", 0, 0, false);
        return h.empty() ? -1 : std::stoi(h);
    };
    SendEventLogic sender(seams);
    g_SendQueues.alert.push_back({"127.0.0.1", device.Port(), "admin", "alert-pw", "/alarm.cgi?id=3"});
    sender.CheckNeedToSend();
    ASSERT_TRUE(notifytest::Eventually([&] { return !device.Requests().empty(); }, [&] { control.Tick(); }));
    EXPECT_EQ(device.Requests()[0].target, "/alarm.cgi?id=3");
    EXPECT_TRUE(device.Requests()[0].authorised);
    control.DestroyCGI();
    device.Stop();
    tamblet::CGI_SetDiagnostics(true);
}

}  // namespace
