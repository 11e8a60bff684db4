// Reading a media database by time, frame by frame in both directions,
// from stores built straight from the file layouts; the player's engine
// changes nothing on disk.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/player/engine/MdbFixture.h"
#include "tests/player/engine/MdbTestSupport.h"

namespace {

using namespace mdbtest;
using mdbfix::Paced;

// Store A: 40 frames from 1000 s, a gap, 40 frames from 1104 s (100 ms
// apart, a key frame every 10, 100 + 10 i bytes, 10 frames per data file).
// Store B: 20 frames from 2000 s. Small leaves and groups make trees of
// several files and levels.
struct TwoStores {
    explicit TwoStores(const Env& env) : a(env.Dir("a"), 3, 0, false), b(env.Dir("b"), 3, 0, false) {
        std::vector<mdbfix::FrameSpec> fa = Paced(40, 1000, 100, 10, 100);
        const std::vector<mdbfix::FrameSpec> later = Paced(40, 1104, 100, 10, 100);
        fa.insert(fa.end(), later.begin(), later.end());
        // Lengths are set after joining the two runs, so they grow across the gap: frame 0 has 100
        // bytes, frame 40 (at 1104.0 s) 500, frame 79 890. A frame's time thus determines its
        // size, which the reading test uses.
        for (std::size_t i = 0; i < fa.size(); ++i) fa[i].length = 100 + 10 * static_cast<uint32_t>(i);
        // Four records to a leaf spread 80 frames over 20 leaves, so a simple walk keeps crossing
        // from one block or file to the next.
        a.WriteTree(1, MDB_MEDIA_VIDEO, 4, a.WriteData(fa, 10), {4, 3, 2, 2});
        a.SaveStart();
        b.WriteTree(1, MDB_MEDIA_VIDEO, 4, b.WriteData(Paced(20, 2000, 100, 10, 50), 10), {4, 3, 2, 2});
        b.SaveStart();
    }
    mdbfix::Store a, b;
};

// Both stores are mounted in one engine, and `s` is a single session on channel 1 that runs over
// the two as if they were one recording.
class MdbRead : public ::testing::Test {
protected:
    void SetUp() override {
        stores = std::make_unique<TwoStores>(env);
        e = Player();
        ASSERT_EQ(MDB_AddStorePath(e, env.Path("a").c_str()), MDB_RET_OK);
        ASSERT_EQ(MDB_AddStorePath(e, env.Path("b").c_str()), MDB_RET_OK);
        s = MDB_OpenReadChannel(e, 1, MDB_MEDIA_VIDEO, true);
        ASSERT_GE(s, 0);
    }
    Env env;
    std::unique_ptr<TwoStores> stores;
    MDB* e = nullptr;
    int s = -1;
};

TEST_F(MdbRead, SeeksLandOnTheFirstKeyFrameAtOrAfterTheTime) {
    // No seek was made: opening alone places the session on the oldest frame.
    EXPECT_EQ(At(e, s), 1'000'000) << "opened on the first frame";
    const struct {
        const char* what;
        // Key frames fall on whole seconds here, so a landing time with a fraction means that a
        // dependent frame was taken. That happens in the last row alone, where no key frame
        // follows and the last frame at 2001.9 s is used.
        int64_t wantMs, landsMs;
    } cases[] = {
        {"before the first frame", 0, 1'000'000},
        {"on a key frame", 1'001'000, 1'001'000},
        {"inside a GOP: on to the next key frame", 1'000'300, 1'001'000},
        {"between frames", 1'000'950, 1'001'000},
        {"into the gap", 1'050'000, 1'104'000},
        {"between the stores", 1'500'000, 2'000'000},
        {"in the second store", 2'001'000, 2'001'000},
        {"past the last frame: the last frame", 9'999'000, 2'001'900},
    };
    // The seeks share one session and jump both ways, so each result must not depend on where the
    // one before it ended.
    for (const auto& c : cases) {
        EXPECT_EQ(SeekMs(e, s, c.wantMs), MDB_RET_OK) << c.what;
        EXPECT_EQ(At(e, s), c.landsMs) << c.what;
    }
}

TEST_F(MdbRead, StepsCrossLeavesFilesAndStoresAndStopAtBothEnds) {
    // Forward over everything: 80 + 20 frames in time order.
    int64_t last = -1;
    // Starts at 1 for the frame the session already stands on; 99 successful steps then make 100.
    int frames = 1;
    while (MDB_StepReadChannel(e, s, 1, false) == MDB_RET_OK) {
        EXPECT_GT(At(e, s), last);
        last = At(e, s);
        ++frames;
    }
    EXPECT_EQ(frames, 100);
    EXPECT_EQ(At(e, s), 2'001'900);
    EXPECT_EQ(MDB_StepReadChannel(e, s, 1, false), MDB_RET_END_FORWARD);
    EXPECT_EQ(At(e, s), 2'001'900) << "the position stays at the end";
    // And back again: a step other than +1 ends on a key frame, so backward
    // steps visit the 10 key frames.
    frames = 1;
    while (MDB_StepReadChannel(e, s, -1, false) == MDB_RET_OK) ++frames;
    // The frame at 2001.9 s where the walk starts, plus the 10 key frames: eight in store A and
    // two in store B.
    EXPECT_EQ(frames, 11);
    EXPECT_EQ(At(e, s), 1'000'000);
    EXPECT_EQ(MDB_StepReadChannel(e, s, -1, false), MDB_RET_END_BACKWARD);

    // Each row names a start, a step, whether key frames are wanted, and the landing time. Going
    // back from 2000.0 s lands on 1107.0 s, not on store A's last frame at 1107.9 s, because a
    // backward step ends on a key frame.
    const struct {
        int64_t fromMs;
        int step;
        bool key;
        int64_t toMs;
    } steps[] = {
        {1'000'000, 1, true, 1'001'000},   // on to the next key frame
        {1'001'500, -1, true, 1'001'000},  // back to the key frame before
        {1'000'000, 3, false, 1'001'000},  // a step other than 1 ends on a key frame
        {1'003'900, 1, false, 1'104'000},  // over the gap
        {1'107'900, 1, false, 2'000'000},  // into the second store
        {2'000'000, -1, false, 1'107'000},
    };
    // For 1001.5 s the division gives a seek to 1001.0 s, followed by five single steps. The exact
    // start is asserted afterwards, so a wrong approach is not mistaken for a wrong step.
    for (const auto& st : steps) {
        // A seek lands on key frames (every whole second here); single steps
        // reach the dependent frames.
        ASSERT_EQ(SeekMs(e, s, st.fromMs / 1000 * 1000), MDB_RET_OK);
        while (At(e, s) < st.fromMs) ASSERT_EQ(MDB_StepReadChannel(e, s, 1, false), MDB_RET_OK);
        ASSERT_EQ(At(e, s), st.fromMs);
        EXPECT_EQ(MDB_StepReadChannel(e, s, st.step, st.key), MDB_RET_OK) << st.fromMs;
        EXPECT_EQ(At(e, s), st.toMs) << st.fromMs << " step " << st.step;
    }
}

TEST_F(MdbRead, ReadsEveryFramesBytesInBothDirections) {
    std::vector<uint8_t> buf(1024);
    for (int dir : {+1, -1}) {
        // The forward pass leaves the session at the end; seeking past the last frame makes the
        // backward start explicit.
        if (dir < 0) SeekMs(e, s, 9'999'000);
        int frames = 0;
        uint8_t r;
        for (;;) {
            uint32_t len = static_cast<uint32_t>(buf.size());
            MDB_FrameInfo info;
            // A read delivers the current frame and then moves by `dir`. The first read therefore
            // returns the frame stood on, and the end is reported one call after the last frame.
            r = MDB_ReadFrame(e, s, buf.data(), &len, dir, &info);
            if (r != MDB_RET_OK) break;
            ++frames;
            ASSERT_EQ(info.length, len);
            // Frame i of its store has 100 + 10 i (A) or 50 (B) bytes of pattern i.
            const uint32_t i = info.time.sec >= 2000 ? (info.time.sec - 2000) * 10 + info.time.msec / 100
                               : info.time.sec >= 1104
                                   ? 40 + (info.time.sec - 1104) * 10 + info.time.msec / 100
                                   : (info.time.sec - 1000) * 10 + info.time.msec / 100;
            ASSERT_EQ(len, info.time.sec >= 2000 ? 50u : 100 + 10 * i);
            // Checking one byte in 37 is enough to notice the wrong frame or a shifted start, and
            // keeps the number of assertions small.
            for (uint32_t k = 0; k < len; k += 37)
                ASSERT_EQ(buf[k], mdbfix::FrameByte(i, k)) << i << " " << k;
        }
        EXPECT_EQ(r, dir > 0 ? MDB_RET_END_FORWARD : MDB_RET_END_BACKWARD);
        // One frame per read going forward; going backward from the last frame
        // each step ends on a key frame.
        EXPECT_EQ(frames, dir > 0 ? 100 : 11);
    }
}

TEST_F(MdbRead, AKeyFrameReaderAtTheEndTakesNoDependentFrame) {
    // Store B's last key frame is 2001.0; dependent frames follow it.
    ASSERT_EQ(SeekMs(e, s, 2'001'000), MDB_RET_OK);
    std::vector<uint8_t> buf(1024);
    std::vector<uint8_t> results;
    for (int i = 0; i < 3; ++i) {
        uint32_t len = static_cast<uint32_t>(buf.size());
        MDB_FrameInfo info;
        // A step of 8 must end on a key frame. From 2001.0 s none follows, so the first read
        // succeeds and the others report the end; falling back on the last frame would hand out a
        // dependent one.
        results.push_back(MDB_ReadFrame(e, s, buf.data(), &len, 8, &info));
        if (results.back() == MDB_RET_OK) {
            // Types up to 16 count as key frames; the dependent frames elsewhere in these tests
            // use 17.
            EXPECT_LE(info.frameType, 16) << info.time.msec;
        }
    }
    EXPECT_EQ(results, (std::vector<uint8_t>{MDB_RET_OK, MDB_RET_END_FORWARD, MDB_RET_END_FORWARD}));
}

TEST_F(MdbRead, AShortBufferGetsTheLengthAndAProviderGetsPieces) {
    mdbfix::Store big(env.Dir("big"), 3, 0, false);
    // One frame of 5000 bytes at 500 s, larger than the buffer below, and a small one at 501 s
    // that shows whether the session moved on.
    big.WriteTree(7, MDB_MEDIA_AUDIO, 9, big.WriteData({{0, 500, 5000, 1}, {0, 501, 10, 1}}));
    big.SaveStart();
    ASSERT_EQ(MDB_AddStorePath(e, env.Path("big").c_str()), MDB_RET_OK);
    const int a = MDB_OpenReadChannel(e, 7, MDB_MEDIA_AUDIO, true);
    ASSERT_GE(a, 0);
    std::vector<uint8_t> buf(4096);
    uint32_t len = 4096;
    EXPECT_EQ(MDB_ReadFrame(e, a, buf.data(), &len, 1), MDB_RET_NO_BUFFER);
    // On a refusal the length tells the size needed, so a caller can enlarge its buffer and read
    // the same frame again.
    EXPECT_EQ(len, 5000u);
    EXPECT_EQ(Info(e, a).time.sec, 500u) << "nothing read, no step";

    // Keeps the pieces handed out, and can be told to refuse after a number of them. The default
    // of 100 is more than the frame needs.
    struct Pieces {
        std::vector<std::vector<uint8_t>> got;
        int refuseAfter = 100;
    } pieces;
    // On entry `length` is what remains of the frame; the provider may lower it to what it can
    // take and is then called again. With at most 1600 bytes a call, 5000 become 1600, 1600, 1600
    // and 200.
    const MDB_BufferProvider provider = [](void* user, uint32_t* length, MDB_Time) -> uint8_t* {
        auto* p = static_cast<Pieces*>(user);
        if (static_cast<int>(p->got.size()) >= p->refuseAfter) return nullptr;
        *length = std::min<uint32_t>(*length, 1600);
        // Growing the outer vector moves the inner ones but not their storage, so the addresses
        // returned earlier stay good.
        p->got.emplace_back(*length);
        return p->got.back().data();
    };
    EXPECT_EQ(MDB_ReadFrameTo(e, a, provider, &pieces, 1), MDB_RET_OK);
    ASSERT_EQ(pieces.got.size(), 4u);
    EXPECT_EQ(pieces.got[3].size(), 200u);
    // Byte 100 of the third piece is byte 2 x 1600 + 100 = 3300 of the frame, so the pieces join
    // without gap or overlap.
    EXPECT_EQ(pieces.got[2][100], mdbfix::FrameByte(0, 3300));
    EXPECT_EQ(Info(e, a).time.sec, 501u);

    pieces = {};
    // Set after the reset, which puts the limit back to 100. With 0 the first request for space is
    // refused.
    pieces.refuseAfter = 0;
    EXPECT_EQ(MDB_ReadFrameTo(e, a, provider, &pieces, 1), MDB_RET_NO_BUFFER);
    uint16_t ch = 0;
    uint8_t media = 0, format = 0;
    // A refused read leaves the session open and still answering.
    EXPECT_EQ(MDB_GetChannelFormat(e, a, &ch, &media, &format), MDB_RET_OK);
    EXPECT_EQ(format, 9);
}

TEST_F(MdbRead, RangesListsAndPathInformation) {
    const MDB_Time none{};
    auto find = [&](uint32_t from, uint32_t to) {
        // A time is written as milliseconds, then seconds, so these ranges start and end on whole
        // seconds.
        const MDB_Time t = MDB_FindFrameInRange(e, s, {0, from}, {0, to});
        return t.sec;
    };
    EXPECT_EQ(find(1050, 1200), 1104u);
    // The search looks for the first frame from 1050 s on, which is at 1104 s, and then checks it
    // against the end of the range. Nothing found is reported as a zero time.
    EXPECT_EQ(find(1050, 1100), none.sec) << "the first frame after the start is past the end";
    EXPECT_EQ(find(3000, 4000), none.sec);

    MDB_Time first, last;
    // The range spans the mounted stores: its start comes from store A and its end, 2001.9 s, from
    // store B.
    ASSERT_EQ(MDB_GetChannelTimeRange(e, 1, MDB_MEDIA_VIDEO, &first, &last), MDB_RET_OK);
    EXPECT_EQ(first.sec, 1000u);
    EXPECT_EQ(last.sec, 2001u);
    EXPECT_EQ(last.msec, 900u);
    EXPECT_EQ(MDB_GetChannelTimeRange(e, 1, MDB_MEDIA_AUDIO, &first, &last), MDB_RET_FAIL);
    uint16_t ids[4];
    // Channel 1 exists in both stores but is listed once.
    EXPECT_EQ(MDB_GetChannelList(e, ids, 4), 1);
    EXPECT_EQ(ids[0], 1);

    MDB_PathInfo info;
    ASSERT_EQ(MDB_GetPathInfo(e, env.Path("a").c_str(), &info), MDB_RET_OK);
    EXPECT_EQ(info.first1.sec, 1000u);
    // Information on a path is limited to that store, so the end is 1107 s although the engine
    // also knows frames at 2001 s.
    EXPECT_EQ(info.last1.sec, 1107u);
    EXPECT_EQ(info.first2.sec, 0u);
    EXPECT_GT(info.totalMiB, 0u);
    // Not mounted: read from the files alone.
    MDB* other = Player();
    ASSERT_EQ(MDB_GetPathInfo(other, env.Path("b").c_str(), &info), MDB_RET_OK);
    EXPECT_EQ(info.first1.sec, 2000u);
    EXPECT_EQ(info.last1.sec, 2001u);
}

// Engines made and destroyed on another thread (a second database opened
// and closed) leave this engine's handle valid to every call meanwhile.
TEST_F(MdbRead, EnginesComingAndGoingBesideLeaveTheHandleValid) {
    // Written by one thread and read by the other, hence atomic.
    std::atomic<bool> done{false};
    std::thread other([&] {
        for (int i = 0; i < 64; ++i) MDB_Destroy(Player());
        done = true;
    });
    int calls = 0, refused = 0;
    uint16_t ids[4];
    // At least 1000 calls are made even if the other thread finishes first. Refusals are counted,
    // not asserted in the loop: leaving early would destroy a thread that has not been joined, and
    // that ends the program.
    while (!done || calls < 1000) {
        ++calls;
        if (MDB_GetChannelList(e, ids, 4) != 1) ++refused;
    }
    other.join();
    EXPECT_EQ(refused, 0) << "of " << calls << " calls";
}

TEST(MdbPlayer, OpeningAndReadingChangesNothingAndMakesNothing) {
    Env env;
    TwoStores stores(env);
    fs::create_directories(env.Dir("a"));
    // Written before the snapshot, so the file is part of the state that must not change; it is
    // read back further down.
    mdbfix::WriteAll(env.Dir("a") / "USERDATA", {'<', 'x', '/', '>'});
    const mdbfix::Snapshot before = mdbfix::Take(env.Dir("a"));

    MDB* e = Player();
    ASSERT_EQ(MDB_AddStorePath(e, env.Path("a").c_str()), MDB_RET_OK);
    EXPECT_EQ(MDB_AddStorePath(e, env.Path("a").c_str()), MDB_RET_FAIL) << "mounted twice";
    EXPECT_EQ(MDB_AddStorePath(e, env.Path("missing").c_str()), MDB_RET_FAIL);
    EXPECT_FALSE(fs::exists(env.Dir("missing")));
    fs::create_directories(env.Dir("empty"));
    EXPECT_EQ(MDB_AddStorePath(e, env.Path("empty").c_str()), MDB_RET_FAIL) << "no start index";
    // A directory without a start index is refused and left empty: mounting does not set up a new
    // store in it.
    EXPECT_TRUE(fs::is_empty(env.Dir("empty")));

    const int s = MDB_OpenReadChannel(e, 1, MDB_MEDIA_VIDEO, true);
    std::vector<uint8_t> buf(2048);
    uint32_t len = 2048;
    while (MDB_ReadFrame(e, s, buf.data(), &len, 1) == MDB_RET_OK) len = 2048;
    // From here on each writing call is refused by the player's engine. Opening a write channel
    // says so with -1 because it otherwise returns a session number; the others return
    // MDB_RET_FAIL.
    EXPECT_EQ(MDB_WriteUserDataFile(e, buf.data(), 4), MDB_RET_FAIL);
    EXPECT_EQ(MDB_OpenWriteChannel(e, 1, MDB_MEDIA_VIDEO, 4), -1);
    EXPECT_EQ(MDB_PreAlloc(e, 2), MDB_RET_FAIL);
    EXPECT_EQ(MDB_StartRecycle(e), MDB_RET_FAIL);
    len = 100;
    // Takes a path and no engine. The length goes in as room for 100 bytes and comes back as the 4
    // in the file.
    EXPECT_EQ(MDB_ReadUserDataFile(env.Path("a").c_str(), buf.data(), &len), MDB_RET_OK);
    EXPECT_EQ(len, 4u);
    EXPECT_EQ(MDB_RemoveStorePath(e, env.Path("a").c_str(), 0), MDB_RET_OK);
    MDB_Destroy(e);
    // Compared after removal of the path and destruction of the engine, so both are covered as
    // well as the reading.
    EXPECT_TRUE(before == mdbfix::Take(env.Dir("a")));
}

// A protected store's DIGEST holds MD5 of the salts around the password.
TEST(MdbPassword, TheFirstStoresFlagAndDigestDecide) {
    Env env;
    const std::vector<uint8_t> secret = {0xf9, 0xe6, 0x8c, 0x07, 0xe3, 0x82, 0xcb, 0x6b,
                                         0x03, 0x6e, 0x45, 0x58, 0x63, 0x0e, 0xf5, 0xf6};
    // Builds a small store with the given protection flag and, if asked, a DIGEST file, and
    // returns its path. The flag and the file are independent, which allows a protected store with
    // no digest.
    auto store = [&](const char* name, uint8_t prot, const std::vector<uint8_t>* digest) {
        mdbfix::Store st(env.Dir(name), 3, prot, false);
        st.WriteTree(1, MDB_MEDIA_VIDEO, 4, st.WriteData(Paced(2, 100, 40, 1, 10)));
        st.SaveStart();
        if (digest) mdbfix::WriteAll(env.Dir(name) / "DIGEST", *digest);
        return env.Path(name);
    };
    const std::string locked = store("locked", 1, &secret);
    const std::string open = store("open", 0, nullptr);
    const std::string noDigest = store("nodigest", 1, nullptr);
    const std::vector<uint8_t> cut(secret.begin(), secret.begin() + 10);
    const std::string shortDigest = store("short", 1, &cut);

    // The first path mounted decides: locked before open refuses a wrong password, open before
    // locked accepts it. With no store at all any password passes.
    const struct {
        std::vector<std::string> paths;
        const char* password;
        uint8_t result;
    } cases[] = {
        {{locked}, "Secret", MDB_RET_OK},
        {{locked}, "secret", MDB_RET_FAIL},
        {{locked}, "", MDB_RET_FAIL},
        {{open}, "", MDB_RET_OK},
        {{open}, "anything", MDB_RET_OK},
        {{noDigest}, "Secret", MDB_RET_FAIL},
        {{shortDigest}, "Secret", MDB_RET_FAIL},  // the missing 6 bytes count as zeros
        {{locked, open}, "other", MDB_RET_FAIL},
        {{open, locked}, "other", MDB_RET_OK},
        {{}, "other", MDB_RET_OK},
    };
    for (const auto& c : cases) {
        MDB* e = Player();
        for (const auto& p : c.paths) ASSERT_EQ(MDB_AddStorePath(e, p.c_str()), MDB_RET_OK) << p;
        EXPECT_EQ(MDB_CheckPassword(e, c.password), c.result) << c.password << " on " << c.paths.size();
        // The flag alone makes a store protected, so those with a missing or short digest answer 1
        // although no password in the table opens them.
        EXPECT_EQ(MDB_IsProtected(e), !c.paths.empty() && c.paths[0] != open ? 1 : 0);
        MDB_Destroy(e);
    }
    uint8_t d[16];
    // Ties the fixed bytes above to the function itself: if the digest changed, this check would
    // fail along with the row that expects the password to be accepted.
    DIGEST("Secret", d);
    EXPECT_TRUE(std::equal(d, d + 16, secret.begin()));
}

}  // namespace
