// Joystick steering of the streaming control: reports to PTZ actions with
// the channel's lens settings, the stops, the limit of actions waiting for
// an answer, the lens members written in any order, and a virtual joystick
// steering a camera of the simulated recorder.
#include "streaming/JoystickPtz.h"

#include "platform/rt/Clock.h"
#include "session/media/JCTL.h"
#include "session/media/PPTZC.h"
#include "tests/streaming/StreamingFixture.h"
#include "tests/support/VirtualJoystick.h"

#include <functional>
#include <string>
#include <vector>

namespace streamtest {
namespace {

using dravik::PtzAction;

// Keeps every action and its answer, answering only when told.
struct RecordingSink : dravik::IPtzCommandSink {
    // Actions are kept for the whole test, while AnswerAll empties only the answers, so Last()
    // still gives the newest action once everything has been answered.
    std::vector<PtzAction> actions;
    std::vector<std::function<void()>> answers;
    std::function<void(const PtzAction&)> onAction;
    void SendPtzAction(const PtzAction& a, std::function<void()> answered) override {
        actions.push_back(a);
        answers.push_back(std::move(answered));
        // Called only after the action and its answer are stored, so a handler may call AnswerAll
        // at once and include the very action it was called for.
        if (onAction) onAction(a);
    }
    void AnswerAll() {
        for (auto& a : answers) a();
        answers.clear();
    }
    // The newest action as one line to compare. Lens, fisheye view and continuous move appear only
    // when set, so "move gc17 d3 s4" and "move gc17 d3 s4 right cont" differ just in lens
    // settings. Before the first action it is "none".
    std::string Last() const {
        if (actions.empty()) return "none";
        const PtzAction& a = actions.back();
        const char* kind = a.kind == PtzAction::Kind::Move   ? "move"
                           : a.kind == PtzAction::Kind::Zoom ? "zoom"
                                                             : "stop";
        return std::string(kind) + " gc" + std::to_string(a.globalChannel) + " d" +
               std::to_string(a.direction) + " s" + std::to_string(a.speed) +
               (a.lensTarget.empty() ? "" : " " + a.lensTarget) +
               (a.fisheyeMode.empty() ? "" : " " + a.fisheyeMode + ":" + std::to_string(a.fisheyeView)) +
               (a.continuousMove ? " cont" : "");
    }
};

// Only the pan fields are set; all others keep the defaults of JoystickState.
JoystickState Pan(int direction, int speed) {
    JoystickState s;
    s.panDirection = static_cast<int16_t>(direction);
    s.panSpeed = static_cast<int16_t>(speed);
    return s;
}

JoystickState Centre() {
    JoystickState s;
    s.panStop = true;
    return s;
}

TEST(JoystickPtz, ReportsBecomeActionsWithTheChannelsLensSettings) {
    // Declared before the JoystickPtz, so it is destroyed after it.
    testsupport::JoystickLayer layer;
    RecordingSink sink;
    dravik::JoystickPtz ptz(&sink, {});

    ptz.OnReport(Pan(2, 10));  // no channel: nothing
    EXPECT_EQ(sink.Last(), "none");

    ptz.SetChannel(17);
    // The cases run in order on one JoystickPtz and the lens settings carry over: continuous move,
    // switched on in the third case, still adds "cont" to both lens cases. A case that expects no
    // new action repeats the text of the one before.
    const struct {
        const char* name;
        std::function<void()> set;
        JoystickState report;
        std::string last;
    } cases[] = {
        {"stick right", [] {}, Pan(2, 10), "move gc17 d2 s10"},
        {"centre without continuous move: commands cease", [] {}, Centre(), "move gc17 d2 s10"},
        {"continuous move on", [&] { ptz.Lens().continuousMove = 1; }, Pan(2, 10), "move gc17 d2 s10 cont"},
        {"centre with continuous move: a stop", [] {}, Centre(), "stop gc17 d-1 s0 cont"},
        {"the right lens", [&] { ptz.Lens().viewMode = 2; }, Pan(3, 4), "move gc17 d3 s4 right cont"},
        {"the left lens", [&] { ptz.Lens().viewMode = 1; }, Pan(4, 4), "move gc17 d4 s4 left cont"},
        {"fisheye quad, view 2",
         [&] {
             // Clearing the whole lens also drops the left lens and continuous move of the cases
             // before, which is why neither is in the expected text.
             ptz.Lens() = {};
             ptz.Lens().fisheyeMode = "quad";
             ptz.Lens().fisheyeView = 2;
         },
         Pan(1, 5), "move gc17 d1 s5 quad:2"},
        {"range 1,15 at full deflection",
         [&] {
             ptz.Lens() = {};
             ptz.Lens().panTiltRange = "1,15";
         },
         Pan(6, 10), "move gc17 d6 s15"},
    };
    for (const auto& c : cases) {
        c.set();
        ptz.OnReport(c.report);
        // Without an answer after each report, the limit of five waiting actions would hold back
        // the later cases.
        sink.AnswerAll();
        EXPECT_EQ(sink.Last(), c.last) << c.name;
    }
    JoystickState zoom;
    // The range "1,15" of the last case is still in force and applies to zoom as well: speed 10
    // goes out as 15.
    zoom.zoomDirection = 0;
    zoom.zoomSpeed = 10;
    ptz.OnReport(zoom);
    EXPECT_EQ(sink.Last(), "zoom gc17 d0 s15");

    // -1 stops the moving camera, then the joystick steers nothing.
    const size_t before = sink.actions.size();
    // This stop is sent although continuous move is off by now, unlike the centre report in the
    // second case. It is the one action added to the count taken before; the pan report after it
    // adds none.
    ptz.SetChannel(-1);
    EXPECT_EQ(sink.Last(), "stop gc17 d-1 s0");
    ptz.OnReport(Pan(2, 10));
    EXPECT_EQ(sink.actions.size(), before + 1);
}

TEST(JoystickPtz, FiveUnansweredActionsHoldTheNextUntilAnAnswer) {
    testsupport::JoystickLayer layer;
    RecordingSink sink;
    dravik::JoystickPtz ptz(&sink, {});
    ptz.SetChannel(2);
    for (int i = 0; i < 8; ++i) ptz.OnReport(Pan(2, 5));
    EXPECT_EQ(sink.actions.size(), 5u);
    // One answer makes room for one action: the first of the two reports below brings the count
    // from 5 to 6, and the second meets a full queue again.
    sink.answers.front()();
    ptz.OnReport(Pan(2, 5));
    ptz.OnReport(Pan(2, 5));
    EXPECT_EQ(sink.actions.size(), 6u);
    // A stop is never held back: a lost one leaves the camera moving.
    ptz.Lens().continuousMove = 1;
    // Five actions are waiting again here, so an ordinary move would be held.
    ptz.OnReport(Centre());
    EXPECT_EQ(sink.Last(), "stop gc2 d-1 s0 cont");
    // Another channel starts afresh; a late answer of the former changes nothing.
    ptz.SetChannel(3);
    ptz.OnReport(Pan(1, 5));
    EXPECT_EQ(sink.Last(), "move gc3 d1 s5 cont");
    // This also answers the moves and the stop of channel 2, and calls the first answer a second
    // time, since calling it above did not remove it. The count must still end at 0 and not fall
    // below.
    sink.AnswerAll();
    EXPECT_EQ(ptz.Waiting(), 0);
}

TEST(JoystickPtz, AJoystickPluggedInLaterIsOpenedWithinThreeSeconds) {
    testsupport::JoystickLayer layer;
    rt::ManualClock clock;
    rt::SetClock(&clock);
    std::vector<std::string> traces;
    RecordingSink sink;
    {
        dravik::JoystickPtz ptz(&sink, [&](const std::string& line) { traces.push_back(line); });
        EXPECT_EQ(traces, std::vector<std::string>{"joystick: no supported joystick attached"});
        JCTL_Stop(ptz.Reader());  // the test runs the reader's passes
        // Plugged in only after the JoystickPtz was built and has reported finding none, so a
        // later search has to discover it.
        testsupport::VirtualJoystick stick("AXIS 295 VIDEO SURVEILLANCE JOYSTICK");
        // 31 passes of 100 ms make 3.1 s on the manual clock, one pass more than the three seconds
        // allowed.
        for (int i = 0; i < 31 && !ptz.HasJoystick(); ++i) {
            clock.Advance(std::chrono::milliseconds(100));
            JCTL_MainThreadStep(ptz.Reader());
            ptz.Step();
        }
        EXPECT_TRUE(ptz.HasJoystick());
    }
    // Done after the inner block, so the JoystickPtz is gone before its clock changes; the manual
    // clock is a local and must not stay installed beyond this test.
    rt::SetClock(nullptr);
}

TEST(JoystickPtz, SpeedsFollowTheChannelsRange) {
    // Speeds 1 and 10 map to the ends of the range, and 5 in "1,15" gives the whole number 7. A
    // range that is empty, not numeric, incomplete or reversed leaves the speed as it is; equal
    // bounds give that one value; blanks around the numbers are ignored.
    const struct {
        const char* range;
        int speed, scaled;
    } cases[] = {
        {"", 7, 7},    {"abc", 7, 7},  {"1,15", 10, 15}, {"1,15", 1, 1},       {"1,15", 5, 7},
        {"5,5", 9, 5}, {"10,1", 3, 3}, {"1,", 3, 3},     {" 2 , 20 ", 10, 20},
    };
    for (const auto& c : cases) EXPECT_EQ(dravik::ScaleJoystickSpeed(c.speed, c.range), c.scaled) << c.range;
}

TEST_F(StreamingTest, TheLensMembersAreTakenInAnyOrder) {
    RecordingSink sink;
    ptzSink = &sink;
    StartControl();
    // Calls the setters in the given order, sends one pan report and returns the resulting action.
    // The numbers merely select a setter in the switch. Channel and view are reset at the end for
    // the next order.
    auto write = [&](const std::vector<int>& order) {
        for (int id : order) {
            QString lens = "L1";
            switch (id) {
                case 50:
                    dravik->SetLensViewEnable(1);
                    break;
                case 51:
                    // The speed range comes in through this member: it turns the report's speed 10
                    // into the expected 15.
                    dravik->SetLensModeName("1,15");
                    break;
                case 49:
                    dravik->SetLensMountType(1);
                    break;
                case 53:
                    dravik->SetLensViewMode(2);
                    break;
                case 52:
                    EXPECT_EQ(dravik->SetLensPictureSize("640x480", lens), "L1");
                    break;
                case 48:
                    dravik->SetLensView("quad", 2, 1, 0, 1);
                    break;
                case 41:
                    dravik->SetPTZChannel(9);
                    break;
            }
        }
        dravik->Joystick()->OnReport(Pan(2, 10));
        // Read before the channel is given up, as SetPTZChannel(-1) may send a stop that would
        // become the last action.
        std::string last = sink.Last();
        dravik->SetPTZChannel(-1);
        dravik->SetLensView("", 0, 0, 0, 0);
        return last;
    };
    EXPECT_EQ(write({50, 51, 49, 53, 52, 48, 41}), "move gc9 d2 s15 right quad:2 cont");
    // The exact reverse of the order above, so the channel is now set before any lens member
    // instead of after them all.
    EXPECT_EQ(write({41, 48, 52, 53, 49, 51, 50}), "move gc9 d2 s15 right quad:2 cont");
    EXPECT_EQ(dravik->PTZChannel(), -1);
    // The view is cleared by ("", 0, 0, 0, 0).
    dravik->SetPTZChannel(9);
    dravik->Joystick()->OnReport(Pan(2, 10));
    // Only "quad:2" has gone; range, right lens and continuous move outlast both the cleared view
    // and the change of channel.
    EXPECT_EQ(sink.Last(), "move gc9 d2 s15 right cont");
}

TEST_F(StreamingTest, AVirtualJoystickSteersTheCameraOfALiveTile) {
    testsupport::JoystickLayer layer;
    testsupport::VirtualJoystick stick("CH PRODUCTS IP DESKTOP CONTROLLER");
    ASSERT_TRUE(stick.ok());
    // The host's sink: each action as the recorder's PTZ command, answered
    // when the recorder answered.
    RecordingSink sink;
    sink.onAction = [&](const PtzAction& a) {
        // A stop takes the move branch too, with direction -1 and speed 0.
        const std::string text = a.kind == PtzAction::Kind::Zoom
                                     ? PPTZC_ZoomText(a.globalChannel, a.direction, a.speed)
                                     : PPTZC_MoveText(a.globalChannel, a.direction, a.speed);
        PostCommand(*recorder, text);
        sink.AnswerAll();
    };
    ptzSink = &sink;
    Start(2);
    for (int id : {12289, 12290})
        recorder->SetHandler(id, [](simrec::SimRecorder&, const simrec::Command&) {
            return simrec::Reply{0, {}, false};
        });
    ASSERT_TRUE(dravik->Joystick()->HasJoystick());
    auto* tile = Tile();
    ASSERT_EQ(Connect(tile, 2, 2), 1);
    ASSERT_TRUE(Pump([&] { return tile->PicturesTaken() >= 1; }));
    dravik->SetPTZContinuousMove(1);
    dravik->SetPTZChannel(2);

    // The reader's passes run in step with the test's clock.
    JoystickReader* reader = dravik->Joystick()->Reader();
    JCTL_Stop(reader);
    // The text of the first logged command with this id, or an empty string while there is none,
    // which is what runUntil polls for.
    auto logged = [&](int id) {
        for (const auto& r : recorder->Requests())
            if (r.kind == simrec::LoggedRequest::Command && r.id == id) return r.text;
        return std::string();
    };
    // Gives up after 300 passes of 10 ms, or 3 s on the test's clock. The time returned is then
    // far above the 150 ms allowed, so a command that never comes fails the time check as well.
    auto runUntil = [&](auto done) {
        const auto start = clock.Monotonic();
        for (int i = 0; i < 300 && !done(); ++i) {
            clock.Advance(std::chrono::milliseconds(10));
            JCTL_MainThreadStep(reader);
            dravik->Tick();
        }
        return clock.Monotonic() - start;
    };
    // Full deflection is expected as speed 10 unchanged, since this test sets no speed range.
    stick.Axis(0, 1000);
    const auto moveTook = runUntil([&] { return !logged(12289).empty(); });
    EXPECT_LE(moveTook, std::chrono::milliseconds(150));
    EXPECT_NE(logged(12289).find("<CH>2</CH><Direction>2</Direction><Speed>10</Speed>"), std::string::npos)
        << logged(12289);
    // The pan axis is centred first, so that the zoom axis alone is deflected.
    stick.Axis(0, 0);
    stick.Axis(2, 1000);
    const auto zoomTook = runUntil([&] { return !logged(12290).empty(); });
    EXPECT_LE(zoomTook, std::chrono::milliseconds(150));
    EXPECT_NE(logged(12290).find("<CH>2</CH><Direction>0</Direction><Speed>10</Speed>"), std::string::npos);
}

}  // namespace
}  // namespace streamtest
