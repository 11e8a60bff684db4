// The skin layout against worked vectors: the built-in pictures (corners
// 22 × 42, 276 × 42, 22 × 156, piece 10 at 276 × 244, split buttons
// 40 × 40) on windows of 1024 × 768, 1920 × 1080 and 800 × 600, a missing
// corner picture, and the brand logos.
#include "client/viewer/SkinLayout.h"

#include <gtest/gtest.h>

namespace mainviewer {
namespace {

using enum Skin;

// The pictures Skin_Load gives the own-size pieces when every file loads.
SkinInput Input(float w, float h) {
    // Only pieces 0, 2, 6 and 10 get a picture size here; the other pieces are stretched between
    // them. At 1024 × 768 that leaves 1024 - 22 - 276 = 726 by 768 - 42 - 156 = 570 for the video
    // area.
    SkinInput in;
    in.width = w;
    in.height = h;
    in.pictures[0] = SkinSize{22, 42};
    in.pictures[2] = SkinSize{276, 42};
    in.pictures[6] = SkinSize{22, 156};
    in.pictures[10] = SkinSize{276, 244};
    return in;
}

// One expected position. The left and top are compared every time, width and height only when
// given, because many controls keep the size of their definition.
struct Place {
    Skin control;
    float x, y;
    float w = -1;  // -1: not checked
    float h = -1;
};

// Each message carries the control's name and index from its row, as one call checks many controls
// and the line number alone would not tell which one failed.
void Expect(const SkinLayout& l, const std::vector<Place>& places) {
    for (const Place& p : places) {
        const SkinRect& r = l[p.control];
        const SkinRow& row = RowOf(p.control);
        const std::string name = std::string(row.name) + "(" + std::to_string(row.index) + ")";
        EXPECT_FLOAT_EQ(r.x, p.x) << name;
        EXPECT_FLOAT_EQ(r.y, p.y) << name;
        if (p.w >= 0) {
            EXPECT_FLOAT_EQ(r.w, p.w) << name;
        }
        if (p.h >= 0) {
            EXPECT_FLOAT_EQ(r.h, p.h) << name;
        }
    }
}

TEST(SkinLayout, At1024x768EveryPanelSitsOnItsPiece) {
    const SkinLayout l = SkinScale(Input(1024, 768));
    EXPECT_TRUE(l.failures.empty());
    // The right column starts at 1024 - 276 = 748 and its lower corner at 768 - 244 = 524, which
    // leaves 524 - 42 = 482 for the piece between. Along the bottom, piece 8 is 320 wide and piece
    // 9 runs from 561 to 748, so piece 7 takes what is left: 726 - 320 - 187 = 219.
    Expect(l, {
                  {ImageSkin1, 22, 0, 726, 42},
                  {ImageSkin2, 748, 0, 276, 42},
                  {ImageSkin3, 0, 42, 22, 570},
                  {ImageSkin4, 22, 42, 726, 570},
                  {FrameVideoMain, 22, 42, 726, 570},
                  {ImageSkin5, 748, 42, 276, 482},
                  {ImageSkin6, 0, 612},
                  {ImageSkin7, 22, 612, 219},
                  {ImageSkin8, 241, 612, 320},
                  {ImageSkin9, 561, 612},
                  {ImageSkin10, 748, 524},
                  {Tab_Split, 266, 632, 280},
                  {Frame_Split, 266, 632, 26, 96},
                  {TabControl, 766, 47, 220, 472},
                  {Frame_TabSelect0, 766, 47, 220},
                  {TabPTZ, 766, 539},
                  {Frame_TabSelect1, 766, 539},
                  {TabInfo, 32, 622, 201, 111},
                  {lbInfo0, 576, 630},
                  {lbInfo1, 576, 665},
                  {lbInfo2, 576, 700},
                  {lbInfo_Res0, 596, 648},
                  {lbInfo_Res2, 596, 718},
                  {Progress_CPU, 631, 713},
                  {imgLOGO, 576, 630},
              });
    // Inside the boxes, in twips.
    Expect(l, {
                  {GridFullscreen, 630, 90, 3555, 1335},
                  {Shape_SplitBG, 330, 15, 3870, 1425},
                  {Grid_EventInfo0, 0, 390, 1507, 1275},
                  {Grid_EventInfo1, 1507, 390, 1507, 1275},
                  {Grid_EventInfo2, 0, 390, 3015, 1275},
                  {lbTabSelect7, 42, 45, 1357.5F},
                  {lbTabSelect8, 1557.5F, 45, 1357.5F},
                  {Shape_Menu7, 42, 30, 1357.5F},
                  {Shape_Menu8, 1557.5F, 30, 1357.5F},
                  {Image5, 42, 20, 1357.5F},
                  {Line1_8, 1507.5F, 45},
                  {Line1_0, 0, 350, 3015},
                  {ShapeBG0, 0, 320, 3310, 7080},
                  {ShapeBG9, 0, 360, 3375, 7080},
                  {ShapeBG5, 0, 0, 3030, 1680},
                  {ShapeBG7, 0, 360, 3345, 2925},
                  {ShapeBG8, 0, 360, 3360, 2925},
                  {ListPatternSEQ, RowOf(ListPatternSEQ).design.x, 4095},
                  {ListZelmSEQ, RowOf(ListZelmSEQ).design.x, 4095},
              });
    // Five split buttons, then four under the first four.
    const float lefts[] = {630, 1330, 2030, 2730, 3430, 630, 1330, 2030, 2730};
    // Buttons stand 700 twips apart. A sixth would run from 4130 to 4730, past the 4200 twips of
    // the 280 pixel box, so the sixth starts the second row, 660 twips lower.
    for (int k = 0; k < 9; ++k) {
        EXPECT_FLOAT_EQ(l[SkinAt(ImageSplit0, k)].x, lefts[k]) << k;
        EXPECT_FLOAT_EQ(l[SkinAt(ImageSplit0, k)].y, k < 5 ? 90 : 750) << k;
    }
}

// The corner's height is what remains of the window after the side panel at its defined height and
// the lower corner: 1080 - 482 - 244 = 354. Only then does the panel stretch to 836 - 42 = 794. In
// the reverse order the corner would come out at 42.
TEST(SkinLayout, At1920x1080TheTopRightCornerIsSizedBeforeTheSidePanelStretches) {
    const SkinLayout l = SkinScale(Input(1920, 1080));
    EXPECT_TRUE(l.failures.empty());
    Expect(l, {
                  {FrameVideoMain, 22, 42, 1622, 882},
                  {ImageSkin2, 1644, 0, 276, 354},
                  {ImageSkin5, 1644, 42, 276, 794},
                  {ImageSkin10, 1644, 836},
                  {TabInfo, 32, 934, 1097, 111},
                  {Tab_Split, 1162, 944},
              });
}

// A rule that would give a negative size is recorded as a failure and leaves the old size, and the
// layout goes on. The corner would be 600 - 482 - 244 = -126 high and piece 7 would be 502 - 320 -
// 187 = -5 wide.
TEST(SkinLayout, At800x600TwoRulesFailAndLaterRulesReadTheKeptSizes) {
    const SkinLayout l = SkinScale(Input(800, 600));
    ASSERT_EQ(l.failures.size(), 2u);
    EXPECT_EQ(l.failures[0].step, "A3");
    EXPECT_EQ(l.failures[0].control, ImageSkin2);
    EXPECT_NE(l.failures[0].description.find("-126"), std::string::npos) << l.failures[0].description;
    EXPECT_EQ(l.failures[1].step, "A9");
    EXPECT_EQ(l.failures[1].control, ImageSkin7);
    EXPECT_NE(l.failures[1].description.find("-5"), std::string::npos) << l.failures[1].description;
    EXPECT_FLOAT_EQ(l[ImageSkin2].h, 42);
    EXPECT_FLOAT_EQ(l[ImageSkin7].w, 318);
    // Derived from the width piece 7 kept: 318 - 18 = 300, the same margin that turns 219 into 201
    // at 1024 × 768.
    EXPECT_FLOAT_EQ(l[TabInfo].w, 300);
    Expect(l, {{FrameVideoMain, 22, 42, 502, 402}});
}

TEST(SkinLayout, AMissingCornerPictureKeepsItsSizeOfTheDefinitionAndTheFrameIsLaidOutAroundIt) {
    SkinInput in = Input(1024, 768);
    in.pictures[10].reset();  // file 11 missing, no built-in picture
    EXPECT_EQ(SkinScale(in).rects, SkinScale(Input(1024, 768)).rects) << "blank at 276 × 244, as its picture";

    // A larger corner picture moves the right column and the bottom row.
    in.pictures[10] = SkinSize{300, 260};
    // The corner moves to 1024 - 300 = 724 and 768 - 260 = 508, and the PTZ box follows at 18 and
    // 15 pixels inside it. Piece 7 gives up the extra 24 pixels, 219 to 195. Piece 5 keeps its
    // left edge at 748, since it does not follow this corner's width.
    const SkinLayout l = SkinScale(in);
    Expect(l, {{ImageSkin10, 724, 508, 300, 260},
               {ImageSkin5, 748, 42, 276, 466},
               {ImageSkin7, 22, 612, 195},
               {TabPTZ, 742, 523}});
}

// The box is 220 × 472 pixels, or 3300 × 7080 twips. Both logos are centred on 1650, for example
// 450 + 2400 / 2, and both end at 7080, for example 6480 + 600.
TEST(SkinLayout, TheBrandDecidesWhetherTheCentredLogosShow) {
    for (const char* brand : {kBrandOwn, kBrandOem}) {
        SkinInput in = Input(1024, 768);
        in.brand = brand;
        in.logos = {SkinSize{2400, 975}, SkinSize{1800, 600}};
        const SkinLayout l = SkinScale(in);
        EXPECT_EQ(l.logosVisible, std::string(brand) == kBrandOem) << brand;
        // Placed either way, centred at the foot of the side panel.
        Expect(l, {{Img_Logo0, 450, 6105, 2400, 975}, {Img_Logo1, 750, 6480, 1800, 600}});
    }
}

// There are 15 twips to a pixel. The two halves, 90.5 and 22.5, both go up, which rules out
// rounding to the even neighbour.
TEST(SkinLayout, TwipsRoundToTheNearestPixel) {
    EXPECT_EQ(ToPixels(1357.5F, Unit::Twips), 91);  // 90.5
    EXPECT_EQ(ToPixels(1507, Unit::Twips), 100);    // 100.47
    EXPECT_EQ(ToPixels(22.5F, Unit::Pixels), 23);
    // The piece index counts from 0 and the file number from 1, padded to two digits: piece 0 is
    // file 01 and piece 10 is file 11.
    EXPECT_EQ(SkinFileName("/opt/c", 0), "/opt/c/Images/Skin/Caddow-View_MainViewer_01.gif");
    EXPECT_EQ(SkinFileName("/opt/c", 10), "/opt/c/Images/Skin/Caddow-View_MainViewer_11.gif");
}

}  // namespace
}  // namespace mainviewer
