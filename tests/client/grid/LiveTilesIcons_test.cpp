// The tiles' icons: the pure function over its inputs, and the refreshes
// on the grid (what they write to the panes and the streaming control).
#include "tests/client/grid/TilesFixture.h"

#include <gmock/gmock.h>

namespace gridtest {
namespace {

using namespace livegrid;

class IconsTest : public TilesTest {
protected:
    void SetUp() override {
        TilesTest::SetUp();
        Reset();
    }

    // Recorder 0 with eight channels: 1 and 2 with audio (2 with its second
    // path), 3 with motion detection, 4 a PTZ camera; every right granted.
    void Reset() {
        g_ZelmInfo[0] = ZelmInfo{};
        AddRecorder(0, 8, Slots(0, 0, 8));
        ZelmInfo& z = g_ZelmInfo[0];
        z.iSub_CH_Audio[1] = 1;
        z.iSub_CH_Audio[2] = 2;
        z.bSub_CH_MD_Enable[3] = -1;
        z.bSub_CH_PTZ[4] = -1;
        g_UserGroup[0].bAudiokEn = -1;
        g_UserGroup[0].bPTZEn = -1;
        lists.fill(-1);
        in.group = &g_UserGroup[0];
        in.motion = &motion;
        in.enhance = &lists;
        in.keepRatio = &lists;
        in.digitalPtz = &digital;
        in.manualRec = &manual;
        in.ptzChannel = in.audioPlaying = -1;
        in.audioState = 3;
        motion.fill(-1);
        digital = {};
        manual = {};
    }

    ToolList lists{}, motion{};
    ChannelFlags digital{};
    std::array<std::string, 16> manual;
    IconInputs in;
};

TEST_F(IconsTest, PicturesFollowChannelRightsListsAndPtz) {
    struct Case {
        const char* what;
        std::function<void()> set;
        int32_t channel;
        ToolIcon icon;
        int16_t picture;
    };
    const Case cases[] = {
        {"no channel: the defaults", [] {}, -1, kIconAudio, 2},
        {"no channel: motion", [] {}, -1, kIconMDDisplay, 6},
        {"audio: none on the channel", [] {}, 0, kIconAudio, 2},
        {"audio: available", [] {}, 1, kIconAudio, 3},
        {"audio: no right", [] { g_UserGroup[0].bAudiokEn = 0; }, 1, kIconAudio, 2},
        {"audio: playing", [this] { in.audioPlaying = 1, in.audioState = 4; }, 1, kIconAudio, 4},
        {"audio: playing both paths", [this] { in.audioPlaying = 2, in.audioState = 17; }, 2, kIconAudio, 17},
        {"audio: a state naming no picture", [this] { in.audioPlaying = 2, in.audioState = 99; }, 2,
         kIconAudio, 0},
        {"motion: not enabled", [] {}, 0, kIconMDDisplay, 5},
        {"motion: not enabled, listed", [this] { motion[7] = 0; }, 0, kIconMDDisplay, 5},
        {"motion: off", [] {}, 3, kIconMDDisplay, 6},
        {"motion: listed by another tile", [this] { motion[40] = 3; }, 3, kIconMDDisplay, 7},
        {"enhancement: listed", [this] { lists[9] = 5; }, 5, kIconImgEnhance, 20},
        {"keep ratio: listed", [this] { lists[9] = 5; }, 5, kIconKeepRatio, 22},
        {"keep ratio: not listed", [] {}, 5, kIconKeepRatio, 21},
        {"manual: listed", [this] { manual[0] = "3,5"; }, 4, kIconManualRec, 24},
        {"manual: between", [this] { manual[0] = "3,5"; }, 3, kIconManualRec, 23},
        {"ptz: a camera without PTZ", [] {}, 0, kIconPTZ, 11},
        {"ptz: a PTZ camera", [] {}, 4, kIconPTZ, 11},
        {"ptz: a PTZ camera, no right", [] { g_UserGroup[0].bPTZEn = 0; }, 4, kIconPTZ, 10},
        {"ptz: under control", [this] { in.ptzChannel = 4; }, 4, kIconPTZ, 12},
        {"ptz: digital on", [this] { digital[0][0] = -1; }, 0, kIconPTZ, 18},
        {"ptz: digital beats control", [this] { in.ptzChannel = 4, digital[0][4] = -1; }, 4, kIconPTZ, 18},
    };
    for (const Case& c : cases) {
        Reset();
        c.set();
        EXPECT_EQ(TileIconsOf(c.channel, in).picture[c.icon], c.picture) << c.what;
    }
    Reset();
    const TileIconState control = [&] {
        in.ptzChannel = 4;
        return TileIconsOf(4, in);
    }();
    EXPECT_TRUE(control.ptzMode && control.blueBorder && control.underControl && !control.digitalZoom);
    EXPECT_EQ(TileIconsOf(3, in).motionOverlay, 0);
    EXPECT_EQ(TileIconsOf(0, in).motionOverlay, -1);
    EXPECT_FALSE(TileIconsOf(-1, in).visible);
    g_ZelmInfo[0].sSub_CH_IP[6].clear();
    EXPECT_FALSE(TileIconsOf(6, in).visible);
}

// On the grid: an empty tile's icons hide; the channel whose audio plays
// shows in two tiles and the later one is the audio tile; the PTZ channel
// in two tiles is under control in both; the motion overlay and the pane
// properties follow the lists.
TEST_F(IconsTest, RefreshesOnTheGrid) {
    dravik.SetResult(17, 1);  // channel 1's audio plays
    T().lPTZCh_Enable = 4;
    T().lMDDisplayCH[20] = 3;
    T().lKeepRatioCH[0] = 5;
    Show(9, "1,-1,1,3,4,4,5,3");
    EXPECT_FALSE(grid.Frame(1).iconsVisible);
    EXPECT_EQ(Picture(1, kIconPTZ), 10);
    EXPECT_TRUE(grid.Frame(0).iconsVisible);
    EXPECT_EQ(Picture(0, kIconAudio), 3);  // lAudioState 3 (off) from the start
    EXPECT_EQ(Picture(2, kIconAudio), 3);
    EXPECT_EQ(T().iAudioVideo, 3);
    for (int t : {4, 5}) {
        EXPECT_EQ(Picture(t, kIconPTZ), 12) << t;
        EXPECT_EQ(panes[size_t(t)]->border, (std::array<int32_t, 3>{0, 0, 255})) << t;
        EXPECT_EQ(panes[size_t(t)]->Tag(), "1") << t;
        EXPECT_TRUE(Tile(t)->bPtzMode()) << t;
    }
    EXPECT_EQ(panes[0]->border, (std::array<int32_t, 3>{-1, -1, -1}));
    EXPECT_EQ(Picture(3, kIconMDDisplay), 7);
    EXPECT_EQ(Picture(7, kIconMDDisplay), 7);
    std::vector<std::pair<int, int>> overlays;
    for (const auto& call : dravik.CallsOf(18))
        for (int t = 0; t < 9; ++t)
            if (call.args.at(0).value<QObject*>() == Tile(t))
                overlays.emplace_back(t, call.args.at(1).toInt());
    EXPECT_THAT(overlays, ::testing::ElementsAre(std::pair{3, 1}, std::pair{7, 1}));
    EXPECT_TRUE(Tile(6)->bImageKeepRatio());
    EXPECT_FALSE(Tile(0)->bImageKeepRatio());
    EXPECT_EQ(grid.Frame(0).ptzTooltip, "PTZ Control");

    // Refreshing twice gives the same pictures.
    const TileFrame before = grid.Frame(4);
    T().RefreshIcons();
    EXPECT_EQ(grid.Frame(4).iconPicture, before.iconPicture);
}

}  // namespace
}  // namespace gridtest
