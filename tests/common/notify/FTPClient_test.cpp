// The upload client against a real FTP server (tests/peers/ftp_server.py):
// files land under "/" and in a folder; a read-only account, a missing
// folder and a server that never answers fail and keep the file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/notify/FTPClient.h"
#include "common/notify/NotifyLoop.h"
#include "common/notify/SendingCount.h"
#include "platform/rt/Clock.h"
#include "tests/common/notify/NotifyTest.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/TempAppPath.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FTPClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_.path() / "event");
        local_ = files_.path() / "Message-20240305070409_FTP1.txt";
        std::ofstream(local_, std::ios::binary)
            << "This is event mail \r\nThe trigger is NVR -1 CH-2 Sensor Detect\r\n";
    }

    std::shared_ptr<FTPClient> Upload(notify::NotifyLoop& loop, uint16_t port, const std::string& user,
                                      const std::string& remote) {
        auto upload = FTPClient::Create(loop);
        upload->ServerName = "127.0.0.1";
        upload->ServerPort = port;
        upload->UserName = user;
        upload->Password = user + "-pw";
        upload->FilePath = local_.string();
        upload->RemotePath(remote);
        return upload;
    }

    testsupport::TempDir root_;
    testsupport::TempDir files_;
    fs::path local_;
};

TEST_F(FTPClientTest, FilesLandUnderTheRootAndInAFolder) {
    testsupport::PeerServer server("ftp_server.py", {root_.path().string()});
    ASSERT_NE(server.port(), 0);
    notify::NotifyLoop loop;
    const std::string content = Read(local_);

    auto atRoot = Upload(loop, server.port(), "writer", "");
    ASSERT_TRUE(atRoot->SendFile(true)) << atRoot->ErrorStr();
    EXPECT_EQ(Read(root_.path() / local_.filename()), content);
    EXPECT_TRUE(fs::exists(local_)) << "wait mode keeps the file";

    auto inFolder = Upload(loop, server.port(), "writer", " event ");
    inFolder->SaveAs = "renamed.txt";
    ASSERT_TRUE(inFolder->SendFile(true)) << inFolder->ErrorStr();
    EXPECT_EQ(Read(root_.path() / "event" / "renamed.txt"), content);

    // In the background the file goes once it is stored.
    auto background = Upload(loop, server.port(), "writer", "event/");
    int ends = 0;
    background->OnFinish = [&](FTPClient&, bool ok) { ends += ok ? 1 : 100; };
    ASSERT_TRUE(background->SendFile(false));
    EXPECT_EQ(g_SendingCount[1], 1);
    background.reset();
    ASSERT_TRUE(notifytest::Eventually([&] { return ends != 0; }, [&] { loop.RunFinished(); }));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(g_SendingCount[1], 0);
    EXPECT_EQ(Read(root_.path() / "event" / local_.filename()), content);
    EXPECT_FALSE(fs::exists(local_));
}

TEST_F(FTPClientTest, ARefusedUploadFailsWithTheServersTextAndKeepsTheFile) {
    testsupport::PeerServer server("ftp_server.py", {root_.path().string()});
    ASSERT_NE(server.port(), 0);
    notify::NotifyLoop loop;
    struct Case {
        const char* user;
        const char* remote;
        const char* error;
    };
    const Case cases[] = {
        {"reader", "event", "550 Not enough privileges."},
        {"writer", "missing", "550 No such file or directory."},
        {"nobody", "", "530 Authentication failed."},
    };
    for (const auto& c : cases) {
        auto upload = Upload(loop, server.port(), c.user, c.remote);
        int ends = 0;
        upload->OnFinish = [&](FTPClient&, bool ok) { ends += ok ? 100 : 1; };
        ASSERT_TRUE(upload->SendFile(false));
        ASSERT_TRUE(notifytest::Eventually([&] { return ends != 0; }, [&] { loop.RunFinished(); })) << c.user;
        EXPECT_EQ(ends, 1) << c.user;
        EXPECT_EQ(upload->ErrorStr(), c.error) << c.user;
        EXPECT_TRUE(fs::exists(local_)) << c.user;
    }
    EXPECT_FALSE(fs::exists(root_.path() / "event" / local_.filename()));
    EXPECT_THAT(notifytest::AllLogs(), HasSubstr("550 Not enough privileges."));
    EXPECT_THAT(notifytest::AllLogs(), Not(HasSubstr("reader-pw")));
}

TEST_F(FTPClientTest, AServerThatNeverAnswersTheStoreFailsWithinTheBound) {
    testsupport::PeerServer server("ftp_server.py", {root_.path().string(), "--stall"});
    ASSERT_NE(server.port(), 0);
    rt::ManualClock clock;
    notify::NotifyLoop loop(&clock);
    auto upload = Upload(loop, server.port(), "writer", "");
    int ends = 0;
    upload->OnFinish = [&](FTPClient&, bool) { ++ends; };
    ASSERT_TRUE(upload->SendFile(false));
    // Up to the store in real time, then the clock runs; the upload must
    // end before 30 seconds have passed on it.
    ASSERT_TRUE(notifytest::Eventually([&] { return ends == 1; },
                                       [&] {
                                           if (loop.RunFinished() == 0 &&
                                               clock.Monotonic() < std::chrono::seconds(40))
                                               clock.Advance(std::chrono::milliseconds(100));
                                       }));
    EXPECT_LT(clock.Monotonic(), std::chrono::seconds(1 + FTPClient::kUploadSeconds));
    EXPECT_EQ(upload->ErrorStr(), "System Error: no reply within 10 seconds");
    EXPECT_TRUE(fs::exists(local_));
}

TEST_F(FTPClientTest, AMissingFileOrABadPortFailsWithoutAConnection) {
    notify::NotifyLoop loop;
    auto missing = Upload(loop, 21, "writer", "");
    missing->FilePath = (files_.path() / "gone.txt").string();
    EXPECT_FALSE(missing->SendFile(true));
    EXPECT_THAT(missing->ErrorStr(), HasSubstr("cannot open the local file"));
    auto badPort = Upload(loop, 21, "writer", "");
    badPort->ServerPort = 70000;
    EXPECT_FALSE(badPort->SendFile(true));
    EXPECT_THAT(badPort->ErrorStr(), HasSubstr("not a number from 0 to 65535"));
    auto injected = Upload(loop, 21, "writer", "event\r\nDELE x");
    EXPECT_FALSE(injected->SendFile(true));
    EXPECT_THAT(injected->ErrorStr(), HasSubstr("line break"));
}

}  // namespace
