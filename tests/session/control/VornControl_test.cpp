// The session control against the system's own listening side on 127.0.0.2,
// extended to answer the login command and echo requests: states and
// events from the tick, blocking and non-blocking requests in flight
// together, refusals, a lost recorder, two controls, create and destroy.
#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/rt/Clock.h"
#include "session/VornControlCOM.h"
#include "session/control/ControlSeams.h"
#include "tests/session/control/RecorderPeer.h"

using namespace peertest;
using namespace std::chrono_literals;

namespace {

struct ControlEvents : DVornControlCOMEvents {
    std::vector<std::pair<long, long>> statuses;
    std::vector<std::pair<long, std::string>> responses, events;
    std::thread::id thread;
    bool otherThread = false;
    void Note() {
        if (std::this_thread::get_id() != thread) otherThread = true;
    }
    void OnNotifyServiceStatus(long id, long status) override {
        Note();
        statuses.emplace_back(id, status);
    }
    void OnResponse(long id, const std::string& text) override {
        Note();
        responses.emplace_back(id, text);
    }
    void OnNotifyEvent(long id, const std::string& text) override {
        Note();
        events.emplace_back(id, text);
    }
    std::vector<std::vector<long>> channels, mapPics, configs;
    std::vector<std::string> mapPaths;
    std::vector<std::pair<long, std::string>> eventEnds;
    void OnNotifyChannelStatus(long id, long ch, long status) override {
        Note();
        channels.push_back({id, ch, status});
    }
    void OnNotifyEventEnd(long id, const std::string& text) override { eventEnds.emplace_back(id, text); }
    void OnGetMapPic(long id, long group, long result, const std::string& path) override {
        Note();
        mapPics.push_back({id, group, result});
        mapPaths.push_back(path);
    }
    void OnNotifyConfigUpdate(long id, long type, long value) override {
        configs.push_back({id, type, value});
    }
    std::vector<std::pair<long, long>> snapshots;
    void OnRequestSnapshot(long id, long status) override {
        Note();
        snapshots.emplace_back(id, status);
    }
    std::vector<long> Of(long id) const {
        std::vector<long> v;
        for (auto& [i, s] : statuses)
            if (i == id) v.push_back(s);
        return v;
    }
};

// The recorder's answers: the login by user name, every other request
// echoed; "<Hold/>" requests wait for a "<Flush/>", which answers them in
// reverse order, and a stray blocking tag is sent first.
void AnswerWithEcho(RecorderPeer& peer, uint16_t conn, uint32_t kind, uint32_t tag, const std::string& text) {
    static std::mutex lock;
    static std::vector<std::pair<uint32_t, std::string>> held;
    if (kind != 1 || text.find("<Ignore/>") != std::string::npos) return;
    if (tag == 322) {
        int ret = 0;
        for (int code : {3001, 3002, 3003, 3004})
            if (text.find("<UserName>u" + std::to_string(code) + "</UserName>") != std::string::npos)
                ret = code;
        peer.WriteTo(conn, 2, tag,
                     "<RESPONSE TYPE=\"CMD\" ID=\"4107\" RET=\"" + std::to_string(ret) + "\"/>");
        return;
    }
    const std::string reply =
        "<RESPONSE TYPE=\"CMD\" ID=\"1\" RET=\"0\"><Echo>" + text + "</Echo></RESPONSE>";
    std::lock_guard lk(lock);
    if (text.find("<Hold/>") != std::string::npos) {
        held.emplace_back(tag, reply);
        return;
    }
    peer.WriteTo(conn, 2, 0x2FFFF, "<RESPONSE>stray</RESPONSE>");
    peer.WriteTo(conn, 2, tag, reply);
    if (text.find("<Flush/>") != std::string::npos) {
        for (auto it = held.rbegin(); it != held.rend(); ++it) peer.WriteTo(conn, 2, it->first, it->second);
        held.clear();
    }
}

class VornControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::SetClock(&clock);
        peer.SetDataHook(AnswerWithEcho);
        control = CreateVornControl();
        sink.thread = std::this_thread::get_id();
        control->Advise(&sink);
    }
    void TearDown() override {
        control.reset();
        rt::SetClock(nullptr);
    }
    // Ticks (and steps the clock a second at a time, for the connect steps)
    // until `done` holds.
    template <class Pred>
    bool TickUntil(Pred done, DVornControlCOM* c = nullptr, int seconds = 40) {
        for (int i = 0; i < seconds * 10; ++i) {
            control->Tick();
            if (c) c->Tick();
            if (done()) return true;
            std::this_thread::sleep_for(10ms);
            if (i % 10 == 9) clock.Advance(1s);
        }
        return done();
    }
    long Connect(const std::string& user = "admin") {
        return control->ConnectService(kHost, side.port, user, "pw", "Caddow Feltmark");
    }
    rt::ManualClock clock;
    ListeningSide side;
    RecorderPeer peer;
    std::unique_ptr<DVornControlCOM> control;
    ControlEvents sink;
};

TEST_F(VornControlTest, ConnectsLogsInAndAnswersRequestsInFlightTogether) {
    const long id = Connect();
    ASSERT_EQ(id, 0);
    EXPECT_EQ(control->ServiceStatus(id), 3);
    ASSERT_TRUE(TickUntil([&] { return control->ServiceStatus(id) == 9 && sink.Of(id).size() >= 2; }));
    EXPECT_EQ(sink.Of(id), (std::vector<long>{16, 9}));  // in order, from the tick
    EXPECT_FALSE(sink.otherThread);
    EXPECT_EQ(control->ServiceIP(id), kHost);
    EXPECT_EQ(control->ServicePort(id), side.port);

    // Two blocking requests held by the recorder, then a non-blocking one
    // that releases them: each gets its own reply, a stray one none.
    std::string a, b;
    std::thread ta([&] { a = control->SendRequest(id, true, "<CMD ID=\"1\"><Hold/>A</CMD>"); });
    std::this_thread::sleep_for(50ms);
    std::thread tb([&] { b = control->SendRequest(id, true, "<CMD ID=\"1\"><Hold/>B</CMD>"); });
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(control->SendRequest(id, false, "<CMD ID=\"1\"><Flush/></CMD>"), "1");
    ta.join();
    tb.join();
    EXPECT_NE(a.find("<Hold/>A"), std::string::npos) << a;
    EXPECT_NE(b.find("<Hold/>B"), std::string::npos) << b;
    ASSERT_TRUE(TickUntil([&] { return !sink.responses.empty(); }));
    EXPECT_EQ(sink.responses.size(), 1u);
    EXPECT_NE(sink.responses[0].second.find("<Flush/>"), std::string::npos);

    // A hook can claim a response before the host sees it.
    struct Claim : ResponseHook {
        int seen = 0;
        void VornControl_ReceiveResponse(long, const std::string&, bool& handled) override {
            ++seen;
            handled = true;
        }
    } claim;
    EXPECT_EQ(control->HookOnResponse(&claim), 1);
    EXPECT_EQ(control->SendRequest(id, false, "<CMD ID=\"2\"/>"), "1");
    ASSERT_TRUE(TickUntil([&] { return claim.seen == 1; }));
    EXPECT_EQ(sink.responses.size(), 1u);
    EXPECT_EQ(control->UnHookOnResponse(&claim), 1);
    EXPECT_EQ(control->UnHookOnResponse(&claim), 0);

    // The recorder goes away: status 0, then the link comes back by itself
    // and logs in again.
    peer.DropNewest();
    ASSERT_TRUE(TickUntil([&] { return sink.Of(id).size() >= 5; })) << ::testing::PrintToString(sink.Of(id));
    EXPECT_EQ(sink.Of(id), (std::vector<long>{16, 9, 0, 16, 9}));
    EXPECT_EQ(control->SendRequest(id, true, "<CMD ID=\"3\"/>").find("<RESPONSE"), 0u);

    EXPECT_EQ(control->DisconnectService(id), 1);
    EXPECT_EQ(control->DisconnectService(id), -1);
    EXPECT_EQ(control->ServiceStatus(id), 0);
    EXPECT_EQ(control->ServiceIP(id), "");
    EXPECT_EQ(control->ServicePort(id), 0);
    ASSERT_TRUE(TickUntil([&] { return sink.Of(id).size() == 6; }));
    EXPECT_EQ(sink.Of(id).back(), 0);
}

TEST_F(VornControlTest, RefusalsComeBackWithTheirStatuses) {
    EXPECT_EQ(control->ConnectService("", 1, "a", "b", "c"), -1);
    EXPECT_EQ(control->SendRequest(128, false, "x"), "-1");
    EXPECT_EQ(control->ServiceStatus(-1), -1);
    EXPECT_EQ(control->ServiceIP(200), "-1");
    EXPECT_EQ(control->MaxServiceConnection(), 128);

    // Login refusals 3001..3004 (one at a time: one address and port).
    for (int k = 0; k < 4; ++k) {
        const long id = Connect("u" + std::to_string(3001 + k));
        ASSERT_GE(id, 0);
        ASSERT_TRUE(TickUntil([&] { return sink.Of(id).size() >= 2; }))
            << k << " " << control->ServiceStatus(id) << ::testing::PrintToString(sink.statuses);
        EXPECT_EQ(sink.Of(id), (std::vector<long>{16, -11 - k})) << k;
        EXPECT_EQ(control->ServiceStatus(id), -11 - k);
        EXPECT_EQ(control->SendRequest(id, false, "x"), "-23");
        EXPECT_EQ(control->DisconnectService(id), 1);
        ASSERT_TRUE(TickUntil([&] { return sink.Of(id).size() >= 3; }));
        sink.statuses.clear();
    }

    // The same address and port twice, wherever the first one sits; a full table.
    ASSERT_EQ(control->ConnectService("192.0.2.1", 1, "a", "b", "c"), 0);
    ASSERT_EQ(control->ConnectService("192.0.2.1", 2, "a", "b", "c"), 1);
    ASSERT_EQ(control->ConnectService("192.0.2.1", 3, "a", "b", "c"), 2);
    EXPECT_EQ(control->DisconnectService(1), 1);
    EXPECT_EQ(control->ConnectService("192.0.2.1", 3, "a", "b", "c"), -20);  // slot 2, after the free slot 1
    for (int port = 4; port <= 129; ++port)
        ASSERT_GE(control->ConnectService("192.0.2.1", port, "a", "b", "c"), 0);
    EXPECT_EQ(control->ConnectService("192.0.2.1", 200, "a", "b", "c"), -2);
}

TEST_F(VornControlTest, AServiceThatNeverLogsInTimesOut) {
    control->ConnectionTimeOut(6);
    control->ConnectionTimeOut(3);                                          // refused: 6 stays
    const long id = control->ConnectService(kHost, 1, "admin", "pw", "x");  // nothing listens there
    ASSERT_GE(id, 0);
    ASSERT_TRUE(TickUntil([&] { return !sink.Of(id).empty(); }));
    EXPECT_EQ(sink.Of(id), (std::vector<long>{-15}));
    EXPECT_EQ(control->ServiceStatus(id), 0);
    EXPECT_EQ(control->ServiceIP(id), "");
}

TEST_F(VornControlTest, AControlEndingWhileAConnectTimesOutEndsCleanly) {
    // The control's own thread may close a timed-out service while the
    // control is being destroyed: the camera side must still be there.
    for (int round = 0; round < 40; ++round) {
        control = CreateVornControl();
        control->Advise(&sink);
        control->ConnectionTimeOut(6);
        ASSERT_GE(control->ConnectService(kHost, 1, "admin", "pw", "x"), 0);
        control->Tick();
        clock.Advance(7s);
        std::this_thread::sleep_for(std::chrono::microseconds(200 * (round % 10)));
        control.reset();
    }
}

TEST_F(VornControlTest, TwoControlsInOneProcessKeepTheirOwnServices) {
    auto second = CreateVornControl();
    ControlEvents other;
    other.thread = std::this_thread::get_id();
    second->Advise(&other);
    const long a = Connect();
    const long b = second->ConnectService(kHost, side.port, "admin", "pw", "Harlowe");
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 0);
    ASSERT_TRUE(TickUntil([&] { return control->ServiceStatus(a) == 9 && second->ServiceStatus(b) == 9; },
                          second.get()))
        << control->ServiceStatus(a) << " " << second->ServiceStatus(b) << " " << peer.SessionsOpened() << " "
        << peer.ChannelsAdded();
    EXPECT_NE(control->SendRequest(a, true, "<CMD>first</CMD>").find("first"), std::string::npos);
    EXPECT_NE(second->SendRequest(b, true, "<CMD>second</CMD>").find("second"), std::string::npos);
    second.reset();
    EXPECT_NE(control->SendRequest(a, true, "<CMD>still</CMD>").find("still"), std::string::npos);
}

int Threads() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

// The recorder's playback tunnel of a service goes back to it when the
// service ends: at a disconnect and at the control's end.
TEST_F(VornControlTest, APlaybackTunnelIsReleasedAtDisconnectAndAtTheControlsEnd) {
    std::mutex lock;
    int opened = 0;
    std::vector<std::string> released;
    peer.SetDataHook(
        [&](RecorderPeer& p, uint16_t conn, uint32_t kind, uint32_t tag, const std::string& text) {
            std::lock_guard lk(lock);
            if (kind == 1 && tag == 512 && text.find("ID=\"22529\"") != std::string::npos)
                p.WriteTo(conn, 2, tag,
                          "<RESPONSE TYPE=\"CMD\" ID=\"22529\" RET=\"0\"><TunnelID>" +
                              std::to_string(70 + ++opened) + "</TunnelID></RESPONSE>");
            else if (kind == 1 && tag == 512 && text.find("ID=\"22530\"") != std::string::npos)
                released.push_back(text);
            else if (tag == 322)
                AnswerWithEcho(p, conn, kind, tag, text);
        });
    struct : DrawCOM {
    } view;
    auto connectWithTunnel = [&] {
        const long id = Connect();
        EXPECT_TRUE(TickUntil([&] {
            return control->ServiceStatus(id) == 9 && control->RequestSnapshot(id, &view, 1, 100, 1) != -40;
        }));
        control->CancelSnapshotRequest(0);
        return id;
    };
    auto releases = [&] {
        std::lock_guard lk(lock);
        return released;
    };
    const long first = connectWithTunnel();
    EXPECT_EQ(control->DisconnectService(first), 1);
    ASSERT_TRUE(WaitFor([&] { return releases().size() == 1; }));
    EXPECT_NE(releases()[0].find("<TunnelID>71</TunnelID>"), std::string::npos) << releases()[0];

    connectWithTunnel();
    control.reset();
    ASSERT_TRUE(WaitFor([&] { return releases().size() == 2; }));
    EXPECT_NE(releases()[1].find("<TunnelID>72</TunnelID>"), std::string::npos) << releases()[1];
}

TEST(VornControl, CreateThenDestroyLeavesNoThreadBehind) {
    // What the process starts once for good (a thread checker's own thread)
    // is counted from after a first control.
    CreateVornControl().reset();
    const int before = Threads();
    for (int i = 0; i < 2; ++i) {
        const auto start = std::chrono::steady_clock::now();
        auto c = CreateVornControl();
        EXPECT_EQ(c->ServiceStatus(0), -1);
        c.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        EXPECT_EQ(Threads(), before);
    }
}

// On the system clock the main thread sleeps between its duties: a reply the
// recorder sends must still wake it at once (its data notice), well within
// the 10 ms it once looked at, and never wait for the next second's turn;
// and the control's end must not wait for that turn either.
TEST(VornControl, OnTheSystemClockRepliesAndTheEndWakeTheSleepingMainThread) {
    ListeningSide side;
    RecorderPeer peer;
    peer.SetDataHook(AnswerWithEcho);
    auto control = CreateVornControl();
    ControlEvents sink;
    sink.thread = std::this_thread::get_id();
    control->Advise(&sink);
    const long id = control->ConnectService(kHost, side.port, "admin", "pw", "Caddow Feltmark");
    ASSERT_EQ(id, 0);
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (control->ServiceStatus(id) != 9 && std::chrono::steady_clock::now() < until) {
        control->Tick();
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(control->ServiceStatus(id), 9);
    std::this_thread::sleep_for(300ms);  // the login's follow-ups answered: the thread is asleep
    // Each request is sent at a different point of the second; a reply that
    // waited for the second's turn would take half a second on average.
    std::chrono::steady_clock::duration slowest{};
    for (int i = 0; i < 8; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const std::string reply =
            control->SendRequest(id, true, "<CMD ID=\"1\">" + std::to_string(i) + "</CMD>");
        slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
        EXPECT_NE(reply.find("<Echo>"), std::string::npos) << reply;
        std::this_thread::sleep_for(std::chrono::milliseconds(97 + 31 * i));
    }
    EXPECT_LT(slowest, 150ms);
    const auto start = std::chrono::steady_clock::now();
    control.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 400ms);
}

// ---------------------------------------------------------------- recorder messages

// The recorder of these tests: the login and echo of AnswerWithEcho, the status list
// of the poll, the type list, map pictures by group (7 answered, 8 refused,
// 9 never) and the uploaded parts.
struct Recorder {
    std::mutex lock;
    uint16_t conn = 0;
    std::vector<std::string> uploads, playback;
    void operator()(RecorderPeer& peer, uint16_t c, uint32_t kind, uint32_t tag, const std::string& text) {
        {
            std::lock_guard lk(lock);
            conn = c;
            if (kind == 1 && tag == 0) {
                uploads.push_back(text);
                return;
            }
            if (kind == 1 && tag == 512) {
                // Only the snapshot requests: the display side asks its own
                // playback questions on the same tag at login.
                if (text.find("ID=\"28676\"") != std::string::npos) playback.push_back(text);
                return;
            }
        }
        if (kind == 1 && tag == 256) {
            peer.WriteTo(
                c, 2, tag,
                "<RESPONSE><CHList><CH No=\"1\"><Connected>1</Connected><RecordMode>0</RecordMode></CH>"
                "<CH No=\"70\"><Connected>1</Connected></CH></CHList></RESPONSE>");
        } else if (kind == 1 && tag == 320) {
            peer.WriteTo(c, 2, tag,
                         "<RESPONSE><TypeList><Type ID=\"1\"><Value>5</Value></Type></TypeList></RESPONSE>");
        } else if (kind == 1 && tag == 321 && PictureOf(text)) {
            const auto& [node, bytes] = *PictureOf(text);
            std::string r = "<RESPONSE TYPE=\"CMD\" ID=\"4099\" RET=\"0\"><Length>" +
                            std::to_string(bytes.size()) + "</Length><Node>" + std::to_string(node) +
                            "</Node><PicFile>.bmp</PicFile></RESPONSE>";
            r.push_back('\0');
            peer.WriteTo(c, 2, tag, r + bytes);
        } else if (kind == 1 && tag == 321) {
            const bool refused = text.find("<Node>8</Node>") != std::string::npos;
            const int node = refused ? 8 : 7;
            if (text.find("<Node>9</Node>") != std::string::npos) return;
            std::string r = "<RESPONSE TYPE=\"CMD\" ID=\"4099\" RET=\"" + std::string(refused ? "5" : "0") +
                            "\"><Length>4</Length><Node>" + std::to_string(node) +
                            "</Node><PicFile>.png</PicFile></RESPONSE>";
            r.push_back('\0');
            peer.WriteTo(c, 2, tag, r + "PIC!");
        } else if (tag < 256 || tag == 322) {
            AnswerWithEcho(peer, c, kind, tag, text);
        }
    }
    uint16_t Conn() {
        std::lock_guard lk(lock);
        return conn;
    }
    // Map pictures by node, answered whole.
    std::map<int, std::string> pictures;
    const std::pair<const int, std::string>* PictureOf(const std::string& text) {
        std::lock_guard lk(lock);
        for (const auto& p : pictures)
            if (text.find("<Node>" + std::to_string(p.first) + "</Node>") != std::string::npos) return &p;
        return nullptr;
    }
};

class RecorderMessagesTest : public VornControlTest {
protected:
    void SetUp() override {
        VornControlTest::SetUp();
        peer.SetDataHook([this](RecorderPeer& p, uint16_t c, uint32_t k, uint32_t t, const std::string& x) {
            recorder(p, c, k, t, x);
        });
        id = Connect();
        ASSERT_EQ(id, 0);
        ASSERT_TRUE(TickUntil([&] { return control->ServiceStatus(id) == 9; }));
    }
    Recorder recorder;
    long id = -1;
};

TEST_F(RecorderMessagesTest, ABlockingRequestGivesUpAfterEightySecondsOnTheClock) {
    std::atomic<bool> done{false};
    std::string reply;
    std::thread waiter([&] {
        reply = control->SendRequest(id, true, "<CMD ID=\"1\"><Ignore/></CMD>");
        done = true;
    });
    // Two seconds at a time, so that the transport's keep-alives are
    // answered on the way.
    std::this_thread::sleep_for(100ms);
    for (int i = 0; i < 39; ++i) {
        clock.Advance(2s);
        std::this_thread::sleep_for(40ms);
    }
    EXPECT_FALSE(done);  // 78 s: still waiting
    EXPECT_EQ(control->ServiceStatus(id), 9);
    clock.Advance(2s);
    std::this_thread::sleep_for(40ms);
    clock.Advance(2s);
    ASSERT_TRUE(WaitFor([&] { return done.load(); }, 5000ms));
    waiter.join();
    EXPECT_EQ(reply, "-3");
}

TEST_F(RecorderMessagesTest, NotificationsAndPollRepliesBecomeHostEvents) {
    // The poll's status list: channel 1 recording; channel 70 is ignored.
    ASSERT_TRUE(TickUntil([&] { return !sink.channels.empty(); }));
    EXPECT_EQ(sink.channels, (std::vector<std::vector<long>>{{id, 1, 8}}));

    const uint16_t c = recorder.Conn();
    peer.WriteTo(c, 3, 4099, "<EVENT CH=\"1\" Type=\"2004\" Index=\"1\"/>");
    peer.WriteTo(c, 3, 4099, "<EVENT CH=\"1\" Type=\"2005\"/>");  // not a detection type: nothing
    peer.WriteTo(c, 3, 4097, "<EVENT CH=\"1\">begins</EVENT>");
    peer.WriteTo(c, 3, 4098, "<EVENT CH=\"1\">ends</EVENT>");
    peer.WriteTo(c, 2, 320,
                 "<RESPONSE><TypeList><Type ID=\"1\"><Value>6</Value></Type></TypeList></RESPONSE>");
    ASSERT_TRUE(TickUntil([&] { return !sink.configs.empty() && !sink.eventEnds.empty(); }));
    EXPECT_EQ(sink.channels.back(), (std::vector<long>{id, 1, 8 | 2048}));
    EXPECT_EQ(sink.events.back().second, "<EVENT CH=\"1\">begins</EVENT>");
    EXPECT_EQ(sink.eventEnds.back().second, "<EVENT CH=\"1\">ends</EVENT>");
    EXPECT_EQ(sink.configs, (std::vector<std::vector<long>>{{id, 1, 6}}));

    // The recorder shuts down: 128, then every channel reported as it was.
    sink.channels.clear();
    peer.WriteTo(c, 3, 8194, "<NOTIFY><Shutdown>0</Shutdown></NOTIFY>");
    ASSERT_TRUE(TickUntil([&] { return sink.channels.size() >= 64; }));
    EXPECT_EQ(sink.Of(id).back(), 128);
    EXPECT_EQ(sink.channels[0], (std::vector<long>{id, 1, 8 | 2048}));
    EXPECT_EQ(sink.channels[63], (std::vector<long>{id, 64, 0}));
    EXPECT_FALSE(sink.otherThread);
}

TEST_F(RecorderMessagesTest, MapPicturesDownloadAndUpload) {
    char tmpl[] = "/tmp/vornmapXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;

    EXPECT_EQ(control->GetMapPic(5, true, 7, dir + "/x"), -1);
    EXPECT_EQ(control->GetMapPic(id, true, 7, dir + "/g7"), 1);
    std::ifstream got(dir + "/g7.png", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(got), {}), "PIC!");
    EXPECT_EQ(control->GetMapPic(id, false, 8, dir + "/g8"), 1);
    ASSERT_TRUE(TickUntil([&] { return sink.mapPics.size() >= 2; }));
    EXPECT_EQ(sink.mapPics, (std::vector<std::vector<long>>{{id, 7, 1}, {id, 8, -2}}));
    EXPECT_EQ(sink.mapPaths[0], dir + "/g7.png");

    // No answer: -3 once ten seconds passed on the clock.
    std::atomic<long> r{0};
    std::thread waiter([&] { r = control->GetMapPic(id, true, 9, dir + "/g9"); });
    std::this_thread::sleep_for(200ms);
    clock.Advance(11s);
    waiter.join();
    EXPECT_EQ(r, -3);

    // Upload: two parts of a 10113-byte file; a missing or empty file is refused.
    const std::string file = dir + "/up.bmp";
    std::ofstream(file, std::ios::binary) << std::string(10113, 'z');
    EXPECT_EQ(control->SetMapPic(id, 4, file), 0);
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lk(recorder.lock);
        return recorder.uploads.size() == 2;
    }));
    EXPECT_NE(
        recorder.uploads[1].find("<GroupID>4</GroupID><Length>1</Length><Part>1</Part><PartNum>2</PartNum>"),
        std::string::npos);
    EXPECT_EQ(control->SetMapPic(id, 4, dir + "/missing"), -1);
    std::ofstream(dir + "/empty").flush();
    EXPECT_EQ(control->SetMapPic(id, 4, dir + "/empty"), -1);
    std::filesystem::remove_all(dir);
}

// A picture is written with every byte the recorder sent, zero bytes at its
// end included (a bitmap's row padding).
TEST_F(RecorderMessagesTest, MapPicturesKeepTheirTrailingZeroBytes) {
    char tmpl[] = "/tmp/vornmapXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const std::string body("BM\x36\x00\x00\x00pixels", 12);
    const std::vector<std::pair<int, std::string>> cases = {
        {21, body + "x"}, {22, body + std::string(1, '\0')}, {23, body + std::string(2, '\0')}};
    {
        std::lock_guard lk(recorder.lock);
        for (const auto& [node, bytes] : cases) recorder.pictures[node] = bytes;
    }
    for (const auto& [node, bytes] : cases) {
        SCOPED_TRACE(node);
        const std::string base = dir + "/m" + std::to_string(node);
        EXPECT_EQ(control->GetMapPic(id, true, node, base), 1);
        std::ifstream got(base + ".bmp", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(got), {}), bytes);
    }
    ASSERT_TRUE(TickUntil([&] { return sink.mapPics.size() >= cases.size(); }));
    EXPECT_EQ(sink.mapPics, (std::vector<std::vector<long>>{{id, 21, 1}, {id, 22, 1}, {id, 23, 1}}));
    std::filesystem::remove_all(dir);
}

// Replies are read up to 512,000 bytes; the event carries at most 384,000
// characters of one.
TEST_F(RecorderMessagesTest, AReplyLongerThanAnEventTextIsCutNotDropped) {
    ASSERT_TRUE(peer.WriteTo(recorder.Conn(), 2, 1, std::string(450'000, 'a')));
    ASSERT_TRUE(TickUntil([&] { return !sink.responses.empty(); }));
    EXPECT_EQ(sink.responses.back().first, id);
    EXPECT_EQ(sink.responses.back().second, std::string(384'000, 'a'));
}

TEST_F(RecorderMessagesTest, SnapshotRequestsNeedArgumentsAndAPlaybackTunnel) {
    struct : DrawCOM {
    } view;
    EXPECT_EQ(control->RequestSnapshot(id, &view, 0, 100, 1), -1);
    EXPECT_EQ(control->RequestSnapshot(id, &view, 1, 0, 1), -1);
    EXPECT_EQ(control->RequestSnapshot(id, &view, 1, 100, 0), -1);
    EXPECT_EQ(control->RequestSnapshot(9, &view, 1, 100, 1), -1);
    EXPECT_EQ(control->RequestSnapshot(id, &view, 1, 100, 1), -40);  // no tunnel opened yet
    EXPECT_EQ(control->CancelSnapshotRequest(0), 1);
    EXPECT_EQ(control->CancelSnapshotRequest(1), -1);
}

// With the playback tunnel of the display side: a request asks the tunnel
// for its picture, a frame of about that time answers it, another times out
// after ten seconds on the clock, a cancelled one reports nothing.
TEST_F(RecorderMessagesTest, SnapshotsAreAnsweredTimedOutOrCancelled) {
    struct : ControlSeams {
        int PlaybackTunnel(int) override { return 5; }
    } tunnel;
    struct View : DrawCOM {
        std::atomic<int> drawn{0};
        void DrawSnapshot(const unsigned char*, int, int) override { ++drawn; }
    } a, b, c;
    VornControl_SetSeams(control.get(), &tunnel);
    ASSERT_EQ(control->RequestSnapshot(id, &a, 2, 1000, 11), 1);
    ASSERT_EQ(control->RequestSnapshot(id, &b, 2, 5000, 12), 1);
    ASSERT_EQ(control->RequestSnapshot(id, &c, 3, 1000, 13), 1);
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lk(recorder.lock);
        return recorder.playback.size() == 3;
    }));
    EXPECT_EQ(recorder.playback[0],
              "<CMD ID=\"28676\"><Param><TunnelID>5</TunnelID><CH>2</CH><Time>1000</Time></Param></CMD>");

    const unsigned char px[12] = {};
    EXPECT_EQ(VornControl_MatchSnapshotFrame(control.get(), id, 2, 1003, px, 2, 2), 1);
    EXPECT_EQ(a.drawn, 1);
    EXPECT_EQ(b.drawn, 0);
    EXPECT_EQ(control->CancelSnapshotRequest(13), 1);
    control->Tick();
    EXPECT_EQ(sink.snapshots, (std::vector<std::pair<long, long>>{{11, 1}}));
    clock.Advance(11s);
    control->Tick();
    EXPECT_EQ(sink.snapshots, (std::vector<std::pair<long, long>>{{11, 1}, {12, -3}}));
    EXPECT_EQ(c.drawn, 0);
    VornControl_SetSeams(control.get(), nullptr);
}

}  // namespace
