#include "setup/event/Form_EventActionOverviewPage.h"

#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Draw.h"
#include "common/ui/ChangeLanguage.h"
#include "setup/grid/Module_GridProcess.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/GridSpecView.h"
#include "setup/ui/SetupDialog.h"

#include <QLabel>
#include <QTableWidget>

#include <exception>

namespace {

using Module_PublicFunction::TwipsToPixels;
using SetupDialog::Rect;

constexpr int kOverviewLeftTwips = 120;
constexpr int kOverviewTopTwips = 480;
constexpr int kOverviewGridTwips = 9855;
constexpr int kOverviewLabelTwips = 300;
// Between a grid and the next kind's label.
constexpr int kOverviewGapTwips = 120;
constexpr int kOverviewStartTwips = 1245;

}  // namespace

Form_EventActionOverviewPage::Form_EventActionOverviewPage(Form_Initial& window) : window_(window) {
    resize(Rect(0, 0, 9975, 9600).size());
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("lbTitle(12)"));
    title_->setGeometry(Rect(kOverviewLeftTwips, 60, 6000, 360));
    title_->setProperty(UiLanguage::kTagProperty, QStringLiteral("Caption:312"));
    // "Mail", "FTP", "Message", "Sound".
    constexpr int kLabelTexts[4] = {459, 460, 461, 462};
    for (int k = 0; k < 4; ++k) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("Label1(%1)").arg(k));
        label->setProperty(UiLanguage::kTagProperty, QStringLiteral("Caption:%1").arg(kLabelTexts[k]));
        auto* grid = new QTableWidget(this);
        grid->setObjectName(QStringLiteral("Grid_Eventsetting(%1)").arg(k));
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setFocusPolicy(Qt::NoFocus);
        grid->resize(TwipsToPixels(kOverviewGridTwips), TwipsToPixels(kOverviewStartTwips));
        labels_[static_cast<size_t>(k)] = label;
        grids_[static_cast<size_t>(k)] = grid;
    }
    int top = kOverviewTopTwips;
    for (int k = 0; k < 4; ++k) {
        labels_[static_cast<size_t>(k)]->setGeometry(
            Rect(kOverviewLeftTwips, top, 3000, kOverviewLabelTwips));
        grids_[static_cast<size_t>(k)]->move(
            Rect(kOverviewLeftTwips, top + kOverviewLabelTwips, 0, 0).topLeft());
        top += kOverviewLabelTwips + kOverviewStartTwips + kOverviewGapTwips;
    }
}

Form_EventActionOverviewPage& Form_EventActionOverviewPage::Install(Form_Initial& window) {
    auto* page = new Form_EventActionOverviewPage(window);
    window.SetPage(kPage, page);
    window.SetOpener(kPage, [page] { page->OpenEventActionConfigFrame(); });
    return *page;
}

Form_EventActionOverviewPage* Form_EventActionOverviewPage::Of(Form_Initial& window) {
    return qobject_cast<Form_EventActionOverviewPage*>(window.Frame_Setting(kPage));
}

void Form_EventActionOverviewPage::OpenEventActionConfigFrame() {
    try {
        EventListTotalDraw();
    } catch (const std::exception& e) {
        Module_Log::LogError("Form_Initial - OpenEventActionConfigFrame", e.what());
    }
    window_.LoadFrame(kPage);
}

void Form_EventActionOverviewPage::EventListTotalDraw() {
    Module_GridProcess::ServerGrids specs;
    for (size_t k = 0; k < specs.size(); ++k) {
        // Every grid starts at its full width; its height is the painter's.
        grids_[k]->resize(TwipsToPixels(kOverviewGridTwips), grids_[k]->height());
        specs[k] = GridSpecView::NewSpec(grids_[k]);
    }
    Module_GridProcess::EventListTotalDraw(specs, GridSpecView::MeasuringWindow(grids_[0]));
    // Each label and grid under the one before, by the heights drawn.
    int top = kOverviewTopTwips;
    for (size_t k = 0; k < specs.size(); ++k) {
        GridSpecView::DrawGrid(grids_[k], specs[k]);
        labels_[k]->setGeometry(Rect(kOverviewLeftTwips, top, 3000, kOverviewLabelTwips));
        grids_[k]->setGeometry(
            Rect(kOverviewLeftTwips, top + kOverviewLabelTwips, kOverviewGridTwips, specs[k].heightTwips));
        top += kOverviewLabelTwips + specs[k].heightTwips + kOverviewGapTwips;
    }
}
