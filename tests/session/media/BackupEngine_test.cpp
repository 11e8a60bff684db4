// The backup engine against the simulated recorder: a range of one or 64
// channels copied into AVI files and into a media database, the files
// read back by the player's reader and manager; stops in the middle of a
// transfer; channels that end early and why; and the refusals that come
// before anything is taken.
#include "session/media/BKP.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <tuple>

#include "core/MCT.h"
#include "core/MPM.h"
#include "session/media/AVIMaker.h"
#include "tests/session/media/BackupTestSupport.h"

namespace {

using namespace backuptest;

struct EngineReport {
    int job;
    uint16_t channel;
    int status;
    bool operator==(const EngineReport& o) const {
        return job == o.job && channel == o.channel && status == o.status;
    }
};
void PrintTo(const EngineReport& r, std::ostream* os) {
    *os << "{job " << r.job << ", channel " << r.channel << ", status " << r.status << "}";
}

class BackupEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        recorder = std::make_unique<simrec::SimRecorder>(RecorderOf(64, testclips::kClipH264));
        std::string error;
        ASSERT_EQ(recorder->Start(&error), rt::kSuccess) << error;
        MCT_Create();
        ASSERT_EQ(MPM_InitMemPoolMedia(4096, 16384, 8192), 0);
        ASSERT_EQ(BKP_Init(&engine, {3, 192, 3, Callback, this}), 0);
    }
    void TearDown() override {
        if (engine) BKP_Shutdown(engine);
        AVIMaker_SetFreeSpaceProbe({});
        BKP_SetStallLimit(0);
        recorder.reset();
        MPM_ReleaseMemPoolMedia();
        MCT_Destroy();
    }
    static void Callback(BackupEngine*, void* self, int job, uint16_t channel, int status) {
        auto* t = static_cast<BackupEngineTest*>(self);
        {
            std::lock_guard lk(t->m);
            t->reports.push_back({job, channel, status});
        }
        t->cv.notify_all();
    }
    // The job's end (its channel-0 report) → its status, -99 when none came.
    int WaitEnd(int job, std::chrono::seconds limit = 60s) {
        std::unique_lock lk(m);
        int status = -99;
        cv.wait_for(lk, limit, [&] {
            for (const auto& r : reports)
                if (r.job == job && r.channel == 0 && r.status != kBackupStorageFailure) status = r.status;
            return status != -99;
        });
        return status;
    }
    std::vector<EngineReport> Reports() {
        std::lock_guard lk(m);
        return reports;
    }
    BackupJobDescription Job(int type, const std::vector<int>& channels, int64_t begin, int64_t end,
                             const Folder& folder) {
        BackupJobDescription d;
        d.type = type;
        d.address = recorder->Address();
        d.port = recorder->VtcPort();
        d.user = d.password = "vorpa";
        d.beginTime = static_cast<int32_t>(begin);
        d.endTime = static_cast<int32_t>(end);
        d.channels = channels;
        d.writePath = folder.path.string() + "\\";
        d.fileName = "bk";
        return d;
    }
    // Adds and starts a job over a backup group of the recorder → the job
    // (the reports so far are let go).
    int Start(const BackupJobDescription& d) {
        {
            std::lock_guard lk(m);
            reports.clear();
        }
        const int job = BKP_AddJob(d, engine);
        EXPECT_GE(job, 0);
        const Group g = AskGroup(*recorder, d.channels, d.beginTime, d.endTime);
        EXPECT_NE(g.id, 0u);
        EXPECT_EQ(BKP_StartJob(engine, job, g.id, g.ends.data(), static_cast<uint16_t>(g.ends.size())), 0);
        return job;
    }

    std::unique_ptr<simrec::SimRecorder> recorder;
    BackupEngine* engine = nullptr;
    std::mutex m;
    std::condition_variable cv;
    std::vector<EngineReport> reports;
};

std::vector<int> Channels(int n) {
    std::vector<int> v;
    for (int c = 1; c <= n; ++c) v.push_back(c);
    return v;
}

// 20 s of the 5-fps clip: frames at every 200 ms from the begin, the end
// included.
constexpr int64_t kRangeSeconds = 20;
constexpr std::size_t kRangeFrames = kRangeSeconds * 5 + 1;

TEST_F(BackupEngineTest, BothKindsCopyTheRangeOfOneAndOfSixtyFourChannels) {
    const struct {
        int type;
        int channels;
    } cases[] = {{kBackupAvi, 1}, {kBackupDatabase, 1}, {kBackupAvi, 64}, {kBackupDatabase, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << ", " << c.channels << " channels");
        Folder folder("bkp-range");
        const auto channels = Channels(c.channels);
        const int job = Start(Job(c.type, channels, kRecorded, kRecorded + kRangeSeconds, folder));
        ASSERT_EQ(WaitEnd(job), 0);
        int32_t progress = 0;
        EXPECT_EQ(BKP_GetPercent(job, engine, &progress), 100);
        EXPECT_EQ(progress, kRecorded + kRangeSeconds);
        if (c.type == kBackupAvi) {
            for (int ch : channels) {
                const AviFacts f = ReadAvi(folder.Slash() + "bk-CH" + std::to_string(ch) + ".avi");
                ASSERT_TRUE(f.open) << ch << ": " << f.why;
                EXPECT_EQ(f.frames, kRangeFrames) << ch;
                EXPECT_EQ(f.firstMs, kRecorded * 1000) << ch;
                EXPECT_EQ(f.lastMs, (kRecorded + kRangeSeconds) * 1000) << ch;
                EXPECT_EQ(std::make_pair(f.width, f.height), std::make_pair(176, 144)) << ch;
            }
        } else {
            const auto spans = DatabaseSpans(folder.path.string(), channels);
            for (int ch : channels) {
                ASSERT_TRUE(spans.count(static_cast<uint16_t>(ch))) << ch;
                EXPECT_EQ(spans.at(static_cast<uint16_t>(ch)).firstMs, kRecorded * 1000) << ch;
                EXPECT_EQ(spans.at(static_cast<uint16_t>(ch)).lastMs, (kRecorded + kRangeSeconds) * 1000)
                    << ch;
            }
        }
        EXPECT_EQ(BKP_StopJob(job, engine), 0);
    }
}

// A channel that goes quiet at +30 s of a 300-s range keeps the job
// running; the job is then stopped: an AVI stop without the immediate flag
// keeps readable files up to there and reports the end, with it deletes
// them and reports nothing; a database stop closes a readable database.
TEST_F(BackupEngineTest, AStopMidTransferKeepsWhatWasWrittenUnlessItIsImmediate) {
    const struct {
        const char* what;
        int type;
        bool immediate;
    } cases[] = {{"AVI, finished", kBackupAvi, false},
                 {"AVI, immediate", kBackupAvi, true},
                 {"database", kBackupDatabase, false}};
    for (int ch : {1, 2}) recorder->SetBackupStop(static_cast<uint16_t>(ch), kRecorded + 30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder("bkp-stop");
        const std::vector<int> channels = {1, 2};
        const int job = Start(Job(c.type, channels, kRecorded, kRecorded + 300, folder));
        int32_t progress = 0;
        ASSERT_TRUE(WaitUntil([&] { return BKP_GetPercent(job, engine, &progress) == 10; }))
            << "stuck at " << progress;
        EXPECT_EQ(progress, kRecorded + 30);
        EXPECT_EQ(BKP_StartJob(engine, job, 1, std::vector<int32_t>(2, kRecorded + 300).data(), 2),
                  kBkpTransferring);
        ASSERT_EQ(BKP_CancelJob(engine, job, c.immediate), 0);
        EXPECT_EQ(BKP_CancelJob(engine, job, c.immediate), kBkpNoTransfer);
        if (c.immediate) {
            std::this_thread::sleep_for(1500ms);  // a whole pass of the engine
            EXPECT_TRUE(fs::is_empty(folder.path));
            EXPECT_EQ(BKP_GetPercent(job, engine, nullptr), 10);
        } else {
            EXPECT_EQ(WaitEnd(job), 0);
        }
        EXPECT_EQ(BKP_StopJob(job, engine), 0);
        if (c.immediate) continue;
        if (c.type == kBackupAvi) {
            for (int ch : channels) {
                const AviFacts f = ReadAvi(folder.Slash() + "bk-CH" + std::to_string(ch) + ".avi");
                ASSERT_TRUE(f.open) << f.why;
                EXPECT_EQ(f.lastMs, (kRecorded + 30) * 1000);
            }
        } else {
            const auto spans = DatabaseSpans(folder.path.string(), channels);
            for (int ch : channels)
                EXPECT_EQ(spans.at(static_cast<uint16_t>(ch)).lastMs, (kRecorded + 30) * 1000);
        }
    }
}

// Why channels end early, each reported with its channel: no recording in
// the range (at once, status 1), data that stopped coming (0x1F10 after the
// stall limit), and a disk with 10 MiB or less free (0x1F08, the file
// closed and kept). The job still completes with status 0 when one channel
// delivered data, and 1 when none did.
TEST_F(BackupEngineTest, ChannelsThatEndEarlySayWhy) {
    BKP_SetStallLimit(2);
    recorder->SetRecordings(3, {});
    recorder->SetBackupStop(2, kRecorded + 4);
    {
        Folder folder("bkp-early");
        const int job = Start(Job(kBackupAvi, {1, 2, 3}, kRecorded, kRecorded + kRangeSeconds, folder));
        ASSERT_EQ(WaitEnd(job), 0);
        std::vector<EngineReport> got = Reports();
        EXPECT_EQ(got,
                  (std::vector<EngineReport>{{job, 3, 1}, {job, 2, kBackupChannelStalled}, {job, 0, 0}}));
        EXPECT_EQ(ReadAvi(folder.Slash() + "bk-CH1.avi").frames, kRangeFrames);
        EXPECT_EQ(ReadAvi(folder.Slash() + "bk-CH2.avi").lastMs, (kRecorded + 4) * 1000);
        EXPECT_FALSE(fs::exists(folder.path / "bk-CH3.avi"));
        BKP_StopJob(job, engine);
    }
    {
        std::lock_guard lk(m);
        reports.clear();
    }
    {
        Folder folder("bkp-early-db");
        const int job = Start(Job(kBackupDatabase, {2}, kRecorded, kRecorded + kRangeSeconds, folder));
        ASSERT_EQ(WaitEnd(job), 0);
        EXPECT_EQ(Reports(), (std::vector<EngineReport>{{job, 2, kBackupChannelStalled}, {job, 0, 0}}));
        BKP_StopJob(job, engine);
    }
    {
        std::lock_guard lk(m);
        reports.clear();
    }
    {
        // Every channel without data: the job reports 1.
        Folder folder("bkp-none");
        const int job = BKP_AddJob(Job(kBackupAvi, {3}, kRecorded, kRecorded + 5, folder), engine);
        const Group g = AskGroup(*recorder, {3}, kRecorded, kRecorded + 5);
        EXPECT_EQ(BKP_StartJob(engine, job, g.id, g.ends.data(), 1), 1);
        EXPECT_EQ(Reports(), (std::vector<EngineReport>{{job, 3, 1}}));
        BKP_StopJob(job, engine);
    }
    {
        std::lock_guard lk(m);
        reports.clear();
    }
    {
        // A nearly full disk that fills after a few frames.
        std::atomic<int> asked{0};
        AVIMaker_SetFreeSpaceProbe([&](const std::string&, uint64_t* free) {
            *free = ++asked > 2 ? 5ull << 20 : AVIMAKER_MIN_FREE_BYTES + (64u << 10);
            return true;
        });
        Folder folder("bkp-full");
        const int job = Start(Job(kBackupAvi, {1}, kRecorded, kRecorded + kRangeSeconds, folder));
        ASSERT_EQ(WaitEnd(job), 0);
        EXPECT_EQ(Reports(), (std::vector<EngineReport>{{job, 1, AVIMAKER_DISK_FULL}, {job, 0, 0}}));
        const AviFacts f = ReadAvi(folder.Slash() + "bk-CH1.avi");
        ASSERT_TRUE(f.open) << f.why;
        EXPECT_GT(f.frames, 0u);
        EXPECT_LT(f.frames, kRangeFrames);
        BKP_StopJob(job, engine);
    }
}

TEST_F(BackupEngineTest, RefusalsComeBeforeAnythingIsTaken) {
    Folder folder("bkp-refuse");
    Folder full("bkp-refuse-full");
    std::ofstream(full.path / "left.txt") << "x";
    const struct {
        const char* what;
        std::function<void(BackupJobDescription&)> change;
        int result;
    } cases[] = {
        {"no channel", [](auto& d) { d.channels.clear(); }, kBkpInvalid},
        {"channel 65", [](auto& d) { d.channels = {65}; }, kBkpInvalid},
        {"channel 0", [](auto& d) { d.channels = {0}; }, kBkpInvalid},
        {"no address", [](auto& d) { d.address.clear(); }, kBkpInvalid},
        {"unknown type", [](auto& d) { d.type = 3; }, kBkpInvalid},
        {"AVI without a file name", [](auto& d) { d.type = kBackupAvi, d.fileName.clear(); }, kBkpInvalid},
        {"a missing folder", [](auto& d) { d.writePath = "/nonexistent/x\\"; }, kBkpBadPath},
        {"AVI into a missing folder", [](auto& d) { d.type = kBackupAvi, d.writePath = "/nonexistent/x"; },
         kBkpBadPath},
        {"a file, not a folder", [&](auto& d) { d.writePath = (full.path / "left.txt").string(); },
         kBkpBadPath},
        {"a database into a folder that holds a file", [&](auto& d) { d.writePath = full.path.string(); },
         kBkpBadPath},
    };
    for (const auto& c : cases) {
        BackupJobDescription d = Job(kBackupDatabase, {1}, kRecorded, kRecorded + 5, folder);
        c.change(d);
        EXPECT_EQ(BKP_AddJob(d, engine), c.result) << c.what;
    }
    // An AVI backup may go into a folder that holds files.
    const int avi = BKP_AddJob(Job(kBackupAvi, {1}, kRecorded, kRecorded + 5, full), engine);
    EXPECT_EQ(avi, 0);
    // Three jobs, then none free; starts and stops that do not fit.
    const int a = BKP_AddJob(Job(kBackupDatabase, {1}, kRecorded, kRecorded + 5, folder), engine);
    const int b = BKP_AddJob(Job(kBackupDatabase, {1, 2}, kRecorded, kRecorded + 5, folder), engine);
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(1, 2));
    EXPECT_EQ(BKP_AddJob(Job(kBackupAvi, {1}, kRecorded, kRecorded + 5, folder), engine), kBkpNoFreeJob);
    const int32_t ends[] = {kRecorded + 5, kRecorded + 5};
    EXPECT_EQ(BKP_StartJob(engine, b, 4, ends, 1), kBkpNotActive);  // not the job's channel count
    EXPECT_EQ(BKP_StartJob(engine, b, 0, ends, 2), kBkpInvalid);    // group 0 is live video
    EXPECT_EQ(BKP_StartJob(engine, 7, 4, ends, 2), kBkpInvalid);
    EXPECT_EQ(BKP_CancelJob(engine, b, false), kBkpNoTransfer);
    EXPECT_EQ(BKP_WaitReceivers(b, engine), kBkpNoTransfer);
    EXPECT_EQ(BKP_GetPercent(b, engine, nullptr), 0);
    EXPECT_EQ(BKP_StopJob(b, engine), 0);
    EXPECT_EQ(BKP_StopJob(b, engine), kBkpNotActive);
    EXPECT_EQ(BKP_GetPercent(b, engine, nullptr), kBkpNotActive);
    EXPECT_EQ(BKP_AddJob(Job(kBackupAvi, {1}, kRecorded, kRecorded + 5, folder), engine), b);
    EXPECT_TRUE(fs::is_empty(folder.path));
}

}  // namespace
