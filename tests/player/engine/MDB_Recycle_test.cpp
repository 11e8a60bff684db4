// Recycling the oldest data of a writing engine, file by file, and the
// delete thread that removes the freed files at its pace on the engine's
// clock.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/rt/Clock.h"
#include "tests/player/engine/MdbFixture.h"
#include "tests/player/engine/MdbTestSupport.h"

namespace {

using namespace mdbtest;

// Puts the engine on a hand-stepped clock for the life of the object. The tests declare it before
// Env, and destruction runs in reverse order, so the clock is still there while Env is torn down.
struct ManualTime {
    ManualTime() { rt::SetClock(&clock); }
    // The destructor body runs before the members are destroyed, so the pointer is withdrawn while
    // the clock still exists.
    ~ManualTime() { rt::SetClock(nullptr); }
    // Steps the clock until `done` (at most 200 s of it).
    bool Until(const std::function<bool()>& done) {
        // 2000 steps of 100 ms make the 200 s. The real 1 ms sleep in each step lets the delete
        // thread run between steps, so a wait that fails costs at least 2 s of real time.
        for (int i = 0; i < 2000; ++i) {
            if (done()) return true;
            clock.Advance(std::chrono::milliseconds(100));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The condition may have come true after the last step, so it is tested once more.
        return done();
    }
    rt::ManualClock clock;
};

// A store of `frames` frames of channel 1 from `sec`, 100 ms apart, every
// one a key frame, `perFile` per data file.
void BuildStore(mdbfix::Store& st, uint32_t frames, uint32_t sec, uint32_t perFile,
                mdbfix::Shape shape = {5, 2, 2, 2}) {
    // WriteData is an argument and finishes first, so the data files get the lowest numbers and
    // the index files follow. The default shape puts 5 × 2 = 10 frames in a level-0 file and 2 × 2
    // = 4 level-0 files in an upper file.
    st.WriteTree(1, MDB_MEDIA_VIDEO, 4, st.WriteData(mdbfix::Paced(frames, sec, 100, 1, 32), perFile), shape);
    st.SaveStart("IDXSTART", true);
}

// Reads through a fresh player engine, so the answer comes from what was saved on disk and not
// from a writer's memory. Gives -1 when the path does not mount or the channel does not open.
int64_t FirstFrameMs(const std::string& path) {
    MDB* e = Player();
    int64_t at = -1;
    if (MDB_AddStorePath(e, path.c_str()) == MDB_RET_OK) {
        const int s = MDB_OpenReadChannel(e, 1, MDB_MEDIA_VIDEO, true);
        if (s >= 0) at = At(e, s);
    }
    MDB_Destroy(e);
    return at;
}

TEST(MdbRecycle, OnOnePathTheOldestDataFileGoesAndTheTreeBeginsAfterIt) {
    ManualTime time;
    Env env;
    mdbfix::Store st(env.Dir("a"), 3, 0, false);
    BuildStore(st, 40, 100, 10);  // data 0x10001-0x10004, level-0 files of 10 frames from 0x10005
    MDB* e = Writer();
    ASSERT_EQ(MDB_AddStorePath(e, st.Path().c_str()), MDB_RET_OK);
    ASSERT_EQ(MDB_StartRecycle(e), MDB_RET_OK);
    EXPECT_TRUE(MDB_IsRecycling(e));
    EXPECT_FALSE(fs::exists(st.Dir() / "IDXRECYL")) << "one path: its own start index stays";
    MDB_Time newest;
    ASSERT_EQ(MDB_GetRecycleTime(e, &newest), MDB_RET_OK);
    // The oldest data file holds ten frames, 100 ms apart from 100.000 s, so its last one is at
    // 100.900 s.
    EXPECT_EQ(newest.sec * 1000 + newest.msec, 100'900u);

    // Opened before the step, so that the reader stands on a frame which the step then frees.
    const int r = MDB_OpenReadChannel(e, 1, MDB_MEDIA_VIDEO, true);
    // The step reports a full data file of 16 MiB, although the unfilled fixture file holds just
    // 10 × 32 = 320 bytes.
    EXPECT_EQ(MDB_RecycleStep(e), 16777216);
    EXPECT_EQ(At(e, r), 101'000) << "a reader on the freed part moves on";
    ASSERT_EQ(SeekMs(e, r, 0), MDB_RET_OK);
    EXPECT_EQ(At(e, r), 101'000) << "nor can it seek there";
    EXPECT_EQ(MDB_EndRecycle(e), MDB_RET_OK);
    // Ending the pass does not wait for the delete thread, which pauses on the manual clock. The
    // files can be checked only after the clock has been stepped until the engine reports the pass
    // over.
    ASSERT_TRUE(time.Until([&] { return !MDB_IsRecycling(e); }));
    EXPECT_FALSE(fs::exists(st.FileOf(0x10001)));
    EXPECT_FALSE(fs::exists(st.FileOf(0x10005))) << "its level-0 index file";
    EXPECT_TRUE(fs::exists(st.FileOf(0x10002)));
    MDB_Destroy(e);
    EXPECT_EQ(FirstFrameMs(st.Path()), 101'000) << "the cut tree was saved";
}

TEST(MdbRecycle, OnTwoPathsTheOlderGenerationIsRecycledUnderItsOwnStartIndex) {
    ManualTime time;
    Env env;
    mdbfix::Store older(env.Dir("a"), 3, 0, false), newer(env.Dir("b"), 3, 0, false);
    BuildStore(older, 20, 100, 10);
    BuildStore(newer, 10, 500, 10);
    // Holds the latest callback. The path is copied into a string, so nothing depends on how long
    // the engine keeps its pointer valid.
    struct Told {
        int what = -1;
        std::string path;
    } told;
    MDB* e = Writer();
    MDB_SetCallback(
        e,
        [](int what, int, const char* path, void* user) {
            *static_cast<Told*>(user) = {what, path};
        },
        &told);
    ASSERT_EQ(MDB_AddStorePath(e, older.Path().c_str()), MDB_RET_OK);
    ASSERT_EQ(MDB_AddStorePath(e, newer.Path().c_str()), MDB_RET_OK);
    ASSERT_EQ(MDB_StartRecycle(e), MDB_RET_OK);
    EXPECT_TRUE(fs::exists(older.Dir() / "IDXRECYL"));
    EXPECT_TRUE(fs::exists(older.Dir() / "IDXRECYL.bak"));
    // A start index is an 8-byte header plus 8 bytes per channel entry, so 8 bytes mean no
    // entries.
    EXPECT_EQ(fs::file_size(older.Dir() / "IDXSTART"), 8u) << "a new empty start index beside it";

    // 20 frames at 10 per data file make two files, hence two successful steps and then -1.
    EXPECT_EQ(MDB_RecycleStep(e), 16777216);
    EXPECT_EQ(MDB_RecycleStep(e), 16777216) << "the channel's last file: its tree is gone";
    EXPECT_EQ(MDB_RecycleStep(e), -1) << "nothing left";
    EXPECT_EQ(MDB_EndRecycle(e), MDB_RET_OK);
    ASSERT_TRUE(time.Until([&] { return !MDB_IsRecycling(e); }));
    EXPECT_EQ(told.what, 0);
    EXPECT_EQ(told.path, older.Path());
    EXPECT_FALSE(fs::exists(older.Dir() / "IDXRECYL"));
    EXPECT_FALSE(fs::exists(older.Dir() / "IDXRECYL.bak"));
    EXPECT_FALSE(fs::exists(older.FileOf(0x10001)));
    EXPECT_FALSE(fs::exists(older.FileOf(0x10002)));
    // With the older store emptied, the channel's first frame is the newer store's, at 500 s.
    const int r = MDB_OpenReadChannel(e, 1, MDB_MEDIA_VIDEO, true);
    EXPECT_EQ(At(e, r), 500'000);
}

TEST(MdbRecycle, AFileAWriterUsedWithinAMinuteWaits) {
    ManualTime time;
    Env env;
    MDB* e = Writer();
    ASSERT_EQ(MDB_AddStorePath(e, env.Path("s").c_str()), MDB_RET_OK);
    const int a = MDB_OpenWriteChannel(e, 1, MDB_MEDIA_VIDEO, 4);
    const int b = MDB_OpenWriteChannel(e, 2, MDB_MEDIA_VIDEO, 4);
    // Two frames of 9 MiB exceed the 16 MiB of a data file, so the second write leaves the first
    // file closed to further frames and open to recycling.
    const std::vector<uint8_t> nine(9 << 20, 5);
    ASSERT_EQ(WriteMs(e, a, 1'000'000, 1, nine), MDB_RET_OK);  // data file 0x10001
    ASSERT_EQ(WriteMs(e, b, 1'000'100, 1, nine), MDB_RET_OK);  // does not fit: the next data file
    ASSERT_EQ(MDB_StartRecycle(e), MDB_RET_OK);
    time.clock.Advance(std::chrono::seconds(10));
    EXPECT_EQ(MDB_RecycleStep(e), -1) << "channel 1 wrote into it 10 s ago";
    // 10 s + 52 s = 62 s since channel 1's write, just over the minute.
    time.clock.Advance(std::chrono::seconds(52));
    EXPECT_EQ(MDB_RecycleStep(e), 16777216);
    EXPECT_EQ(MDB_RecycleStep(e), -1) << "the open data file stays";
    EXPECT_EQ(MDB_EndRecycle(e), MDB_RET_OK);
    ASSERT_TRUE(time.Until([&] { return !MDB_IsRecycling(e); }));

    // Channel 1 lost its whole tree; its next key frame starts a new one.
    EXPECT_EQ(MDB_OpenReadChannel(e, 1, MDB_MEDIA_VIDEO, true), -1);
    // The session outlives its tree, but the dependent frame (type 17) has nothing left to build
    // on and is refused.
    EXPECT_EQ(WriteMs(e, a, 1'000'200, 17, {1}), MDB_RET_WAIT_KEY_FRAME);
    ASSERT_EQ(WriteMs(e, a, 1'000'300, 1, {1}), MDB_RET_OK);
    const int r = MDB_OpenReadChannel(e, 1, MDB_MEDIA_VIDEO, true);
    EXPECT_EQ(At(e, r), 1'000'300);
    // The refused frame left nothing behind: the key frame is the channel's single frame, so there
    // is no step forward.
    EXPECT_EQ(MDB_StepReadChannel(e, r, 1, false), MDB_RET_END_FORWARD);
}

TEST(MdbRecycle, The128thNumberHandsAJobThatIsPacedOnTheEnginesClock) {
    ManualTime time;
    Env env;
    mdbfix::Store st(env.Dir("a"), 3, 0, false);
    // All 140 records fit in one leaf, so cutting the tree frees no index file and each step adds
    // exactly one number to the list. The data files are 0x10001 to 0x1008C.
    BuildStore(st, 140, 100, 1, {});  // one frame per data file, one level-0 file
    MDB* e = Writer();
    ASSERT_EQ(MDB_AddStorePath(e, st.Path().c_str()), MDB_RET_OK);
    ASSERT_EQ(MDB_StartRecycle(e), MDB_RET_OK);
    for (int i = 0; i < 127; ++i) ASSERT_EQ(MDB_RecycleStep(e), 16777216) << i;
    // Real time passes here while the manual clock stands still, which gives the delete thread the
    // chance to act too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(st.FileOf(0x10001))) << "127 numbers stay on the list";
    ASSERT_EQ(MDB_RecycleStep(e), 16777216);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(fs::exists(st.FileOf(0x10001))) << "the thread waits 512 ms of the clock first";
    // 0x10080 is the 128th data file, the last one in the job.
    ASSERT_TRUE(time.Until([&] { return !fs::exists(st.FileOf(0x10080)); })) << "the whole job";
    EXPECT_TRUE(fs::exists(st.FileOf(0x10081)));
    EXPECT_TRUE(MDB_IsRecycling(e)) << "the pass is still open";
    EXPECT_EQ(MDB_EndRecycle(e), MDB_RET_OK);
    ASSERT_TRUE(time.Until([&] { return !MDB_IsRecycling(e); }));
    // 128 frames of 100 ms are gone: 100,000 + 12,800 = 112,800 ms.
    EXPECT_EQ(FirstFrameMs(st.Path()), 112'800);
}

TEST(MdbRecycle, OnlyAWritingEngineRecyclesOrChecksStorage) {
    Env env;
    mdbfix::Store st(env.Dir("a"), 3, 0, false);
    BuildStore(st, 10, 100, 10);
    MDB* player = Player();
    ASSERT_EQ(MDB_AddStorePath(player, st.Path().c_str()), MDB_RET_OK);
    EXPECT_EQ(MDB_StartRecycle(player), MDB_RET_FAIL);
    EXPECT_EQ(MDB_RecycleStep(player), -1);
    EXPECT_EQ(MDB_CheckDBStorage(player, 1, 1, 1), MDB_RET_FAIL);
    MDB_Destroy(player);

    MDB* e = Writer();
    ASSERT_EQ(MDB_AddStorePath(e, st.Path().c_str()), MDB_RET_OK);
    EXPECT_EQ(MDB_CheckDBStorage(e, 1, 0, 0), MDB_RET_OK) << "room enough";
    // UINT32_MAX is a limit that real free space does not meet, so each outcome is reached without
    // filling a disk. The position of the argument decides which outcome it is.
    EXPECT_EQ(MDB_CheckDBStorage(e, 1, 0, UINT32_MAX), MDB_RET_MSG_FULL_THRESHOLD);
    EXPECT_EQ(MDB_CheckDBStorage(e, 1, 0, UINT32_MAX), MDB_RET_OK) << "told once";
    EXPECT_EQ(MDB_CheckDBStorage(e, 1, UINT32_MAX, 0), MDB_RET_RECYCLE_STARTED);
    EXPECT_TRUE(MDB_IsRecycling(e));
    MDB_EndRecycle(e);
    EXPECT_EQ(MDB_CheckDBStorage(e, UINT32_MAX, 0, 0), MDB_RET_FAIL) << "no store has the room";
    // The failed check leaves no write store; the path is then an empty string, not null.
    EXPECT_STREQ(MDB_GetWritePath(e), "");
}

}  // namespace

namespace {

TEST(MdbRecycle, FastDeletingSkipsThePauses) {
    ManualTime time;  // never stepped: only fast mode lets the thread go on
    Env env;
    mdbfix::Store st(env.Dir("a"), 3, 0, false);
    BuildStore(st, 20, 100, 10);
    MDB* e = Writer();
    ASSERT_EQ(MDB_AddStorePath(e, st.Path().c_str()), MDB_RET_OK);
    ASSERT_EQ(MDB_StartRecycle(e), MDB_RET_OK);
    ASSERT_EQ(MDB_RecycleStep(e), 16777216);
    ASSERT_EQ(MDB_EndRecycle(e), MDB_RET_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(st.FileOf(0x10001))) << "paced: waiting for the clock";
    MDB_DeleteFast(e);
    // Polls in real time, up to 5 s. Until() would step the clock, and the paced thread could then
    // finish without fast mode.
    for (int i = 0; i < 500 && MDB_IsRecycling(e); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(MDB_IsRecycling(e));
    EXPECT_FALSE(fs::exists(st.FileOf(0x10001)));
}

}  // namespace
