// The object-loss region editor (region kind 8): up to three rectangles
// drawn, reshaped by their corners and deleted by a right-button selection,
// shown as translucent red boxes with corner handles, and turned into a
// region text in picture coordinates and back.
#pragma once

#include "display/MemDrawUtil.h"

#include <vector>

namespace pellion {

class CMemDrawUtil_ObjLoss : public CRegionEditor {
public:
    static constexpr int kMaxRegions = 3;
    static constexpr int kMinSide = 16;  // a region drawn with the mouse is at least 16 x 16
    static constexpr int kGrabDistance = 7;
    static constexpr int kHandleHalf = 7;

    explicit CMemDrawUtil_ObjLoss(CAlphaBlendTool* alphaTool) : CRegionEditor(alphaTool) {}

    void SetEnable(bool b) override;
    int GetCount() const override { return int(m_listRect.size()); }
    // The regions in window coordinates, in the order they were added.
    const std::vector<Rect>& Regions() const { return m_listRect; }
    const Rect& TrackRect() const { return m_rcTrack; }

    // "(l,t,r,b)," per region.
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

    std::vector<Rect> m_listRect;
    Rect m_rcTrack;
    QPoint m_ptHover;
    int m_posHover = -1;  // index of the region whose corner is under the pointer
    // The region taken out of the list while it is reshaped, and where it was.
    Rect m_rcReshaped;
    int m_posReshaped = -1;
};

// Up to ten areas in picture coordinates, filled translucent or outlined,
// shown over the picture (where an event happened, or the whole picture).
// Every operation is serialised.
class CMemDrawUtil_HighLight : public CMemDrawUtil {
public:
    static constexpr int kSlots = 10;

    struct Area {
        Rect rc;
        int nStyle = 0;  // 1 translucent fill, 0 outline
        QColor cr;
    };

    explicit CMemDrawUtil_HighLight(CAlphaBlendTool* alphaTool) : CMemDrawUtil(alphaTool) {}

    // Index of the first free slot, now holding the area; -1 when all ten are used.
    int AddArea(const Rect& rc, int nStyle, const QColor& cr);
    // Writes slot i (0 to 9); other indexes are ignored.
    void SetArea(int i, const Rect& rc, int nStyle, const QColor& cr);
    // Frees slot i (0 to 9); other indexes are ignored.
    void RemoveArea(int i);
    void SetShow(bool b);
    bool IsShown() const;
    int GetAreaCount() const;
    Area GetArea(int i) const;

    void SetDisplayRect(const Rect& rc) override;
    void SetPictureSize(int cx, int cy) override;
    void Draw(QPainter& painter) override;

private:
    static bool IsFree(const Area& a) { return a.rc.left == a.rc.right && a.rc.top == a.rc.bottom; }

    mutable std::recursive_mutex m_lock;
    bool m_bShow = false;
    int m_nCount = 0;
    Area m_area[kSlots];
};

}  // namespace pellion
