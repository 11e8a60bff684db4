// The title rule with a measurer of fixed-width characters: the forms
// chosen at each boundary of the free width.
#include "client/grid/TileTitleFit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/client/grid/TestMeasurer.h"

namespace livegrid {
namespace {

using gridtest::TestMeasurer;

TEST(TileTitleFit, FormsAtTheBoundariesOfTheFreeWidth) {
    // With 6-pixel characters, R 1 and C 3, a text of n characters fits when
    // the free width (title width - 9 × 240) is above 90 n twips.
    struct Case {
        const char* what;
        std::string recorder, channel, name;
        double title;
        int iconSlots;
        double perChar;
        std::optional<std::string> caption;  // none: the caption stays
    };
    const std::optional<std::string> keep;
    const Case cases[] = {
        // "Zelm1: CH:3-Lobby" is 17 characters: 1530 twips.
        {"whole form", "1", "3", "Lobby", 2160 + 1531, 9, 6, "Zelm1:CH3-Lobby"},
        {"whole form exactly full", "1", "3", "Lobby", 2160 + 1530, 9, 6, "Zelm1:CH3-Lobb."},
        {"name cut", "1", "3", "Lobby", 2160 + 1300, 9, 6, "Zelm1:CH3-Lob."},
        {"name gone", "1", "3", "Lobby", 2160 + 1000, 9, 6, "Zelm1:CH3-."},
        {"short form", "1", "3", "Lobby", 2160 + 900, 9, 6, "Zelm1:CH3"},
        {"one-character name", "1", "3", "A", 2160 + 1000, 9, 6, "Zelm1:CH3-."},
        {"one-character name, no room to cut", "1", "3", "A", 2160 + 990, 9, 6, "Zelm1:CH3"},
        {"empty name", "1", "3", "", 2160 + 1000, 9, 6, "Zelm1:CH3"},
        {"empty name, whole form", "1", "3", "", 2160 + 1081, 9, 6, "Zelm1:CH3-"},
        {"name cut by characters", "1", "3", "Café", 2160 + 1300, 9, 6, "Zelm1:CH3-Caf."},
        {"number pair", "1", "3", "Lobby", 2160 + 271, 9, 6, "1:3"},
        {"pair cut", "1", "3", "Lobby", 2160 + 181, 9, 6, "1."},
        {"pair cut to a dot", "1", "3", "Lobby", 2160 + 91, 9, 6, "."},
        {"not even a dot", "1", "3", "Lobby", 2160 + 90, 9, 6, keep},
        {"no free width at 2160", "1", "3", "Lobby", 2160, 9, 6, ""},
        {"no free width below", "1", "3", "Lobby", 1000, 9, 6, ""},
        // "12:34" at 10 pixels a character needs 750 twips.
        {"pair too wide at 705: cut", "12", "34", "X", 2160 + 705, 9, 10, "12:."},
        {"pair too wide above 705: shown", "12", "34", "X", 2160 + 706, 9, 10, "12:34"},
        // In the live sequence one icon is counted.
        {"sequence at 240", "1", "3", "Lobby", 240, 1, 6, ""},
        {"sequence at 241", "1", "3", "Lobby", 241, 1, 6, keep},
        {"sequence, nine-icon boundary", "1", "3", "Lobby", 2160, 1, 6, "Zelm1:CH3-Lobby"},
    };
    for (const Case& c : cases) {
        const TestMeasurer measurer = TestMeasurer::FixedWidth(c.perChar);
        EXPECT_EQ(TileTitleFit(c.recorder, c.channel, c.name, c.title, 240, c.iconSlots, measurer), c.caption)
            << c.what;
    }
    EXPECT_EQ(TileTitleTip("1", "3", "Lobby"), "Zelm1:CH3-Lobby");
}

// With a frame rate the forms carry " [25]" (".[25]" after a cut name);
// above 705 twips the pair shows without it, at 705 the pair with its rate
// is cut.
TEST(TileTitleFit, FormsWithAFrameRate) {
    struct Case {
        double room;
        std::string caption;
    };
    // 6-pixel characters: a text of n characters needs more than 90 n twips.
    const Case cases[] = {
        {1981, "Zelm1:CH3-Lobby [25]"},  // measured as "Zelm1: CH:3-Lobby [25]"
        {1980, "Zelm1:CH3-Lobb.[25]"},
        {1351, "Zelm1:CH3-.[25]"},
        {1300, "Zelm1:CH3 [25]"},
        {721, "1:3 [25]"},
        {706, "1:3"},
        {705, "1:3 [2."},
    };
    const TestMeasurer measurer = TestMeasurer::FixedWidth(6);
    for (const Case& c : cases)
        EXPECT_EQ(TileTitleFit("1", "3", "Lobby", 2160 + c.room, 240, 9, measurer, 25), c.caption) << c.room;
    // A one-character name: only the cut without any character of it.
    EXPECT_EQ(TileTitleFit("1", "3", "A", 2160 + 1351, 240, 9, measurer, 25), "Zelm1:CH3-.[25]");
    EXPECT_EQ(TileTitleTip("1", "3", "Lobby", 25), "Zelm1:CH3-Lobby [25]");
}

// Widths are rounded to whole pixels, halves to the even neighbour, before
// they are compared.
TEST(TileTitleFit, WidthsRoundHalvesToEven) {
    struct Case {
        double pixels;
        double rounded;
    };
    for (const Case& c : {Case{2.5, 2}, {3.5, 4}, {17.49, 17}, {17.5, 18}}) {
        const TestMeasurer measurer([&c](const std::string&) { return c.pixels; });
        EXPECT_EQ(TitleTextPixels(measurer, "x"), c.rounded) << c.pixels;
        EXPECT_TRUE(TitleFits(measurer, 15 * c.rounded + 0.5, "x"));
        EXPECT_FALSE(TitleFits(measurer, 15 * c.rounded, "x"));
    }
}

}  // namespace
}  // namespace livegrid
