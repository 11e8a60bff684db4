// The hand-over of pictures to the UI thread: commits ring mailboxes from
// other threads; the delivery clock gathers them into turns and never loses
// a commit that lands while it stops.
#include "streaming/FramePump.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Mailboxes on local caches, rung as a decoder's commit would ring them.
struct Boxes {
    static constexpr int kCount = 4;
    QObject receiver;
    dravik::DeliveryClock clock{10ms};
    std::array<BfcCache*, kCount> caches{};
    std::array<dravik::Mailbox*, kCount> boxes{};
    std::array<std::atomic<int>, kCount> delivered{};

    Boxes() {
        for (int i = 0; i < kCount; ++i) {
            const std::string name = "FramePumpTest_" + std::to_string(i);
            caches[i] = BFC_CreateCache(BFC_KIND_LOCAL, name.c_str());
            boxes[i] = dravik::AttachMailbox(
                caches[i], &receiver, [this, i] { ++delivered[i]; }, &clock);
        }
    }
    ~Boxes() {
        for (int i = 0; i < kCount; ++i) {
            dravik::DetachMailbox(boxes[i], caches[i]);
            BFC_DestroyCache(caches[i]);
        }
    }
    void Ring(int i) { boxes[i]->hook.fn(boxes[i]->hook.argument); }
    template <class Pred>
    bool Pump(Pred p, std::chrono::milliseconds limit = 2000ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!p() && std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return p();
    }
};

TEST(FramePumpTest, CommitsWhileTheClockRunsAreDeliveredTogetherOnItsNextTurn) {
    Boxes b;
    ASSERT_TRUE(b.caches[0] && b.caches[3]);
    EXPECT_FALSE(b.clock.Running());
    // The first commit is delivered at once and starts the clock.
    b.Ring(0);
    ASSERT_TRUE(b.Pump([&] { return b.delivered[0] == 1; }));
    EXPECT_TRUE(b.clock.Running());
    // Commits now only mark their mailbox (a second commit of one stream
    // before its turn is one delivery of its newest picture).
    const uint64_t turns = b.clock.Turns();
    b.Ring(1);
    b.Ring(2);
    b.Ring(2);
    ASSERT_TRUE(b.Pump([&] { return b.delivered[1] == 1 && b.delivered[2] == 1; }));
    EXPECT_GE(b.clock.Turns(), turns + 1);
    // A turn without pictures stops it; nothing more is delivered.
    ASSERT_TRUE(b.Pump([&] { return !b.clock.Running(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(b.delivered[0] + b.delivered[1] + b.delivered[2] + b.delivered[3], 3);
    // The next commit starts the clock again.
    b.Ring(3);
    ASSERT_TRUE(b.Pump([&] { return b.delivered[3] == 1; }));
    EXPECT_TRUE(b.clock.Running());
}

TEST(FramePumpTest, NoCommitIsLostWhileTheClockStartsAndStops) {
    Boxes b;
    ASSERT_TRUE(b.caches[0] && b.caches[3]);
    // A decoder thread commits, then waits for that picture's delivery
    // before the next one, with pauses around a turn's length so that
    // commits meet the clock starting, running and stopping.
    std::atomic<bool> lost{false}, done{false};
    std::thread decoder([&] {
        for (int n = 0; n < 80 && !lost; ++n) {
            const int i = n % Boxes::kCount;
            const int before = b.delivered[i];
            b.Ring(i);
            const auto end = std::chrono::steady_clock::now() + 2s;
            while (b.delivered[i] == before && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(200us);
            if (b.delivered[i] == before) lost = true;
            std::this_thread::sleep_for(std::chrono::microseconds((n * 7919) % 25000));
        }
        done = true;
    });
    b.Pump([&] { return done.load(); }, 60s);
    decoder.join();
    EXPECT_FALSE(lost);
}

}  // namespace

namespace {

// A stream's cache as the tiles' delivery reads it: the writer commits
// pictures tagged by their first byte, each take opens a session of its
// own, as a lent picture does.
struct Shown {
    BfcCache* cache = BFC_CreateCache(BFC_KIND_LOCAL, "FramePumpTest_shown", BFC_MAX_BLOCKS);
    BfcSession w{};
    uint64_t last = BFC_EMPTY;
    bool oneMore = false;

    Shown() { BFC_OpenSession(&w, cache, BFC_WRITER, 1); }
    ~Shown() {
        BFC_CloseSession(&w);
        BFC_DestroyCache(cache);
    }
    void Commit(uint8_t tag) {
        uint8_t* data = nullptr;
        uint32_t got = 0;
        ASSERT_EQ(BFC_GetBuffer(&w, 64, 0, &data, &got), 0);
        data[0] = tag;
        ASSERT_EQ(BFC_ReleaseBuffer(&w, BFC_COMMIT), 0);
    }
    // The tag of the picture taken (-1: none).
    int Take() {
        BfcSession r{};
        EXPECT_EQ(BFC_OpenSession(&r, cache, BFC_READER, 1), 0);
        uint8_t* data = nullptr;
        uint32_t size = 0;
        const int tag = dravik::TakeNextPicture(&r, last, oneMore, &data, &size) ? data[0] : -1;
        BFC_CloseSession(&r);
        return tag;
    }
};

TEST(FramePumpTest, AStreamOnePictureBehindShowsBothAndFurtherBehindJumpsToTheNewest) {
    Shown s;
    ASSERT_NE(s.cache, nullptr);
    EXPECT_EQ(s.Take(), -1);  // nothing committed
    s.Commit(1);
    s.Commit(2);
    EXPECT_EQ(s.Take(), 2);  // the first take shows the newest
    EXPECT_FALSE(s.oneMore);
    EXPECT_EQ(s.Take(), -1);  // never the same picture twice
    // Two within one turn: the older now, the newer at the next.
    s.Commit(3);
    s.Commit(4);
    EXPECT_EQ(s.Take(), 3);
    EXPECT_TRUE(s.oneMore);
    EXPECT_EQ(s.Take(), 4);
    EXPECT_FALSE(s.oneMore);
    // Three behind: the newest.
    s.Commit(5);
    s.Commit(6);
    s.Commit(7);
    EXPECT_EQ(s.Take(), 7);
    EXPECT_FALSE(s.oneMore);
    // A cache started anew numbers from the start: its newest is shown.
    ASSERT_EQ(BFC_ResetCache(s.cache), 0);
    s.Commit(8);
    EXPECT_EQ(s.Take(), 8);
}

}  // namespace
