/*
 * Lets the user draw, reshape and delete rectangular regions with the mouse, and paints a fixed
 * table of highlight areas. Regions are held in window coordinates and converted when a region
 * text is read or written; highlight areas stay in picture coordinates and are converted at each
 * Draw. A mouse move finds the corner under the pointer, the next left press takes that region out
 * of the list, and the release puts the new rectangle in and posts the text. The highlight table
 * is used under its own lock.
 */
#include "display/MemDrawUtil_ObjLoss.h"

#include "display/AlphaBlendTool.h"
#include "display/RegionText.h"

#include <QPainter>

namespace pellion {

namespace {

const QColor kRegionColour(255, 0, 0);
const QColor kRegionHandleColour(255, 255, 255);
const QColor kHoverColour(0, 255, 0);
const QColor kDrawingColour(255, 255, 255);
const QColor kSelectingColour(0, 0, 0);

// The right and bottom edges are exclusive, so the handle covers 2 * h pixels a side, from corner
// - h to corner + h - 1.
Rect RegionHandle(QPoint corner) {
    constexpr int h = CMemDrawUtil_ObjLoss::kHandleHalf;
    return {AddSat(corner.x(), -h), AddSat(corner.y(), -h), AddSat(corner.x(), h), AddSat(corner.y(), h)};
}

// Without an overlap the result is inverted, not empty: 120 to 150 clipped to a display of 0 to
// 100 gives left 120, right 100 and width -20.
Rect ClipTo(const Rect& r, const Rect& display) {
    return {std::max(r.left, display.left), std::max(r.top, display.top), std::min(r.right, display.right),
            std::min(r.bottom, display.bottom)};
}

}  // namespace

void CMemDrawUtil_ObjLoss::SetEnable(bool b) {
    // The position is clamped because SetRegionText may have replaced the list during the drag:
    // position 2 in a list now empty inserts at 0.
    if (!b && m_bLDrag && m_posReshaped >= 0) {
        // Switched off in the middle of a reshape: the region returns as it was.
        m_listRect.insert(m_listRect.begin() + std::min<size_t>(m_posReshaped, m_listRect.size()),
                          m_rcReshaped);
        m_bLDrag = false;
        m_rcTrack = {};
    }
    if (!b) m_posReshaped = -1;
    m_bEnable = b;
}

// Swapping with a temporary also frees the vector's memory. The hover goes too, since its index
// points into the list.
void CMemDrawUtil_ObjLoss::ClearList() {
    std::vector<Rect>().swap(m_listRect);
    m_posHover = -1;
    m_ptHover = {};
}

void CMemDrawUtil_ObjLoss::GetRegionText(QString& str) const {
    str.clear();
    for (const Rect& r : m_listRect) {
        const Rect p = WindowToPicture(r);
        AppendRegionGroup(str, {p.left, p.top, p.right, p.bottom}, 4);
    }
}

// Nothing is posted to the mailbox, so a text set here does not come back as an edit. The display
// rectangle and picture size must be set first, otherwise each group turns into (0,0,0,0).
void CMemDrawUtil_ObjLoss::SetRegionText(const QString& str) {
    ClearList();
    for (const RegionGroup& g : ParseRegionGroups(str, 4))
        m_listRect.push_back(PictureToWindow({g[0], g[1], g[2], g[3]}));
}

bool CMemDrawUtil_ObjLoss::OnLButtonDown(unsigned, QPoint pt) {
    m_ptAnchor = pt;
    m_bLDrag = true;
    m_posReshaped = -1;
    // The hover left by the last mouse move decides between reshaping a region and drawing a new
    // one. The region is copied, as the erase below ends the life of the list's element.
    if (m_posHover >= 0 && m_posHover < int(m_listRect.size())) {
        const Rect r = m_listRect[m_posHover];
        m_rcTrack = r;
        // The corner opposite the one grabbed stays put.
        const int x = m_ptHover.x() == r.left ? r.right : r.left;
        const int y = m_ptHover.y() == r.top ? r.bottom : r.top;
        // For (10, 20, 110, 80) grabbed at (110, 20) the anchor becomes (10, 80), and the moves
        // that follow span from there.
        m_ptAnchor = QPoint(x, y);
        m_rcReshaped = r;
        m_posReshaped = m_posHover;
        m_listRect.erase(m_listRect.begin() + m_posHover);
        if (m_listRect.empty()) ClearList();
        m_ptHover = {};
        m_posHover = -1;
    }
    return false;
}

bool CMemDrawUtil_ObjLoss::OnMouseMove(unsigned, QPoint pt) {
    if (m_bLDrag || m_bRDrag) {
        // Spanned normalises first, so the pointer may cross the anchor in either direction.
        if (m_bEnable) m_rcTrack = ClipTo(Spanned(m_ptAnchor, pt), m_rcDisplay);
        m_nCursorState = m_bLDrag ? kCursorDrawing : kCursorSelecting;
        return true;
    }
    for (size_t i = 0; i < m_listRect.size(); ++i) {
        const Rect& r = m_listRect[i];
        for (const QPoint corner : {QPoint(r.left, r.top), QPoint(r.left, r.bottom), QPoint(r.right, r.top),
                                    QPoint(r.right, r.bottom)}) {
            // The first match ends the search, so where handles overlap the region earlier in the
            // list is grabbed.
            if (Distance(corner, pt) < kGrabDistance) {
                m_ptHover = corner;
                m_posHover = int(i);
                m_nCursorState = kCursorOverHandle;
                return true;
            }
        }
    }
    m_ptHover = {};
    m_posHover = -1;
    m_nCursorState = kCursorNone;
    return false;
}

bool CMemDrawUtil_ObjLoss::OnLButtonUp(unsigned, QPoint) {
    if (!m_bLDrag) return false;
    m_bLDrag = false;
    m_posReshaped = -1;
    if (!m_bEnable) return true;
    const bool full = GetCount() >= kMaxRegions;
    // A reshaped region left the list at the press, so it returns at the end of the list, and one
    // shrunk below kMinSide is gone. The text is posted in that case as well, which reports the
    // removal.
    if (!full && m_rcTrack.Width() >= kMinSide && m_rcTrack.Height() >= kMinSide)
        m_listRect.push_back(m_rcTrack);
    m_rcTrack = {};
    if (!full) PostText();
    return true;
}

bool CMemDrawUtil_ObjLoss::OnRButtonDown(unsigned, QPoint pt) {
    m_ptAnchor = pt;
    m_bRDrag = true;
    return false;
}

bool CMemDrawUtil_ObjLoss::OnRButtonUp(unsigned, QPoint pt) {
    if (!m_bRDrag) return false;
    m_bRDrag = false;
    if (!m_bEnable) return true;
    const Rect sel = ClipTo(Spanned(m_ptAnchor, pt), m_rcDisplay);
    // Shared edges count as inside: a selection of (0, 0, 50, 50) removes (10, 10, 50, 50) but
    // keeps (10, 10, 51, 50).
    const auto inside = [&](const Rect& r) {
        return r.left >= sel.left && r.top >= sel.top && r.right <= sel.right && r.bottom <= sel.bottom;
    };
    const size_t before = m_listRect.size();
    std::erase_if(m_listRect, inside);
    const bool removed = m_listRect.size() != before;
    if (m_listRect.empty()) ClearList();
    // Erasing shifts the later regions down, so an old hover index could name another region.
    m_posHover = -1;
    m_rcTrack = {};
    if (removed) PostText();
    return true;
}

void CMemDrawUtil_ObjLoss::Draw(QPainter& painter) {
    if (!m_bEnable || !m_pAlphaTool) return;
    for (const Rect& r : m_listRect) {
        m_pAlphaTool->FillFrameRect(painter, r, kRegionColour);
        for (const QPoint corner : {QPoint(r.left, r.top), QPoint(r.right, r.top), QPoint(r.left, r.bottom),
                                    QPoint(r.right, r.bottom)})
            m_pAlphaTool->FillFrameRect(painter, RegionHandle(corner), kRegionHandleColour);
    }
    // Painted after the regions, so that the green handle covers the white one at the same corner.
    if (m_posHover >= 0) m_pAlphaTool->FillFrameRect(painter, RegionHandle(m_ptHover), kHoverColour);
    if (m_rcTrack.Width() > 0 || m_rcTrack.Height() > 0)
        m_pAlphaTool->FillFrameRect(painter, m_rcTrack, m_bLDrag ? kDrawingColour : kSelectingColour);
}

// ---- highlight areas

int CMemDrawUtil_HighLight::AddArea(const Rect& rc, int nStyle, const QColor& cr) {
    std::lock_guard lock(m_lock);
    for (int i = 0; i < kSlots; ++i) {
        if (!IsFree(m_area[i])) continue;
        // Any style but 0 is stored as 1, the value Draw tests for. Areas never change slots, so
        // the returned index keeps naming this one until it is removed.
        m_area[i] = {rc, nStyle ? 1 : 0, cr};
        ++m_nCount;
        return i;
    }
    return -1;
}

void CMemDrawUtil_HighLight::SetArea(int i, const Rect& rc, int nStyle, const QColor& cr) {
    std::lock_guard lock(m_lock);
    if (i < 0 || i >= kSlots) return;
    // The count rises when a free slot is filled, not when an area in use is replaced.
    if (IsFree(m_area[i])) ++m_nCount;
    m_area[i] = {rc, nStyle ? 1 : 0, cr};
}

void CMemDrawUtil_HighLight::RemoveArea(int i) {
    std::lock_guard lock(m_lock);
    if (i < 0 || i >= kSlots) return;
    if (!IsFree(m_area[i])) --m_nCount;
    m_area[i].rc = {};
}

void CMemDrawUtil_HighLight::SetShow(bool b) {
    std::lock_guard lock(m_lock);
    m_bShow = b;
}

bool CMemDrawUtil_HighLight::IsShown() const {
    std::lock_guard lock(m_lock);
    return m_bShow;
}

int CMemDrawUtil_HighLight::GetAreaCount() const {
    std::lock_guard lock(m_lock);
    return m_nCount;
}

CMemDrawUtil_HighLight::Area CMemDrawUtil_HighLight::GetArea(int i) const {
    std::lock_guard lock(m_lock);
    return i >= 0 && i < kSlots ? m_area[i] : Area{};
}

// Draw reads the display rectangle and picture size under this lock, so a change cannot fall
// between the conversions of one pass.
void CMemDrawUtil_HighLight::SetDisplayRect(const Rect& rc) {
    std::lock_guard lock(m_lock);
    CMemDrawUtil::SetDisplayRect(rc);
}

void CMemDrawUtil_HighLight::SetPictureSize(int cx, int cy) {
    std::lock_guard lock(m_lock);
    CMemDrawUtil::SetPictureSize(cx, cy);
}

void CMemDrawUtil_HighLight::Draw(QPainter& painter) {
    std::lock_guard lock(m_lock);
    if (!m_bShow) return;
    for (const Area& a : m_area) {
        // Removed slots have a zero rectangle and are passed over here.
        if (a.rc.Width() == 0 || a.rc.Height() == 0) continue;
        const Rect w = PictureToWindow(a.rc);
        if (a.nStyle == 1) {
            if (m_pAlphaTool) m_pAlphaTool->AlphaFill(painter, w.left, w.top, w.Width(), w.Height(), a.cr);
            continue;
        }
        painter.save();
        painter.setPen(QPen(a.cr, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(w.ToQRect());
        painter.restore();
    }
}

}  // namespace pellion
