// The event-picture strip on a recording window, a stepped one-shot timer,
// the call-logging streaming control and real picture files: pages and
// arrows, the page of a seek, one fill per burst of changes, the kind
// icons, the recorder-time texts, pictures that cannot be shown, and the
// jump from a picture to its event's hour.
#include "client/playback/Form_PlayBack_StripLogic.h"
#include "client/service/RecorderTimeZones.h"
#include "common/runtime/modTimeZone.h"
#include "tests/client/playback/PlaybackFakes.h"
#include "tests/support/TempAppPath.h"

#include <QImage>

#include <fstream>

namespace playbacktest {

namespace {

// Takes the painted slots in place of a window: `painted` keeps the latest look of each slot and
// `paints` the order, which shows how many fills ran. `loaded` holds just the pictures that could
// be decoded.
struct StripCells : StripSlots {
    std::map<int, StripSlot> painted;
    std::vector<int> paints;  // slots in paint order
    std::map<int, std::string> loaded;
    void PaintSlot(int slot, const StripSlot& shown) override {
        painted[slot] = shown;
        paints.push_back(slot);
    }
    bool LoadSlotPicture(int slot, const std::string& file) override {
        // Decoding really happens, so a missing, empty or garbage file gives a null image. The
        // false answer is what lets the strip show its missing-picture mark.
        if (QImage(QString::fromStdString(file)).isNull()) return false;
        loaded[slot] = file;
        return true;
    }
};

int32_t StripUtc(int y, int mo, int d, int h, int mi, int s) {
    return int32_t(modTimeZone::MakeDateTime(y, mo, d, h, mi, s).Seconds);
}

// Fixture for the strip logic with a page of four slots. One-shot timers are collected in `timers`
// and run when a test calls Tick(), so the time between a page change and its fill can be
// examined.
class StripLogicTest : public ::testing::Test {
protected:
    static constexpr int kPage = 4;
    PlaybackState state;
    FakeView view;
    StripCells cells;
    dravik::FakeDravik dravik;
    testsupport::TempDir dir;
    std::vector<std::pair<int32_t, std::function<void()>>> timers;
    std::vector<std::string> logged;
    // Controls and pane layouts share one list because a jump must send them in a fixed order.
    std::vector<std::string> sent;  // the playback controls and pane layouts, in order
    std::vector<std::string> painted;
    std::unique_ptr<Form_PlayBack_StripLogic> strip;
    std::string goodFile;

    void SetUp() override {
        QImage good(64, 48, QImage::Format_RGB32);
        good.fill(Qt::green);
        goodFile = (dir.path() / "good.jpg").string();
        // If this file cannot be written, the fatal check ends the set-up and the test body is not
        // run, so the strip is not used before it exists.
        ASSERT_TRUE(good.save(QString::fromStdString(goodFile)));
        modTimeZone::SetRuleSource([] { return std::string("UTC0"); });
        ResetStation();
        view.Reset();
        AddRecorder(0, "Yard", 8);
        // Ids equal the channel numbers here; the jump test changes two of them to tell number and
        // id apart.
        for (int c = 0; c < 8; ++c) g_ZelmInfo[0].iSub_ChannelID[size_t(c)] = int16_t(c + 1);
        // These tables are global, so an offset or summer mark from an earlier test would shift
        // the time texts.
        g_ZelmTimeOffset.fill(0);
        g_ZelmSummerTime.fill(0);
        state.iEventPageSize = kPage;
        Form_PlayBack_StripLogic::Seams seams;
        seams.log = [this](const std::string& p, const std::string& d) { logged.push_back(p + ": " + d); };
        // The callback is stored and not run, as on a real timer where control returns to the
        // window first.
        seams.after = [this](int32_t ms, std::function<void()> then) {
            timers.emplace_back(ms, std::move(then));
        };
        seams.dravik = &dravik;
        // Text 201 becomes the recorder label and any other number the channel label, which gives
        // "No.1 NVR:1 CH:1".
        seams.langText = [](int32_t n) { return n == 201 ? std::string("NVR:") : std::string("CH:"); };
        seams.playBackControl4Vorn = [this](int16_t b, int16_t speed, int32_t t) {
            sent.push_back("Vorn " + std::to_string(b) + " " + std::to_string(speed) + " " +
                           std::to_string(t));
        };
        seams.playBackControl4Zelm = [this](int16_t action, const std::string& t) {
            sent.push_back("Zelm " + std::to_string(action) + " " + t);
        };
        // Kept apart from `sent`, so the expected control lists need not mention the bar; the
        // first argument is not recorded.
        seams.paintPlayBackBarEx = [this](int16_t, int16_t h, int32_t b, int32_t e) {
            painted.push_back(std::to_string(h) + " " + std::to_string(b) + "-" + std::to_string(e));
        };
        seams.changeSplitMode = [this](int16_t mode, int16_t pane) {
            sent.push_back("split " + std::to_string(mode) + " " + std::to_string(pane));
        };
        strip = std::make_unique<Form_PlayBack_StripLogic>(state, view, cells, std::move(seams));
    }
    void TearDown() override {
        modTimeZone::SetRuleSource({});
        // The jump test sets this global offset to an hour; it must not reach later tests.
        g_TimeDifference = 0;
    }

    // n events of channel 1, ten seconds apart from `first`, as the hour
    // loader leaves them (plus the empty element) with page 0.
    void Load(int n, int32_t first = 1'000'000'000, const std::string& mode = "MD") {
        g_EventPlaybackList.clear();
        for (int k = 0; k < n; ++k)
            g_EventPlaybackList.push_back(EventLogItem{mode, 1, 1, first + 10 * k, 0, goodFile, 0});
        g_EventPlaybackList.emplace_back();
        state.iEventLastPage = int16_t(n == 0 ? 0 : (n - 1) / kPage);
        state.iEventPage = 0;
        state.iEventPageStart = 0;
    }
    // The pending one-shot ticks run (the clock passed 500 ms).
    void Tick() {
        // The list is moved out before it runs, because a callback may start another timer and
        // grow `timers` during the loop. Such a timer waits for the next Tick().
        auto due = std::move(timers);
        timers.clear();
        for (auto& [ms, then] : due) {
            EXPECT_EQ(ms, 500);
            then();
        }
    }
    std::vector<std::string> ChannelTexts() {
        std::vector<std::string> texts;
        // An empty slot reads "-", so one comparison covers both which slots are filled and what
        // they say.
        for (const StripSlot& s : strip->Slots()) texts.push_back(s.filled ? s.channelText : "-");
        return texts;
    }
    std::pair<bool, bool> Arrows() {
        return {view.visible[{Ctl::ImgPageControl, 0}], view.visible[{Ctl::ImgPageControl, 1}]};
    }
    std::string File(const std::string& name, const std::string& bytes) {
        const auto path = dir.path() / name;
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
};

TEST_F(StripLogicTest, PagesFillTheirSlotsAndShowTheArrowsOfPagesThatExist) {
    struct Case {
        int n;
        std::vector<std::string> shown;
        std::pair<bool, bool> arrows;
    };
    // Exactly four events fill the page and need no arrow; the fifth brings the forward arrow. The
    // back arrow stays hidden on page 0.
    const std::vector<Case> cases{
        {0, {"-", "-", "-", "-"}, {false, false}},
        {kPage, {"No.1 NVR:1 CH:1", "No.2 NVR:1 CH:1", "No.3 NVR:1 CH:1", "No.4 NVR:1 CH:1"}, {false, false}},
        {kPage + 1,
         {"No.1 NVR:1 CH:1", "No.2 NVR:1 CH:1", "No.3 NVR:1 CH:1", "No.4 NVR:1 CH:1"},
         {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        Load(c.n);
        strip->StartImageTimer();
        Tick();
        EXPECT_EQ(ChannelTexts(), c.shown);
        EXPECT_EQ(Arrows(), c.arrows);
        // The slots after the last event must be painted empty too, or pictures of an earlier page
        // would remain. With five events the loop has nothing to check.
        for (int i = c.n; i < kPage; ++i) {
            EXPECT_EQ(cells.painted[i].picture, pic1::kEmptySlot);
            EXPECT_FALSE(cells.painted[i].filled);
        }
    }
    // The second page of P + 1 events: one event in slot 0.
    strip->ImgPageControl_Click(1);
    strip->ImgPageControl_Click(1);  // no page after it: nothing
    // Five events have their last page at start 4. The second click must not move on to 8, and the
    // start changes at the click, before the fill has run.
    EXPECT_EQ(state.iEventPageStart, kPage);
    Tick();
    EXPECT_EQ(ChannelTexts(), (std::vector<std::string>{"No.5 NVR:1 CH:1", "-", "-", "-"}));
    EXPECT_EQ(Arrows(), std::make_pair(true, false));
    strip->ImgPageControl_Click(0);
    strip->ImgPageControl_Click(0);  // page 0 has none before it
    EXPECT_EQ(state.iEventPageStart, 0);
    EXPECT_EQ(state.iEventPage, 0);
}

TEST_F(StripLogicTest, ChangePageTurnsToThePageOfATimeAndRestartsNothingForThePageShown) {
    // Ten events: pages [0-3], [4-7], [8-9]; event k at t0 + 10k.
    const int32_t t0 = 1'000'000'000;
    struct Case {
        const char* what;
        int16_t shownPage;
        int32_t time;
        int16_t page;
        int16_t start;
        bool filled;  // a fill was started
    };
    // A time between two pages belongs to the earlier one: t0 + 35 lies after event 3 (t0 + 30)
    // and before event 4 (t0 + 40), so page 0. Times beyond either end go to the first or last
    // page, and time 0 leaves the page alone.
    const std::vector<Case> cases{
        {"before the first event", 1, t0 - 5, 0, 0, true},
        {"in the gap after page 0", 2, t0 + 35, 0, 0, true},
        {"in page 1", 0, t0 + 50, 1, 4, true},
        {"in the page shown", 1, t0 + 60, 1, 4, false},
        {"after the last event", 0, t0 + 500, 2, 8, true},
        {"after the last, on the last page", 2, t0 + 500, 2, 8, false},
        {"time 0", 1, 0, 1, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(10, t0);
        // Load() goes back to page 0, so the shown page is set after it, with the start that
        // belongs to it.
        state.iEventPage = c.shownPage;
        state.iEventPageStart = int16_t(c.shownPage * kPage);
        strip->ChangePage(c.time);
        EXPECT_EQ(state.iEventPage, c.page);
        EXPECT_EQ(state.iEventPageStart, c.start);
        EXPECT_EQ(strip->ImageTimerPending(), c.filled);
        // Runs the fill if one was started, so the next case begins with no timer pending.
        Tick();
    }
    Load(0);
    strip->ChangePage(t0);
    EXPECT_FALSE(strip->ImageTimerPending()) << "no event: nothing";
    // Two full pages: the scan reaches the empty element after the last
    // event and passes it by.
    Load(2 * kPage, t0);
    // t0 + 80 lies after the last event, number 7 at t0 + 70. Index 8 is the empty element; taking
    // it for an event would turn to a page 2 that does not exist.
    strip->ChangePage(t0 + 10 * (2 * kPage));
    EXPECT_EQ(state.iEventPage, 1);
    EXPECT_EQ(state.iEventPageStart, kPage);
}

TEST_F(StripLogicTest, ChangesWithinOneIntervalGiveOneFill) {
    Load(3 * kPage);
    // Three requests for three different pages come before the timer fires. The fill reads the
    // page when it runs, so the last request wins: t0 + 80 is event 8, page 2, shown as No.9.
    strip->StartImageTimer();
    strip->ImgPageControl_Click(1);
    strip->ChangePage(1'000'000'000 + 10 * (2 * kPage));
    ASSERT_EQ(timers.size(), 1u);
    Tick();
    // Each slot was painted once; a fill per request would have given twelve paints.
    EXPECT_EQ(cells.paints, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(strip->Slots()[0].channelText, "No.9 NVR:1 CH:1");
    // A later start ticks again.
    strip->ImgPageControl_Click(0);
    // The tick ended the waiting state, otherwise this start would be swallowed as part of the old
    // burst.
    EXPECT_EQ(timers.size(), 1u);
}

TEST_F(StripLogicTest, KindsShowTheirIconsByExactName) {
    // The side panel's table decides (its own tests hold every name): a
    // few of its rows show the strip reads it.
    const std::vector<std::pair<std::string, int>> kinds{
        {"MD", 1}, {"UNATTENDED_OBJECT_RESET", 10}, {"CUSTOM", 13}, {"manual", 14}, {"", 14},
    };
    for (const auto& [kind, icon] : kinds) {
        SCOPED_TRACE(kind);
        Load(1, 1'000'000'000, kind);
        // The tick's handler is called directly, which fills the slots without going through the
        // timer.
        strip->Timer_GetImage_Timer();
        EXPECT_EQ(strip->Slots()[0].icon, icon);
    }
}

TEST_F(StripLogicTest, TimesReadInTheRecordersClockWithTheSummerMark) {
    const int32_t utc = StripUtc(2008, 10, 5, 5, 5, 22);
    // Eight hours ahead of UTC, so 05:05:22 has to read 13:05:22.
    g_ZelmTimeOffset[0] = 8 * 3600;
    struct Case {
        const char* type;
        int summer;
        std::string text;
        int16_t font;
    };
    // The "Zelm" type writes a two-digit year and a slash after the day. The summer mark makes the
    // text longer, and it is then set in size 6 and not 7.
    const std::vector<Case> cases{
        {"CaddowVorn", 0, "2008/10/05 13:05:22", 7},
        {"CaddowVorn", 1, "2008/10/05 13:05:22(DST)", 6},
        {"Zelm", 0, "08/10/05/ 13:05:22", 7},
        {"Zelm", 1, "08/10/05/ 13:05:22(DST)", 6},
    };
    // The streaming control is prepared with the same moment in the recorder's clock, so both
    // device types must show 13:05:22.
    dravik.SetResult(36, StripUtc(2008, 10, 5, 13, 5, 22));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.summer));
        g_ZelmInfo[0].sZelm_DeviceType = c.type;
        dravik.SetResult(37, c.summer);
        Load(1, utc);
        strip->Timer_GetImage_Timer();
        EXPECT_EQ(strip->Slots()[0].timeText, c.text);
        EXPECT_EQ(strip->Slots()[0].timeFontSize, c.font);
    }
    // An event of no recorder shows UTC, and says so.
    dravik.SetResult(37, 0);
    g_ZelmInfo[0].sZelm_DeviceType = "CaddowVorn";
    Load(1, utc);
    // There is no offset for recorder 17, so the text stays at the UTC time 05:05:22.
    g_EventPlaybackList[0].Zelm = 17;
    strip->Timer_GetImage_Timer();
    EXPECT_EQ(strip->Slots()[0].timeText, "2008/10/05 05:05:22");
    // One entry in total also means that the four cases above logged nothing.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("outside 1-16"), std::string::npos) << logged[0];
}

TEST_F(StripLogicTest, PicturesThatCannotBeShownGivePicture35AndTheNextSlotIsFilled) {
    // Four ways for a picture to fail: no file, no bytes, bytes that are no image, and a file of
    // 11,000,000 bytes that is no image either.
    const std::vector<std::pair<std::string, std::string>> bad{
        {"missing", (dir.path() / "none.jpg").string()},
        {"empty", File("empty.jpg", "")},
        {"garbage", File("garbage.jpg", "not a picture at all")},
        {"11 MB", File("large.jpg", std::string(11'000'000, '\xFF'))},
    };
    for (const auto& [what, file] : bad) {
        SCOPED_TRACE(what);
        logged.clear();
        cells.loaded.clear();
        Load(2);
        // The first event alone gets the bad file. The second keeps the good one and proves that
        // the fill goes on after a failure.
        g_EventPlaybackList[0].sPicPath = file;
        strip->Timer_GetImage_Timer();
        EXPECT_EQ(strip->Slots()[0].picture, pic1::kMissingPicture);
        EXPECT_TRUE(strip->Slots()[0].filled) << "the event stays clickable";
        EXPECT_EQ(logged.size(), 1u);
        // Picture 0 means the slot shows the event's own file and no built-in mark.
        EXPECT_EQ(strip->Slots()[1].picture, 0);
        EXPECT_EQ(cells.loaded, (std::map<int, std::string>{{1, goodFile}}));
    }
}

TEST_F(StripLogicTest, AClickAfterAPageTurnBeforeItsFillPlaysThePicturedEvent) {
    g_ZelmInfo[0].sZelm_DeviceType = "Zelm";
    Load(2 * kPage);
    strip->Timer_GetImage_Timer();
    strip->ImgPageControl_Click(1);
    // The page start has already moved to 4 while the slots still show events 0 to 3.
    ASSERT_EQ(state.iEventPageStart, kPage);
    strip->ImgEventShow_Click(2);
    // Slot 2 still pictures event 2 at 1000000020. Working out the event from the page start would
    // play number 6 at 1000000060, which the user has not seen yet.
    const std::string pictured = std::to_string(g_EventPlaybackList[2].TimeStamp);
    EXPECT_EQ(sent, (std::vector<std::string>{"Zelm 0 " + pictured, "Zelm 1 " + pictured}));
    sent.clear();
    Tick();
    strip->ImgEventShow_Click(2);
    // After the fill the same slot pictures event 6, and the click follows it. Entry 0 is the
    // halt, entry 1 the play.
    EXPECT_EQ(sent.at(1), "Zelm 1 " + std::to_string(g_EventPlaybackList[kPage + 2].TimeStamp));
}

TEST_F(StripLogicTest, TheWindowsResetEmptiesTheSlotsAndDropsAPendingFill) {
    Load(2 * kPage);
    strip->Timer_GetImage_Timer();
    strip->ImgPageControl_Click(1);
    // The timer from the page turn is still waiting at this point; emptying the slots has to make
    // it harmless as well.
    strip->EmptySlots();
    // A day choice now loads the whole day's events: nothing shows them.
    Load(3 * kPage);
    // A page with events behind it, so a tick that still filled would be noticed at once.
    state.iEventPage = 1;
    state.iEventPageStart = kPage;
    cells.paints.clear();
    Tick();
    EXPECT_TRUE(cells.paints.empty());
    // No event is tied to the slot any more, so the click below has nothing to play although the
    // list is full.
    EXPECT_EQ(strip->ShownEvent(0), nullptr);
    strip->ImgEventShow_Click(0);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(state.iEventPageStart, kPage) << "the page state stays";
    // The next start fills again.
    strip->StartImageTimer();
    Tick();
    EXPECT_EQ(strip->Slots()[0].channelText, "No.5 NVR:1 CH:1");
}

TEST_F(StripLogicTest, AJumpPlaysTheEventsHourFromItsMomentWithItsPaneAlone) {
    // Berlin in summer; the workstation offset of winter must not decide.
    modTimeZone::SetRuleSource([] { return std::string("CET-1CEST,M3.5.0,M10.5.0/3"); });
    // One hour is the winter offset; using it for this July moment would give hour 12, while the
    // zone's summer rule gives 13.
    g_TimeDifference = 3600;
    state.iCalYear = 2024;
    state.iCalMonth = 7;
    state.iSelDay = 9;
    const int32_t t = StripUtc(2024, 7, 9, 11, 59, 59);  // 13:59:59 local
    struct Case {
        const char* type;
        std::vector<int16_t> chosen;
        std::vector<std::string> sent;
    };
    const std::string ts = std::to_string(t);
    // The first device types get a halt and a play with speed 1, "Zelm" gets actions 0 and 1 with
    // the time. The pane is the channel's place among the chosen ones, so 7 in {5, 2, 7} is pane
    // 2. If the channel is not chosen, the layout is left alone.
    const std::vector<Case> cases{
        {"CaddowVorn", {7}, {"Vorn 1 1 0", "Vorn 2 1 " + ts, "split 1 0"}},
        {"Zelm740", {7}, {"Vorn 1 1 0", "Vorn 2 1 " + ts, "split 1 0"}},
        {"Zelm", {7}, {"Zelm 0 " + ts, "Zelm 1 " + ts, "split 1 0"}},
        // The third chosen channel, number 7 with id 3: pane 2.
        {"CaddowVorn", {5, 2, 7}, {"Vorn 1 1 0", "Vorn 2 1 " + ts, "split 1 2"}},
        {"CaddowVorn", {5, 2}, {"Vorn 1 1 0", "Vorn 2 1 " + ts}},
    };
    // The event carries channel id 3, which now belongs to channel number 7. Number 3 gets another
    // id, so the id leads to one channel and mixing up id and number would show.
    g_ZelmInfo[0].iSub_ChannelID[6] = 3;
    g_ZelmInfo[0].iSub_ChannelID[2] = 33;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.chosen.size()));
        sent.clear();
        painted.clear();
        g_ZelmInfo[0].sZelm_DeviceType = c.type;
        state.colSelCH = c.chosen;
        // Speed, direction, pause and play all start at values the jump must change, so the checks
        // below cannot pass by accident.
        state.iSpeedIndex = 3;
        state.iPlayDirection = 0;
        state.bPaused = true;
        state.bPlaying = false;
        view.timers.clear();
        Load(1, t);
        // Load() writes channel 1 into the event; the id has to be replaced before the fill.
        g_EventPlaybackList[0].CH = 3;
        strip->Timer_GetImage_Timer();
        strip->ImgEventShow_Click(0);
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(view.outlinedHour, 13);
        EXPECT_EQ(state.sSpanStart, "2024/7/9 13:00:00");
        EXPECT_EQ(state.sSpanEnd, "2024/7/9 13:59:59");
        EXPECT_EQ(state.lSpanStart, StripUtc(2024, 7, 9, 11, 0, 0));
        // The span ends at the event's moment. It is the last second of the hour, 3599 after the
        // start, while lHourEnd is the first second after the hour.
        EXPECT_EQ(state.lSpanEnd, t);
        EXPECT_EQ(state.lHourBegin, state.lSpanStart);
        EXPECT_EQ(state.lHourEnd, state.lSpanStart + 3600);
        // Play times are written in UTC, unlike the span texts above, which are local.
        EXPECT_EQ(state.sPlayBegin, "2024:07:09:11:59:59");
        EXPECT_EQ(state.sPlayEnd, "2024:07:09:11:59:59");
        EXPECT_EQ(painted, (std::vector<std::string>{"13 " + std::to_string(state.lSpanStart) + "-" + ts}));
        // A "Zelm" recorder keeps the chosen speed; for the other types the index goes to 7.
        EXPECT_EQ(state.iSpeedIndex, std::string(c.type) == "Zelm" ? 3 : 7);
        EXPECT_TRUE(state.bPlaying);
        EXPECT_FALSE(state.bPaused);
        EXPECT_EQ(state.iPlayDirection, 1);
        EXPECT_EQ(view.Picture(Ctl::imgPlayState, 0), 19);
        // The status timer has to run after the jump, or the window would not follow the playback.
        EXPECT_TRUE(view.timers[Timer::Timer_VideoStatus]);
    }
    // An empty slot takes no click.
    sent.clear();
    // One event was loaded, so slot 1 is empty and the click must send nothing.
    strip->ImgEventShow_Click(1);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(logged.empty()) << logged.front();
}

}  // namespace

}  // namespace playbacktest
