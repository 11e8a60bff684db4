#include "session/transport/VTCMEM.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "platform/rt/Clock.h"
#include "platform/rt/IoLoop.h"
#include "session/transport/VtcMemSocket.h"
#include "session/transport/VtcWire.h"
#include "tests/session/transport/MediaUnits.h"

namespace {

using namespace vtc;
using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using namespace mediatest;

// ---------------------------------------------------------------- wire records

TEST(VtcMemRecords, ByteLayout) {
    uint8_t h[VTCMEM_HEADER_SIZE];
    VtcMemPutHeader(h, 0x0102, 0x0304, VTCMEM_KIND_VIDEO, 46);
    EXPECT_EQ(Bytes(h, h + 12), (Bytes{0x0E, 0x0F, 1, 2, 3, 4, 0, 1, 0, 0, 0, 46}));

    MemVideoRecord v{};
    for (int i = 0; i < 6; ++i) v.words[i] = 0x11223340u + i;
    v.blockCount = 3;
    v.totalBytes = 0x00010203;
    v.laterWords[0] = 0xA1A2A3A4;
    v.laterWords[1] = 0xB1B2B3B4;
    v.firstBlockWord = 0xC1C2C3C4;
    v.frameType = 1;
    v.lastRecord = 1;
    uint8_t out[VTCMEM_VIDEO_RECORD_SIZE];
    VtcMemPutVideoRecord(out, v);
    const Bytes expected = {
        0x40, 0x33, 0x22, 0x11, 0x41, 0x33, 0x22, 0x11, 0x42, 0x33, 0x22, 0x11,  // words 0-2, little-endian
        0x43, 0x33, 0x22, 0x11, 0x44, 0x33, 0x22, 0x11, 0x45, 0x33, 0x22, 0x11,  // words 3-5
        0,    0,    0,    3,    0,    1,    2,    3,                             // blocks, total
        0xA1, 0xA2, 0xA3, 0xA4, 0xB1, 0xB2, 0xB3, 0xB4, 0xC1, 0xC2, 0xC3, 0xC4,  // big-endian words
        1,    1};
    EXPECT_EQ(Bytes(out, out + sizeof out), expected);
    const MemVideoRecord back = VtcMemGetVideoRecord(out);
    EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0);

    MemAudioRecord a{};
    a.totalBytes = 500;
    a.words[0] = 1;
    a.words[1] = 0x02030405;
    a.words[2] = 6;
    a.mediaByte = 9;
    a.lastBlock = 1;
    uint8_t ao[VTCMEM_AUDIO_RECORD_SIZE];
    VtcMemPutAudioRecord(ao, a);
    EXPECT_EQ(Bytes(ao, ao + 18), (Bytes{0, 0, 1, 0xF4, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0, 6, 9, 1}));
}

// ---------------------------------------------------------------- fixtures

// An I/O function whose completions the test delivers by hand.
struct FakeIo {
    struct Op {
        MemOpKey* key = nullptr;
        uint8_t* buffer = nullptr;
        uint32_t length = 0;
        std::vector<MemIoPiece> rooms;  // a scattered receive
    };
    Op receive;
    std::vector<Op> sends;    // pending, oldest first
    std::vector<Bytes> sent;  // everything handed to a send (each piece of a gathered one)
    int fails = 0;
    int cancels = 0;
    bool takeNow = false;  // sends that may go at once do (as a socket with room)
    // Bytes that have arrived already: a receive that may complete at once
    // takes them within the call, as a socket holding them does.
    Bytes arrived;
    std::size_t arrivedAt = 0;
    int readsNow = 0;
    int emptyNow = 0;  // reads at once that found nothing
    // Of the reads at once, the bytes that went beyond the awaited piece
    // (into the read's last room, the connection's stage).
    std::size_t stagedNow = 0;

    MemIoFn Fn() {
        return [this](int op, void*, const MemIoArgs& a) -> rt::Status {
            switch (op) {
                case VTCMEM_IO_RECEIVE: {
                    std::vector<MemIoPiece> rooms(a.pieces, a.pieces + a.pieceCount);
                    if ((a.flags & VTCMEM_IO_NOW) && arrivedAt < arrived.size()) {
                        if (rooms.empty()) rooms.push_back({a.buffer, *a.length});
                        uint32_t n = 0;
                        for (const MemIoPiece& r : rooms) {
                            const uint32_t k =
                                std::min<uint32_t>(r.length, uint32_t(arrived.size() - arrivedAt));
                            std::memcpy(r.data, arrived.data() + arrivedAt, k);
                            arrivedAt += k;
                            n += k;
                            if (rooms.size() > 1 && &r == &rooms.back()) stagedNow += k;
                        }
                        *a.length = n;
                        ++readsNow;
                        return rt::kSuccess;
                    }
                    if (a.flags & VTCMEM_IO_NOW) ++emptyNow;
                    receive = {a.key, static_cast<uint8_t*>(a.buffer), *a.length, std::move(rooms)};
                    return rt::kPending;
                }
                case VTCMEM_IO_SEND: {
                    auto* b = static_cast<uint8_t*>(a.buffer);
                    const bool now = takeNow && (a.flags & VTCMEM_IO_NOW);
                    if (!now) sends.push_back({a.key, b, *a.length, {}});
                    if (a.pieceCount == 0) {
                        sent.emplace_back(b, b + *a.length);
                        return now ? rt::kSuccess : rt::kPending;
                    }
                    // A gathered send: one operation, its pieces kept apart.
                    uint32_t total = 0;
                    for (uint32_t i = 0; i < a.pieceCount; ++i) {
                        const auto* p = static_cast<const uint8_t*>(a.pieces[i].data);
                        sent.emplace_back(p, p + a.pieces[i].length);
                        total += a.pieces[i].length;
                    }
                    EXPECT_EQ(total, *a.length);
                    return now ? rt::kSuccess : rt::kPending;
                }
                case VTCMEM_IO_CANCEL:
                    ++cancels;
                    return rt::kSuccess;
                case VTCMEM_IO_FAIL:
                    ++fails;
                    return rt::kSuccess;
                default:
                    return rt::kInvalidArgument;
            }
        };
    }
    // Feeds bytes into the pending receives, as many as they ask for.
    void Feed(const Bytes& bytes) {
        std::size_t at = 0;
        while (at < bytes.size() && receive.key) {
            const uint32_t n = std::min<uint32_t>(receive.length, uint32_t(bytes.size() - at));
            if (receive.rooms.empty()) receive.rooms.push_back({receive.buffer, receive.length});
            uint32_t copied = 0;
            for (const MemIoPiece& r : receive.rooms) {
                const uint32_t k = std::min(r.length, n - copied);
                std::memcpy(r.data, bytes.data() + at + copied, k);
                copied += k;
            }
            at += n;
            MemOpKey* key = receive.key;
            receive = {};
            VTCMEM_OnReceived(key, n);
        }
    }
    // The pending receive asks for a unit's header first (whatever it
    // reads beyond waits for the next pieces).
    bool AwaitsHeader() const {
        return receive.key && !receive.rooms.empty() && receive.rooms.front().length == VTCMEM_HEADER_SIZE;
    }
    // Completes the oldest pending send.
    bool CompleteSend(rt::Status st = rt::kSuccess) {
        if (sends.empty()) return false;
        const Op op = sends.front();
        sends.erase(sends.begin());
        VTCMEM_OnSent(op.key, st);
        return true;
    }
};

Bytes UnitHeader(uint16_t ch, uint16_t seq, uint16_t kind, uint32_t length) {
    Bytes h(VTCMEM_HEADER_SIZE);
    VtcMemPutHeader(h.data(), ch, seq, kind, length);
    return h;
}

// A video unit of channel 5 carrying a key frame: header, record, body.
Bytes KeyFrameUnit(uint16_t seq, const Bytes& body) {
    MemVideoRecord rec{};
    rec.totalBytes = uint32_t(body.size());
    rec.frameType = MPM_KEY_FRAME;
    Bytes unit = UnitHeader(5, seq, VTCMEM_KIND_VIDEO, 46);
    unit.resize(unit.size() + 46);
    VtcMemPutVideoRecord(unit.data() + 12, rec);
    unit.insert(unit.end(), body.begin(), body.end());
    return unit;
}

struct Events {
    std::vector<int> list;
    MemEventFn Fn() {
        return [this](MemChannel*, void*, int e) { list.push_back(e); };
    }
};

class VtcMemTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::SetClock(&clock_);
        loop_ = std::make_unique<rt::IoLoop>(&clock_);
        MCT_Create();
        module_ = MCT_RegisterModule(1, 0, 0);
        // The component's table sizes, whatever an earlier test in this process set.
        MP_SetTableSizes(MP_DEFAULT_CACHES, MP_DEFAULT_SESSIONS);
        MPM_SetTableSizes(MPM_DEFAULT_MEDIA_CACHES, MPM_DEFAULT_MEDIA_SESSIONS);
        // Video blocks for a few megabytes: a read takes up to a stage beyond its piece.
        ASSERT_EQ(MPM_InitMemPoolMedia(64, 2048, 128), 0);
        ASSERT_EQ(VTCMEM_Init(loop_.get(), 2, 2, module_), rt::kSuccess);
    }
    void TearDown() override {
        VTCMEM_Shutdown();
        MPM_ReleaseMemPoolMedia();
        MCT_UnregisterModule(module_);
        MCT_Destroy();
        loop_.reset();
        rt::SetClock(nullptr);
    }

    // Runs the loop and hands the caches' messages to the channels.
    void Pump(int rounds = 5) {
        for (int i = 0; i < rounds; ++i) {
            loop_->Poll(0us);
            DrainMessages();
        }
    }
    void DrainMessages() {
        for (;;) {
            uint32_t payload = 0;
            uint16_t length = sizeof payload, sender = 0;
            const uint16_t id = MCT_ReceiveMessage(module_, &length, &sender, &payload);
            if (id == 0) return;
            VTCMEM_OnCacheMessage(&payload, length, id);
        }
    }

    rt::ManualClock clock_;
    std::unique_ptr<rt::IoLoop> loop_;
    uint16_t module_ = 0;
};

// ---------------------------------------------------------------- receiving (fake I/O)

// A connection given back is taken again before a record never used is
// made: reconnecting links do not make a record (and its read stage) each.
TEST_F(VtcMemTest, AConnectionGivenBackIsTakenAgainBeforeANewOne) {
    FakeIo io;
    MemConnection* first = nullptr;
    ASSERT_EQ(VTCMEM_CreateConnection(VTCMEM_SIDE_RECEIVE, 0, io.Fn(), nullptr, &first), rt::kSuccess);
    ASSERT_EQ(VTCMEM_ReleaseConnection(first), rt::kSuccess);
    MemConnection* again = nullptr;
    ASSERT_EQ(VTCMEM_CreateConnection(VTCMEM_SIDE_RECEIVE, 0, io.Fn(), nullptr, &again), rt::kSuccess);
    EXPECT_EQ(again, first);
    MemConnection* second = nullptr;
    ASSERT_EQ(VTCMEM_CreateConnection(VTCMEM_SIDE_RECEIVE, 0, io.Fn(), nullptr, &second), rt::kSuccess);
    EXPECT_NE(second, first);
    MemConnection* none = nullptr;
    EXPECT_EQ(VTCMEM_CreateConnection(VTCMEM_SIDE_RECEIVE, 0, io.Fn(), nullptr, &none), rt::kNotFound);
    EXPECT_EQ(VTCMEM_ReleaseConnection(again), rt::kSuccess);
    EXPECT_EQ(VTCMEM_ReleaseConnection(second), rt::kSuccess);
}

TEST_F(VtcMemTest, UnknownChannelIsReadAndRejectedInAcknowledgeMode) {
    FakeIo io;
    MemConnection* c = nullptr;
    ASSERT_EQ(VTCMEM_CreateConnection(VTCMEM_SIDE_RECEIVE, 1, io.Fn(), nullptr, &c), rt::kSuccess);
    Bytes unit = UnitHeader(9, 41, VTCMEM_KIND_DATA, 600);
    unit.resize(unit.size() + 600, 0xAB);
    io.Feed(unit);
    ASSERT_EQ(io.sent.size(), 1u);
    EXPECT_EQ(io.sent[0], UnitHeader(9, 41, VTCMEM_KIND_REJECT, 0));
    EXPECT_EQ(io.receive.key, nullptr);  // nothing read while the reject goes out
    io.CompleteSend();
    EXPECT_TRUE(io.AwaitsHeader());
    EXPECT_EQ(io.fails, 0);
    EXPECT_EQ(VTCMEM_ReleaseConnection(c), rt::kSuccess);
}

TEST_F(VtcMemTest, MalformedUnitsEndTheConnection) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes badMagic = UnitHeader(1, 0, VTCMEM_KIND_DATA, 4);
    badMagic[0] = 0x0F;
    const Case cases[] = {
        {"bad magic", badMagic},
        {"unknown kind", UnitHeader(1, 0, 77, 0)},
        {"video record of the wrong size", UnitHeader(1, 0, VTCMEM_KIND_VIDEO, 40)},
        {"acknowledgement with a length", UnitHeader(1, 0, VTCMEM_KIND_ACK, 3)},
    };
    for (const Case& k : cases) {
        FakeIo io;
        MemConnection* c = nullptr;
        ASSERT_EQ(VTCMEM_CreateConnection(VTCMEM_SIDE_RECEIVE, 0, io.Fn(), nullptr, &c), rt::kSuccess);
        io.Feed(k.bytes);
        EXPECT_EQ(io.fails, 1) << k.name;
        EXPECT_EQ(io.receive.key, nullptr) << k.name;
        EXPECT_EQ(VTCMEM_ReleaseConnection(c), rt::kSuccess);
    }
}

TEST_F(VtcMemTest, ClosingHalfReceivedFrameReturnsItsBlocksAndRecord) {
    MPM_PoolCounts before{};
    MPM_GetPoolCounts(&before);
    const int cache = MPM_Create_Media_Cache(8, 8);
    ASSERT_GT(cache, 0);
    FakeIo io;
    Events ev;
    MemConnection* c = nullptr;
    MemChannel* ch = nullptr;
    ASSERT_EQ(VTCMEM_CreateConnection(VTCMEM_SIDE_RECEIVE, 0, io.Fn(), nullptr, &c), rt::kSuccess);
    ASSERT_EQ(VTCMEM_OpenChannel(c, VTCMEM_CHANNEL_MEDIA, cache, 1, 5, nullptr, 0, ev.Fn(), &ch),
              rt::kSuccess);
    ASSERT_EQ(VTCMEM_StartChannel(ch), rt::kSuccess);

    MemVideoRecord rec{};
    rec.totalBytes = 4000;
    rec.frameType = 1;
    Bytes unit = UnitHeader(5, 0, VTCMEM_KIND_VIDEO, 46);
    unit.resize(unit.size() + 46);
    VtcMemPutVideoRecord(unit.data() + 12, rec);
    unit.resize(unit.size() + 1700, 0x55);  // a first part of the frame
    io.Feed(unit);
    MPM_PoolCounts mid{};
    MPM_GetPoolCounts(&mid);
    EXPECT_EQ(mid.videoFree, before.videoFree - 3);  // the blocks the whole frame needs
    EXPECT_EQ(mid.framesFree, before.framesFree - 1);

    // The receive into the blocks is still in flight: the close waits for it.
    ASSERT_EQ(VTCMEM_CloseChannel(ch), rt::kSuccess);
    EXPECT_TRUE(ev.list.empty());
    io.Feed(Bytes(200, 0x55));
    EXPECT_EQ(ev.list, (std::vector<int>{VTCMEM_EVENT_CLOSED}));
    MPM_PoolCounts after{};
    MPM_GetPoolCounts(&after);
    EXPECT_EQ(after.videoFree, before.videoFree);
    EXPECT_EQ(after.framesFree, before.framesFree);
    // The rest of the unit is read and thrown away; then the next header.
    io.Feed(Bytes(4000 - 1900, 0x55));
    EXPECT_TRUE(io.AwaitsHeader());
    EXPECT_EQ(io.fails, 0);
    EXPECT_EQ(VTCMEM_ReleaseConnection(c), rt::kSuccess);
    EXPECT_EQ(mpm_DestroyCache(cache), 0);
}

// A receiving connection with one media channel (id 5) into a cache of its own, and the cache's reader.
struct ReceivingMedia {
    int cache = 0, reader = 0;
    FakeIo io;
    MemConnection* c = nullptr;
    MemChannel* ch = nullptr;
    void Open(int videoNodes) {
        cache = MPM_Create_Media_Cache(8, videoNodes);
        reader = MPM_RegisterSession(cache, 1, MP_READER, 0, 0);
        ASSERT_EQ(VTCMEM_CreateConnection(VTCMEM_SIDE_RECEIVE, 0, io.Fn(), nullptr, &c), rt::kSuccess);
        ASSERT_EQ(VTCMEM_OpenChannel(c, VTCMEM_CHANNEL_MEDIA, cache, 1, 5, nullptr, 0, {}, &ch),
                  rt::kSuccess);
    }
    void Close() {
        MPM_UnregisterSession(reader);
        EXPECT_EQ(VTCMEM_ReleaseConnection(c), rt::kSuccess);
        EXPECT_EQ(mpm_DestroyCache(cache), 0);
    }
};

// TCP may hand a unit over in any pieces: a frame fed a few bytes at a time
// arrives whole, and the connection carries on.
TEST_F(VtcMemTest, AUnitSplitAcrossManyReadsArrivesWhole) {
    ReceivingMedia r;
    ASSERT_NO_FATAL_FAILURE(r.Open(8));
    FakeIo& io = r.io;
    const int reader = r.reader;
    const Bytes body = FrameBytes(7, 3000);
    const Bytes unit = KeyFrameUnit(0, body);
    for (std::size_t at = 0; at < unit.size(); at += 5)
        io.Feed(Bytes(unit.begin() + at, unit.begin() + std::min(unit.size(), at + 5)));
    EXPECT_EQ(io.fails, 0);
    Frame f;
    ASSERT_TRUE(ReadFrame(reader, f));
    EXPECT_EQ(f.bytes, body);
    EXPECT_TRUE(io.AwaitsHeader());  // ready for the next unit
    r.Close();
}

// Bytes that have arrived are read at once, unit after unit, without a read
// posted and a turn of the loop for each; after a bounded number of such
// reads the connection posts its read and leaves the loop to others. No
// byte is lost or reordered where the reads at once and the posted ones meet.
TEST_F(VtcMemTest, ArrivedUnitsAreReadAtOnceUpToABound) {
    ReceivingMedia r;
    ASSERT_NO_FATAL_FAILURE(r.Open(64));
    FakeIo& io = r.io;
    const int reader = r.reader;
    // More than the bounded reads can take, however much each takes beyond its piece.
    constexpr int kUnits = 40;
    constexpr uint32_t kBody = 60000;
    Bytes wire;
    for (int i = 0; i < kUnits; ++i) {
        const Bytes unit = KeyFrameUnit(uint16_t(i), FrameBytes(uint8_t(i), kBody + uint32_t(i)));
        wire.insert(wire.end(), unit.begin(), unit.end());
    }
    // The first bytes complete the posted read; the rest has arrived behind them.
    io.arrived.assign(wire.begin() + 5, wire.end());
    io.Feed(Bytes(wire.begin(), wire.begin() + 5));
    EXPECT_GT(io.readsNow, 1);
    EXPECT_LT(io.arrivedAt, io.arrived.size());  // bounded: the rest waits for the posted read
    ASSERT_NE(io.receive.key, nullptr);
    const Bytes rest(io.arrived.begin() + static_cast<std::ptrdiff_t>(io.arrivedAt), io.arrived.end());
    io.arrived.clear();
    io.arrivedAt = 0;
    io.Feed(rest);
    EXPECT_EQ(io.fails, 0);
    for (int i = 0; i < kUnits; ++i) {
        Frame f;
        ASSERT_TRUE(ReadFrame(reader, f)) << i;
        EXPECT_EQ(f.bytes, FrameBytes(uint8_t(i), kBody + uint32_t(i))) << i;
    }
    EXPECT_TRUE(io.AwaitsHeader());
    r.Close();
}

// Units that have arrived together: small ones come several to a read
// (through the stage); the bodies of big ones go straight into their blocks,
// a read each, with no more staged than the next unit's head.
TEST_F(VtcMemTest, ArrivedSmallUnitsShareReadsAndBigOnesAreNotCopiedTwice) {
    struct Case {
        uint32_t body;
        int units;
        bool shareReads;
    };
    for (const Case& k :
         {Case{900, 30, true}, Case{3000, 12, true}, Case{40000, 12, false}, Case{90000, 6, false}}) {
        SCOPED_TRACE(k.body);
        ReceivingMedia r;
        ASSERT_NO_FATAL_FAILURE(r.Open(64));
        FakeIo& io = r.io;
        Bytes wire;
        for (int i = 0; i < k.units; ++i) {
            const Bytes unit = KeyFrameUnit(uint16_t(i), FrameBytes(uint8_t(i), k.body));
            wire.insert(wire.end(), unit.begin(), unit.end());
        }
        // The first unit's head completes the posted read; the rest has arrived.
        const std::size_t head = VTCMEM_HEADER_SIZE + VTCMEM_VIDEO_RECORD_SIZE;
        io.arrived.assign(wire.begin() + VTCMEM_HEADER_SIZE, wire.end());
        io.Feed(Bytes(wire.begin(), wire.begin() + VTCMEM_HEADER_SIZE));
        Pump();
        EXPECT_EQ(io.fails, 0);
        EXPECT_EQ(io.arrivedAt, io.arrived.size());
        // The read that took the last of it brought less than it had room
        // for: the next read is posted, not first tried at once for nothing.
        EXPECT_EQ(io.emptyNow, 0);
        for (int i = 0; i < k.units; ++i) {
            Frame f;
            ASSERT_TRUE(ReadFrame(r.reader, f)) << i;
            EXPECT_EQ(f.bytes, FrameBytes(uint8_t(i), k.body)) << i;
        }
        if (k.shareReads) {
            EXPECT_LT(io.readsNow, k.units / 2);
        } else {
            // The first read (the record, staged after a small unit's
            // header) may take a stage-full; every later one no more than
            // a unit's head.
            EXPECT_LE(io.stagedNow, std::size_t(64 * 1024) + std::size_t(io.readsNow) * head + 64);
            EXPECT_LE(io.readsNow, k.units + 2);
        }
        r.Close();
    }
}

TEST_F(VtcMemTest, ClosingWhileTheRecordIsOnItsWayDiscardsTheUnit) {
    const int cache = MPM_Create_Media_Cache(8, 8);
    FakeIo io;
    MemConnection* c = nullptr;
    MemChannel* ch = nullptr;
    ASSERT_EQ(VTCMEM_CreateConnection(VTCMEM_SIDE_RECEIVE, 0, io.Fn(), nullptr, &c), rt::kSuccess);
    ASSERT_EQ(VTCMEM_OpenChannel(c, VTCMEM_CHANNEL_MEDIA, cache, 1, 5, nullptr, 0, {}, &ch), rt::kSuccess);
    ASSERT_EQ(VTCMEM_StartChannel(ch), rt::kSuccess);
    io.Feed(UnitHeader(5, 0, VTCMEM_KIND_AUDIO, 18));
    ASSERT_EQ(VTCMEM_CloseChannel(ch), rt::kSuccess);
    MemAudioRecord rec{};
    rec.totalBytes = 700;
    Bytes rest(18);
    VtcMemPutAudioRecord(rest.data(), rec);
    rest.resize(rest.size() + 700, 1);
    io.Feed(rest);
    EXPECT_TRUE(io.AwaitsHeader());
    EXPECT_EQ(io.fails, 0);
    MPM_PoolCounts n{};
    MPM_GetPoolCounts(&n);
    EXPECT_EQ(n.audioFree, n.audioTotal);
    EXPECT_EQ(VTCMEM_ReleaseConnection(c), rt::kSuccess);
    EXPECT_EQ(mpm_DestroyCache(cache), 0);
}

// ---------------------------------------------------------------- sending (fake I/O)

TEST_F(VtcMemTest, DataChannelSendsOneUnitPerAcknowledgement) {
    ASSERT_EQ(MP_InitMemPool(), 0);
    const int cache = MP_CreateCache(64, 4);
    ASSERT_GT(cache, 0);
    const int writer = MP_RegisterSessionByKind(cache, MP_WRITER, MP_READER_PRIORITY);
    for (uint16_t ack : {0, 1}) {
        SCOPED_TRACE(ack);
        FakeIo io;
        MemConnection* c = nullptr;
        MemChannel* ch = nullptr;
        ASSERT_EQ(VTCMEM_CreateConnection(VTCMEM_SIDE_SEND, ack, io.Fn(), nullptr, &c), rt::kSuccess);
        ASSERT_EQ(VTCMEM_OpenChannel(c, VTCMEM_CHANNEL_DATA, cache, 1, 3, nullptr, 0, {}, &ch), rt::kSuccess);
        for (uint8_t i = 0; i < 3; ++i) {
            uint32_t len = 10u + i;
            void* buf = nullptr;
            ASSERT_EQ(MP_TryLockMemory(writer, &len, &buf), MP_OK);
            std::memset(buf, 0xA0 + i, len);
            ASSERT_EQ(MP_UnLockMemory(writer, buf), MP_OK);
        }
        ASSERT_EQ(VTCMEM_StartChannel(ch), rt::kSuccess);
        Pump();
        EXPECT_TRUE(io.sent.empty());  // the data pump starts after 20 ms
        clock_.Advance(20ms);
        Pump();
        for (int unit = 0; unit < 3; ++unit) {
            ASSERT_TRUE(io.CompleteSend());  // header
            ASSERT_TRUE(io.CompleteSend());  // bytes
            Pump();
            if (ack && unit < 2) {
                EXPECT_TRUE(io.sends.empty()) << "the next unit waits for the acknowledgement";
                io.Feed(UnitHeader(3, uint16_t(unit), VTCMEM_KIND_ACK, 0));
                Pump();
            }
        }
        ASSERT_EQ(io.sent.size(), 6u);
        for (int unit = 0; unit < 3; ++unit) {
            EXPECT_EQ(io.sent[2 * unit], UnitHeader(3, uint16_t(unit), VTCMEM_KIND_DATA, 10u + unit));
            EXPECT_EQ(io.sent[2 * unit + 1], Bytes(10u + unit, uint8_t(0xA0 + unit)));
        }
        EXPECT_EQ(VTCMEM_ChannelSequence(ch), ack ? 2 : 3);
        EXPECT_EQ(VTCMEM_ReleaseConnection(c), rt::kSuccess);
    }
    MP_UnRegisterSession(writer);
    MP_Destroy_Cache(cache);
    MP_ReleaseMemPool();
}

TEST_F(VtcMemTest, RejectOfTheAwaitedUnitClosesTheSendingChannel) {
    const int cache = MPM_Create_Media_Cache(8, 8);
    const int writer = MPM_RegisterSession(cache, 1, MP_WRITER, 0, 0);
    FakeIo io;
    Events ev;
    MemConnection* c = nullptr;
    MemChannel* ch = nullptr;
    ASSERT_EQ(VTCMEM_CreateConnection(VTCMEM_SIDE_SEND, 1, io.Fn(), nullptr, &c), rt::kSuccess);
    ASSERT_EQ(VTCMEM_OpenChannel(c, VTCMEM_CHANNEL_MEDIA, cache, 1, 4, nullptr, 0, ev.Fn(), &ch),
              rt::kSuccess);
    ASSERT_EQ(VTCMEM_StartChannel(ch), rt::kSuccess);
    WriteFrame(writer, 1, 100, true);
    Pump();
    while (io.CompleteSend()) Pump();
    io.Feed(UnitHeader(4, 5, VTCMEM_KIND_REJECT, 0));  // another sequence number: ignored
    EXPECT_TRUE(ev.list.empty());
    io.Feed(UnitHeader(4, 0, VTCMEM_KIND_REJECT, 0));
    EXPECT_EQ(ev.list, (std::vector<int>{VTCMEM_EVENT_REJECTED, VTCMEM_EVENT_CLOSED}));
    MPM_UnregisterSession(writer);
    EXPECT_EQ(VTCMEM_ReleaseConnection(c), rt::kSuccess);
    EXPECT_EQ(mpm_DestroyCache(cache), 0);
}

TEST_F(VtcMemTest, SendFailureReachesTheOwner) {
    const int cache = MPM_Create_Media_Cache(8, 8);
    const int writer = MPM_RegisterSession(cache, 1, MP_WRITER, 0, 0);
    FakeIo io;
    Events ev;
    MemConnection* c = nullptr;
    MemChannel* ch = nullptr;
    ASSERT_EQ(VTCMEM_CreateConnection(VTCMEM_SIDE_SEND, 0, io.Fn(), nullptr, &c), rt::kSuccess);
    ASSERT_EQ(VTCMEM_OpenChannel(c, VTCMEM_CHANNEL_MEDIA, cache, 1, 4, nullptr, 0, ev.Fn(), &ch),
              rt::kSuccess);
    ASSERT_EQ(VTCMEM_StartChannel(ch), rt::kSuccess);
    WriteFrame(writer, 1, 100, true);
    Pump();
    ASSERT_TRUE(io.CompleteSend(rt::FromErrno(32)));
    EXPECT_EQ(ev.list, (std::vector<int>{VTCMEM_EVENT_SEND_FAILED}));
    WriteFrame(writer, 2, 100, false);
    Pump();
    EXPECT_TRUE(io.sends.empty());  // nothing more until started again
    MPM_UnregisterSession(writer);
    EXPECT_EQ(VTCMEM_ReleaseConnection(c), rt::kSuccess);
    EXPECT_EQ(mpm_DestroyCache(cache), 0);
}

// A frame of several blocks and an audio entry each leave in one gathered
// write: header and record, then the blocks in order; blocks lying back to
// back in the pool (a fresh pool hands them out in order) go as one piece.
TEST_F(VtcMemTest, AFrameGoesOutInOneWrite) {
    const int cache = MPM_Create_Media_Cache(8, 8);
    const int writer = MPM_RegisterSession(cache, 1, MP_WRITER, 0, 0);
    FakeIo io;
    MemConnection* c = nullptr;
    MemChannel* ch = nullptr;
    ASSERT_EQ(VTCMEM_CreateConnection(VTCMEM_SIDE_SEND, 0, io.Fn(), nullptr, &c), rt::kSuccess);
    ASSERT_EQ(VTCMEM_OpenChannel(c, VTCMEM_CHANNEL_MEDIA, cache, 1, 4, nullptr, 0, {}, &ch), rt::kSuccess);
    ASSERT_EQ(VTCMEM_StartChannel(ch), rt::kSuccess);
    WriteFrame(writer, 1, 5000, true);  // four blocks
    Pump();
    ASSERT_EQ(io.sends.size(), 1u);
    EXPECT_EQ(io.sends[0].length, VTCMEM_HEADER_SIZE + VTCMEM_VIDEO_RECORD_SIZE + 5000);
    ASSERT_EQ(io.sent.size(), 2u);
    EXPECT_EQ(io.sent[0].size(), VTCMEM_HEADER_SIZE + VTCMEM_VIDEO_RECORD_SIZE);
    EXPECT_EQ(io.sent[1], FrameBytes(1, 5000));
    ASSERT_TRUE(io.CompleteSend());
    WriteAudio(writer, 2, 2000);
    Pump();
    ASSERT_EQ(io.sends.size(), 1u);
    EXPECT_EQ(io.sends[0].length, VTCMEM_HEADER_SIZE + VTCMEM_AUDIO_RECORD_SIZE + 2000);
    ASSERT_TRUE(io.CompleteSend());
    EXPECT_EQ(VTCMEM_ChannelSequence(ch), 2);
    MPM_UnregisterSession(writer);
    EXPECT_EQ(VTCMEM_ReleaseConnection(c), rt::kSuccess);
    EXPECT_EQ(mpm_DestroyCache(cache), 0);
}

// A sending media channel over `out` and a started receiving one over `in`,
// each with its cache, a writer on the sending side and a reader on the
// receiving side; Close() gives everything back.
struct ChannelPair {
    int src = 0, dst = 0, writer = 0, reader = 0;
    MemConnection *tx = nullptr, *rx = nullptr;
    MemChannel *sendCh = nullptr, *recvCh = nullptr;

    void Open(FakeIo& out, FakeIo& in, uint16_t ack) {
        src = MPM_Create_Media_Cache(8, 8);
        dst = MPM_Create_Media_Cache(8, 8);
        writer = MPM_RegisterSession(src, 1, MP_WRITER, 0, 0);
        reader = MPM_RegisterSession(dst, 1, MP_READER, 0, 0);
        ASSERT_EQ(VTCMEM_CreateConnection(VTCMEM_SIDE_SEND, ack, out.Fn(), nullptr, &tx), rt::kSuccess);
        ASSERT_EQ(VTCMEM_OpenChannel(tx, VTCMEM_CHANNEL_MEDIA, src, 1, 4, nullptr, 0, {}, &sendCh),
                  rt::kSuccess);
        ASSERT_EQ(VTCMEM_CreateConnection(VTCMEM_SIDE_RECEIVE, ack, in.Fn(), nullptr, &rx), rt::kSuccess);
        ASSERT_EQ(VTCMEM_OpenChannel(rx, VTCMEM_CHANNEL_MEDIA, dst, 1, 4, nullptr, 0, {}, &recvCh),
                  rt::kSuccess);
        ASSERT_EQ(VTCMEM_StartChannel(recvCh), rt::kSuccess);
    }
    void Close() {
        MPM_UnregisterSession(writer);
        MPM_UnregisterSession(reader);
        EXPECT_EQ(VTCMEM_ReleaseConnection(tx), rt::kSuccess);
        EXPECT_EQ(VTCMEM_ReleaseConnection(rx), rt::kSuccess);
        EXPECT_EQ(mpm_DestroyCache(src), 0);
        EXPECT_EQ(mpm_DestroyCache(dst), 0);
    }
};

// Without acknowledgements a frame and the audio entries that are ready
// leave in one write, each with its own sequence number; the receiving end
// takes every unit from reads that bring several units at once.
TEST_F(VtcMemTest, ReadyUnitsLeaveTogetherAndArriveFromOneRead) {
    FakeIo out, in;
    ChannelPair p;
    ASSERT_NO_FATAL_FAILURE(p.Open(out, in, 0));
    const int writer = p.writer, reader = p.reader;
    MemChannel* sendCh = p.sendCh;
    WriteFrame(writer, 1, 5000, true);
    WriteAudio(writer, 2, 700);
    WriteAudio(writer, 3, 90);
    WriteFrame(writer, 4, 300, false);
    ASSERT_EQ(VTCMEM_StartChannel(sendCh), rt::kSuccess);
    Pump();
    // The sending channel holds every unit of the batch until its write is
    // done: all four go together.
    std::vector<std::size_t> writes;
    for (int i = 0; i < 10 && !out.sends.empty(); ++i) {
        writes.push_back(out.sends[0].length);
        ASSERT_TRUE(out.CompleteSend());
        Pump();
    }
    const std::size_t videoHead = VTCMEM_HEADER_SIZE + VTCMEM_VIDEO_RECORD_SIZE;
    const std::size_t audioHead = VTCMEM_HEADER_SIZE + VTCMEM_AUDIO_RECORD_SIZE;
    EXPECT_EQ(writes, (std::vector<std::size_t>{videoHead + 5000 + audioHead + 700 + audioHead + 90 +
                                                videoHead + 300}));
    EXPECT_EQ(VTCMEM_ChannelSequence(sendCh), 4);
    Bytes wire;
    std::vector<uint16_t> seqs;
    for (const Bytes& piece : out.sent) {
        if (piece.size() == videoHead || piece.size() == audioHead)
            seqs.push_back(uint16_t(piece[4] << 8 | piece[5]));
        wire.insert(wire.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(seqs, (std::vector<uint16_t>{0, 1, 2, 3}));

    in.Feed(wire);  // each read brings as much as it may
    Pump();
    EXPECT_EQ(in.fails, 0);
    Frame f;
    ASSERT_TRUE(ReadFrame(reader, f));
    EXPECT_EQ(f.bytes, FrameBytes(1, 5000));
    ASSERT_TRUE(ReadFrame(reader, f));
    EXPECT_EQ(f.bytes, FrameBytes(4, 300));
    Bytes audio;
    uint32_t word1 = 0;
    ASSERT_TRUE(ReadAudio(reader, audio, &word1));
    EXPECT_EQ(audio.size(), 700u);
    ASSERT_TRUE(ReadAudio(reader, audio, &word1));
    EXPECT_EQ(audio.size(), 90u);
    EXPECT_EQ(word1, 31u);
    EXPECT_TRUE(in.AwaitsHeader());
    p.Close();
}

// With acknowledgements a unit, and an acknowledgement, that the link takes
// at once are done within the call: the sender still waits for the answer
// before its next unit, and the answer lets the next frame out at once.
TEST_F(VtcMemTest, AcknowledgedUnitsTakenAtOnceStillWaitForTheirAnswer) {
    FakeIo out, in;
    out.takeNow = in.takeNow = true;
    ChannelPair p;
    ASSERT_NO_FATAL_FAILURE(p.Open(out, in, 1));
    const int writer = p.writer, reader = p.reader;
    MemChannel* sendCh = p.sendCh;
    WriteFrame(writer, 1, 5000, true);
    WriteFrame(writer, 2, 3300, false);
    ASSERT_EQ(VTCMEM_StartChannel(sendCh), rt::kSuccess);
    // Takes what the sender wrote so far as one stream.
    auto take = [](FakeIo& io) {
        Bytes wire;
        for (const Bytes& piece : io.sent) wire.insert(wire.end(), piece.begin(), piece.end());
        io.sent.clear();
        return wire;
    };
    const std::size_t videoHead = VTCMEM_HEADER_SIZE + VTCMEM_VIDEO_RECORD_SIZE;
    Pump();
    Pump();
    Bytes unit = take(out);
    ASSERT_EQ(unit.size(), videoHead + 5000);  // the first frame only: the second waits
    EXPECT_TRUE(out.sends.empty());
    EXPECT_EQ(VTCMEM_ChannelSequence(sendCh), 0);
    for (uint16_t seq = 0; seq < 2; ++seq) {
        SCOPED_TRACE(seq);
        EXPECT_EQ(unit[4] << 8 | unit[5], seq);
        in.Feed(unit);
        EXPECT_TRUE(in.sends.empty());
        EXPECT_EQ(take(in), UnitHeader(4, seq, VTCMEM_KIND_ACK, 0));
        EXPECT_TRUE(in.AwaitsHeader());
        out.Feed(UnitHeader(4, seq, VTCMEM_KIND_ACK, 0));  // the next frame leaves at once
        EXPECT_EQ(VTCMEM_ChannelSequence(sendCh), seq + 1);
        unit = take(out);
        ASSERT_EQ(unit.size(), seq == 0 ? videoHead + 3300 : 0u);
    }
    Frame f;
    ASSERT_TRUE(ReadFrame(reader, f));
    EXPECT_EQ(f.bytes, FrameBytes(1, 5000));
    ASSERT_TRUE(ReadFrame(reader, f));
    EXPECT_EQ(f.bytes, FrameBytes(2, 3300));
    EXPECT_EQ(in.fails + out.fails, 0);
    p.Close();
}

TEST_F(VtcMemTest, WriterPriorityChannelCatchesUpToTheNextKeyFrame) {
    const int cache = MPM_Create_Media_Cache(16, 16);
    const int writer = MPM_RegisterSession(cache, 2, MP_WRITER, 0, 0);
    FakeIo io;
    MemConnection* c = nullptr;
    MemChannel* ch = nullptr;
    ASSERT_EQ(VTCMEM_CreateConnection(VTCMEM_SIDE_SEND, 0, io.Fn(), nullptr, &c), rt::kSuccess);
    ASSERT_EQ(VTCMEM_OpenChannel(c, VTCMEM_CHANNEL_MEDIA, cache, 2, 4, nullptr, 0, {}, &ch), rt::kSuccess);
    ASSERT_EQ(VTCMEM_StartChannel(ch), rt::kSuccess);
    Pump();
    // Frames 1 (key) to 7, then 8 (key) and 9, all waiting before the first send ends.
    WriteFrame(writer, 1, 10, true);
    Pump();
    for (uint8_t t = 2; t <= 7; ++t) WriteFrame(writer, t, 10, false);
    WriteFrame(writer, 8, 10, true);
    WriteFrame(writer, 9, 10, false);
    for (int i = 0; i < 100 && io.CompleteSend(); ++i) Pump();
    std::vector<uint8_t> tags;
    for (const Bytes& b : io.sent)
        if (b.size() == VTCMEM_HEADER_SIZE + VTCMEM_VIDEO_RECORD_SIZE)
            tags.push_back(uint8_t(VtcMemGetVideoRecord(b.data() + VTCMEM_HEADER_SIZE).words[0] / 100));
    // 1 is sent alone; behind 2 a key frame waits: 2, 3 and 4 still go, 5 to 7 are skipped.
    EXPECT_EQ(tags, (std::vector<uint8_t>{1, 2, 3, 4, 8, 9}));
    MPM_UnregisterSession(writer);
    EXPECT_EQ(VTCMEM_ReleaseConnection(c), rt::kSuccess);
    EXPECT_EQ(mpm_DestroyCache(cache), 0);
}

// ---------------------------------------------------------------- over a loopback connection

class VtcMemLoopbackTest : public VtcMemTest, public ::testing::WithParamInterface<uint16_t> {
protected:
    void Connect() {
        listener_ = std::make_unique<rt::TcpListener>(*loop_);
        ASSERT_EQ(listener_->Listen("127.0.0.1", 0), rt::kSuccess);
        a_ = std::make_unique<rt::TcpSocket>(*loop_);
        b_ = std::make_unique<rt::TcpSocket>(*loop_);
        int done = 0;
        listener_->Accept(*b_, [&](rt::Status st, std::size_t) { done += st == rt::kSuccess; });
        a_->Connect({"127.0.0.1", listener_->Port()},
                    [&](rt::Status st, std::size_t) { done += st == rt::kSuccess; });
        for (int i = 0; i < 2000 && done < 2; ++i) loop_->Poll(1ms);
        ASSERT_EQ(done, 2);
        ioA_ = std::make_unique<MemSocketIo>(*loop_, a_.get(), [this] { ++failed_; });
        ioB_ = std::make_unique<MemSocketIo>(*loop_, b_.get(), [this] { ++failed_; });
    }
    void Close() {
        if (ioA_) ioA_->Detach();
        if (ioB_) ioB_->Detach();
        a_.reset();
        b_.reset();
        listener_.reset();
    }
    // Writes the bytes into socket a_ as a peer of our own would (what the
    // socket does not take at once goes once the loop has read some).
    bool WriteRaw(const uint8_t* data, std::size_t length) {
        for (int i = 0; i < 3000 && length > 0; ++i) {
            std::size_t sent = 0;
            if (a_->SendGatheredNow({{data, length}}, sent) != rt::kSuccess) return false;
            data += sent;
            length -= sent;
            if (length > 0) loop_->Poll(1ms);
        }
        return length == 0;
    }
    template <class Pred>
    bool RunUntil(Pred p) {
        for (int i = 0; i < 3000; ++i) {
            if (p()) return true;
            loop_->Poll(1ms);
            DrainMessages();
        }
        return p();
    }

    // Two media caches joined by a sending and a receiving channel (number
    // 7), both opened, neither started.
    void OpenMedia(uint16_t ack, int nodes) {
        Connect();
        src_ = MPM_Create_Media_Cache(nodes, nodes);
        dst_ = MPM_Create_Media_Cache(nodes, nodes);
        writer_ = MPM_RegisterSession(src_, 1, MP_WRITER, 0, 0);
        reader_ = MPM_RegisterSession(dst_, 1, MP_READER, 0, 0);
        ASSERT_EQ(VTCMEM_CreateConnection(VTCMEM_SIDE_SEND, ack, ioA_->Fn(), nullptr, &send_), rt::kSuccess);
        ASSERT_EQ(VTCMEM_CreateConnection(VTCMEM_SIDE_RECEIVE, ack, ioB_->Fn(), nullptr, &recv_),
                  rt::kSuccess);
        ASSERT_EQ(VTCMEM_OpenChannel(recv_, VTCMEM_CHANNEL_MEDIA, dst_, 1, 7, nullptr, 0, {}, &in_),
                  rt::kSuccess);
        ASSERT_EQ(VTCMEM_OpenChannel(send_, VTCMEM_CHANNEL_MEDIA, src_, 1, 7, nullptr, 0, {}, &out_),
                  rt::kSuccess);
    }
    // A receiving connection on socket b_ with a media channel (number 7)
    // into a cache of its own, started; the other end, a_, is the test's own
    // peer writing raw bytes (WriteRaw).
    void OpenRawReceiving() {
        MPM_GetPoolCounts(&poolsBefore_);
        Connect();
        ASSERT_FALSE(HasFatalFailure());
        failed_ = 0;
        dst_ = MPM_Create_Media_Cache(16, 16);
        reader_ = MPM_RegisterSession(dst_, 1, MP_READER, 0, 0);
        ASSERT_EQ(VTCMEM_CreateConnection(VTCMEM_SIDE_RECEIVE, GetParam(), ioB_->Fn(), nullptr, &recv_),
                  rt::kSuccess);
        ASSERT_EQ(VTCMEM_OpenChannel(recv_, VTCMEM_CHANNEL_MEDIA, dst_, 1, 7, nullptr, 0, {}, &in_),
                  rt::kSuccess);
        ASSERT_EQ(VTCMEM_StartChannel(in_), rt::kSuccess);
    }
    // Ends it: every frame record and block it took is back in the pools.
    void CloseRawReceiving() {
        EXPECT_EQ(VTCMEM_ReleaseConnection(recv_), rt::kSuccess);
        Close();
        MPM_UnregisterSession(reader_);
        EXPECT_EQ(mpm_DestroyCache(dst_), 0);
        MPM_PoolCounts after{};
        MPM_GetPoolCounts(&after);
        EXPECT_EQ(after.videoFree, poolsBefore_.videoFree);
        EXPECT_EQ(after.framesFree, poolsBefore_.framesFree);
    }
    void CloseMedia() {
        EXPECT_EQ(VTCMEM_ReleaseConnection(send_), rt::kSuccess);
        EXPECT_EQ(VTCMEM_ReleaseConnection(recv_), rt::kSuccess);
        Close();
        MPM_UnregisterSession(writer_);
        MPM_UnregisterSession(reader_);
        EXPECT_EQ(mpm_DestroyCache(src_), 0);
        EXPECT_EQ(mpm_DestroyCache(dst_), 0);
    }

    std::unique_ptr<rt::TcpListener> listener_;
    std::unique_ptr<rt::TcpSocket> a_, b_;
    std::unique_ptr<MemSocketIo> ioA_, ioB_;
    int failed_ = 0;
    int src_ = 0, dst_ = 0, writer_ = 0, reader_ = 0;
    MPM_PoolCounts poolsBefore_{};
    MemConnection *send_ = nullptr, *recv_ = nullptr;
    MemChannel *out_ = nullptr, *in_ = nullptr;
};

TEST_P(VtcMemLoopbackTest, FramesAndAudioArriveInTheOtherCache) {
    OpenMedia(GetParam(), 32);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(VTCMEM_StartChannel(in_), rt::kSuccess);
    const int writer = writer_, reader = reader_;
    MemChannel* out = out_;

    // Nothing goes out before the first key frame.
    WriteFrame(writer, 1, 3000, false);
    WriteAudio(writer, 2, 0);  // an empty entry is never sent
    ASSERT_EQ(VTCMEM_StartChannel(out), rt::kSuccess);
    Frame f;
    Bytes audio;
    uint32_t word = 0;
    for (int i = 0; i < 50; ++i) {
        loop_->Poll(1ms);
        DrainMessages();
    }
    EXPECT_FALSE(ReadFrame(reader, f));
    EXPECT_FALSE(ReadAudio(reader, audio, &word));

    WriteFrame(writer, 3, 5000, true);  // four blocks
    WriteAudio(writer, 4, 320);
    WriteFrame(writer, 5, 1600, false);
    WriteAudio(writer, 6, 2000);

    std::vector<Frame> frames;
    std::vector<Bytes> audios;
    ASSERT_TRUE(RunUntil([&] {
        while (ReadFrame(reader, f)) frames.push_back(f);
        while (ReadAudio(reader, audio, &word)) audios.push_back(audio);
        return frames.size() >= 2 && audios.size() >= 2;
    }));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].bytes, FrameBytes(3, 5000));
    EXPECT_EQ(frames[0].blocks, 4u);
    EXPECT_EQ(frames[0].type, MPM_KEY_FRAME);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(frames[0].words[i], 300u + i);
    EXPECT_EQ(frames[0].blockWord, 7003u);
    EXPECT_TRUE(frames[0].lastMarked);
    EXPECT_EQ(frames[1].bytes, FrameBytes(5, 1600));
    EXPECT_EQ(frames[1].type, 0);
    ASSERT_EQ(audios.size(), 2u);
    EXPECT_EQ(audios[0].size(), 320u);
    EXPECT_EQ(audios[1].size(), 2000u);
    EXPECT_EQ(audios[1][5], uint8_t(6 ^ 5));
    EXPECT_EQ(word, 61u);
    EXPECT_TRUE(RunUntil([&] { return VTCMEM_ChannelSequence(out) == 4; }));
    EXPECT_EQ(failed_, 0);
    CloseMedia();
}

// The receiving end is opened but not yet started (its start request may
// still be on the control link) when the first key frame comes: it is
// received, and with acknowledgements the sender hears so and goes on.
TEST_P(VtcMemLoopbackTest, AnOpenedChannelReceivesBeforeItIsStarted) {
    OpenMedia(GetParam(), 8);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(VTCMEM_StartChannel(out_), rt::kSuccess);
    WriteFrame(writer_, 3, 2000, true);
    WriteFrame(writer_, 4, 700, false);

    std::vector<Frame> frames;
    Frame f;
    ASSERT_TRUE(RunUntil([&] {
        while (ReadFrame(reader_, f)) frames.push_back(f);
        return frames.size() == 2 && VTCMEM_ChannelSequence(out_) == 2;
    }));
    EXPECT_EQ(frames[0].bytes, FrameBytes(3, 2000));
    EXPECT_EQ(frames[1].bytes, FrameBytes(4, 700));
    EXPECT_EQ(failed_, 0);
    CloseMedia();
}

// Many frames written at once (more than the pump sends before it yields,
// one needing more blocks than a scattered read had rooms for) arrive whole
// and in order.
TEST_P(VtcMemLoopbackTest, AStreamOfFramesArrivesWholeAndInOrder) {
    OpenMedia(GetParam(), 40);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(VTCMEM_StartChannel(in_), rt::kSuccess);
    ASSERT_EQ(VTCMEM_StartChannel(out_), rt::kSuccess);
    std::vector<uint32_t> sizes;
    for (uint8_t t = 1; t <= 36; ++t)
        sizes.push_back(t == 20 ? 70 * MPM_VIDEO_BLOCK_BYTES - 5 : 1000u + 97u * t);
    for (std::size_t i = 0; i < sizes.size(); ++i) WriteFrame(writer_, uint8_t(i + 1), sizes[i], i == 0);
    std::vector<Frame> frames;
    Frame f;
    ASSERT_TRUE(RunUntil([&] {
        while (ReadFrame(reader_, f)) frames.push_back(f);
        return frames.size() == sizes.size();
    }));
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(frames[i].bytes, FrameBytes(uint8_t(i + 1), sizes[i])) << i;
        EXPECT_TRUE(frames[i].lastMarked) << i;
    }
    EXPECT_TRUE(RunUntil([&] { return VTCMEM_ChannelSequence(out_) == sizes.size(); }));
    EXPECT_EQ(failed_, 0);
    CloseMedia();
}

// A video unit of channel 7 as a peer of our own puts it on the wire:
// header, record (its words and block word follow from the tag, as
// WriteFrame's do) and the frame's bytes. Returns where the unit starts.
std::size_t AppendVideoUnit(Bytes& wire, uint8_t tag, uint32_t size, bool key) {
    MemVideoRecord rec{};
    for (int i = 0; i < 6; ++i) rec.words[i] = tag * 100u + i;
    rec.laterWords[0] = tag * 100u + 6;
    rec.laterWords[1] = tag * 100u + 7;
    rec.firstBlockWord = 7000u + tag;
    rec.totalBytes = size;
    rec.frameType = key ? MPM_KEY_FRAME : 0;
    const std::size_t at = wire.size();
    wire.resize(at + VTCMEM_HEADER_SIZE + VTCMEM_VIDEO_RECORD_SIZE);
    VtcMemPutHeader(wire.data() + at, 7, tag, VTCMEM_KIND_VIDEO, VTCMEM_VIDEO_RECORD_SIZE);
    VtcMemPutVideoRecord(wire.data() + at + VTCMEM_HEADER_SIZE, rec);
    const Bytes body = FrameBytes(tag, size);
    wire.insert(wire.end(), body.begin(), body.end());
    return at;
}

// A peer of our own writes a stream of video units straight into the
// socket, cut wherever the table says, each piece read before the next is
// written: the receiving end meets its pieces in whatever reads TCP makes
// of them (a byte a read, a head split between reads, a body over many,
// several units in one), and every frame arrives whole, in order, with its
// stamps and kind.
TEST_P(VtcMemLoopbackTest, FramesArriveWholeWhereverTheStreamIsCut) {
    struct Unit {
        uint8_t tag;
        uint32_t size;
    };
    // Small and big units (a big one's body is read straight into its
    // blocks, small ones share reads), one exactly a block, one of a byte.
    const Unit units[] = {{1, 300}, {2, MPM_VIDEO_BLOCK_BYTES}, {3, 20000}, {4, 1}, {5, 50007}, {6, 700}};
    constexpr std::size_t kHead = VTCMEM_HEADER_SIZE + VTCMEM_VIDEO_RECORD_SIZE;
    Bytes wire;
    std::vector<std::size_t> ends;  // where each unit ends on the wire
    for (const Unit& u : units) {
        AppendVideoUnit(wire, u.tag, u.size, u.tag == 1);
        ends.push_back(wire.size());
    }
    auto every = [&](std::size_t step) {
        std::vector<std::size_t> cuts;
        for (std::size_t at = step; at < wire.size(); at += step) cuts.push_back(at);
        return cuts;
    };
    std::vector<std::size_t> aroundEnds;  // each unit's end and a byte either side
    for (std::size_t e : ends)
        for (std::size_t at : {e - 1, e, e + 1})
            if (at < wire.size()) aroundEnds.push_back(at);
    struct Case {
        const char* name;
        std::vector<std::size_t> cuts;  // offsets where a write ends, rising
    };
    const Case cases[] = {
        {"all at once", {}},
        {"a byte at a time", every(1)},
        {"every 1000 bytes", every(1000)},
        {"inside the first header, inside its record, at its head's end",
         {5, VTCMEM_HEADER_SIZE + 20, kHead, kHead + 1}},
        {"at each unit's end and a byte either side", aroundEnds},
        {"the heads behind the big units split", {ends[2] + 3, ends[2] + 30, ends[4] + 11, ends[4] + 12}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_NO_FATAL_FAILURE(OpenRawReceiving());
        ASSERT_EQ(a_->SetNoDelay(true), rt::kSuccess);
        std::size_t from = 0;
        std::vector<std::size_t> cuts = k.cuts;
        cuts.push_back(wire.size());
        for (std::size_t to : cuts) {
            ASSERT_TRUE(WriteRaw(wire.data() + from, to - from));
            from = to;
            for (int i = 0; i < 3; ++i) loop_->Poll(0us);
        }
        std::vector<Frame> frames;
        Frame f;
        ASSERT_TRUE(RunUntil([&] {
            while (ReadFrame(reader_, f)) frames.push_back(f);
            return frames.size() == std::size(units);
        }));
        for (std::size_t i = 0; i < std::size(units); ++i) {
            const Unit& u = units[i];
            SCOPED_TRACE(int(u.tag));
            EXPECT_EQ(frames[i].bytes, FrameBytes(u.tag, u.size));
            EXPECT_EQ(frames[i].type, u.tag == 1 ? MPM_KEY_FRAME : 0);
            for (int w = 0; w < 8; ++w) EXPECT_EQ(frames[i].words[w], u.tag * 100u + w);
            EXPECT_EQ(frames[i].blockWord, 7000u + u.tag);
            EXPECT_TRUE(frames[i].lastMarked);
        }
        EXPECT_EQ(failed_, 0);
        CloseRawReceiving();
    }
}

// The peer goes away in the middle of a frame (its head read, part of its
// body, or only part of its head): the frames before it arrive, the
// connection ends, and the half-received frame's record and blocks go back.
TEST_P(VtcMemLoopbackTest, APeerClosingMidFrameEndsTheConnectionAndGivesTheFrameBack) {
    constexpr std::size_t kHead = VTCMEM_HEADER_SIZE + VTCMEM_VIDEO_RECORD_SIZE;
    const uint32_t sizes[] = {900, 30000, 30000};
    Bytes wire;
    std::vector<std::size_t> starts;
    for (uint8_t i = 0; i < 3; ++i) starts.push_back(AppendVideoUnit(wire, uint8_t(i + 1), sizes[i], i == 0));
    for (const std::size_t cut :
         {starts[2] + kHead + 5000, starts[2] + kHead, starts[2] + 7, starts[1] + 20000}) {
        SCOPED_TRACE(cut);
        ASSERT_NO_FATAL_FAILURE(OpenRawReceiving());
        ASSERT_TRUE(WriteRaw(wire.data(), cut));
        a_->Close();
        ASSERT_TRUE(RunUntil([&] { return failed_ > 0; }));
        std::vector<Frame> frames;
        Frame f;
        while (ReadFrame(reader_, f)) frames.push_back(f);
        const std::size_t whole = cut >= starts[2] ? 2 : 1;
        ASSERT_EQ(frames.size(), whole);
        for (std::size_t i = 0; i < whole; ++i)
            EXPECT_EQ(frames[i].bytes, FrameBytes(uint8_t(i + 1), sizes[i]));
        CloseRawReceiving();
    }
}

INSTANTIATE_TEST_SUITE_P(AckModes, VtcMemLoopbackTest, ::testing::Values(uint16_t(0), uint16_t(1)));

}  // namespace

namespace {

TEST(WakeupPair, ADatagramWakesThePoll) {
    rt::IoLoop loop;
    WakeupPair* pair = nullptr;
    ASSERT_EQ(VTCMEM_CreateWakeupPair(&loop, &pair), 0);
    loop.Poll(std::chrono::microseconds(0));
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(VTCMEM_Wake(pair), 0);
        // Returns on the datagram, long before the bound.
        EXPECT_GE(loop.Poll(std::chrono::seconds(30)), 1);
    }
    EXPECT_EQ(VTCMEM_DestroyWakeupPair(pair), 0);
    EXPECT_EQ(VTCMEM_CreateWakeupPair(nullptr, &pair), -1);
}

}  // namespace
