// Damaged copies of a store: the player mounts what is intact, reads it,
// passes over the rest and changes nothing on disk.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "tests/player/engine/MdbFixture.h"
#include "tests/player/engine/MdbTestSupport.h"

namespace {

using namespace mdbtest;

// 30 key frames of 64 bytes from 100 s, 10 per data file (0x10001-0x10003),
// leaves of 5 in level-0 files of 2 leaves (0x10004-0x10006), one upper file
// on top (0x10007: group 1 lists 0x10004 and 0x10005, group 2 0x10006).
constexpr uint32_t kTop = 0x10007;

struct WalkResult {
    int ok = 0;
    int failed = 0;
    int steps = 0;
};

// Reads channel 1 from its first frame and sorts the outcomes. If the channel cannot be opened,
// all counts stay zero, which is what the rows that do not mount expect.
WalkResult WalkForward(MDB* e) {
    WalkResult w;
    const int s = MDB_OpenReadChannel(e, 1, MDB_MEDIA_VIDEO, true);
    if (s < 0) return w;
    std::vector<uint8_t> buf(128);
    // The limit turns an endless walk into a finite count: a caller that finds 5000 steps knows
    // the reader was going round in circles.
    for (; w.steps < 5000; ++w.steps) {
        uint32_t len = static_cast<uint32_t>(buf.size());
        const uint8_t r = MDB_ReadFrame(e, s, buf.data(), &len, 1);
        // A plain failure ends the walk like the end of the recording does. Other results count as
        // failed frames and the walk goes on, since such a read still moves to the next frame.
        if (r == MDB_RET_END_FORWARD || r == MDB_RET_FAIL) break;
        r == MDB_RET_OK ? ++w.ok : ++w.failed;
    }
    return w;
}

// The offsets used with this follow the start index layout: an 8-byte head, then 8 bytes per
// entry. In the first entry the channel is at 12 and the media type at 14.
void PatchStart(mdbfix::Store& st, const char* file, uint32_t offset, std::vector<uint8_t> bytes) {
    mdbfix::Patch(st.Dir() / file, offset, bytes);
}

constexpr int kEither = -1;

TEST(MdbDamage, TheIntactPartMountsAndReadsAndNothingChanges) {
    struct Case {
        const char* what;
        uint8_t minor;
        std::function<void(mdbfix::Store&)> damage;
        int mounts;  // 1, 0 or kEither
        int ok;      // frames read; kEither: any
        int failed;  // frames that could not be read; kEither: any
    };
    // The two counts tell where the damage sits. A lost data file leaves its frames in the index,
    // so their reads fail: without 0x10002, 20 are read and 10 fail. A lost index file hides its
    // frames, and nothing fails: without 0x10005, 20 are read and 0 fail. Cutting 0x10005 after
    // two records of its first leaf leaves 10 + 2 + 10 = 22, and spoiling the type of that one
    // leaf costs its 5 frames, leaving 25.
    const std::vector<Case> cases = {
        {"intact", 3, [](mdbfix::Store&) {}, 1, 30, 0},
        {"start index missing: its .bak", 3, [](mdbfix::Store& s) { fs::remove(s.Dir() / "IDXSTART"); }, 1,
         30, 0},
        {"channel 0 in the start index, a good .bak", 3,
         [](mdbfix::Store& s) {
             PatchStart(s, "IDXSTART", 12, {0, 0});
         },
         1, 30, 0},
        {"channel 0 in the start index and its .bak", 3,
         [](mdbfix::Store& s) {
             // With the copy spoiled in the same way there is nothing to fall back on, so the
             // store must not mount. The row before differs in this line alone.
             PatchStart(s, "IDXSTART", 12, {0, 0});
             PatchStart(s, "IDXSTART.bak", 12, {0, 0});
         },
         0, 0, 0},
        {"media type 3 in both", 3,
         [](mdbfix::Store& s) {
             PatchStart(s, "IDXSTART", 14, {3});
             PatchStart(s, "IDXSTART.bak", 14, {3});
         },
         0, 0, 0},
        {"version 1.4", 4, [](mdbfix::Store& s) { fs::remove(s.Dir() / "IDXSTART.bak"); }, 0, 0, 0},
        {"version 1.4 in both", 4, [](mdbfix::Store&) {}, 0, 0, 0},
        {"version 1.1 mounts as it is", 1, [](mdbfix::Store&) {}, 1, 30, 0},
        {"a start index of 5 bytes, a good .bak", 3,
         [](mdbfix::Store& s) { fs::resize_file(s.Dir() / "IDXSTART", 5); }, 1, 30, 0},
        {"a data file missing", 3, [](mdbfix::Store& s) { fs::remove(s.FileOf(0x10002)); }, 1, 20, 10},
        {"records past the end of their data file", 3,
         [](mdbfix::Store& s) { fs::resize_file(s.FileOf(0x10003), 64 * 5); }, 1, 25, 5},
        {"a top file missing", 3, [](mdbfix::Store& s) { fs::remove(s.FileOf(kTop)); }, 1, 0, 0},
        {"a level-0 file missing", 3, [](mdbfix::Store& s) { fs::remove(s.FileOf(0x10005)); }, 1, 20, 0},
        // The leaf's records end where its block's zero padding begins.
        {"leaf used bytes 50,000", 3,
         [](mdbfix::Store& s) {
             // The count is far more than a leaf of five records can use. All 30 frames must still
             // come back, so the reader may not take the number at its word.
             std::vector<uint8_t> v(4);
             mdbfix::Le32(v.data(), 50000);
             mdbfix::Patch(s.FileOf(0x10004), 8 + 24 + 16, v);
         },
         1, 30, 0},
        {"table entries past block 409", 3,
         [](mdbfix::Store& s) {
             mdbfix::Patch(s.FileOf(0x10004), 4, {0, 0, 0xFF, 0xFF});
         },
         1, 30, 0},
        {"a group child pointing to its own file", 3,
         [](mdbfix::Store& s) {
             // Group 2 loses its one child, 0x10006, and with it 10 frames. Following the entry
             // would lead back into the top file, so the walk has to notice and pass on.
             std::vector<uint8_t> v(4);
             mdbfix::Le32(v.data(), kTop);
             mdbfix::Patch(s.FileOf(kTop), mdbfix::kBlock + 24 + 24 + 16, v);
         },
         1, 20, 0},
        {"a group of 60,000 children", 3,
         [](mdbfix::Store& s) {
             // Group 1 really has two children. Both must be found, and the invented ones ignored,
             // for all 30 frames to be read.
             std::vector<uint8_t> v(4);
             mdbfix::Le32(v.data(), 60000);
             mdbfix::Patch(s.FileOf(kTop), 32 + 24 + 16, v);
         },
         1, 30, 0},
        {"an index file cut inside a leaf", 3,
         [](mdbfix::Store& s) { fs::resize_file(s.FileOf(0x10005), mdbfix::kBlock + 4 + 32 * 2); }, 1, 22, 0},
        {"a leaf of the wrong type", 3,
         [](mdbfix::Store& s) { mdbfix::Patch(s.FileOf(0x10005), mdbfix::kBlock, {9}); }, 1, 25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Env env;
        mdbfix::Store st(env.Dir("s"), c.minor, 0, false);
        // Thirty frames, ten to a data file and five to a leaf, give three data files and six
        // leaves. The file numbers used in the table depend on these values; changing them shifts
        // every patch.
        st.WriteTree(1, MDB_MEDIA_VIDEO, 4, st.WriteData(mdbfix::Paced(30, 100, 100, 1, 64), 10),
                     {5, 2, 2, 2});
        // The second argument also writes IDXSTART.bak, which the fallback rows need.
        st.SaveStart("IDXSTART", true);
        c.damage(st);
        // Taken after the damage, so a player that repaired the store while mounting would fail
        // the comparison.
        const mdbfix::Snapshot before = mdbfix::Take(st.Dir());
        MDB* e = Player();
        const uint8_t mounted = MDB_AddStorePath(e, st.Path().c_str());
        if (c.mounts != kEither) {
            EXPECT_EQ(mounted == MDB_RET_OK, c.mounts == 1);
        }
        const WalkResult w = WalkForward(e);
        if (c.ok != kEither) {
            EXPECT_EQ(w.ok, c.ok);
        }
        // In this column kEither asks for at least one failed read.
        if (c.failed != kEither) {
            EXPECT_EQ(w.failed, c.failed);
        } else {
            EXPECT_GT(w.failed, 0);
        }
        // The engine is destroyed before the second snapshot, so a write made while closing would
        // be caught too.
        MDB_Destroy(e);
        EXPECT_TRUE(before == mdbfix::Take(st.Dir())) << "files or their times changed";
    }
}

// A walk that passes over a damaged part of the tree says so on its session
// (once per crossing): the frames there are lost without a failed read.
TEST(MdbDamage, AWalkPastADamagedTreeIsToldOnItsSession) {
    struct Case {
        const char* what;
        std::function<void(mdbfix::Store&)> damage;
        bool told;
    };
    // Only damage to the tree is reported on the session. A missing data file shows in its failed
    // reads, so its row expects no report. The leaf with the false size is reported although its
    // frames can all be read.
    const Case cases[] = {
        {"intact", [](mdbfix::Store&) {}, false},
        {"a data file missing (its reads fail instead)",
         [](mdbfix::Store& s) { fs::remove(s.FileOf(0x10002)); }, false},
        {"a level-0 file missing", [](mdbfix::Store& s) { fs::remove(s.FileOf(0x10005)); }, true},
        {"leaf used bytes 50,000",
         [](mdbfix::Store& s) {
             std::vector<uint8_t> v(4);
             mdbfix::Le32(v.data(), 50000);
             mdbfix::Patch(s.FileOf(0x10004), 8 + 24 + 16, v);
         },
         true},
        {"a group child pointing to its own file",
         [](mdbfix::Store& s) {
             std::vector<uint8_t> v(4);
             mdbfix::Le32(v.data(), kTop);
             mdbfix::Patch(s.FileOf(kTop), mdbfix::kBlock + 24 + 24 + 16, v);
         },
         true},
        {"a leaf of the wrong type",
         [](mdbfix::Store& s) { mdbfix::Patch(s.FileOf(0x10005), mdbfix::kBlock, {9}); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Env env;
        mdbfix::Store st(env.Dir("s"), 3, 0, false);
        st.WriteTree(1, MDB_MEDIA_VIDEO, 4, st.WriteData(mdbfix::Paced(30, 100, 100, 1, 64), 10),
                     {5, 2, 2, 2});
        st.SaveStart();
        c.damage(st);
        MDB* e = Player();
        ASSERT_EQ(MDB_AddStorePath(e, st.Path().c_str()), MDB_RET_OK);
        const int s = MDB_OpenReadChannel(e, 1, MDB_MEDIA_VIDEO, true);
        ASSERT_GE(s, 0);
        // Opening already positions the session and may cross damage, so the report is collected
        // once before the first read.
        bool told = MDB_TakeReadDamage(e, s);
        std::vector<uint8_t> buf(128);
        for (int step = 0; step < 100; ++step) {
            uint32_t len = static_cast<uint32_t>(buf.size());
            const uint8_t r = MDB_ReadFrame(e, s, buf.data(), &len, 1);
            // Asked before the end is tested, so damage met by the last read still counts. The
            // operator calls the function even when `told` is set, which keeps the report cleared
            // for the check after the loop.
            told |= MDB_TakeReadDamage(e, s);
            if (r == MDB_RET_END_FORWARD || r == MDB_RET_FAIL) break;
        }
        EXPECT_EQ(told, c.told);
        EXPECT_FALSE(MDB_TakeReadDamage(e, s)) << "taken";
        MDB_Destroy(e);
    }
}

TEST(MdbDamage, AStartIndexOverTheBufferKeepsTheEntriesThatFit) {
    Env env;
    mdbfix::Store st(env.Dir("s"), 3, 0, false);
    const uint32_t top = st.WriteTree(1, MDB_MEDIA_VIDEO, 4, st.WriteData(mdbfix::Paced(3, 100, 100, 1, 64)));
    // Entries for channels 2 to 749 are added, all pointing to the same tree. With channel 1 that
    // makes 749, and 8 + 8 x 749 = 6000 bytes.
    for (uint16_t ch = 2; 8 + 8 * (ch) <= 6000; ++ch) st.AddRawEntry(top, ch, MDB_MEDIA_VIDEO);
    st.SaveStart();
    ASSERT_EQ(fs::file_size(st.Dir() / "IDXSTART"), 6000u);
    MDB* e = Player();
    ASSERT_EQ(MDB_AddStorePath(e, st.Path().c_str()), MDB_RET_OK);
    // 8 + 8 x 639 = 5120 bytes: the entries that lie wholly within that size are kept, the rest
    // dropped. Channel 1 comes first, so its frames stay readable.
    EXPECT_EQ(MDB_GetChannelList(e, nullptr, 0), 639);
    EXPECT_EQ(WalkForward(e).ok, 3);
}

// Whatever block 0 of the top file holds, mounting and reading end.
TEST(MdbDamage, RandomTopBlocksNeitherCrashNorHang) {
    Env env;
    mdbfix::Store st(env.Dir("s"), 3, 0, false);
    st.WriteTree(1, MDB_MEDIA_VIDEO, 4, st.WriteData(mdbfix::Paced(30, 100, 100, 1, 64), 10), {5, 2, 2, 2});
    st.SaveStart();
    // A fixed seed gives the same blocks on each run, so a round that fails can be repeated.
    std::mt19937 random(91);
    for (int round = 0; round < 40; ++round) {
        std::vector<uint8_t> bytes(200);
        for (auto& b : bytes) b = static_cast<uint8_t>(random());
        bytes[0] = static_cast<uint8_t>(1 + round % 5);  // every block type, and one unknown
        mdbfix::Patch(st.FileOf(kTop), 0, bytes);
        MDB* e = Player();
        // Whether the store mounts is left open, since random bytes may allow either. What counts
        // is that the walk stays under its limit.
        MDB_AddStorePath(e, st.Path().c_str());
        const WalkResult w = WalkForward(e);
        EXPECT_LT(w.steps, 5000) << round;
        MDB_Destroy(e);
    }
}

}  // namespace
