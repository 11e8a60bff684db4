/*
 * Works out places and sizes by arithmetic alone, without keeping state. ComputeConsoleLayout goes
 * from the outer skin inward: the frame pieces fix the background, and the panels hang on its
 * edges and on each other, so the order of its statements matters. ComputeWallFrames shares an
 * area among the monitors shown, and ComputeCellLayout cuts an area into the cells of a split.
 */
#include "client/wall/ConsoleLayout.h"

#include <algorithm>
#include <cmath>

namespace wall {

namespace {

// Nearest whole number, a half going to the even neighbour.
float RoundEven(float v) {
    // Halves go to even in the default rounding mode, which nearbyint follows: 2.5 gives 2 and 3.5
    // gives 4.
    return std::nearbyint(v);
}

float NonNegative(float v) {
    return std::max(0.0F, v);
}

}  // namespace

int SplitButtonCount(const std::vector<int16_t>& splitModes) {
    return int(std::count_if(splitModes.begin(), splitModes.end(), [](int16_t s) { return s <= 9; }));
}

ConsoleLayout ComputeConsoleLayout(float W, float H, const ConsoleSkinSizes& pic, int splitButtonCount) {
    using D = ConsoleDesign;
    ConsoleLayout L;
    L.wide = W > 1024;
    auto& s = L.skin;
    s[0] = {0, 0, pic.corner0.w, pic.corner0.h};
    s[1] = {s[0].w, 0, NonNegative(W - s[0].w - pic.corner2.w), D::kTopEdgeHeight};
    s[2] = {W - pic.corner2.w, 0, pic.corner2.w, pic.corner2.h};
    s[3] = {0, s[0].h, D::kLeftEdgeWidth, NonNegative(H - s[0].h - pic.corner6.h)};
    s[4] = {D::kCentreLeft, D::kCentreTop, s[1].w, s[3].h};
    s[5] = {s[2].x, s[3].y, s[2].w, s[3].h};
    s[6] = {0, H - pic.corner6.h, pic.corner6.w, pic.corner6.h};
    s[7] = {s[1].x, s[6].y, s[1].w, s[6].h};
    s[8] = {s[2].x, s[6].y, pic.corner8.w, pic.corner8.h};
    L.closeButton = {s[2].x + s[2].w - 60, s[2].y + 10, D::kCloseWidth, D::kCloseHeight};
    L.background = {s[4].x + 2, s[4].y + 2, NonNegative(s[4].w - 5), NonNegative(s[4].h - 5)};
    const float BL = L.background.x, BT = L.background.y, BW = L.background.w, BH = L.background.h;

    L.ptz = {BL, BT + BH - D::kPtzHeight, D::kPtzWidth, D::kPtzHeight};
    L.treeShape = {BL + BW - D::kTreeShapeWidth, BT, D::kTreeShapeWidth, 0};
    L.eventGrid[1] = {BL + BW - L.treeShape.w, BT + BH - D::kEventRowHeight, L.treeShape.w,
                      D::kEventRowHeight};
    // The upper event grid gets whole rows, as many as fit in half the background's height, and
    // stands directly on the lower one.
    const float rows = std::floor(RoundEven(BH / 2) / D::kEventRowHeight);
    const float grid0Height = NonNegative(rows * D::kEventRowHeight);
    L.eventGrid[0] = {L.eventGrid[1].x, L.eventGrid[1].y - grid0Height, L.eventGrid[1].w, grid0Height};
    L.treeShape.h = NonNegative(BH / 2 - D::kEventRowHeight);
    L.tree = {BL + BW - D::kTreeWidth - 10, BT + 5, D::kTreeWidth, NonNegative(L.treeShape.h - 10)};

    // The frame and the map share the width between the PTZ panel and the event lists, 0.6 to 0.4,
    // with gaps taken off first. With 640 there, the frame gets 600 * 0.6 = 360 and the map 620 *
    // 0.4 = 248.
    L.seqFrame = {L.ptz.x + L.ptz.w + 10, L.ptz.y, NonNegative((BW - L.ptz.w - L.eventGrid[0].w - 40) * 0.6F),
                  L.ptz.h};
    const float T = kConsoleTwipsPerPixel;
    // The list and editSeq are in twips, counted from the frame's own corner. The 400 taken off
    // are 200 before the list, 100 between the two and 100 after.
    L.patternList = {200, 300, NonNegative(L.seqFrame.w * T - D::kEditSeqWidth - 400),
                     NonNegative(L.seqFrame.h * T - 300)};
    L.editSeq = {L.patternList.x + L.patternList.w + 100,
                 L.patternList.y + L.patternList.h - D::kEditSeqHeight, D::kEditSeqWidth, D::kEditSeqHeight};
    L.map = {L.seqFrame.x + L.seqFrame.w + 10, L.ptz.y + 6,
             NonNegative((BW - L.ptz.w - L.eventGrid[0].w - 20) * 0.4F), NonNegative(L.ptz.h - 6)};
    L.utility = {L.ptz.x, L.ptz.y - D::kUtilityHeight - 5, NonNegative(BW - L.eventGrid[0].w - 10),
                 D::kUtilityHeight};
    L.wallArea = {BL, BT, NonNegative(BW - L.eventGrid[0].w - 10),
                  NonNegative(BH - L.ptz.h - L.utility.h - 10)};

    // These places are in twips and run from left to right, each from the one before; those from
    // statusButton on run leftward from the utility bar's right edge.
    L.splitLine =
        D::kGridSplitLeft + float(splitButtonCount) * D::kSplitButtonPitch + (L.wide ? 90.0F : 0.0F);
    L.dwellLabel = L.splitLine + 90;
    L.dwellCombo = L.dwellLabel + D::kDwellLabelWidth;
    L.secLabel = L.dwellCombo + D::kDwellComboWidth;
    L.seqButton = L.secLabel + D::kSecLabelWidth + 90;
    L.statusButton = L.utility.w * T - D::kStatusWidth - (L.wide ? 300.0F : 60.0F);
    L.keepRatio = L.statusButton - D::kKeepRatioWidth - (L.wide ? 100.0F : 0.0F);
    L.keepRatioLine = L.keepRatio - (L.wide ? 200.0F : 90.0F);
    return L;
}

std::vector<std::optional<WallFrame>> ComputeWallFrames(float W, float H,
                                                        const std::vector<int16_t>& monitors, int16_t style) {
    // Monitors past the fourth get no frame, but the result still has one entry per monitor.
    const size_t walls = std::min<size_t>(monitors.size(), 4);
    std::vector<std::optional<WallFrame>> out(monitors.size());
    std::vector<size_t> shown;
    for (size_t i = 0; i < walls; ++i)
        if (monitors[i] != -1) shown.push_back(i);
    const float n = float(shown.size());
    int code = 0;
    // A shown monitor sets a bit, 8 for the first down to 1 for the fourth: the first and third
    // together give 8 + 2 = 10.
    for (size_t i = 0; i < walls; ++i)
        if (monitors[i] != -1) code |= 8 >> i;

    for (size_t k = 0; k < shown.size(); ++k) {
        const size_t i = shown[k];
        WallFrame f;
        ConsoleRect& r = f.frame;
        if (style != 0) {
            // n is at least 1 here, since the loop runs for shown monitors. Two of them get W / 2
            // by H / 2 each, side by side and centred in height.
            r.w = W / n;
            r.h = H / n;
            r.y = (H - r.h) / 2;
            r.x = W * float(k) / n;
        } else if (shown.size() == 1) {
            r = {0, 0, W, H};
        } else if (shown.size() == 2 && (code == 12 || code == 3)) {
            // Code 12 is the upper pair and 3 the lower one; both go side by side, centred in
            // height.
            r = {W * (k == 0 ? 0.0F : 0.5F), 0, W / 2, H / 2};
            r.y = (H - r.h) / 2;
        } else if (shown.size() == 2 && (code == 10 || code == 5)) {
            // Code 10 is the left pair and 5 the right one; both are stacked, centred in width.
            r = {0, H * (k == 0 ? 0.0F : 0.5F), W / 2, H / 2};
            r.x = (W - r.w) / 2;
        } else {
            // Other sets keep the quarter of their index, so the place of a monitor not shown
            // stays empty.
            r = {(i % 2 == 1) ? W / 2 : 0, (i >= 2) ? H / 2 : 0, W / 2, H / 2};
        }
        using D = WallFrameDesign;
        const float fw = r.w, fh = r.h, sh = D::kHeaderHeight;
        f.header = {60, 60, fw - 135, sh};
        // Places inside a frame count from its own corner. Margin, content and shadow fill its
        // width exactly: 60 + (fw - 135) + 75 = fw.
        f.grid = {60, f.header.y + sh, fw - 135, fh - sh - 135};
        f.leftBorder = {60, f.grid.y, 15, 0};
        f.labelTop = 135;
        f.titleLeft = 135;
        f.patternLeft = f.titleLeft + D::kTitleWidth + 210;
        f.seqIconLeft = f.header.x + f.header.w - 2 * D::kSeqIconWidth;
        f.seqLabelLeft = f.seqIconLeft - D::kSeqLabelWidth;
        f.shadowV = {f.grid.x + f.grid.w, 60, 75, f.grid.h + sh};
        f.shadowH = {60, f.grid.y + f.grid.h, f.grid.w + 60, 75};
        out[i] = f;
    }
    return out;
}

std::optional<CellLayout> ComputeCellLayout(int16_t split, float W, float H) {
    CellLayout L;
    switch (split) {
        case 1:
            L.n = 1;
            break;
        case 4:
            L.n = 2;
            break;
        case 6:
        case 9:
            L.n = 3;
            break;
        case 13:
        case 16:
            L.n = 4;
            break;
        case 25:
            L.n = 5;
            break;
        case 36:
            L.n = 6;
            break;
        case 64:
            L.n = 8;
            break;
        default:
            return std::nullopt;
    }
    const int n = L.n;
    L.captionSize = split >= 13 ? 6 : 8;
    if (n == 1) {
        L.cellWidth = RoundEven(W);
        L.rowHeight = RoundEven(H);
        L.width = W;
        L.height = H;
        L.cellAt = {0};
        return L;
    }
    const float T = kConsoleTwipsPerPixel;
    // Cells are cut to whole pixels, so the grid can end short of the area; width and height hold
    // what it really takes. At 15 twips to a pixel, 10000 over 3 columns gives 222 pixels or 3330
    // twips each, 9990 in all.
    L.cellWidth = std::floor(RoundEven(W / float(n)) / T) * T;
    L.rowHeight = std::floor(RoundEven(H / float(n)) / T) * T;
    L.width = L.cellWidth * float(n);
    L.height = L.rowHeight * float(n);
    L.cellAt.assign(size_t(n * n), -1);
    auto covered = [&](int r, int c) {
        if (split == 6) return r <= 1 && c <= 1;
        if (split == 13) return r >= 1 && r <= 2 && c >= 1 && c <= 2;
        return false;
    };
    const bool merged = split == 6 || split == 13;
    // Number 0 is left for the merged pane and the other cells count from 1, row by row. Split 6
    // gives -1 -1 1, then -1 -1 2, then 3 4 5, where -1 marks the cells under the merged pane.
    int next = merged ? 1 : 0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (!covered(r, c)) L.cellAt[size_t(r * n + c)] = next++;
    if (merged) {
        const float off = split == 13 ? 1.0F : 0.0F;
        L.merged =
            ConsoleRect{off * L.cellWidth, off * L.rowHeight, 2 * L.cellWidth - 15, 2 * L.rowHeight - 15};
    }
    return L;
}

}  // namespace wall
