// The control's backup members over the backup engine: the commands they
// send, the recorder's answers that start a transfer, and every way a job
// ends with its status. (The transfers themselves: BackupEngine_test and
// BackupEndToEnd_test.)
#include "session/control/BackupJobs.h"
#include "session/control/Incoming.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/MCT.h"
#include "core/MPM.h"
#include "core/XMLU.h"
#include "session/camera/CAMCTRL.h"
#include "session/media/BKP.h"
#include "tests/session/camera/FakeCgiEngine.h"
#include "tests/session/control/FakeMemberPort.h"
#include "tests/session/media/BackupTestSupport.h"

using namespace std::chrono_literals;

namespace {

std::string Command(const std::string& params) {
    return "<CMD ID=\"28677\"><Param>" + params + "</Param></CMD>";
}
std::string Channels(std::initializer_list<const char*> items) {
    std::string s = "<CHList>";
    for (const char* i : items) s += std::string("<CH>") + i + "</CH>";
    return s + "</CHList>";
}

class BackupEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        XMLU_Init();
        MCT_Create();
        ASSERT_EQ(MPM_InitMemPoolMedia(2048, 8192, 8192), 0);
        dir = std::filesystem::temp_directory_path() / ("bkp" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        BKP_Shutdown(engine);
        std::filesystem::remove_all(dir);
        MPM_ReleaseMemPoolMedia();
        MCT_Destroy();
        XMLU_Release();
    }
    BackupJobDescription Job(int type = kBackupDatabase) {
        BackupJobDescription d;
        d.type = type;
        d.address = "127.0.0.2";
        d.port = 9877;
        d.beginTime = 1000;
        d.endTime = 2000;
        d.channels = {1, 2};
        d.writePath = dir.string() + "\\";
        d.fileName = "out";
        return d;
    }
    BackupEngine* engine = nullptr;
    std::filesystem::path dir;
};

// ---------------------------------------------------------------- the control's members

class BackupJobsTest : public BackupEngineTest {
protected:
    void SetUp() override {
        BackupEngineTest::SetUp();
        ASSERT_EQ(BKP_Init(&engine, {3, 192, 3, Forward, this}), 0);
        port.AddRecorder(3);
        port.AddRecorder(4);
    }
    static void Forward(BackupEngine*, void* self, int job, uint16_t channel, int status) {
        static_cast<BackupJobsTest*>(self)->jobs.OnBackupJobEvent(job, channel, status);
    }
    // A command into `folder` under the test's folder (made empty).
    std::string Good(const std::string& extra = {}, const std::string& folder = {}) {
        const auto path = folder.empty() ? dir : dir / folder;
        std::filesystem::create_directories(path);
        return Command("<BeginTime>1000</BeginTime><EndTime>2000</EndTime><WritePath>" + path.string() +
                       "</WritePath>" + Channels({"1", "2"}) + extra);
    }
    // An engine report for whichever job the backup holds (an earlier
    // backup's entry may still be closing its outputs).
    void Engine(uint16_t channel, int status) {
        for (int job = 0; job < 3; ++job) jobs.OnBackupJobEvent(job, channel, status);
    }
    void Reply(int service, uint32_t tag, const std::string& body) {
        jobs.OnReply(service, tag, body.data(), body.size());
    }
    static std::string Answer(int ret, int group, const std::string& extra = {}) {
        return "<RESPONSE TYPE=\"CMD\" ID=\"28677\" RET=\"" + std::to_string(ret) + "\"><GroupID>" +
               std::to_string(group) + "</GroupID>" + extra +
               "<CHList><CH ID=\"1\"><EndTime>2000</EndTime></CH><CH ID=\"2\"><EndTime>1500</EndTime></CH>"
               "</CHList></RESPONSE>";
    }
    std::vector<std::vector<int32_t>> Statuses(uint16_t type) {
        std::vector<std::vector<int32_t>> v;
        for (auto& r : port.Posts())
            if (r.type == type) v.push_back(r.words);
        return v;
    }
    FakeMemberPort port;
    BackupJobs jobs{port, [this] { return engine; }};
};

TEST_F(BackupJobsTest, CommandsAreReadStrictly) {
    BackupRequest r;
    ASSERT_TRUE(ParseBackupRequest(Good("<FileName>a.avi</FileName><FileSize>99</FileSize>"), &r));
    EXPECT_EQ(r.writePath, dir.string() + "\\");
    EXPECT_EQ(r.channels, (std::vector<int>{1, 2}));
    EXPECT_EQ(r.fileName, "a.avi");
    EXPECT_EQ(r.fileSize, 99u);
    ASSERT_TRUE(ParseBackupRequest(
        Command("<EndTime>5</EndTime><WritePath>C:\\b\\</WritePath>" + Channels({" 64 "})), &r));
    EXPECT_EQ(r.writePath, "C:\\b\\");  // already ends in a backslash

    std::vector<const char*> many(65, "1");
    std::string list65 = "<CHList>";
    for (std::size_t i = 0; i < many.size(); ++i) list65 += "<CH>1</CH>";
    list65 += "</CHList>";
    const std::string bad[] = {
        "not xml",
        Command("<EndTime>5</EndTime>" + list65),
        Command("<EndTime>5</EndTime>" + Channels({"0"})),
        Command("<EndTime>5</EndTime>" + Channels({"65"})),
        Command("<EndTime>5</EndTime>" + Channels({"1", "x"})),
        Command("<EndTime>5</EndTime>" + Channels({"-1"})),
        Command("<EndTime>5</EndTime><CHList/>"),
        Command("<EndTime>0</EndTime>" + Channels({"1"})),
        Command(Channels({"1"})),
    };
    for (const std::string& text : bad) EXPECT_FALSE(ParseBackupRequest(text, &r)) << text;
    EXPECT_EQ(jobs.StartBackupDatabase(3, bad[2]), -31);
    EXPECT_EQ(jobs.StartBackupToAVI(3, bad[1]), -31);
    EXPECT_EQ(jobs.GetBackupToAVIPercent(0), -1);  // the refused start freed its slot
    EXPECT_TRUE(port.Sends().empty());
}

TEST_F(BackupJobsTest, ADatabaseBackupRunsToItsEnd) {
    EXPECT_EQ(jobs.StartBackupDatabase(9, Good()), -1);  // no such service
    port.AddRecorder(5, 16);
    EXPECT_EQ(jobs.StartBackupDatabase(5, Good()), -1);  // not logged in
    EXPECT_EQ(jobs.GetBackupDatabasePercent(), -5);
    ASSERT_EQ(jobs.StartBackupDatabase(3, Good()), 1);
    EXPECT_EQ(jobs.StartBackupDatabase(4, Good()), -30);  // one at a time, whatever the service
    auto sent = port.Sends();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, Good());
    EXPECT_EQ(sent[0].tag, kTagBackupDatabase);
    EXPECT_EQ(jobs.GetBackupDatabasePercent(), 0);

    Reply(4, kTagBackupDatabase, Answer(0, 12));  // another recorder's answer starts nothing
    Reply(3, kTagBackupDatabase, Answer(0, 12));
    EXPECT_EQ(jobs.GetBackupDatabasePercent(), 0);  // nothing arrived yet (no recorder there)
    // The engine's end of the job: the status, then the stop command.
    Engine(0, 0);
    ASSERT_TRUE(Eventually([&] { return port.Sends().size() == 2; }));
    EXPECT_EQ(Statuses(kRecBackupDatabaseStatus), (std::vector<std::vector<int32_t>>{{3, 1}}));
    sent = port.Sends();
    EXPECT_EQ(sent.back().text, "<CMD ID=\"28678\"><Param><GroupID>12</GroupID></Param></CMD>");
    EXPECT_EQ(sent.back().tag, kTagBackupDatabase);
    EXPECT_EQ(jobs.GetBackupDatabasePercent(), -5);
    EXPECT_EQ(jobs.StartBackupDatabase(4, Good({}, "again")), 1);  // free again
}

TEST_F(BackupJobsTest, DatabaseBackupEndsWithTheStatusOfWhatHappened) {
    struct Case {
        const char* what;
        std::function<void()> act;
        int status;
    } cases[] = {
        {"the recorder refused", [&] { Reply(3, kTagBackupDatabase, Answer(5, 1)); }, 16},
        {"nothing to transfer",
         [&] {
             Reply(3, kTagBackupDatabase,
                   "<RESPONSE ID=\"28677\" RET=\"0\"><CHList><CH ID=\"1\"><EndTime>10</EndTime></CH>"
                   "<CH ID=\"2\"><EndTime>10</EndTime></CH></CHList></RESPONSE>");
         },
         2},
        {"the engine rejected the answer",
         [&] { Reply(3, kTagBackupDatabase, "<RESPONSE ID=\"28677\" RET=\"0\"/>"); }, 16},
        {"the host stopped it", [&] { EXPECT_EQ(jobs.StopBackupDatabase(3), 1); }, 1},
        {"the engine ended it",
         [&] {
             Reply(3, kTagBackupDatabase, Answer(0, 1));
             Engine(2, 1);  // channel 2 had nothing: the job completes all the same
             Engine(0, 0);
         },
         1},
        {"no channel delivered data",
         [&] {
             Reply(3, kTagBackupDatabase, Answer(0, 1));
             Engine(0, 1);
         },
         2},
        {"a channel's data stopped coming",
         [&] {
             Reply(3, kTagBackupDatabase, Answer(0, 1));
             Engine(2, kBackupChannelStalled);
             Engine(0, 0);
         },
         2},
        {"the store could not write any more",
         [&] {
             Reply(3, kTagBackupDatabase, Answer(0, 1));
             Engine(0, kBackupStorageFailure);
             EXPECT_EQ(jobs.GetBackupDatabasePercent(), 0);  // not yet ended
             Engine(0, 0);
         },
         2},
        // Not the whole range: a failure, whatever was written.
        {"the link was lost", [&] { jobs.OnLinkLoss(3); }, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        port.Clear();
        // The engine takes its job entry again once the last case's outputs
        // have closed, which they do on their own thread: until then a start
        // is told the engine is busy (-2).
        const std::string command = Good({}, "case" + std::to_string(n++));
        long started = 0;
        ASSERT_TRUE(Eventually([&] {
            if (started != 1) started = jobs.StartBackupDatabase(3, command);
            return started == 1;
        })) << c.what;
        c.act();
        ASSERT_TRUE(Eventually([&] { return !Statuses(kRecBackupDatabaseStatus).empty(); })) << c.what;
        EXPECT_EQ(Statuses(kRecBackupDatabaseStatus), (std::vector<std::vector<int32_t>>{{3, c.status}}))
            << c.what;
        EXPECT_EQ(jobs.GetBackupDatabasePercent(), -5) << c.what;
    }
}

TEST_F(BackupJobsTest, StopsThatAreNotTheirsChangeNothing) {
    EXPECT_EQ(jobs.StopBackupDatabase(3), 1);  // none runs: nothing sent
    EXPECT_TRUE(port.Sends().empty());
    ASSERT_EQ(jobs.StartBackupDatabase(3, Good()), 1);
    EXPECT_EQ(jobs.StopBackupDatabase(4), -1);
    jobs.OnLinkLoss(4);
    Reply(4, kTagBackupDatabase, Answer(5, 1));
    EXPECT_EQ(jobs.GetBackupDatabasePercent(), 0);  // still running
    EXPECT_TRUE(Statuses(kRecBackupDatabaseStatus).empty());

    // AVI ids outside the two slots, and answers naming them, are refused.
    for (long id : {-1L, 2L, 1000L}) {
        EXPECT_EQ(jobs.StopBackupToAVI(id, true), -1) << id;
        EXPECT_EQ(jobs.GetBackupToAVIPercent(id), -1) << id;
    }
    EXPECT_EQ(jobs.StopBackupToAVI(1, true), 1);  // a free slot
    ASSERT_EQ(jobs.StartBackupToAVI(3, Good("<FileName>a.avi</FileName>")), 0);
    Reply(3, kTagBackupAvi, Answer(0, 8, "<UserData>-1</UserData>"));
    Reply(3, kTagBackupAvi, Answer(0, 8, "<UserData>2</UserData>"));
    Reply(4, kTagBackupAvi, Answer(0, 8, "<UserData>0</UserData>"));  // another service's
    EXPECT_TRUE(Statuses(kRecBackupAviStatus).empty());
    EXPECT_EQ(jobs.GetBackupToAVIPercent(0), 0);
}

TEST_F(BackupJobsTest, AviExportsUseTwoSlots) {
    const std::string cmd = Good("<FileName>a.avi</FileName><FileSize>100</FileSize>");
    ASSERT_EQ(jobs.StartBackupToAVI(3, cmd), 0);
    ASSERT_EQ(jobs.StartBackupToAVI(4, cmd), 1);
    EXPECT_EQ(jobs.StartBackupToAVI(3, cmd), -2);
    auto sent = port.Sends();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].tag, kTagBackupAvi);
    EXPECT_NE(sent[1].text.find("</Param><UserData>1</UserData></CMD>\n"), std::string::npos) << sent[1].text;

    // Slot 1's answer starts its transfer; a stop without cancel asks the
    // recorder to stop and waits for the engine's end.
    Reply(4, kTagBackupAvi, Answer(0, 21, "<UserData>1</UserData>"));
    EXPECT_EQ(jobs.GetBackupToAVIPercent(1), 0);
    port.Clear();
    EXPECT_EQ(jobs.StopBackupToAVI(1, false), 1);
    sent = port.Sends();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].text, "<CMD ID=\"28678\"><Param><GroupID>21</GroupID></Param></CMD>");
    EXPECT_EQ(sent[0].tag, kTagBackupAvi);
    // No recorder is there: nothing arrived, so the engine ends it as a
    // failure (-1) once its outputs closed.
    ASSERT_TRUE(Eventually([&] { return !Statuses(kRecBackupAviStatus).empty(); }));
    EXPECT_EQ(Statuses(kRecBackupAviStatus), (std::vector<std::vector<int32_t>>{{0, 1, -1}}));
    EXPECT_EQ(jobs.GetBackupToAVIPercent(1), -1);

    // Slot 0 cancelled before its answer: freed at once with status 1.
    port.Clear();
    EXPECT_EQ(jobs.StopBackupToAVI(0, true), 1);
    EXPECT_EQ(Statuses(kRecBackupAviStatus), (std::vector<std::vector<int32_t>>{{0, 0, 1}}));
    EXPECT_EQ(jobs.GetBackupToAVIPercent(0), -1);

    // An answer the engine cannot start: stop sent, slot freed, status -1.
    ASSERT_EQ(jobs.StartBackupToAVI(3, cmd), 0);
    port.Clear();
    Reply(3, kTagBackupAvi,
          "<RESPONSE ID=\"28677\" RET=\"0\"><UserData>0</UserData><GroupID>4</GroupID></RESPONSE>");
    EXPECT_EQ(Statuses(kRecBackupAviStatus), (std::vector<std::vector<int32_t>>{{0, 0, -1}}));
    EXPECT_EQ(port.Sends().back().text, "<CMD ID=\"28678\"><Param><GroupID>4</GroupID></Param></CMD>");

    // A send that fails frees the slot and the job.
    port.sendResult = 0;
    EXPECT_EQ(jobs.StartBackupToAVI(3, cmd), -5);
    EXPECT_EQ(jobs.GetBackupToAVIPercent(0), -1);
    EXPECT_EQ(jobs.StartBackupDatabase(3, Good()), -5);
    port.sendResult = 1;
    EXPECT_EQ(jobs.StartBackupDatabase(3, Good()), 1);
    EXPECT_EQ(jobs.StartBackupToAVI(3, cmd), 0);
    EXPECT_EQ(jobs.StartBackupToAVI(3, cmd), 1);
}

// A lost link ends an AVI export as a failure, whether its transfer was
// running (the engine reports its end) or not yet started (at once).
TEST_F(BackupJobsTest, ALostLinkEndsAnAviExportAsAFailure) {
    const std::string cmd = Good("<FileName>a.avi</FileName>");
    for (const bool transferring : {true, false}) {
        SCOPED_TRACE(transferring ? "transferring" : "before the answer");
        port.Clear();
        long slot = -1;
        // The engine takes its job entry again once the last case's outputs closed.
        ASSERT_TRUE(Eventually([&] {
            if (slot != 0) slot = jobs.StartBackupToAVI(3, cmd);
            return slot == 0;
        }));
        if (transferring) Reply(3, kTagBackupAvi, Answer(0, 21, "<UserData>0</UserData>"));
        jobs.OnLinkLoss(3);
        ASSERT_TRUE(Eventually([&] { return !Statuses(kRecBackupAviStatus).empty(); }));
        EXPECT_EQ(Statuses(kRecBackupAviStatus), (std::vector<std::vector<int32_t>>{{0, 0, -1}}));
        EXPECT_EQ(jobs.GetBackupToAVIPercent(0), -1);
    }
}

TEST_F(BackupJobsTest, EngineRefusalsMapToTheMembersResults) {
    EXPECT_EQ(jobs.StartBackupDatabase(
                  3, Command("<EndTime>9</EndTime><WritePath>/nonexistent/q</WritePath>" + Channels({"1"}))),
              -33);
    std::ofstream(dir / "left.txt") << "x";  // a database goes only into an empty folder
    EXPECT_EQ(jobs.StartBackupDatabase(3, Good()), -33);
    EXPECT_TRUE(port.Sends().empty());  // refused before anything went to the recorder
    // The engine's three jobs taken by others: no free job.
    BackupJobDescription d = Job();
    d.type = kBackupAvi;
    for (int i = 0; i < 3; ++i) ASSERT_GE(BKP_AddJob(d, engine), 0);
    EXPECT_EQ(jobs.StartBackupDatabase(3, Good({}, "free")), -2);
    EXPECT_EQ(jobs.StartBackupToAVI(3, Good("<FileName>a.avi</FileName>")), -2);
    EXPECT_EQ(jobs.GetBackupToAVIPercent(0), -1);
}

}  // namespace

namespace {

TEST_F(BackupJobsTest, CameraServicesGoThroughTheTranslator) {
    port.AddRecorder(6, 9, 1);  // a camera
    ASSERT_EQ(jobs.StartBackupDatabase(6, Good()), 1);
    ASSERT_EQ(jobs.StartBackupToAVI(6, Good("<FileName>a.avi</FileName>")), 0);
    ASSERT_EQ(port.cameraTexts.size(), 2u);
    EXPECT_NE(port.cameraTexts[1].find("<UserData>0</UserData>"), std::string::npos);
    EXPECT_TRUE(port.Sends().empty());

    // A refusal ends both without asking the device anything.
    CameraBackupAnswer refused;
    refused.ret = 3;
    jobs.OnCameraAnswer(refused);
    refused.avi = true, refused.userData = 0;
    jobs.OnCameraAnswer(refused);
    ASSERT_TRUE(Eventually([&] { return Statuses(kRecBackupAviStatus).size() == 1; }));
    EXPECT_EQ(Statuses(kRecBackupDatabaseStatus), (std::vector<std::vector<int32_t>>{{6, 16}}));
    EXPECT_EQ(Statuses(kRecBackupAviStatus), (std::vector<std::vector<int32_t>>{{0, 0, -1}}));
    EXPECT_TRUE(port.Sends().empty());  // a camera is not sent the recorder's stop
    port.cameraResult = 0;
    EXPECT_EQ(jobs.StartBackupDatabase(6, Good()), -5);
    EXPECT_EQ(jobs.GetBackupDatabasePercent(), -5);
}

}  // namespace

namespace {

// The device's side of a camera service's backup, on camera control with a
// stand-in engine: the playback user id read from the device becomes the
// transfer's group (the simulated recorder's group for the range, so the
// receivers take its data), and the device is then told to send the range.
class CameraBackupTest : public BackupJobsTest {
protected:
    void SetUp() override {
        BackupJobsTest::SetUp();
        std::string error;
        ASSERT_EQ(recorder.Start(&error), rt::kSuccess) << error;
        NewGroup();
        ASSERT_EQ(CAMCTRL_Init({}), 0);
        {
            std::lock_guard lk(port.m);
            port.services[6] = ServiceFacts{9, 1, recorder.Address(), recorder.VtcPort(), 80, "admin", "pw"};
        }
        device.SetAnswer([this](tamblet::GroupRequest& g) {
            if (g.groupId == kGroupPlaybackUser)
                std::strcpy(g.items[0], std::to_string(groupId.load()).c_str());
            return g.groupId == kGroupPlaybackUser ? userIdStatus.load() : 0;
        });
    }
    void TearDown() override {
        while (CAMCTRL_UserCount() > 0) CAMCTRL_Shutdown();
        BackupJobsTest::TearDown();
    }
    // A transfer group of the recorder's for the range, as the device's
    // playback user id (each transfer takes its own).
    void NewGroup() {
        group = backuptest::AskGroup(recorder, {1, 2}, kBegin, kBegin + 20);
        ASSERT_NE(group.id, 0u);
        groupId = group.id;
    }
    std::string Range(const std::string& folder, bool avi) {
        const auto path = dir / folder;
        std::filesystem::create_directories(path);
        return Command("<BeginTime>" + std::to_string(kBegin) + "</BeginTime><EndTime>" +
                       std::to_string(kBegin + 20) + "</EndTime><WritePath>" + path.string() +
                       "</WritePath>" + Channels({"1", "2"}) + (avi ? "<FileName>a.avi</FileName>" : ""));
    }
    CameraBackupAnswer Ranges(bool avi) const {
        CameraBackupAnswer a;
        a.ret = 0, a.avi = avi, a.userData = 0;
        a.endTimes = {{1, group.ends.at(0)}, {2, group.ends.at(1)}};
        return a;
    }
    std::vector<camctrltest::SentRequest> Controls() {
        std::vector<camctrltest::SentRequest> v;
        for (const auto& s : device.Sent())
            if (s.group == kGroupBackupControl) v.push_back(s);
        return v;
    }
    static constexpr int64_t kBegin = backuptest::kRecorded - 30;
    simrec::SimRecorder recorder{backuptest::RecorderOf(2, testclips::kClipH264D1)};
    backuptest::Group group;
    std::atomic<uint32_t> groupId{0};
    camctrltest::FakeCgiEngine device;
    std::atomic<int> userIdStatus{0};
};

// Each kind of backup on a fresh recorder: one transfer a recorder login.
class CameraBackupKinds : public CameraBackupTest, public testing::WithParamInterface<bool> {};

TEST_P(CameraBackupKinds, TheDeviceIsToldToSendItsRangeOncePerChannel) {
    const bool avi = GetParam();
    ASSERT_EQ(
        avi ? jobs.StartBackupToAVI(6, Range("avi", true)) : jobs.StartBackupDatabase(6, Range("db", false)),
        avi ? 0 : 1);
    jobs.OnCameraAnswer(Ranges(avi));
    ASSERT_TRUE(Eventually([&] { return Controls().size() == 2; }));
    const auto sent = device.Sent();
    EXPECT_EQ(sent[0].group, kGroupPlaybackUser);
    EXPECT_EQ(sent[0].mode, 0);
    const std::string end = std::to_string(group.ends.at(1));
    for (const auto& c : Controls()) {
        EXPECT_EQ(c.type, kCamTypeBackupControl);
        EXPECT_EQ(c.mode, 1);
        // The group, the backup's begin and the last channel's end.
        EXPECT_EQ(std::vector<std::string>(c.slots.begin(), c.slots.begin() + 5),
                  (std::vector<std::string>{std::to_string(group.id), std::to_string(kBegin), end,
                                            "1073741824", ""}));
    }
    EXPECT_EQ(avi ? jobs.StopBackupToAVI(0, true) : jobs.StopBackupDatabase(6), 1);
    // It did not end as a failure.
    for (const auto& s : Statuses(kRecBackupDatabaseStatus)) EXPECT_NE(s.at(1), 16);
    for (const auto& s : Statuses(kRecBackupAviStatus)) EXPECT_NE(s.at(2), -1);
}
INSTANTIATE_TEST_SUITE_P(Kinds, CameraBackupKinds, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Avi" : "Database"; });

TEST_F(CameraBackupTest, ADeviceWithoutPlaybackUserEndsTheBackupAsAFailure) {
    userIdStatus = -2;
    ASSERT_EQ(jobs.StartBackupDatabase(6, Range("db", false)), 1);
    ASSERT_EQ(jobs.StartBackupToAVI(6, Range("avi", true)), 0);
    jobs.OnCameraAnswer(Ranges(false));
    jobs.OnCameraAnswer(Ranges(true));
    ASSERT_TRUE(Eventually([&] { return Statuses(kRecBackupAviStatus).size() == 1; }));
    EXPECT_EQ(Statuses(kRecBackupDatabaseStatus), (std::vector<std::vector<int32_t>>{{6, 16}}));
    EXPECT_EQ(Statuses(kRecBackupAviStatus), (std::vector<std::vector<int32_t>>{{0, 0, -1}}));
    EXPECT_TRUE(Controls().empty());
    EXPECT_EQ(CAMCTRL_CamerasInUse(), 0);
}

}  // namespace
