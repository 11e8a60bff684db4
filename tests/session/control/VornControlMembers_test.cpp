// The control's backup, search, time and POS members as a host calls them,
// against the system's own listening side on 127.0.0.2 playing a recorder
// that answers backup commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/rt/Clock.h"
#include "platform/rt/Codec.h"
#include "session/VornControlCOM.h"
#include "session/media/BKP.h"
#include "tests/session/control/RecorderPeer.h"

using namespace peertest;
using namespace std::chrono_literals;

namespace {

struct BackupEvents : DVornControlCOMEvents {
    std::vector<long> database;
    std::vector<std::pair<long, long>> avi;
    void OnBackupDatabaseStatus(long status) override { database.push_back(status); }
    void OnBackupToAVIStatus(long id, long status) override { avi.emplace_back(id, status); }
};

// Logs in every user; answers 28677 with group 30 + the UserData it was
// given and two channels' end times; keeps every command it was sent.
struct BackupRecorder {
    std::mutex lock;
    std::vector<std::pair<uint32_t, std::string>> commands;
    void operator()(RecorderPeer& peer, uint16_t c, uint32_t kind, uint32_t tag, const std::string& text) {
        if (kind != 1) return;
        if (tag == 322) {
            peer.WriteTo(c, 2, tag, "<RESPONSE TYPE=\"CMD\" ID=\"4107\" RET=\"0\"/>");
            return;
        }
        if (tag != 514 && tag != 515) return;
        {
            std::lock_guard lk(lock);
            commands.emplace_back(tag, text);
        }
        if (text.find("ID=\"28677\"") == std::string::npos) return;
        std::string user = "0";
        const auto at = text.find("<UserData>");
        if (at != std::string::npos) user = text.substr(at + 10, 1);
        peer.WriteTo(
            c, 2, tag,
            "<RESPONSE TYPE=\"CMD\" ID=\"28677\" RET=\"0\"><UserData>" + user + "</UserData><GroupID>3" +
                user +
                "</GroupID><CHList><CH ID=\"1\"><EndTime>2000</EndTime></CH><CH ID=\"2\"><EndTime>1500"
                "</EndTime></CH></CHList></RESPONSE>");
    }
    std::vector<std::pair<uint32_t, std::string>> Commands() {
        std::lock_guard lk(lock);
        return commands;
    }
};

class VornControlMembersTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::SetClock(&clock);
        peer.SetDataHook([this](RecorderPeer& p, uint16_t c, uint32_t k, uint32_t t, const std::string& x) {
            recorder(p, c, k, t, x);
        });
        control = CreateVornControl();
        control->Advise(&sink);
        dir = std::filesystem::temp_directory_path() / ("vornbkp" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        control.reset();
        rt::SetClock(nullptr);
        std::filesystem::remove_all(dir);
    }
    template <class Pred>
    bool TickUntil(Pred done) {
        for (int i = 0; i < 400; ++i) {
            control->Tick();
            if (done()) return true;
            std::this_thread::sleep_for(10ms);
            if (i % 10 == 9) clock.Advance(1s);
        }
        return done();
    }
    std::string Command(const std::string& extra = {}) {
        return "<CMD ID=\"28677\"><Param><BeginTime>1000</BeginTime><EndTime>2000</EndTime><WritePath>" +
               dir.string() + "</WritePath>" + extra + "<CHList><CH>1</CH><CH>2</CH></CHList></Param></CMD>";
    }
    bool Sent(uint32_t tag, const std::string& text) {
        for (auto& [t, x] : recorder.Commands())
            if (t == tag && x.find(text) != std::string::npos) return true;
        return false;
    }
    rt::ManualClock clock;
    ListeningSide side;
    // Before the peer, whose thread feeds it until the peer is gone.
    BackupRecorder recorder;
    RecorderPeer peer;
    std::unique_ptr<DVornControlCOM> control;
    BackupEvents sink;
    std::filesystem::path dir;
};

TEST_F(VornControlMembersTest, BackupsRunThroughTheRecorderAndReportTheirStatuses) {
    EXPECT_EQ(control->StartBackupDatabase(0, Command()), -1);  // no service yet
    const long id = control->ConnectService(kHost, side.port, "admin", "pw", "Caddow Feltmark");
    ASSERT_EQ(id, 0);
    ASSERT_TRUE(TickUntil([&] { return control->ServiceStatus(id) == 9; }));

    ASSERT_EQ(control->StartBackupDatabase(id, Command()), 1);
    EXPECT_EQ(control->StartBackupDatabase(id, Command()), -30);
    ASSERT_TRUE(WaitFor([&] { return Sent(514, "<CHList><CH>1</CH><CH>2</CH></CHList>"); }));
    EXPECT_EQ(control->GetBackupDatabasePercent(), 0);
    EXPECT_EQ(control->StopBackupDatabase(id + 1), -1);
    EXPECT_EQ(control->StopBackupDatabase(id), 1);
    ASSERT_TRUE(TickUntil([&] { return !sink.database.empty(); }));
    EXPECT_EQ(sink.database, std::vector<long>{1});
    ASSERT_TRUE(WaitFor([&] { return Sent(514, "<CMD ID=\"28678\"><Param><GroupID>"); }));
    EXPECT_EQ(control->GetBackupDatabasePercent(), -5);

    const std::string avi = Command("<FileName>x.avi</FileName>");
    ASSERT_EQ(control->StartBackupToAVI(id, avi), 0);
    ASSERT_EQ(control->StartBackupToAVI(id, avi), 1);
    EXPECT_EQ(control->StartBackupToAVI(id, avi), -2);
    ASSERT_TRUE(WaitFor([&] { return Sent(515, "<UserData>1</UserData>"); }));
    EXPECT_EQ(control->StopBackupToAVI(-1, true), -1);
    EXPECT_EQ(control->GetBackupToAVIPercent(2), -1);
    EXPECT_EQ(control->StopBackupToAVI(1, true), 1);
    ASSERT_TRUE(TickUntil([&] { return !sink.avi.empty(); }));
    EXPECT_EQ(sink.avi, (std::vector<std::pair<long, long>>{{1, 1}}));
    EXPECT_EQ(control->GetBackupToAVIPercent(1), -1);
    EXPECT_GE(control->GetBackupToAVIPercent(0), 0);

    // The service closes: its export ends, once. This recorder never sends
    // data, so the end is 1 when the stop came before the engine began the
    // transfer, -1 when the engine ended a transfer that got nothing: which
    // comes first is the engine thread's timing.
    EXPECT_EQ(control->DisconnectService(id), 1);
    ASSERT_TRUE(TickUntil([&] { return sink.avi.size() == 2; }));
    EXPECT_EQ(sink.avi[1].first, 0L);
    EXPECT_TRUE(sink.avi[1].second == 1 || sink.avi[1].second == -1) << sink.avi[1].second;
    EXPECT_EQ(control->GetBackupToAVIPercent(0), -1);
}

TEST_F(VornControlMembersTest, TextMembersNeedNoRecorder) {
    EXPECT_EQ(control->Convert2LocalTime(0), "-1");
    EXPECT_EQ(control->FilterPOSData(rt::Base64Encode("\x02"
                                                      "a\x03"),
                                     "<R/>"),
              "-2");
    EXPECT_EQ(control->FilterPOSData(rt::Base64Encode("\x02"
                                                      "a\x03"),
                                     "<R><StartTag>02</StartTag><EndTag>03</EndTag></R>"),
              "<FilteredData><Data>" +
                  rt::Base64Encode("\x02"
                                   "a\x03") +
                  "</Data></FilteredData>\n");
    EXPECT_EQ(control->SearchDevice(2, 5), -1);
    EXPECT_EQ(control->SearchDevice(4, -1), -1);
}

}  // namespace
