/*
 * Builds a page of five titled tables and refills them when the page opens. Install gives the page
 * to the window and registers Open as its opener; Open runs the handed-over user fill, draws the
 * other three grids from their specs and last has the window load the frame. The grids are found
 * by object name, so the names in kGeneralGrids must match those passed to Grid.
 */
#include "setup/ui/GeneralPage.h"

#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_Log.h"
#include "common/ui/ChangeLanguage.h"
#include "setup/grid/Module_GridProcess.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/GridSpecView.h"
#include "setup/ui/SetupPictures.h"

#include <QLabel>
#include <QTableWidget>

namespace {

constexpr const char* kGeneralSource = "Form_Initial - OpenGeneralConfigFrame";

// The grids, their titles and places in the page.
struct GeneralGrid {
    // Object name of the table, by which Grid finds it.
    const char* name;
    const char* titleName;
    // Text number that goes into the title's language tag: 412 becomes "Caption:412".
    int title;
    QRect place;
};
const GeneralGrid kGeneralGrids[] = {
    {"MSFlex_Group(1)", "Label_General(0)", 412, {12, 60, 310, 150}},
    {"Grid_UserList(1)", "Label_General(1)", 411, {340, 60, 310, 150}},
    {"Grid_Event", "Label_General(2)", 413, {12, 240, 638, 150}},
    {"Grid_Emap", "Label_General(3)", 414, {12, 420, 310, 200}},
    {"Grid_Screen", "Label_General(4)", 415, {340, 420, 310, 200}},
};

// paint is a plain function pointer, so a lambda passed here must capture nothing. It fills the
// spec with the grid's own size and fonts at hand, and the result is then drawn in one go.
void DrawGeneralGrid(QTableWidget* grid, void (*paint)(GridSpec&, const GridWindow&)) {
    if (grid == nullptr) return;
    GridSpec spec = GridSpecView::NewSpec(grid);
    paint(spec, GridSpecView::MeasuringWindow(grid));
    GridSpecView::DrawGrid(grid, spec, SetupPictures::ImgLstIcon());
}

}  // namespace

GeneralPage& GeneralPage::Install(Form_Initial& window) {
    auto* page = new GeneralPage(window);
    window.SetPage(kPage, page);
    // The opener keeps a bare pointer, so the page must live as long as the window can call it.
    window.SetOpener(kPage, [page] { page->Open(); });
    return *page;
}

GeneralPage* GeneralPage::Of(Form_Initial& window) {
    // Gives null as well when the frame in that place is of another type.
    return qobject_cast<GeneralPage*>(window.Frame_Setting(kPage));
}

GeneralPage::GeneralPage(Form_Initial& window) : window_(window) {
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("lbTitle(14)"));
    title->setProperty(UiLanguage::kTagProperty, QStringLiteral("Caption:307"));
    title->setGeometry(12, 8, 600, 26);
    for (const GeneralGrid& g : kGeneralGrids) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(g.titleName));
        label->setProperty(UiLanguage::kTagProperty, QStringLiteral("Caption:%1").arg(g.title));
        // The title sits just above its grid: for a grid at y = 60 it runs from 38 to 58, which
        // leaves a gap of 2 pixels.
        label->setGeometry(g.place.left(), g.place.top() - 22, g.place.width(), 20);
        auto* grid = new QTableWidget(this);
        grid->setObjectName(QString::fromLatin1(g.name));
        grid->setGeometry(g.place);
    }
}

QTableWidget* GeneralPage::Grid(const char* name) const {
    return findChild<QTableWidget*>(QString::fromLatin1(name));
}

void GeneralPage::Open() {
    const LoadGuard guard([](const std::string& d) { Module_Log::LogError(kGeneralSource, d); });
    // The opener stops at its first failure, before the page shows.
    guard([this] {
        // The fill comes from outside and may be unset; its absence is logged and the other grids
        // are still drawn.
        if (userGrids_) {
            userGrids_();
        } else {
            Module_Log::LogError(kGeneralSource, "the user and group grids are not part of this build");
        }
        DrawGeneralGrid(Grid("Grid_Event"),
                        [](GridSpec& s, const GridWindow& w) { Module_GridProcess::Grid_Event_Set(s, w); });
        DrawGeneralGrid(Grid("Grid_Emap"),
                        [](GridSpec& s, const GridWindow& w) { Module_GridProcess::Grid_Emap_Set(s, w); });
        DrawGeneralGrid(Grid("Grid_Screen"),
                        [](GridSpec& s, const GridWindow& w) { Module_GridProcess::Grid_Screen_Set(s, w); });
        window_.LoadFrame(kPage);
    });
}
