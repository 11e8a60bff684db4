#include "client/monitor/EventMonitorLayout.h"

#include "common/runtime/AppGlobals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace eventmonitor {

namespace {

// Stops at the first size that would be negative.
class Steps {
public:
    explicit Steps(Layout& l) : m_l(l) {}

    bool Ok() const { return !m_l.failure; }
    // Stores v, or records the failure of `step` and refuses it.
    bool Size(const char* step, const char* what, float v, float& field) {
        if (!Ok()) return false;
        if (v < 0) {
            char text[128];
            std::snprintf(text, sizeof text, "step %s: the %s would be %g", step, what, double(v));
            m_l.failure = text;
            return false;
        }
        field = v;
        return true;
    }

private:
    Layout& m_l;
};

}  // namespace

std::string SkinFileName(const std::string& appPath, int piece) {
    char name[48];
    std::snprintf(name, sizeof name, "Caddow-View_General_%02d.gif", piece + 1);
    return AppGlobals::SkinPicture(appPath, name);
}

Layout SkinScale(const LayoutInput& in) {
    Layout l;
    Steps s(l);
    const float W = in.width;
    const float H = in.height;
    const float tw = kTwipsPerPixel;
    const Size c0 = in.corners[0];
    const Size c2 = in.corners[2];
    const Size c6 = in.corners[6];
    const Size c8 = in.corners[8];
    auto& k = l.skin;

    // 1. The skin frame.
    k[0] = {0, 0, c0.w, c0.h};
    k[1] = {c0.w, 0, 0, kTopEdgeHeight};
    k[2] = {W - c2.w, 0, c2.w, c2.h};
    k[3] = {0, c0.h, kLeftEdgeWidth, 0};
    if (!s.Size("1", "width of the top edge", W - c0.w - c2.w, k[1].w)) return l;
    if (!s.Size("1", "height of the left edge", H - c0.h - c6.h, k[3].h)) return l;
    k[4] = {kContentLeft, kContentTop, k[1].w, k[3].h};
    k[5] = {k[2].x, k[3].y, c2.w, k[3].h};
    k[6] = {0, H - c6.h, c6.w, c6.h};
    k[7] = {k[1].x, k[6].y, k[1].w, c6.h};
    k[8] = {k[2].x, k[6].y, c8.w, c8.h};
    const Rect content = k[4];

    // 2. The tile, at 352 × 240 proportions.
    l.video = {content.x, content.y, content.w * 30 / 100, 0};
    l.video.h = l.video.w * 240 / 352;
    // 3. The map, flush with the content area's right edge.
    l.imgMap = {content.x + content.w - l.video.w, content.y, l.video.w, l.video.h};
    // 4. The detail frame between them; its grid keeps its place.
    l.frameDetail = {l.video.x + l.video.w, content.y, 0, l.video.h};
    if (!s.Size("4", "width of the detail frame", content.w - l.imgMap.w - l.video.w, l.frameDetail.w))
        return l;
    l.detailGrid = kDetailGridPlaceTwips;
    if (!s.Size("4", "width of the detail grid", (l.frameDetail.w - 15) * tw, l.detailGrid.w)) return l;
    if (!s.Size("4", "height of the detail grid", (l.frameDetail.h - 20) * tw, l.detailGrid.h)) return l;
    // 5. The search panel under the tile.
    l.frameEvent = {content.x, l.video.y + l.video.h, content.w, kFrameEventHeight};
    l.titleWidthTwips = l.frameEvent.w * tw;
    // 6. Room for the lists under the panel.
    float listHeight = 0;
    if (!s.Size("6", "height of the event lists", content.h - l.video.h - l.frameEvent.h, listHeight))
        return l;
    // 8. The return button near the top-right corner.
    l.returnButton = {k[2].x + c2.w - kReturnButtonFromRight, k[2].y + kReturnButtonTop, 0, 0};
    return l;
}

Rect ListsPlace(const Layout& l, bool panelOpen) {
    const Rect& f = l.frameEvent;
    const float S = l.skin[4].h;
    const float V = l.video.h;
    const float T = kTitleHeightTwips / kTwipsPerPixel;
    const float below = panelOpen ? f.h : T;
    return {f.x, f.y + below, f.w, std::max(S - V - below - 2, 0.0F)};
}

std::array<int32_t, kEventColumns> EventListColumnTwips(int32_t gridWidthPx) {
    std::array<int32_t, kEventColumns> w{};
    int32_t fixed = 0;
    for (size_t c = 0; c < kFixedColumnTwips.size(); ++c) {
        w[c] = kFixedColumnTwips[c];
        fixed += w[c];
    }
    w[9] = std::max<int32_t>(gridWidthPx * int32_t(kTwipsPerPixel) - fixed, 0);
    w[10] = 0;
    return w;
}

DetailGridPlan DetailGridColumns(float widthTwips, float heightTwips) {
    DetailGridPlan p;
    p.rowTwips = int32_t(std::lround(heightTwips / kDetailRows));
    p.columnTwips = {kDetailLabelTwips,
                     std::max<int32_t>(int32_t(std::lround(widthTwips)) - kDetailLabelTwips, 0)};
    return p;
}

float SearchPictureLeftTwips(float titleWidthTwips, const std::string& caption) {
    // UTF-16 units: one per character, two for those beyond the BMP (a
    // lead byte of four).
    int units = 0;
    for (const unsigned char b : caption) {
        if ((b & 0xC0) == 0x80) continue;
        units += b >= 0xF0 ? 2 : 1;
    }
    return titleWidthTwips / 2 + 80.0F * float(units);
}

int MonitorIndexFor(int n, int count) {
    if (n < 1 || n > count) return 0;
    return n - 1;
}

}  // namespace eventmonitor
