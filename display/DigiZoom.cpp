#include "display/DigiZoom.h"

namespace pellion {

namespace {

// One axis of a zoom step: both ends move in by `step` (out when negative);
// an end that passes the area's lower edge is put on it and the other end
// moves once more, and an end past the upper edge is put on it likewise.
void StepAxis(int64_t& lo, int64_t& hi, int64_t step, int areaLo, int areaHi) {
    lo += step;
    hi -= step;
    if (lo < areaLo) {
        lo = areaLo;
        hi -= step;
    }
    if (hi > areaHi) {
        lo += step;
        hi = areaHi;
        lo = std::max<int64_t>(lo, areaLo);
    }
}

}  // namespace

void CDigiZoom::SetSize(int aw, int ah, int ww, int wh) {
    if (aw == 0 || ah == 0 || ww == 0 || wh == 0) return;
    rcArea = {0, 0, aw, ah};
    rcWindow = {0, 0, ww, wh};
    dAspect = double(aw) / ah;
    dScaleX = double(aw) / ww;
    dScaleY = double(ah) / wh;
}

void CDigiZoom::SetZoomRect(int x1, int y1, int x2, int y2) {
    const int xa = std::min(x1, x2), xb = std::max(x1, x2), ya = std::min(y1, y2), yb = std::max(y1, y2);
    const int L = Trunc(xa * dScaleX), T = Trunc(ya * dScaleY), R = Trunc(xb * dScaleX),
              B = Trunc(yb * dScaleY);
    const Rect drag{std::max(L, 0), std::max(T, 0), std::min(R, rcArea.right), std::min(B, rcArea.bottom)};
    const int64_t w = int64_t(drag.right) - drag.left, h = int64_t(drag.bottom) - drag.top;
    rcDrag = drag;
    Rect z = drag;
    if (h != 0 && w / h > 1) {
        z.bottom = Trunc(double(w) / dAspect + drag.top);
        if (z.bottom > rcArea.bottom) {
            z.top = std::max(rcArea.top, SaturateToInt(int64_t(z.top) - (int64_t(z.bottom) - rcArea.bottom)));
            z.bottom = rcArea.bottom;
        }
    } else {
        z.right = Trunc(double(h) * dAspect + drag.left);
        if (z.right > rcArea.right) {
            z.left =
                std::max(rcArea.left, SaturateToInt(int64_t(z.left) - (int64_t(z.right) - rcArea.right)));
            z.right = rcArea.right;
        }
    }
    // A rectangle under one pixel would divide by zero where the view is
    // stretched: what is shown stays.
    if (z.Width() < 1 || z.Height() < 1) return;
    rcZoom = z;
}

int CDigiZoom::MoveZoom(int dx, int dy, int nStep) {
    Rect& z = rcZoom;
    if (nStep == 0) {
        const int64_t w = int64_t(z.right) - z.left, h = int64_t(z.bottom) - z.top;
        if (int64_t(z.left) - dx < rcArea.left) {
            z.left = rcArea.left;
            z.right = SaturateToInt(rcArea.left + w);
            return 1;
        }
        if (int64_t(z.right) - dx > rcArea.right) {
            z.right = rcArea.right;
            z.left = SaturateToInt(rcArea.right - w);
            return 1;
        }
        if (int64_t(z.top) - dy < rcArea.top) {
            z.top = rcArea.top;
            z.bottom = SaturateToInt(rcArea.top + h);
            return 1;
        }
        if (int64_t(z.bottom) - dy > rcArea.bottom) {
            z.bottom = rcArea.bottom;
            z.top = SaturateToInt(rcArea.bottom - h);
            return 1;
        }
        z = {z.left - dx, z.top - dy, z.right - dx, z.bottom - dy};
        return 0;
    }
    // Sums in 64 bits: the step comes from the wheel, the rectangle from
    // window sizes, and neither may wrap.
    int64_t L = z.left, T = z.top, R = z.right, B = z.bottom;
    const int64_t H = B - T;
    if (!(L + nStep < R - nStep)) return 1;
    const double v = nStep / dAspect;
    if (!(T + v < B - v)) return 1;
    StepAxis(L, R, nStep, rcArea.left, rcArea.right);
    double t = (H - Trunc(double(R - L) / dAspect)) * 0.5;
    if (t > 0 && t < 1) t = 1;
    if (t < 0 && t > -1) t = -1;
    const int64_t m = Trunc(t);
    StepAxis(T, B, m, rcArea.top, rcArea.bottom);
    z = {SaturateToInt(L), SaturateToInt(T), SaturateToInt(R), SaturateToInt(B)};
    const int onEdges = (z.left == rcArea.left) + (z.top == rcArea.top) + (z.right == rcArea.right) +
                        (z.bottom == rcArea.bottom);
    return onEdges >= 3 ? -1 : 0;
}

int CDigiZoom::GetValue(int nRect, int nIndex) const {
    const Rect* rects[] = {&rcArea, &rcWindow, &rcZoom, &rcDrag};
    if (nRect < 0 || nRect > 3 || nIndex < 0 || nIndex > 3) return 0;
    const Rect& r = *rects[nRect];
    const int values[] = {r.left, r.top, r.right, r.bottom};
    return values[nIndex];
}

}  // namespace pellion
