// The setup program's own window, offscreen, on the demo's installation
// (its simulated recorders written into the database by
// MakeDemoInstallation) holding a sub-map on the Vorn recorder, trigger
// actions and three notification profiles with known mail, FTP and alert
// passwords: the general overview, opened from the page tree, sums up the
// triggers, maps and screens as they were saved; then every page of the
// tree is opened once and no text anywhere in the window holds a password
// in clear.
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/host/Form_COM.h"
#include "common/runtime/AppGlobals.h"
#include "setup/grid/Module_GridProcess.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/GeneralPage.h"
#include "setup/ui/TreeSpecView.h"
#include "tests/setup/grid/PainterInstallationSupport.h"
#include "tests/setup/grid/PasswordScan.h"
#include "tests/setup/ui/SetupWindowSupport.h"

#include <gtest/gtest.h>

#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <string>
#include <vector>

namespace overviewpasswordscantest {
namespace {

// Opened as the operator opens it: a click on its node of the page tree.
using setupwindowtest::ClickPageNode;

// Row r of `grid`, a text per column.
std::vector<std::string> RowTexts(QTableWidget* grid, int r) {
    std::vector<std::string> texts;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QTableWidgetItem* item = grid->item(r, c);
        texts.push_back(item != nullptr ? item->text().toStdString() : std::string());
    }
    return texts;
}

// The first row whose first cell is `first`, or -1.
int RowOf(QTableWidget* grid, const std::string& first) {
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (RowTexts(grid, r).front() == first) return r;
    }
    return -1;
}

TEST(OverviewPasswordScan, TheOverviewSumsUpTheSavedSettingsAndNoPageOfTheWindowShowsAPassword) {
    paintertest::DemoDatabase demo("29943,28143");
    ASSERT_TRUE(demo.opened);
    Module_DB_Access::GetZelmEx();
    ASSERT_EQ(g_ZelmInfo[0].sZelm_Name, "Demo Vorn");
    const std::string second = g_ZelmInfo[1].sZelm_Name;
    ASSERT_FALSE(second.empty()) << "the demo's second recorder";
    ASSERT_NO_FATAL_FAILURE(passwordscan::WriteScannedInstallation());
    Module_DB_Access::ReleaseDBObject();
    ::setenv("LC_ALL", "C", 1);
    {
        setupwindowtest::RealSetupWindow window;
        ASSERT_TRUE(window.shown());
        Form_Initial& w = *window.get();

        ClickPageNode(w, "General Setting");
        ASSERT_EQ(w.ShownPage(), GeneralPage::kPage);
        GeneralPage* general = GeneralPage::Of(w);
        ASSERT_NE(general, nullptr);
        QTableWidget* events = general->Grid("Grid_Event");
        const std::vector<std::vector<std::string>> marks = {
            {"S1", "", "", "", "", "", "", "", "", "", ""},
            {"S2", "", "O", "", "", "", "", "", "", "", ""},
            {"E1", "", "", "", "", "", "O", "O", "", "", ""},
            {"E2", "", "", "", "", "", "", "", "", "", "O"},
        };
        for (const auto& row : marks) {
            const int r = RowOf(events, row.front());
            ASSERT_GE(r, 0) << row.front();
            std::vector<std::string> seen = RowTexts(events, r);
            seen.resize(row.size());
            EXPECT_EQ(seen, row);
        }
        QTableWidget* maps = general->Grid("Grid_Emap");
        ASSERT_GE(RowOf(maps, "Vorn lobby"), 0);
        EXPECT_EQ(RowTexts(maps, RowOf(maps, "Vorn lobby"))[1], "Demo Vorn") << "S1 named by its recorder";
        ASSERT_GE(RowOf(maps, "Loose"), 0);
        EXPECT_EQ(RowTexts(maps, RowOf(maps, "Loose"))[1], "") << "slot 9 holds no recorder";
        EXPECT_EQ(RowTexts(maps, RowOf(maps, "Vorn floor"))[1], "MainMap");
        QTableWidget* screens = general->Grid("Grid_Screen");
        const int fullScreen = RowOf(screens, "FullScreen # 1");
        ASSERT_GE(fullScreen, 0);
        EXPECT_EQ(RowTexts(screens, fullScreen)[1].rfind("Screen", 0), 0u);

        // Every page once, in the tree's order, the window scanned after
        // each: a page fills its widgets as it opens.
        std::vector<std::string> keys;
        for (QTreeWidgetItemIterator it(w.Tree_Function_List()); *it != nullptr; ++it)
            keys.push_back(TreeSpecView::ItemKey(*it));
        ASSERT_NE(std::find(keys.begin(), keys.end(), "Mail Config"), keys.end());
        std::vector<QString> texts;
        std::vector<int> shown;
        for (const std::string& key : keys) {
            ClickPageNode(w, key);
            shown.push_back(w.ShownPage());
            const std::vector<QString> now = passwordscan::EveryText(w);
            texts.insert(texts.end(), now.begin(), now.end());
        }
        for (const int page : {GeneralPage::kPage, 6})
            EXPECT_NE(std::find(shown.begin(), shown.end(), page), shown.end()) << page;
        // The scan reads what the pages show: the recorders' names, the
        // profiles' users and servers.
        for (const std::string& part : {std::string("Demo Vorn"), second, std::string("mailer2"),
                                        std::string("ftp3"), std::string("alerter")}) {
            const QString wanted = QString::fromStdString(part);
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QString& t) {
                return t.contains(wanted);
            })) << part;
        }
        EXPECT_EQ(passwordscan::PasswordsAmong(texts), std::vector<std::string>{});
    }
    Form_COM::Unload();
    ::unsetenv("LC_ALL");
}

}  // namespace
}  // namespace overviewpasswordscantest
