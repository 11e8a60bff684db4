// What the media pipeline's tests against a recorder start from: the message
// framework and the media pools on a manual clock, and the H.264 clip with
// its pictures decoded by the plain library to compare with.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "platform/rt/Clock.h"
#include "session/media/BFC.h"
#include "tests/session/media/MediaTestSupport.h"
#include "tools/testclips/ClipReference.h"
#include "tools/testclips/TestClip.h"

namespace mediatest {

class PipelineTest : public ::testing::Test {
protected:
    explicit PipelineTest(rt::TimeOfDay start = {1'700'000'000, 0}) : clock(start) {}
    void SetUp() override {
        rt::SetClock(&clock);
        MCT_Create();
        MP_SetTableSizes(MP_DEFAULT_CACHES, MP_DEFAULT_SESSIONS);
        MPM_SetTableSizes(MPM_DEFAULT_MEDIA_CACHES, MPM_DEFAULT_MEDIA_SESSIONS);
        ASSERT_EQ(MPM_InitMemPoolMedia(256, 2048, 512), 0);
        auto c = testclips::ReadClip(testclips::ClipPath(testclips::kClipH264));
        ASSERT_TRUE(c);
        clip = *c;
        reference = testclips::DecodeReference(clip);
        ASSERT_EQ(reference.size(), clip.frames.size());
    }
    void TearDown() override {
        MPM_ReleaseMemPoolMedia();
        MCT_Destroy();
        rt::SetClock(nullptr);
    }

    // Reads the pictures of the clip's size from `reader`, handing each to
    // `check` (data, size, info), and calls `step` between rounds (to feed
    // the stream or step the clock), until `count` came or about `limit` of
    // real time passed. The number read.
    template <class Step, class Check>
    int ReadPictures(BfcSession& reader, int count, Step step, Check check,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
        int got = 0;
        Eventually(
            [&] {
                step();
                uint8_t* data = nullptr;
                uint32_t size = 0;
                while (BFC_GetBuffer(&reader, 0, BFC_READ_NEXT, &data, &size) == 0) {
                    const BfcUserData info = *reader.userData;
                    if (info.width == clip.width && info.height == clip.height && check(data, size, info))
                        ++got;
                    BFC_ReleaseBuffer(&reader, 0);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return got >= count;
            },
            limit);
        return got;
    }

    rt::ManualClock clock;
    testclips::Clip clip;
    std::vector<testclips::Picture> reference;
};

}  // namespace mediatest
