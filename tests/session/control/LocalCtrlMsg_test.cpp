// The local control-message channel: records, the ring's wrap and refusal
// rules, short buffers, liveness notices, and private channels.
#include "session/control/LocalCtrlMsg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/rt/Clock.h"

namespace {

class LocalCtrlMsgTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::SetClock(&clock);
        server = LocalCtrlMsg_Create();
        ASSERT_NE(server, nullptr);
        client = LocalCtrlMsg_ClientEnd(server);
    }
    void TearDown() override {
        LocalCtrlMsg_Release(client);
        LocalCtrlMsg_Release(server);
        rt::SetClock(nullptr);
    }
    // Receives at the client end; the type, the data in `out`.
    uint16_t Take(std::string* out = nullptr, uint32_t room = 4096) {
        std::vector<char> buf(room);
        uint32_t n = room;
        const uint16_t t = LocalCtrlMsg_Receive(client, buf.data(), &n);
        if (out) out->assign(buf.data(), std::min(n, room));
        last = n;
        return t;
    }
    rt::ManualClock clock;
    LocalCtrlMsgHandle* server = nullptr;
    LocalCtrlMsgHandle* client = nullptr;
    uint32_t last = 0;
};

TEST_F(LocalCtrlMsgTest, RecordsArriveInOrderAndShortBuffersLoseOnlyTheirRecord) {
    EXPECT_EQ(Take(), 0);
    ASSERT_TRUE(LocalCtrlMsg_Send(server, 0x3301, "first", 5));
    ASSERT_TRUE(LocalCtrlMsg_Send(server, 0x331F, "twenty bytes of data", 20));
    ASSERT_TRUE(LocalCtrlMsg_Send(server, 0x3328, nullptr, 0));
    ASSERT_TRUE(LocalCtrlMsg_Send(server, 0x3302, "after", 5));
    std::string s;
    EXPECT_EQ(Take(&s), 0x3301);
    EXPECT_EQ(s, "first");
    EXPECT_EQ(Take(&s, 10), 0x331F);  // too small: the length, nothing copied
    EXPECT_EQ(last, 20u);
    EXPECT_EQ(Take(&s), 0x3328);
    EXPECT_EQ(last, 0u);
    EXPECT_EQ(Take(&s), 0x3302);
    EXPECT_EQ(s, "after");
    EXPECT_EQ(Take(), 0);
    // The client end writes the other ring, which only the server end reads.
    ASSERT_TRUE(LocalCtrlMsg_Send(client, 7, "up", 2));
    EXPECT_EQ(Take(), 0);
    uint32_t n = 8;
    char b[8];
    EXPECT_EQ(LocalCtrlMsg_Receive(server, b, &n), 7);
    EXPECT_EQ(std::string(b, n), "up");
    // Unusable handles and oversized records.
    EXPECT_FALSE(LocalCtrlMsg_Send(nullptr, 1, "x", 1));
    EXPECT_EQ(LocalCtrlMsg_Receive(nullptr, b, &n), 0);
    std::vector<char> huge(LOCALCTRLMSG_RING_SIZE);
    EXPECT_FALSE(LocalCtrlMsg_Send(server, 1, huge.data(), static_cast<uint32_t>(huge.size())));
}

TEST_F(LocalCtrlMsgTest, TheRingWrapsBeforeItsEndAndNeverOverrunsTheReader) {
    const LocalCtrlMsgRing start = LocalCtrlMsg_WriteRing(server);
    const uint32_t end = start.start + LOCALCTRLMSG_RING_SIZE;
    // Fill to 20 bytes before the end: the next record (and its following
    // wrap record) cannot fit there.
    std::vector<char> data(3 * 4096, 'd');
    uint32_t w = start.write;
    while (end - w > 4096 + 16 + 16 + 20) {
        ASSERT_TRUE(LocalCtrlMsg_Send(server, 1, data.data(), 4096));
        w += 4096 + 16;
    }
    const uint32_t fill = end - w - 20 - 16;
    ASSERT_TRUE(LocalCtrlMsg_Send(server, 2, data.data(), fill));
    EXPECT_EQ(LocalCtrlMsg_WriteRing(server).write, end - 20);
    // Ring full with the reader at the start: refused, nothing lost.
    EXPECT_FALSE(LocalCtrlMsg_Send(server, 3, "x", 1));
    EXPECT_EQ(LocalCtrlMsg_WriteRing(server).write, end - 20);

    // Read the first two records; the reader is now 2 * 4112 into the ring.
    EXPECT_EQ(Take(), 1);
    EXPECT_EQ(Take(), 1);
    const uint32_t reader = LocalCtrlMsg_WriteRing(server).read;
    ASSERT_EQ(reader, start.start + 2 * 4112);
    // A record ending exactly at the reader's position is refused...
    EXPECT_FALSE(LocalCtrlMsg_Send(server, 4, data.data(), 2 * 4112 - 16));
    // ...one byte shorter goes to the ring start behind a wrap record.
    ASSERT_TRUE(LocalCtrlMsg_Send(server, 5, data.data(), 2 * 4112 - 17));
    EXPECT_EQ(LocalCtrlMsg_WriteRing(server).write, reader - 1);
    // Now w < r: anything reaching the reader is refused.
    EXPECT_FALSE(LocalCtrlMsg_Send(server, 6, nullptr, 0));

    // The reader drains everything in order, the wrapped record last.
    int ones = 0;
    uint16_t t;
    while ((t = Take()) == 1) ++ones;
    EXPECT_EQ(t, 2);
    EXPECT_EQ(Take(), 5);
    EXPECT_EQ(last, 2u * 4112 - 17);
    EXPECT_EQ(Take(), 0);
}

// Once the reader has caught up, the ring is empty wherever its positions
// stand: a record the ring can hold is taken.
TEST_F(LocalCtrlMsgTest, AnEmptiedRingTakesEveryRecordItCanHold) {
    const uint32_t largest = LOCALCTRLMSG_RING_SIZE - 2 * LOCALCTRLMSG_RECORD_HEADER;
    const struct {
        uint32_t first, second;
        bool taken;
    } cases[] = {
        {250'000, 280'000, true}, {500'000, 500'000, true}, {10, largest, true}, {10, largest + 1, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.first) + " then " + std::to_string(k.second));
        std::vector<char> data(std::max(k.first, k.second), 'r');
        ASSERT_TRUE(LocalCtrlMsg_Send(server, 1, data.data(), k.first));
        EXPECT_EQ(Take(nullptr, k.first), 1);
        EXPECT_EQ(LocalCtrlMsg_Send(server, 2, data.data(), k.second), k.taken);
        if (k.taken) {
            std::string got;
            EXPECT_EQ(Take(&got, k.second), 2);
            EXPECT_EQ(got, std::string(k.second, 'r'));
        }
        EXPECT_EQ(Take(), 0);
    }
}

TEST_F(LocalCtrlMsgTest, AReaderWhoseWriterEndNeverReadsHearsOnceAtItsFourthCheck) {
    std::vector<int> notices;
    for (int check = 1; check <= 7; ++check) {
        const bool notice = Take() == LOCALCTRLMSG_LIVENESS;
        notices.push_back(notice);
        if (notice) {
            EXPECT_EQ(last, 0u);
        }
        clock.Advance(std::chrono::seconds(6));
    }
    EXPECT_EQ(notices, (std::vector<int>{0, 0, 0, 1, 0, 0, 0}));
    // The lost server end learns it when it receives again, once.
    uint32_t n = 0;
    EXPECT_EQ(LocalCtrlMsg_Receive(server, nullptr, &n), LOCALCTRLMSG_LIVENESS);
    EXPECT_EQ(LocalCtrlMsg_Receive(server, nullptr, &n), 0);
}

TEST_F(LocalCtrlMsgTest, TwoChannelsNeverReadEachOthersRecords) {
    LocalCtrlMsgHandle* other = LocalCtrlMsg_Create();
    LocalCtrlMsgHandle* otherClient = LocalCtrlMsg_ClientEnd(other);
    ASSERT_TRUE(LocalCtrlMsg_Send(other, 9, "b", 1));
    EXPECT_EQ(Take(), 0);
    uint32_t n = 4;
    char b[4];
    EXPECT_EQ(LocalCtrlMsg_Receive(otherClient, b, &n), 9);
    LocalCtrlMsg_Release(other);  // the client end keeps the channel alive
    EXPECT_TRUE(LocalCtrlMsg_Send(otherClient, 1, "a", 1));
    LocalCtrlMsg_Release(otherClient);
}

}  // namespace
