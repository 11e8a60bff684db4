/*
 * Checks the map window's layout arithmetic with fixed numbers: where an info box stands beside an
 * icon, how stored positions are read, where unplaced icons go, and how the skin frame fits the
 * window. Lengths are in twips, 15 to a pixel here. Positions are stored as fractions of the map,
 * so they are multiplied by its size before use. Apart from PlacementCursor, which remembers its
 * last place between calls, each result depends on the arguments alone.
 */
#include "common/emap/EMapGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace emap;

TEST(EMapGeometry, ABoxStandsAtItsPlaceBesideA480IconAt1000By2000) {
    const TwRect icon{1000, 2000, 480, 480};
    const TwSize box{3750, 1710};
    struct Case {
        int16_t place;
        TwPoint at;
    };
    // Place 2 is centred above the icon: 1000 + 240 - 1875 = -635 across and 2000 - 1710 = 290
    // down. Places 4 and 5 are centred on its height: 2000 + 240 - 855 = 1385. Negative results
    // are kept, not moved back onto the map.
    const Case cases[] = {
        {1, {1480, 570}},   {2, {-635, 290}},  {3, {-2750, 570}}, {4, {1480, 1385}},
        {5, {-2750, 1385}}, {6, {1480, 2300}}, {7, {-635, 2480}}, {8, {-2750, 2300}},
        {0, {1480, 570}},   {9, {1480, 570}},  {-1, {1480, 570}},  // outside 1-8: as 1
    };
    for (const Case& c : cases) EXPECT_EQ(InfoBoxPlace(icon, box, c.place), c.at) << "place " << c.place;
    // Halves stay exact.
    EXPECT_EQ(InfoBoxPlace({0, 0, 481, 481}, {3751, 1711}, 2), (TwPoint{-1635, -1711}));
}

TEST(EMapGeometry, StoredPositionsOffTheMapAreTakenAtItsEdgeAndNotANumberIsUnplaced) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x, y;
        bool placed;
        TwPoint fraction;
        bool noted;
    };
    // Exactly 0,0 means not placed and gives no note, while a single 0 is a real position at the
    // edge. Infinity is not clamped to the edge but treated like NaN.
    const Case cases[] = {
        {0, 0, false, {}, false},
        {0, 0.5, true, {0, 0.5}, false},
        {0.25, 0.75, true, {0.25, 0.75}, false},
        {-0.2, 0.5, true, {0, 0.5}, true},
        {0.5, 1.5, true, {0.5, 1}, true},
        {nan, 0.5, false, {}, true},
        {0.5, inf, false, {}, true},
    };
    for (const Case& c : cases) {
        const StoredPosition p = ReadStoredPosition(c.x, c.y);
        EXPECT_EQ(p.fraction.has_value(), c.placed) << c.x << "," << c.y;
        if (p.fraction) {
            EXPECT_EQ(*p.fraction, c.fraction) << c.x << "," << c.y;
        }
        EXPECT_EQ(!p.note.empty(), c.noted) << c.x << "," << c.y;
    }
    // 0.5 of 10115 is 5057.5, less half the icon gives 4817.5. At fraction 0 half of the icon
    // hangs over the left edge.
    EXPECT_EQ(IconCentredAt({0, 0.5}, {14530, 10115}, {480, 480}), (TwPoint{-240, 4817.5}));
}

TEST(EMapGeometry, UnplacedIconsFillColumnsAndANewColumnStarts200FromTheTop) {
    PlacementCursor cursor;
    EXPECT_EQ(cursor.Next(480, 1700), (TwPoint{500, 500}));
    EXPECT_EQ(cursor.Next(480, 1700), (TwPoint{500, 1000}));
    EXPECT_EQ(cursor.Next(480, 1700), (TwPoint{2200, 200})) << "1500 + 480 reaches below 1700";
    EXPECT_EQ(cursor.Next(480, 1700), (TwPoint{2200, 700}));
    // The icon's bottom exactly on the map's stays in its column.
    PlacementCursor edge;
    // 500 + 480 is exactly 980, so this icon fits too and the cursor goes on to 1000.
    edge.Next(480, 980);
    EXPECT_EQ(edge.Next(480, 1480), (TwPoint{500, 1000}));
}

TEST(EMapGeometry, TheSkinFrameAndItsControlsFollowTheWindowAndTheCornerPictures) {
    SkinInput in;
    in.window = {28800, 16200};  // 1920 × 1080 pixels
    for (int k = 0; k < kSkinPieces; ++k) in.pieces[size_t(k)] = DesignPieceSize(k);
    // Replaced after the loop so that the top left corner differs from its design size, which
    // shows which pieces follow the picture actually loaded.
    in.pieces[0] = {300, 600};  // a loaded corner picture of 20 × 40
    const SkinLayout l = LayOutSkin(in);
    EXPECT_EQ(l.skin[0], (TwRect{0, 0, 300, 600}));
    EXPECT_EQ(l.skin[2], (TwRect{28455, 0, 345, 585}));
    EXPECT_EQ(l.skin[1], (TwRect{300, 0, 28155, 585}));
    EXPECT_EQ(l.skin[3], (TwRect{0, 600, 285, 15240}));
    EXPECT_EQ(l.skin[5], (TwRect{28455, 585, 345, 15255}));
    EXPECT_EQ(l.skin[6], (TwRect{0, 15840, 285, 360}));
    EXPECT_EQ(l.skin[7], (TwRect{285, 15840, 28170, 360}));
    EXPECT_EQ(l.skin[8], (TwRect{28455, 15840, 345, 360}));
    // The middle starts at the loaded corner, 300,600, but its size comes from the side pieces:
    // 28455 - 285 = 28170 wide and 15840 - 585 = 15255 high.
    EXPECT_EQ(l.skin[4], (TwRect{300, 600, 28170, 15255}));
    EXPECT_EQ(l.back, (TwRect{27885, 150, 405, 405}));
    EXPECT_EQ(l.info[0], (TwRect{390, 660, 1500, 255}));
    EXPECT_EQ(l.info[1].left, 1890);
    EXPECT_EQ(l.autoSwitch, (TwRect{26970, 660, 1500, 255}));
    // The map lies 100 inside the middle piece at the left, right and bottom: 300 + 100 = 400,
    // 28170 - 200 = 27970, and its bottom is 960 + 14795 = 15755, where mapTmp starts.
    EXPECT_EQ(l.map, (TwRect{400, 960, 27970, 14795}));
    EXPECT_EQ(l.mapTmp, (TwPoint{0, 15755}));
}
