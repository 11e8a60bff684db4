#include "platform/rt/IoLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/rt/Thread.h"

using namespace std::chrono_literals;

namespace {

// Polls until `done` holds; a bounded number of rounds so a fault fails
// instead of hanging.
template <class Pred>
bool PollUntil(rt::IoLoop& loop, Pred done) {
    for (int i = 0; i < 2000 && !done(); ++i) loop.Poll(5ms);
    return done();
}

TEST(IoLoopTimers, FireOnTheInjectedClockInDeadlineOrder) {
    rt::ManualClock clock;
    rt::IoLoop loop(&clock);
    std::vector<int> fired;
    loop.Schedule(100ms, [&] { fired.push_back(100); });
    const auto cancelled = loop.Schedule(60ms, [&] { fired.push_back(60); });
    loop.Schedule(50ms, [&] { fired.push_back(50); });
    loop.Schedule(50ms, [&] { fired.push_back(51); });  // same deadline: scheduling order

    loop.Poll(0us);
    EXPECT_TRUE(fired.empty());
    clock.Advance(50ms);
    loop.Poll(0us);
    EXPECT_EQ(fired, (std::vector<int>{50, 51}));

    EXPECT_TRUE(loop.Cancel(cancelled));
    EXPECT_FALSE(loop.Cancel(cancelled));
    clock.Advance(49ms);
    loop.Poll(0us);
    EXPECT_EQ(fired.size(), 2u);
    clock.Advance(1ms);
    loop.Poll(0us);
    EXPECT_EQ(fired, (std::vector<int>{50, 51, 100}));
    EXPECT_EQ(loop.PendingTimers(), 0u);
}

TEST(IoLoopTimers, ACallbackMayScheduleAndCancel) {
    rt::ManualClock clock;
    rt::IoLoop loop(&clock);
    int keepAlives = 0;
    rt::IoLoop::TimerId other = loop.Schedule(250ms, [] { FAIL() << "cancelled timer ran"; });
    std::function<void()> keepAlive = [&] {
        ++keepAlives;
        loop.Cancel(other);
        if (keepAlives < 3) loop.Schedule(100ms, keepAlive);
    };
    loop.Schedule(100ms, keepAlive);
    for (int i = 0; i < 5; ++i) {
        clock.Advance(100ms);
        loop.Poll(0us);
    }
    EXPECT_EQ(keepAlives, 3);
}

TEST(IoLoop, WakeAndPostReachAPollThatWaits) {
    rt::IoLoop loop;
    bool posted = false;
    rt::Thread other("waker", [&] {
        std::this_thread::sleep_for(10ms);
        loop.Post([&] { posted = true; });
    });
    ASSERT_TRUE(PollUntil(loop, [&] { return posted; }));
    other.Join();

    rt::Thread waker("waker", [&] { loop.Wake(); });
    EXPECT_GE(loop.Poll(30s), 1);  // returns on the wake-up, not after 30 s
    waker.Join();
}

// A posted call reused from another thread runs once a post, posted again
// while pending runs for each post, and may be destroyed, its post still
// pending, before the loop that holds that post.
TEST(IoLoop, APostedCallRunsOnceForEveryPost) {
    rt::IoLoop loop;
    std::atomic<int> ran{0};
    rt::PostedCall call([&] { ran.fetch_add(1); });
    constexpr int kPosts = 200;
    rt::Thread poster("poster", [&] {
        for (int i = 0; i < kPosts; ++i) {
            while (ran.load() != i) std::this_thread::yield();
            loop.Post(call);
        }
    });
    ASSERT_TRUE(PollUntil(loop, [&] { return ran.load() == kPosts; }));
    poster.Join();

    loop.Post(call);
    loop.Post(call);
    ASSERT_TRUE(PollUntil(loop, [&] { return ran.load() == kPosts + 2; }));
    EXPECT_EQ(loop.Poll(0ms), 0);

    auto pendingLoop = std::make_unique<rt::IoLoop>();
    {
        rt::PostedCall gone([] {});
        pendingLoop->Post(gone);
        pendingLoop->Post(gone);
    }
    pendingLoop.reset();
}

// A loop that waits long for a timer on a manual clock runs it as soon as a
// step of the clock makes it due, not when its wait runs out.
TEST(IoLoopTimers, AStepOfTheClockWakesALoopWaitingForATimer) {
    rt::ManualClock clock;
    rt::IoLoop loop(&clock);
    std::atomic<bool> fired{false};
    loop.Schedule(10s, [&] { fired = true; });
    rt::Thread poller("poller", [&] {
        for (int i = 0; i < 3 && !fired; ++i) loop.Poll(30s);
    });
    std::this_thread::sleep_for(20ms);  // let the poll start its wait (the test passes either way)
    clock.Advance(10s);
    // The poll would otherwise sleep the 10 s the timer was due in.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!fired && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(fired);
    loop.Wake();
    poller.Join();
}

class TcpLoopback : public ::testing::Test {
protected:
    rt::IoLoop loop;
    rt::TcpListener listener{loop};
    rt::TcpSocket server{loop};
    rt::TcpSocket client{loop};

    void Connect() {
        ASSERT_EQ(listener.Listen("127.0.0.1", 0), rt::kSuccess);
        ASSERT_NE(listener.Port(), 0);
        rt::Status accepted = -1, connected = -1;
        listener.Accept(server, [&](rt::Status st, std::size_t) { accepted = st; });
        client.Connect({"127.0.0.1", listener.Port()}, [&](rt::Status st, std::size_t) { connected = st; });
        ASSERT_TRUE(PollUntil(loop, [&] { return accepted != -1 && connected != -1; }));
        ASSERT_EQ(accepted, rt::kSuccess);
        ASSERT_EQ(connected, rt::kSuccess);
    }
};

TEST_F(TcpLoopback, ExchangesDataBothWaysAndReportsThePeerClosing) {
    Connect();
    EXPECT_EQ(client.Remote().port, listener.Port());
    EXPECT_EQ(server.Remote().port, client.Local().port);
    EXPECT_EQ(client.SetNoDelay(true), rt::kSuccess);
    EXPECT_EQ(server.SetKeepAlive(true, 10000ms, 5000ms), rt::kSuccess);

    const std::string request = "GET /camstatus.cgi HTTP/1.1\r\n\r\n";
    char buf[256];
    std::size_t got = 0;
    rt::Status sent = -1, received = -1;
    client.Send(request.data(), request.size(), [&](rt::Status st, std::size_t n) {
        sent = st;
        EXPECT_EQ(n, request.size());
    });
    server.Receive(buf, sizeof buf, [&](rt::Status st, std::size_t n) {
        received = st;
        got = n;
    });
    ASSERT_TRUE(PollUntil(loop, [&] { return sent != -1 && received != -1 && got == request.size(); }));
    EXPECT_EQ(std::string(buf, got), request);

    const std::string reply = "HTTP/1.1 200 OK\r\n\r\n";
    received = -1;
    server.Send(reply.data(), reply.size(), [](rt::Status, std::size_t) {});
    client.Receive(buf, sizeof buf, [&](rt::Status st, std::size_t n) {
        received = st;
        got = n;
    });
    ASSERT_TRUE(PollUntil(loop, [&] { return received != -1; }));
    EXPECT_EQ(std::string(buf, got), reply);

    received = -1;
    server.Receive(buf, sizeof buf, [&](rt::Status st, std::size_t) { received = st; });
    client.Close();
    ASSERT_TRUE(PollUntil(loop, [&] { return received != -1; }));
    EXPECT_EQ(received, rt::kEndOfFile);
}

// More pieces than one system call takes and more bytes than the socket
// holds: what a write takes at once is a prefix, the gathered write sends
// the rest once the peer reads, and scattered reads into many rooms bring
// every byte in order. Pieces and rooms that lie back to back in memory are
// joined into one; with a gap between them each stays its own.
TEST_F(TcpLoopback, GatheredWritesAndScatteredReadsOfManyPiecesKeepEveryByte) {
    Connect();
    constexpr std::size_t kPieces = 3000, kPieceBytes = 1500;
    std::vector<uint8_t> data(kPieces * kPieceBytes);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + i / 251);
    for (const std::size_t gap : {0u, 1u}) {
        SCOPED_TRACE(gap);
        // The pieces in memory, `gap` bytes apart.
        std::vector<uint8_t> source(kPieces * (kPieceBytes + gap));
        std::vector<rt::TcpSocket::Piece> pieces;
        for (std::size_t i = 0; i < kPieces; ++i) {
            uint8_t* at = source.data() + i * (kPieceBytes + gap);
            std::memcpy(at, data.data() + i * kPieceBytes, kPieceBytes);
            pieces.push_back({at, kPieceBytes});
        }

        std::size_t now = 0;
        ASSERT_EQ(client.SendGatheredNow(pieces, now), rt::kSuccess);
        ASSERT_GT(now, 0u);
        ASSERT_LE(now, data.size());
        std::size_t rest = 0;
        rt::Status sent = -1;
        client.SendGathered({{data.data() + now, data.size() - now}}, [&](rt::Status st, std::size_t n) {
            sent = st;
            rest = n;
        });

        // Rooms of 997 bytes, `gap` bytes apart.
        constexpr std::size_t kRoom = 997;
        const std::size_t roomCount = (data.size() + kRoom - 1) / kRoom;
        std::vector<uint8_t> spread(roomCount * (kRoom + gap));
        std::size_t at = 0;
        bool reading = false;
        rt::Status failed = rt::kSuccess;
        ASSERT_TRUE(PollUntil(loop, [&] {
            if (!reading && at < data.size() && failed == rt::kSuccess) {
                // 100 rooms at most: more than asio would take at once.
                std::vector<rt::TcpSocket::Room> rooms;
                for (std::size_t r = at; r < data.size() && rooms.size() < 100;) {
                    const std::size_t index = r / kRoom, within = r % kRoom;
                    const std::size_t n = std::min(kRoom - within, data.size() - r);
                    rooms.push_back({spread.data() + index * (kRoom + gap) + within, n});
                    r += n;
                }
                reading = true;
                server.ReceiveScattered(rooms, [&](rt::Status st, std::size_t n) {
                    reading = false;
                    if (st != rt::kSuccess) failed = st;
                    at += n;
                });
            }
            return (at == data.size() && sent != -1) || failed != rt::kSuccess;
        }));
        EXPECT_EQ(failed, rt::kSuccess);
        EXPECT_EQ(sent, rt::kSuccess);
        EXPECT_EQ(rest, data.size() - now);
        std::vector<uint8_t> got;
        for (std::size_t r = 0; r < roomCount; ++r) {
            const uint8_t* room = spread.data() + r * (kRoom + gap);
            got.insert(got.end(), room, room + std::min(kRoom, data.size() - r * kRoom));
        }
        EXPECT_TRUE(got == data);
    }
}

// A scattered read posted before anything arrived waits for the bytes and
// fills its rooms in order, whether the socket library takes all the rooms
// at once (a few) or not (many); closing the socket under such a read
// reports it cancelled.
TEST_F(TcpLoopback, ScatteredReadsWaitingForBytesFillTheirRoomsInOrder) {
    Connect();
    for (const std::size_t roomCount : {3u, 150u}) {
        SCOPED_TRACE(roomCount);
        std::vector<uint8_t> data(roomCount * 10);
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 13 + roomCount);
        // Rooms a byte apart, so that none is joined to the next.
        std::vector<uint8_t> spread(roomCount * 11, 0);
        std::vector<rt::TcpSocket::Room> rooms;
        for (std::size_t r = 0; r < roomCount; ++r) rooms.push_back({spread.data() + r * 11, 10});
        std::size_t at = 0;
        rt::Status st = -1;
        server.ReceiveScattered(rooms, [&](rt::Status s, std::size_t n) {
            st = s;
            at = n;
        });
        for (int i = 0; i < 3; ++i) loop.Poll(0ms);
        ASSERT_EQ(st, -1);  // nothing arrived: the read waits
        rt::Status sent = -1;
        client.Send(data.data(), data.size(), [&](rt::Status s, std::size_t) { sent = s; });
        ASSERT_TRUE(PollUntil(loop, [&] { return st != -1 && sent != -1; }));
        ASSERT_EQ(st, rt::kSuccess);
        ASSERT_GT(at, 0u);
        std::vector<uint8_t> got;
        for (std::size_t i = 0; i < at; ++i) got.push_back(spread[i / 10 * 11 + i % 10]);
        // The rest of the bytes follow.
        got.resize(data.size());
        while (at < data.size()) {
            const std::size_t before = at;
            st = -1;
            server.ReceiveScattered({{got.data() + at, data.size() - at}}, [&](rt::Status s, std::size_t n) {
                st = s;
                at += n;
            });
            ASSERT_TRUE(PollUntil(loop, [&] { return st != -1; }));
            ASSERT_EQ(st, rt::kSuccess);
            ASSERT_GT(at, before);
        }
        EXPECT_TRUE(got == data);
    }
    uint8_t room[8];
    rt::Status st = -1;
    server.ReceiveScattered({{room, sizeof room}}, [&](rt::Status s, std::size_t) { st = s; });
    loop.Poll(0ms);
    server.Close();
    ASSERT_TRUE(PollUntil(loop, [&] { return st != -1; }));
    EXPECT_EQ(st, rt::kCancelled);
}

TEST_F(TcpLoopback, ClosingWithAPendingReceiveReportsCancelled) {
    Connect();
    char buf[16];
    rt::Status received = -1;
    client.Receive(buf, sizeof buf, [&](rt::Status st, std::size_t) { received = st; });
    loop.Poll(0us);
    client.Close();
    ASSERT_TRUE(PollUntil(loop, [&] { return received != -1; }));
    EXPECT_EQ(received, rt::kCancelled);
}

TEST_F(TcpLoopback, DestroyingASocketDropsItsHandlers) {
    ASSERT_EQ(listener.Listen("127.0.0.1", 0), rt::kSuccess);
    char buf[16];
    bool called = false;
    auto doomed = std::make_unique<rt::TcpSocket>(loop);
    doomed->Connect({"127.0.0.1", listener.Port()}, [&](rt::Status, std::size_t) {
        doomed->Receive(buf, sizeof buf, [&](rt::Status, std::size_t) { called = true; });
    });
    ASSERT_TRUE(PollUntil(loop, [&] { return doomed->Remote().port != 0; }));
    doomed.reset();  // its owner is gone: the pending receive must not call back
    for (int i = 0; i < 20; ++i) loop.Poll(1ms);
    EXPECT_FALSE(called);
}

TEST(TcpSocket, ReportsBadAddressesAndRefusedConnections) {
    rt::IoLoop loop;
    rt::TcpSocket socket(loop);
    rt::Status st = -1;
    socket.Connect({"recorder.local", 80}, [&](rt::Status s, std::size_t) { st = s; });
    ASSERT_TRUE(PollUntil(loop, [&] { return st != -1; }));
    EXPECT_EQ(st, rt::kInvalidArgument);

    uint16_t closedPort;
    {
        rt::TcpListener probe(loop);
        ASSERT_EQ(probe.Listen("127.0.0.1", 0), rt::kSuccess);
        closedPort = probe.Port();
    }
    st = -1;
    rt::TcpSocket refused(loop);
    refused.Connect({"127.0.0.1", closedPort}, [&](rt::Status s, std::size_t) { st = s; });
    ASSERT_TRUE(PollUntil(loop, [&] { return st != -1; }));
    EXPECT_EQ(st, rt::FromErrno(ECONNREFUSED));
}

TEST(UdpSocket, SendsAndReceivesDatagramsOnLoopback) {
    rt::IoLoop loop;
    rt::UdpSocket a(loop), b(loop);
    ASSERT_EQ(a.Bind("127.0.0.1", 0), rt::kSuccess);
    ASSERT_EQ(b.Bind("127.0.0.1", 0), rt::kSuccess);
    EXPECT_EQ(b.SetBroadcast(true), rt::kSuccess);

    char buf[64];
    rt::Status st = -1;
    std::size_t got = 0;
    rt::Endpoint from;
    a.ReceiveFrom(buf, sizeof buf, [&](rt::Status s, std::size_t n, const rt::Endpoint& f) {
        st = s;
        got = n;
        from = f;
    });
    ASSERT_EQ(b.SendToNow("probe", 5, {"127.0.0.1", a.LocalPort()}), rt::kSuccess);
    ASSERT_TRUE(PollUntil(loop, [&] { return st != -1; }));
    EXPECT_EQ(st, rt::kSuccess);
    EXPECT_EQ(std::string(buf, got), "probe");
    EXPECT_EQ(from.address, "127.0.0.1");
    EXPECT_EQ(from.port, b.LocalPort());

    rt::Status sent = -1;
    st = -1;
    b.ReceiveFrom(buf, sizeof buf, [&](rt::Status s, std::size_t n, const rt::Endpoint&) {
        st = s;
        got = n;
    });
    a.SendTo("answer", 6, from, [&](rt::Status s, std::size_t) { sent = s; });
    ASSERT_TRUE(PollUntil(loop, [&] { return st != -1 && sent != -1; }));
    EXPECT_EQ(std::string(buf, got), "answer");

    EXPECT_EQ(a.SendToNow("x", 1, {"not an address", 1}), rt::kInvalidArgument);
    EXPECT_EQ(a.JoinGroup("bad"), rt::kInvalidArgument);
}

}  // namespace
