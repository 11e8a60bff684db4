// A full-screen window's sequences on its logic, with the login user's
// records in a fresh database and the process clock a manual one: when the
// steps come (dwell, connecting panes, a busy streaming control, a start
// between steps, the clock set back), what each step lays out and gives its
// panes, the starts that are refused, and the re-layout itself.
#include "tests/client/fullscreen/FullScreenFixture.h"

#include "client/fullscreen/FullScreenMenuLogic.h"
#include "common/config/Module_DB_Access_FullscreenSEQ.h"
#include "platform/rt/Clock.h"
#include "tests/common/config/ConfigDbTest.h"

#include <gmock/gmock.h>

#include <chrono>
#include <map>

namespace fullscreentest {
namespace {

using namespace std::chrono_literals;

// What one step left on the window: its shown panes and their channels.
struct Shot {
    int shown = 0;
    std::vector<int32_t> channels;
};

class FullScreenSequenceTest : public FullScreenTestOn<testsupport::ConfigDbTest> {
protected:
    void SetUp() override {
        FullScreenTestOn::SetUp();
        rt::SetClock(&clock);
        moreSeams = [this](fullscreen::FullScreenLogic::Seams& s) {
            s.isBusy = [this] {
                ++busyAsked;
                return busy;
            };
            s.message = [this](int32_t text) { messages.push_back(text); };
            s.sequenceMarks = [this](int16_t kind) {
                marks.push_back(kind);
                if (onMarks) onMarks(kind);
            };
        };
        logic = MakeLogic();
        logic->Form_Load();
        // Recorder 1 of 8 channels, recorder 2 of 4.
        AddRecorder(0, 8, Slots(0, 0, 8));
        AddRecorder(1, 4, Slots(1, 0, 4));
    }
    void TearDown() override {
        rt::SetClock(nullptr);
        g_PatternInfo.clear();
        FullScreenTestOn::TearDown();
    }

    // alice's record of kind 1-3 for window 0.
    static void Store(int kind, int16_t all, const std::string& list, int16_t mode = 0) {
        FullscreenSEQInfo info = Module_DB_Access::DefaultFullscreenSEQ("alice", 0);
        info.DurationTime = 15;
        info.DisplayAll = all;
        info.DisplayMode = mode;
        if (kind == 1) {
            info.ChannelList = list;
            ASSERT_EQ(Module_DB_Access::SaveFullscreenSEQByCH("alice", info), 1);
        } else if (kind == 2) {
            info.NVRList = list;
            ASSERT_EQ(Module_DB_Access::SaveFullscreenSEQByNVR("alice", info), 1);
        } else {
            info.PatternList = list;
            ASSERT_EQ(Module_DB_Access::SaveFullscreenSEQByPattern("alice", info), 1);
        }
    }

    // Both timers for `ms`, a step timer tick every 200 ms with the connect
    // timer's ticks before it (none while `holdConnect`).
    void Run(int ms) {
        for (int t = 0; t < ms; t += 200) {
            clock.Advance(200ms);
            elapsed += 200;
            if (!holdConnect)
                for (int k = 0; k < 70; ++k) logic->Timer_ChkConnect_Timer();
            const int16_t ready = logic->bConnectReady;
            logic->Timer1000_Timer();
            if (ready == 0 || logic->bConnectReady != 0) continue;
            steps.push_back(elapsed);
            Shot shot;
            for (int i = 0; i < fullscreen::kPanes; ++i)
                if (logic->Visible(i)) {
                    ++shot.shown;
                    shot.channels.push_back(State().TileChannel[size_t(i)]);
                }
            shots.push_back(shot);
        }
    }
    void Bind() {
        logic->SetFullscreenIndex(0);
        dravik.ClearCalls();
    }

    rt::ManualClock clock;
    bool busy = false;
    int busyAsked = 0;
    bool holdConnect = false;
    int elapsed = 0;
    std::vector<int> steps;
    std::vector<Shot> shots;
    std::vector<int32_t> messages;
    std::vector<int16_t> marks;
    std::function<void(int16_t kind)> onMarks;
};

std::vector<int32_t> Channels(int from, int count, int empty = 0) {
    std::vector<int32_t> out;
    for (int k = 0; k < count; ++k) out.push_back(from + k);
    out.insert(out.end(), size_t(empty), -1);
    return out;
}

TEST_F(FullScreenSequenceTest, EveryRecorderStepsEachDwellInTheSplitItNeedsWhateverTheClockSays) {
    Store(2, -1, "");
    Bind();
    logic->StartSEQ(2);
    EXPECT_EQ(g_FullScreenSEQMode[0], 2);
    EXPECT_EQ(marks, (std::vector<int16_t>{0, 2}));
    Run(15200);
    // The local clock set back an hour changes nothing.
    clock.SetNow({clock.Now().sec - 3600, 0});
    Run(30000);
    EXPECT_EQ(steps, (std::vector<int>{200, 15200, 30200, 45200}));
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_EQ(shots[0].shown, 9);
    EXPECT_EQ(shots[0].channels, Channels(0, 8, 1));
    EXPECT_EQ(shots[1].shown, 4);
    EXPECT_EQ(shots[1].channels, Channels(64, 4));
    EXPECT_EQ(shots[2].channels, Channels(0, 8, 1));
    EXPECT_EQ(shots[3].channels, Channels(64, 4));
    // The steps' cells follow the panes once connected; the window's split stays.
    for (int k = 0; k < 10; ++k) logic->Timer_ChkConnect_Timer();
    EXPECT_EQ(Cells().Channel[0], 64);
    EXPECT_EQ(Cells().Channel[4], -1);
    EXPECT_EQ(logic->iSplitMode, 16);
}

TEST_F(FullScreenSequenceTest, AStepWaitsForItsPanesAndThenForAnIdleStreamingControl) {
    Store(2, -1, "");
    Bind();
    logic->StartSEQ(2);
    Run(200);
    // The panes take 40 s to connect: nothing is asked of the control meanwhile.
    holdConnect = true;
    Run(40000);
    EXPECT_EQ(busyAsked, 1);
    holdConnect = false;
    busy = true;
    Run(1000);
    busy = false;
    Run(400);
    EXPECT_EQ(steps, (std::vector<int>{200, 41400}));
}

TEST_F(FullScreenSequenceTest, AStartBetweenStepsWaitsTheRestOfTheDwellAndBeginsAtTheFirstEntry) {
    Store(2, -1, "");
    Store(1, 0, "2\\3,1\\2,1\\5");
    Bind();
    logic->StartSEQ(2);
    Run(5200);
    logic->StartSEQ(1);
    EXPECT_EQ(marks, (std::vector<int16_t>{0, 2, 0, 1}));
    Run(26000);
    EXPECT_EQ(steps, (std::vector<int>{200, 15200, 30200}));
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[1].shown, 1);
    EXPECT_EQ(shots[1].channels, (std::vector<int32_t>{66}));
    EXPECT_EQ(shots[2].channels, (std::vector<int32_t>{1}));
}

TEST_F(FullScreenSequenceTest, AChannelStepTakesTheSplitOfItsDisplayMode) {
    // Every configured channel: recorder 1's eight, then recorder 2's four.
    const auto join = [](std::vector<int32_t> a, const std::vector<int32_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<std::pair<int16_t, std::vector<int32_t>>> cases = {
        {3, join(Channels(0, 8), {64})},
        {16, join(Channels(0, 8), Channels(64, 4, 4))},
        {0, {0}},
    };
    for (const auto& [mode, channels] : cases) {
        Store(1, -1, "", mode);
        Bind();
        logic->StartSEQ(1);
        shots.clear();
        Run(15200);
        ASSERT_FALSE(shots.empty()) << mode;
        EXPECT_EQ(shots.front().shown, int(channels.size())) << mode;
        EXPECT_EQ(shots.front().channels, channels) << mode;
    }
}

TEST_F(FullScreenSequenceTest, AStartWithoutContentIsRefusedAndLeavesTheRunningSequence) {
    Store(2, 0, "2");
    Store(3, -1, "");
    Bind();
    EXPECT_FALSE(logic->CheckSEQContent(0));
    EXPECT_FALSE(logic->CheckSEQContent(4));
    EXPECT_FALSE(logic->CheckSEQContent(2));
    EXPECT_TRUE(logic->CheckSEQContent(3));

    logic->StartSEQ(3);
    Cells().OSD_Size[0] = 2;
    Cells().OSD_Color[0] = 5;
    marks.clear();
    logic->StartSEQ(1);  // no row: an empty list
    logic->StartSEQ(2);  // one entry
    Store(1, 0, "1\\1,1\\2", 8);
    logic->StartSEQ(1);  // no such display mode
    EXPECT_EQ(messages, (std::vector<int32_t>{85, 86, 85}));
    EXPECT_EQ(
        std::count_if(logs.begin(), logs.end(),
                      [](const std::string& l) { return l.find("display mode 8") != std::string::npos; }),
        1);
    EXPECT_EQ(g_FullScreenSEQMode[0], 3);
    EXPECT_TRUE(marks.empty());
    EXPECT_EQ(Cells().OSD_Size[0], 2);
    EXPECT_EQ(Cells().OSD_Color[0], 5);

    // None: the codes go back and the marks off; the unload stops a sequence.
    logic->StartSEQ(0);
    EXPECT_EQ(g_FullScreenSEQMode[0], 0);
    EXPECT_EQ(marks, (std::vector<int16_t>{0}));
    EXPECT_EQ(Cells().OSD_Size[0], 1);
    EXPECT_EQ(Cells().OSD_Color[0], 0);
    logic->StartSEQ(3);
    logic->Form_Unload();
    EXPECT_EQ(g_FullScreenSEQMode[0], 0);
}

TEST_F(FullScreenSequenceTest, ATenMinuteMarkReconnectsThePanesOnlyWhileNoSequenceRuns) {
    Store(2, -1, "");
    Bind();
    logic->StartSEQ(2);
    Run(200);
    // The step's panes still connecting: no step either.
    holdConnect = true;
    const auto atMark = [this](int64_t second) {
        clock.SetNow({second, 0});
        dravik.ClearCalls();
        logic->Timer1000_Timer();
        return DisconnectedPanes().size();
    };
    EXPECT_EQ(atMark(1'700'000'400), 0u);
    logic->StopSEQ();
    EXPECT_GT(atMark(1'700'001'000), 0u);
}

TEST_F(FullScreenSequenceTest, APatternStepTakesThePatternsSplitAndSkipsItsEmptyCells) {
    AddPattern("Wide", 25, "1,-1,65");
    AddPattern("Pair", 4, "5,-1,7,-1");
    Store(3, -1, "");
    Bind();
    logic->StartSEQ(3);
    Run(15200);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].shown, 25);
    EXPECT_EQ(shots[0].channels, (std::vector<int32_t>({1,  65, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1})));
    EXPECT_EQ(logic->Place(24).left, 1536.f);
    EXPECT_EQ(logic->Place(24).top, 864.f);
    EXPECT_EQ(shots[1].channels, (std::vector<int32_t>{5, 7, -1, -1}));
}

TEST_F(FullScreenSequenceTest, TheReLayoutResetsEveryPaneAndShowsOnlyTheSplits) {
    Bind();
    const auto shown = [this] {
        int n = 0;
        for (int i = 0; i < fullscreen::kPanes; ++i) n += logic->Visible(i);
        return n;
    };
    logic->ResizeVideoLocation(64);
    const fullscreen::PanePlace last = logic->Place(63);
    Tile(10)->SetsOsdString("x");
    dravik.ClearCalls();
    logic->ResizeVideoLocation(4);
    EXPECT_EQ(shown(), 4);
    EXPECT_EQ(logic->Place(3).left, 960.f);
    EXPECT_EQ(logic->Place(63), last);
    EXPECT_EQ(DisconnectedPanes().size(), 64u);
    EXPECT_TRUE(Tile(10)->sOsdString().isEmpty());
    // The same split again resets every pane again.
    dravik.ClearCalls();
    logic->ResizeVideoLocation(4);
    EXPECT_EQ(DisconnectedPanes().size(), 64u);

    logic->ResizeVideoLocation(13);
    EXPECT_EQ(logic->Place(0).width, 960.f);
    logic->ResizeVideoLocation(1);
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(logic->Place(0), (fullscreen::PanePlace{0, 0, 1920, 1080, logic->Place(0).pixels}));
    logic->ResizeVideoLocation(0);
    EXPECT_EQ(shown(), 0);
    logic->ResizeVideoLocation(7);
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(logic->iSplitMode, 16);
}

TEST_F(FullScreenSequenceTest, TheAssignmentLeavesChannelsTheGroupMayNotSeeAndTheEmptyStepDark) {
    g_ZelmInfo[0].iPower[1] = 1;
    Bind();
    logic->SEQVideoConnect({{1, 1}, {1, 2}, {1, 3}, {-1, -1}, {2, 9}});
    EXPECT_EQ(std::vector<int32_t>(State().TileChannel.begin(), State().TileChannel.begin() + 6),
              (std::vector<int32_t>{0, -1, 2, -1, -1, -1}));
    logic->SEQVideoConnect({fullscreen::kEmptyEntry});
    EXPECT_TRUE(std::all_of(State().TileChannel.begin(), State().TileChannel.end(),
                            [](int32_t g) { return g == -1; }));
    EXPECT_TRUE(
        std::all_of(Cells().Channel.begin(), Cells().Channel.end(), [](int32_t g) { return g == -1; }));
    logic->Timer_ChkConnect_Timer();
    EXPECT_NE(logic->bConnectReady, 0);
}

// ---------------------------------------------------------------- the "SEQ" submenu

// The marks of the submenu's items; the rest of the pop-up is not looked at.
class SeqMarksView final : public fullscreen::PaneMenuView {
public:
    bool Checked(fullscreen::MenuItem item) const override { return checked.count(item) && checked.at(item); }
    void SetChecked(fullscreen::MenuItem item, bool on) override { checked[item] = on; }
    void SetEnabled(fullscreen::MenuItem, bool) override {}
    void SetVisible(fullscreen::MenuItem, bool) override {}
    void SetCaption(fullscreen::MenuItem, const std::string&) override {}
    void SetSizeChecked(int, bool) override {}
    void SetColourChecked(int, bool) override {}
    void SetPatternCaptions(const std::vector<std::string>&) override {}
    std::string PatternCaption(int) const override { return {}; }
    // By channel, by recorder, by pattern.
    std::vector<bool> Marks() const {
        return {Checked(fullscreen::MenuItem::SeqByCH), Checked(fullscreen::MenuItem::SeqByNVR),
                Checked(fullscreen::MenuItem::SeqByPattern)};
    }
    std::map<fullscreen::MenuItem, bool> checked;
};

class FullScreenSequenceMenuTest : public FullScreenSequenceTest {
protected:
    void SetUp() override {
        FullScreenSequenceTest::SetUp();
        onMarks = [this](int16_t kind) { menus.UpdateFullscreenSEQPopmenu(0, kind, true); };
        fullscreen::PaneMenuWindows windows;
        windows.fullScreen = [this](int16_t index) { return index == 0 ? logic.get() : nullptr; };
        windows.ask = [this](int16_t index, int32_t text) {
            questions.push_back(text);
            return index == 0 && answer;
        };
        windows.openSeqConfig = [this](int16_t index, int16_t page) { opened.emplace_back(index, page); };
        menus.SetWindows(std::move(windows));
        AddPattern("Doors", 4, "1,2");
        Store(1, -1, "");
        Store(2, -1, "");
        Store(3, -1, "");
        Bind();
        g_CurFullScreenIndex = 0;
    }
    void TearDown() override {
        g_CurFullScreenIndex = -1;
        FullScreenSequenceTest::TearDown();
    }
    void Click(int16_t kind) {
        if (kind == 1) menus.mnuFullscreenSEQByCH_Click();
        if (kind == 2) menus.mnuFullscreenSEQByNVR_Click();
        if (kind == 3) menus.mnuFullscreenSEQByPattern_Click();
    }

    int16_t iFullScreenSelCH = -1;
    int16_t iVideoWallSelCH = -1;
    SeqMarksView view;
    fullscreen::FullScreenMenuLogic menus{view, iFullScreenSelCH, iVideoWallSelCH};
    bool answer = false;
    std::vector<int32_t> questions;
    std::vector<std::pair<int16_t, int16_t>> opened;
};

TEST_F(FullScreenSequenceMenuTest, AKindsItemStartsOrStopsItAndAsksBeforeReplacingAnother) {
    Click(2);
    EXPECT_EQ(g_FullScreenSEQMode[0], 2);
    EXPECT_EQ(view.Marks(), (std::vector<bool>{false, true, false}));
    Click(2);
    EXPECT_EQ(g_FullScreenSEQMode[0], 0);
    EXPECT_EQ(view.Marks(), (std::vector<bool>(3, false)));
    EXPECT_TRUE(questions.empty());

    // Another kind running: its question; No keeps it and its mark.
    const std::vector<std::pair<int16_t, int32_t>> cases = {{1, 88}, {2, 89}, {3, 90}};
    for (const auto& [kind, question] : cases) {
        const int16_t other = kind == 3 ? int16_t{1} : int16_t(kind + 1);
        logic->StartSEQ(other);
        questions.clear();
        answer = false;
        Click(kind);
        EXPECT_EQ(questions, std::vector<int32_t>{question});
        EXPECT_EQ(g_FullScreenSEQMode[0], other);
        EXPECT_TRUE(view.Marks()[size_t(other - 1)]) << kind;
        answer = true;
        Click(kind);
        EXPECT_EQ(g_FullScreenSEQMode[0], kind);
        EXPECT_EQ(view.Marks(), (std::vector<bool>{kind == 1, kind == 2, kind == 3}));
    }
}

TEST_F(FullScreenSequenceMenuTest, ContentSettingOpensTheRunningKindsPageAfterStoppingIt) {
    menus.mnuFullscreenSEQConfig_Click();
    EXPECT_TRUE(questions.empty());
    logic->StartSEQ(3);
    menus.mnuFullscreenSEQConfig_Click();  // No
    EXPECT_EQ(g_FullScreenSEQMode[0], 3);
    answer = true;
    menus.mnuFullscreenSEQConfig_Click();
    EXPECT_EQ(questions, (std::vector<int32_t>{84, 84}));
    EXPECT_EQ(g_FullScreenSEQMode[0], 0);
    EXPECT_EQ(view.Marks(), (std::vector<bool>(3, false)));
    EXPECT_EQ(opened, (std::vector<std::pair<int16_t, int16_t>>{{0, 0}, {0, 2}}));
}

TEST_F(FullScreenSequenceMenuTest, TheMarksFollowAKindOnlyWithContent) {
    menus.UpdateFullscreenSEQPopmenu(0, 1, true);
    EXPECT_EQ(view.Marks(), (std::vector<bool>{true, false, false}));
    menus.UpdateFullscreenSEQPopmenu(0, 2, false);
    menus.UpdateFullscreenSEQPopmenu(0, 4, true);
    EXPECT_EQ(view.Marks(), (std::vector<bool>{true, false, false}));
    menus.UpdateFullscreenSEQPopmenu(0, 0, true);
    EXPECT_EQ(view.Marks(), (std::vector<bool>(3, false)));
}

}  // namespace
}  // namespace fullscreentest
