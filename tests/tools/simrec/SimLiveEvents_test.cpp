// Live events of the simulated recorder: the configuration lines that give
// them (and PTZ cameras, and events logged some time before the start), the
// schedule, the control port's lines (its own words only, bounded lines,
// loopback), and an event raised through the port reaching the session
// control of a workstation as the Vorn family's notification and staying
// in the recorder's own event list.

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "session/VornControlCOM.h"
#include "tests/support/LoopbackLines.h"
#include "tools/simrec/SimConfig.h"
#include "tools/simrec/SimLiveEvents.h"
#include "tools/simrec/SimRecorder.h"
#include "tools/testclips/TestClip.h"

namespace {

using namespace std::chrono_literals;
using simrec::LiveEventKind;

std::string LiveEventRecorderText(const std::string& lines) {
    return "[recorder]\nchannel 1 " + std::string(testclips::kClipH264) + "\n" + lines;
}

TEST(SimLiveEventsConfig, LinesAreTakenOrRefusedWithTheirLine) {
    // The clock value that negative event times count from.
    constexpr int64_t kNow = 1'800'000'000;
    struct Case {
        const char* line;
        bool taken;
    };
    // Channel 64 is taken although the text declares channel 1 alone, so event_every checks the
    // range and not the declared channels.
    const Case cases[] = {
        {"event_every 30 1 motion", true},
        {"event_every 120 64 input", true},
        {"event_every 5 2 custom", true},
        {"event_every 0 1 motion", false},      // no period
        {"event_every 30 65 motion", false},    // no such channel
        {"event_every 30 1 analytics", false},  // not a kind it raises
        {"event_every 30 1", false},
        {"event_control 19879", true},
        {"event_control 0", true},
        {"event_control 70000", false},
        {"event_control", false},
        {"ptz 1 presets=1:Gate,2:Car%20park sequence=1,2 patrol=1", true},
        {"ptz 1", false},                                              // no presets
        {"ptz 1 presets=1:", false},                                   // a preset without a name
        {"ptz 1 presets=0:Gate", false},                               // preset numbers from 1
        {"ptz 1 presets=1:A,2:B,3:C,4:D,5:E,6:F,7:G,8:H,9:I", false},  // more than 8
        {"ptz 1 presets=1:Gate tilt=3", false},
        {"event 1 2001 -3600", true},
        {"event 1 2001 -x", false},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto config = simrec::ParseConfig(LiveEventRecorderText(c.line), &why, kNow);
        EXPECT_EQ(config.has_value(), c.taken) << c.line << ": " << why;
        if (!c.taken) {
            // rfind with position 0 matches at the start only, so the reason has to begin with the
            // line number.
            EXPECT_EQ(why.rfind("line 3: ", 0), 0u) << c.line << ": " << why;
        }
    }

    const auto config =
        simrec::ParseConfig(LiveEventRecorderText("event_every 30 1 motion\nevent_every 120 1 input\n"
                                                  "event_control 0\nevent 1 2001 -3600 4\n"
                                                  "ptz 1 presets=1:Gate,2:Car%20park sequence=2,1\n"),
                            nullptr, kNow);
    ASSERT_TRUE(config);
    const simrec::RecorderSetup& r = config->recorders[0];
    EXPECT_EQ(r.liveEvents.every, (std::vector<simrec::EventEvery>{{30, 1, LiveEventKind::Motion},
                                                                   {120, 1, LiveEventKind::Input}}));
    EXPECT_EQ(r.liveEvents.controlPort, 0);
    ASSERT_EQ(r.events.size(), 1u);
    // 1800000000 - 3600 = 1799996400, an hour before the clock value.
    EXPECT_EQ(r.events[0].time, kNow - 3600);
    EXPECT_EQ(r.events[0].index, 4);
    ASSERT_EQ(r.ptz.count(1), 1u);
    // Preset names are percent-decoded, so "Car%20park" becomes "Car park". Encoding is needed
    // because a blank separates the words of a line.
    EXPECT_EQ(r.ptz.at(1).presets, (std::vector<std::pair<int, std::string>>{{1, "Gate"}, {2, "Car park"}}));
    EXPECT_EQ(r.ptz.at(1).sequence, (std::vector<int>{2, 1}));
    // The recorder answers its preset list from the start.
    simrec::SimRecorder recorder(r);
    simrec::Command list;
    ASSERT_TRUE(simrec::ParseCommand(R"(<CMD ID="4101"><Param><CH>1</CH></Param></CMD>)", list));
    // The recorder has not been started; its PTZ part is asked directly, without a connection.
    EXPECT_NE(recorder.Ptz().Xml(list)->elements.find("<Name>Car park</Name>"), std::string::npos);
}

TEST(SimLiveEventSchedule, EachRuleFiresEveryPeriodAndOnceAfterFallingBehind) {
    const simrec::EventEvery motion{30, 5, LiveEventKind::Motion}, input{120, 1, LiveEventKind::Input};
    // Periods count from the start time 1000, so motion first falls due at 1030 and input at 1120.
    simrec::LiveEventSchedule schedule({motion, input}, 1000);
    using Due = std::vector<simrec::EventEvery>;
    const std::pair<int64_t, Due> steps[] = {
        {1000, {}}, {1029, {}},       {1030, {motion}},
        {1031, {}}, {1060, {motion}}, {1120, {motion, input}},  // the motion at 1090 was missed: one
        {1149, {}}, {1150, {motion}},
    };
    // Due changes the schedule as it answers, so the steps have to run in ascending time. Between
    // 1060 and 1120 two motion periods pass, at 1090 and 1120, yet one event comes out; the next
    // follows at 1150.
    for (const auto& [now, due] : steps) EXPECT_EQ(schedule.Due(now), due) << "at " << now;
}

TEST(SimLiveEventControl, OnlyItsOwnBoundedCommandsAreTaken) {
    std::vector<std::pair<uint16_t, LiveEventKind>> raised;
    const auto raise = [&](uint16_t c, LiveEventKind k) { raised.emplace_back(c, k); };
    // Stub calls, so the line parser is tried without a recorder: the moves list has one fixed
    // entry, and talkback gives 17 for channel 4 and 0 for others.
    const simrec::ControlCalls calls{
        raise, [] { return std::vector<std::string>{"1 12289 Direction=3,Speed=5,Cont=1"}; },
        [](uint16_t c) { return std::size_t(c == 4 ? 17 : 0); }};
    struct Case {
        std::string line;
        const char* reply;
        bool refused;
    };
    // Extra blanks between words are accepted, but the words are case-sensitive and nothing may
    // follow them. The list sent for "moves" closes with "end", so a reader knows where it stops.
    // The final text is eight characters over the limit.
    const Case cases[] = {
        {"raise 5 motion", "ok\n", false},
        {"  raise   1 input ", "ok\n", false},
        {"raise 2 custom", "ok\n", false},
        {"moves", "1 12289 Direction=3,Speed=5,Cont=1\nend\n", false},
        {"talkback 4", "17\n", false},
        {"talkback 0", "refused\n", true},
        {"talkback", "refused\n", true},
        {"", "refused\n", true},
        {"raise 0 motion", "refused\n", true},
        {"raise 65 motion", "refused\n", true},
        {"raise 1 motion now", "refused\n", true},
        {"raise 1 fire", "refused\n", true},
        {"RAISE 1 motion", "refused\n", true},
        {"shutdown", "refused\n", true},
        {"raise 1 motion\x01", "refused\n", true},
        {"raise 1 motion; rm -rf /", "refused\n", true},
        {"raise 1 " + std::string(simrec::kControlLineMax, 'm'), "refused\n", true},
    };
    for (const Case& c : cases) {
        const simrec::ControlAnswer answer = simrec::AnswerControlLine(c.line, calls);
        EXPECT_EQ(answer.reply, c.reply) << c.line;
        // The peer gets the bare word "refused"; the reason stays on this side, in refusedWhy.
        EXPECT_EQ(!answer.refusedWhy.empty(), c.refused) << c.line;
    }
    // Exactly the three accepted lines reached the callback, in order, so a refused line raises
    // nothing.
    EXPECT_EQ(raised,
              (std::vector<std::pair<uint16_t, LiveEventKind>>{
                  {5, LiveEventKind::Motion}, {1, LiveEventKind::Input}, {2, LiveEventKind::Custom}}));
}

// Keeps what the session control reports, so the test can look at it after ticking.
struct LiveEventSink : DVornControlCOMEvents {
    std::vector<std::string> events;
    std::vector<long> statuses;
    void OnNotifyServiceStatus(long, long status) override { statuses.push_back(status); }
    void OnNotifyEvent(long, const std::string& text) override { events.push_back(text); }
};

TEST(SimLiveEventControl, ARaisedEventReachesTheSessionControlAndTheEventListAndRefusalsAreSaid) {
    simrec::RecorderSetup setup;
    setup.http = false;
    setup.accounts = {{"admin", "test-pass"}};
    // The fields are the channel number, the clip, the connected state and an empty list of
    // recordings.
    setup.channels = {{5, testclips::kClipH264, true, {}}};
    simrec::SimRecorder recorder(setup);
    std::string error;
    // Started first because the control port and the session below both use its address, and the
    // session its port.
    ASSERT_EQ(recorder.Start(&error), rt::kSuccess) << error;

    // The refusal callback may run on another thread than the test, hence the lock. Both this and
    // the vector are declared before control, so they outlive it.
    std::mutex m;
    std::vector<std::string> refusals;
    simrec::EventControl control;
    // This failure is told through error and not through the refusal callback, so it is not among
    // the refusals counted at the end.
    EXPECT_FALSE(control.Start("192.0.2.1", 0, {}, {}, error)) << "never off loopback";
    EXPECT_NE(error.find("loopback only"), std::string::npos) << error;
    ASSERT_TRUE(control.Start(
        recorder.Address(), 0,
        [&](const std::string& line) {
            // The fixed clock makes the time in the notification and in the event list
            // predictable.
            return simrec::AnswerControlLine(
                line,
                simrec::RecorderControlCalls(recorder, simrec::Family::Vorn, [] { return 1'800'000'123; }));
        },
        [&](const std::string& why) {
            std::lock_guard lk(m);
            refusals.push_back(why);
        },
        error))
        << error;

    auto session = CreateVornControl();
    LiveEventSink sink;
    // The sink is attached before the connection is made, so nothing reported during the connect
    // is lost.
    session->Advise(&sink);
    ASSERT_GE(session->ConnectService(recorder.Address(), recorder.VtcPort(), "admin", "test-pass", "test"),
              0);
    // The session makes progress when it is ticked, so the wait has to drive it rather than just
    // sleep. It gives up after 20 seconds and asks done once more for the result.
    const auto tickUntil = [&](auto done) {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!done() && std::chrono::steady_clock::now() < end) {
            session->Tick();
            std::this_thread::sleep_for(10ms);
        }
        return done();
    };
    // The link has to be up before the event is raised, or there would be nobody to notify.
    ASSERT_TRUE(tickUntil([&] { return recorder.Services() >= 1; })) << "no service link";

    {
        const testsupport::LineConnection peer(recorder.Address(), control.Port());
        // Two lines in one send: they have to be split and answered in order, and the bad one must
        // not spoil the good one.
        ASSERT_TRUE(peer.Send("raise 5 motion\nwhat\n"));
        EXPECT_EQ(peer.Read("refused\n"), "ok\nrefused\n");
    }
    ASSERT_TRUE(tickUntil([&] { return !sink.events.empty(); }));
    // The word "motion" has become type 2001 with index 0, on the channel named in the line.
    EXPECT_EQ(sink.events[0],
              R"(<Notify><Event Channel="5" Time="1800000123" Type="2001" Index="0"/></Notify>)");
    const std::vector<simrec::LoggedEvent> logged = recorder.Events();
    // One entry, so the refused second line logged nothing.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].channel, 5);
    EXPECT_EQ(logged[0].type, 2001);
    EXPECT_EQ(logged[0].time, 1'800'000'123);

    // Another port on the same address takes a free one when it is taken.
    simrec::EventControl second;
    // A taken port does not make Start fail. It settles on another one and says so through the
    // callback, so callers have to read Port afterwards.
    ASSERT_TRUE(second.Start(
        recorder.Address(), control.Port(), [](const std::string&) { return simrec::ControlAnswer{}; },
        [&](const std::string& why) {
            std::lock_guard lk(m);
            refusals.push_back(why);
        },
        error))
        << error;
    EXPECT_NE(second.Port(), control.Port());
    second.Stop();

    // A line that never ends is cut off at its bound and its connection closed.
    {
        const testsupport::LineConnection peer(recorder.Address(), control.Port());
        // 300 characters without a line end. The refusal has to come as soon as the bound is
        // passed, since waiting for the end would hold the data without limit.
        ASSERT_TRUE(peer.Send(std::string(300, 'x')));
        EXPECT_EQ(peer.Read("\n"), "refused\n");
        // The awaited text is never sent, so the read ends empty once the connection is closed.
        EXPECT_EQ(peer.Read("never"), "") << "closed";
    }
    // The sink is declared after the session and would be destroyed first, so the session is ended
    // here while the sink it reports to still exists.
    session.reset();
    control.Stop();
    std::lock_guard lk(m);
    // In order: the unknown word "what", the taken port and the overlong line. The count is
    // asserted before the entries are indexed.
    ASSERT_EQ(refusals.size(), 3u);
    EXPECT_NE(refusals[0].find("unknown command"), std::string::npos) << refusals[0];
    EXPECT_NE(refusals[1].find("is taken"), std::string::npos) << refusals[1];
    EXPECT_NE(refusals[2].find("longer than 128"), std::string::npos) << refusals[2];
}

}  // namespace
