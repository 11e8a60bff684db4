// The grid widget offscreen: for every split, at the video areas of the
// main viewer at 1024 × 768 and 1920 × 1080 and at 704 × 551, the frames
// cover the area exactly, and titles and icons sit where the model put them.
#include "client/grid/FrameVideoMain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "display/PellionCtrl.h"
#include "streaming/FakeDravik.h"
#include "tests/client/grid/GridFixture.h"

namespace gridtest {
namespace {

using namespace livegrid;

QRect Px(const PixelRect& r) {
    return {r.x, r.y, std::max(r.w, 0), std::max(r.h, 0)};
}

class FrameVideoMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_UserGroup.assign(1, UserGroupItem{});
        AddRecorder(0, 64, Slots(0, 0, 64));
        grid.CountTotalCH();
    }

    // The frames shown, read from the widgets: as many as the split has
    // panes, inside the area, apart, and as large as the area together.
    void ExpectCovered(int split) {
        std::vector<QRect> shown;
        long long covered = 0;
        for (int i = 0; i < kTiles; ++i) {
            if (!widget.frmCH(i)->isVisible()) continue;
            const QRect r = widget.frmCH(i)->geometry();
            EXPECT_TRUE(widget.rect().contains(r)) << split << " tile " << i;
            for (const QRect& other : shown) EXPECT_FALSE(r.intersects(other)) << split << " tile " << i;
            shown.push_back(r);
            covered += (long long)r.width() * r.height();
        }
        EXPECT_EQ(int(shown.size()), split);
        EXPECT_EQ(covered, (long long)widget.width() * widget.height()) << split;
    }

    // The controls of a tile where its frame in the model puts them.
    void ExpectInside(int i) {
        const TileFrame& f = grid.Frame(i);
        EXPECT_EQ(widget.frmCH(i)->geometry(), Px(f.framePx));
        EXPECT_EQ(widget.lbVideoTitle(i)->geometry(), Px(ToPixels(f.title)));
        EXPECT_EQ(widget.lbVideoTitle(i)->text().toStdString(), f.caption);
        EXPECT_EQ(widget.lbVideoTitle(i)->toolTip().toStdString(), f.tooltip);
        EXPECT_EQ(widget.Video(i)->geometry(), Px(ToPixels(f.video)));
        EXPECT_EQ(widget.shapeICON_State(i)->geometry(), Px(ToPixels(f.stateMark)));
        for (int k = 0; k < kToolIcons; ++k)
            EXPECT_EQ(widget.ToolIcon(i, ToolIcon(k))->geometry(), Px(ToPixels(f.icons[size_t(k)])))
                << kToolIconNames[k];
        // The icon strip ends at the frame's right edge, 16-pixel icons touching.
        const int right = widget.frmCH(i)->width();
        EXPECT_EQ(widget.shapeICON_State(i)->geometry().right(), right - 2);
        EXPECT_EQ(widget.ToolIcon(i, kIconPTZ)->geometry().right() + 1,
                  widget.shapeICON_State(i)->geometry().left());
    }

    dravik::FakeDravik dravik;
    LiveGrid grid;
    FrameVideoMain widget{grid, dravik};
};

TEST_F(FrameVideoMainTest, FramesCoverTheAreaAndHoldTheirControlsForEverySplit) {
    widget.show();
    for (const QSize area : {QSize(704, 551), QSize(726, 570), QSize(1622, 882)}) {
        widget.resize(area);
        QApplication::processEvents();
        ASSERT_EQ(grid.AreaWidth(), area.width());
        // The split shown follows the new size.
        if (grid.iSplitMode != 0) ExpectCovered(grid.iSplitMode);
        for (const int16_t split : kSplitButtons) {
            grid.ChangeSplitMode(0, true, 0, split);
            ExpectCovered(split);
            for (int i = 0; i < split; ++i) ExpectInside(i);
            EXPECT_EQ(widget.Video(0)->lCurrentChannel(), 0);
        }
    }
    // In split 1 on the largest area the whole title shows.
    grid.ChangeSplitMode(0, true, 0, 1);
    EXPECT_EQ(widget.lbVideoTitle(0)->text(), "Zelm1:CH1-Cam");
    EXPECT_EQ(widget.Video(0)->lOsdSize(), (882 - 17) * 15 / 130);
    for (int k = 0; k < kFishEyeIcons; ++k) EXPECT_FALSE(widget.FishEyeIcon(k)->isVisible());
}

// Each control carries its array's name and its tile number; the state
// mark shows the colour the model gives it.
TEST_F(FrameVideoMainTest, ControlsAreNamedAndTheMarkTakesItsColour) {
    EXPECT_EQ(widget.Video(7)->objectName(), "Video");
    EXPECT_EQ(widget.Video(7)->property("Index").toInt(), 7);
    EXPECT_EQ(widget.ToolIcon(7, kIconSanp)->objectName(), "imgICON_Sanp");
    EXPECT_EQ(widget.FishEyeIcon(3)->objectName(), "Img_Fish_quad_source");
    grid.SetStateMark(7, kMarkVideoLoss);
    EXPECT_EQ(widget.shapeICON_State(7)->palette().color(QPalette::Window), QColor(255, 255, 0));
}

}  // namespace
}  // namespace gridtest
