// The recording of a receive cache when the disk is slower than the stream:
// the cache's writer moves the recording on to its next key frame, the
// recording says so in one trace line, and the file still plays from key
// frame to key frame.
#include "streaming/AviRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "player/engine/AviExportReader.h"
#include "session/media/AVIMaker.h"
#include "tests/session/media/ClipFrames.h"
#include "tests/session/media/MediaTestSupport.h"
#include "tests/support/TempAppPath.h"

namespace {

constexpr uint32_t kRecorderBase = 1'700'000'000;

TEST(AviRecorderSlowDisk, TheStreamMovesTheRecordingOnToAKeyFrameAndItTracesThat) {
    MCT_Create();
    MP_SetTableSizes(MP_DEFAULT_CACHES, MP_DEFAULT_SESSIONS);
    MPM_SetTableSizes(MPM_DEFAULT_MEDIA_CACHES, MPM_DEFAULT_MEDIA_SESSIONS);
    ASSERT_EQ(MPM_InitMemPoolMedia(64, 2048, 256), 0);
    const int cache = MPM_Create_Media_Cache(8, 64);
    const int writer = MPM_RegisterSessionEx(cache, 0, 1, 2, 2, 0);
    ASSERT_GT(writer, 0);
    testsupport::TempDir dir;
    const auto clip = testclips::ReadClip(testclips::ClipPath(testclips::kClipH264));
    ASSERT_TRUE(clip);

    // The disk stalls at the recording's first write until the stream has
    // gone round the cache a few times.
    std::atomic<bool> stalled{false}, go{false};
    AVIMaker_SetFreeSpaceProbe([&](const std::string&, uint64_t* free) {
        if (!stalled.exchange(true))
            while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        *free = uint64_t{1} << 40;
        return true;
    });
    std::vector<std::string> traces;
    std::string file;
    {
        dravik::AviRecorder recorder([&](const std::string& line) { traces.push_back(line); }, nullptr);
        ASSERT_TRUE(recorder.Start(7, cache, dir.path().string() + "/", "Rec", 0, "127.0.0.2", 3000));
        file = recorder.Started().at(0);
        const size_t count = clip->frames.size();
        uint32_t ms = 0;
        for (size_t i = 0; i < 8 * count; ++i, ms += 50) {
            const testclips::Frame& f = clip->frames[i % count];
            ASSERT_TRUE(mediatest::Eventually([&] {
                return mediatest::WriteClipFrame(writer, f, kRecorderBase + ms / 1000, ms % 1000, 1);
            }));
            if (i == 0) {
                ASSERT_TRUE(mediatest::Eventually([&] { return stalled.load(); }));
            }
        }
        go = true;
        ASSERT_TRUE(mediatest::Eventually([&] {
            recorder.Poll();
            return !traces.empty();
        }));
        recorder.FinishAll(std::chrono::milliseconds(3000));
        EXPECT_FALSE(recorder.Recording(7));
    }
    AVIMaker_SetFreeSpaceProbe(nullptr);
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_NE(traces[0].find("recording 7"), std::string::npos) << traces[0];
    EXPECT_NE(traces[0].find("skipped to the next key frame"), std::string::npos) << traces[0];

    // The file holds the first frame and then frames from a later key frame on.
    AviExportReader r;
    std::string reason;
    ASSERT_TRUE(r.Open(file, &reason)) << reason;
    EXPECT_FALSE(r.Walked());
    std::vector<uint8_t> data;
    uint32_t s = 0, m = 0, previous = 0;
    bool jumped = false;
    for (size_t i = 0; i < r.VideoIndex().size(); ++i) {
        ASSERT_TRUE(r.ReadVideo(i, data, &s, &m));
        if (data.empty()) continue;
        const uint32_t t = (s - kRecorderBase) * 1000 + m;
        if (i > 0 && t > previous + 50) {
            jumped = true;
            EXPECT_TRUE(r.VideoIndex()[i].flags & AVI_KEY_FRAME_FLAG) << "the frame at " << t << " ms";
        }
        previous = t;
    }
    EXPECT_TRUE(jumped);

    MPM_UnregisterSession(writer);
    mpm_DestroyCache(cache);
    MPM_ReleaseMemPoolMedia();
    MCT_Destroy();
}

}  // namespace
