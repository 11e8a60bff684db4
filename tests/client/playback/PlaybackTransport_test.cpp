// The transport buttons, the time bar, seeking and the playback clock as
// tables over the window's fields.
#include "client/playback/PlayBackTransport.h"
#include "client/playback/PlayBackLogic.h"
#include "client/playback/PlaybackTimeBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace playback;

// Being a whole hour, it lets every offset be read as a place in the hour: kH + 1800 is 01:30:00.
constexpr int32_t kH = 1273280400;  // 2010-05-08 01:00:00 UTC, a whole hour

// Brings a state to the point where an hour is loaded but no button has been pressed: the speed
// ladder stands at its stopped entry, and playing flags, direction and play time keep their
// defaults. The hour's begin is given twice, as a number and as text, since the two recorder
// families send it in different forms.
void Loaded(PlaybackState& s) {
    s.vSpeedList.assign(PlayBackLogic::kSpeeds.begin(), PlayBackLogic::kSpeeds.end());
    s.iSpeedIndex = kLadderStopped;
    s.bHourLoaded = true;
    s.lHourBegin = kH;
    s.lHourEnd = kH + kHourSeconds;
    s.sPlayBegin = "2010:05:08:01:00:00";
}

// ---------------------------------------------------------------- transport

TEST(PlaybackTransport, NothingBeforeAnHourIsLoadedOrWhileNotPlaying) {
    PlaybackState s;
    Loaded(s);
    s.bHourLoaded = false;
    // All six buttons are refused while no hour is loaded, play included.
    for (int16_t b = 0; b < 6; ++b) EXPECT_FALSE(PressTransport(s, b, true).acted) << b;
    s.bHourLoaded = true;
    // With the hour loaded but nothing playing, the speed buttons and next still do nothing, nor
    // do numbers outside 0 to 5. Play, stop and pause are left out of the list on purpose of the
    // rule: it covers only buttons that need a running playback.
    for (int16_t b : std::vector<int16_t>{kFastReverse, kFastForward, kNext, 6, -1})
        EXPECT_FALSE(PressTransport(s, b, true).acted) << b;
    EXPECT_EQ(s.iSpeedIndex, kLadderStopped);
}

TEST(PlaybackTransport, StateTableOfThePresses) {
    struct Case {
        const char* name;
        // Pressed in order on a fresh state; the state adds up over the presses, while the
        // returned press is checked for the last one only.
        std::vector<int16_t> presses;
        bool on, paused, stopped;
        // 1 is forward, -1 reverse, and 0 means standing still, as after stop and pause.
        int16_t direction;
        int16_t picture;
        int32_t text;
        bool clock;
    };
    // Pause depends on what came before it: during play it halts, but after a stop it starts
    // playback and gives the same result as play.
    const Case cases[] = {
        {"play", {kPlay}, true, false, false, 1, 20, 215, true},
        {"stop", {kPlay, kStop}, false, false, true, 0, 18, 214, false},
        {"pause", {kPlay, kPause}, false, true, false, 0, 22, 216, false},
        {"pause after stop plays", {kPlay, kStop, kPause}, true, false, false, 1, 20, 215, true},
        {"fast reverse", {kPlay, kFastReverse}, true, false, false, -1, 16, 213, true},
        {"fast forward", {kPlay, kFastForward}, true, false, false, 1, 24, 217, true},
        {"next", {kPlay, kNext}, true, false, false, 1, 26, 218, true},
        {"play after pause", {kPlay, kPause, kPlay}, true, false, false, 1, 20, 215, true},
    };
    for (const Case& c : cases) {
        PlaybackState s;
        Loaded(s);
        TransportPress p;
        for (int16_t b : c.presses) p = PressTransport(s, b, true);
        EXPECT_TRUE(p.acted) << c.name;
        EXPECT_EQ(s.bPlaybackOn, c.on) << c.name;
        EXPECT_EQ(s.bPaused, c.paused) << c.name;
        EXPECT_EQ(s.bStopped, c.stopped) << c.name;
        EXPECT_EQ(s.iPlayDirection, c.direction) << c.name;
        EXPECT_EQ(p.statePicture, c.picture) << c.name;
        EXPECT_EQ(p.stateText, c.text) << c.name;
        EXPECT_EQ(p.clockOn, c.clock) << c.name;
    }
}

TEST(PlaybackTransport, SpeedLaddersWrapAndResetEachOther) {
    PlaybackState s;
    Loaded(s);
    PressTransport(s, kPlay, true);
    std::vector<int32_t> shown;
    // Six presses for five steps, so that the last one shows the wrap from 32 back to 2.
    for (int i = 0; i < 6; ++i) shown.push_back(*PressTransport(s, kFastForward, true).shownSpeed);
    EXPECT_EQ(shown, (std::vector<int32_t>{2, 4, 8, 16, 32, 2}));
    shown.clear();
    // The forward ladder has just been used, yet reverse begins at -2: changing direction starts
    // the other ladder at its first step.
    for (int i = 0; i < 6; ++i) shown.push_back(*PressTransport(s, kFastReverse, true).shownSpeed);
    EXPECT_EQ(shown, (std::vector<int32_t>{-2, -4, -8, -16, -32, -2}));
    const TransportPress ff = PressTransport(s, kFastForward, true);
    EXPECT_EQ(*ff.shownSpeed, 2);
    // Reverse travels as a direction; the speed sent is its size.
    const TransportPress rf = PressTransport(s, kFastReverse, true);
    EXPECT_EQ(*rf.shownSpeed, -2);
    EXPECT_EQ(rf.control.speed, 2);
    // Play leaves the ladder and shows the plain speed; stop shows a speed whose text is empty,
    // which clears the label.
    EXPECT_EQ(SpeedDisp(*PressTransport(s, kPlay, true).shownSpeed), "1");
    EXPECT_EQ(SpeedDisp(*PressTransport(s, kStop, true).shownSpeed), "");
}

TEST(PlaybackTransport, SpeedTexts) {
    // Only forward speed 1 is written bare; -1 still gets its "RF x" form, and 0 gives no text.
    const std::pair<int32_t, const char*> cases[] = {
        {1, "1"}, {0, ""}, {4, "FF x 4"}, {-1, "RF x 1"}, {-32, "RF x 32"}};
    for (const auto& [speed, text] : cases) EXPECT_EQ(SpeedDisp(speed), text) << speed;
}

TEST(PlaybackTransport, PlainRepliesGiveTheSpeed) {
    // The speed is on the line after the status. A status without upper-case "OK" gives -1, a
    // missing or unreadable number gives 0, and "ERROR OK" passes because "OK" need not stand
    // alone. A reply of "-2" comes back as -2, so the sign survives.
    const std::pair<const char*, int32_t> cases[] = {
        {"OK\n4", 4}, {"OK\n-2\n", -2}, {"OK\r\n1\r\n", 1}, {"ok\n4", -1},
        {"", -1},     {"OK", 0},        {"OK\nfast", 0},    {"ERROR OK\n8", 8},
    };
    for (const auto& [reply, speed] : cases) EXPECT_EQ(PlainControlSpeed(reply), speed) << reply;
    // The optional second argument receives a message when the number is missing, which separates
    // that case from a reported speed of 0.
    std::string error;
    PlainControlSpeed("OK\n", &error);
    EXPECT_FALSE(error.empty());
}

TEST(PlaybackTransport, FirstPlayFromTheHourIsRepeatedOnce) {
    PlaybackState s;
    Loaded(s);
    const TransportPress first = PressTransport(s, kPlay, true);
    EXPECT_TRUE(first.repeatLater);
    EXPECT_EQ(first.control.time, kH);
    EXPECT_EQ(first.control.code, kPlay);
    // The stop puts playback back at the hour's begin, so the next play sends the same time again.
    // It is still not repeated, because the repeat is granted once per state and not once per
    // start.
    PressTransport(s, kStop, true);
    const TransportPress again = PressTransport(s, kPlay, true);
    EXPECT_FALSE(again.repeatLater);
    EXPECT_EQ(again.control.time, kH);  // stop cleared the play time

    // A first play that resumes is sent once.
    PlaybackState r;
    Loaded(r);
    // A play time other than 0 makes the press a resume from that point, here 500 seconds into the
    // hour.
    r.lPlayTime = kH + 500;
    const TransportPress resume = PressTransport(r, kPlay, false);
    EXPECT_FALSE(resume.repeatLater);
    EXPECT_EQ(resume.control.action, 1);
    EXPECT_EQ(resume.control.timeText, std::to_string(kH + 500));
    // A resume does not use up the single repeat.
    EXPECT_FALSE(r.bFirstPlayRepeated);
}

TEST(PlaybackTransport, StopNextAndPauseFields) {
    PlaybackState s;
    Loaded(s);
    PressTransport(s, kPlay, true);
    // Set by hand, as no clock runs here to move the play time on.
    s.lPlayTime = kH + 700;
    PressTransport(s, kPause, true);
    EXPECT_EQ(s.lPlayTime, kH + 700);
    EXPECT_EQ(PressTransport(s, kPlay, true).control.time, kH + 700);

    s.lPlayTime = kH + 900;
    // Two steps up the ladder, 2 and then 4, which is the speed the label must still show after
    // next.
    for (int i = 0; i < 2; ++i) PressTransport(s, kFastForward, true);
    const TransportPress next = PressTransport(s, kNext, true);
    EXPECT_EQ(next.control.speed, 0);
    EXPECT_EQ(next.control.time, 0);
    EXPECT_EQ(*next.shownSpeed, 4);  // the label keeps the ladder's speed
    // Next forgets the position, unlike pause, which kept it above.
    EXPECT_EQ(s.lPlayTime, 0);

    s.lPlayTime = kH + 1200;
    const TransportPress stop = PressTransport(s, kStop, true);
    EXPECT_TRUE(stop.stopped);
    // Stop hands the old position over as the jump time before clearing it. The clock needs it to
    // recognise pane times that are still from before the jump; see the backward jump test below.
    EXPECT_EQ(s.lJumpTime, kH + 1200);
    EXPECT_EQ(s.lSeekTime, kH);
    EXPECT_EQ(s.lPlayTime, 0);

    // Plain family: stop and pause send action 0 with the window's begin.
    PlaybackState p;
    Loaded(p);
    PressTransport(p, kPlay, false);
    const TransportPress pause = PressTransport(p, kPause, false);
    EXPECT_EQ(pause.control.action, 0);
    EXPECT_EQ(pause.control.timeText, "2010:05:08:01:00:00");
    // No shown speed means that the label is left as it is, which is not the same as a shown speed
    // of 0.
    EXPECT_FALSE(pause.shownSpeed);
}

TEST(PlaybackTransport, RecorderTimeTexts) {
    // The two families find local time differently: the first adds a fixed offset in seconds and
    // needs no functions, the second asks one function for the shifted time and another whether
    // summer time holds.
    RecorderClock vorn{true, 3600, nullptr, nullptr};
    RecorderClock zelm{false, 0, [](int32_t t) { return t + 7200; }, [](int32_t) { return true; }};
    // The lower limit applies to the time before the offset. This one is an hour short of the
    // limit less a second, and stays "--" although its local time would lie past it.
    EXPECT_EQ(RecorderTimeText(vorn, kFirstShownTime - 3600 + 1), "--");
    EXPECT_EQ(RecorderTimeText({true, 0, nullptr, nullptr}, kFirstShownTime), "2000/01/01 00:00:01");
    EXPECT_EQ(RecorderTimeText(vorn, kH), "2010/05/08 02:00:00");
    EXPECT_EQ(RecorderTimeText(zelm, kH), "2010/05/08 03:00:00(DST)");
    // The last argument replaces the lower limit: with a limit of 1, time 5 is shown, shifted by
    // 7200 seconds to 02:00:05.
    EXPECT_EQ(RecorderTimeText(zelm, 5, 1), "1970/01/01 02:00:05(DST)");
}

// ---------------------------------------------------------------- the time bar

TEST(PlaybackTimeBar, MapPaddingAndRecordedSlotsInsideTheSearch) {
    // One character stands for 10 seconds, so a full hour has 360. A shorter map is filled up with
    // unrecorded slots; a longer one is not cut.
    std::string map(300, '1');
    PadHourMap(map);
    ASSERT_EQ(map.size(), 360u);
    auto bar = BarSlots(map, {}, kH, kH + 3599, 0, kH + 3599);
    EXPECT_EQ(bar[299], BarSlot::Recorded);
    EXPECT_EQ(bar[300], BarSlot::Empty);
    std::string longer(400, '1');
    PadHourMap(longer);
    EXPECT_EQ(longer.size(), 400u);

    // Nothing at or before the first recorded time, nothing from the hour
    // after the one holding the last.
    const std::string full(360, '1');
    // Slot 10 begins at kH + 100, which is not later than the first recorded time. Slot 11 passes
    // that test but fails the other: the last time, kH - 1, belongs to the previous hour, so slots
    // from kH on are out.
    bar = BarSlots(full, {}, kH, kH + 3599, kH + 100, kH - 1);
    EXPECT_EQ(bar[10], BarSlot::Empty);  // kH + 100 itself
    EXPECT_EQ(bar[11], BarSlot::Empty);  // the hour after kH - 1's begins at kH
    // Now the last time lies in this hour, and the whole hour counts up to its end: slot 359 is
    // painted though it begins long after kH + 10.
    bar = BarSlots(full, {}, kH, kH + 3599, kH + 100, kH + 10);
    EXPECT_EQ(bar[10], BarSlot::Empty);
    EXPECT_EQ(bar[11], BarSlot::Recorded);
    EXPECT_EQ(bar[359], BarSlot::Recorded);
}

TEST(PlaybackTimeBar, EventSlots) {
    const std::string none(360, '0');
    // Far past the hour, so that the limit by last recorded time cannot hide an event of the
    // table.
    const int32_t last = kH + 7200;
    struct Case {
        int32_t ts;
        int slot;  // -1: none
    } const cases[] = {{kH, -1}, {kH + 1, 0}, {kH + 10, 0}, {kH + 11, 1}, {kH + 3600, 359}, {kH + 3601, -1}};
    // A slot takes the times after its start up to and including its end: kH + 10 is still slot 0,
    // kH + 11 is slot 1. So kH itself falls outside, and kH + 3600 is in the last slot.
    for (const Case& c : cases) {
        const auto bar = BarSlots(none, {c.ts}, kH, kH + 3599, 0, last);
        const auto at = std::find(bar.begin(), bar.end(), BarSlot::Event);
        EXPECT_EQ(at == bar.end() ? -1 : int(at - bar.begin()), c.slot) << c.ts - kH;
    }
    // An event at the last recorded time is not painted.
    const auto bar = BarSlots(none, {kH + 50}, kH, kH + 3599, 0, kH + 50);
    EXPECT_EQ(std::count(bar.begin(), bar.end(), BarSlot::Event), 0);
}

TEST(PlaybackTimeBar, StripPages) {
    // The result is the number of the last page counted from 0, not how many pages there are: 6
    // events on 6 slots give 0, 7 give 1.
    const int32_t p = 6;
    EXPECT_EQ(StripPageCount(0, p), 0);
    EXPECT_EQ(StripPageCount(1, p), 0);
    EXPECT_EQ(StripPageCount(p, p), 0);
    EXPECT_EQ(StripPageCount(p + 1, p), 1);
}

TEST(PlaybackTimeBar, PlainRepliesGiveTheMergedMap) {
    // The letters a to m fill thirteen fields, so the map is what follows the thirteenth colon, up
    // to the next colon or the line's end.
    const std::string f12 = "a:b:c:d:e:f:g:h:i:j:k:l:m:";
    // 400 characters, more than an hour holds, to show that the result is cut to 360.
    const std::string m1 = "1" + std::string(399, '0');
    // Merging marks a slot when either channel has it: "10..." with "01" gives "11" and zeros
    // after it.
    const std::string m2 = "01";
    struct Case {
        std::string reply;
        size_t channels;
        // No value means that the status line was not exactly "OK"; an empty text means an
        // accepted reply whose line holds no map.
        std::optional<std::string> map;
    } const cases[] = {
        {"OK\n" + f12 + m1 + ":x\n" + f12 + m2, 2, "11" + std::string(358, '0')},
        {"OK\n" + f12 + m1 + "\n" + f12 + m2, 1, "1" + std::string(359, '0')},
        {"OK\nshort:line", 1, ""},
        {"OK\r\n" + f12 + "011\r\n", 1, "011" + std::string(357, '0')},
        {"ok\n" + f12 + m1, 1, std::nullopt},
        {"OK \n" + f12 + m1, 1, std::nullopt},
        {"", 1, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(PlainHourMap(c.reply, c.channels), c.map) << c.reply;
}

// ---------------------------------------------------------------- seeking

TEST(PlaybackSeek, BarPositionsAsTimes) {
    PlaybackState s;
    s.lHourBegin = kH;
    // The bar is 360 pixels long, so one pixel stands for 10 seconds.
    s.lIndicatorX = {100, 460};
    EXPECT_EQ(BarColumnTime(kH, 0), kH);
    EXPECT_EQ(BarColumnTime(kH, 359), kH + 3590);
    // Columns outside 0 to 359 are brought back to the nearest end.
    EXPECT_EQ(BarColumnTime(kH, 400), kH + 3590);
    EXPECT_EQ(BarColumnTime(kH, -3), kH);
    // The indicator points with its middle, 7 pixels right of its left edge: left 273 gives 280,
    // which is 180 pixels into the bar, or 1800 seconds.
    const int32_t w = 14;
    EXPECT_EQ(DragIndicator(s, 93, w)->seekTime, kH);
    EXPECT_EQ(DragIndicator(s, 453, w)->seekTime, kH + 3600);
    EXPECT_EQ(DragIndicator(s, 273, w)->seekTime, kH + 1800);
    EXPECT_EQ(DragIndicator(s, 273, w)->left, 273);
    // A middle at 99 or 461 lies off the bar, and the drag is refused outright, not clamped as a
    // column is.
    EXPECT_FALSE(DragIndicator(s, 92, w));
    EXPECT_FALSE(DragIndicator(s, 454, w));
}

// ---------------------------------------------------------------- the clock

struct ClockFixture {
    PlaybackState s;
    // With an offset of 0 the labels show the same times as kH's own comment.
    RecorderClock clock{true, 0, nullptr, nullptr};
    ClockFixture() {
        Loaded(s);
        s.lIndicatorX = {100, 460};
        s.iPlayDirection = 1;
    }
    // `panes` are the times the panes report and `diff` is the shift to local time used for the
    // day's end. "no data" is the text expected back when the play time is 0.
    ClockTick Tick(std::vector<int32_t> panes, int32_t diff = 0) {
        return TickClock(s, panes, clock, diff, 14, 100, "no data");
    }
};

TEST(PlaybackClock, BackwardJumpSettlesWhenEveryPaneIsEarlier) {
    ClockFixture f;
    // As after a stop at 1000 seconds: until the jump time is cleared, a pane later than it is
    // taken as not having jumped yet.
    f.s.lJumpTime = kH + 1000;
    f.s.lPlayTime = kH + 800;
    // 1200 is past the jump time and is passed over, so the play time comes from the other pane
    // and the jump stays open.
    f.Tick({kH + 1200, kH + 900});
    EXPECT_EQ(f.s.lPlayTime, kH + 900);
    EXPECT_EQ(f.s.lJumpTime, kH + 1000);
    // Both panes are now earlier than the jump, so it is settled and the latest of them, 960,
    // becomes the play time.
    f.Tick({kH + 950, kH + 960});
    EXPECT_EQ(f.s.lPlayTime, kH + 960);
    EXPECT_EQ(f.s.lJumpTime, 0);
}

TEST(PlaybackClock, LabelIndicatorAndRolls) {
    struct Case {
        const char* name;
        int16_t direction;
        int32_t play;
        std::vector<int32_t> panes;
        int32_t diff;
        // No value means that the tick leaves the label alone; the same holds for `left`.
        std::optional<std::string> label;
        std::optional<int32_t> left;
        HourRoll roll;
    };
    // The end itself still belongs to the hour: the table rolls at e + 1, not at e.
    const int32_t e = kH + kHourSeconds;
    // Label and roll are decided separately. A tick without a usable pane time changes no label,
    // yet rolls if the kept play time is already outside the hour. At e + 1 a shift of 22 hours
    // makes 00:00:01 of the next day, hence DayEnd instead of Next, while the label ignores that
    // shift. The indicator is held at 93 and 453, the bar's ends less half its width.
    const Case cases[] = {
        {"middle of the hour", 1, 0, {kH + 1800}, 0, "2010/05/08 01:30:00", 273, HourRoll::None},
        {"all panes 0", 1, kH + 5, {0, 0}, 0, std::nullopt, std::nullopt, HourRoll::None},
        {"at the hour's end", 1, 0, {e}, 0, "2010/05/08 02:00:00", 453, HourRoll::None},
        {"one past the end", 1, 0, {e + 1}, 0, "2010/05/08 02:00:01", 453, HourRoll::Next},
        {"all 0 still rolls on", 1, e + 5, {0}, 0, std::nullopt, std::nullopt, HourRoll::Next},
        {"past local midnight", 1, 0, {e + 1}, 22 * 3600, "2010/05/08 02:00:01", 453, HourRoll::DayEnd},
        {"before the hour is ignored",
         1,
         kH - 20,
         {kH - 10},
         0,
         std::nullopt,
         std::nullopt,
         HourRoll::Previous},
        {"no backward roll at 0", 1, 0, {kH - 10}, 0, std::nullopt, std::nullopt, HourRoll::None},
        {"reverse before the hour", -1, kH + 5, {kH - 10}, 0, "2010/05/08 00:59:50", 93, HourRoll::Previous},
        {"still direction keeps 0", 0, 0, {kH + 60}, 0, "no data", 93, HourRoll::None},
        {"below 2000 at an end", -1, 0, {kFirstShownTime - 1}, 0, "--", 93, HourRoll::DayEnd},
    };
    for (const Case& c : cases) {
        ClockFixture f;
        f.s.iPlayDirection = c.direction;
        f.s.lPlayTime = c.play;
        const ClockTick t = f.Tick(c.panes, c.diff);
        EXPECT_EQ(t.label, c.label) << c.name;
        EXPECT_EQ(t.indicatorLeft, c.left) << c.name;
        EXPECT_EQ(t.roll, c.roll) << c.name;
    }
    ClockFixture f;
    // The roll reports the local time that caused it, the pane's time plus the shift, here one
    // second past the hour's end plus an hour.
    EXPECT_EQ(f.Tick({kH + kHourSeconds + 1}, 3600).rollLocalTime, kH + kHourSeconds + 1 + 3600);
}

TEST(PlaybackClock, SummerMarkForOtherRecorders) {
    ClockFixture f;
    // The functions supply both the extra hour and the mark, so kH + 60 reads 02:01:00 although
    // the tick's own shift is 0.
    f.clock = {false, 0, [](int32_t t) { return t + 3600; }, [](int32_t) { return true; }};
    EXPECT_EQ(*f.Tick({kH + 60}).label, "2010/05/08 02:01:00(DST)");
    // Without a loaded hour the tick gives no label, even for a pane time that would otherwise
    // count.
    f.s.bHourLoaded = false;
    EXPECT_FALSE(f.Tick({kH + 70}).label);
}

}  // namespace
