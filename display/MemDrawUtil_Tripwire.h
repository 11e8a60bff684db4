// The trip-wire line editor (region kind 16): up to three lines drawn with
// the mouse, end points moved, the watched crossing direction chosen by
// clicking a line's midpoint, lines deleted by a right-button selection.
// Each line shows direction arrows on the perpendicular through its
// midpoint. The lines become a region text in picture coordinates with a
// direction code per line, and back.
#pragma once

#include "display/MemDrawUtil.h"

#include <QPen>

#include <vector>

namespace pellion {

// One line, in window coordinates. nDirection: 0 both arrows, 1 arrow 1
// only, 2 arrow 2 only, other values none. nSelect: the end point under
// the pointer or being moved (1 start, 2 end, 0 none).
struct TrpWrSet {
    QPoint ptStart;
    QPoint ptEnd;
    QPoint ptArrow1Head;
    QPoint ptArrow1Tail;
    QPoint ptArrow2Head;
    QPoint ptArrow2Tail;
    int nDirection = 0;
    int nSelect = 0;
    friend bool operator==(const TrpWrSet&, const TrpWrSet&) = default;
};

// The arrows of a line: tails 5 and heads 25 pixels from the line on the
// perpendicular through its midpoint. Arrow 1 lies below the line (left of a
// vertical one) except on steeply rising lines, where it lies above; the
// direction codes swap with the slope class so that code 1 is always the
// upper side. A line whose end points coincide has none.
void ComputeArrows(TrpWrSet& line);

// The points of an open arrow head from tail c to head h: base b and the
// two wing points.
struct ArrowHead {
    QPoint base, wing1, wing2;
};
ArrowHead ComputeArrowHead(QPoint c, QPoint h);

// Direction codes of the region text, by the line's slope class.
bool IsSteepRising(QPoint a, QPoint b);
int DirectionToCode(int nDirection, bool steepRising);
int CodeToDirection(int code, bool steepRising);

class CMemDrawUtil_Tripwire : public CRegionEditor {
public:
    static constexpr int kMaxLines = 3;
    static constexpr int kMinLength = 15;  // a line drawn with the mouse is longer than 14 pixels
    static constexpr int kGrabDistance = 7;
    static constexpr int kHandleHalf = 7;

    explicit CMemDrawUtil_Tripwire(CAlphaBlendTool* alphaTool);

    void SetEnable(bool b) override;
    int GetCount() const override { return int(m_listLine.size()); }
    const std::vector<TrpWrSet>& Lines() const { return m_listLine; }
    const TrpWrSet& EditLine() const { return m_lineEdit; }

    // "(x1,y1,x2,y2,code)," per line.
    void GetRegionText(QString& str) const override;
    void SetRegionText(const QString& str) override;

    bool OnLButtonDown(unsigned nFlags, QPoint pt) override;
    bool OnLButtonUp(unsigned nFlags, QPoint pt) override;
    bool OnMouseMove(unsigned nFlags, QPoint pt) override;
    bool OnRButtonDown(unsigned nFlags, QPoint pt) override;
    bool OnRButtonUp(unsigned nFlags, QPoint pt) override;

    void Draw(QPainter& painter) override;

private:
    void ClearList();
    QPoint ClampToDisplay(QPoint pt) const;
    void DrawLinePen(QPainter& painter, const QPen& pen, const TrpWrSet& line);
    void DrawLine(QPainter& painter, const TrpWrSet& line);

    std::vector<TrpWrSet> m_listLine;
    TrpWrSet m_lineEdit;
    Rect m_rcSelect;
    QPen m_penWide;
    QPen m_penThin;
    bool m_bMidpointDrag = false;  // this left drag began on a midpoint handle
    // The line taken out of the list while an end point moves, and where it was.
    TrpWrSet m_lineTaken;
    int m_posTaken = -1;
};

}  // namespace pellion
