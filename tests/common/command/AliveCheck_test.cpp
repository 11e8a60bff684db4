// The alive check on stand-in sockets and a stepped clock: the result of
// each kind of answer, the bound on silence, flags that change only on a
// result, the probe it writes, and the storage state; then the Qt sockets
// against a listening and a closed port on loopback.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>
#include <thread>

#include "common/command/AliveCheck.h"
#include "common/command/SessionTable.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/SnapshotStorage.h"
#include "common/ui/AliveSockets.h"
#include "platform/rt/Codec.h"
#include "tests/common/command/CommandTest.h"

using namespace std::chrono_literals;

namespace {

struct AliveFakeSockets : AliveCheck::Sockets {
    std::vector<std::string> calls;
    void Connect(int16_t i, const std::string& host, int32_t port) override {
        calls.push_back("connect " + std::to_string(i) + " " + host + ":" + std::to_string(port));
    }
    void Close(int16_t i) override { calls.push_back("close " + std::to_string(i)); }
    void SendAndClose(int16_t i, const std::string& bytes) override {
        calls.push_back("send " + std::to_string(i) + " " + bytes);
    }
};

// Log lines as "source|message".
struct AliveLogLines {
    std::vector<std::string> lines;
    AliveCheck::LogFn Fn() {
        return [this](const std::string& source, const std::string& message) {
            lines.push_back(source + "|" + message);
        };
    }
};

class AliveCheckTest : public testsupport::CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        g_ZelmAlive.fill(0);
        g_ZelmUserID.fill(0);
        g_bClosing = 0;
        g_bSnapshotStorageFull = 0;
        g_bSnapshotStorageChanged = 0;
        g_SnapshotStorage.clear();
        Recorder(2, "Zelm");
        Recorder(5, "CaddowVorn");
    }
    // Recorder index r with an address and an account.
    static void Recorder(int r, const std::string& type) {
        ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(r)];
        z.iZelm_Num = static_cast<int16_t>(r + 1);
        z.sZelm_IP = "10.0.0." + std::to_string(r + 1);
        z.iZelm_HttpPort = 80;
        z.sZelm_UserName = "admin";
        z.sZelm_Password = "pw" + std::to_string(r);
        z.sZelm_DeviceType = type;
    }
    void Step(int64_t seconds) { clock_.Advance(std::chrono::seconds(seconds)); }

    AliveFakeSockets sockets;
    AliveLogLines log;
    AliveCheck alive{sockets, log.Fn()};
};

TEST_F(AliveCheckTest, EachAnswerSetsTheFlagsOfItsRecorderOnly) {
    enum class Answer { Accept, Refuse, Silence };
    struct Case {
        Answer answer;
        int16_t alive;  // g_ZelmAlive and bAlive afterwards
        int16_t userId;
    };
    for (const Case& c :
         {Case{Answer::Accept, -1, 7}, Case{Answer::Refuse, 0, 0}, Case{Answer::Silence, 0, 0}}) {
        g_ZelmAlive[2] = c.answer == Answer::Accept ? 0 : -1;
        g_ZelmInfo[2].bAlive = g_ZelmAlive[2];
        g_ZelmUserID[2] = 7;
        alive.CheckaLive(2, "10.0.0.3", 80, "admin", "pw");
        EXPECT_TRUE(alive.Pending());
        if (c.answer == Answer::Accept) alive.Winsock1_Connect(2);
        if (c.answer == Answer::Refuse) alive.Winsock1_Error(2);
        if (c.answer == Answer::Silence) {
            Step(4);
            alive.Timer_ChkWinsock();
            EXPECT_TRUE(alive.Pending()) << "no result before the bound";
            EXPECT_EQ(g_ZelmAlive[2], -1) << "the flag waits for a result";
            Step(1);
            alive.Timer_ChkWinsock();
        }
        EXPECT_FALSE(alive.Pending());
        EXPECT_EQ(g_ZelmAlive[2], c.alive);
        EXPECT_EQ(g_ZelmInfo[2].bAlive, c.alive);
        EXPECT_EQ(g_ZelmUserID[2], c.userId);
        EXPECT_EQ(g_ZelmAlive[5], 0);
    }
}

TEST_F(AliveCheckTest, ATickChecksEveryConfiguredRecorderWithoutClearingItsFlag) {
    g_ZelmAlive[2] = -1;
    alive.Timer_CkZelmisLive();
    EXPECT_EQ(sockets.calls, (std::vector<std::string>{"close 2", "connect 2 10.0.0.3:80", "close 5",
                                                       "connect 5 10.0.0.6:80"}));
    // Readers still see the last result while the check runs.
    EXPECT_EQ(g_ZelmAlive[2], -1);
    // A late event of a finished check changes nothing.
    alive.Winsock1_Connect(5);
    alive.Winsock1_Error(5);
    EXPECT_EQ(g_ZelmAlive[5], -1);
    sockets.calls.clear();
    g_bClosing = -1;
    alive.Timer_CkZelmisLive();
    EXPECT_TRUE(sockets.calls.empty()) << "no new check once the program closes";
}

TEST_F(AliveCheckTest, ConnectedItWritesTheProbeWithTheAccountAndCloses) {
    alive.CheckaLive(2, "10.0.0.3", 8080, "admin", "se:cret");
    sockets.calls.clear();
    alive.Winsock1_Connect(2);
    ASSERT_EQ(sockets.calls.size(), 1u);
    const std::string& sent = sockets.calls[0];
    EXPECT_EQ(sent.rfind("send 2 GET /getgid.cgi HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(sent.find("\r\nHost: 10.0.0.3\r\n"), std::string::npos);
    EXPECT_NE(sent.find("\r\nAuthorization: Basic " + rt::Base64Encode("admin:se:cret") + "\r\n\r\n"),
              std::string::npos);
    EXPECT_EQ(sent.substr(sent.size() - 4), "\r\n\r\n");
}

TEST_F(AliveCheckTest, StorageStateFlipsOnlyOnChange) {
    struct Case {
        std::vector<int32_t> freeGB;
        int16_t full;
        int16_t changed;  // after clearing it before the tick
    };
    const Case cases[] = {
        {{}, -1, -1},       // no storage: full at once
        {{}, -1, 0},        // still full: no new change
        {{10}, -1, 0},      // exactly 10 GB is no room
        {{10, 11}, 0, -1},  // 11 GB is
        {{3}, -1, -1},
    };
    for (const Case& c : cases) {
        g_SnapshotStorage.clear();
        for (int32_t gb : c.freeGB) g_SnapshotStorage.push_back({"", "/tmp/x", gb, 0});
        g_bSnapshotStorageChanged = 0;
        alive.Timer_CkZelmisLive();
        EXPECT_EQ(g_bSnapshotStorageFull, c.full) << c.freeGB.size();
        EXPECT_EQ(g_bSnapshotStorageChanged, c.changed) << c.freeGB.size();
    }
}

// The Qt sockets: a listening port accepts (the probe arrives), a closed one
// refuses; both end the check at once.
TEST_F(AliveCheckTest, QtSocketsReportAcceptAndRefusalOnLoopback) {
    rt::SetClock(nullptr);  // real time: the sockets connect in real time
    AliveSockets qt;
    AliveCheck check(qt, log.Fn());
    qt.SetCheck(&check);
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close();

    check.CheckaLive(2, "127.0.0.1", server.serverPort(), "admin", "pw");
    check.CheckaLive(5, "127.0.0.1", closedPort, "admin", "pw");
    QByteArray received;
    const auto until = std::chrono::steady_clock::now() + 10s;
    while ((check.Pending() || !received.contains("\r\n\r\n")) && std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (QTcpSocket* peer = server.nextPendingConnection()) peer->setParent(&server);
        for (QTcpSocket* peer : server.findChildren<QTcpSocket*>()) received += peer->readAll();
    }
    EXPECT_FALSE(check.Pending());
    EXPECT_EQ(g_ZelmAlive[2], -1);
    EXPECT_EQ(g_ZelmAlive[5], 0);
    EXPECT_TRUE(received.startsWith("GET /getgid.cgi HTTP/1.1\r\n"));
}

}  // namespace
