// Page 16's frame, the detection overview: a read-only table of every
// channel on the motion enable list with its detections and their
// sensitivities (Module_GridProcess::Grid_MDList_Info_Draw), filled each
// time the page opens. Install puts it into slot 16 with its opener.
#pragma once

#include <QFrame>

class Form_Initial;
class QLabel;
class QTableWidget;

class Form_DetectionOverviewPage : public QFrame {
    Q_OBJECT
public:
    static constexpr int kPage = 16;

    explicit Form_DetectionOverviewPage(Form_Initial& window);

    static Form_DetectionOverviewPage* Install(Form_Initial& window);
    static Form_DetectionOverviewPage* Of(Form_Initial& window);

    QTableWidget* Grid_MDList_Info() const { return grid_; }
    void OpenIntelligentOverViewFrame();

private:
    Form_Initial& window_;
    QLabel* title_ = nullptr;
    QTableWidget* grid_ = nullptr;
};
