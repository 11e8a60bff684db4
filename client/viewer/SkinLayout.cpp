/*
 * Computes where each control of the main window goes for a given window size. kRows holds the
 * design rectangles; SkinScale copies them, puts in the sizes of the loaded pictures and then
 * applies rules A to J in order. The order matters, because a rule reads rectangles that earlier
 * ones have set. Controls placed on the window are in pixels and most nested ones in twips, so
 * values crossing between them are multiplied by kTwipsPerPixel. A negative size is refused and
 * listed in the layout's failures.
 */
#include "client/viewer/SkinLayout.h"

#include "common/runtime/AppGlobals.h"

#include <cmath>
#include <cstdio>

namespace mainviewer {

namespace {

using enum Skin;
using U = Unit;
using P = Parent;

// Split buttons: 40 × 40 pixels at design, five in the first row and four
// under the first four.
constexpr SkinRect SplitButton(int k) {
    // Twips, at 15 to the pixel: the 700 step is a button of 600 plus a gap of 100. Button 6 is
    // second in the lower row, at left 630 + 700 = 1330 and top 750.
    const float left = 630 + float(k % 5) * 700;
    return {left, k < 5 ? 90.0F : 750.0F, 600, 600};
}

// RowOf finds a row by position, so the rows must stand in the order of the Skin enumerators. An
// index of -1 marks a control that is not part of an array. Each rectangle is left, top, width and
// height in the row's own unit, relative to its parent. When a control is added, the enumerator,
// the row and kSkinControls change together; a row too few would leave a zeroed one at the end.
const std::array<SkinRow, kSkinControls> kRows{{
    {ImageSkin0, "ImageSkin", 0, U::Pixels, P::Window, {0, 0, 22, 42}},
    {ImageSkin1, "ImageSkin", 1, U::Pixels, P::Window, {22, 0, 726, 42}},
    {ImageSkin2, "ImageSkin", 2, U::Pixels, P::Window, {748, 0, 276, 42}},
    {ImageSkin3, "ImageSkin", 3, U::Pixels, P::Window, {0, 42, 22, 551}},
    {ImageSkin4, "ImageSkin", 4, U::Pixels, P::Window, {22, 42, 704, 551}},
    {ImageSkin5, "ImageSkin", 5, U::Pixels, P::Window, {748, 42, 276, 482}},
    {ImageSkin6, "ImageSkin", 6, U::Pixels, P::Window, {0, 612, 22, 156}},
    {ImageSkin7, "ImageSkin", 7, U::Pixels, P::Window, {22, 612, 318, 156}},
    {ImageSkin8, "ImageSkin", 8, U::Pixels, P::Window, {241, 612, 211, 156}},
    {ImageSkin9, "ImageSkin", 9, U::Pixels, P::Window, {561, 612, 187, 156}},
    {ImageSkin10, "ImageSkin", 10, U::Pixels, P::Window, {748, 524, 276, 244}},
    {Tab_Split, "Tab_Split", -1, U::Pixels, P::Window, {266, 632, 280, 96}},
    {Frame_Split, "Frame_Split", -1, U::Pixels, P::Window, {266, 632, 26, 96}},
    {GridFullscreen, "GridFullscreen", -1, U::Twips, P::Tab_Split, {630, 90, 3555, 1335}},
    {Shape_SplitBG, "Shape_SplitBG", -1, U::Twips, P::Tab_Split, {330, 15, 3870, 1425}},
    {ImageSplit0, "ImageSplit", 0, U::Twips, P::Tab_Split, SplitButton(0)},
    {ImageSplit1, "ImageSplit", 1, U::Twips, P::Tab_Split, SplitButton(1)},
    {ImageSplit2, "ImageSplit", 2, U::Twips, P::Tab_Split, SplitButton(2)},
    {ImageSplit3, "ImageSplit", 3, U::Twips, P::Tab_Split, SplitButton(3)},
    {ImageSplit4, "ImageSplit", 4, U::Twips, P::Tab_Split, SplitButton(4)},
    {ImageSplit5, "ImageSplit", 5, U::Twips, P::Tab_Split, SplitButton(5)},
    {ImageSplit6, "ImageSplit", 6, U::Twips, P::Tab_Split, SplitButton(6)},
    {ImageSplit7, "ImageSplit", 7, U::Twips, P::Tab_Split, SplitButton(7)},
    {ImageSplit8, "ImageSplit", 8, U::Twips, P::Tab_Split, SplitButton(8)},
    {FrameVideoMain, "FrameVideoMain", -1, U::Pixels, P::Window, {22, 42, 726, 570}},
    {TabControl, "TabControl", -1, U::Pixels, P::Window, {766, 47, 220, 472}},
    {Frame_TabSelect0, "Frame_TabSelect", 0, U::Pixels, P::Window, {766, 47, 220, 49}},
    {TabPTZ, "TabPTZ", -1, U::Pixels, P::Window, {766, 539, 223, 195}},
    {Frame_TabSelect1, "Frame_TabSelect", 1, U::Pixels, P::Window, {766, 539, 225, 33}},
    {TabInfo, "TabInfo", -1, U::Pixels, P::Window, {32, 622, 201, 111}},
    {Frame_TabSelect2, "Frame_TabSelect", 2, U::Pixels, P::Window, {32, 622, 201, 25}},
    {lbTabSelect7, "lbTabSelect", 7, U::Twips, P::Frame_TabSelect2, {42, 45, 1357.5F, 300}},
    {lbTabSelect8, "lbTabSelect", 8, U::Twips, P::Frame_TabSelect2, {1557.5F, 45, 1357.5F, 375}},
    {Shape_Menu7, "Shape_Menu", 7, U::Twips, P::Frame_TabSelect2, {42, 30, 1357.5F, 300}},
    {Shape_Menu8, "Shape_Menu", 8, U::Twips, P::Frame_TabSelect2, {1557.5F, 30, 1357.5F, 300}},
    {Image5, "Image5", -1, U::Twips, P::Frame_TabSelect2, {42, 20, 1357.5F, 350}},
    {Line1_0, "Line1", 0, U::Twips, P::Frame_TabSelect2, {0, 350, 3015, 0}},
    {Line1_8, "Line1", 8, U::Twips, P::Frame_TabSelect2, {1507.5F, 45, 0, 210}},
    {Grid_EventInfo0, "Grid_EventInfo", 0, U::Twips, P::TabInfo, {0, 390, 1507, 1275}},
    {Grid_EventInfo1, "Grid_EventInfo", 1, U::Twips, P::TabInfo, {1507, 390, 1507, 1275}},
    {Grid_EventInfo2, "Grid_EventInfo", 2, U::Twips, P::TabInfo, {0, 390, 3015, 1275}},
    {ListPatternSEQ, "ListPatternSEQ", -1, U::Twips, P::frameSEQ1, {90, 1140, 3000, 2850}},
    {ListZelmSEQ, "ListZelmSEQ", -1, U::Twips, P::frameSEQ1, {90, 1140, 3000, 2850}},
    {frameSEQ1, "frameSEQ", 1, U::Twips, P::SeqPage, {60, 1440, 3180, 4095}},
    {ShapeBG0, "ShapeBG", 0, U::Twips, P::TabControl, {0, 320, 3310, 7080}},
    {ShapeBG1, "ShapeBG", 1, U::Twips, P::TabControl, {0, 380, 3310, 7080}},
    {ShapeBG2, "ShapeBG", 2, U::Twips, P::TabControl, {0, 600, 3310, 7080}},
    {ShapeBG3, "ShapeBG", 3, U::Twips, P::TabControl, {0, 620, 3310, 7080}},
    {ShapeBG4, "ShapeBG", 4, U::Twips, P::TabControl, {0, 500, 3310, 7080}},
    {ShapeBG5, "ShapeBG", 5, U::Twips, P::TabInfo, {0, 0, 3030, 1680}},
    {ShapeBG6, "ShapeBG", 6, U::Twips, P::TabInfo, {0, 0, 3030, 1680}},
    {ShapeBG7, "ShapeBG", 7, U::Twips, P::TabPTZ, {0, 360, 3345, 2925}},
    {ShapeBG8, "ShapeBG", 8, U::Twips, P::TabPTZ, {0, 360, 3360, 2925}},
    {ShapeBG9, "ShapeBG", 9, U::Twips, P::TabControl, {0, 360, 3375, 7080}},
    {lbInfo0, "lbInfo", 0, U::Pixels, P::Window, {576, 630, 120, 16}},
    {lbInfo1, "lbInfo", 1, U::Pixels, P::Window, {576, 665, 120, 16}},
    {lbInfo2, "lbInfo", 2, U::Pixels, P::Window, {576, 700, 120, 16}},
    {lbInfo_Res0, "lbInfo_Res", 0, U::Pixels, P::Window, {596, 648, 150, 16}},
    {lbInfo_Res1, "lbInfo_Res", 1, U::Pixels, P::Window, {596, 683, 150, 16}},
    {lbInfo_Res2, "lbInfo_Res", 2, U::Pixels, P::Window, {596, 718, 34, 16}},
    {Progress_CPU, "Progress_CPU", -1, U::Pixels, P::Window, {631, 713, 100, 14}},
    {imgLOGO, "imgLOGO", -1, U::Pixels, P::Window, {576, 630, 160, 65}},
    {Img_Logo0, "Img_Logo", 0, U::Twips, P::TabControl, {450, 6105, 2400, 975}},
    {Img_Logo1, "Img_Logo", 1, U::Twips, P::TabControl, {450, 6105, 2400, 975}},
}};

// Applies the rules in order; a negative size is refused and reported.
class Scaler {
public:
    // Works directly on the caller's layout, which must outlive the scaler.
    explicit Scaler(SkinLayout& layout) : m_l(layout) {}

    // Gives a writable reference; a size assigned through it skips the check for negative values.
    SkinRect& operator[](Skin c) { return m_l[c]; }
    // These four take the number of a skin piece, 0 to 10, and read its present rectangle,
    // including what earlier rules changed.
    float x(int k) { return m_l[SkinAt(ImageSkin0, k)].x; }
    float y(int k) { return m_l[SkinAt(ImageSkin0, k)].y; }
    float w(int k) { return m_l[SkinAt(ImageSkin0, k)].w; }
    float h(int k) { return m_l[SkinAt(ImageSkin0, k)].h; }

    // Positions are not checked: a negative top or left is stored as it is.
    void Top(Skin c, float v) { m_l[c].y = v; }
    void Left(Skin c, float v) { m_l[c].x = v; }
    void Width(const char* step, Skin c, float v) { Size(step, c, v, &SkinRect::w, "width"); }
    void Height(const char* step, Skin c, float v) { Size(step, c, v, &SkinRect::h, "height"); }

private:
    // The member pointer selects w or h, so one check serves both directions.
    void Size(const char* step, Skin c, float v, float SkinRect::*field, const char* what) {
        SkinRect& r = m_l[c];
        // A refused size keeps its last value, and later rules go on from that. With the design
        // widths 22 and 276, a window 290 wide would give piece 1 a width of 290 - 298 = -8, so it
        // keeps 726. Zero is accepted.
        if (v < 0) {
            const SkinRow& row = RowOf(c);
            std::string name = row.name;
            // Array members are reported with their index, for example "ImageSkin(1)".
            if (row.index >= 0) name += "(" + std::to_string(row.index) + ")";
            char text[160];
            // snprintf cuts the text to the buffer, so a long name shortens the message and does
            // not overrun it.
            std::snprintf(text, sizeof text, "%s: the %s of %s would be %g; it keeps %g", step, what,
                          name.c_str(), double(v), double(r.*field));
            m_l.failures.push_back({step, c, text});
            return;
        }
        r.*field = v;
    }

    SkinLayout& m_l;
};

}  // namespace

const std::array<SkinRow, kSkinControls>& SkinRows() {
    return kRows;
}

const SkinRow& RowOf(Skin control) {
    // No range check: the value must be one of the kSkinControls enumerators.
    return kRows[static_cast<size_t>(control)];
}

std::string SkinFileName(const std::string& appPath, int piece) {
    char name[48];
    // The files count from 01 while the pieces count from 0, so piece 0 reads the file ending in
    // _01 and piece 10 the one ending in _11.
    std::snprintf(name, sizeof name, "Caddow-View_MainViewer_%02d.gif", piece + 1);
    return AppGlobals::SkinPicture(appPath, name);
}

int ToPixels(float value, Unit unit) {
    const float px = unit == Unit::Twips ? value / kTwipsPerPixel : value;
    // lround rounds halves away from zero: 1357.5 twips are 90.5 pixels and give 91.
    return int(std::lround(px));
}

SkinLayout DesignLayout() {
    SkinLayout l;
    // Each row is stored under its own control, so kinds of control and units sit side by side in
    // one array; RowOf tells the unit.
    for (const SkinRow& row : kRows) l[row.control] = row.design;
    return l;
}

SkinLayout SkinScale(const SkinInput& in) {
    // Starting from the design means that whatever no rule sets, such as the side panel's width of
    // 220, keeps its design value.
    SkinLayout layout = DesignLayout();
    Scaler s(layout);
    const float W = in.width;
    const float H = in.height;
    // Turns pixels into twips when multiplied and twips into pixels when divided.
    const float tw = kTwipsPerPixel;

    // The own-size pieces wear their pictures' sizes.
    for (int k = 0; k < kSkinPieces; ++k) {
        // A piece without a picture keeps its design size. This has to be done before section A,
        // whose rules subtract these sizes from the window's.
        if (!IsOwnSizePiece(k) || !in.pictures[size_t(k)]) continue;
        s[SkinAt(ImageSkin0, k)].w = in.pictures[size_t(k)]->w;
        s[SkinAt(ImageSkin0, k)].h = in.pictures[size_t(k)]->h;
    }
    // The split buttons take their pictures' size.
    for (int k = 0; k < 9; ++k) {
        // The picture size comes in pixels, while the buttons lie in Tab_Split and are kept in
        // twips.
        s[SkinAt(ImageSplit0, k)].w = in.splitButton.w * tw;
        s[SkinAt(ImageSplit0, k)].h = in.splitButton.h * tw;
    }
    for (int k = 0; k < 2; ++k) {
        // Taken over without conversion, so the logo sizes must already be in twips, unlike the
        // split button's.
        s[SkinAt(Img_Logo0, k)].w = in.logos[size_t(k)].w;
        s[SkinAt(Img_Logo0, k)].h = in.logos[size_t(k)].h;
    }

    // A. The skin frame.
    s.Top(ImageSkin0, 0);
    s.Left(ImageSkin0, 0);
    s.Top(ImageSkin1, 0);
    s.Left(ImageSkin1, s.w(0));
    // Piece 1 fills what the two corners leave: 1024 - (22 + 276) = 726 at the design width.
    s.Width("A2", ImageSkin1, W - (s.w(0) + s.w(2)));
    s.Top(ImageSkin2, 0);
    s.Left(ImageSkin2, W - s.w(2));
    s.Height("A3", ImageSkin2, H - (s.h(5) + s.h(10)));
    s.Top(ImageSkin3, s.h(0));
    s.Left(ImageSkin3, 0);
    // The left edge fills the height between its corners: 768 - (42 + 156) = 570.
    s.Height("A4", ImageSkin3, H - (s.h(0) + s.h(6)));
    s.Top(ImageSkin4, s.y(3));
    s.Left(ImageSkin4, s.w(3));
    // The middle takes the width between the side pieces, 1024 - (22 + 276) = 726, and the next
    // line the height between the top and bottom pieces, 768 - (42 + 156) = 570.
    s.Width("A5", ImageSkin4, W - (s.w(3) + s.w(5)));
    s.Height("A5", ImageSkin4, H - (s.h(1) + s.h(7)));
    s.Top(ImageSkin5, s.y(3));
    // Needs the new width of piece 4: 22 + 726 = 748, which puts the right side directly against
    // it.
    s.Left(ImageSkin5, s.x(4) + s.w(4));
    s.Height("A6", ImageSkin5, H - (s.h(1) + s.h(10)));
    // The bottom pieces are placed by their own heights, so they end on the window's lower edge
    // even if their pictures differ in height.
    s.Top(ImageSkin6, H - s.h(6));
    s.Left(ImageSkin6, 0);
    // The piece behind the split box is as wide as eight split buttons: 8 * 600 / 15 = 320 pixels.
    // It must be set before A9, which subtracts it.
    s.Width("A8", ImageSkin8, 8 * s[ImageSplit0].w / tw);
    s.Top(ImageSkin7, H - s.h(7));
    s.Left(ImageSkin7, s.w(6));
    // Piece 7 takes the rest of the bottom row: 1024 - (22 + 320 + 187 + 276) = 219. It ends at 22
    // + 219 = 241, exactly where piece 8 begins.
    s.Width("A9", ImageSkin7, W - (s.w(6) + s.w(8) + s.w(9) + s.w(10)));
    s.Top(ImageSkin8, H - s.h(8));
    s.Left(ImageSkin8, W - (s.w(8) + s.w(9) + s.w(10)));
    s.Top(ImageSkin9, H - s.h(9));
    s.Left(ImageSkin9, W - (s.w(9) + s.w(10)));
    s.Top(ImageSkin10, H - s.h(10));
    s.Left(ImageSkin10, W - s.w(10));

    // B. The split box.
    s.Top(Tab_Split, s.y(8) + 20);
    s.Left(Tab_Split, s.x(8) + 25);
    // The box keeps 25 pixels from the left of piece 8 and 15 from its right, which makes the 40:
    // 320 - 40 = 280.
    s.Width("B1", Tab_Split, s.w(8) - 40);
    // Frame_Split covers the left end of the box: same corner and height, with its own design
    // width of 26.
    s.Top(Frame_Split, s[Tab_Split].y);
    s.Left(Frame_Split, s[Tab_Split].x);
    s.Height("B2", Frame_Split, s[Tab_Split].h);
    s.Top(GridFullscreen, 90);
    s.Left(GridFullscreen, 630);
    // The box height in twips less the top of 90 and a margin of 15: 96 * 15 - 105 = 1335. The
    // width follows the same pattern, 280 * 15 - 645 = 3555.
    s.Height("B3", GridFullscreen, s[Tab_Split].h * tw - 105);
    s.Width("B3", GridFullscreen, s[Tab_Split].w * tw - 645);
    s.Top(Shape_SplitBG, 15);
    s.Left(Shape_SplitBG, 330);
    // Subtracts just the shape's own top and left, so it reaches the lower and right edges of the
    // box: 1440 - 15 = 1425 and 4200 - 330 = 3870.
    s.Height("B4", Shape_SplitBG, s[Tab_Split].h * tw - 15);
    s.Width("B4", Shape_SplitBG, s[Tab_Split].w * tw - 330);

    // C. The split buttons: five, then four under the first four, spaced by
    // button 0's width.
    const float b = s[ImageSplit0].w;
    const float c = s[ImageSplit0].h;
    // The lower row starts 60 twips below the first: 90 + 600 is 690, and c + 150 is 750.
    for (int k = 0; k < 9; ++k) s.Top(SkinAt(ImageSplit0, k), k < 5 ? 90 : c + 150);
    s.Left(ImageSplit0, 630);
    for (int k = 1; k <= 4; ++k)
        s.Left(SkinAt(ImageSplit0, k), float(k) * b + s[ImageSplit0].x + 100 * float(k));
    // Copies the lefts of buttons 0 to 3, so the first row must be placed before this.
    for (int k = 5; k <= 8; ++k) s.Left(SkinAt(ImageSplit0, k), s[SkinAt(ImageSplit0, k - 5)].x);

    // D. The video area.
    s.Top(FrameVideoMain, s.y(4));
    // The video area is exactly piece 4, including a size kept there after a refusal in A5.
    s.Left(FrameVideoMain, s.x(4));
    s.Width("D", FrameVideoMain, s.w(4));
    s.Height("D", FrameVideoMain, s.h(4));

    // E. The side panel and the PTZ panel.
    s.Top(TabControl, s.y(5) + 5);
    s.Left(TabControl, s.x(5) + 18);
    // The panel starts 5 pixels below the top of piece 5 and ends 5 above its bottom: 482 - 10 =
    // 472.
    s.Height("E1", TabControl, s.h(5) - 10);
    s.Top(Frame_TabSelect0, s.y(5) + 5);
    // The tab strip lies over the top of the panel, so both get the same corner; the width below
    // follows the panel's.
    s.Left(Frame_TabSelect0, s.x(5) + 18);
    s.Width("E2", Frame_TabSelect0, s[TabControl].w);
    // The PTZ panel only moves with piece 10. No rule changes its size, which stays 223 by 195.
    s.Top(TabPTZ, s.y(10) + 15);
    s.Left(TabPTZ, s.x(10) + 18);
    s.Top(Frame_TabSelect1, s.y(10) + 15);
    s.Left(Frame_TabSelect1, s.x(10) + 18);

    // F. The event-list box and its drawn tab strip.
    s.Top(TabInfo, s.y(7) + 10);
    s.Left(TabInfo, s.x(7) + 10);
    s.Width("F1", TabInfo, s.w(7) - 18);
    // The height is fixed; only the width follows the window, 219 - 18 = 201 at the design size.
    s.Height("F1", TabInfo, 111);
    s.Top(Frame_TabSelect2, s[TabInfo].y);
    s.Left(Frame_TabSelect2, s[TabInfo].x);
    s.Width("F2", Frame_TabSelect2, s[TabInfo].w);
    // Half the strip in twips less 150 for the space around a caption: 201 * 15 / 2 - 150 =
    // 1357.5.
    const float half = s[TabInfo].w * tw / 2 - 150;
    s.Left(lbTabSelect7, s[TabInfo].x + 10);
    s.Width("F3", lbTabSelect7, half);
    s.Left(Line1_8, s[TabInfo].w / 2 * tw);
    // Depends on the width set in F3: 1357.5 + 200 = 1557.5, which is 50 past the dividing line at
    // 1507.5.
    s.Left(lbTabSelect8, s[lbTabSelect7].w + 200);
    s.Width("F5", lbTabSelect8, half);
    s.Width("F6", Shape_Menu7, s[lbTabSelect7].w);
    s.Width("F6", Shape_Menu8, s[lbTabSelect8].w);
    // The shapes, and Image5 after them, copy their captions, so the captions have to be final by
    // now.
    s.Left(Shape_Menu7, s[lbTabSelect7].x);
    s.Left(Shape_Menu8, s[lbTabSelect8].x);
    s.Left(Image5, s[Shape_Menu7].x);
    s.Width("F7", Image5, s[Shape_Menu7].w);
    s.Width("F8", Line1_0, s[Frame_TabSelect2].w * tw - s[Line1_0].x);
    // The two grids of the first page share its width, halves to even.
    const auto whole = int64_t(std::nearbyint(double(s[TabInfo].w * tw)));
    // Integer division drops an odd twip: 3015 gives two grids of 1507, and one twip stays free on
    // the right.
    const auto halfGrid = float(whole / 2);
    s.Top(Grid_EventInfo0, 390);
    s.Width("F9", Grid_EventInfo0, halfGrid);
    // The grids begin at 390, below the tab strip, and fill the rest: 111 * 15 - 390 = 1275.
    s.Height("F9", Grid_EventInfo0, s[TabInfo].h * tw - 390);
    s.Left(Grid_EventInfo0, 0);
    s.Top(Grid_EventInfo1, 390);
    s.Width("F10", Grid_EventInfo1, halfGrid);
    s.Height("F10", Grid_EventInfo1, s[TabInfo].h * tw - 390);
    // Starts where the first grid ends, so it has to follow F9.
    s.Left(Grid_EventInfo1, s[Grid_EventInfo0].x + s[Grid_EventInfo0].w);
    s.Top(Grid_EventInfo2, 390);
    // The third grid is alone on its page and takes the full width, 3015.
    s.Width("F11", Grid_EventInfo2, s[TabInfo].w * tw);
    s.Height("F11", Grid_EventInfo2, s[TabInfo].h * tw - 390);
    s.Left(Grid_EventInfo2, 0);

    // G. Both sequence lists parked at the bottom edge of their frame.
    s.Top(ListPatternSEQ, s[frameSEQ1].h);
    // The design top of 1140 gives way to the frame's height, 4095, so the lists stay out of view
    // until something moves them up.
    s.Top(ListZelmSEQ, s[frameSEQ1].h);

    // H. The page backgrounds.
    for (int k = 0; k <= 4; ++k) s.Width("H1", SkinAt(ShapeBG0, k), s[TabControl].w * tw + 10);
    // Only the size is set here; the five backgrounds keep their different design tops. At the
    // design size this gives 472 * 15 = 7080.
    for (int k = 0; k <= 4; ++k) s.Height("H2", SkinAt(ShapeBG0, k), s[TabControl].h * tw);
    // ShapeBG9 is on the side panel as well but outside the run 0 to 4. It gets the height alone
    // and keeps its width of 3375.
    s.Height("H2", ShapeBG9, s[TabControl].h * tw);
    for (const Skin bg : {ShapeBG5, ShapeBG6}) {
        s.Left(bg, 0);
        s.Top(bg, 0);
        // The extra 15 twips let the shape reach one pixel past the box: 3015 + 15 = 3030.
        s.Width("H3", bg, s[TabInfo].w * tw + 15);
        s.Height("H3", bg, s[TabInfo].h * tw + 15);
    }
    // Since the PTZ panel keeps its size, H4 and H5 give the design values for any window: 223 *
    // 15 = 3345 and 195 * 15 = 2925.
    s.Width("H4", ShapeBG7, s[TabPTZ].w * tw);
    s.Height("H4", ShapeBG7, s[TabPTZ].h * tw);
    s.Width("H5", ShapeBG8, s[TabPTZ].w * tw + 15);
    s.Height("H5", ShapeBG8, s[TabPTZ].h * tw);

    // I. The information panel.
    s.Top(lbInfo0, s.y(9) + 18);
    s.Left(lbInfo0, s.x(9) + 15);
    // Each value stands 18 pixels below its caption and 20 to the right, and the pairs follow 35
    // pixels apart. They are chained from lbInfo0, so moving that one moves the whole panel.
    s.Top(lbInfo_Res0, s[lbInfo0].y + 18);
    s.Left(lbInfo_Res0, s[lbInfo0].x + 20);
    s.Top(lbInfo1, s[lbInfo0].y + 35);
    s.Left(lbInfo1, s[lbInfo0].x);
    s.Top(lbInfo_Res1, s[lbInfo_Res0].y + 35);
    s.Left(lbInfo_Res1, s[lbInfo_Res0].x);
    s.Top(lbInfo2, s[lbInfo1].y + 35);
    s.Left(lbInfo2, s[lbInfo1].x);
    s.Top(lbInfo_Res2, s[lbInfo_Res1].y + 35);
    s.Left(lbInfo_Res2, s[lbInfo_Res1].x);
    // The bar sits to the right of the load text, 35 pixels on and 5 higher.
    s.Top(Progress_CPU, s[lbInfo_Res2].y - 5);
    s.Left(Progress_CPU, s[lbInfo_Res2].x + 35);
    // The logo shares the first caption's corner and, 65 pixels high, also spans the second
    // caption, so it takes the place of those texts.
    s.Left(imgLOGO, s[lbInfo0].x);
    s.Top(imgLOGO, s[lbInfo0].y);

    // J. The brand logos, centred at the foot of the side panel.
    for (const Skin logo : {Img_Logo0, Img_Logo1}) {
        // Both terms are in twips: (220 * 15 - 2400) / 2 = 450. The next line sets the logo on the
        // panel's lower edge, 7080 - 975 = 6105.
        s.Left(logo, (s[TabControl].w * tw - s[logo].w) / 2);
        s.Top(logo, s[TabControl].h * tw - s[logo].h);
    }
    // The logos are placed for any brand; the brand decides only whether they show.
    layout.logosVisible = in.brand == kBrandOem;
    return layout;
}

}  // namespace mainviewer
