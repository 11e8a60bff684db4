// The side panel and event box on the window, offscreen: the event lists
// take as many rows as their height holds and show the model's rows, the
// opening's system log line is the first, the reset list rebuilds from the
// model's source and resets on a double click, the reset list's blinking
// header leaves the application's picture cache alone, and the tab captions
// switch the pages.
#include "client/viewer/Form_MainViewer.h"

#include "client/service/RecorderTimeZones.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "streaming/FakeDravik.h"
#include "tests/client/viewer/ViewerFakes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QPixmapCache>
#include <QStackedWidget>
#include <QTableWidget>

namespace viewertest {
namespace {

using namespace mainviewer;

class SidePanelFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_MonitorInfo = {MonitorInfoItem{0, 0, 768, 1024}};
        Module_PublicFunction::SetLanguage(1);
        model.SetResetSource([this] { return entries; },
                             [this](int32_t i, const std::string& type, int32_t, int32_t, int32_t) {
                                 resets.push_back(std::to_string(i) + " " + type);
                             });
        form = std::make_unique<Form_MainViewer>(model, dravik, shell, nullptr, &transport);
        form->Form_Load();
    }
    static int BodyRows(QTableWidget* grid) { return grid->height() * 15 / 255 - 1; }

    Record rec;
    FakeShell shell{rec};
    dravik::FakeDravik dravik;
    LogLines logs;
    MainViewerModel model{logs.Fn()};
    SilentTransport transport;
    std::vector<ResetEventItem> entries{ResetEventItem{}};
    std::vector<std::string> resets;
    std::unique_ptr<Form_MainViewer> form;
};

TEST_F(SidePanelFormTest, TheEventListsShowTheirRows) {
    QTableWidget* live = form->Grid_EventInfo(0);
    ASSERT_GT(BodyRows(live), 0);
    EXPECT_EQ(live->rowCount(), BodyRows(live));
    AddRecorder(0, 4, {{2}});
    g_ZelmTimeOffset[0] = 0;
    form->EventReceive("2,OBJECT_LOSS,0,9");
    EXPECT_EQ(live->item(0, 1)->text(), "1");
    EXPECT_EQ(live->item(0, 2)->text(), "3");
    EXPECT_EQ(live->item(0, 3)->text(), "1970/01/01 00:00:00");
    EXPECT_FALSE(live->item(0, 0)->icon().isNull());
    EXPECT_TRUE(live->isColumnHidden(4));

    QTableWidget* log = form->Grid_EventInfo(2);
    ASSERT_EQ(log->rowCount(), 1);
    EXPECT_EQ(log->item(0, 0)->text(), "1");
    EXPECT_EQ(log->item(0, 2)->text(), "Open Live Monitor");
    form->Form_Unload();
    form->Form_Load();
    EXPECT_EQ(form->Grid_EventInfo(2)->item(0, 0)->text(), "2") << "numbered on after reopening";
}

TEST_F(SidePanelFormTest, TheResetListRebuildsAndADoubleClickResets) {
    AddRecorder(0, 4, {{0}});
    entries = {{0, 0, 0, "THREAT", 1}, {0, 0, 5, "OBJECT_LOSS", 2}};
    form->RefreshResetList();
    QTableWidget* reset = form->Grid_EventInfo(1);
    ASSERT_GE(reset->rowCount(), 2);
    EXPECT_EQ(reset->item(0, 4)->text(), "OBJECT_LOSS");
    form->show();
    QApplication::processEvents();
    const QPoint at = reset->visualRect(reset->model()->index(0, 1)).center();
    QWidget* vp = reset->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(vp, &press);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(vp, &dbl);
    EXPECT_EQ(resets, std::vector<std::string>{"1 OBJECT_LOSS"});
}

// The reset list's header blinks for as long as an entry waits: every paint
// of it must not leave pictures in the application's picture cache (they
// filled it to its limit, ten megabytes of the UI thread's heap, in the
// first half hour of a station's run). A picture put in a small cache first
// is the first to go when anything else is put in.
TEST_F(SidePanelFormTest, TheBlinkingResetHeaderLeavesThePictureCacheAlone) {
    QHeaderView* header = form->Grid_EventInfo(1)->horizontalHeader();
    ASSERT_GT(header->width(), 0);
    const int limit = QPixmapCache::cacheLimit();
    QPixmapCache::clear();
    QPixmapCache::setCacheLimit(64);  // kB
    QPixmap mark(16, 16);
    mark.fill(Qt::blue);
    const QPixmapCache::Key key = QPixmapCache::insert(mark);
    const QPoint inside(header->sectionPosition(1) + 2, 2);
    entries = {{0, 0, 0, "THREAT", 1}};
    for (int i = 0; i < 200; ++i) {
        model.Lists().BlinkResetHeader(entries);
        const livegrid::Rgb colour = i % 2 ? kResetHeader : kResetHeaderLit;
        ASSERT_EQ(header->grab().toImage().pixelColor(inside), QColor(colour.r, colour.g, colour.b)) << i;
    }
    QPixmap kept;
    EXPECT_TRUE(QPixmapCache::find(key, &kept));
    QPixmapCache::clear();
    QPixmapCache::setCacheLimit(limit);
}

TEST_F(SidePanelFormTest, TheCaptionsSwitchThePages) {
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(form->lbTabSelect(1), &up);
    EXPECT_EQ(form->TabControl()->currentIndex(), 1);
    QApplication::sendEvent(form->lbTabSelect(9), &up);
    EXPECT_EQ(form->TabControl()->currentIndex(), 5);
    QApplication::sendEvent(form->lbTabSelect(8), &up);
    EXPECT_EQ(form->TabInfo()->currentIndex(), 1);
    model.Tabs().Timer_VideoStatus_Timer();
    EXPECT_EQ(form->lbInfo_Res(0)->text().size(), 19);
}

}  // namespace
}  // namespace viewertest
