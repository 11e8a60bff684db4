// Dragging and raising in the e-map window offscreen, with QTest presses,
// moves and releases on the station of EMapStation.h: a box goes where the
// pointer points round its icon with that place's picture, the contents of
// a box drag their own box, rows raise on click, the tile on press, and the
// overview map follows only in its moving mode.
#include "client/emap/EMapPictures.h"
#include "client/emap/Form_EMapMonitor.h"
#include "display/PellionCtrl.h"
#include "tests/client/emap/EMapFakes.h"
#include "tests/client/emap/EMapStation.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <cmath>

namespace emaptest {

class EMapFormDragTest : public EMapTest {
protected:
    QPointer<Form_EMapMonitor> form;

    void SetUp() override {
        EMapTest::SetUp();
        SetUpHallStation();
        form = new Form_EMapMonitor(dravik, shell, Seams());
        form->Form_Load();
        form->show();
    }
    void TearDown() override { delete form.data(); }
    EMapMonitorLogic& L() { return form->Logic(); }
    QWidget* W(int set, int k, GC c) { return form->GroupWidget(set, k, c); }
    static int Px(double twips) { return int(std::lround(twips / kTwipsPerPixel)); }
    static QRect Px(const TwRect& r) { return {Px(r.left), Px(r.top), Px(r.width), Px(r.height)}; }
    // A point of the map area beside icon k of `set`: dx, dy -1 before, 0
    // across, 1 past the icon.
    QPoint Beside(int set, int k, int dx, int dy) {
        const QRect icon = W(set, k, GC::ImgPoint)->geometry();
        const auto at = [](int from, int size, int d) {
            return d < 0 ? from - 6 : d > 0 ? from + size + 6 : from + size / 2;
        };
        return {at(icon.x(), icon.width(), dx), at(icon.y(), icon.height(), dy)};
    }
    // The pointer, held down on `pressed`, moves to `to` of the map area.
    void MoveTo(QWidget* pressed, QPoint to) {
        QTest::mouseMove(pressed, pressed->mapFrom(form->Pic_MainMap(), to));
    }
    void Click(QWidget* w) {
        ASSERT_TRUE(w && w->isVisible());
        QTest::mouseClick(w, Qt::LeftButton);
    }
    // Where a widget lies in the stacking order of the map area.
    int Stacked(QWidget* w) { return int(form->Pic_MainMap()->children().indexOf(w)); }
};

TEST_F(EMapFormDragTest, ASecondSetLabelDragsItsOwnBoxToThePlacesPixelsWithThatPlacesPicture) {
    form->DrawComponentInMap(2, "Hall NVR", 3, -1);
    Click(W(1, 2, GC::ImgPoint));  // the sub-map's box
    QWidget* box = W(1, 2, GC::ImgInfo);
    ASSERT_TRUE(box && box->isVisible());
    const auto first = L().sets[0];
    QWidget* label = W(1, 2, GC::lbName);
    const QString text = static_cast<QLabel*>(label)->text();

    QTest::mousePress(label, Qt::RightButton, Qt::ShiftModifier);  // any button, any keys
    ASSERT_EQ(L().Dragging(), (EMapMonitorLogic::DragSource{"ImgInfo_", 2}));
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr) << "the drag icon";
    MoveTo(label, Beside(1, 2, 1, -1));  // upper right
    MoveTo(label, Beside(1, 2, 1, 0));   // right
    QTest::mouseRelease(label, Qt::RightButton, Qt::ShiftModifier, label->rect().center());
    EXPECT_FALSE(L().Dragging());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    EXPECT_EQ(g_EMapGroup[3].iInfo_Position, 4);
    const EMapControl& icon = L().Group(1, 2)[GC::ImgPoint];
    const EMapControl& model = L().Group(1, 2)[GC::ImgInfo];
    const TwPoint at = InfoDragBoxPlace(icon.rect, {model.rect.width, model.rect.height}, 4, {});
    EXPECT_EQ(box->geometry(), Px(TwRect{at.x, at.y, model.rect.width, model.rect.height}));
    EXPECT_EQ(box->pos(), QPoint(Px(icon.rect.left + icon.rect.width),
                                 Px(icon.rect.top + icon.rect.height / 2 - model.rect.height / 2)));
    EXPECT_EQ(static_cast<QLabel*>(box)->pixmap().toImage(), emap::MakeImageListInfo().Picture(4).toImage());
    EXPECT_EQ(label->geometry(), Px(L().Group(1, 2)[GC::lbName].rect)) << "the row followed";
    EXPECT_TRUE(box->geometry().contains(label->geometry()));
    EXPECT_EQ(static_cast<QLabel*>(label)->text(), text);
    EXPECT_EQ(L().sets[0], first) << "never the first set's box";
}

TEST_F(EMapFormDragTest, ALabelClickRaisesItsBoxALabelPressDoesNot) {
    Click(W(0, 0, GC::ImgPoint));  // the yard
    Click(W(0, 3, GC::ImgPoint));  // Dock NVR, above it now
    QWidget* yardRow = W(0, 0, GC::lbCh_Num);
    ASSERT_LT(Stacked(W(0, 0, GC::ImgPoint)), Stacked(W(0, 3, GC::ImgInfo)));
    const auto z = L().StackCount();
    QTest::mousePress(yardRow, Qt::LeftButton);
    EXPECT_EQ(L().StackCount(), z) << "a press only drags";
    QTest::mouseRelease(yardRow, Qt::LeftButton);
    EXPECT_GT(Stacked(W(0, 0, GC::ImgInfo)), Stacked(W(0, 3, GC::ImgPoint))) << "the click raised the yard";
    EXPECT_GT(Stacked(W(0, 0, GC::ImgPoint)), Stacked(W(0, 0, GC::lbCh_Num))) << "its icon on top";
    EXPECT_TRUE(Lines("SetInformation").empty());
}

TEST_F(EMapFormDragTest, ATilePressRaisesThenDragsAndTheTileFollowsWithItsConnection) {
    form->DrawComponentInMap(2, "Hall NVR", 3, -1);
    Click(W(0, 0, GC::ImgPoint));
    Click(W(0, 1, GC::ImgPoint));
    auto* tile = static_cast<pellion::CPellionCtrl*>(W(0, 0, GC::Video));
    ASSERT_TRUE(tile && tile->isVisible());
    const auto channel = tile->lCurrentChannel();
    ASSERT_EQ(channel, 2047);
    ASSERT_LT(Stacked(tile), Stacked(W(0, 1, GC::ImgInfo)));
    dravik.ClearCalls();

    QTest::mousePress(tile, Qt::LeftButton);
    EXPECT_GT(Stacked(tile), Stacked(W(0, 1, GC::ImgPoint))) << "raised on the press";
    ASSERT_EQ(L().Dragging(), (EMapMonitorLogic::DragSource{"ImgInfo", 0}));
    MoveTo(tile, Beside(0, 0, -1, 1));  // lower left
    QTest::mouseRelease(tile, Qt::LeftButton, {}, tile->rect().center());
    EXPECT_FALSE(L().Dragging());
    EXPECT_EQ(g_EMapIcon[2].iInfo_Position[0], 8);
    const QRect box = W(0, 0, GC::ImgInfo)->geometry();
    EXPECT_EQ(tile->geometry(), Px(L().Group(0, 0)[GC::Video].rect));
    EXPECT_EQ(tile->pos(), box.topLeft() + QPoint(Px(150), Px(100))) << "the tile moved with its box";
    EXPECT_TRUE(tile->isVisible());
    EXPECT_EQ(tile->lCurrentChannel(), channel);
    EXPECT_TRUE(dravik.Calls().empty());
}

// An alarm box in the middle of a recorder's map (red rows, its event
// picture and its tile) dragged through the window, as a pointer does it,
// from each of its parts in turn round its icon: it lands on each place in
// view with that place's picture, its parts inside it; a click on any part
// leaves it open.
TEST_F(EMapFormDragTest, ADragFromAnyPartOfABoxMovesItToThePlaceAndAClickLeavesItOpen) {
    g_EMapIcon[2].dMapX[1] = g_EMapIcon[2].dMapY[1] = 0.5;
    form->DrawComponentInMap(2, "Hall NVR", 3, -1);
    L().EventReceive(std::to_string(2 * 64 + 1) + ",MD,1750000000,0");
    QWidget* box = W(0, 1, GC::ImgInfo);
    ASSERT_TRUE(box && box->isVisible());
    ASSERT_TRUE(W(0, 1, GC::Img_EventType) && W(0, 1, GC::Img_EventType)->isVisible());
    QWindow* window = form->windowHandle();
    ASSERT_NE(window, nullptr);
    const auto inWindow = [&](QWidget* w, QPoint p) { return w->mapTo(form, p); };
    const GC parts[] = {GC::ImgInfo,  GC::Video,   GC::lbZelm_No,    GC::lbName,
                        GC::lbCh_Num, GC::lbEvent, GC::Img_EventType};
    // Beside the icon towards places 1 to 8.
    const std::pair<int, int> towards[] = {{1, -1}, {0, -1}, {-1, -1}, {1, 0},
                                           {-1, 0}, {1, 1},  {0, 1},   {-1, 1}};
    int place = 0;
    for (const GC part : parts) {
        for (int turn = 0; turn < 2; ++turn, place = (place + 1) % 8) {
            QWidget* w = W(0, 1, part);
            ASSERT_TRUE(w && w->isVisible()) << int(part);
            SCOPED_TRACE("part " + std::to_string(int(part)) + " towards place " + std::to_string(place + 1));
            const QPoint from = inWindow(w, w->rect().center());
            const QPoint to =
                inWindow(form->Pic_MainMap(), Beside(0, 1, towards[place].first, towards[place].second));
            QTest::mousePress(window, Qt::LeftButton, {}, from);
            for (int step = 1; step <= 4; ++step) QTest::mouseMove(window, from + (to - from) * step / 4);
            QTest::mouseRelease(window, Qt::LeftButton, {}, to);
            EXPECT_FALSE(L().Dragging());
            EXPECT_EQ(g_EMapIcon[2].iInfo_Position[1], place + 1);
            ASSERT_TRUE(box->isVisible()) << "the box stays";
            const EMapControl& icon = L().Group(0, 1)[GC::ImgPoint];
            const EMapControl& model = L().Group(0, 1)[GC::ImgInfo];
            const TwPoint at =
                InfoDragBoxPlace(icon.rect, {model.rect.width, model.rect.height}, place + 1, {});
            EXPECT_EQ(box->geometry(), Px(TwRect{at.x, at.y, model.rect.width, model.rect.height}));
            for (const GC inside : parts) {
                QWidget* c = W(0, 1, inside);
                EXPECT_TRUE(c->isVisible() && box->geometry().contains(c->geometry())) << int(inside);
            }
            EXPECT_EQ(static_cast<QLabel*>(box)->pixmap().toImage(),
                      emap::MakeImageListInfo().Picture(int16_t(place + 1)).toImage());
        }
        QWidget* w = W(0, 1, part);
        QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(w, w->rect().center()));
        EXPECT_TRUE(box->isVisible()) << "a click on part " << int(part) << " leaves the box open";
    }
}

TEST_F(EMapFormDragTest, TheOverviewFollowsThePointerInItsMovingModeOnly) {
    form->DrawComponentInMap(1, "Yard", 1, -1);
    QFrame* frame = form->frame_imgSmallMap();
    QLabel* overview = form->imgSmallMap();
    ASSERT_TRUE(frame->isVisible());
    const QPoint stored = frame->pos();
    const QPoint target(120, 90);

    QTest::mousePress(overview, Qt::LeftButton);
    MoveTo(overview, target);
    QTest::mouseRelease(overview, Qt::LeftButton);
    EXPECT_EQ(frame->pos(), stored) << "the normal mode";

    QTest::mouseClick(overview, Qt::RightButton);
    QTest::mousePress(overview, Qt::LeftButton);
    MoveTo(overview, target);
    EXPECT_EQ(frame->pos(), target) << "its corner at the pointer";
    const QSize area = form->Pic_MainMap()->size();
    MoveTo(overview, QPoint(area.width() - 3, area.height() - 2));
    EXPECT_EQ(frame->geometry().bottomRight(), QPoint(area.width() - 1, area.height() - 1)) << "kept inside";
    QTest::mouseRelease(overview, Qt::LeftButton);
    EXPECT_FALSE(L().Dragging());
}

}  // namespace emaptest
