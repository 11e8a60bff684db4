// Page 10's frame, the event action overview, read-only: the title and,
// from top to bottom, the mail, FTP, alert and warning-sound profiles of
// the working copy (g_ListenServerEdit), each grid under its label. Every
// opening draws the four grids anew (Module_GridProcess::EventListTotalDraw)
// and stacks them by the heights the painter gave; nothing on the page
// changes any data. Install puts it into slot 10 of the setup window with
// its opener.
#pragma once

#include <QFrame>

#include <array>

class Form_Initial;
class QLabel;
class QTableWidget;

class Form_EventActionOverviewPage final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kPage = 10;

    static Form_EventActionOverviewPage& Install(Form_Initial& window);
    // The page installed in window; null when there is none.
    static Form_EventActionOverviewPage* Of(Form_Initial& window);

    // Draws the four grids from the working copy and shows the page.
    void OpenEventActionConfigFrame();

    // 0 mail, 1 FTP, 2 alert, 3 warning sound.
    QTableWidget* Grid_Eventsetting(int kind) const { return grids_[static_cast<size_t>(kind)]; }
    QLabel* Label1(int kind) const { return labels_[static_cast<size_t>(kind)]; }

private:
    explicit Form_EventActionOverviewPage(Form_Initial& window);
    void EventListTotalDraw();

    Form_Initial& window_;
    QLabel* title_ = nullptr;
    std::array<QLabel*, 4> labels_{};
    std::array<QTableWidget*, 4> grids_{};
};
