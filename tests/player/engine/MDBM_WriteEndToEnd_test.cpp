// A minute of a camera recorded end to end: the looped H.264 clip with
// G.711 audio fed through a media cache into a write session on a stepped
// clock, read meanwhile by a read session of the same manager that follows
// the newest frames, then opened by the player and played back frame for
// frame.
#include <gtest/gtest.h>

#include <map>

#include "tests/player/engine/MdbWriteRig.h"
#include "tools/testclips/TestClip.h"

namespace {

using namespace mdbwrite;
using mdbtest::Env;

// One list of items, sorted by time, serves as input and as expectation: it is fed to the write
// session, its video times are compared with what the following reader got, and the playback is
// compared with it item by item. While recording, the rig's clock is set to the time of each item
// before the item is fed. The recording half has a scope of its own and closes its manager before
// the same directory is opened again for playback. The items only point to their bytes, so the
// clip and the packets must stay alive and unmoved to the end.
constexpr uint32_t kE2eAudioCodec = 129;  // mu-law
// A packet of 160 bytes is 20 ms of G.711 at 8000 samples a second; the minute takes 3000 of them.
constexpr int64_t kE2eAudioStepMs = 20;

struct E2eItem {
    int64_t ms = 0;
    bool video = false;
    bool key = false;
    const std::vector<uint8_t>* bytes = nullptr;
};

TEST(MdbWriteEndToEnd, AMinuteRecordedIsReadAsItComesAndPlayedBackFrameForFrame) {
    const auto clip = testclips::ReadClip(testclips::ClipPath(testclips::kClipH264));
    ASSERT_TRUE(clip);
    std::vector<std::vector<uint8_t>> packets;
    // Each packet is filled with a value of its own, 0x80 to 0xB1. The pattern repeats after 50
    // packets, or one second, so a packet swapped with a neighbour is noticed.
    for (int i = 0; i < 50; ++i) packets.emplace_back(160, static_cast<uint8_t>(0x80 + i));
    std::vector<E2eItem> items;
    const int64_t duration = clip->DurationMs();
    // Repeats the clip until the minute is full and cuts the last round short. The clip's duration
    // must be above zero for this to end.
    for (int64_t loop = 0; loop * duration < 60'000; ++loop)
        for (const auto& f : clip->frames)
            if (loop * duration + f.timeMs < 60'000)
                items.push_back({kStartMs + loop * duration + f.timeMs, true, f.key, &f.data});
    for (int64_t t = 0; t < 60'000; t += kE2eAudioStepMs)
        items.push_back(
            {kStartMs + t, false, false, &packets[static_cast<std::size_t>(t / kE2eAudioStepMs % 50)]});
    // Stable, so that video, which was added first, stays ahead of audio with the same time and
    // each kind keeps its order.
    std::stable_sort(items.begin(), items.end(),
                     [](const E2eItem& a, const E2eItem& b) { return a.ms < b.ms; });
    std::vector<int64_t> videoTimes;
    for (const auto& i : items)
        if (i.video) videoTimes.push_back(i.ms);

    Env env;
    {
        WriteRig rig(env, {1, 0, 1});
        ASSERT_EQ(rig.Open(1, 4, kE2eAudioCodec).result, 0);
        const int readCache = MPM_Create_Media_Cache(32, 32);
        const int reader = MPM_RegisterSession(readCache, MP_READER_PRIORITY, MP_READER, 0, 0);
        std::vector<StoredFrame> followed;
        // Lets the rig empty the reader's cache while it settles; a read session waits when its 32
        // video entries are full.
        rig.whileSettling = [&] { TakeFrames(reader, &followed, nullptr); };
        bool readerOpen = false;
        for (const auto& i : items) {
            rig.SetMs(i.ms);
            if (i.video)
                rig.Video(i.ms, i.key, MEDIA_CODEC_H264, *i.bytes);
            else
                rig.Audio(i.ms, kE2eAudioCodec, *i.bytes);
            // Two seconds in, and settled, so that there are stored frames to find when the reader
            // asks for the start.
            if (!readerOpen && i.ms >= kStartMs + 2000) {
                // A reader from the start, while the recording goes on.
                rig.Settle();
                MdbReadRequest q = ReadFromStart(readCache);
                ASSERT_EQ(rig.Ask(MDB_Req_ReadData, q).As<MdbReadRequest>().result, 0);
                readerOpen = true;
            }
            TakeFrames(reader, &followed, nullptr);
        }
        rig.Settle();
        EXPECT_EQ(rig.Stop(1).id, MDB_Ack_StopWrite);
        const auto until = std::chrono::steady_clock::now() + 10s;
        // The limit is 10 s of real time, while each turn moves the recording's clock by 200 ms.
        while (followed.size() < videoTimes.size() && std::chrono::steady_clock::now() < until) {
            rig.SetMs(rig.NowMs() + 200);  // the reader retries at the end on the clock
            rig.Sync();
            TakeFrames(reader, &followed, nullptr);
        }
        EXPECT_EQ(WriteRig::Times(followed), videoTimes) << "the reader followed the recording";
        // The manager goes before the reader and its cache, because its read session fills that
        // cache.
        rig.Close();
        MPM_UnregisterSession(reader);
        mpm_DestroyCache(readCache);
    }

    // The store as the player finds it: well-formed, then played back.
    MDB_PlayerInit();
    MPM_SetTableSizes(16, 64);
    MPM_InitMemPoolMedia(512, 4096, 512);
    {
        MDB* e = MDB_Create(0, 0, 1, false);
        int repaired = 0;
        // Counts the callbacks whose first argument is 1; a store that was closed properly must
        // cause none.
        MDB_SetCallback(
            e, [](int what, int, const char*, void* user) { *static_cast<int*>(user) += what == 1; },
            &repaired);
        ASSERT_EQ(MDB_AddStorePath(e, env.Path("w").c_str()), MDB_RET_OK);
        EXPECT_EQ(repaired, 0);
        uint16_t ids[4] = {};
        EXPECT_EQ(MDB_GetChannelList(e, ids, 4), 1);
        EXPECT_EQ(ids[0], 1);
        MDB_Destroy(e);
    }
    const uint16_t one = 1;
    const uint16_t player = MDB_Open(env.Path("w").c_str(), 0, false, nullptr, &one, nullptr);
    ASSERT_NE(player, 0);
    const uint16_t client = MCT_RegisterModule(2, 0, 1);
    const int cache = MPM_Create_Media_Cache(32, 32);
    const int reader = MPM_RegisterSession(cache, MP_READER_PRIORITY, MP_READER, 0, 0);
    MdbReadRequest q = ReadFromStart(cache);
    q.audioWanted = 1;
    // The answer is not waited for: an opening that failed shows as missing frames below.
    MCT_SendMessage(client, MDB_Req_ReadData, 0, player, 0, 0, &q, sizeof q);
    std::vector<StoredFrame> video, audio;
    const std::size_t audioCount = items.size() - videoTimes.size();
    const auto until = std::chrono::steady_clock::now() + 10s;
    while ((video.size() < videoTimes.size() || audio.size() < audioCount) &&
           std::chrono::steady_clock::now() < until) {
        TakeFrames(reader, &video, &audio);
        std::this_thread::sleep_for(1ms);
    }
    std::size_t v = 0, a = 0;
    for (const auto& i : items) {
        std::vector<StoredFrame>& got = i.video ? video : audio;
        std::size_t& k = i.video ? v : a;
        // Stops the test before a short list is read past its end.
        ASSERT_LT(k, got.size()) << (i.video ? "video" : "audio") << " frame at " << i.ms - kStartMs;
        EXPECT_EQ(got[k].ms, i.ms);
        EXPECT_EQ(got[k].bytes, *i.bytes) << i.ms - kStartMs;
        if (i.video) {
            EXPECT_EQ(got[k].type == MPM_KEY_FRAME, i.key);
        }
        ++k;
    }
    MDB_Close(player);
    MPM_UnregisterSession(reader);
    mpm_DestroyCache(cache);
    MCT_UnregisterModule(client);
    MPM_ReleaseMemPoolMedia();
    MDB_PlayerRelease();
}

}  // namespace
