// What the tile's three overlays share: where the picture lies in the tile,
// the conversion of rectangles between window and picture coordinates, and
// the mouse side of the two region editors with their changed-text mailbox.
//
// Window coordinates are pixels of the tile's client area; picture
// coordinates are pixels of the last picture the tile was given. Region
// texts and highlight rectangles are always in picture coordinates.
//
// Everything runs on the tile's thread; only the mailbox is locked, so that
// another thread may poll it.
#pragma once

#include "display/Geometry.h"

#include <QPoint>
#include <QString>

#include <mutex>

class QPainter;

namespace pellion {

class CAlphaBlendTool;

class CMemDrawUtil {
public:
    // The alpha tool is the tile's and is not owned; without one, every
    // translucent fill of the overlay is skipped.
    explicit CMemDrawUtil(CAlphaBlendTool* alphaTool) : m_pAlphaTool(alphaTool) {}
    virtual ~CMemDrawUtil() = default;
    CMemDrawUtil(const CMemDrawUtil&) = delete;
    CMemDrawUtil& operator=(const CMemDrawUtil&) = delete;

    virtual void Draw(QPainter& painter) = 0;
    virtual void SetClientRect(const Rect& rc, int nBorder) {
        m_rcClient = rc;
        m_nBorder = nBorder;
    }
    virtual void SetDisplayRect(const Rect& rc) { m_rcDisplay = rc; }
    virtual void SetPictureSize(int cx, int cy) {
        m_szPicture[0] = cx;
        m_szPicture[1] = cy;
    }
    virtual void SetParam(int n) { m_nParam = n; }

    // Rectangles (or a line's two end points as left/top and right/bottom)
    // between the two spaces. Width and height are rounded apart from the
    // origin. An empty display rectangle or picture size gives (0,0,0,0).
    Rect WindowToPicture(const Rect& in) const;
    Rect PictureToWindow(const Rect& in) const;

    const Rect& DisplayRect() const { return m_rcDisplay; }

protected:
    Rect m_rcClient;
    int m_nBorder = 0;
    Rect m_rcDisplay;
    int m_szPicture[2] = {0, 0};
    int m_nParam = 0;
    CAlphaBlendTool* m_pAlphaTool;
};

// What the pointer is doing over an editor.
enum CursorState : int {
    kCursorUnknown = -1,  // no mouse move yet
    kCursorNone = 0,
    kCursorOverHandle = 2,
    kCursorDrawing = 3,
    kCursorSelecting = 4,
};

// The mouse side of a region editor. Points are window coordinates; the key
// flags are passed on but the editors do not use them. The results say
// whether the editor wants a repaint; the tile repaints anyway.
class CMemDrawUtil_MouseOp {
public:
    virtual ~CMemDrawUtil_MouseOp() = default;

    virtual bool OnLButtonDown(unsigned nFlags, QPoint pt) = 0;
    virtual bool OnLButtonUp(unsigned nFlags, QPoint pt) = 0;
    virtual bool OnMouseMove(unsigned nFlags, QPoint pt) = 0;
    virtual bool OnRButtonDown(unsigned nFlags, QPoint pt) = 0;
    virtual bool OnRButtonUp(unsigned nFlags, QPoint pt) = 0;
    virtual bool OnSpareMouseEvent(unsigned, QPoint) { return false; }

    int GetCursorState() const { return m_nCursorState; }

    // A one-slot mailbox: every finished edit posts its new region text;
    // the text is handed out once.
    bool GetChangedText(QString& strOut);
    void SetChangedText(const QString& str);

protected:
    bool m_bLDrag = false;
    bool m_bRDrag = false;
    QPoint m_ptAnchor;
    int m_nCursorState = kCursorUnknown;

private:
    bool m_bTextChanged = false;
    QString m_strText;
    std::mutex m_lock;
};

// What the two region editors share: switched on and off by the tile,
// regions or lines counted and turned into a region text and back.
class CRegionEditor : public CMemDrawUtil, public CMemDrawUtil_MouseOp {
public:
    using CMemDrawUtil::CMemDrawUtil;

    // Switching off keeps what is held; what is being reshaped goes back.
    virtual void SetEnable(bool b) = 0;
    bool IsEnabled() const { return m_bEnable; }
    virtual int GetCount() const = 0;
    // The region text in picture coordinates.
    virtual void GetRegionText(QString& str) const = 0;
    // Replaces everything held with what str gives (at most three).
    virtual void SetRegionText(const QString& str) = 0;

protected:
    // Posts the current region text to the mailbox.
    void PostText() {
        QString text;
        GetRegionText(text);
        SetChangedText(text);
    }

    bool m_bEnable = false;
};

}  // namespace pellion
