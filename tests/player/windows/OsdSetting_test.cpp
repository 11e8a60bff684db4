// The OSD: the dialog's values (open, radio buttons, Default, OK) and the
// text composed into a picture (time in the zone, size, placement,
// background).
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>

#include "player/engine/TZ.h"
#include "player/windows/OsdCompose.h"
#include "player/windows/OsdSettingDlgLogic.h"

namespace {

// Checks how OSD settings travel from storage through the dialog to the picture. The stored values
// build an OsdSettingDlgLogic, whose public fields stand for the controls; a test changes those
// fields and reads the outcome from Ok(), which returns a new set of values. The compose tests
// then feed OsdSettings to OsdText for the string and to ComposeOsd, which paints into the image
// and returns the box it covered. The base values give the zone and the file's zone different
// numbers, so a mix-up of the two shows.
OsdSettingDlgLogic::Stored OsdStored() {
    OsdSettingDlgLogic::Stored s;
    s.timeZone = 20;
    s.summerTime = 1;
    s.fileTimeZone = 5;
    s.fileSummerTime = 0;
    return s;
}

TEST(OsdSettingDlgLogic, OpensOnTheStoredValues) {
    OsdSettingDlgLogic::Stored s = OsdStored();
    s.osd.textSize = 36;
    s.osd.flags = OSD_SHOW_RESOLUTION;
    s.osd.position = OSD_BOTTOM_CENTER;
    s.osd.transparentBackground = 1;
    const OsdSettingDlgLogic logic(s);
    // List entries count from 0 and zones from 1, so stored zone 20 is entry 19.
    EXPECT_EQ(logic.zoneEntry, 19);
    EXPECT_TRUE(logic.summer);
    EXPECT_FALSE(logic.showTime);
    EXPECT_TRUE(logic.showResolution);
    EXPECT_EQ(logic.position, 4);
    EXPECT_FALSE(logic.autoSize);
    EXPECT_EQ(OsdSettingDlgLogic::kTextSizes[static_cast<std::size_t>(logic.sizeEntry)], 36);
    // The transparent flag is stored as 1, and that alone locks the choice of a background colour.
    EXPECT_FALSE(logic.BackgroundChangeEnabled());
    // A size not in the list selects the first entry; zone 0 selects nothing.
    s.osd.textSize = 13;
    s.timeZone = 0;
    const OsdSettingDlgLogic odd(s);
    EXPECT_EQ(odd.sizeEntry, 0);
    // Entry -1 means no selection; Ok() must turn it back into zone 0 and not into some listed
    // zone.
    EXPECT_EQ(odd.zoneEntry, -1);
    EXPECT_EQ(odd.Ok().timeZone, 0) << "no zone chosen stays UTC";
}

TEST(OsdSettingDlgLogic, OkStoresWhatTheControlsShow) {
    OsdSettingDlgLogic logic(OsdStored());
    logic.autoSize = false;
    logic.sizeEntry = 3;  // "11"
    EXPECT_EQ(logic.Ok().osd.textSize, 11u);
    // sizeEntry still points at "11" here, so the 0 below shows that autoSize overrides the list;
    // a stored size of 0 means automatic.
    logic.autoSize = true;  // a size chosen, then "Auto"
    EXPECT_EQ(logic.Ok().osd.textSize, 0u);
    logic.showTime = true;
    logic.showResolution = true;
    EXPECT_EQ(logic.Ok().osd.flags, OSD_SHOW_TIME | OSD_SHOW_RESOLUTION);
    // A custom background, then "Transparent": the colour stays stored.
    OsdSettingDlgLogic::Stored s = OsdStored();
    s.osd.backgroundColour = 0x102030;
    OsdSettingDlgLogic bg(s);
    bg.backgroundColour = 0x405060;
    // The new colour 0x405060 is held in the dialog but must not reach storage while transparent
    // is set, so Ok() still returns 0x102030. Clearing the flag lets the held colour through.
    bg.transparent = true;
    const auto stored = bg.Ok();
    EXPECT_EQ(stored.osd.transparentBackground, 1u);
    EXPECT_EQ(stored.osd.backgroundColour, 0x102030u);
    bg.transparent = false;
    EXPECT_EQ(bg.Ok().osd.backgroundColour, 0x405060u);
    EXPECT_EQ(OsdSettingDlgLogic::kColourDialogStart, 0u);
}

TEST(OsdSettingDlgLogic, DefaultRestoresTheFilesZoneOnlyThroughOk) {
    OsdSettingDlgLogic logic(OsdStored());
    logic.Default();
    EXPECT_EQ(logic.zoneEntry, 4);
    EXPECT_FALSE(logic.summer);
    EXPECT_EQ(logic.Ok().timeZone, 5);
    // Cancel after Default: the dialog's values are dropped, the stored ones
    // were never touched; a new dialog opens on them.
    const OsdSettingDlgLogic again(OsdStored());
    EXPECT_EQ(again.zoneEntry, 19);
}

TEST(OsdCompose, TextIsTheTimeInTheZoneAndTheSize) {
    OsdSettings osd;
    osd.flags = OSD_SHOW_TIME | OSD_SHOW_RESOLUTION;
    // 90061 seconds are one day plus 3661 s, that is 1 h 1 min 1 s into the second of January
    // 1970.
    EXPECT_EQ(OsdText(osd, {0, 0}, 86400 + 3661, 704, 480), QStringLiteral("1970/01/02 01:01:01 704 x 480"));
    const uint32_t t = 1700000000;  // November: no summer time in the north
    const int64_t local = t + TZ_RuleTable[20].offset;
    osd.flags = OSD_SHOW_TIME;
    const QString text = OsdText(osd, {20, 0}, t, 1, 1);
    // The expected text is the shifted time rendered in zone 0, so the test follows the rule table
    // and hard-codes no offset.
    EXPECT_EQ(text, OsdText(osd, {0, 0}, static_cast<uint32_t>(local), 1, 1));
    osd.flags = 0;
    EXPECT_TRUE(OsdText(osd, {0, 0}, t, 1, 1).isEmpty());
}

QImage OsdPicture(int w, int h) {
    QImage picture(w, h, QImage::Format_BGR888);
    picture.fill(QColor(50, 100, 150));
    return picture;
}

TEST(OsdCompose, AutomaticSizeFollowsThePictureHeight) {
    OsdSettings osd;
    EXPECT_EQ(OsdFontPixels(osd, 480), 480 / 13);
    osd.textSize = 20;
    EXPECT_EQ(OsdFontPixels(osd, 480), 20);
    osd.textSize = 0;
    // One thirteenth of the height gives 10 px for 130 and 40 px for 520, the two font sizes
    // measured below.
    QImage small = OsdPicture(400, 130), big = OsdPicture(1600, 520);
    const QRect a = ComposeOsd(small, osd, {}, 0);
    const QRect b = ComposeOsd(big, osd, {}, 0);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(10);
    EXPECT_NEAR(a.height(), QFontMetrics(font, &small).height(), 1);
    font.setPixelSize(40);
    EXPECT_NEAR(b.height(), QFontMetrics(font, &big).height(), 1);
}

TEST(OsdCompose, PlacementsAndBackground) {
    OsdSettings osd;
    osd.backgroundColour = 0xFF0000;
    const QColor picture(50, 100, 150);
    // Positions 0 to 2 lie along the top and 3 to 5 along the bottom; position % 3 picks left,
    // centre or right.
    for (uint32_t position = 0; position < 6; ++position) {
        SCOPED_TRACE(position);
        osd.position = position;
        QImage image = OsdPicture(390, 260);
        const QRect r = ComposeOsd(image, osd, {}, 1700000000);
        // The pixel checks below read at the corners of r, so an empty box has to stop the test
        // here.
        ASSERT_FALSE(r.isEmpty());
        // QRect::bottom() is the last row inside the box, hence 259 for a height of 260; right()
        // is 389 in the same way.
        EXPECT_EQ(position < 3 ? r.top() : r.bottom(), position < 3 ? 0 : 259);
        switch (position % 3) {
            case 0:
                EXPECT_EQ(r.left(), 0);
                break;
            case 1:
                EXPECT_NEAR(r.center().x(), 195, 1);
                break;
            default:
                EXPECT_EQ(r.right(), 389);
                break;
        }
        // Opaque: the text's box is the background colour where no glyph is.
        EXPECT_EQ(image.pixelColor(r.topLeft()), QColor(255, 0, 0));
        EXPECT_EQ(image.pixelColor(r.center().x(), position < 3 ? 259 : 0), picture) << "the rest untouched";
    }
    // The red background colour is still set, so the picture showing through proves that the flag
    // overrides it.
    osd.transparentBackground = 1;
    osd.position = OSD_UPPER_LEFT;
    QImage image = OsdPicture(390, 260);
    const QRect r = ComposeOsd(image, osd, {}, 1700000000);
    EXPECT_EQ(image.pixelColor(r.topLeft()), picture);
    int white = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) white += image.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_GT(white, 0) << "the text is drawn in the text colour";
}

}  // namespace
