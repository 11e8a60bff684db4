/*
 * Computes where the playback window's parts go, without touching a widget. SkinScale places the
 * skin pieces first; the panel, bottom bar, strip and time bar then read those positions, so its
 * steps depend on their order. PaneFrames and PaneContentsFor do the same for the video panes, and
 * Edges turns fractional rectangles into whole pixels. No state is kept between calls.
 */
#include "client/playback/PlaybackLayout.h"

#include "common/runtime/AppGlobals.h"

#include <cmath>
#include <cstdio>

namespace playback {

namespace {

// Rounds half to even, as the layout's whole-number steps do.
int32_t RoundEven(float v) {
    return int32_t(std::nearbyint(double(v)));
}

// Sets a size unless it came out negative; a refusal is noted and the
// control keeps what it had.
class Sizer {
public:
    explicit Sizer(std::vector<std::string>& refusals) : m_refusals(refusals) {}
    void Width(Rect& r, float w, const char* what) {
        if (w < 0)
            Refuse(what, "width", w);
        else
            r.w = w;
    }
    void Height(Rect& r, float h, const char* what) {
        if (h < 0)
            Refuse(what, "height", h);
        else
            r.h = h;
    }

private:
    void Refuse(const char* what, const char* side, float v) {
        char line[128];
        std::snprintf(line, sizeof line, "%s: the %s %g is negative", what, side, double(v));
        m_refusals.emplace_back(line);
    }
    // Borrowed from the Layout being filled, so a Sizer must not outlive it.
    std::vector<std::string>& m_refusals;
};

}  // namespace

std::string SkinFileName(const std::string& appPath, int n) {
    char name[48];
    std::snprintf(name, sizeof name, "Caddow-View_Playback_%02d.gif", n + 1);
    return AppGlobals::SkinPicture(appPath, name);
}

// The sizes add up to the default 1024 x 768: 22 + 705 + 297 across, 41 + 517 + 210 down the left
// and 41 + 558 + 169 down the right. SkinScale gives the same sizes back for that window.
std::array<Size, kSkinPieces> DesignSkinSizes() {
    return {{{22, 41},
             {705, 41},
             {297, 41},
             {22, 517},
             {705, 517},
             {297, 558},
             {22, 210},
             {317, 41},
             {388, 41},
             {705, 169},
             {297, 169}}};
}

Layout SkinScale(const LayoutInput& in) {
    Layout out;
    Sizer size(out.refusals);
    const float W = in.width;
    const float H = in.height;
    auto& s = out.skin;
    // Every piece starts at the origin with its incoming size; piece 0 stays there.
    for (int n = 0; n < kSkinPieces; ++n) s[size_t(n)] = {0, 0, in.skin[size_t(n)].w, in.skin[size_t(n)].h};

    // The skin frame, each row Top, Left, then its size.
    s[1].x = s[0].w;
    // At 1024 this is 1024 - (22 + 297) = 705. At 300 it would be -19, so the piece keeps its
    // incoming width and s[2].x is computed from that.
    size.Width(s[1], W - (s[0].w + s[2].w), "ImageSkin(1)");
    s[2].x = s[0].w + s[1].w;
    s[3].y = s[0].h;
    size.Height(s[3], H - (s[0].h + s[6].h), "ImageSkin(3)");
    s[4].y = s[3].y;
    s[4].x = s[3].w;
    size.Width(s[4], W - (s[3].w + s[5].w), "ImageSkin(4)");
    size.Height(s[4], s[3].h, "ImageSkin(4)");
    s[5].y = s[3].y;
    s[5].x = s[2].x;
    // The right column has its own corner heights: at 768 it is 768 - (41 + 169) = 558 high and
    // ends at 599, where s[10] starts.
    size.Height(s[5], H - (s[2].h + s[10].h), "ImageSkin(5)");
    s[6].y = s[3].y + s[3].h;
    s[7].y = s[6].y;
    s[7].x = s[4].x;
    size.Width(s[7], W - (s[5].w + s[6].w + s[8].w), "ImageSkin(7)");
    s[8].y = s[7].y;
    s[8].x = s[7].x + s[7].w;
    s[9].y = s[7].y + s[7].h;
    s[9].x = s[7].x;
    size.Width(s[9], s[4].w, "ImageSkin(9)");
    s[10].y = s[9].y;
    s[10].x = s[5].x;

    out.returnButton = {s[2].x + s[2].w - 60, s[2].y + 10, kReturnButtonW, kReturnButtonH};

    out.panel = {s[5].x + 14, s[3].y + 15, kPanelWidth, 0};
    size.Height(out.panel, s[5].h - 32, "Frame_Panel");

    // The hour bars under the day bar, 150 twips to the hour.
    const Rect& day = kDayBarTwips;
    for (size_t i = 0; i < out.hourBars.size(); ++i) {
        // Bars 135 wide on a step of 150 leave one pixel (15 twips) between them. The last runs
        // from 68 + 23 * 150 = 3518 to 3653, inside the day bar's 3735.
        const float left = i == 0 ? day.x + 68 : out.hourBars[i - 1].x + 3600.0F / 24;
        out.hourBars[i] = {left, day.y + day.h + 25, 135, kHourBarHeight};
    }
    out.hourBackground = {day.x, day.y + day.h + 20, day.w, out.hourBars[0].h + 25};
    // Each label centred under every other bar at its design width.
    for (size_t i = 0; i < out.hourLabels.size(); ++i) {
        // Label i belongs to hour 2i. A label wider than its bar sticks out equally on both sides:
        // width 225 under the bar at 68 gives a left of 23.
        const Rect& bar = out.hourBars[2 * i];
        const float w = in.hourLabelWidth[i];
        out.hourLabels[i] = {bar.x - (w / 2 - bar.w / 2), bar.y + bar.h + 15, w, in.hourLabelHeight};
    }
    // The labels' bottom sets the frame's height, 3970 + 60 = 4030 at the default label height, so
    // taller labels also push the transport buttons down.
    out.dateShow = {kSearchLeft, kDateShowTop, out.panel.w * kTwipsPerPixel,
                    out.hourLabels[0].y + out.hourLabels[0].h + 60};
    out.playControlBG = {0, out.dateShow.y + out.dateShow.h, out.panel.w * kTwipsPerPixel,
                         kPlayControlBGHeight};
    static constexpr std::array<float, 6> kRowOffset{550, 550, 1000, 1000, 550, 90};
    for (size_t k = 0; k < out.playControls.size(); ++k)
        out.playControls[k] = {kPlayControlLeft[k], out.playControlBG.y + kRowOffset[k], kPlayControlW,
                               kPlayControlH};

    // The bottom bar.
    out.timeFrame = {s[7].x + 130, s[7].y + 5, kTimeFrameDesignWidth, kTimeFrameHeight};
    size.Width(out.timeFrame, s[7].w - 138, "imfg_Indi_Time");
    out.playTime = {out.timeFrame.x + 4, out.timeFrame.y + 8, kPlayTimeDesignWidth, kTimeFrameHeight - 16};
    size.Width(out.playTime, s[7].w - 126, "lb_PlayTime_Zelm");
    out.eventListTop = out.playTime.y + 4;
    out.eventTab = {s[7].x - 2, s[7].y + 2, kEventTabW, kEventTabH};
    // At 1024 the frame is 317 - 138 = 179 wide and the caption is empty. A refused width leaves
    // 169, which also selects the narrow caption.
    out.playTimeCaption = out.timeFrame.w < 170 ? kNarrowPlayTime : "";
    out.speedValueTop = kSpeedCaptionTop;

    // The event-picture strip.
    out.strip = {s[9].x, s[9].y, 0, kStripHeight};
    size.Width(out.strip, s[9].w + s[10].w - 30, "Frame_EventPICshow");
    const float S = out.strip.w * kTwipsPerPixel;
    out.pageButtons[0] = {0, kPageButtonTop, kPageButtonSide, kPageButtonSide};
    out.pageButtons[1] = {S - kPageButtonSide, kPageButtonTop, kPageButtonSide, kPageButtonSide};
    // The 960 twips are the 480 before the first slot and as much at the right end, where the page
    // buttons sit. At 1024, S is 14580 and A is 13620: six slots of 2085, and the remainder 1110
    // gives a gap of 185.
    const int32_t A = RoundEven(S - 960);
    const int32_t P = RoundEven(kEventPictureW);
    out.iPicPerPage = int16_t(A / P);
    // The strip's width is never negative, so A is at least -960 and the division truncates to 0,
    // not below. This test keeps the gap from dividing by zero.
    if (out.iPicPerPage == 0)
        out.refusals.emplace_back(
            "Frame_EventPICshow: no picture slot fits, so there is no spacing to share");
    else
        out.slotGap = (A % P) / out.iPicPerPage;
    // Slot 0 is placed even when no slot fits; the others follow it.
    out.eventSlots.push_back({{480, 0, 0, 0},
                              {480, 240, kEventTypeSide, kEventTypeSide},
                              {480 + kEventTypeSide, 240, 0, 0},
                              {480, 480, kEventPictureW, kEventPictureH}});
    for (int i = 1; i < out.iPicPerPage; ++i) {
        const Rect& prev = out.eventSlots.back().picture;
        // Worked out before push_back, which may move the slots and leave prev dangling. With a
        // gap of 185, slot 1 starts at 480 + 2085 + 185 = 2750.
        const float x = prev.x + prev.w + float(out.slotGap);
        out.eventSlots.push_back({{x, 0, 0, 0},
                                  {x, 240, kEventTypeSide, kEventTypeSide},
                                  {x + kEventTypeSide, 240, 0, 0},
                                  {x, 480, kEventPictureW, kEventPictureH}});
    }

    // The time bar: one hour at 10 seconds to the pixel; the indicator's
    // middle on its left end.
    out.paintBar = {s[8].x + 14, s[8].y + 17, kPaintBarW, kPaintBarH};
    out.indicator = {out.paintBar.x - float(RoundEven(kIndicatorW) / 2), out.paintBar.y - 10, kIndicatorW,
                     kIndicatorH};
    out.lIndicatorX = {RoundEven(out.paintBar.x), RoundEven(out.paintBar.x + out.paintBar.w)};
    return out;
}

std::array<Rect, 4> PaneFrames(int16_t mode, int16_t pane, const Rect& area,
                               const std::array<Rect, 4>& current) {
    std::array<Rect, 4> out = current;
    if (mode == 1) {
        if (pane >= 0 && pane < 4) out[size_t(pane)] = area;
    } else if (mode == 4) {
        const float w = area.w / 2;
        const float h = area.h / 2;
        out[0] = {area.x, area.y, w, h};
        // Both neighbours use the same unrounded edge: an area 705 wide at x 22 splits at 374.5.
        out[1] = {out[0].x + out[0].w, out[0].y, w, h};
        out[2] = {out[0].x, out[0].y + out[0].h, w, h};
        out[3] = {out[1].x, out[2].y, w, h};
    }
    return out;
}

PaneContents PaneContentsFor(const Size& frame) {
    PaneContents c;
    c.title = {0, 0, frame.w, kTitleHeight};
    c.tile = {0, c.title.h, frame.w, frame.h - c.title.h};
    const float T = c.title.w;
    c.iconLeft[kIconState] = T - kIconSide;
    // The enumerator's value is the place counted from the right, so reordering PaneIcon moves the
    // icons. In a title 352 wide the state square is at 336, PTZ at 320 and AVI at 240.
    for (int k = kIconPTZ; k < kPaneIcons; ++k) c.iconLeft[size_t(k)] = T - float(k + 1) * kIconSide;
    return c;
}

PixelRect Edges(const Rect& r) {
    const auto round = [](float v) { return int(std::lround(double(v))); };
    const int left = round(r.x);
    const int top = round(r.y);
    // The width is the distance between the rounded edges, not r.w rounded: 22 to 374.5 gives 353
    // pixels and 374.5 to 727 gives 352, without gap or overlap. A negative size becomes 0.
    return {left, top, std::max(round(r.x + r.w) - left, 0), std::max(round(r.y + r.h) - top, 0)};
}

}  // namespace playback
