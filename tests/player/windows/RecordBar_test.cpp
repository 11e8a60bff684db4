// The recorded-time bar's mouse offscreen: double click and cursor drag
// seek, a drag that ends where it began does nothing, nothing while no
// database plays.
#include "player/windows/RecordBar.h"

#include <gtest/gtest.h>

#include <QTest>
#include <vector>

namespace {

// Feeds synthetic mouse events to a RecordBar and records the seeks it asks for. The rig gives the
// bar a play time, a seek callback, a data map and the playing state, then paints it once, since
// the cursor gets its place in a paint. With 1000 px for the seconds 1000 to 2000, pixel x stands
// for second 1000 + x.
struct BarRig {
    RecordBar bar;
    std::vector<uint32_t> seeks;
    uint32_t now = 1000;
    BarRig() {
        bar.resize(1000, 20);
        bar.SetPlayTime([this] { return now; });
        bar.SetSeek([this](uint32_t t) { seeks.push_back(t); });
        MdbCheckDataRequest reply;
        reply.start.sec = 1000;
        reply.end.sec = 2000;
        bar.OnDataMap(reply);
        bar.SetPlaying(true);
        bar.show();
        bar.grab();  // a paint places the cursor at x 0
    }
};

TEST(RecordBar, DoubleClickAndCursorDragSeek) {
    BarRig rig;
    QTest::mouseDClick(&rig.bar, Qt::LeftButton, {}, QPoint(500, 10));
    ASSERT_EQ(rig.seeks.size(), 1u);
    EXPECT_EQ(rig.seeks[0], 1500u);
    // The play time is still 1000, so the double click has not moved the cursor. The press at x 2
    // relies on this to catch it.
    ASSERT_EQ(rig.bar.CursorX(), 0);
    QTest::mousePress(&rig.bar, Qt::LeftButton, {}, QPoint(2, 10));
    QTest::mouseMove(&rig.bar, QPoint(250, 10));
    EXPECT_EQ(rig.bar.CursorX(), 250);
    QTest::mouseRelease(&rig.bar, Qt::LeftButton, {}, QPoint(250, 10));
    ASSERT_EQ(rig.seeks.size(), 2u);
    // The release point alone sets the time: 250 gives 1250, without taking off the 2 px between
    // the press and the cursor.
    EXPECT_EQ(rig.seeks[1], 1250u);
}

TEST(RecordBar, ADragEndingWhereItBeganNeitherSeeksNorZooms) {
    BarRig rig;
    QTest::mousePress(&rig.bar, Qt::LeftButton, {}, QPoint(2, 10));  // on the cursor
    QTest::mouseRelease(&rig.bar, Qt::LeftButton, {}, QPoint(2, 10));
    // Far from the cursor at 0, so this press begins a zoom selection and not a cursor drag.
    QTest::mousePress(&rig.bar, Qt::LeftButton, {}, QPoint(600, 10));  // a selection
    QTest::mouseMove(&rig.bar, QPoint(600, 10));
    QTest::mouseRelease(&rig.bar, Qt::LeftButton, {}, QPoint(600, 10));
    EXPECT_TRUE(rig.seeks.empty());
    EXPECT_FALSE(rig.bar.RequestPending());
    EXPECT_EQ(rig.bar.View().start, 1000u);
}

TEST(RecordBar, NothingWhileNoDatabasePlays) {
    BarRig rig;
    // The data map stays loaded, so only the playing state can be what stops the gestures.
    rig.bar.SetPlaying(false);
    QTest::mouseDClick(&rig.bar, Qt::LeftButton, {}, QPoint(500, 10));
    QTest::mousePress(&rig.bar, Qt::LeftButton, {}, QPoint(2, 10));
    QTest::mouseMove(&rig.bar, QPoint(250, 10));
    QTest::mouseRelease(&rig.bar, Qt::LeftButton, {}, QPoint(250, 10));
    EXPECT_TRUE(rig.seeks.empty());
}

}  // namespace
