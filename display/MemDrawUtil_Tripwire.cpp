/*
 * Edits, draws and converts trip-wire lines. A left press takes an end point, turns a line's
 * direction at its midpoint or begins a new line; while the button is held, moves change only
 * m_lineEdit, and the release checks that line, computes its arrows and appends it to m_listLine.
 * A line whose end is being moved is out of the list, and m_lineTaken with m_posTaken lets
 * SetEnable put it back. Both text conversions judge the slope in window coordinates, so a
 * direction code is read back by the same rule that wrote it.
 */
#include "display/MemDrawUtil_Tripwire.h"

#include "display/AlphaBlendTool.h"
#include "display/RegionText.h"

#include <QPainter>

#include <cmath>

namespace pellion {

namespace {

const QColor kWireHandleColour(255, 255, 255);
const QColor kSelectedColour(0, 255, 0);
const QColor kSelectionColour(0, 0, 0);

constexpr int kArrowTail = 5;
constexpr int kArrowHead = 25;
// Bounds the walk. Walk follows the axis along which the perpendicular advances at least one pixel
// per step, so the head distance is normally met after about 25 steps.
constexpr int kLongestWalk = 100;

Rect WireHandle(QPoint p) {
    constexpr int h = CMemDrawUtil_Tripwire::kHandleHalf;
    return {AddSat(p.x(), -h), AddSat(p.y(), -h), AddSat(p.x(), h), AddSat(p.y(), h)};
}

QPoint Midpoint(const TrpWrSet& line) {
    // Integer halves, cut toward zero; the sums need 33 bits at the extremes.
    return QPoint(int((int64_t(line.ptStart.x()) + line.ptEnd.x()) / 2),
                  int((int64_t(line.ptStart.y()) + line.ptEnd.y()) / 2));
}

// Walks from the midpoint along the perpendicular until the distance from
// the line reaches the tail and then the head distance.
void Walk(int from, int direction, bool alongX, double s, double c0, double p, double c, QPoint& tail,
          QPoint& head) {
    // The line is y = c0 + s * x, so the distance of (x, y) from it is |c0 + s * x - y| / sqrt(s *
    // s + 1). For the line (0,0)-(100,50) the downward walk starts at (50,25), finds the tail at
    // (47,30) and the head at (38,48).
    const double norm = std::sqrt(s * s + 1);
    for (int step = 0; step < kLongestWalk; ++step) {
        const int v = SaturateToInt(int64_t(from) + int64_t(direction) * step);
        const int x = alongX ? v : Trunc((v - c) / p);
        const int y = alongX ? Trunc(c + p * v) : v;
        const int d = Trunc(std::fabs(c0 + s * x - y) / norm);
        // A null tail means "not found yet", so only the first point far enough away is kept.
        // ComputeArrows clears all four points before it walks.
        if (d >= kArrowTail && tail == QPoint()) tail = QPoint(x, y);
        if (d >= kArrowHead) {
            head = QPoint(x, y);
            return;
        }
    }
}

}  // namespace

void ComputeArrows(TrpWrSet& line) {
    line.ptArrow1Head = line.ptArrow1Tail = line.ptArrow2Head = line.ptArrow2Tail = QPoint();
    if (line.ptStart == line.ptEnd) return;
    const QPoint m = Midpoint(line);
    const double x1 = line.ptStart.x(), y1 = line.ptStart.y(), x2 = line.ptEnd.x(), y2 = line.ptEnd.y();
    // Upright and level lines are handled apart because the slope s or the perpendicular's slope
    // -1 / s would divide by zero.
    if (x1 == x2) {
        line.ptArrow1Tail = QPoint(AddSat(m.x(), -kArrowTail), m.y());
        line.ptArrow1Head = QPoint(AddSat(m.x(), -kArrowHead), m.y());
        line.ptArrow2Tail = QPoint(AddSat(m.x(), kArrowTail), m.y());
        line.ptArrow2Head = QPoint(AddSat(m.x(), kArrowHead), m.y());
        return;
    }
    if (y1 == y2) {
        line.ptArrow1Tail = QPoint(m.x(), AddSat(m.y(), kArrowTail));
        line.ptArrow1Head = QPoint(m.x(), AddSat(m.y(), kArrowHead));
        line.ptArrow2Tail = QPoint(m.x(), AddSat(m.y(), -kArrowTail));
        line.ptArrow2Head = QPoint(m.x(), AddSat(m.y(), -kArrowHead));
        return;
    }
    const double s = (y1 - y2) / (x1 - x2);
    const double c0 = y1 - s * x1;
    const double p = -1 / s;
    const double c = m.y() - p * m.x();
    // On a steep line the perpendicular is flat and is walked along x, otherwise along y. The
    // bounds exclude 1 as IsSteepRising excludes -1, so a line of slope exactly -1 counts as
    // gentle in both places.
    if (p > -1 && p < 1) {
        Walk(m.x(), -1, true, s, c0, p, c, line.ptArrow1Tail, line.ptArrow1Head);
        Walk(m.x(), +1, true, s, c0, p, c, line.ptArrow2Tail, line.ptArrow2Head);
    } else {
        Walk(m.y(), +1, false, s, c0, p, c, line.ptArrow1Tail, line.ptArrow1Head);
        Walk(m.y(), -1, false, s, c0, p, c, line.ptArrow2Tail, line.ptArrow2Head);
    }
}

// The base lies 15 / tan(0.8), about 14.6 pixels, back from the head, and the wings 7.5 pixels to
// either side of it. Tail (95,50) and head (75,50) give base (89,50) and wings (89,42) and
// (89,57).
ArrowHead ComputeArrowHead(QPoint c, QPoint h) {
    const float dx = float(h.x()) - float(c.x()), dy = float(h.y()) - float(c.y());
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len == 0) return {h, h, h};
    const float k = 15 / (std::tan(0.8f) * len);
    const QPoint b(Trunc(h.x() - k * dx), Trunc(h.y() - k * dy));
    const float q = 15 / (2 * len);
    return {b, QPoint(Trunc(b.x() - q * dy), Trunc(b.y() + q * dx)),
            QPoint(Trunc(b.x() + q * dy), Trunc(b.y() - q * dx))};
}

// Window y grows downward, so a slope below -1 climbs to the right at more than 45 degrees. The
// differences are taken in double because int could overflow.
bool IsSteepRising(QPoint a, QPoint b) {
    if (a.x() == b.x() || a.y() == b.y()) return false;
    return (double(a.y()) - b.y()) / (double(a.x()) - b.x()) < -1;
}

// Must be undone with the same slope class: arrow 1 is code 1 on a steep line but code 2 on a
// gentle one. The subtraction is done in 64 bits and saturated because codes read from a text can
// be any int.
int DirectionToCode(int n, bool steep) {
    if (n == 3) return 0;
    if (steep) return n;
    return SaturateToInt(int64_t(3) - n);  // 0 -> 3, 1 -> 2, 2 -> 1
}

int CodeToDirection(int code, bool steep) {
    if (code == 3) return 0;
    if (steep) return code;
    return SaturateToInt(int64_t(3) - code);  // 0 -> 3, 1 -> 2, 2 -> 1
}

CMemDrawUtil_Tripwire::CMemDrawUtil_Tripwire(CAlphaBlendTool* alphaTool)
    : CRegionEditor(alphaTool), m_penWide(QColor(0, 0, 255), 3), m_penThin(QColor(255, 255, 0), 1) {}

void CMemDrawUtil_Tripwire::SetEnable(bool b) {
    // The index is cut to the list's size because SetRegionText may have replaced the list during
    // the drag.
    if (!b && m_bLDrag && m_posTaken >= 0) {
        // Switched off while an end point moves: the line returns as it was.
        m_listLine.insert(m_listLine.begin() + std::min<size_t>(m_posTaken, m_listLine.size()), m_lineTaken);
        m_bLDrag = false;
        m_lineEdit = {};
    }
    if (!b) m_posTaken = -1;
    m_bEnable = b;
}

void CMemDrawUtil_Tripwire::ClearList() {
    // Swapping with an empty vector also gives back the memory, which clear() would keep.
    std::vector<TrpWrSet>().swap(m_listLine);
}

void CMemDrawUtil_Tripwire::GetRegionText(QString& str) const {
    str.clear();
    for (const TrpWrSet& line : m_listLine) {
        // The rectangle only carries two points, the start in left/top and the end in
        // right/bottom, so left may well be greater than right. A line whose end is being moved is
        // not in the list and so not in the text.
        const Rect p = WindowToPicture({line.ptStart.x(), line.ptStart.y(), line.ptEnd.x(), line.ptEnd.y()});
        const int code = DirectionToCode(line.nDirection, IsSteepRising(line.ptStart, line.ptEnd));
        AppendRegionGroup(str, {p.left, p.top, p.right, p.bottom, code}, 5);
    }
}

void CMemDrawUtil_Tripwire::SetRegionText(const QString& str) {
    // The old lines go even when the text is empty or does not begin with a bracket, so an empty
    // text serves to delete them all.
    ClearList();
    if (str.isEmpty() || str[0] != u'(') return;
    m_lineEdit = {};
    for (const RegionGroup& g : ParseRegionGroups(str, 5)) {
        const Rect w = PictureToWindow({g[0], g[1], g[2], g[3]});
        TrpWrSet line;
        line.ptStart = QPoint(w.left, w.top);
        line.ptEnd = QPoint(w.right, w.bottom);
        line.nDirection = CodeToDirection(g[4], IsSteepRising(line.ptStart, line.ptEnd));
        ComputeArrows(line);
        m_listLine.push_back(line);
    }
}

QPoint CMemDrawUtil_Tripwire::ClampToDisplay(QPoint pt) const {
    // Both edges are inclusive: an end point may lie on right or bottom itself.
    const int x = pt.x() < m_rcDisplay.left    ? m_rcDisplay.left
                  : pt.x() > m_rcDisplay.right ? m_rcDisplay.right
                                               : pt.x();
    const int y = pt.y() < m_rcDisplay.top      ? m_rcDisplay.top
                  : pt.y() > m_rcDisplay.bottom ? m_rcDisplay.bottom
                                                : pt.y();
    return QPoint(x, y);
}

// The first line hit wins, and within a line the start is tried before the end and the end before
// the midpoint.
bool CMemDrawUtil_Tripwire::OnLButtonDown(unsigned, QPoint pt) {
    m_bLDrag = true;
    m_ptAnchor = pt;
    m_bMidpointDrag = false;
    m_posTaken = -1;
    for (size_t i = 0; i < m_listLine.size(); ++i) {
        TrpWrSet& line = m_listLine[i];
        const int end = Distance(line.ptStart, pt) < kGrabDistance ? 1
                        : Distance(line.ptEnd, pt) < kGrabDistance ? 2
                                                                   : 0;
        if (end) {
            line.nSelect = end;
            // The copy is for SetEnable. Taking the line out lowers GetCount, so a moved line
            // finds room again on release even when there were three.
            m_lineTaken = line;
            m_posTaken = int(i);
            m_lineEdit = {};
            m_lineEdit.ptStart = line.ptStart;
            m_lineEdit.ptEnd = line.ptEnd;
            m_lineEdit.nSelect = end;
            m_listLine.erase(m_listLine.begin() + i);
            if (m_listLine.empty()) ClearList();
            return false;
        }
        if (Distance(Midpoint(line), pt) < kGrabDistance) {
            // Steps 0, 1, 2 and back to 0. The arrows need no new computation because both are
            // always stored and the direction only chooses which are drawn.
            line.nDirection = line.nDirection >= 2 ? 0 : line.nDirection + 1;
            m_lineEdit = {};
            m_bMidpointDrag = true;
            return false;
        }
    }
    // Nothing was hit: a new line starts with both ends on one point, and Draw leaves it out until
    // they differ.
    m_lineEdit = {};
    m_lineEdit.ptStart = m_lineEdit.ptEnd = ClampToDisplay(pt);
    return false;
}

bool CMemDrawUtil_Tripwire::OnMouseMove(unsigned, QPoint pt) {
    m_nCursorState = kCursorNone;
    // A new line has nSelect 0, so its end follows the pointer. The edited line's arrow points
    // stay null, hence it shows no arrows until it is released.
    if (m_bLDrag) {
        if (!m_bMidpointDrag)
            (m_lineEdit.nSelect == 1 ? m_lineEdit.ptStart : m_lineEdit.ptEnd) = ClampToDisplay(pt);
        return true;
    }
    if (m_bRDrag) {
        const Rect r = Spanned(m_ptAnchor, pt);
        m_rcSelect = {std::max(r.left, m_rcDisplay.left), std::max(r.top, m_rcDisplay.top),
                      std::min(r.right, m_rcDisplay.right), std::min(r.bottom, m_rcDisplay.bottom)};
        m_nCursorState = kCursorSelecting;
        return true;
    }
    // Old marks are cleared first, so at most one line shows a green handle.
    for (TrpWrSet& line : m_listLine) line.nSelect = 0;
    for (TrpWrSet& line : m_listLine) {
        const bool onStart = Distance(line.ptStart, pt) < kGrabDistance;
        const bool onEnd = Distance(line.ptEnd, pt) < kGrabDistance;
        if (!onStart && !onEnd) continue;
        if (onStart) line.nSelect = 1;
        if (onEnd) line.nSelect = 2;
        return true;
    }
    return false;
}

bool CMemDrawUtil_Tripwire::OnLButtonUp(unsigned, QPoint) {
    if (!m_bLDrag) return false;
    m_bLDrag = false;
    m_bMidpointDrag = false;
    m_posTaken = -1;
    // A fourth line and one shorter than 15 pixels are dropped, so pulling an end point close to
    // the other deletes the line. A moved line returns at the end of the list with both arrows.
    const bool valid = GetCount() < kMaxLines && Distance(m_lineEdit.ptStart, m_lineEdit.ptEnd) >= kMinLength;
    if (valid) {
        TrpWrSet line = m_lineEdit;
        line.nSelect = 0;
        line.nDirection = 0;
        ComputeArrows(line);
        m_listLine.push_back(line);
    }
    m_lineEdit = {};
    // Posted even when no line was added, because a click on a midpoint also ends here: its empty
    // edit line fails the length test, but the direction has changed.
    PostText();
    return true;
}

bool CMemDrawUtil_Tripwire::OnRButtonDown(unsigned, QPoint pt) {
    m_ptAnchor = pt;
    m_bRDrag = true;
    return false;
}

bool CMemDrawUtil_Tripwire::OnRButtonUp(unsigned, QPoint) {
    if (!m_bRDrag) return false;
    m_bRDrag = false;
    const Rect sel = m_rcSelect;
    // A line goes only when both ends lie inside; right and bottom are outside. A right click
    // without a move leaves the selection empty and deletes nothing.
    const auto in = [&](QPoint p) {
        return p.x() >= sel.left && p.x() < sel.right && p.y() >= sel.top && p.y() < sel.bottom;
    };
    const size_t before = m_listLine.size();
    std::erase_if(m_listLine, [&](const TrpWrSet& l) { return in(l.ptStart) && in(l.ptEnd); });
    if (m_listLine.empty()) ClearList();
    if (m_listLine.size() != before) PostText();
    m_rcSelect = {};
    return true;
}

namespace {

// An open arrow from the tail to the head, with the current pen.
void DrawArrow(QPainter& painter, QPoint tail, QPoint head) {
    const ArrowHead a = ComputeArrowHead(tail, head);
    // Passing the base twice closes the triangle of the head.
    const QPoint path[] = {tail, a.base, a.wing1, head, a.wing2, a.base};
    painter.drawPolyline(path, 6);
}

}  // namespace

void CMemDrawUtil_Tripwire::DrawLinePen(QPainter& painter, const QPen& pen, const TrpWrSet& line) {
    painter.setPen(pen);
    painter.drawLine(line.ptStart, line.ptEnd);
    const int n = line.nDirection;
    // Equal head and tail mean that no arrow was computed, as for the line being edited.
    if (line.ptArrow1Head != line.ptArrow1Tail && (n == 0 || n == 1))
        DrawArrow(painter, line.ptArrow1Tail, line.ptArrow1Head);
    if (line.ptArrow2Head != line.ptArrow2Tail && (n == 0 || n == 2))
        DrawArrow(painter, line.ptArrow2Tail, line.ptArrow2Head);
}

void CMemDrawUtil_Tripwire::DrawLine(QPainter& painter, const TrpWrSet& line) {
    // A yellow line with a blue edge.
    DrawLinePen(painter, m_penWide, line);
    DrawLinePen(painter, m_penThin, line);
}

void CMemDrawUtil_Tripwire::Draw(QPainter& painter) {
    if (!m_bEnable) return;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    if (m_lineEdit.ptStart != m_lineEdit.ptEnd) DrawLine(painter, m_lineEdit);
    for (const TrpWrSet& line : m_listLine) {
        DrawLine(painter, line);
        if (!m_pAlphaTool) continue;
        for (const QPoint p : {Midpoint(line), line.ptStart, line.ptEnd})
            m_pAlphaTool->FillFrameRect(painter, WireHandle(p), kWireHandleColour);
        // Painted after the white handles so that the green one covers its white twin.
        if (line.nSelect == 1)
            m_pAlphaTool->FillFrameRect(painter, WireHandle(line.ptStart), kSelectedColour);
        if (line.nSelect == 2) m_pAlphaTool->FillFrameRect(painter, WireHandle(line.ptEnd), kSelectedColour);
    }
    if (m_pAlphaTool && m_rcSelect.Width() != 0 && m_rcSelect.Height() != 0)
        m_pAlphaTool->FillFrameRect(painter, m_rcSelect, kSelectionColour);
    painter.restore();
}

}  // namespace pellion
