/*
 * Shows a read-only table of the detections and sensitivities of the listed channels as setup page
 * 16. Install places the frame in the window's slot and registers an opener, so the table is built
 * when the page opens and not in the constructor. Of finds the same frame again through that slot
 * and gives null when the slot holds another type.
 */
#include "setup/detect/Form_DetectionOverviewPage.h"

#include "common/ui/ChangeLanguage.h"
#include "setup/grid/Module_GridProcess.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/GridSpecView.h"
#include "setup/ui/SetupDialog.h"

#include <QLabel>
#include <QTableWidget>

Form_DetectionOverviewPage::Form_DetectionOverviewPage(Form_Initial& window) : window_(window) {
    setObjectName(QStringLiteral("Frame_Setting(16)"));
    resize(SetupDialog::Rect(0, 0, 9975, 9600).size());
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("Label1(16)"));
    title_->setGeometry(SetupDialog::Rect(120, 60, 6000, 360));
    // Its name in the page tree, "Intelligent Overview", in the language in force.
    title_->setProperty(UiLanguage::kTagProperty, QStringLiteral("Caption:69"));
    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("Grid_MDList_Info"));
    grid_->setGeometry(SetupDialog::Rect(120, 480, 9700, 9000));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

Form_DetectionOverviewPage* Form_DetectionOverviewPage::Install(Form_Initial& window) {
    auto* page = new Form_DetectionOverviewPage(window);
    window.SetPage(kPage, page);
    window.SetOpener(kPage, [page] { page->OpenIntelligentOverViewFrame(); });
    return page;
}

Form_DetectionOverviewPage* Form_DetectionOverviewPage::Of(Form_Initial& window) {
    return qobject_cast<Form_DetectionOverviewPage*>(window.Frame_Setting(kPage));
}

// The rows are computed into a fresh spec and drawn before LoadFrame brings the page up, so it
// appears already filled and nothing from an earlier opening is kept.
void Form_DetectionOverviewPage::OpenIntelligentOverViewFrame() {
    GridSpec spec = GridSpecView::NewSpec(grid_);
    Module_GridProcess::Grid_MDList_Info_Draw(spec, GridSpecView::MeasuringWindow(grid_));
    GridSpecView::DrawGrid(grid_, spec);
    window_.LoadFrame(kPage);
}
