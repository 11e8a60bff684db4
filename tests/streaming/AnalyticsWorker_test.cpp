#include "streaming/AnalyticsWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

bool WaitForAnalysed(const dravik::AnalysisChannel& c, uint64_t count) {
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (c.Analysed() < count && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
    return c.Analysed() >= count;
}

TEST(AnalyticsWorker, EverySecondPictureAtMostFiveASecondAndTheNewestWhenBehind) {
    std::atomic<int> events{0};
    dravik::AnalyticsWorkers pool([&](int, const dravik::MotionEvent&) { ++events; }, [] { return 0; }, 1);
    auto channel = std::make_shared<dravik::AnalysisChannel>(7, dravik::kDetectMotion);
    pool.Add(channel);
    std::vector<uint8_t> luma(704 * 576, 100);
    dravik::DecodedPicture p{luma.data(), 704, 704, 576, 0, nullptr};
    // 25 pictures a second for 2 s, each waited for: pictures 0, 6, 12, ...
    // (every 2nd, and at least 200 ms after the last one analysed).
    uint64_t expected = 0;
    for (int i = 0; i < 50; ++i) {
        p.timeMs = 40 * i;
        channel->OnDecoded(p);
        if (i % 6 == 0) {
            ASSERT_TRUE(WaitForAnalysed(*channel, ++expected)) << i;
        }
    }
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(channel->Analysed(), expected);
    EXPECT_LT(channel->StateBytes(), size_t(1) << 20) << "a D1 channel's detector state";

    // A channel whose worker is busy elsewhere keeps only the newest picture.
    pool.Remove(channel);
    for (int i = 50; i < 200; ++i) {
        p.timeMs = 40 * i;
        channel->OnDecoded(p);
    }
    pool.Add(channel);
    p.timeMs = 40 * 400;
    channel->OnDecoded(p);
    EXPECT_TRUE(WaitForAnalysed(*channel, expected + 1));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(channel->Analysed(), expected + 1);
    EXPECT_EQ(events, 0) << "nothing moved";
}

}  // namespace
