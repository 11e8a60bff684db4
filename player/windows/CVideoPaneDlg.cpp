/*
 * Draws nothing of its own and keeps no zoom state: each paint is passed to the owner's video area
 * with the pane's rectangle, and presses, moves, releases and wheel turns go to the owner's
 * ZoomMouse in pane coordinates with `pane` true. Double clicks and keys end full screen through
 * LeaveFullScreen. The owner must outlive the pane, which holds it by reference.
 */
#include "player/windows/CVideoPaneDlg.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "player/windows/CPlayerDlg.h"
#include "player/windows/PlayerVideoArea.h"

CVideoPaneDlg::CVideoPaneDlg(CPlayerDlg& owner)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_owner(owner) {
    // Qt does not erase the background first, so PaintVideo has to cover the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(QStringLiteral("Ombrel"));
}

void CVideoPaneDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    m_owner.VideoArea()->PaintVideo(p, rect());
}

void CVideoPaneDlg::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        m_owner.ZoomMouse(CPlayerDlg::ZoomEvent::LeftDown, at, 0, true);
    else if (event->button() == Qt::RightButton)
        m_owner.ZoomMouse(CPlayerDlg::ZoomEvent::RightDown, at, 0, true);
}

void CVideoPaneDlg::mouseMoveEvent(QMouseEvent* event) {
    m_owner.ZoomMouse(CPlayerDlg::ZoomEvent::Move, event->position().toPoint(), 0, true);
}

void CVideoPaneDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_owner.ZoomMouse(CPlayerDlg::ZoomEvent::LeftUp, event->position().toPoint(), 0, true);
}

// Qt has already sent the first press and release, so ZoomMouse saw a LeftDown and a LeftUp before
// this. Unlike a key press, it passes resetBox as true.
void CVideoPaneDlg::mouseDoubleClickEvent(QMouseEvent*) {
    m_owner.LeaveFullScreen(true);
}

void CVideoPaneDlg::wheelEvent(QWheelEvent* event) {
    m_owner.ZoomMouse(CPlayerDlg::ZoomEvent::Wheel, event->position().toPoint(), event->angleDelta().y(),
                      true);
}

void CVideoPaneDlg::keyPressEvent(QKeyEvent*) {
    m_owner.LeaveFullScreen(false);
}

// Only the minimised bit is cleared, so a full-screen bit survives. The state change this causes
// comes back here with the bit gone and ends there.
void CVideoPaneDlg::changeEvent(QEvent* event) {
    // The pane cannot be minimised.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        setWindowState(windowState() & ~Qt::WindowMinimized);
    QWidget::changeEvent(event);
}
