// Read sessions of the manager on stores built from the file layouts:
// frames streamed into a real media cache, the end of the data, one-off
// key frames and data checks.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "core/MediaWords.h"
#include "player/engine/MDBM.h"
#include "tests/player/engine/MdbFixture.h"
#include "tests/player/engine/MdbTestSupport.h"

namespace {

using namespace std::chrono_literals;

// Every test here writes a store to disk first, then opens a manager on it and steers it by
// messages from a client module. An answer comes back in the same kind of record as the request,
// with the result, the session and the time found filled in. The frames take another way: the read
// session puts them into a media cache, and the test takes them out through a reader of that
// cache. The stores have to be complete before the rig is built, because the rig opens the
// directory they were written to.
int64_t ReadMs(uint32_t sec, uint32_t msec) {
    return int64_t{sec} * 1000 + msec;
}

// Channel 1: 20 H.264 frames from 1000 s every 100 ms (key frames at 0 and
// 10), 10 audio frames every 200 ms; channel 2: 5 MJPEG frames from 1500 s.
struct ReadStores {
    explicit ReadStores(const mdbtest::Env& env) : a(env.Dir("a"), 3, 0, false) {
        // Arguments of Paced: count, first second, step in ms, key frame spacing and bytes a
        // frame. These 20 video frames therefore end at 1001.9 s, with key frames at 1000.0 and
        // 1001.0.
        a.WriteTree(1, MDB_MEDIA_VIDEO, 4, a.WriteData(mdbfix::Paced(20, 1000, 100, 10, 30)));
        a.WriteTree(1, MDB_MEDIA_AUDIO, 129, a.WriteData(mdbfix::Paced(10, 1000, 200, 1, 24)));
        a.WriteTree(2, MDB_MEDIA_VIDEO, 1, a.WriteData(mdbfix::Paced(5, 1500, 100, 1, 3000)));
        a.SaveStart();
    }
    mdbfix::Store a;
};

// The manager of store `a` with one read session, a media cache of 8 video
// and 8 audio entries and its reader, and a client module.
struct ReadRig {
    // The engine and the memory pool are set up before the manager and the cache that use them.
    explicit ReadRig(const mdbtest::Env& env) {
        MDB_PlayerInit();
        MPM_SetTableSizes(16, 64);
        MPM_InitMemPoolMedia(64, 256, 64);
        const uint16_t one = 1;
        manager = MDB_Open(env.Path("a").c_str(), 0, false, nullptr, &one, nullptr);
        client = MCT_RegisterModule(2, 0, 1);
        cache = MPM_Create_Media_Cache(8, 8);
        reader = MPM_RegisterSession(cache, MP_READER_PRIORITY, MP_READER, 0, 0);
    }
    // Takes things down from user to used: the manager closes first, so no read session still
    // fills the cache when its reader and then the cache itself go, and the pool goes only after
    // the cache.
    ~ReadRig() {
        MDB_Close(manager);
        MPM_UnregisterSession(reader);
        mpm_DestroyCache(cache);
        MCT_UnregisterModule(client);
        MPM_ReleaseMemPoolMedia();
        MDB_PlayerRelease();
    }
    // Sends a request and waits for its answer, which overwrites the request in `r`. False means
    // the message could not be sent or nothing came for 3 s; a request the manager refuses still
    // gives true, with the refusal in the record's result.
    template <class Record>
    bool Ask(uint16_t request, Record* r) {
        if (MCT_SendMessage(client, request, 0, manager, 0, 0, r, sizeof *r) != MCT_OK) return false;
        // Notices that arrive before the answer are read into `r` too and dropped, so a test that
        // counts notices must not call Ask between their cause and the count.
        for (;;) {
            // Set anew on each turn, since the wait takes both by pointer and may change them.
            uint16_t sender = 0, length = sizeof *r;
            const uint16_t id = MCT_WaitMessage(client, &sender, r, &length, 3000);
            if (id == 0) return false;
            if (id == request + MDBM_REPLY) return true;
        }
    }
    // Returns the answer, not the request: the session, the start actually found and the formats
    // are the manager's. The caller has to check `result` itself.
    MdbReadRequest Open(uint16_t channel, MDB_Time start, int16_t speed, bool audio = false) {
        MdbReadRequest q;
        q.channelId = channel;
        q.start = start;
        q.speed = speed;
        q.cacheId = cache;
        q.audioWanted = audio ? 1 : 0;
        EXPECT_TRUE(Ask(MDB_Req_ReadData, &q));
        return q;
    }
    // Reads video frames (ms of their times) until `count` or 3 s pass.
    std::vector<int64_t> Frames(std::size_t count, std::vector<bool>* keys = nullptr) {
        std::vector<int64_t> out;
        const auto until = std::chrono::steady_clock::now() + 3s;
        // Running out of time gives a short list, so the caller's comparison fails instead of the
        // test hanging.
        while (out.size() < count && std::chrono::steady_clock::now() < until) {
            VideoFrameRecord* f = nullptr;
            if (MPM_GetVideoFrame(reader, &f) != 0 || !f) {
                std::this_thread::sleep_for(2ms);
                continue;
            }
            out.push_back(ReadMs(f->mediaWord[MPM_FRAME_WORD_SECONDS], f->mediaWord[MPM_FRAME_WORD_MILLIS]));
            if (keys) keys->push_back(f->frameType == MPM_KEY_FRAME);
            // The first block must name the same codec as its frame; a frame without blocks counts
            // as codec 0.
            EXPECT_EQ(f->firstBlock ? f->firstBlock->mediaWord[MPM_BLOCK_WORD_CODEC] : 0u,
                      f->mediaWord[MPM_FRAME_WORD_CODEC]);
            uint32_t bytes = 0;
            for (VideoBlock* b = f->firstBlock; b; b = b->next) bytes += b->used;
            EXPECT_EQ(bytes, f->totalBytes);
            // Returning the frame makes room for the next one. Without it the eight video entries
            // would fill up and a run of 20 frames would never finish.
            MPM_RetVideoFrame(reader, f);
        }
        return out;
    }
    // Counts the notices of one id arriving within `window`.
    int Notices(uint16_t id, std::chrono::milliseconds window) {
        int n = 0;
        const auto until = std::chrono::steady_clock::now() + window;
        // Runs for the whole window even after a hit, so that a notice sent twice is counted
        // twice. Messages with other ids are taken and dropped.
        while (std::chrono::steady_clock::now() < until) {
            MdbReadNotice notice;
            uint16_t sender = 0, length = sizeof notice;
            if (MCT_WaitMessage(client, &sender, &notice, &length, 50) == id) ++n;
        }
        return n;
    }
    uint16_t manager = 0, client = 0;
    int cache = -1, reader = -1;
};

std::vector<int64_t> Paced(int64_t from, int64_t step, int count) {
    std::vector<int64_t> v;
    for (int i = 0; i < count; ++i) v.push_back(from + step * i);
    return v;
}

TEST(MdbReadSession, StreamsAChannelIntoTheCacheAndTellsTheEndOnce) {
    mdbtest::Env env;
    ReadStores stores(env);
    ReadRig rig(env);
    ASSERT_NE(rig.manager, 0);
    // MDB_Time holds the milliseconds first, then the seconds: {0, 1000} is 1000.0 s.
    const MdbReadRequest q = rig.Open(1, {0, 1000}, 1, true);
    ASSERT_EQ(q.result, 0);
    EXPECT_EQ(q.session, 0);
    EXPECT_EQ(ReadMs(q.start.sec, q.start.msec), 1'000'000);
    // The video format sits above the low byte, so the tree's 4 is reported as 1024; the audio
    // format is reported as it is.
    EXPECT_EQ(q.videoFormat, 4u << 8);
    EXPECT_EQ(q.audioFormat, 129u);

    std::vector<bool> keys;
    // More frames than the cache holds: the session waits for room.
    EXPECT_EQ(rig.Frames(20, &keys), Paced(1'000'000, 100, 20));
    ASSERT_EQ(keys.size(), 20u);
    EXPECT_TRUE(keys[0] && keys[10] && !keys[1]);

    std::vector<int64_t> audio;
    // A hit uses up a try as well as a miss, so at most 290 misses of 2 ms are waited out before
    // the list is compared short.
    for (int tries = 0; tries < 300 && audio.size() < 10; ++tries) {
        AudioBlock* b = nullptr;
        if (MPM_GetAudioBuffer(rig.reader, &b) != 0 || !b) {
            std::this_thread::sleep_for(2ms);
            continue;
        }
        EXPECT_EQ(b->mediaWord[MPM_BLOCK_WORD_CODEC], 129u);
        EXPECT_EQ(b->used, 24u);
        audio.push_back(ReadMs(b->mediaWord[MDBM_AUDIO_WORD_SECONDS], b->mediaWord[MDBM_AUDIO_WORD_MILLIS]));
        MPM_RetAudioBuffer(rig.reader, b);
    }
    EXPECT_EQ(audio, Paced(1'000'000, 200, 10));

    // Nothing has read the client's messages since the opening, so a notice sent while the frames
    // were being taken is still there to be counted.
    EXPECT_EQ(rig.Notices(MDB_Notify_ReadEnd, 600ms), 1) << "retries at the end stay quiet";

    MdbReadRequest stop;
    stop.session = 0;
    ASSERT_TRUE(rig.Ask(MDB_Req_StopRead, &stop));
    EXPECT_EQ(stop.result, 0);
    MPM_PoolCounts counts{};
    MPM_GetPoolCounts(&counts);
    // The test has returned each frame it took, so a missing entry here would be one the stopped
    // session kept.
    EXPECT_EQ(counts.videoFree, counts.videoTotal) << "nothing held after the stop";
}

TEST(MdbReadSession, BackwardThenForwardAt2xFromANewTime) {
    mdbtest::Env env;
    ReadStores stores(env);
    ReadRig rig(env);
    // 1002.0 lies past the last frame at 1001.9; the start moves back to the key frame at 1001.0.
    MdbReadRequest q = rig.Open(1, {0, 1002}, -1);
    ASSERT_EQ(q.result, 0);
    // Backward the engine goes from key frame to key frame.
    EXPECT_EQ(ReadMs(q.start.sec, q.start.msec), 1'001'000) << "back from the time";
    EXPECT_EQ(rig.Frames(2), (std::vector<int64_t>{1'001'000, 1'000'000}));
    EXPECT_EQ(rig.Notices(MDB_Notify_ReadEnd, 300ms), 1) << "the beginning";

    // Forward at 2x from 1000.0: key frames only.
    q.update = 1;
    // `q` is still the answer to the opening, so it carries the session number and the cache the
    // update needs.
    q.speed = 2;
    q.start = {0, 1000};
    ASSERT_TRUE(rig.Ask(MDB_Req_ReadData, &q));
    EXPECT_EQ(q.result, 0);
    EXPECT_EQ(rig.Frames(2), (std::vector<int64_t>{1'000'000, 1'001'000}));
}

TEST(MdbReadSession, OpeningsAndStopsThatFail) {
    mdbtest::Env env;
    ReadStores stores(env);
    ReadRig rig(env);
    struct Case {
        const char* what;
        uint16_t channel;
        int32_t cache;
        int8_t session;
    };
    // The order matters, as the rig has a single read slot: the first two cases must leave it
    // free, the third takes it and the fourth fails because of it.
    const Case cases[] = {
        {"a negative cache", 1, -1, -1},
        {"no video", 9, 0, -1},
        {"video without audio opens with audio off", 2, 0, 0},
        {"no slot left", 1, 0, -1},
    };
    for (const Case& c : cases) {
        MdbReadRequest q;
        q.channelId = c.channel;
        // The 0 in the table only stands for the rig's real cache, whose id is known at run time;
        // a negative id is passed on unchanged.
        q.cacheId = c.cache < 0 ? c.cache : rig.cache;
        q.audioWanted = 1;
        ASSERT_TRUE(rig.Ask(MDB_Req_ReadData, &q)) << c.what;
        EXPECT_EQ(q.session, c.session) << c.what;
        EXPECT_EQ(q.result, c.session < 0 ? 255 : 0) << c.what;
        if (c.session == 0) {
            EXPECT_EQ(q.audioFormat, 0u) << c.what;
        }
    }
    // Session 0 comes last: 7 and -1 name no open session and must fail without touching the one
    // that is open.
    for (const auto& [session, result] :
         std::vector<std::pair<int16_t, uint8_t>>{{7, 255}, {-1, 255}, {0, 0}}) {
        MdbReadRequest stop;
        stop.session = session;
        ASSERT_TRUE(rig.Ask(MDB_Req_StopRead, &stop));
        EXPECT_EQ(stop.result, result) << session;
    }
    // Slot 0 is empty by now. An update must fail there rather than open a new session.
    MdbReadRequest q;
    q.update = 1;
    q.session = 0;
    ASSERT_TRUE(rig.Ask(MDB_Req_ReadData, &q));
    EXPECT_EQ(q.result, 255) << "updating a stopped session";
}

TEST(MdbReadSession, OneKeyFrameIntoTheCallersBuffer) {
    mdbtest::Env env;
    ReadStores stores(env);
    ReadRig rig(env);
    std::vector<uint8_t> buffer(64);
    MdbGetFrameRecord r;
    r.buffer = buffer.data();
    r.length = 64;
    r.channelId = 1;
    // 1000.5 s lies between the key frames at 1000.0 and 1001.0, and the search goes forward.
    r.time = {500, 1000};
    ASSERT_TRUE(rig.Ask(MDB_Req_GetFrame, &r));
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(ReadMs(r.time.sec, r.time.msec), 1'001'000) << "on to the next key frame";
    EXPECT_EQ(r.length, 30u);
    EXPECT_EQ(r.format, 4u << 8);
    EXPECT_EQ(buffer[1], mdbfix::FrameByte(10, 1));

    // The copy keeps the buffer pointer but also the 30 bytes reported as length, so the length is
    // set back to the buffer's 64.
    MdbGetFrameRecord small = r;
    small.channelId = 2;
    small.time = {0, 1500};
    small.length = 64;
    ASSERT_TRUE(rig.Ask(MDB_Req_GetFrame, &small));
    // A result of its own, apart from the 255 of a channel without video: the caller can get a
    // larger buffer and ask again.
    EXPECT_EQ(small.result, MDB_RET_NO_BUFFER);
    EXPECT_EQ(small.length, 3000u) << "the length the frame needs";

    MdbGetFrameRecord none = r;
    none.channelId = 9;
    ASSERT_TRUE(rig.Ask(MDB_Req_GetFrame, &none));
    EXPECT_EQ(none.result, 255);
}

TEST(MdbReadSession, DataChecksInArrivalOrder) {
    mdbtest::Env env;
    ReadStores stores(env);
    ReadRig rig(env);
    struct Case {
        uint16_t channel;
        uint32_t start, end;
        uint16_t segments;
        std::vector<uint8_t> map;
        int64_t found;
    };
    // The span is cut into equal segments. 1497 to 1503 in 3 gives 2 s each, and the frames from
    // 1500.0 fall into 1499 to 1501. 990 to 1010 in 4 gives 5 s each; the frame at 1000.0 lies on
    // a border and counts for the segment that begins there, the third.
    const Case cases[] = {
        {2, 1497, 1503, 3, {0, 1, 0}, 1'500'000},  // data in the middle third
        {2, 1497, 1503, 0, {1}, 1'500'000},        // 0 segments count as 1
        {1, 990, 1010, 4, {0, 0, 1, 0}, 1'000'000},
        {9, 990, 1010, 2, {0, 0}, 0},
    };
    // All sent at once: each answered after the one before it.
    std::vector<std::vector<uint8_t>> maps(std::size(cases), std::vector<uint8_t>(8, 0xEE));
    // The manager writes through the map pointers later, so `maps` has to outlive the answers. Its
    // 0xEE filling is neither 0 nor 1, which shows up a segment that was never written.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        MdbCheckDataRequest r;
        r.map = maps[i].data();
        r.start = {0, cases[i].start};
        r.end = {0, cases[i].end};
        r.channelId = cases[i].channel;
        r.segments = cases[i].segments;
        r.mediaType = 7;  // counts as video
        r.userData = static_cast<uint32_t>(i);
        ASSERT_EQ(MCT_SendMessage(rig.client, MDB_Req_CheckData, 0, rig.manager, 0, 0, &r, sizeof r), MCT_OK);
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        MdbCheckDataRequest r;
        uint16_t sender = 0, length = sizeof r;
        ASSERT_EQ(MCT_WaitMessage(rig.client, &sender, &r, &length, 3000), MDB_Ack_CheckData);
        // The index sent as user data comes back, which proves the order of the answers.
        ASSERT_EQ(r.userData, i);
        const Case& c = cases[i];
        EXPECT_EQ(std::vector<uint8_t>(maps[i].begin(), maps[i].begin() + c.map.size()), c.map) << i;
        EXPECT_EQ(ReadMs(r.found.sec, r.found.msec), c.found) << i;
    }
}

}  // namespace

namespace {

TEST(MdbReadSession, AnAudioFileThatCannotBeReadIsToldOnceAndTheVideoGoesOn) {
    mdbtest::Env env;
    mdbfix::Store a(env.Dir("a"), 3, 0, false);
    a.WriteTree(1, MDB_MEDIA_VIDEO, 4, a.WriteData(mdbfix::Paced(20, 1000, 100, 10, 30)));
    // The records are kept because they tell which data file the audio went into.
    const std::vector<mdbfix::Rec> audio = a.WriteData(mdbfix::Paced(10, 1000, 200, 1, 24));
    a.WriteTree(1, MDB_MEDIA_AUDIO, 129, audio);
    a.SaveStart();
    // Removed after the index was saved: the audio is still listed, so the session opens with it
    // and fails only on reading.
    std::filesystem::remove(a.FileOf(audio[0].file));
    ReadRig rig(env);
    const MdbReadRequest q = rig.Open(1, {0, 1000}, 1, true);
    ASSERT_EQ(q.result, 0);
    EXPECT_EQ(q.audioFormat, 129u) << "its index is there";
    EXPECT_EQ(rig.Notices(MDB_Notify_ReadError, 600ms), 1) << "the retries stay quiet";
    // While the notices were counted nobody emptied the cache, so the session could get no further
    // than its eight video entries; the rest follow as frames are returned.
    EXPECT_EQ(rig.Frames(20), Paced(1'000'000, 100, 20));
}

}  // namespace
