// Rectangles with exclusive right and bottom edges, and the number
// conversions every piece of the tile shares.
#pragma once

#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace pellion {

// A double as an int32, saturating at the ends; NaN gives 0. Region texts
// and window sizes come from outside, so no conversion may overflow.
inline int SaturateToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(v);
}

// Cut toward zero, saturating.
inline int Trunc(double v) {
    return SaturateToInt(std::trunc(v));
}

// Nearest integer, halves away from zero (2.5 gives 3, -2.5 gives -3), saturating.
inline int RoundAway(double v) {
    return SaturateToInt(std::round(v));
}

// A 64-bit value as an int32, saturating.
inline int SaturateToInt(int64_t v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return int(v);
}

// a + b, saturating.
inline int AddSat(int a, int b) {
    return SaturateToInt(int64_t(a) + b);
}

// left and top inside, right and bottom just outside, as mouse and picture
// coordinates are kept everywhere in the tile. May be unnormalised (a
// trip-wire keeps its end points in one).
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // Saturating: rectangles read from outside may span more than an int.
    int Width() const { return SaturateToInt(int64_t(right) - left); }
    int Height() const { return SaturateToInt(int64_t(bottom) - top); }
    bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // The same area as a QRect (whose right and bottom are inclusive).
    QRect ToQRect() const { return QRect(left, top, Width(), Height()); }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The rectangle spanned by two points, normalised.
inline Rect Spanned(QPoint a, QPoint b) {
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
}

// Euclidean distance of two points, truncated.
inline int Distance(QPoint a, QPoint b) {
    const double dx = double(a.x()) - b.x(), dy = double(a.y()) - b.y();
    return Trunc(std::sqrt(dx * dx + dy * dy));
}

}  // namespace pellion
