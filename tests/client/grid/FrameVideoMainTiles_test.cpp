// The grid widget's tiles offscreen on the call-logging streaming control:
// its connect timer and the tiles' status events, the icons' pictures and
// clicks, and drops of our own data and of foreign data.
#include "client/grid/FrameVideoMain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QTest>

#include "client/grid/ImageList2.h"
#include "client/grid/LiveTiles.h"
#include "display/PellionCtrl.h"
#include "streaming/FakeDravik.h"
#include "tests/client/grid/GridFixture.h"
#include "tests/support/MouseDrag.h"

namespace gridtest {
namespace {

using namespace livegrid;

class WidgetTilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_UserGroup.assign(1, UserGroupItem{});
        g_UserGroup[0].bAudiokEn = -1;
        AddRecorder(0, 8, Slots(0, 0, 8));
        g_ZelmInfo[0].iSub_CH_Audio[1] = 1;
        grid.CountTotalCH();
        widget.resize(704, 551);
        widget.show();
        grid.ChangeSplitMode(0, true, 0, 4);
    }
    void TearDown() override {
        for (ZelmInfo& z : g_ZelmInfo) z = ZelmInfo{};
    }

    template <class Pred>
    static bool Wait(Pred done, int ms = 2000) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    // A drag that enters the tile, then drops there when it was let in.
    bool Drop(int tile, QMimeData* data) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget.Video(tile), &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(5, 5), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget.Video(tile), &drop);
        return true;
    }

    LiveGrid::Hooks Hooks() {
        LiveGrid::Hooks hooks;
        hooks.logError = [this](const std::string& source, const std::string& text) {
            logs.push_back(source + ": " + text);
        };
        return hooks;
    }

    std::vector<std::string> logs;
    dravik::FakeDravik dravik;
    LiveGrid grid{Hooks()};
    FrameVideoMain widget{grid, dravik};
};

// The connect timer runs by itself; the statuses the control sends reach
// the tiles' marks; the frame rate the titles.
TEST_F(WidgetTilesTest, TheConnectTimerConnectsAndTheStatusesReachTheMarks) {
    EXPECT_EQ(widget.Timer_ChkConnect().interval(), 10);
    ASSERT_TRUE(Wait([&] { return dravik.CallsOf(1).size() == 4; }));
    ASSERT_TRUE(Wait([&] { return grid.Frame(3).stateColour == kMarkVideo; }));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(widget.shapeICON_State(i)->palette().color(QPalette::Window), QColor(0, 0, 255)) << i;
        EXPECT_EQ(widget.Video(i)->sOsdString(), "") << i;
    }
    pellion::NotifyRecord rate;
    rate.v[0] = 25;
    widget.Video(2)->NotifyEvent(0, rate);
    EXPECT_EQ(widget.lbVideoTitle(2)->toolTip(), "Zelm1:CH3-Cam [25]");
    EXPECT_TRUE(widget.lbVideoTitle(2)->text().endsWith("[25]"));
}

// The icons carry the pictures of the model's numbers and hide on empty
// tiles; a click on one reaches its tool.
TEST_F(WidgetTilesTest, IconsShowTheirPicturesAndTakeClicks) {
    grid.ChangeSplitMode(0, true, 6, 4);  // two channels and two empty tiles
    QLabel* audio = widget.ToolIcon(1, kIconAudio);
    EXPECT_TRUE(audio->isVisible());
    EXPECT_EQ(audio->pixmap().cacheKey(), ImageList2(2).cacheKey());
    EXPECT_FALSE(widget.ToolIcon(2, kIconAudio)->isVisible());
    EXPECT_EQ(widget.ToolIcon(0, kIconRecCon)->pixmap().cacheKey(), ImageList2(1).cacheKey());

    grid.ChangeSplitMode(0, true, 0, 4);
    dravik.ClearCalls();
    QTest::mouseClick(widget.ToolIcon(1, kIconAudio), Qt::LeftButton);
    ASSERT_EQ(dravik.CallsOf(16).size(), 1u);
    EXPECT_EQ(dravik.CallsOf(16)[0].args.at(0).value<QObject*>(), widget.Video(1));
    EXPECT_EQ(grid.Tiles().iAudioVideo, 2);
    EXPECT_EQ(widget.ToolIcon(1, kIconPTZ)->toolTip(), "PTZ Control");
}

// A tile dragged with the mouse onto another swaps the two; a tree node's
// channel goes in; foreign data is refused at the door.
TEST_F(WidgetTilesTest, DropsOfOurDataAndOfForeignData) {
    QWidget* from = widget.Video(3);
    QWidget* onto = widget.Video(0);
    ASSERT_TRUE(testsupport::DropsWithMouse(from, from->rect().center(), onto, onto->rect().center()));
    EXPECT_EQ(widget.Video(0)->lCurrentChannel(), 3);
    EXPECT_EQ(widget.Video(3)->lCurrentChannel(), 0);

    auto* node = new QMimeData;
    node->setData(kTreeDragFormat, "CH0006");
    EXPECT_TRUE(Drop(1, node));
    EXPECT_EQ(widget.Video(1)->lCurrentChannel(), 6);
    EXPECT_EQ(widget.lbVideoTitle(1)->text(), "Zelm1 CH 7-Cam");

    auto* text = new QMimeData;
    text->setText("CH0002");
    EXPECT_FALSE(Drop(2, text));
    EXPECT_EQ(widget.Video(2)->lCurrentChannel(), 2);
    EXPECT_TRUE(logs.empty());
    delete node;
    delete text;
}

// A double click enlarges the tile.
TEST_F(WidgetTilesTest, DoubleClickEntersSingleView) {
    QTest::mouseDClick(widget.Video(2), Qt::LeftButton);
    EXPECT_EQ(grid.iSplitMode, 1);
    EXPECT_EQ(widget.Video(0)->lCurrentChannel(), 2);
    EXPECT_FALSE(widget.frmCH(1)->isVisible());
}

// The 36 pictures of the tiles' icons: 16 x 16, each its own, none for
// another number.
TEST(ImageList2, ThirtySixDistinctPictures) {
    std::vector<QImage> pictures;
    for (int i = 1; i <= kImageList2Count; ++i) {
        const QImage picture = ImageList2(i).toImage();
        ASSERT_EQ(picture.size(), QSize(16, 16)) << i;
        int clear = 0;  // transparent around the drawing
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) clear += qAlpha(picture.pixel(x, y)) == 0;
        EXPECT_GT(clear, 16) << i;
        for (size_t k = 0; k < pictures.size(); ++k) EXPECT_NE(picture, pictures[k]) << i << " " << k + 1;
        pictures.push_back(picture);
    }
    EXPECT_TRUE(ImageList2(0).isNull());
    EXPECT_TRUE(ImageList2(37).isNull());
}

}  // namespace
}  // namespace gridtest
