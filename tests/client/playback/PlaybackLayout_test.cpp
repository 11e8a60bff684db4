// The playback window's geometry: the skin layout at the sizes that move a
// region (a caption, a refused size, a strip without slots), the panes of
// the four- and one-pane layouts, and the pixel edges the widgets take.
#include "client/playback/PlaybackLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace playback {

namespace {

LayoutInput Window(float w, float h) {
    LayoutInput in;
    in.width = w;
    in.height = h;
    in.hourLabelWidth.fill(120);
    return in;
}

bool Refused(const Layout& l, const std::string& control) {
    return std::any_of(l.refusals.begin(), l.refusals.end(),
                       [&](const std::string& r) { return r.rfind(control + ":", 0) == 0; });
}

}  // namespace

TEST(PlaybackLayout, TheDesignSizeFramesEveryRegion) {
    const Layout l = SkinScale(Window(1024, 768));
    EXPECT_TRUE(l.refusals.empty());
    const std::array<Rect, kSkinPieces> skin{{{0, 0, 22, 41},
                                              {22, 0, 705, 41},
                                              {727, 0, 297, 41},
                                              {0, 41, 22, 517},
                                              {22, 41, 705, 517},
                                              {727, 41, 297, 558},
                                              {0, 558, 22, 210},
                                              {22, 558, 317, 41},
                                              {339, 558, 388, 41},
                                              {22, 599, 705, 169},
                                              {727, 599, 297, 169}}};
    EXPECT_EQ(l.skin, skin);
    EXPECT_EQ(l.returnButton, (Rect{964, 10, 27, 25}));
    EXPECT_EQ(l.panel, (Rect{741, 56, 249, 526}));
    EXPECT_EQ(l.panel.h * kTwipsPerPixel, 7890);
    // The calendar frame and the transport in the panel, twips: the
    // transport's background runs past the panel's lower edge by 85.
    EXPECT_EQ(l.hourBars[0], (Rect{68, 2920, 135, 855}));
    EXPECT_EQ(l.hourBars[23].x, 68 + 150 * 23);
    EXPECT_EQ(l.hourBackground, (Rect{0, 2915, 3735, 880}));
    EXPECT_EQ(l.hourLabels[1], (Rect{368 - (60 - 67.5F), 3790, 120, 180}));
    EXPECT_EQ(l.dateShow, (Rect{0, 2640, 3735, 4030}));
    EXPECT_EQ(l.playControlBG.y, 6670);
    EXPECT_EQ(l.playControlBG.y + l.playControlBG.h - l.panel.h * kTwipsPerPixel, 85);
    EXPECT_EQ(l.playControls[5].y, 6760);
    for (int k : {0, 1, 4}) EXPECT_EQ(l.playControls[size_t(k)].y, 7220);
    for (int k : {2, 3}) EXPECT_EQ(l.playControls[size_t(k)].y, 7670);
    // The bottom bar and the time bar.
    EXPECT_EQ(l.timeFrame, (Rect{152, 563, 179, 33}));
    EXPECT_EQ(l.playTime.x, 156);
    EXPECT_EQ(l.playTime.y, 571);
    EXPECT_EQ(l.playTime.w, 191);
    EXPECT_EQ(l.eventListTop, 575);
    EXPECT_EQ(l.eventTab, (Rect{20, 560, 130, 41}));
    EXPECT_EQ(l.playTimeCaption, "");
    EXPECT_EQ(l.paintBar, (Rect{353, 575, 360, 11}));
    EXPECT_EQ(l.indicator, (Rect{346, 565, 14, 29}));
    EXPECT_EQ(l.lIndicatorX, (std::array<int32_t, 2>{353, 713}));
    // The strip: six slots 185 twips apart, the page buttons at its ends.
    EXPECT_EQ(l.strip, (Rect{22, 599, 972, 137}));
    EXPECT_EQ(l.iPicPerPage, 6);
    EXPECT_EQ(l.slotGap, 185);
    ASSERT_EQ(l.eventSlots.size(), 6u);
    for (size_t i = 0; i < l.eventSlots.size(); ++i) {
        const float x = 480 + float(i) * (2085 + 185);
        EXPECT_EQ(l.eventSlots[i].channel.x, x);
        EXPECT_EQ(l.eventSlots[i].type, (Rect{x, 240, 240, 240}));
        EXPECT_EQ(l.eventSlots[i].time.x, x + 240);
        EXPECT_EQ(l.eventSlots[i].picture, (Rect{x, 480, 2085, 1485}));
    }
    EXPECT_EQ(l.pageButtons[1].x, 14580 - 375);
}

TEST(PlaybackLayout, WidthsMoveTheTimeBarTheSlotsAndTheCaption) {
    struct Case {
        float width;
        int16_t slotCount;
        int32_t gap;
        std::array<int32_t, 2> ends;
        const char* caption;
        std::vector<std::string> refused;
    };
    const std::vector<Case> cases{
        {1280, 8, 97, {609, 969}, "", {}},
        {1920, 12, 170, {1249, 1609}, "", {}},
        {1015, 6, 162, {344, 704}, "", {}},
        {1014, 6, 160, {343, 703}, kNarrowPlayTime, {}},
        // Too narrow for the time frame: it keeps its design width.
        {844, 5, 99, {173, 533}, kNarrowPlayTime, {"imfg_Indi_Time"}},
        // The bottom bar's left part keeps its design width, and the time
        // bar and the time frame follow where that part still ends.
        {706, 4, 127, {353, 713}, "", {"ImageSkin(7)"}},
        // Narrower than the corners: the top bar and the video area keep
        // their widths, and so does the strip below the video area.
        {254, 6, 185, {353, 713}, "", {"ImageSkin(1)", "ImageSkin(4)", "ImageSkin(7)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const Layout l = SkinScale(Window(c.width, 768));
        EXPECT_EQ(l.iPicPerPage, c.slotCount);
        EXPECT_EQ(l.slotGap, c.gap);
        EXPECT_EQ(l.eventSlots.size(), size_t(c.slotCount));
        EXPECT_EQ(l.lIndicatorX, c.ends);
        EXPECT_EQ(l.playTimeCaption, c.caption);
        for (const std::string& control : c.refused) EXPECT_TRUE(Refused(l, control)) << control;
        if (c.refused.empty()) {
            EXPECT_TRUE(l.refusals.empty());
        }
    }
}

TEST(PlaybackLayout, AStripWithoutRoomForAPictureKeepsSlotZeroAndDividesByNothing) {
    // A window 330 pixels wide with a bottom-right picture 200 wide: the
    // video area is 11 wide and the strip 181 (2715 twips), which leaves
    // 1755 twips, less than one picture.
    LayoutInput in = Window(330, 768);
    in.skin[10] = {200, 169};
    Layout l = SkinScale(in);
    ASSERT_EQ(l.strip.w, 181);
    EXPECT_EQ(l.iPicPerPage, 0);
    EXPECT_EQ(l.slotGap, 0);
    ASSERT_EQ(l.eventSlots.size(), 1u) << "slot 0 is placed all the same";
    EXPECT_EQ(l.eventSlots[0].picture.x, 480);
    EXPECT_TRUE(Refused(l, "Frame_EventPICshow"));

    // Room for one picture gives slot 0 alone, all the spare room its gap.
    in.skin[10] = {250, 169};
    l = SkinScale(in);
    EXPECT_EQ(l.iPicPerPage, 1);
    EXPECT_EQ(l.eventSlots.size(), 1u);
    EXPECT_EQ(l.slotGap, 231 * 15 - 960 - 2085);
    EXPECT_FALSE(Refused(l, "Frame_EventPICshow"));
}

TEST(PlaybackLayout, ALowWindowKeepsTheSizesItCannotShrink) {
    // Below 251 pixels the left border and the video area keep their
    // heights; the panel's height is refused below 242.
    const Layout l = SkinScale(Window(1024, 220));
    EXPECT_TRUE(Refused(l, "ImageSkin(3)"));
    EXPECT_FALSE(Refused(l, "ImageSkin(5)"));
    EXPECT_EQ(l.skin[3].h, 517);
    EXPECT_EQ(l.skin[4].h, 517);
    EXPECT_EQ(l.skin[6].y, 41 + 517);
    EXPECT_TRUE(Refused(l, "Frame_Panel"));
    EXPECT_EQ(l.panel.h, 0);
}

TEST(PlaybackLayout, LargerCornerPicturesMoveTheRegionsThatDependOnThem) {
    LayoutInput in = Window(1024, 768);
    in.skin[0] = {30, 50};
    in.skin[2] = {300, 50};
    const Layout l = SkinScale(in);
    EXPECT_EQ(l.skin[1], (Rect{30, 0, 694, 41}));
    EXPECT_EQ(l.skin[2].x, 724);
    EXPECT_EQ(l.skin[3], (Rect{0, 50, 22, 508}));
    EXPECT_EQ(l.skin[5].x, 724);
    EXPECT_EQ(l.panel.y, 65);
    EXPECT_EQ(l.returnButton.x, 964);
}

TEST(PlaybackLayout, FourPanesTileTheAreaAndOnePaneCoversIt) {
    const Rect area{22, 41, 705, 517};
    const std::array<Rect, 4> before{{{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}}};
    const auto four = PaneFrames(4, 0, area, before);
    EXPECT_EQ(four[0], (Rect{22, 41, 352.5F, 258.5F}));
    EXPECT_EQ(four[1], (Rect{374.5F, 41, 352.5F, 258.5F}));
    EXPECT_EQ(four[2], (Rect{22, 299.5F, 352.5F, 258.5F}));
    EXPECT_EQ(four[3], (Rect{374.5F, 299.5F, 352.5F, 258.5F}));

    const auto one = PaneFrames(1, 2, area, four);
    EXPECT_EQ(one[2], area);
    EXPECT_EQ(one[0], four[0]) << "hidden frames keep their places";
    EXPECT_EQ(PaneFrames(1, 4, area, four), four);
    EXPECT_EQ(PaneFrames(2, 0, area, four), four);

    // Rounded edges: neighbours share their edges, so there is no gap and
    // no overlap, and the four fill the area exactly.
    const PixelRect a = Edges(four[0]), b = Edges(four[1]), c = Edges(four[2]), d = Edges(four[3]);
    EXPECT_EQ(a.x + a.w, b.x);
    EXPECT_EQ(a.y + a.h, c.y);
    EXPECT_EQ(c.x + c.w, d.x);
    EXPECT_EQ(b.x + b.w, 727);
    EXPECT_EQ(d.y + d.h, 558);
}

TEST(PlaybackLayout, APaneHoldsItsStripTileAndIconsFromTheRightEnd) {
    const PaneContents c = PaneContentsFor({352.5F, 258.5F});
    EXPECT_EQ(c.title, (Rect{0, 0, 352.5F, 16}));
    EXPECT_EQ(c.tile, (Rect{0, 16, 352.5F, 242.5F}));
    // 5047.5, 4807.5 ... 3607.5 twips.
    const std::array<float, kPaneIcons> left{336.5F, 320.5F, 304.5F, 288.5F, 272.5F, 256.5F, 240.5F};
    EXPECT_EQ(c.iconLeft, left);
    EXPECT_EQ(c.iconLeft[kIconState] * kTwipsPerPixel, 5047.5F);
    EXPECT_EQ(c.iconLeft[kIconAVI] * kTwipsPerPixel, 3607.5F);
}

}  // namespace playback
