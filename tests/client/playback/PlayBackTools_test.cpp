// The panes' connection state and tool icons on a recording window and the
// call-logging streaming control: what each status shows, which panes
// count as connected, the audio, display-option and snapshot icons with
// their gates, and recording a pane to AVI with its animation.
#include "client/grid/LiveTiles.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/client/playback/PlaybackFakes.h"
#include "tests/support/TempAppPath.h"

#include <filesystem>
#include <memory>

namespace playbacktest {

namespace {

class PlayBackToolsTest : public testsupport::AppPathTest {
protected:
    PlaybackState state;
    FakeView view;
    FakeSearch search{state, view};
    dravik::FakeDravik dravik;
    std::vector<std::string> logged;
    std::vector<std::string> shell;  // the snapshot flag and viewer, in order
    std::unique_ptr<PlayBackLogic> logic;

    void SetUp() override {
        ResetStation();
        view.Reset();
        AddRecorder(11, "Yard", 64);
        g_ZelmInfo[11].iZelm_Num = 12;
        PlayBackLogic::Seams seams;
        seams.dravik = &dravik;
        seams.log = [this](const std::string& source, const std::string& d) {
            logged.push_back(source + ": " + d);
        };
        seams.saveSystemLog = [](int32_t, const std::string&, const std::string&) {};
        seams.localDateTime = [] { return std::string("2025-03-02 09:05:03"); };
        seams.setSnapshotVar = [this](bool pending) { shell.push_back(pending ? "pending" : "clear"); };
        seams.showSnapshotViewer = [this] { shell.push_back("viewer"); };
        logic = std::make_unique<PlayBackLogic>(state, view, search, std::move(seams));
        logic->Form_Load();
        // Recorder 12 plays channels 40 and 64 in panes 0 and 1.
        state.iSelZelm = 11;
        state.colPlayCH = {40, 64};
        state.bPlaybackOn = true;
        view.tiles[0].SetlCurrentChannel(2113 + 40);
        view.tiles[1].SetlCurrentChannel(2113 + 64);
        dravik.ClearCalls();
        view.calls.clear();
    }

    std::vector<int> Ids() const { return dravik.CallIds(); }
};

}  // namespace

TEST_F(PlayBackToolsTest, EachStatusShowsItsTextAndSquare) {
    struct Case {
        int32_t status;
        std::string text;  // "<kept>" when unchanged
        std::optional<StateColour> square;
    };
    const std::vector<Case> cases{
        {-1, "4", StateColour::Black},        {0, "<kept>", std::nullopt},
        {1, "", StateColour::Blue},           {2, "Event Trigger", std::nullopt},
        {3, "Connecting", StateColour::Grey}, {4, "Video Loss", std::nullopt},
        {5, "", StateColour::Blue},           {6, "<kept>", std::nullopt},
    };
    g_Language = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        pellion::CPellionCtrl& tile = view.tiles[3];
        tile.SetsOsdString(QStringLiteral("<kept>"));
        tile.SetlOsdPosition(0);
        tile.SetlOsdSize(12);
        view.squares = {};
        logic->Video_OnConnectionStatus(3, 2200, c.status);
        EXPECT_EQ(tile.sOsdString().toStdString(), c.text);
        EXPECT_EQ(view.squares[3], c.square);
        // The text's style, whatever the status: large, centred, on a
        // transparent background.
        EXPECT_EQ(tile.lOsdSize(), 24);
        EXPECT_EQ(tile.lOsdPosition(), 4);
        EXPECT_TRUE(tile.bOsdBkTrans());
    }
    EXPECT_EQ(state.bPaneConnected, (std::array<bool, kPanes>{}));
    EXPECT_TRUE(dravik.Calls().empty());
}

TEST_F(PlayBackToolsTest, AConnectedChannelMarksEveryPaneThatShowsIt) {
    view.tiles[2].SetlCurrentChannel(2113 + 40);
    logic->Video_OnConnectionStatus(2, 2113 + 40, 1);
    EXPECT_EQ(state.bPaneConnected, (std::array<bool, kPanes>{true, false, true, false}));
    EXPECT_EQ(view.squares[2], StateColour::Blue);
    EXPECT_EQ(view.squares[0], std::nullopt) << "only the reporting pane shows it";
    // Another status of the same channel marks nothing; a mark stays.
    logic->Video_OnConnectionStatus(1, 2113 + 64, 3);
    EXPECT_FALSE(state.bPaneConnected[1]);
    logic->Video_OnConnectionStatus(0, 2113 + 40, -1);
    EXPECT_TRUE(state.bPaneConnected[0]);
}

TEST_F(PlayBackToolsTest, TheAudioIconPlaysOnePaneAtATimeWithinItsGates) {
    for (int c : {39, 63}) g_ZelmInfo[11].iSub_CH_Audio[size_t(c)] = 1;
    g_UserGroup[0].bAudiokEn = -1;

    // Gates: no audio right, no channel of the search, playback off, a
    // channel without audio, a tile without a stream.
    struct Gate {
        const char* what;
        std::function<void()> close;
        std::function<void()> open;
        int16_t pane;
    };
    const std::vector<Gate> gates{
        {"no right", [] { g_UserGroup[0].bAudiokEn = 0; }, [] { g_UserGroup[0].bAudiokEn = -1; }, 0},
        {"pane without a channel", [] {}, [] {}, 2},
        {"playback off", [&] { state.bPlaybackOn = false; }, [&] { state.bPlaybackOn = true; }, 0},
        {"channel without audio", [] { g_ZelmInfo[11].iSub_CH_Audio[39] = 0; },
         [] { g_ZelmInfo[11].iSub_CH_Audio[39] = 1; }, 0},
        {"no stream", [&] { view.tiles[0].SetlCurrentChannel(-1); },
         [&] { view.tiles[0].SetlCurrentChannel(2153); }, 0},
    };
    for (const Gate& g : gates) {
        SCOPED_TRACE(g.what);
        g.close();
        logic->imgICON_Audio_Click(g.pane);
        g.open();
        EXPECT_TRUE(dravik.Calls().empty());
        EXPECT_EQ(state.iAudioPane, -1);
    }

    // Pane 0 on; then pane 1, which the control now plays; then pane 1 off.
    dravik.SetResult(17, 2153);
    logic->imgICON_Audio_Click(0);
    EXPECT_EQ(state.iAudioPane, 0);
    EXPECT_EQ(view.Picture(Ctl::imgICON_Audio, 0), 104);
    EXPECT_EQ(view.Picture(Ctl::imgICON_Audio, 2), 102);
    dravik.SetResult(17, 2177);
    logic->imgICON_Audio_Click(1);
    EXPECT_EQ(state.iAudioPane, 1);
    EXPECT_EQ(view.Picture(Ctl::imgICON_Audio, 0), 103);
    EXPECT_EQ(view.Picture(Ctl::imgICON_Audio, 1), 104);
    dravik.SetResult(17, -1);
    logic->imgICON_Audio_Click(1);
    EXPECT_EQ(state.iAudioPane, -1);
    EXPECT_EQ(view.Picture(Ctl::imgICON_Audio, 1), 103);
    const auto audio = dravik.CallsOf(16);
    ASSERT_EQ(audio.size(), 3u);
    EXPECT_EQ(audio[0].args[0].value<QObject*>(), &view.tiles[0]);
    EXPECT_TRUE(audio[0].args[1].toBool());
    EXPECT_EQ(audio[1].args[0].value<QObject*>(), &view.tiles[1]);
    EXPECT_FALSE(audio[2].args[1].toBool());
}

TEST_F(PlayBackToolsTest, TheDisplayIconsSwitchTheirTilesOptionOnAPaneInUse) {
    struct Option {
        void (PlayBackLogic::*click)(int16_t);
        Ctl icon;
        bool (pellion::CPellionCtrl::*get)() const;
        int off, on;
    };
    const std::vector<Option> options{
        {&PlayBackLogic::imgICON_ImgEnhance_Click, Ctl::imgICON_ImgEnhance,
         &pellion::CPellionCtrl::bImageEnhanceOn, 119, 120},
        {&PlayBackLogic::imgICON_KeepRatio_Click, Ctl::imgICON_KeepRatio,
         &pellion::CPellionCtrl::bImageKeepRatio, 121, 122},
        {&PlayBackLogic::ImgICON_PTZ_Click, Ctl::ImgICON_PTZ, &pellion::CPellionCtrl::bDigiPTZ_On, 111, 118},
    };
    for (const Option& o : options) {
        SCOPED_TRACE(int(o.icon));
        (logic.get()->*o.click)(1);
        EXPECT_TRUE((view.tiles[1].*o.get)());
        EXPECT_EQ(view.Picture(o.icon, 1), o.on);
        (logic.get()->*o.click)(1);
        EXPECT_FALSE((view.tiles[1].*o.get)());
        EXPECT_EQ(view.Picture(o.icon, 1), o.off);
        // Panes 2 and 3 have no channel of the search.
        (logic.get()->*o.click)(2);
        EXPECT_FALSE((view.tiles[2].*o.get)());
        EXPECT_EQ(view.Picture(o.icon, 2), 0);
    }
    state.bPlaybackOn = false;
    logic->imgICON_ImgEnhance_Click(0);
    EXPECT_FALSE(view.tiles[0].bImageEnhanceOn());
}

TEST_F(PlayBackToolsTest, ASnapshotNeedsAConnectedPaneAndNamesItsPictures) {
    g_BasicDefault.iSnapCount = 3;
    logic->imgICON_Sanp_Click(0);
    EXPECT_EQ(view.calls,
              (std::vector<std::string>{"ShowInformation No video , Snapshot fail ! |  Information"}));
    EXPECT_TRUE(dravik.Calls().empty());
    EXPECT_TRUE(shell.empty());

    state.bPaneConnected[0] = true;
    logic->imgICON_Sanp_Click(0);
    EXPECT_EQ(livegrid::g_SnapshotTime, "2025-03-02 09:05:03");
    const auto shots = dravik.CallsOf(24);
    ASSERT_EQ(shots.size(), 1u);
    const QVariantList& a = shots[0].args;
    EXPECT_EQ(a[0].toInt(), 2153);
    EXPECT_EQ(a[1].value<QObject*>(), &view.tiles[0]);
    EXPECT_EQ(a[2].toString().toStdString(), livegrid::LiveTiles::SnapshotFolder());
    EXPECT_EQ(a[3].toString(), "12_40_20250302090503");
    EXPECT_EQ(a[4].toInt(), 1);
    EXPECT_EQ(a[5].toInt(), 3);
    EXPECT_EQ(a[6].toInt(), 10);
    EXPECT_TRUE(std::filesystem::is_directory(livegrid::LiveTiles::SnapshotFolder()));
    EXPECT_EQ(shell, (std::vector<std::string>{"pending", "viewer"}));

    // A pane without a channel of the search does nothing.
    logic->imgICON_Sanp_Click(2);
    EXPECT_EQ(dravik.CallsOf(24).size(), 1u);
}

TEST_F(PlayBackToolsTest, TheAviIconStopsThenStartsThenOnlyStops) {
    logic->imgICON_AVI_Click(2);
    EXPECT_TRUE(dravik.Calls().empty()) << "a pane without a channel is not even stopped";

    logic->imgICON_AVI_Click(1);
    EXPECT_EQ(Ids(), (std::vector<int>{28, 27}));
    const auto start = dravik.CallsOf(27)[0].args;
    EXPECT_EQ(start[0].value<QObject*>(), &view.tiles[1]);
    const std::string folder = (std::filesystem::path(g_AppPath) / "AVI" / "Zelm12" / "CH64").string() + "/";
    EXPECT_EQ(start[1].toString().toStdString(), folder);
    EXPECT_EQ(start[2].toString(), "Rec_Zelm12_CH64");
    EXPECT_EQ(start[3].toInt(), 650);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(view.Picture(Ctl::imgICON_AVI, 1), 36);
    EXPECT_TRUE(state.bPaneAVIRec[1]);

    dravik.ClearCalls();
    logic->imgICON_AVI_Click(1);
    EXPECT_EQ(Ids(), (std::vector<int>{28}));
    EXPECT_FALSE(state.bPaneAVIRec[1]);
}

TEST_F(PlayBackToolsTest, RecordingPanesAnimateApartAndResumeTheirStep) {
    const auto tick = [&] {
        logic->Timer_Avi_Timer();
        return std::array<int, 2>{view.Picture(Ctl::imgICON_AVI, 0), view.Picture(Ctl::imgICON_AVI, 1)};
    };
    logic->imgICON_AVI_Click(0);
    EXPECT_EQ(tick(), (std::array<int, 2>{36, 36}));
    EXPECT_EQ(tick(), (std::array<int, 2>{37, 36}));
    logic->imgICON_AVI_Click(1);
    EXPECT_EQ(tick(), (std::array<int, 2>{38, 36}));
    EXPECT_EQ(tick(), (std::array<int, 2>{39, 37}));
    EXPECT_EQ(tick(), (std::array<int, 2>{36, 38}));
    // Pane 1 stops at step 3 and goes on from there when started again.
    logic->imgICON_AVI_Click(1);
    EXPECT_EQ(tick(), (std::array<int, 2>{37, 36}));
    logic->imgICON_AVI_Click(1);
    EXPECT_EQ(view.Picture(Ctl::imgICON_AVI, 1), 36);
    EXPECT_EQ(tick(), (std::array<int, 2>{38, 39}));
    EXPECT_EQ(tick(), (std::array<int, 2>{39, 36}));
}

// The flag follows the control's answer: 1 accepted, 0 refused (the
// operator is told why); a stream that goes ends the animation.
TEST_F(PlayBackToolsTest, ARefusedStartOrAGoneStreamDoesNotAnimate) {
    dravik.SetResult(27, 0);
    view.calls.clear();
    logic->imgICON_AVI_Click(0);
    EXPECT_FALSE(state.bPaneAVIRec[0]);
    logic->Timer_Avi_Timer();
    logic->Timer_Avi_Timer();
    EXPECT_EQ(view.Picture(Ctl::imgICON_AVI, 0), 36);
    ASSERT_EQ(view.calls.size(), 1u);
    EXPECT_NE(view.calls[0].find("ShowInformation "), std::string::npos);
    EXPECT_NE(view.calls[0].find("refused by the test"), std::string::npos) << view.calls[0];
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("refused by the test"), std::string::npos);
    logged.clear();

    dravik.SetResult(27, 1);
    logic->imgICON_AVI_Click(0);
    logic->Timer_Avi_Timer();
    view.tiles[0].SetlCurrentChannel(-1);  // the stream went, and the file with it
    logic->Timer_Avi_Timer();
    EXPECT_FALSE(state.bPaneAVIRec[0]);
    EXPECT_EQ(view.Picture(Ctl::imgICON_AVI, 0), 36);

    // Closing detaches every pane, which ends every recording.
    view.tiles[0].SetlCurrentChannel(2153);
    logic->imgICON_AVI_Click(0);
    ASSERT_TRUE(state.bPaneAVIRec[0]);
    logic->Form_Unload();
    EXPECT_EQ(state.bPaneAVIRec, (std::array<bool, kPanes>{}));
    EXPECT_TRUE(logged.empty()) << logged.front();
}

}  // namespace playbacktest
