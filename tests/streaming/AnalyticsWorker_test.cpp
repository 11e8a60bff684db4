/*
 * Runs an analysis channel on a pool with one worker, the test thread playing the decoder: it
 * hands over pictures with OnDecoded and waits for the channel's count of analysed ones. Picture
 * times are simulated, but the analysis runs on a real thread, so each picture that is due must be
 * waited for before newer ones may replace it. Events come back through the pool's callback on
 * that worker, which is why the tests collect them in an atomic or under a lock.
 */
#include "streaming/AnalyticsWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Polls for at most 2 s, then reads the count once more. It only proves that at least `count`
// pictures were analysed, so callers that need an exact number compare it themselves afterwards.
bool WaitForAnalysed(const dravik::AnalysisChannel& c, uint64_t count) {
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (c.Analysed() < count && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
    return c.Analysed() >= count;
}

TEST(AnalyticsWorker, EverySecondPictureAtMostFiveASecondAndTheNewestWhenBehind) {
    // Atomic because the worker's callback increments it, and declared before the pool so that it
    // is destroyed after it.
    std::atomic<int> events{0};
    dravik::AnalyticsWorkers pool([&](int, const dravik::MotionEvent&) { ++events; }, [] { return 0; }, 1);
    auto channel = std::make_shared<dravik::AnalysisChannel>(7, dravik::kDetectMotion);
    pool.Add(channel);
    std::vector<uint8_t> luma(704 * 576, 100);
    dravik::DecodedPicture p{luma.data(), 704, 704, 576, 0, nullptr};
    // 25 pictures a second for 2 s, each waited for: pictures 0, 6, 12, ...
    // (every 2nd, and at least 200 ms after the last one analysed).
    uint64_t expected = 0;
    // Pictures are 40 ms apart and every second one is a candidate: after picture 0, those at 80
    // and 160 ms come too early and the one at 240 ms, picture 6, is the next. Fifty pictures give
    // nine analyses, the last for picture 48.
    for (int i = 0; i < 50; ++i) {
        p.timeMs = 40 * i;
        channel->OnDecoded(p);
        if (i % 6 == 0) {
            ASSERT_TRUE(WaitForAnalysed(*channel, ++expected)) << i;
        }
    }
    // Gives a surplus analysis time to show up before the exact comparison.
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
    // 16000 ms is far beyond the last picture's 7960, so the rate limit cannot hold this one back.
    // Of the 151 pictures handed over since the removal just one may be analysed.
    p.timeMs = 40 * 400;
    channel->OnDecoded(p);
    EXPECT_TRUE(WaitForAnalysed(*channel, expected + 1));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(channel->Analysed(), expected + 1);
    EXPECT_EQ(events, 0) << "nothing moved";
}

TEST(AnalyticsWorker, EveryDetectorsStartTakesTheChannelsNextTriggerIdAndResetsNameTheirEpisode) {
    std::mutex lock;
    std::vector<dravik::MotionEvent> events;
    dravik::AnalyticsWorkers pool(
        [&](int, const dravik::MotionEvent& e) {
            // The test thread reads the vector too, so both sides take the lock.
            std::lock_guard g(lock);
            events.push_back(e);
        },
        [] { return 1000; }, 1);
    auto channel =
        std::make_shared<dravik::AnalysisChannel>(7, dravik::kDetectMotion | dravik::kDetectAnalytics);
    dravik::MotionMask mask;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 32; ++c) mask.Set(r, c, true);
    channel->SetMotionMask(mask);
    channel->ArmMotion();
    dravik::AnalyticsSetup setup;
    setup.threat = true;
    channel->SetAnalytics(setup);
    pool.Add(channel);
    // A patterned picture for 6 s, then black: a motion start, and a
    // threat 3 s later that stays raised while the picture stays black.
    std::vector<uint8_t> patterned(176 * 144), black(176 * 144, 2);
    // `i / 8` counts 22 blocks a row, an even number, so its parity is that of the column block;
    // adding the row block gives a checkerboard of 8 × 8 squares, rich in detail.
    for (size_t i = 0; i < patterned.size(); ++i)
        patterned[i] = uint8_t((i / 8 + i / 176 / 8) % 2 ? 60 : 190);
    uint64_t analysed = 0;
    // Pictures come every 100 ms and those at multiples of 200 are analysed. `toMs` is excluded,
    // and `analysed` carries on over both calls. A failed ASSERT leaves only this lambda, not the
    // test.
    auto feed = [&](int64_t fromMs, int64_t toMs) {
        for (int64_t ms = fromMs; ms < toMs; ms += 100) {
            dravik::DecodedPicture p{ms < 6000 ? patterned.data() : black.data(), 176, 176, 144, ms, nullptr};
            channel->OnDecoded(p);
            if (ms % 200 == 0) {
                ASSERT_TRUE(WaitForAnalysed(*channel, ++analysed)) << ms;
            }
        }
    };
    // Black starts at 6000, so the threat is due at 9000, shortly before this run ends.
    feed(0, 9600);
    std::vector<dravik::MotionEvent> starts;
    {
        // Held only for the copying: the worker needs the lock to deliver events during the second
        // feed.
        std::lock_guard g(lock);
        for (const auto& e : events)
            if (e.kind == dravik::MotionEvent::Start) starts.push_back(e);
    }
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].mode, dravik::kModeMotion);
    EXPECT_EQ(starts[1].mode, dravik::kModeThreat);
    EXPECT_EQ(starts[0].triggerId, 1);
    EXPECT_EQ(starts[1].triggerId, 2) << "one counter for the channel's detectors";
    EXPECT_EQ(starts[1].time, 1000);

    using R = dravik::AnalysisChannel::ResetResult;
    // An id must belong to a start of the very detector being reset. Id 2 exists but is a threat,
    // id 1 is a motion start, and a second reset of an episode already ended answers Over.
    EXPECT_EQ(channel->Reset(dravik::kResetThreat, 999), R::Unknown);
    EXPECT_EQ(channel->Reset(dravik::kResetObjectLoss, 2), R::Unknown) << "not an object-loss start";
    EXPECT_EQ(channel->Reset(dravik::kResetThreat, 1), R::Unknown) << "a motion start";
    EXPECT_EQ(channel->Reset(dravik::kResetThreat, 2), R::Applied);
    EXPECT_EQ(channel->Reset(dravik::kResetThreat, 2), R::Over);
    // Re-armed: still black, so a new episode 3 s after the reset's new reference, with a new id.
    feed(9600, 15800);
    std::lock_guard g(lock);
    std::vector<int> threatIds;
    for (const auto& e : events) {
        EXPECT_NE(e.mode, dravik::kModeThreatReset) << "a reset fires nothing";
        if (e.kind == dravik::MotionEvent::Start && e.mode == dravik::kModeThreat)
            threatIds.push_back(e.triggerId);
    }
    ASSERT_EQ(threatIds.size(), 2u);
    // Not compared with 3, because another detector's start may take an id from the shared counter
    // in between.
    EXPECT_GT(threatIds[1], 2);
}

}  // namespace
