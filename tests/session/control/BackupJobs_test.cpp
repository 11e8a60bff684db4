// The backup engine's jobs and the control's backup members over it: the
// commands they send, the recorder's answers that start a transfer, the
// progress, and every way a job ends with its status.
#include "session/control/BackupJobs.h"
#include "session/control/Incoming.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/XMLU.h"
#include "session/media/BKP.h"
#include "tests/session/control/FakeMemberPort.h"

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

struct EngineEvents {
    std::mutex m;
    std::vector<std::pair<int, int>> ended;  // (job, result)
    std::atomic<bool> hold{false};           // the engine's thread waits in the callback
    static void Callback(BackupEngine*, void* self, int job, uint16_t kind, int result) {
        auto* e = static_cast<EngineEvents*>(self);
        {
            std::lock_guard lk(e->m);
            if (kind == 0) e->ended.emplace_back(job, result);
        }
        while (e->hold) std::this_thread::sleep_for(1ms);
    }
    std::size_t Count() {
        std::lock_guard lk(m);
        return ended.size();
    }
};

class BackupEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        XMLU_Init();
        BKP_SetSourceCheck([](const std::string&, uint16_t) { return true; });
        ASSERT_EQ(BKP_Init(&engine, {3, 192, 3, EngineEvents::Callback, &events}), 0);
        dir = std::filesystem::temp_directory_path() / ("bkp" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        BKP_Shutdown(engine);
        BKP_SetSourceCheck({});
        std::filesystem::remove_all(dir);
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
        d.fileName = "out.avi";
        return d;
    }
    EngineEvents events;
    BackupEngine* engine = nullptr;
    std::filesystem::path dir;
};

TEST_F(BackupEngineTest, AddJobRefusesWhatItCannotServe) {
    struct Case {
        const char* what;
        std::function<void(BackupJobDescription&)> change;
        int result;
    } cases[] = {
        {"no channel", [](auto& d) { d.channels.clear(); }, kBkpInvalid},
        {"channel 65", [](auto& d) { d.channels = {65}; }, kBkpInvalid},
        {"no address", [](auto& d) { d.address.clear(); }, kBkpInvalid},
        {"unknown type", [](auto& d) { d.type = 3; }, kBkpInvalid},
        {"AVI without a file name", [](auto& d) { d.type = kBackupAvi, d.fileName.clear(); }, kBkpInvalid},
        {"database into a missing folder", [](auto& d) { d.writePath = "/nonexistent/x\\"; }, kBkpBadPath},
        {"AVI into a missing folder is the receiver's matter",
         [](auto& d) { d.type = kBackupAvi, d.writePath = "/nonexistent/x\\"; }, 0},
    };
    for (const Case& c : cases) {
        BackupJobDescription d = Job();
        c.change(d);
        const int r = BKP_AddJob(d, engine);
        if (c.result == 0) {
            EXPECT_GE(r, 0) << c.what;
            BKP_StopJob(r, engine);
        } else {
            EXPECT_EQ(r, c.result) << c.what;
        }
    }
    // Three jobs, then none free; a freed one is taken again.
    const int a = BKP_AddJob(Job(), engine), b = BKP_AddJob(Job(), engine), c = BKP_AddJob(Job(), engine);
    EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({0, 1, 2}));
    EXPECT_EQ(BKP_AddJob(Job(), engine), kBkpNoFreeJob);
    EXPECT_EQ(BKP_StopJob(1, engine), 0);
    EXPECT_EQ(BKP_StopJob(1, engine), kBkpNotActive);
    EXPECT_EQ(BKP_StopJob(7, engine), kBkpInvalid);
    EXPECT_EQ(BKP_AddJob(Job(), engine), 1);
}

TEST_F(BackupEngineTest, TheSourceMustReachTheRecordersMediaService) {
    BKP_SetSourceCheck({});  // the real check: a TCP connection
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(0x7F000002);
    socklen_t n = sizeof a;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n), 0);
    BackupJobDescription d = Job();
    d.port = ntohs(a.sin_port);
    const int job = BKP_AddJob(d, engine);
    EXPECT_GE(job, 0);
    ::close(listener);  // nothing listens there any more
    EXPECT_EQ(BKP_AddJob(d, engine), kBkpNoSource);
    EXPECT_EQ(BKP_StopJob(job, engine), 0);
    EXPECT_EQ(BKP_AddJob(d, engine), kBkpNoSource);  // the refused job was not kept
}

TEST_F(BackupEngineTest, ATransferReportsProgressAndItsEnd) {
    const int job = BKP_AddJob(Job(), engine);
    const int32_t ends[] = {2000, 1500};
    EXPECT_EQ(BKP_StartJob(engine, job, 7, ends, 1), kBkpNotActive);  // not the job's channel count
    EXPECT_EQ(BKP_GetPercent(job, engine, nullptr), 0);
    ASSERT_EQ(BKP_StartJob(engine, job, 7, ends, 2), 0);
    EXPECT_EQ(BKP_StartJob(engine, job, 7, ends, 2), kBkpTransferring);
    // 1000 s on channel 1, 500 s on channel 2.
    EXPECT_EQ(BKP_ReportProgress(engine, job, 1, 1750), 0);
    int32_t current = 0;
    EXPECT_EQ(BKP_GetPercent(job, engine, &current), 50);
    EXPECT_EQ(current, 1000);
    EXPECT_EQ(BKP_ReportProgress(engine, job, 2, 1500), 0);
    EXPECT_EQ(BKP_ReportProgress(engine, job, 1, 1999), 0);
    EXPECT_EQ(BKP_GetPercent(job, engine, nullptr), 99);  // the last second is still pending
    EXPECT_EQ(events.Count(), 0u);
    EXPECT_EQ(BKP_ReportProgress(engine, job, 1, 2000), 0);
    ASSERT_TRUE(Eventually([&] { return events.Count() == 1; }));
    EXPECT_EQ(events.ended[0], std::make_pair(job, 0));
    EXPECT_EQ(BKP_CancelJob(engine, job, false), kBkpNoTransfer);

    // Channels that end before the begin time have nothing to send.
    const int other = BKP_AddJob(Job(), engine);
    const int32_t early[] = {999, -1};
    EXPECT_EQ(BKP_StartJob(engine, other, 1, early, 2), 1);
}

TEST_F(BackupEngineTest, StopsFailuresAndFreedJobs) {
    const int32_t ends[] = {2000, 2000};
    const int a = BKP_AddJob(Job(), engine), b = BKP_AddJob(Job(), engine), c = BKP_AddJob(Job(), engine);
    for (int j : {a, b, c}) ASSERT_EQ(BKP_StartJob(engine, j, 1, ends, 2), 0);
    EXPECT_EQ(BKP_ReportProgress(engine, a, 1, 1200, true), 0);  // a receiver failed
    EXPECT_EQ(BKP_CancelJob(engine, b, false), 0);               // ends once the receivers finish
    EXPECT_EQ(BKP_CancelJob(engine, c, true), 0);                // cancelled: no report
    ASSERT_TRUE(Eventually([&] { return events.Count() == 2; }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(events.Count(), 2u);
    EXPECT_EQ(events.ended, (std::vector<std::pair<int, int>>{{a, 1}, {b, 0}}));

    // An end queued for a job that is freed before it is delivered is
    // dropped, also when a new job takes its id.
    BKP_StopJob(a, engine);
    BKP_StopJob(b, engine);
    const int d = BKP_AddJob(Job(), engine), e = BKP_AddJob(Job(), engine);
    ASSERT_EQ(BKP_StartJob(engine, d, 1, ends, 2), 0);
    ASSERT_EQ(BKP_StartJob(engine, e, 1, ends, 2), 0);
    events.hold = true;
    ASSERT_EQ(BKP_CancelJob(engine, e, false), 0);
    ASSERT_TRUE(Eventually([&] { return events.Count() == 3; }));  // the thread now waits in it
    ASSERT_EQ(BKP_CancelJob(engine, d, false), 0);
    ASSERT_EQ(BKP_StopJob(d, engine), 0);
    ASSERT_EQ(BKP_AddJob(Job(), engine), d);
    events.hold = false;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(events.ended.back(), std::make_pair(e, 0));
    EXPECT_EQ(events.Count(), 3u);
}

// ---------------------------------------------------------------- the control's members

class BackupJobsTest : public BackupEngineTest {
protected:
    void SetUp() override {
        BackupEngineTest::SetUp();
        BKP_Shutdown(engine);
        ASSERT_EQ(BKP_Init(&engine, {3, 192, 3, Forward, this}), 0);
        port.AddRecorder(3);
        port.AddRecorder(4);
    }
    static void Forward(BackupEngine*, void* self, int job, uint16_t kind, int result) {
        static_cast<BackupJobsTest*>(self)->jobs.OnBackupJobEvent(job, kind, result);
    }
    std::string Good(const std::string& extra = {}) {
        return Command("<BeginTime>1000</BeginTime><EndTime>2000</EndTime><WritePath>" + dir.string() +
                       "</WritePath>" + Channels({"1", "2"}) + extra);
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
    EXPECT_EQ(BKP_ReportProgress(engine, 0, 1, 1500), 0);
    EXPECT_EQ(jobs.GetBackupDatabasePercent(), 33);  // 500 of the 1500 s to send
    EXPECT_EQ(BKP_ReportProgress(engine, 0, 2, 1500), 0);
    EXPECT_EQ(BKP_ReportProgress(engine, 0, 1, 2000), 0);
    // The engine's thread ends it: the status, then the stop command.
    ASSERT_TRUE(Eventually([&] { return port.Sends().size() == 2; }));
    EXPECT_EQ(Statuses(kRecBackupDatabaseStatus), (std::vector<std::vector<int32_t>>{{3, 1}}));
    sent = port.Sends();
    EXPECT_EQ(sent.back().text, "<CMD ID=\"28678\"><Param><GroupID>12</GroupID></Param></CMD>");
    EXPECT_EQ(sent.back().tag, kTagBackupDatabase);
    EXPECT_EQ(jobs.GetBackupDatabasePercent(), -5);
    EXPECT_EQ(jobs.StartBackupDatabase(4, Good()), 1);  // free again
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
        {"a receiver failed",
         [&] {
             Reply(3, kTagBackupDatabase, Answer(0, 1));
             BKP_ReportProgress(engine, 0, 1, 1200, true);
         },
         2},
        {"the link was lost", [&] { jobs.OnLinkLoss(3); }, 1},
    };
    for (const Case& c : cases) {
        port.Clear();
        ASSERT_EQ(jobs.StartBackupDatabase(3, Good()), 1) << c.what;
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
    EXPECT_EQ(BKP_ReportProgress(engine, 1, 1, 1500), 0);
    EXPECT_EQ(jobs.GetBackupToAVIPercent(1), 33);
    port.Clear();
    EXPECT_EQ(jobs.StopBackupToAVI(1, false), 1);
    sent = port.Sends();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].text, "<CMD ID=\"28678\"><Param><GroupID>21</GroupID></Param></CMD>");
    EXPECT_EQ(sent[0].tag, kTagBackupAvi);
    ASSERT_TRUE(Eventually([&] { return !Statuses(kRecBackupAviStatus).empty(); }));
    EXPECT_EQ(Statuses(kRecBackupAviStatus), (std::vector<std::vector<int32_t>>{{0, 1, 1}}));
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

TEST_F(BackupJobsTest, EngineRefusalsMapToTheMembersResults) {
    EXPECT_EQ(jobs.StartBackupDatabase(
                  3, Command("<EndTime>9</EndTime><WritePath>/nonexistent/q</WritePath>" + Channels({"1"}))),
              -33);
    BKP_SetSourceCheck([](const std::string&, uint16_t) { return false; });
    EXPECT_EQ(jobs.StartBackupDatabase(3, Good()), -5);
    EXPECT_EQ(jobs.StartBackupToAVI(3, Good("<FileName>a.avi</FileName>")), -5);
    BKP_SetSourceCheck([](const std::string&, uint16_t) { return true; });
    // The engine's three jobs taken by others: no free job.
    BackupJobDescription d = Job();
    for (int i = 0; i < 3; ++i) ASSERT_GE(BKP_AddJob(d, engine), 0);
    EXPECT_EQ(jobs.StartBackupDatabase(3, Good()), -2);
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

    // A camera's answers: a refusal, and (with the playback user id not
    // served by camera control) any answer, end the jobs as failures.
    CameraBackupAnswer refused;
    refused.ret = 3;
    jobs.OnCameraAnswer(refused);
    CameraBackupAnswer avi;
    avi.ret = 0, avi.avi = true, avi.userData = 0;
    jobs.OnCameraAnswer(avi);
    EXPECT_EQ(Statuses(kRecBackupDatabaseStatus), (std::vector<std::vector<int32_t>>{{6, 16}}));
    EXPECT_EQ(Statuses(kRecBackupAviStatus), (std::vector<std::vector<int32_t>>{{0, 0, -1}}));
    EXPECT_TRUE(port.Sends().empty());  // a camera is not sent the recorder's stop

    port.cameraResult = 0;
    EXPECT_EQ(jobs.StartBackupDatabase(6, Good()), -5);
    EXPECT_EQ(jobs.GetBackupDatabasePercent(), -5);
}

}  // namespace
