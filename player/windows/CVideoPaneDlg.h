// The full-screen pane: a borderless window over one monitor that shows the
// picture of the main window's video area. It works on the main window's
// zoom state; a double click or any key returns to the window, and it
// cannot be minimised.
#pragma once

#include <QWidget>

class CPlayerDlg;

class CVideoPaneDlg : public QWidget {
    Q_OBJECT
public:
    explicit CVideoPaneDlg(CPlayerDlg& owner);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    CPlayerDlg& m_owner;
};
