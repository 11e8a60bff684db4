/*
 * Converts rectangles between window and picture coordinates and passes region texts through a
 * one-slot mailbox. Both conversions take their factors from ScaleOf, which reads the display
 * rectangle and picture size held by the object, so these must be set before a result means
 * anything.
 */
#include "display/MemDrawUtil.h"

namespace pellion {

namespace {

struct Scale {
    double sx = 0, sy = 0;
    bool valid = false;
};

// Picture pixels per window pixel. Nothing to scale by while either side is
// empty: the conversions then give (0,0,0,0) rather than dividing by zero.
Scale ScaleOf(const Rect& display, const int picture[2]) {
    const double dw = double(display.right) - display.left;
    const double dh = double(display.bottom) - display.top;
    if (dw == 0 || dh == 0 || picture[0] == 0 || picture[1] == 0) return {};
    return {picture[0] / dw, picture[1] / dh, true};
}

}  // namespace

Rect CMemDrawUtil::WindowToPicture(const Rect& in) const {
    const Scale s = ScaleOf(m_rcDisplay, m_szPicture);
    if (!s.valid) return {};
    Rect out;
    // The size is scaled by itself and added to the rounded origin, so a rectangle keeps its size
    // wherever it lies. With sx 0.5 and a display starting at 0, 1 to 2 gives left 1 and width 1;
    // rounding the right edge alone would give 1 and no width.
    out.left = RoundAway(s.sx * (double(in.left) - m_rcDisplay.left));
    out.top = RoundAway(s.sy * (double(in.top) - m_rcDisplay.top));
    out.right = SaturateToInt(int64_t(out.left) + RoundAway(s.sx * (double(in.right) - in.left)));
    out.bottom = SaturateToInt(int64_t(out.top) + RoundAway(s.sy * (double(in.bottom) - in.top)));
    return out;
}

Rect CMemDrawUtil::PictureToWindow(const Rect& in) const {
    const Scale s = ScaleOf(m_rcDisplay, m_szPicture);
    if (!s.valid) return {};
    Rect out;
    out.left = SaturateToInt(int64_t(m_rcDisplay.left) + RoundAway(in.left / s.sx));
    out.top = SaturateToInt(int64_t(m_rcDisplay.top) + RoundAway(in.top / s.sy));
    out.right = SaturateToInt(int64_t(out.left) + RoundAway((double(in.right) - in.left) / s.sx));
    out.bottom = SaturateToInt(int64_t(out.top) + RoundAway((double(in.bottom) - in.top) / s.sy));
    return out;
}

// An empty text counts as a change too, because a flag marks it. Two posts before a poll leave the
// later text.
bool CMemDrawUtil_MouseOp::GetChangedText(QString& strOut) {
    std::lock_guard lock(m_lock);
    if (!m_bTextChanged) return false;
    strOut = m_strText;
    m_bTextChanged = false;
    return true;
}

void CMemDrawUtil_MouseOp::SetChangedText(const QString& str) {
    std::lock_guard lock(m_lock);
    m_bTextChanged = true;
    m_strText = str;
}

}  // namespace pellion
