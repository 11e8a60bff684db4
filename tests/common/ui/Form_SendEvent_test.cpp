// The sender window both programs load, offscreen: an event's notification
// lines reach a real mail server and a real FTP server on the window's own
// ticks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/notify/Module_PublicFunction_SendQueue.h"
#include "common/notify/SendingCount.h"
#include "common/runtime/AppGlobals.h"
#include "common/ui/Form_SendEvent.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/TempAppPath.h"

namespace {

namespace fs = std::filesystem;

// Runs the whole way from a queued event to the files the two servers write. The sender window is
// loaded but not shown; its ticks run whenever the test turns the event loop.
TEST(Form_SendEvent, ADigitalInputEventPutsItsMailAndFileAtTheServersWithinThreeSeconds) {
    testsupport::TempDir mailbox;
    testsupport::TempDir ftpRoot;
    fs::create_directories(ftpRoot.path() / "event");
    testsupport::PeerServer smtp("smtp_server.py", {mailbox.path().string()});
    testsupport::PeerServer ftp("ftp_server.py", {ftpRoot.path().string()});
    // Without a port there is no server to reach, so the test ends here instead of waiting in
    // vain.
    ASSERT_NE(smtp.port(), 0);
    ASSERT_NE(ftp.port(), 0);

    // Profile 1 mails and uploads; the digital-input row (E2) uses it.
    g_BasicDefault.sSystemName = "Gate";
    g_BasicDefault.sSystemIP = "127.0.0.1";
    g_LoginUser = "alice";
    for (int k = 1; k <= 3; ++k) {
        // All three targets of each profile start as "Empty", so the mail and FTP targets filled
        // in below are the only ones set.
        g_ListenServer[k].sMailFrom = g_ListenServer[k].sFTPserverIP = g_ListenServer[k].sAlertIP = "Empty";
    }
    ListenServerInfo& p = g_ListenServer[1];
    p.sMailFrom = "station@site.test";
    p.sMailReceipt = "guard@site.test";
    p.sMailServer = "127.0.0.1";
    p.lMailPort = smtp.port();
    p.sFTPserverIP = "127.0.0.1";
    p.iFTPPort = ftp.port();
    p.sFTPUser = "writer";
    p.sFTPPassword = "writer-pw";
    p.sFTPPath = "event";
    // Row 7 is the index passed to SendQueueStr_Set below; -1 switches on mail and upload for
    // profile 1.
    g_EventTrigger[7].Mail_1 = g_EventTrigger[7].FTP_1 = -1;

    Form_SendEvent sender;
    sender.Form_Load();
    QElapsedTimer elapsed;
    // Started before the event is queued, so the three seconds cover the whole way.
    elapsed.start();
    // What the event action of an E2 event on recorder 1, channel 2 queues.
    Module_PublicFunction::SendQueueStr_Set(7, "NVR -1 CH-2 Sensor Detect", true);
    ASSERT_EQ(g_SendQueues.ftp.size(), 1u);
    // Read before the wait below turns the event loop, while the entry is still at the front of
    // the queue.
    const fs::path local = g_SendQueues.ftp.front().filePath;
    const fs::path mail = mailbox.path() / "mail-1.txt";
    const fs::path uploaded = ftpRoot.path() / "event" / local.filename();
    // Waits for the mail, the upload and the removal of the local file. The ten seconds only keep
    // a failed delivery from hanging the test; the limit being tested is the three seconds checked
    // next.
    while ((!fs::exists(mail) || !fs::exists(uploaded) || fs::exists(local)) && elapsed.elapsed() < 10000)
        QTest::qWait(10);
    EXPECT_LT(elapsed.elapsed(), 3000);
    ASSERT_TRUE(fs::exists(mail));
    std::ifstream summary(mail);
    const std::string read((std::istreambuf_iterator<char>(summary)), std::istreambuf_iterator<char>());
    EXPECT_THAT(read, ::testing::HasSubstr("subject=Event Mail from Gate\n"));
    std::ifstream file(uploaded);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_THAT(text, ::testing::HasSubstr("The trigger is NVR -1 CH-2 Sensor Detect"));
    EXPECT_FALSE(fs::exists(local)) << "the uploaded notification file goes";
    // The window's ticks bring the counts back down.
    while ((g_SendingCount[0] + g_SendingCount[1] != 0 || g_bSenderIdle != -1) && elapsed.elapsed() < 10000)
        QTest::qWait(10);
    // The wait above shares the ten seconds counted from the queueing, so it can also end with the
    // counts still up, which these checks then report.
    EXPECT_EQ(g_bSenderIdle, -1);
    EXPECT_EQ(g_SendingCount[0] + g_SendingCount[1], 0);
}

}  // namespace
