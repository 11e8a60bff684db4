// The main window's decisions on fakes: transport table and speed rule,
// sliders, layouts and fits, texts, refresh and the database replies.
#include "player/app/PlayerDlgLogic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/engine/MDBM.h"

namespace {

// Runs the window's logic without a window: the fake answers its questions from plain fields and
// records what it asks for as text or as last values. Fake and logic share one PlayerState, so a
// test sets the source kind and transport there, calls a command, then reads back the state, the
// call log and the texts. The layout and fit functions need none of this and are checked directly
// on numbers. Where a test has several stages it clears the log between them, or compares one list
// for the whole run.
struct FakeDlgSeams final : PlayerDlgSeams {
    explicit FakeDlgSeams(PlayerState& s) : state(s) {}
    PlayerState& state;
    std::vector<std::string> calls;
    bool group = true, file = true, dialogOpen = true;
    uint32_t rate = 25, frames = 1000;
    int64_t position = 0;
    // Starts at a value no test expects, so that a move to 0 can be told from no move.
    int slider = -1;
    std::string timeText, speedText, begin, end, message;

    void Note(const std::string& c) { calls.push_back(c); }
    bool HasGroup() const override { return group; }
    void PlayTimePlay(int speed, int dir) override {
        Note("Play " + std::to_string(speed) + " " + std::to_string(dir));
    }
    void PlayTimePause() override { Note("Pause"); }
    void PlayTimeStop() override { Note("Stop"); }
    void PlayTimeGoto(uint32_t ms, uint32_t s) override {
        Note("Goto " + std::to_string(ms) + " " + std::to_string(s));
    }
    bool FileOpen() const override { return file; }
    // Writes the shared state as the logic asks but leaves no line in calls, so transport changes
    // are checked through state and the lists hold just the other requests.
    void SetTransport(TransportState t, int speed) override {
        state.transport = t;
        state.speed = speed;
    }
    void RequestStep() override { Note("Step"); }
    void RequestSeek(int s) override { Note("Seek " + std::to_string(s)); }
    void ResetFilePosition() override { Note("Reset"); }
    void ClearPicture() override { Note("Clear"); }
    void SetAudioOutput(bool on, int v) override {
        Note(std::string(on ? "AudioOn " : "AudioOff ") + std::to_string(v));
    }
    uint32_t FrameRate() const override { return rate; }
    uint32_t TotalFrames() const override { return frames; }
    int64_t VideoPosition() const override { return position; }
    void ShowPause(bool p) override { Note(p ? "ShowPause" : "ShowPlay"); }
    // Empty overrides leave no trace: these control updates happen unchecked and need no place in
    // the expected lists.
    void EnablePositionSlider(bool) override {}
    void SetPositionSlider(int v) override { slider = v; }
    void SetVolumeSlider(int) override {}
    void SetAudioFace(bool) override {}
    void SetTimeText(const std::string& t) override { timeText = t; }
    void SetSpeedText(const std::string& t) override { speedText = t; }
    void SetRangeLabels(const std::string& b, const std::string& e) override { begin = b, end = e; }
    void ShowMessage(const std::string& t, bool) override { message = t; }
    void ArrowCursor() override {}
    bool SettingDialogOpen() const override { return dialogOpen; }
    void ReleaseDatabase() override { Note("Release"); }
    void DatabaseJump(uint32_t sec) override { Note("Jump " + std::to_string(sec)); }
};

struct PlayerDlgLogicTest : ::testing::Test {
    PlayerState state;
    // Order of declaration matters: members are built top down, seams binds to state and logic
    // takes both, so state must come first and logic last.
    FakeDlgSeams seams{state};
    PlayerDlgLogic logic{state, seams};
    void Kind(SourceKind k) { state.sourceKind = k; }
    // Sets the state directly, past the logic, so calls stays empty until the command under test
    // runs.
    void At(TransportState t, int speed = 1) { state.transport = t, state.speed = speed; }
};

TEST_F(PlayerDlgLogicTest, FastForwardAndRewindFollowTheSpeedRule) {
    At(TransportState::Playing);
    // From 1 each press doubles the speed up to 32; the sixth press finds 32 and leaves it there.
    const int expected[] = {2, 4, 8, 16, 32, 32};
    for (int speed : expected) {
        logic.FastForward();
        EXPECT_EQ(state.speed.load(), speed);
    }
    logic.UpdateSpeedText();
    EXPECT_EQ(seams.speedText, "32x");
    logic.Rewind();
    EXPECT_EQ(state.transport.load(), TransportState::FastBackward);
    EXPECT_EQ(state.speed.load(), 2) << "switching direction starts again";
    logic.Pause();
    logic.UpdateSpeedText();
    EXPECT_EQ(seams.speedText, "");
}

TEST_F(PlayerDlgLogicTest, DatabaseCommandsDriveThePlaybackTimeControl) {
    Kind(SourceKind::MediaDatabase);
    At(TransportState::Stopped);
    logic.Play();
    logic.FastForward();
    logic.FastForward();
    logic.Rewind();
    logic.Step();
    logic.Pause();  // paused after the step: nothing
    logic.Play();
    logic.Stop();
    // Play from Stopped sends a Goto first, Play from Paused does not. The rewind appears as
    // direction -1 and starts at 2 although forward had reached 4; the step is a Play with speed
    // 0, and the Pause after it leaves no entry.
    const std::vector<std::string> expected{"Goto 0 0", "Play 1 1", "Play 2 1", "Play 4 1", "Play 2 -1",
                                            "Play 0 1", "Play 1 1", "Stop",     "Clear"};
    std::vector<std::string> transport;
    // Button changes, whose lines begin with "Show", are left out so that the list holds the
    // playback calls alone. rfind with position 0 matches at the start of the text only.
    for (const auto& c : seams.calls)
        if (c.rfind("Show", 0) != 0) transport.push_back(c);
    EXPECT_EQ(transport, expected);
    EXPECT_EQ(state.transport.load(), TransportState::Stopped);
}

TEST_F(PlayerDlgLogicTest, StepDuringFastForwardLeavesOneFramePausedAtNormalSpeed) {
    At(TransportState::FastForward, 8);
    logic.Step();
    EXPECT_EQ(state.transport.load(), TransportState::Paused);
    EXPECT_EQ(state.speed.load(), 1);
    // The whole log: one frame requested and the button changed, with no separate pause call
    // before the step.
    EXPECT_EQ(seams.calls, (std::vector<std::string>{"Step", "ShowPlay"}));
}

TEST_F(PlayerDlgLogicTest, CommandsThatDoNotApplyDoNothing) {
    struct Case {
        const char* name;
        TransportState at;
        bool group, file;
        SourceKind kind;
        // A pointer to a member function lets a row name its command, and the loop calls it on
        // that row's own logic.
        void (PlayerDlgLogic::*command)();
    };
    const Case cases[] = {
        {"play while playing", TransportState::Playing, true, true, SourceKind::AviFile,
         &PlayerDlgLogic::Play},
        {"pause while stopped", TransportState::Stopped, true, true, SourceKind::AviFile,
         &PlayerDlgLogic::Pause},
        {"pause while paused", TransportState::Paused, true, true, SourceKind::AviFile,
         &PlayerDlgLogic::Pause},
        {"step while stopped", TransportState::Stopped, true, true, SourceKind::AviFile,
         &PlayerDlgLogic::Step},
        {"ff while stopped", TransportState::Stopped, true, true, SourceKind::AviFile,
         &PlayerDlgLogic::FastForward},
        {"rewind while stopped", TransportState::Stopped, true, true, SourceKind::MediaDatabase,
         &PlayerDlgLogic::Rewind},
        {"play without a file", TransportState::Stopped, true, false, SourceKind::AviFile,
         &PlayerDlgLogic::Play},
        {"play without a group", TransportState::Stopped, false, true, SourceKind::MediaDatabase,
         &PlayerDlgLogic::Play},
    };
    for (const Case& c : cases) {
        // Fresh state, seams and logic for each row, so a call or state left by one row cannot
        // hide or cause a failure in the next.
        PlayerState s;
        FakeDlgSeams f(s);
        PlayerDlgLogic l(s, f);
        s.sourceKind = c.kind;
        s.transport = c.at;
        f.group = c.group;
        f.file = c.file;
        (l.*c.command)();
        EXPECT_EQ(s.transport.load(), c.at) << c.name;
        // Not even a button update is allowed, so a command has to turn back before it touches any
        // seam that logs.
        EXPECT_TRUE(f.calls.empty()) << c.name;
    }
    // The argument tells whether there is a picture: the first call has one but is not playing,
    // the second plays but has none.
    EXPECT_FALSE(logic.BeginSnapshot(true)) << "snapshot while stopped";
    At(TransportState::Playing);
    EXPECT_FALSE(logic.BeginSnapshot(false)) << "snapshot without a picture";
}

TEST_F(PlayerDlgLogicTest, StopRewindsTheFileOrReturnsToTheFirstDataTime) {
    At(TransportState::Playing);
    state.endReached = true;
    // Refresh takes the same way as a Stop command and clears endReached, so the next Refresh does
    // not find the end still flagged.
    logic.Refresh();  // the end of the file stops
    EXPECT_EQ(state.transport.load(), TransportState::Stopped);
    EXPECT_FALSE(state.endReached.load());
    EXPECT_EQ(seams.slider, 0);
    EXPECT_EQ(seams.calls, (std::vector<std::string>{"Clear", "Reset", "ShowPlay"}));

    Kind(SourceKind::MediaDatabase);
    seams.calls.clear();
    // The first data time is 5000, so Stop takes the play time from 7000 back to 5000. A database
    // gets the Stop call where a file gets Reset.
    logic.SetDataRange(5000, 9000);
    At(TransportState::Paused);
    state.playTime = 7000;
    logic.Stop();
    EXPECT_EQ(state.playTime.load(), 5000u);
    EXPECT_EQ(seams.calls, (std::vector<std::string>{"Stop", "Clear", "ShowPlay"}));

    Kind(SourceKind::EventImage);
    seams.calls.clear();
    // No At() in between: the image is cleared and reset from whatever state the previous Stop
    // left.
    logic.Stop();
    EXPECT_EQ(seams.calls, (std::vector<std::string>{"Clear", "Reset"})) << "an image keeps its buttons";
}

TEST_F(PlayerDlgLogicTest, APageClickSeeksAsADragDoes) {
    At(TransportState::Playing);
    // A drag: track, the thumb's position, end.
    logic.OnPositionScroll(SliderScroll::ThumbTrack, 0);
    // The thumb's position sends the seek, so the EndTrack that follows with the same 4200 must
    // not send another.
    logic.OnPositionScroll(SliderScroll::ThumbPosition, 4200);
    // Raised by hand because the fake's RequestSeek just logs. While it is up, Refresh keeps the
    // slider marked as dragged, so the thumb is not taken back to the old position before the seek
    // is done.
    state.seekRequest = true;  // the engine is on it
    logic.OnPositionScroll(SliderScroll::EndTrack, 4200);
    logic.Refresh();
    EXPECT_TRUE(logic.SliderDragged()) << "until the engine has sought";
    state.seekRequest = false;
    logic.Refresh();
    EXPECT_FALSE(logic.SliderDragged());
    // Two page clicks, then the end of tracking where the thumb landed.
    logic.OnPositionScroll(SliderScroll::PageDown, 0);
    // Page clicks seek nothing by themselves: they set sliderPageMove, and EndTrack then sends one
    // seek to its own position, 6000, however many clicks came before.
    logic.OnPositionScroll(SliderScroll::PageDown, 0);
    EXPECT_TRUE(state.sliderPageMove.load());
    logic.OnPositionScroll(SliderScroll::EndTrack, 6000);
    EXPECT_FALSE(state.sliderPageMove.load());
    // Neither pages nor a drag: nothing.
    logic.Refresh();
    // With the drag over and the page flag down, EndTrack has nothing to finish, so 100 never
    // reaches the list below.
    logic.OnPositionScroll(SliderScroll::EndTrack, 100);
    EXPECT_EQ(seams.calls, (std::vector<std::string>{"Seek 4200", "Seek 6000"}));
}

TEST_F(PlayerDlgLogicTest, VolumeAtZeroSwitchesAudioOffAndBackOn) {
    logic.OnVolume(30000);
    logic.OnVolume(0);
    EXPECT_FALSE(logic.AudioOn());
    logic.OnVolume(100);
    EXPECT_TRUE(logic.AudioOn());
    // Three moves give four calls: going from 0 to 100 sets the output twice, once for switching
    // audio back on and once for the volume.
    EXPECT_EQ(seams.calls,
              (std::vector<std::string>{"AudioOn 30000", "AudioOff 0", "AudioOn 100", "AudioOn 100"}));
}

TEST_F(PlayerDlgLogicTest, SnapshotResumesTheStateItFound) {
    Kind(SourceKind::MediaDatabase);
    // The log is cleared at the start of each round, so the check after the loop sees the
    // FastBackward round alone.
    for (TransportState s : {TransportState::Paused, TransportState::FastBackward}) {
        seams.calls.clear();
        At(s, 4);
        ASSERT_TRUE(logic.BeginSnapshot(true));
        EXPECT_EQ(state.transport.load(), TransportState::Paused);
        // The speed found at the start must survive the pause: backwards at 4 comes back as "Play
        // 4 -1", not at 1 or forwards.
        logic.EndSnapshot();
        EXPECT_EQ(state.transport.load(), s);
        EXPECT_EQ(state.speed.load(), 4);
    }
    EXPECT_EQ(seams.calls, (std::vector<std::string>{"Pause", "Play 4 -1"}));
}

TEST(PlayerLayout, ControlsFollowTheSourceKindAndTheSize) {
    const PlayerLayout avi = ComputePlayerLayout(SourceKind::AviFile, 800, 600);
    // The video keeps 10 on each side, 800 - 20 = 780, and an AVI file gives up 105 in height, 600
    // - 105 = 495.
    EXPECT_EQ(avi.video, (PlayerRect{10, 10, 780, 495}));
    EXPECT_EQ(*avi.positionSlider, (PlayerRect{60, 520, 730, 16}));
    EXPECT_EQ(*avi.timeText, (PlayerRect{15, 523, 45, 16}));
    EXPECT_EQ(*avi.buttons[kBtnAudio], (PlayerRect{669, 549, 36, 36}));
    EXPECT_EQ(*avi.buttons[kBtnSnapshot], (PlayerRect{212, 549, 36, 36}));
    // Controls a kind does not use are empty optionals, so they have to be tested before they are
    // dereferenced.
    EXPECT_FALSE(avi.timeBar);

    const PlayerLayout db = ComputePlayerLayout(SourceKind::MediaDatabase, 500, 400);
    // The time bar and its labels cost a database more height than a file's slider: 400 - 130 =
    // 270. Bar and end label share their right edge, 80 + 404 = 304 + 180 = 484.
    EXPECT_EQ(db.video, (PlayerRect{10, 10, 480, 270}));
    EXPECT_EQ(*db.timeBar, (PlayerRect{80, 315, 404, 24}));
    EXPECT_EQ(*db.endLabel, (PlayerRect{304, 295, 180, 16}));
    EXPECT_FALSE(db.positionSlider);

    const PlayerLayout image = ComputePlayerLayout(SourceKind::EventImage, 640, 480);
    // Without a row of buttons an image gives up just 25 in height, 480 - 25 = 455.
    EXPECT_EQ(image.video, (PlayerRect{10, 10, 620, 455}));
    EXPECT_FALSE(image.buttons[kBtnPlay]);
    EXPECT_EQ(image.speedText, (PlayerRect{610, 420, 20, 14}));

    // At the minimum sizes; below them the area is empty rather than negative.
    const PlayerSize minAvi = ClampClientSize(SourceKind::AviFile, 300, 50);
    EXPECT_EQ(minAvi, (PlayerSize{443, 97}));
    EXPECT_EQ(ClampClientSize(SourceKind::MediaDatabase, 300, 50), (PlayerSize{443, 122}));
    // A height of 97 is less than the 105 an AVI file needs around its video, so the area
    // collapses in both directions, although the width alone would leave 423.
    EXPECT_EQ(ComputePlayerLayout(SourceKind::AviFile, minAvi.w, minAvi.h).video, (PlayerRect{10, 10, 0, 0}));
    // The track size is that of the whole window: the client minimum 443 x 97 plus 12 in width and
    // 50 in height for the frame.
    EXPECT_EQ(MinimumTrackSize(SourceKind::AviFile), (PlayerSize{455, 147}));
    EXPECT_EQ(MinimumTrackSize(SourceKind::EventImage), (PlayerSize{455, 172}));
}

TEST(PlayerLayout, FitToPictureAddsTheRoomOfEachKind) {
    struct Case {
        SourceKind kind;
        PlayerSize window, client;
    };
    // Client sizes are the picture plus the same margins as the layouts, 320 + 20 and 240 + 105,
    // 130 or 25; the window adds 12 and 50 more. A change to one of these margins must be made on
    // both sides, or the fitted window no longer shows the picture at its own size.
    const Case cases[] = {{SourceKind::AviFile, {352, 395}, {340, 345}},
                          {SourceKind::MediaDatabase, {352, 420}, {340, 370}},
                          {SourceKind::EventImage, {352, 315}, {340, 265}}};
    for (const Case& c : cases) {
        const auto fit = FitToPicture(c.kind, 320, 240);
        ASSERT_TRUE(fit);
        EXPECT_EQ(fit->window, c.window);
        EXPECT_EQ(fit->client, c.client);
    }
    // A kind outside the three rows gives no fit at all instead of a guessed size.
    EXPECT_FALSE(FitToPicture(static_cast<SourceKind>(9), 320, 240));
}

TEST_F(PlayerDlgLogicTest, TimeTextsPerSource) {
    Kind(SourceKind::MediaDatabase);
    logic.UpdateTimeText();
    EXPECT_EQ(seams.timeText, "---- / -- / -- -- : -- : --");
    // The same second is shown two hours later with 20 and 1 than with 0 and 0, so the last two
    // arguments alone shift the clock.
    EXPECT_EQ(FormatZoneTime(1277942400, 20, 1), "2010/07/01 02:00:00");
    EXPECT_EQ(FormatZoneTime(1277942400, 0, 0), "2010/07/01 00:00:00");
    Kind(SourceKind::AviFile);
    // Position counts frames: 25 * 3725 frames at rate 25 are 3725 seconds, 1 h 2 min 5 s.
    seams.position = 25 * 3725;
    logic.UpdateTimeText();
    EXPECT_EQ(seams.timeText, "01:02:05");
    // A rate of 0 must not be divided by; the text falls back to zero time.
    seams.rate = 0;
    logic.UpdateTimeText();
    EXPECT_EQ(seams.timeText, "00:00:00");
}

TEST_F(PlayerDlgLogicTest, DatabaseRepliesOfThePoll) {
    Kind(SourceKind::MediaDatabase);
    MdbGetInfoRecord info;
    info.result = MDBM_RESULT_FAIL;
    logic.HandleReply(MDB_Ack_GetInfo, &info, sizeof info);
    EXPECT_EQ(seams.message, "Invalid Media Database !!");
    EXPECT_EQ(seams.calls, (std::vector<std::string>{"Release"}));

    MdbChannelTimeRecord range;
    // Only the end is filled in: without a first time the range counts as holding no data,
    // whatever its end says.
    range.last.sec = 5000;
    logic.HandleReply(MDB_Ack_GetChannelTime, &range, sizeof range);
    EXPECT_EQ(seams.message, "No Record Data!!");
    range.first.sec = 1000;
    logic.HandleReply(MDB_Ack_GetChannelTime, &range, sizeof range);
    EXPECT_EQ(logic.DataFirst(), 1000u);

    // A reply after the dialog closed changes nothing.
    seams.dialogOpen = false;
    // info still carries the failed result that gave a message above, so an empty text here comes
    // from the closed dialog alone.
    seams.message.clear();
    logic.HandleReply(MDB_Ack_GetInfo, &info, sizeof info);
    EXPECT_EQ(seams.message, "");

    // The bar's check: a play time outside its window jumps to its start.
    At(TransportState::Playing);
    // 1500 lies before the window from 2000 to 3000, so the reply moves the bar there and asks for
    // a jump to 2000, shown as 33 min 20 s after midnight.
    state.playTime = 1500;
    MdbCheckDataRequest check;
    check.start.sec = 2000;
    check.end.sec = 3000;
    logic.HandleReply(MDB_Ack_CheckData, &check, sizeof check);
    EXPECT_TRUE(logic.JumpPending());
    EXPECT_EQ(logic.BarStart(), 2000u);
    EXPECT_EQ(seams.begin, "Begin Time: 1970/01/01 00:33:20");
    EXPECT_EQ(seams.calls.back(), "Jump 2000");
    state.playTime = 2500;
    logic.HandleReply(MDB_Ack_CheckData, &check, sizeof check);
    EXPECT_EQ(seams.calls.back(), "Jump 2000") << "inside the window: no second jump";
    logic.HandleReply(MDB_Ack_CheckData, &check, 3);  // short: ignored
}

TEST_F(PlayerDlgLogicTest, RefreshMovesTheBarWindowWithThePlayTime) {
    Kind(SourceKind::MediaDatabase);
    At(TransportState::Playing);
    logic.SetDataRange(1000, 10000);
    // The width of 1000 set here has to survive the moves that Refresh makes, since the window
    // follows the play time without being resized.
    logic.SetBarWindow(2000, 3000);
    state.playTime = 5500;  // two windows on
    // 5500 lies past the end at 3000, so the window moves on to start at 5000, leaving the play
    // time inside it and not at its edge.
    logic.Refresh();
    EXPECT_EQ(logic.BarStart(), 5000u);
    state.playTime = 9900;  // past the last data time: placed against it
    logic.Refresh();
    // The end is held at the last data time, 10000, and the start follows from the width: 10000 -
    // 1000 = 9000.
    EXPECT_EQ(logic.BarStart(), 9000u);
    EXPECT_EQ(logic.BarEnd(), 10000u);
    logic.SetBarWindow(1500, 2500);
    state.playTime = 1200;  // before the window: one width back, not before the first data
    logic.Refresh();
    // One width back from 1500 would be 500, before the first data at 1000, so the start stops at
    // 1000 and the end becomes 2000.
    EXPECT_EQ(logic.BarStart(), 1000u);
    EXPECT_EQ(logic.BarEnd(), 2000u);
}

}  // namespace
