// The event, notification and general painters on a real installation: the
// demo's database with its simulated Vorn recorder, a sub-map placed on
// that recorder's map, trigger actions and three notification profiles with
// known passwords written by the writers and read back by the start-up's
// loaders, every painter drawn into widgets offscreen, and every text a
// widget holds or announces searched for the passwords.
#include "setup/grid/Module_GridProcess.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/ui/GridSpecView.h"
#include "setup/ui/TreeSpecView.h"
#include "tests/setup/grid/PainterInstallationSupport.h"
#include "tests/setup/grid/PainterTestSupport.h"
#include "tests/setup/grid/PasswordScan.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace gridprocesseventsinstallationtest {
namespace {

using namespace Module_GridProcess;

using passwordscan::kPasswords;

QTableWidget* AddTable(QWidget& window, int width = 900, int height = 150) {
    auto* table = new QTableWidget(&window);
    table->resize(width, height);
    window.layout()->addWidget(table);
    return table;
}

TEST(EventPaintersOnAnInstallation, TheSavedTriggersProfilesAndMapsShowAndNoPasswordIsEverShown) {
    const paintertest::DemoDatabase demo("29879,28082");
    ASSERT_TRUE(demo.opened);
    Module_DB_Access::GetZelmEx();
    ASSERT_EQ(g_ZelmInfo[0].sZelm_Name, "Demo Vorn");

    ASSERT_NO_FATAL_FAILURE(passwordscan::WriteScannedInstallation());

    // What the start-up loads, from the file, into the working copies.
    g_EMapGroup.clear();
    g_EventTrigger = {};
    g_ListenServer = {};
    g_ScreenFullScreen.clear();
    g_MonitorCount = 2;
    Module_DB_Access::GetZelmEx();
    ASSERT_TRUE(Module_DB_Access::GetEMapGroup());
    ASSERT_EQ(Module_DB_Access::GetEventSet(), 1);
    Module_DB_Access::GetListenServer();
    Module_DB_Access::GetScreenLayout();
    g_ZelmInfoEdit = g_ZelmInfo;
    g_EMapGroupWork = g_EMapGroup;
    g_EventTriggerEdit = g_EventTrigger;
    g_ListenServerEdit = g_ListenServer;
    ASSERT_EQ(g_ListenServerEdit[2].sFTPPassword, kPasswords[4]) << "the loader gives the password back";
    Module_PublicFunction::SetLanguage(Module_PublicFunction::kLangEnglish);

    QWidget window;
    window.resize(1000, 2000);
    new QVBoxLayout(&window);

    // Page 11: the trees as drawn and read back are the painted ones.
    const TriggerTrees trees = RecTreeShow();
    for (const TreeSpec& spec : trees) {
        auto* tree = new QTreeWidget(&window);
        window.layout()->addWidget(tree);
        TreeSpecView::DrawTree(tree, spec);
        EXPECT_EQ(TreeSpecView::ReadTree(tree), spec);
        if (spec.nodes.front().key == "E1") {
            EXPECT_EQ(TreeSpecView::FindItem(tree, "E1")->checkState(0), Qt::Checked);
            EXPECT_EQ(TreeSpecView::FindItem(tree, "E1F3")->checkState(0), Qt::Checked);
            EXPECT_EQ(TreeSpecView::FindItem(tree, "E2WS")->checkState(0), Qt::Checked);
        }
    }

    // Page 6, laid out as the page lays it out, every kind written.
    ServerGrids pageSix = paintertest::PageSixGrids();
    for (int16_t kind = 0; kind < 4; ++kind) EventListDraw(pageSix, kind);
    for (const GridSpec& spec : pageSix) GridSpecView::DrawGrid(AddTable(window), spec);

    // Page 10, measured by its own widgets.
    std::vector<QTableWidget*> overview;
    ServerGrids pageTen;
    for (GridSpec& spec : pageTen) {
        overview.push_back(AddTable(window));
        spec = GridSpecView::NewSpec(overview.back());
    }
    EventListTotalDraw(pageTen, GridSpecView::MeasuringWindow(overview.front()));
    for (size_t k = 0; k < 4; ++k) GridSpecView::DrawGrid(overview[k], pageTen[k]);
    EXPECT_EQ(overview[1]->item(1, 4)->text(), QStringLiteral("***********"));
    EXPECT_EQ(overview[2]->item(0, 2)->text(), QStringLiteral("0"));
    EXPECT_EQ(overview[3]->rowCount(), 1);

    // Page 14.
    QTableWidget* events = AddTable(window);
    GridSpec eventSpec = GridSpecView::NewSpec(events);
    Grid_Event_Set(eventSpec, GridSpecView::MeasuringWindow(events));
    GridSpecView::DrawGrid(events, eventSpec);
    ASSERT_EQ(events->rowCount(), 8);
    auto cell = [](QTableWidget* t, int r, int c) {
        return t->item(r, c) != nullptr ? t->item(r, c)->text().toStdString() : std::string();
    };
    const std::vector<std::vector<std::string>> marks = {
        {"S2", "", "O", "", "", "", "", "", "", "", ""},
        {"E1", "", "", "", "", "", "O", "O", "", "", ""},
        {"E2", "", "", "", "", "", "", "", "", "", "O"},
    };
    for (const auto& [row, expected] :
         std::vector<std::pair<int, std::vector<std::string>>>{{1, marks[0]}, {6, marks[1]}, {7, marks[2]}}) {
        std::vector<std::string> seen;
        for (int c = 0; c < 11; ++c) seen.push_back(cell(events, row, c));
        EXPECT_EQ(seen, expected) << row;
    }

    QTableWidget* maps = AddTable(window);
    GridSpec mapSpec = GridSpecView::NewSpec(maps);
    Grid_Emap_Set(mapSpec, GridSpecView::MeasuringWindow(maps));
    GridSpecView::DrawGrid(maps, mapSpec);
    ASSERT_EQ(maps->rowCount(), 4);
    std::vector<std::vector<std::string>> mapRows;
    for (int r = 0; r < 4; ++r) mapRows.push_back({cell(maps, r, 0), cell(maps, r, 1), cell(maps, r, 2)});
    EXPECT_EQ(mapRows, (std::vector<std::vector<std::string>>{{"MainMap", "", ""},
                                                              {"Vorn floor", "MainMap", ""},
                                                              {"Vorn lobby", "Demo Vorn", "/maps/lobby.png"},
                                                              {"Loose", "", ""}}));

    QTableWidget* screens = AddTable(window);
    GridSpec screenSpec = GridSpecView::NewSpec(screens);
    Grid_Screen_Set(screenSpec, GridSpecView::MeasuringWindow(screens));
    GridSpecView::DrawGrid(screens, screenSpec);
    ASSERT_EQ(screens->rowCount(), 7);
    EXPECT_EQ(cell(screens, 1, 1), "Screen2");
    EXPECT_EQ(cell(screens, 5, 0), "FullScreen # 1");
    EXPECT_EQ(cell(screens, 5, 1), "Screen2");
    EXPECT_EQ(cell(screens, 6, 1), "Screen1");

    window.show();
    const std::vector<QString> texts = passwordscan::EveryText(window);
    // The scan sees what the widgets show: the recorder's name in its cell
    // and again as that cell's accessible name.
    EXPECT_GE(std::count(texts.begin(), texts.end(), QStringLiteral("Demo Vorn")), 2);
    EXPECT_EQ(passwordscan::PasswordsAmong(texts), std::vector<std::string>{});
}

}  // namespace
}  // namespace gridprocesseventsinstallationtest
