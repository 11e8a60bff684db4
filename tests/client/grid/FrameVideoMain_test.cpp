// The grid widget offscreen: for every split, at the video areas of the
// main viewer at 1024 × 768 and 1920 × 1080 and at 704 × 551, the frames
// cover the area exactly, and titles and icons sit where the model put them.
#include "client/grid/FrameVideoMain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include <functional>
#include <string>
#include <utility>
#include <vector>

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

// A tile no layout has shown has no widgets: its pane answers as an empty
// tile's, keeps what is written to it, and the widgets made for it later
// show all of it as a tile made first and written the same way does.
TEST_F(FrameVideoMainTest, ATileNotMadeYetAnswersAsAnEmptyOneAndIsMadeWithWhatItWasGiven) {
    grid.ChangeSplitMode(0, true, 0, 4);
    for (int i = 0; i < kTiles; ++i) ASSERT_EQ(widget.TileMade(i), i < 4) << i;
    ASSERT_NE(widget.Video(41), nullptr);  // made on demand, hidden and empty
    PellionTilePane& unmade = widget.Pane(40);
    PellionTilePane& made = widget.Pane(41);

    const std::vector<std::pair<const char*, std::function<std::string(int, ITilePane&)>>> queries = {
        {"channel", [](int, ITilePane& p) { return std::to_string(p.lCurrentChannel()); }},
        {"ptz", [](int, ITilePane& p) { return std::to_string(p.bPtzMode()); }},
        {"digital ptz", [](int, ITilePane& p) { return std::to_string(p.bDigiPTZ_On()); }},
        {"enhance", [](int, ITilePane& p) { return std::to_string(p.bImageEnhanceOn()); }},
        {"keep ratio", [](int, ITilePane& p) { return std::to_string(p.bImageKeepRatio()); }},
        {"tag", [](int, ITilePane& p) { return p.Tag(); }},
        {"motion overlay",
         [this](int t, ITilePane&) { return std::to_string(grid.Streams()->MotionDisplay(t)); }},
    };
    const auto expectAlike = [&](const char* when) {
        for (const auto& [name, query] : queries)
            EXPECT_EQ(query(40, unmade), query(41, made)) << when << ": " << name;
    };
    expectAlike("as made");
    grid.StopTile(40);
    grid.Streams()->SetMotionDisplay(40, 0);
    EXPECT_FALSE(widget.TileMade(40)) << "a stop, a clean and a query make nothing";

    const std::vector<std::function<void(PellionTilePane&)>> writes = {
        [](PellionTilePane& p) { p.SetlCurrentChannel(7); },
        [](PellionTilePane& p) { p.SetlOsdPosition(4); },
        [](PellionTilePane& p) { p.SetbOsdBkTrans(true); },
        [](PellionTilePane& p) { p.SetOsdColor(kOsdGray, kOsdGray, kOsdGray, -1, -1, -1); },
        [](PellionTilePane& p) { p.SetsOsdString("41"); },
        [](PellionTilePane& p) { p.SetlOsdSize(9); },
        [](PellionTilePane& p) { p.SetbPtzMode(true); },
        [](PellionTilePane& p) { p.SetbDigiPTZ_On(true); },
        [](PellionTilePane& p) { p.SetbImageEnhanceOn(true); },
        [](PellionTilePane& p) { p.SetbImageKeepRatio(true); },
        [](PellionTilePane& p) { p.DrawVideoBorder(255, 0, 0); },
        [](PellionTilePane& p) { p.SetTag("1"); },
    };
    for (const auto& write : writes) {
        write(unmade);
        write(made);
    }
    EXPECT_FALSE(widget.TileMade(40));
    expectAlike("written");

    pellion::CPellionCtrl* late = widget.Video(40);
    pellion::CPellionCtrl* early = widget.Video(41);
    ASSERT_EQ(unmade.Tile(), late);
    expectAlike("made late");
    EXPECT_EQ(late->sOsdString(), early->sOsdString());
    EXPECT_EQ(late->lOsdSize(), early->lOsdSize());
    EXPECT_EQ(late->lOsdPosition(), early->lOsdPosition());
    EXPECT_EQ(late->bOsdBkTrans(), early->bOsdBkTrans());
    for (pellion::CPellionCtrl* v : {late, early}) v->setGeometry(0, 0, 160, 120);
    EXPECT_EQ(late->grab().toImage(), early->grab().toImage()) << "the text, its colours and the border";

    // Every layout once makes every tile, and they stay.
    grid.ChangeSplitMode(0, true, 0, 64);
    grid.ChangeSplitMode(0, true, 0, 4);
    for (int i = 0; i < kTiles; ++i) EXPECT_TRUE(widget.TileMade(i)) << i;
}

}  // namespace
}  // namespace gridtest
