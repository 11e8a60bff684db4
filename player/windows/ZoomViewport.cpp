/*
 * Keeps the shown part of a picture as a rectangle in source pixels and turns mouse input into
 * changes of it. ZoomViewport does the rectangle arithmetic; PlayerZoom takes off the letterbox
 * bars, tracks which drag is running and answers each event with a ZoomAction.
 * RecomputeZoomGeometry has to run first, since it sets the bounds and scales the other steps use.
 * OverviewBox belongs to each drawing: it records the drawn size that HitOverview and MoveBox rely
 * on.
 */
#include "player/windows/ZoomViewport.h"

#include <algorithm>
#include <utility>

void ZoomViewport::SetSize(int sourceWidth, int sourceHeight, int clientWidth, int clientHeight) {
    // Zero sizes would divide by zero below; the previous geometry stays in force.
    if (sourceWidth == 0 || sourceHeight == 0 || clientWidth == 0 || clientHeight == 0) return;
    bounds = {0, 0, sourceWidth, sourceHeight};
    client = {0, 0, clientWidth, clientHeight};
    aspect = static_cast<double>(sourceWidth) / sourceHeight;
    // Source pixels per client pixel: a 1920-pixel source in a 960-pixel client gives 2.0.
    // Viewport and selection are not touched here, so they keep their values until the next
    // SetZoomRect or Move.
    scaleX = static_cast<double>(sourceWidth) / clientWidth;
    scaleY = static_cast<double>(sourceHeight) / clientHeight;
}

void ZoomViewport::ToSource(int x, int y, int* sx, int* sy) const {
    *sx = static_cast<int>(x * scaleX);
    *sy = static_cast<int>(y * scaleY);
}

void ZoomViewport::SetZoomRect(int x1, int y1, int x2, int y2) {
    // Sorting the corners lets a drag run in any direction.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const int sw = bounds.right, sh = bounds.bottom;
    ToSource(x1, y1, &selection.left, &selection.top);
    ToSource(x2, y2, &selection.right, &selection.bottom);
    // Points outside the picture, such as those on a letterbox bar, are pulled to its edge, which
    // can leave the rectangle empty.
    selection.left = std::clamp(selection.left, 0, sw);
    selection.right = std::clamp(selection.right, 0, sw);
    selection.top = std::clamp(selection.top, 0, sh);
    selection.bottom = std::clamp(selection.bottom, 0, sh);
    const int w = selection.Width(), h = selection.Height();
    if (w == 0 || h == 0) {
        viewport = bounds;
        return;
    }
    // Widen the short side to the picture's aspect, moving what does not
    // fit past an edge to the other side.
    auto widen = [](int lo, int hi, int wanted, int limit, int* outLo, int* outHi) {
        // Example for a limit of 1000: span 20 to 120 with 200 wanted gives d = 50 and first =
        // -30, so d grows to 80 and the result is 0 to 200.
        int d = (wanted - (hi - lo)) / 2;
        int first = lo - d;
        if (first < 0) {
            d -= first;
            first = 0;
        }
        int last = hi + d;
        if (last > limit) {
            // The same at the far edge: 900 to 980 with 200 wanted gives 840 to 1040, which shifts
            // back to 800 to 1000.
            first = std::max(0, first + (limit - last));
            last = limit;
        }
        *outLo = first;
        *outHi = last;
    };
    if (w > h) {
        viewport.left = selection.left;
        viewport.right = selection.right;
        widen(selection.top, selection.bottom, static_cast<int>(w / aspect), sh, &viewport.top,
              &viewport.bottom);
    } else {
        viewport.top = selection.top;
        viewport.bottom = selection.bottom;
        widen(selection.left, selection.right, static_cast<int>(h * aspect), sw, &viewport.left,
              &viewport.right);
    }
}

namespace {

// One side of a zoom step: the span [lo, hi) moves in by `d` at each end,
// pushed back inside 0..limit when it would leave it.
void ShrinkSpan(int& lo, int& hi, int d, int limit) {
    // A negative `d` widens the span. Span 10 to 110 with d = -20 gives lo = -10; lo becomes 0 and
    // hi takes both shares, 110 + 40 = 150, so the width is still 140.
    lo += d;
    if (lo < 0) {
        lo = 0;
        hi -= 2 * d;
    } else {
        hi -= d;
    }
    if (hi > limit) {
        hi = limit;
        lo = std::max(0, lo + d);
    }
}

}  // namespace

int ZoomViewport::Move(int dx, int dy, int step) {
    const int sw = bounds.right, sh = bounds.bottom;
    ZoomRect& v = viewport;
    if (step == 0) {
        const int w = v.Width(), h = v.Height();
        // The picture follows the pointer, so a positive dx moves the viewport left. Width and
        // height are read beforehand because a snap to an edge must keep the size.
        if (v.left - dx < 0) {
            v.left = 0;
            v.right = w;
            return 1;
        }
        if (v.right - dx > sw) {
            v.right = sw;
            v.left = sw - w;
            return 1;
        }
        if (v.top - dy < 0) {
            v.top = 0;
            v.bottom = h;
            return 1;
        }
        if (v.bottom - dy > sh) {
            v.bottom = sh;
            v.top = sh - h;
            return 1;
        }
        v.left -= dx;
        v.right -= dx;
        v.top -= dy;
        v.bottom -= dy;
        return 0;
    }
    const int s = step;
    const double f = s / aspect;
    // Refuses a step that would leave no width or height; an empty viewport therefore cannot zoom
    // in.
    if (v.left + s >= v.right - s || v.bottom - f <= v.top + f) return 1;
    const int oldHeight = v.Height();
    ShrinkSpan(v.left, v.right, s, sw);
    // Half the height change is derived from the new width, not from `f`, so rounding does not add
    // up over many steps. With aspect 2, a 400 × 200 viewport and step 10, the width becomes 380,
    // the wanted height 190 and k = 5.
    double k = (oldHeight - static_cast<int>(v.Width() / aspect)) * 0.5;
    // A difference of one pixel gives 0.5, which the cast to int would drop, leaving the height
    // behind the width.
    if (k > 0 && k < 1) k = 1;
    if (k < 0 && k > -1) k = -1;
    const int ki = static_cast<int>(k);
    ShrinkSpan(v.top, v.bottom, ki, sh);
    return v == bounds ? -1 : 0;
}

int ZoomViewport::GetRect(int which, int index) const {
    // The order of this array is the meaning of `which`, so it must not be rearranged.
    const ZoomRect* rects[] = {&bounds, &client, &viewport, &selection};
    if (which < 0 || which > 3) return 0;
    const ZoomRect& r = *rects[which];
    switch (index) {
        case 0:
            return r.left;
        case 1:
            return r.top;
        case 2:
            return r.right;
        case 3:
            return r.bottom;
        default:
            return 0;
    }
}

ZoomRect LetterboxRect(int aw, int ah, int pw, int ph) {
    if (aw <= 0 || ah <= 0 || pw <= 0 || ph <= 0) return {};
    const double areaAspect = static_cast<double>(aw) / ah;
    const double pictureAspect = static_cast<double>(pw) / ph;
    if (areaAspect > pictureAspect) {
        // A 1000 × 500 area with a square picture gives w = 500 and bar = 250, so the picture
        // spans x 250 to 750.
        const int w = static_cast<int>(ah * pictureAspect);
        const int bar = (aw - w) / 2;
        return {bar, 0, bar + w, ah};
    }
    if (areaAspect < pictureAspect) {
        const int h = static_cast<int>(aw / pictureAspect);
        const int bar = (ah - h) / 2;
        return {0, bar, aw, bar + h};
    }
    return {0, 0, aw, ah};
}

void PlayerZoom::RecomputeZoomGeometry(int aw, int ah, int fw, int fh) {
    areaWidth = aw;
    areaHeight = ah;
    // The area is stored even without a frame, because Inside needs it for mouse events;
    // everything else keeps the last valid geometry.
    if (fw <= 0 || fh <= 0 || aw <= 0 || ah <= 0) return;
    frameWidth = fw;
    frameHeight = fh;
    areaAspect = static_cast<double>(aw) / ah;
    pictureAspect = static_cast<double>(fw) / fh;
    // The client size passed on is the picture without its bars, so the scales apply to picture
    // pixels and SelectZoomRect has to remove the bar offset first.
    if (areaAspect > pictureAspect)
        view.SetSize(fw, fh, static_cast<int>(pictureAspect * ah), ah);
    else if (areaAspect < pictureAspect)
        view.SetSize(fw, fh, aw, static_cast<int>(aw / pictureAspect));
    else
        view.SetSize(fw, fh, aw, ah);
}

void PlayerZoom::SelectZoomRect(int x1, int y1, int x2, int y2) {
    if (pictureAspect > 0 && areaAspect > pictureAspect) {
        // For a 1000 × 500 area and a square picture the offset is 250, so area x 250 becomes
        // picture x 0.
        const int off = static_cast<int>((areaWidth - pictureAspect * areaHeight) / 2);
        x1 -= off;
        x2 -= off;
    } else if (pictureAspect > 0 && areaAspect < pictureAspect) {
        const int off = static_cast<int>((areaHeight - areaWidth / pictureAspect) / 2);
        y1 -= off;
        y2 -= off;
    }
    view.SetZoomRect(x1, y1, x2, y2);
}

bool PlayerZoom::HitOverview(int x, int y) const {
    if (!zoomed) return false;
    // The box is kept relative to the drawing, which is taken as centred in the area, so half the
    // spare space comes off first.
    const int px = x - (areaWidth - drawnWidth) / 2;
    const int py = y - (areaHeight - drawnHeight) / 2;
    return px >= box.left && px <= box.right && py >= box.top && py <= box.bottom;
}

void PlayerZoom::Clear() {
    selecting = zoomed = panning = boxDragging = false;
    resetBox = true;
}

void PlayerZoom::MoveBox(int dx, int dy) {
    const int w = box.Width(), h = box.Height();
    // The inner max keeps the upper limit from falling below 0, which std::clamp requires, when
    // the box is larger than the drawing.
    const int left = std::clamp(box.left + dx, 0, std::max(0, drawnWidth - w));
    const int top = std::clamp(box.top + dy, 0, std::max(0, drawnHeight - h));
    box = {left, top, left + w, top + h};
}

ZoomCursor PlayerZoom::CursorAt(int x, int y) const {
    if (!zoomed) return ZoomCursor::Arrow;
    return HitOverview(x, y) ? ZoomCursor::FourWay : ZoomCursor::OpenHand;
}

ZoomAction PlayerZoom::LeftDown(int x, int y, bool playing, bool frame) {
    ZoomAction a;
    if (!Inside(x, y) || !playing) return a;
    anchorX = x;
    anchorY = y;
    a.capture = true;
    if (!frame) return a;
    if (!zoomed) {
        // An empty rectangle puts the viewport back to the whole picture, dropping what an earlier
        // zoom left there.
        SelectZoomRect(x, y, x, y);
        selecting = true;
    } else if (HitOverview(x, y)) {
        boxDragging = true;
        lastX = x;
        lastY = y;
    } else {
        panning = true;
        a.cursor = ZoomCursor::ClosedHand;
        a.cursorSet = true;
    }
    return a;
}

ZoomAction PlayerZoom::MouseMove(int x, int y, bool frame) {
    ZoomAction a;
    // Without a frame or outside the area, the answer is the default arrow.
    a.cursorSet = true;
    if (!frame || !Inside(x, y)) return a;
    if (selecting) {
        SelectZoomRect(anchorX, anchorY, x, y);
        a.redraw = true;
        a.cursorSet = false;
    } else if (boxDragging) {
        MoveBox(x - lastX, y - lastY);
        lastX = x;
        lastY = y;
        a.redraw = true;
        a.cursor = ZoomCursor::FourWay;
    } else if (panning) {
        // The anchor moves along with the pointer, so each call passes only the step since the
        // last event.
        view.Move(x - anchorX, y - anchorY, 0);
        anchorX = x;
        anchorY = y;
        a.redraw = true;
        a.cursor = ZoomCursor::ClosedHand;
    } else {
        a.cursor = CursorAt(x, y);
    }
    return a;
}

ZoomAction PlayerZoom::LeftUp(int x, int y, bool playing) {
    ZoomAction a;
    if (!zoomed && selecting && playing) {
        selecting = false;
        a.redraw = true;
        // A click (no width or no height) does not zoom.
        if (x == anchorX || y == anchorY) return a;
        endX = x;
        endY = y;
        zoomed = true;
        resetBox = true;
        SelectZoomRect(anchorX, anchorY, endX, endY);
        a.cursor = ZoomCursor::OpenHand;
        a.cursorSet = true;
        return a;
    }
    if (boxDragging)
        boxDragging = false;
    else
        panning = false;
    return a;
}

ZoomAction PlayerZoom::RightDown() {
    // Unlike Clear this leaves resetBox alone; entering zoom again through LeftUp or Wheel sets
    // it.
    selecting = zoomed = panning = boxDragging = false;
    ZoomAction a;
    a.redraw = true;
    a.cursorSet = true;
    return a;
}

ZoomAction PlayerZoom::Wheel(int delta, bool playing, bool frame) {
    ZoomAction a;
    if (!frame || !playing || selecting) return a;
    // A delta of 120 trims 12 source pixels from each side and a negative delta widens. Below 10
    // in size the step is 0, which Move takes as a pan by nothing.
    const int r = view.Move(0, 0, delta / 10);
    // Zooming out to the whole picture leaves zoom. When zoom is entered here instead,
    // SelectZoomRect replaces the viewport Move has just changed.
    if (r == -1) {
        zoomed = false;
    } else if (!zoomed) {
        // The first notch shows the whole picture with its overview box.
        SelectZoomRect(0, 0, areaWidth, areaHeight);
        zoomed = true;
        resetBox = true;
    }
    a.redraw = true;
    a.cursorSet = true;
    a.cursor = zoomed ? ZoomCursor::OpenHand : ZoomCursor::Arrow;
    return a;
}

ZoomRect PlayerZoom::OverviewBox(int a, int b) {
    if (resetBox) {
        // An 800 × 600 drawing puts the box at (600, 450) to (760, 570). Without a reset the box
        // stays where it was dragged.
        box = {3 * a / 4, 3 * b / 4, 3 * a / 4 + a / 5, 3 * b / 4 + b / 5};
        resetBox = false;
    }
    drawnWidth = a;
    drawnHeight = b;
    return box;
}

ZoomRect PlayerZoom::ViewportInBox() const {
    const ZoomRect& v = view.viewport;
    const double sw = view.bounds.right, sh = view.bounds.bottom;
    // Before any geometry is set the whole box is returned, avoiding a division by zero.
    if (sw <= 0 || sh <= 0) return box;
    const double bw = box.Width(), bh = box.Height();
    // Viewport edges scale as fractions of the source: 0 to 960 of 1920 in a box 160 wide at x 600
    // gives 600 to 680.
    return {box.left + static_cast<int>(v.left / sw * bw), box.top + static_cast<int>(v.top / sh * bh),
            box.left + static_cast<int>(v.right / sw * bw), box.top + static_cast<int>(v.bottom / sh * bh)};
}
