// The simulated recorder against the system's own session transport client
// on loopback addresses other than 127.0.0.1, with the clock stepped by the
// test.
#include "tools/simrec/SimRecorder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "platform/rt/Clock.h"
#include "platform/rt/Codec.h"
#include "tests/tools/simrec/SimClient.h"
#include "tools/testclips/TestClip.h"

namespace {

using namespace std::chrono_literals;
using simtest::ReceivedFrame;
using simtest::SimClient;

constexpr int64_t kRecordingBegin = 1'765'000'000;

simrec::RecorderSetup MakeSetup(const std::string& address, const std::string& clip) {
    simrec::RecorderSetup s;
    s.name = "rec-" + address;
    s.address = address;
    s.sessions = 8;
    s.accounts = {{"admin", "test-secret"}};
    simrec::ChannelSetup ch;
    ch.number = 1;
    ch.clip = clip;
    ch.recordings = {{kRecordingBegin, kRecordingBegin + 3600}};
    s.channels = {ch};
    return s;
}

class SimRecorderTest : public ::testing::Test {
protected:
    void SetUp() override { rt::SetClock(&clock); }
    void TearDown() override {
        recorders.clear();
        client.reset();
        rt::SetClock(nullptr);
    }
    simrec::SimRecorder& Add(const std::string& address, const std::string& clip) {
        return Add(MakeSetup(address, clip));
    }
    simrec::SimRecorder& Add(const simrec::RecorderSetup& setup) {
        recorders.push_back(std::make_unique<simrec::SimRecorder>(setup));
        std::string why;
        EXPECT_EQ(recorders.back()->Start(&why), rt::kSuccess) << why;
        return *recorders.back();
    }
    // Steps the clock by one frame time until `got` holds `want` frames (or
    // 40 steps passed); each step waits (real time, bounded) for the units
    // to cross the loopback.
    void StepUntil(SimClient& c, std::vector<ReceivedFrame>& got, std::size_t want,
                   std::chrono::milliseconds step) {
        for (int i = 0; i < 40 && got.size() < want; ++i) {
            clock.Advance(step);
            WaitFor(c, got, want, 150ms);
        }
    }
    static void WaitFor(SimClient& c, std::vector<ReceivedFrame>& got, std::size_t want,
                        std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (got.size() < want && std::chrono::steady_clock::now() < end) {
            for (auto& f : c.TakeFrames()) got.push_back(std::move(f));
            if (got.size() < want) std::this_thread::sleep_for(2ms);
        }
    }

    rt::ManualClock clock{{kRecordingBegin + 86400, 0}};
    std::vector<std::unique_ptr<simrec::SimRecorder>> recorders;
    std::unique_ptr<SimClient> client;
};

// Two recorders in one process; the client logs in to each, asks for live
// channel 1 with the stream block and receives the clip's frames in its
// media cache, one per frame time, in the clip's order.
TEST_F(SimRecorderTest, TwoRecordersStreamLiveVideoAtTheClipsRate) {
    struct Case {
        const char* address;
        const char* clip;
        uint32_t codec;
    };
    const Case cases[] = {{"127.0.0.2", testclips::kClipH264, MEDIA_CODEC_H264},
                          {"127.0.0.3", testclips::kClipMpeg4, MEDIA_CODEC_MPEG4}};
    for (const Case& k : cases) Add(k.address, k.clip);
    for (std::size_t r = 0; r < 2; ++r) {
        SCOPED_TRACE(cases[r].address);
        const auto clip = testclips::ReadClip(testclips::ClipPath(cases[r].clip));
        ASSERT_TRUE(clip);
        SimClient c;
        ASSERT_EQ(c.Login(*recorders[r], "admin", "test-secret"), 0u);
        const auto reply = c.Stream(1, 0);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->result, 0u);
        EXPECT_EQ(reply->userData, 0x00420010u);
        EXPECT_EQ(reply->channel, 1u);
        ASSERT_NE(reply->memoryId, 0u);
        ASSERT_TRUE(c.LinkAndStart(reply->memoryId));

        const auto period = std::chrono::milliseconds(1000 / clip->fps);
        std::vector<ReceivedFrame> got;
        StepUntil(c, got, 1, period);
        ASSERT_GE(got.size(), 1u);
        EXPECT_TRUE(got[0].key);
        // The first frame is the clip's key frame at some index; the rest follow in order.
        std::size_t first = 0;
        while (first < clip->frames.size() && clip->frames[first].data != got[0].bytes) ++first;
        ASSERT_LT(first, clip->frames.size());

        // Five more frame times make exactly five more frames, and every
        // frame from the first one received on reaches the client's cache.
        auto& rec = *recorders[r];
        const auto settle = std::chrono::steady_clock::now() + 3s;
        while (rec.FramesSent(1) < first + got.size() && std::chrono::steady_clock::now() < settle)
            std::this_thread::sleep_for(2ms);
        std::this_thread::sleep_for(150ms);  // a frame of the last step may still be on its way in
        const uint64_t before = rec.FramesSent(1);
        for (uint64_t i = 1; i <= 5; ++i) {
            clock.Advance(period);
            const auto end = std::chrono::steady_clock::now() + 3s;
            while (rec.FramesSent(1) < before + i && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(2ms);
        }
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(rec.FramesSent(1), before + 5);
        const std::size_t all = rec.FramesSent(1) - first;
        WaitFor(c, got, all, 3000ms);
        ASSERT_EQ(got.size(), all);
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].bytes, clip->frames[(first + i) % clip->frames.size()].data) << i;
            EXPECT_EQ(got[i].channel, 1u);
            EXPECT_EQ(got[i].codec, cases[r].codec);
            // Key frames are marked 1, the others 17.
            EXPECT_EQ(got[i].type, clip->frames[(first + i) % clip->frames.size()].key ? 1 : 17) << i;
            if (i) {
                EXPECT_EQ(got[i].TimeMs() - got[i - 1].TimeMs(), period.count()) << i;
            }
        }
    }
}

// A playback group opened and positioned by XML commands streams the
// recording from the key frame at or before the chosen time, stamped with
// the recording's times.
TEST_F(SimRecorderTest, PlaybackGroupStreamsFromTheChosenTime) {
    auto& rec = Add("127.0.0.2", testclips::kClipH264);
    client = std::make_unique<SimClient>();
    ASSERT_EQ(client->Login(rec, "admin", "test-secret"), 0u);
    const auto open = client->Command(R"(<CMD ID="20481"><UserData>1</UserData><Param></Param></CMD>)");
    ASSERT_TRUE(open);
    EXPECT_NE(
        open->find(R"(<RESPONSE TYPE="CMD" ID="20481" RET="0"><UserData>1</UserData><GroupID>1</GroupID>)"),
        std::string::npos)
        << *open;
    const int64_t chosen = kRecordingBegin + 125;  // 2.5 key-frame groups past a key frame
    const auto control = client->Command(
        "<CMD ID=\"20491\"><Param><GroupID>1</GroupID><Action>2</Action>"
        "<Direction>1</Direction><Speed>1</Speed><Time>" +
        std::to_string(chosen) + "</Time></Param></CMD>");
    ASSERT_TRUE(control);
    EXPECT_NE(control->find(R"(RET="0")"), std::string::npos);
    EXPECT_EQ(rec.GroupTime(1), chosen);

    const auto reply = client->Stream(1, 1);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->result, 0u);
    EXPECT_EQ(reply->group, 1u);
    ASSERT_TRUE(client->LinkAndStart(reply->memoryId));
    std::vector<ReceivedFrame> got;
    StepUntil(*client, got, 3, 200ms);
    ASSERT_GE(got.size(), 3u);
    EXPECT_TRUE(got[0].key);
    EXPECT_LE(got[0].TimeMs(), chosen * 1000);
    EXPECT_GT(got[0].TimeMs(), chosen * 1000 - 2000);  // the key frame before it, at most one group back
    EXPECT_EQ(got[1].TimeMs() - got[0].TimeMs(), 200);
    EXPECT_EQ(got[2].TimeMs() - got[1].TimeMs(), 200);

    // An unknown group or channel is refused in the reply's result.
    const auto badGroup = client->Stream(1, 99);
    ASSERT_TRUE(badGroup);
    EXPECT_EQ(badGroup->result, 1u);
    EXPECT_EQ(badGroup->memoryId, 0u);
    const auto badChannel = client->Stream(7, 0);
    ASSERT_TRUE(badChannel);
    EXPECT_EQ(badChannel->result, 1u);
}

// A media frame tunnel sends nothing until a recorded picture is asked of
// it, then the key frame at or before the asked time, stamped with the
// asked channel; a time outside the recordings sends nothing, and an
// unknown tunnel gets RET 1001.
TEST_F(SimRecorderTest, AMediaFrameTunnelSendsTheRecordedPicturesAskedOfIt) {
    auto& rec = Add("127.0.0.2", testclips::kClipH264);
    client = std::make_unique<SimClient>();
    ASSERT_EQ(client->Login(rec, "admin", "test-secret"), 0u);
    const auto open = client->Command(R"(<CMD ID="22529"><Param></Param></CMD>)");
    ASSERT_TRUE(open);
    EXPECT_NE(open->find(R"(RET="0"><TunnelID>1</TunnelID>)"), std::string::npos) << *open;
    const auto reply = client->Stream(0xFFF8, 1);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->result, 0u);
    ASSERT_TRUE(client->LinkAndStart(reply->memoryId));
    std::vector<ReceivedFrame> got;
    // A second of frame times: what the tunnel sent meanwhile.
    const auto aSecond = [&] {
        for (int i = 0; i < 5; ++i) {
            clock.Advance(200ms);
            WaitFor(*client, got, 2, 60ms);
        }
    };
    aSecond();
    EXPECT_TRUE(got.empty()) << "nothing asked yet";

    const auto ask = [&](int64_t time, uint32_t tunnel = 1) {
        return client->Command("<CMD ID=\"28676\"><Param><TunnelID>" + std::to_string(tunnel) +
                               "</TunnelID><CH>1</CH><Time>" + std::to_string(time) +
                               "</Time></Param></CMD>");
    };
    const int64_t chosen = kRecordingBegin + 125;
    const auto asked = ask(chosen);
    ASSERT_TRUE(asked);
    EXPECT_NE(asked->find(R"(RET="0")"), std::string::npos) << *asked;
    StepUntil(*client, got, 1, 200ms);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].key);
    EXPECT_EQ(got[0].channel, 1u);
    EXPECT_LE(got[0].TimeMs(), chosen * 1000);
    EXPECT_GT(got[0].TimeMs(), chosen * 1000 - 2000);
    got.clear();
    ASSERT_TRUE(ask(kRecordingBegin - 60));
    aSecond();
    EXPECT_TRUE(got.empty()) << "no recording at that time";
    const auto unknown = ask(chosen, 9);
    ASSERT_TRUE(unknown);
    EXPECT_NE(unknown->find(R"(RET="1001")"), std::string::npos) << *unknown;
    const auto close = client->Command(R"(<CMD ID="22530"><Param><TunnelID>1</TunnelID></Param></CMD>)");
    ASSERT_TRUE(close);
    EXPECT_NE(close->find(R"(RET="0")"), std::string::npos);
    EXPECT_EQ(client->Stream(0xFFF8, 1)->result, 1u) << "a closed tunnel streams nothing";
}

// A recording that goes on while the recorder runs: nearly half an hour
// after the start the channel still records, the recording map marks the time
// since the start and the picture of a moment after the start comes over
// the frame tunnel (as an event's picture does); a moment still to come
// has none.
TEST_F(SimRecorderTest, AnOngoingRecordingRecordsWhatHappensWhileTheRecorderRuns) {
    simrec::RecorderSetup setup = MakeSetup("127.0.0.2", testclips::kClipH264);
    const int64_t start = clock.Now().sec;
    setup.channels[0].recordings = {{start - 3600, start, true}};
    auto& rec = Add(setup);
    clock.Advance(std::chrono::seconds(1700));
    EXPECT_TRUE(rec.RecordingNow(1));
    client = std::make_unique<SimClient>();
    ASSERT_EQ(client->Login(rec, "admin", "test-secret"), 0u);
    const auto map =
        client->Command("<CMD ID=\"28675\"><Param><CH>1</CH><BeginTime>" + std::to_string(start - 1800) +
                        "</BeginTime><EndTime>" + std::to_string(start + 3599) +
                        "</EndTime><SegCount>3</SegCount></Param></CMD>");
    ASSERT_TRUE(map);
    EXPECT_NE(map->find(R"(<CH No="1"><SegData>110</SegData></CH>)"), std::string::npos) << *map;

    const auto open = client->Command(R"(<CMD ID="22529"><Param></Param></CMD>)");
    ASSERT_TRUE(open && open->find(R"(RET="0"><TunnelID>1</TunnelID>)") != std::string::npos);
    const auto reply = client->Stream(0xFFF8, 1);
    ASSERT_TRUE(reply && reply->result == 0);
    ASSERT_TRUE(client->LinkAndStart(reply->memoryId));
    std::vector<ReceivedFrame> got;
    const auto picture = [&](int64_t time) {
        got.clear();
        EXPECT_TRUE(client->Command("<CMD ID=\"28676\"><Param><TunnelID>1</TunnelID><CH>1</CH><Time>" +
                                    std::to_string(time) + "</Time></Param></CMD>"));
        for (int i = 0; i < 5 && got.empty(); ++i) {
            clock.Advance(200ms);
            WaitFor(*client, got, 1, 60ms);
        }
        return !got.empty();
    };
    const int64_t during = start + 600;
    ASSERT_TRUE(picture(during)) << "no picture of a moment after the start";
    EXPECT_LE(got[0].TimeMs(), during * 1000);
    EXPECT_GT(got[0].TimeMs(), during * 1000 - 2000);
    EXPECT_FALSE(picture(clock.Now().sec + 60)) << "a moment still to come";
}

// Commands go to the handler table; an unknown one gets RET 1001; every
// request is logged, never with a password; notifications reach the client.
TEST_F(SimRecorderTest, HandlersRequestLogAndNotifications) {
    auto& rec = Add("127.0.0.2", testclips::kClipMjpeg);
    rec.SetHandler(4100, [](simrec::SimRecorder&, const simrec::Command& c) {
        return simrec::Reply{0, "<Name>sim-" + std::to_string(c.Param("CH", -1)) + "</Name>", false};
    });
    client = std::make_unique<SimClient>();
    ASSERT_EQ(client->Login(rec, "admin", "test-secret"), 0u);
    EXPECT_EQ(
        client->Command(R"(<CMD ID="4100"><UserData>u,x</UserData><Param><CH>3</CH></Param></CMD>)"),
        R"(<RESPONSE TYPE="CMD" ID="4100" RET="0"><UserData>u,x</UserData><Name>sim-3</Name></RESPONSE>)");
    EXPECT_EQ(client->Command(R"(<CMD ID="777"><Param/></CMD>)"),
              R"(<RESPONSE TYPE="CMD" ID="777" RET="1001"></RESPONSE>)");

    ASSERT_EQ(rec.Notify("<NOTIFY ID=\"1\"/>"), 1);
    std::vector<uint8_t> p;
    ASSERT_TRUE(client->module.Wait(vtc::VTC_EVT_REMOTE_NOTIFY, &p));
    const auto n = vtctest::As<vtc::RemoteNotify>(p);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(n.data), n.length), "<NOTIFY ID=\"1\"/>");

    const auto log = rec.Requests();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0].kind, simrec::LoggedRequest::Login);
    EXPECT_EQ(log[0].user, "admin");
    EXPECT_EQ(log[1].kind, simrec::LoggedRequest::Command);
    EXPECT_EQ(log[1].id, 4100);
    EXPECT_EQ(log[2].id, 777);
    for (const auto& e : log) EXPECT_EQ(e.text.find("test-secret"), std::string::npos);
}

// The recording map answers which segments hold recordings; a live stream
// can start on a non-key frame and run late, for the client's key-frame and
// catch-up rules.
TEST_F(SimRecorderTest, RecordingMapNonKeyStartAndLateFrames) {
    auto& rec = Add("127.0.0.2", testclips::kClipH264);
    client = std::make_unique<SimClient>();
    ASSERT_EQ(client->Login(rec, "admin", "test-secret"), 0u);
    const auto map = client->Command("<CMD ID=\"28675\"><Param><CH>1</CH><BeginTime>" +
                                     std::to_string(kRecordingBegin - 1800) + "</BeginTime><EndTime>" +
                                     std::to_string(kRecordingBegin + 5399) +
                                     "</EndTime><SegCount>4</SegCount></Param></CMD>");
    ASSERT_TRUE(map);
    EXPECT_NE(map->find("<FirstTime>" + std::to_string(kRecordingBegin) + "</FirstTime>"), std::string::npos)
        << *map;
    EXPECT_NE(map->find(R"(<CH No="1"><SegData>0110</SegData></CH>)"), std::string::npos) << *map;

    const auto clip = testclips::ReadClip(testclips::ClipPath(testclips::kClipH264));
    ASSERT_TRUE(clip);
    rec.SetLiveStart(1, 3);
    rec.SetLiveLag(1, 800ms);
    const auto reply = client->Stream(1, 0);
    ASSERT_TRUE(reply && reply->result == 0);
    ASSERT_TRUE(client->LinkAndStart(reply->memoryId));
    // The client's own media cache holds every unit as it came; look at the first.
    std::vector<ReceivedFrame> got;
    StepUntil(*client, got, 1, 200ms);
    ASSERT_GE(got.size(), 1u);
    EXPECT_FALSE(clip->frames[3].key);
    // The sending channel holds back frames until its first key frame, so
    // what arrives first is the clip's next key frame, stamped 800 ms late.
    EXPECT_TRUE(got[0].key);
    EXPECT_EQ(got[0].bytes, clip->frames[clip->keyInterval].data);
    const rt::TimeOfDay now = clock.Now();
    EXPECT_LE(got.back().TimeMs(), now.sec * 1000 + now.msec - 800);
}

// Each fault mode produces the failure a client must handle.
TEST_F(SimRecorderTest, FaultModes) {
    auto& rec = Add("127.0.0.2", testclips::kClipH264);
    client = std::make_unique<SimClient>();
    std::vector<uint8_t> p;

    // Refused logins, and a wrong password, come back as the server's status 32.
    rec.SetRefuseLogins(true);
    EXPECT_EQ(client->Login(rec, "admin", "test-secret"), 32u);
    rec.SetRefuseLogins(false);
    EXPECT_EQ(client->Login(rec, "admin", "wrong"), 32u);
    EXPECT_TRUE(rec.WaitForRequests(simrec::LoggedRequest::LoginRefused, 2, 1000ms));

    // A dropped session is lost at the client at once.
    ASSERT_EQ(client->Login(rec, "admin", "test-secret"), 0u);
    rec.DropSessions();
    ASSERT_TRUE(client->module.Wait(vtc::VTC_EVT_SESSION_ERROR, &p));
    EXPECT_EQ(vtctest::As<vtc::StatusPair>(p).status, vtc::VTC_SE_LOST);
    EXPECT_TRUE(rec.WaitForRequests(simrec::LoggedRequest::SessionClosed, 1, 2000ms));

    // Slow answers: the reply waits for the delay on the recorder's clock.
    ASSERT_EQ(client->Login(rec, "admin", "test-secret"), 0u);
    rec.SetReplyDelay(1500ms);
    const std::string cmd = R"(<CMD ID="20481"><Param/></CMD>)";
    client->Send(cmd.data(), static_cast<uint16_t>(cmd.size()));
    ASSERT_TRUE(rec.WaitForRequests(simrec::LoggedRequest::Command, 1, 2000ms));
    EXPECT_FALSE(client->WaitReply(200ms));
    clock.Advance(1500ms);
    EXPECT_TRUE(client->WaitReply(2000ms));
    rec.SetReplyDelay(0ms);

    // Silence: no reply, and the session is lost when keep-alives go unanswered.
    rec.SetSilent(true);
    client->Send(cmd.data(), static_cast<uint16_t>(cmd.size()));
    EXPECT_FALSE(client->WaitReply(300ms));
    for (int s = 0; s < 22; ++s) {
        clock.Advance(1s);
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(client->module.Wait(vtc::VTC_EVT_SESSION_ERROR, &p));
    EXPECT_EQ(vtctest::As<vtc::StatusPair>(p).status, vtc::VTC_SE_LOST);
    rec.SetSilent(false);

    // Stopped video: the stream stays up and sends nothing until it resumes.
    ASSERT_EQ(client->Login(rec, "admin", "test-secret"), 0u);
    const auto reply = client->Stream(1, 0);
    ASSERT_TRUE(reply && reply->result == 0);
    ASSERT_TRUE(client->LinkAndStart(reply->memoryId));
    std::vector<ReceivedFrame> got;
    StepUntil(*client, got, 1, 200ms);
    ASSERT_GE(got.size(), 1u);
    rec.SetVideoStopped(1, true);
    // What was written before crosses the loopback, and a frame the client
    // already has may still be on its way into the recorder's count.
    std::this_thread::sleep_for(300ms);
    const uint64_t sent = rec.FramesSent(1);
    client->TakeFrames();
    for (int i = 0; i < 5; ++i) clock.Advance(200ms);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(rec.FramesSent(1), sent);
    EXPECT_TRUE(client->TakeFrames().empty());
    rec.SetVideoStopped(1, false);
    got.clear();
    StepUntil(*client, got, 1, 200ms);
    EXPECT_GE(got.size(), 1u);

    // A logout ends the session's streams and gives their caches back.
    EXPECT_EQ(rec.ActiveStreams(), 1u);
    client->module.Post(client->Transport(), vtc::VTC_MSG_REQUEST_DISCONNECT, uint32_t{client->hostId});
    ASSERT_TRUE(client->module.Wait(vtc::VTC_EVT_DISCONNECT_RESPONSE, &p));
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (rec.ActiveStreams() != 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(rec.ActiveStreams(), 0u);
    EXPECT_EQ(rec.OpenSessions(), 0u);
}

// The faults of the setup (as its configuration file gives them) hold from
// the start, and ApplyFaults switches them while the recorder runs.
TEST_F(SimRecorderTest, FaultsComeFromTheSetupAndSwitchWhileRunning) {
    simrec::RecorderSetup setup = MakeSetup("127.0.0.2", testclips::kClipH264);
    setup.faults.refuseLogins = true;
    auto& rec = Add(setup);
    client = std::make_unique<SimClient>();
    EXPECT_EQ(client->Login(rec, "admin", "test-secret"), 32u);

    // Logins let in, and every connection dropped each 5 s of the recorder's clock.
    setup.faults.refuseLogins = false;
    setup.faults.dropEvery = 5s;
    rec.ApplyFaults(setup);
    ASSERT_EQ(client->Login(rec, "admin", "test-secret"), 0u);
    std::vector<uint8_t> p;
    clock.Advance(4s);
    EXPECT_FALSE(client->module.Wait(vtc::VTC_EVT_SESSION_ERROR, &p, 200ms));
    clock.Advance(1s);
    ASSERT_TRUE(client->module.Wait(vtc::VTC_EVT_SESSION_ERROR, &p));
    EXPECT_EQ(vtctest::As<vtc::StatusPair>(p).status, vtc::VTC_SE_LOST);

    // Drops off again: a new session outlives the old period.
    setup.faults.dropEvery = 0s;
    rec.ApplyFaults(setup);
    ASSERT_EQ(client->Login(rec, "admin", "test-secret"), 0u);
    clock.Advance(6s);
    EXPECT_FALSE(client->module.Wait(vtc::VTC_EVT_SESSION_ERROR, &p, 200ms));
    EXPECT_EQ(rec.OpenSessions(), 1u);
}

}  // namespace

namespace {

// One HTTP/1.1 exchange on a fresh connection; the whole answer, or "" when
// none came within `limit`.
std::string HttpExchange(const std::string& address, uint16_t port, const std::string& request,
                         std::chrono::milliseconds limit = 3000ms) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    std::string out;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        const auto end = std::chrono::steady_clock::now() + limit;
        char buf[2048];
        while (std::chrono::steady_clock::now() < end) {
            const auto head = out.find("\r\n\r\n");
            if (head != std::string::npos) {
                const auto cl = out.find("Content-Length: ");
                if (cl != std::string::npos && out.size() >= head + 4 + std::stoul(out.substr(cl + 16)))
                    break;
            }
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return out;
}

std::string Post(const std::string& xml, const std::string& auth) {
    const std::string body = "type=action&xml=" + xml;
    return "POST /xmlcmd.cgi? HTTP/1.1\r\nHost: rec\r\n" +
           (auth.empty() ? "" : "Authorization: Basic " + auth + "\r\n") +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The HTTP side answers the same XML commands for a known account, 401
// otherwise, and nothing while silent.
TEST_F(SimRecorderTest, XmlCommandsOverHttp) {
    auto& rec = Add("127.0.0.2", testclips::kClipH264);
    ASSERT_NE(rec.HttpPort(), 0);
    const std::string good = rt::Base64Encode("admin:test-secret");
    const std::string open = R"(<CMD ID="20481"><UserData>9</UserData><Param></Param></CMD>)";
    const std::string ok = HttpExchange(rec.Address(), rec.HttpPort(), Post(open, good));
    EXPECT_EQ(ok.rfind("HTTP/1.1 200", 0), 0u) << ok;
    EXPECT_NE(
        ok.find(
            R"(<RESPONSE TYPE="CMD" ID="20481" RET="0"><UserData>9</UserData><GroupID>1</GroupID></RESPONSE>)"),
        std::string::npos)
        << ok;
    const std::string refused =
        HttpExchange(rec.Address(), rec.HttpPort(), Post(open, rt::Base64Encode("admin:wrong")));
    EXPECT_EQ(refused.rfind("HTTP/1.1 401", 0), 0u) << refused;
    // The plain family's requests go to the routes added.
    fakehttp::Route param;
    param.method = "GET";
    param.pathPrefix = "/cgi-bin/param.cgi";
    param.body = "root.Brand=Sim";
    param.keepOpen = true;
    rec.AddHttpRoute(param);
    const std::string get =
        "GET /cgi-bin/param.cgi?action=list HTTP/1.1\r\nHost: rec\r\nAuthorization: Basic " + good +
        "\r\n\r\n";
    const std::string got = HttpExchange(rec.Address(), rec.HttpPort(), get);
    EXPECT_EQ(got.rfind("HTTP/1.1 200", 0), 0u) << got;
    EXPECT_NE(got.find("root.Brand=Sim"), std::string::npos);
    const std::string missing = HttpExchange(rec.Address(), rec.HttpPort(), "GET /other HTTP/1.1\r\n\r\n");
    EXPECT_EQ(missing.rfind("HTTP/1.1 404", 0), 0u) << missing;

    rec.SetSilent(true);
    EXPECT_EQ(HttpExchange(rec.Address(), rec.HttpPort(), Post(open, good), 300ms), "");
    rec.SetSilent(false);
    const auto log = rec.Requests();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0].kind, simrec::LoggedRequest::Http);
    EXPECT_EQ(log[0].text, "POST /xmlcmd.cgi?");
    EXPECT_EQ(log[1].kind, simrec::LoggedRequest::Command);
    EXPECT_EQ(log[1].user, "admin");
}

// The plain family's identification and time-zone reading: answered for a
// known account (the zone of the set-up), 401 without one.
TEST_F(SimRecorderTest, PlainFamilyIdentificationAndTimeZoneOverHttp) {
    auto& rec = Add("127.0.0.2", testclips::kClipH264);
    const auto get = [&](const std::string& target, const std::string& user) {
        return HttpExchange(rec.Address(), rec.HttpPort(),
                            "GET " + target + " HTTP/1.1\r\nHost: rec\r\nAuthorization: Basic " +
                                rt::Base64Encode(user) + "\r\n\r\n");
    };
    const std::string gid = get("/getgid.cgi", "admin:test-secret");
    EXPECT_EQ(gid.rfind("HTTP/1.1 200", 0), 0u) << gid;
    EXPECT_NE(gid.find("\r\n\r\nOK"), std::string::npos) << gid;
    const std::string zone = get("/param.cgi?action=get&group=zelm.time", "admin:test-secret");
    EXPECT_NE(zone.find("zelm.time.SummerTime=0\nzelm.time.TimeZone=20\n"), std::string::npos) << zone;
    const std::string refused = get("/getgid.cgi", "admin:wrong");
    EXPECT_EQ(refused.rfind("HTTP/1.1 401", 0), 0u) << refused;
}

// What a workstation adding it reads: each account's level, 401 for a wrong
// one or while logins are refused, its real session port as the streaming
// port and in the service information.
TEST_F(SimRecorderTest, WhatItSaysOfItselfOverHttp) {
    simrec::RecorderSetup setup = MakeSetup("127.0.0.2", testclips::kClipH264);
    setup.accounts.push_back({"guest", "guest-pw", 3});
    auto& rec = Add(setup);
    const auto get = [&](const std::string& target, const std::string& user) {
        return HttpExchange(rec.Address(), rec.HttpPort(),
                            "GET " + target + " HTTP/1.1\r\nHost: rec\r\nAuthorization: Basic " +
                                rt::Base64Encode(user) + "\r\n\r\n");
    };
    EXPECT_NE(get("/login.cgi", "admin:test-secret").find("\r\n\r\nsecuritylevel=7\n"), std::string::npos);
    EXPECT_NE(get("/login.cgi", "guest:guest-pw").find("\r\n\r\nsecuritylevel=3\n"), std::string::npos);
    const std::string wrong = get("/login.cgi", "admin:wrong");
    EXPECT_EQ(wrong.rfind("HTTP/1.1 401", 0), 0u) << wrong;
    const std::string port = get("/param.cgi?action=get&group=zelm.network", "admin:test-secret");
    EXPECT_NE(port.find("zelm.network.StreamingPort=" + std::to_string(rec.VtcPort()) + "\n"),
              std::string::npos)
        << port;
    const std::string service =
        HttpExchange(rec.Address(), rec.HttpPort(),
                     Post("<CMD ID=\"4100\"><UserData>x</UserData><Param></Param></CMD>",
                          rt::Base64Encode("admin:test-secret")));
    EXPECT_NE(service.find("RET=\"0\"><UserData>x</UserData><Name>" + rec.Name() + "</Name><HTTPPort>" +
                           std::to_string(rec.HttpPort()) + "</HTTPPort><Port>" +
                           std::to_string(rec.VtcPort()) + "</Port>"),
              std::string::npos)
        << service;
    rec.SetRefuseLogins(true);
    const std::string refused = get("/login.cgi", "admin:test-secret");
    EXPECT_EQ(refused.rfind("HTTP/1.1 401", 0), 0u) << refused;
}

}  // namespace

namespace {

// The body of an answer, after its header.
std::string Body(const std::string& answer) {
    const auto at = answer.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : answer.substr(at + 4);
}

// The recorder's own event list and recordings answer the plain family's
// requests and the event queries; times in texts are the calendar of UTC.
TEST_F(SimRecorderTest, EventListsAndRecordedTimesOverHttp) {
    simrec::RecorderSetup setup = MakeSetup("127.0.0.2", testclips::kClipH264);
    setup.channels[0].recordings = {{1'700'000'000, 1'700'003'600}};  // 2023-11-14 22:13:20 UTC
    for (int k = 0; k < 35; ++k) setup.events.push_back({1, 2001, 0, 1'700'000'000 + k});
    auto& rec = Add(setup);
    rec.LogEvent({1, 1, 4, 1'700'000'100});
    const std::string auth = rt::Base64Encode("admin:test-secret");
    const auto get = [&](const std::string& target) {
        return Body(HttpExchange(
            rec.Address(), rec.HttpPort(),
            "GET " + target + " HTTP/1.1\r\nHost: rec\r\nAuthorization: Basic " + auth + "\r\n\r\n"));
    };
    const auto post = [&](const std::string& xml) {
        return Body(HttpExchange(rec.Address(), rec.HttpPort(), Post(xml, auth)));
    };

    EXPECT_EQ(get("/system/searchpb.cgi?camera=1&numbofseg=1&ret=ok"),
              "OK\r\n1:2023:11:14:22:13:20:2023:11:14:23:13:20:1\r\n");
    // The recording map of a window (channels the recorder lacks give no
    // line), with and without milliseconds; the user id; the map failing
    // on purpose.
    EXPECT_EQ(get("/system/searchpb.cgi?camera=1,5&starttime=2023:11:14:22:0:0&endtime=2023:11:14:23:0:0&"
                  "numbofseg=6&showmsec=0"),
              "OK\r\n1:2023:11:14:22:0:0:2023:11:14:23:0:0:011111\r\n");
    EXPECT_EQ(get("/system/searchpb.cgi?camera=1&starttime=2023:11:14:23:0:0&endtime=2023:11:15:0:0:0&"
                  "numbofseg=4&showmsec=1"),
              "OK\r\n1:2023:11:14:23:0:0:0:2023:11:15:0:0:0:0:1000\r\n");
    EXPECT_EQ(rec.GroupTime(1), -1);
    EXPECT_EQ(get("/system/getuid.cgi"), "uid=1\n");
    EXPECT_EQ(get("/system/playbackctrl.cgi?uid=1&action=1&timestamp=1700000000"), "OK\n1\n");
    // The user id is the playback group that the control starts.
    EXPECT_EQ(rec.GroupTime(1), 1700000000);
    rec.SetFailRecordingMaps(true);
    EXPECT_EQ(get("/system/searchpb.cgi?camera=1&starttime=2023:11:14:22:0:0&endtime=2023:11:14:23:0:0&"
                  "numbofseg=6&showmsec=0"),
              "Internal Server Error");
    EXPECT_EQ(get("/system/searchpb.cgi?camera=1&numbofseg=1&ret=ok"),
              "OK\r\n1:2023:11:14:22:13:20:2023:11:14:23:13:20:1\r\n");
    rec.SetFailRecordingMaps(false);
    EXPECT_EQ(get("/event/searchevent.cgi?time=1700000034"),
              "OK\r\ncontinue=0\r\ntime=1700000100\r\n1:8193:0:1700000034:0,1:1:4:1700000100:0,\r\n");
    EXPECT_EQ(get("/system/"
                  "searcheventpb.cgi?camera=1&searchtime=2023:11:14:22:13:20&numberofresults=30&eventtype=1"),
              "OK\r\n1:DI:2023:11:14:22:15:0,\r\n");

    const std::string open = post(R"(<CMD ID="16385"><UserData>EVENTQUERY_OPEN,3</UserData></CMD>)");
    EXPECT_NE(open.find("<QueryID>1</QueryID>"), std::string::npos) << open;
    const std::string page = post(
        R"(<CMD ID="16387"><UserData>EVENTQUERY_SEARCH,3</UserData><Param><Order>0</Order><QueryID>1</QueryID>)"
        R"(<BeginTime>1700000000</BeginTime><EndTime>1700000100</EndTime><CHList><CH>0</CH></CHList>)"
        R"(<TypeList><Type>2001</Type></TypeList><Count>30</Count></Param></CMD>)");
    EXPECT_NE(
        page.find(
            "<Index>0</Index><EventList><Event CH=\"1\" Time=\"1700000000\" Type=\"2001\" Index=\"0\"/>"),
        std::string::npos);
    const auto events = [](const std::string& text) {
        std::size_t n = 0;
        for (auto at = text.find("<Event "); at != std::string::npos; at = text.find("<Event ", at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(events(page), 30u);
    const std::string next = post(
        R"(<CMD ID="16388"><UserData>EVENTQUERY_NEXT,3</UserData><Param><QueryID>1</QueryID><Count>30</Count></Param></CMD>)");
    EXPECT_NE(next.find("<Index>30</Index>"), std::string::npos);
    EXPECT_EQ(events(next), 5u) << "the digital input is not of the types asked";
    EXPECT_EQ(rec.OpenEventQueries(), 1u);
    EXPECT_NE(post(R"(<CMD ID="16386"><Param><QueryID>1</QueryID></Param></CMD>)").find(R"(RET="0")"),
              std::string::npos);
    EXPECT_NE(post(R"(<CMD ID="16388"><Param><QueryID>1</QueryID><Count>30</Count></Param></CMD>)")
                  .find(R"(RET="1")"),
              std::string::npos);
    const std::string noid = post(
        R"(<CMD ID="16394"><UserData>EVENTQUERY_NOID,3</UserData><Param><Order>1</Order><BeginTime>0</BeginTime>)"
        R"(<EndTime>1700000200</EndTime><CHList><CH>0</CH></CHList><TypeList></TypeList><Count>30</Count>)"
        R"(<Condition>2</Condition><CurrentTime>1700000034</CurrentTime><CurrentCH>1</CurrentCH>)"
        R"(<CurrentType>2001</CurrentType><CurrentIndex>0</CurrentIndex></Param></CMD>)");
    EXPECT_NE(
        noid.find(
            R"(<TotalCount>1</TotalCount><EventList><Event CH="1" Time="1700000100" Type="1" Index="4"/>)"),
        std::string::npos)
        << noid;
    EXPECT_NE(
        post(
            R"(<CMD ID="28680"><UserData>GetChannelInfo,3</UserData><Param><CHList><CH>1</CH></CHList></Param></CMD>)")
            .find("<CH No=\"1\"><FirstTime>1700000000</FirstTime><LastTime>1700003600</LastTime></CH>"),
        std::string::npos);
}

// Each channel's state: GetCHSt's Connected and InRecord (and for the session
// control's poll RecordMode and the clip's FPS, a channel without a clip
// 0), and the plain family's "/camstatus.cgi" line (0 lost, 1 connected, 2
// recording now).
TEST_F(SimRecorderTest, ChannelStatesAsGetCHStAndCamStatus) {
    auto& rec = Add("127.0.0.2", testclips::kClipH264);
    rec.SetChannelConnected(2, false);
    const int64_t now = rt::GetClock().Now().sec;
    rec.SetChannelConnected(3, true);
    rec.SetRecordings(3, {{now - 10, now + 600}});
    const std::string good = rt::Base64Encode("admin:test-secret");
    const std::string xml =
        HttpExchange(rec.Address(), rec.HttpPort(),
                     Post(R"(<CMD ID="24578"><UserData>GetCHSt,4</UserData><Param></Param></CMD>)", good));
    EXPECT_NE(xml.find(R"(<RESPONSE TYPE="CMD" ID="24578" RET="0"><UserData>GetCHSt,4</UserData><CHList>)"
                       R"(<CH No="1" ID="1"><Connected>1</Connected><InRecord>0</InRecord>)"
                       R"(<RecordMode>-1</RecordMode><FPS>5</FPS></CH>)"
                       R"(<CH No="2" ID="2"><Connected>0</Connected><InRecord>0</InRecord>)"
                       R"(<RecordMode>-1</RecordMode><FPS>0</FPS></CH>)"
                       R"(<CH No="3" ID="3"><Connected>1</Connected><InRecord>1</InRecord>)"
                       R"(<RecordMode>0</RecordMode><FPS>0</FPS></CH></CHList></RESPONSE>)"),
              std::string::npos)
        << xml;
    const std::string plain =
        HttpExchange(rec.Address(), rec.HttpPort(),
                     "GET /camstatus.cgi HTTP/1.1\r\nHost: rec\r\nAuthorization: Basic " + good + "\r\n\r\n");
    EXPECT_NE(plain.find("\r\n\r\nOK\n1,0,2\n"), std::string::npos) << plain;
}

}  // namespace

namespace {

// A group's controls steer its stream: the pictures' times step by the
// speed in its direction, pause holds them, "next" goes on at the next
// recording; a refused control changes nothing. The plain family's
// controls answer the speed they leave.
TEST_F(SimRecorderTest, PlaybackControlsSteerSpeedDirectionPauseAndNext) {
    simrec::RecorderSetup setup = MakeSetup("127.0.0.2", testclips::kClipH264);
    setup.channels[0].recordings = {{kRecordingBegin, kRecordingBegin + 3600},
                                    {kRecordingBegin + 7200, kRecordingBegin + 10800}};
    auto& rec = Add(setup);
    client = std::make_unique<SimClient>();
    ASSERT_EQ(client->Login(rec, "admin", "test-secret"), 0u);
    ASSERT_TRUE(client->Command(R"(<CMD ID="20481"><Param></Param></CMD>)"));
    const auto control = [&](int action, int direction, int speed, int64_t time) {
        const auto reply = client->Command(
            "<CMD ID=\"20491\"><Param><GroupID>1</GroupID><Action>" + std::to_string(action) +
            "</Action><Direction>" + std::to_string(direction) + "</Direction><Speed>" +
            std::to_string(speed) + "</Speed><Time>" + std::to_string(time) + "</Time></Param></CMD>");
        return reply && reply->find(R"(RET="0")") != std::string::npos;
    };
    ASSERT_TRUE(control(2, 1, 1, kRecordingBegin + 600));
    const auto reply = client->Stream(1, 1);
    ASSERT_TRUE(reply && reply->result == 0u);
    ASSERT_TRUE(client->LinkAndStart(reply->memoryId));
    std::vector<ReceivedFrame> got;
    // The step between the newest two of `n` more pictures.
    const auto step = [&](std::size_t n) -> int64_t {
        const std::size_t want = got.size() + n;
        StepUntil(*client, got, want, 200ms);
        return got.size() >= 2 ? got.back().TimeMs() - got[got.size() - 2].TimeMs() : 0;
    };
    EXPECT_EQ(step(3), 200);
    ASSERT_TRUE(control(2, 1, 4, 0));
    EXPECT_EQ(rec.GroupSpeed(1), 4);
    EXPECT_EQ(step(4), 800) << "four times as fast";
    ASSERT_TRUE(control(2, -1, 2, 0));
    EXPECT_EQ(rec.GroupSpeed(1), -2);
    EXPECT_EQ(step(4), -400) << "back at twice the speed";

    ASSERT_TRUE(control(1, 1, 1, 0));  // pause
    EXPECT_EQ(rec.GroupSpeed(1), 0);
    WaitFor(*client, got, got.size() + 100, 300ms);  // what was on its way
    const std::size_t held = got.size();
    for (int i = 0; i < 5; ++i) clock.Advance(200ms);
    WaitFor(*client, got, held + 1, 300ms);
    EXPECT_EQ(got.size(), held) << "paused: no pictures";

    ASSERT_TRUE(control(2, 1, 0, 0));  // next
    StepUntil(*client, got, got.size() + 4, 200ms);
    ASSERT_FALSE(got.empty());
    EXPECT_GE(got.back().TimeMs(), (kRecordingBegin + 7200) * 1000) << "on at the next recording";
    EXPECT_LT(got.back().TimeMs(), (kRecordingBegin + 7205) * 1000);

    rec.SetRefusePlaybackControl(true);
    EXPECT_FALSE(control(2, 1, 8, 0));
    EXPECT_EQ(rec.GroupSpeed(1), 1);
    rec.SetRefusePlaybackControl(false);

    // The plain family: the user id's group, the ladder kept by the recorder.
    const std::string auth = rt::Base64Encode("admin:test-secret");
    const auto get = [&](const std::string& target) {
        const std::string a = HttpExchange(
            rec.Address(), rec.HttpPort(),
            "GET " + target + " HTTP/1.1\r\nHost: rec\r\nAuthorization: Basic " + auth + "\r\n\r\n");
        const auto at = a.find("\r\n\r\n");
        return at == std::string::npos ? std::string() : a.substr(at + 4);
    };
    struct Case {
        const char* action;
        const char* answer;
    };
    const Case cases[] = {
        {"2", "OK\n2\n"}, {"2", "OK\n4\n"}, {"3", "OK\n-2\n"}, {"3", "OK\n-4\n"},
        {"0", "OK\n0\n"}, {"1", "OK\n1\n"}, {"4", "OK\n1\n"},  {"9", "Internal Server Error"}};
    for (const Case& c : cases)
        EXPECT_EQ(get(std::string("/system/playbackctrl.cgi?uid=1&action=") + c.action + "&timestamp=0"),
                  c.answer)
            << c.action;
    rec.SetRefusePlaybackControl(true);
    EXPECT_EQ(get("/system/playbackctrl.cgi?uid=1&action=2&timestamp=0"), "Internal Server Error");
}

}  // namespace
