// The detection pages of the setup program's own window, offscreen, on the
// demo's installation as MakeDemoInstallation makes it, opened as the
// operator opens them (a click on the page tree): the motion-enable list
// holds the two channels whose motion detection the demo switched on, each
// at its place, the camera motion list every channel of both recorders,
// and the overview the two channels with their detection and sensitivity.
#include "setup/detect/DetectionPageLogic.h"
#include "setup/detect/Form_DetectionOverviewPage.h"
#include "setup/detect/Form_DetectionPage.h"
#include "setup/shell/Form_Initial.h"
#include "tests/setup/grid/PainterInstallationSupport.h"
#include "tests/setup/ui/SetupWindowSupport.h"

#include "common/config/Module_DB_Access.h"
#include "common/host/Form_COM.h"
#include "tools/demo/DemoContent.h"

#include <gtest/gtest.h>

#include <QTableWidget>

#include <string>
#include <vector>

namespace demodetectiontest {
namespace {

using setupwindowtest::ClickPageNode;

// The rows of `grid` that hold something, a text per column up to `columns`.
std::vector<std::vector<std::string>> FilledRows(QTableWidget* grid, int columns) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        std::vector<std::string> texts;
        bool filled = false;
        for (int c = 0; c < columns && c < grid->columnCount(); ++c) {
            const QTableWidgetItem* item = grid->item(r, c);
            texts.push_back(item != nullptr ? item->text().trimmed().toStdString() : std::string());
            filled = filled || !texts.back().empty();
        }
        if (filled) rows.push_back(texts);
    }
    return rows;
}

TEST(DemoDetection, TheDetectionPagesShowTheDemosMotionDetectionAndCameraMotionLink) {
    paintertest::DemoDatabase demo("29951,28151");
    ASSERT_TRUE(demo.opened);
    Module_DB_Access::ReleaseDBObject();
    ::setenv("LC_ALL", "C", 1);
    // After the window, also when a check ends the test early.
    struct Unload {
        ~Unload() {
            Form_COM::Unload();
            ::unsetenv("LC_ALL");
        }
    } unload;
    {
        setupwindowtest::RealSetupWindow window;
        ASSERT_TRUE(window.shown());
        Form_Initial& w = *window.get();

        ClickPageNode(w, "Intelligent Config");
        ASSERT_EQ(w.ShownPage(), DetectionPageLogic::kPage);
        Form_DetectionPage* page = Form_DetectionPage::Of(w);
        ASSERT_NE(page, nullptr);
        // Item, recorder, channel, motion detection.
        const std::string motion = std::to_string(demo::kMotionChannel);
        const std::string input = std::to_string(demo::kInputChannel);
        EXPECT_EQ(FilledRows(page->Grid_MDList(), 4),
                  (std::vector<std::vector<std::string>>{{"1", "1", motion, "O"}, {"2", "2", input, "O"}}));
        // Every channel of the 16 and the 4 brings its camera's events.
        const auto cameras = FilledRows(page->Grid_Cam_MD_List(), 2);
        ASSERT_EQ(cameras.size(), 20u);
        EXPECT_EQ(cameras.front(), (std::vector<std::string>{"1", "1"}));
        EXPECT_EQ(cameras[15], (std::vector<std::string>{"1", "16"}));
        EXPECT_EQ(cameras.back(), (std::vector<std::string>{"2", "4"}));

        ClickPageNode(w, "Recording Setting");
        ASSERT_EQ(w.ShownPage(), Form_DetectionOverviewPage::kPage);
        // Item, recorder, channel, name, motion detection, its sensitivity.
        EXPECT_EQ(FilledRows(Form_DetectionOverviewPage::Of(w)->Grid_MDList_Info(), 6),
                  (std::vector<std::vector<std::string>>{{"1", "1", motion, "Stairs", "O", "Normal"},
                                                         {"2", "2", input, "Shop front", "O", "Normal"}}));
    }
}

}  // namespace
}  // namespace demodetectiontest
