// The general page's summaries of the triggers, the e-maps and the
// monitors, on working copies filled by hand.
#include "setup/grid/Module_GridProcess.h"

#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/setup/grid/PainterTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gridprocessgeneraltest {
namespace {

using namespace Module_GridProcess;
using paintertest::CharacterWindow;
using Texts = std::vector<std::string>;
using Align = GridSpec::Align;

using SummaryGridTest = paintertest::PainterTest;

GridSpec Sized() {
    GridSpec grid;
    grid.widthTwips = 15000;
    grid.heightTwips = 3000;
    return grid;
}

constexpr auto Column = paintertest::ColumnTexts;

Texts Row(const GridSpec& grid, size_t r) {
    Texts texts;
    for (const GridSpec::Cell& cell : grid.rows.at(r).cells) texts.push_back(cell.text);
    return texts;
}

constexpr auto Headers = paintertest::HeaderTexts;

const Texts kTriggerIds = {"S1", "S2", "S3", "S4", "S5", "S6", "E1", "E2"};

TEST_F(SummaryGridTest, WithNoActionOnTheEventGridShowsTheEightTriggersAlone) {
    GridSpec grid = Sized();
    Grid_Event_Set(grid, CharacterWindow(), EventTriggerRows{});
    EXPECT_EQ(Headers(grid), (Texts{"Event", "Mail 1", "Mail 2", "Mail 3", "FTP 1", "FTP 2", "FTP 3", "Msg 1",
                                    "Msg 2", "Msg 3", "Sound"}));
    ASSERT_EQ(grid.rows.size(), 8u);
    EXPECT_EQ(Column(grid, 0), kTriggerIds);
    for (size_t r = 0; r < 8; ++r)
        EXPECT_EQ(Row(grid, r), (Texts{kTriggerIds[r], "", "", "", "", "", "", "", "", "", ""}));
    for (size_t c = 0; c < grid.columns.size(); ++c)
        EXPECT_EQ(grid.columns[c].align, c == 0 ? Align::Left : Align::Centre) << c;
    const GridSpec::Look& look = grid.look;
    EXPECT_EQ(look.scrollBars, GridSpec::ScrollBars::Both);
    EXPECT_FALSE(look.headerBack.IsSet());
    EXPECT_EQ(look.lines, GridSpec::Colour::Rgb(192, 192, 192));
    EXPECT_TRUE(look.resizableColumns);
}

TEST_F(SummaryGridTest, TheEventGridMarksEachActionThatIsOnAndTheSoundOfProfileOneOnly) {
    g_EventTriggerEdit[0].Mail_1 = kFlagTrue;
    g_EventTriggerEdit[2].FTP_2 = 1;
    g_EventTriggerEdit[3].warning = 1;
    g_EventTriggerEdit[4].warning = 2;
    g_EventTriggerEdit[5].warning = 3;
    g_EventTriggerEdit[7].Alert_3 = kFlagTrue;
    g_EventTriggerEdit[7].Mail_File = kFlagTrue;  // not a column
    g_EventTriggerEdit[8].Mail_1 = kFlagTrue;     // no trigger's row
    g_EventTrigger[1].Mail_2 = kFlagTrue;         // saved, since switched off
    GridSpec grid = Sized();
    Grid_Event_Set(grid, CharacterWindow());
    ASSERT_EQ(grid.rows.size(), 8u);
    const std::vector<Texts> expected = {
        {"S1", "O", "", "", "", "", "", "", "", "", ""}, {"S2", "", "", "", "", "", "", "", "", "", ""},
        {"S3", "", "", "", "", "O", "", "", "", "", ""}, {"S4", "", "", "", "", "", "", "", "", "", "O"},
        {"S5", "", "", "", "", "", "", "", "", "", ""},  {"S6", "", "", "", "", "", "", "", "", "", ""},
        {"E1", "", "", "", "", "", "", "", "", "", ""},  {"E2", "", "", "", "", "", "", "", "", "O", ""},
    };
    for (size_t r = 0; r < 8; ++r) EXPECT_EQ(Row(grid, r), expected[r]) << r;
    // Drawn again over the first drawing, the same grid.
    GridSpec again = grid;
    Grid_Event_Set(again, CharacterWindow());
    EXPECT_EQ(again, grid);
}

TEST_F(SummaryGridTest, TheSummariesStartAtTheirSharesAndAreFittedAndSpread) {
    // Too narrow to spread: the fitted widths, each column's widest text
    // and 6 pixels of room.
    GridSpec grid = Sized();
    grid.widthTwips = 1000;
    Grid_Event_Set(grid, CharacterWindow(), EventTriggerRows{});
    EXPECT_EQ(grid.columns[0].twips, 5 * 120 + 90);
    EXPECT_EQ(grid.columns[10].twips, 5 * 120 + 90);
    // Wide: the spare width spread over every column.
    GridSpec wide = Sized();
    wide.widthTwips = 15001;  // an even spare width, shared without a remainder
    Grid_Screen_Set(wide, CharacterWindow(), ScreenMonitors{1, 1, 1, 1, 1, {1}});
    const int32_t fitted0 = int32_t(std::string("Video Wall Console").size()) * 100 + 90;
    const int32_t fitted1 = int32_t(std::string("Screen").size()) * 120 + 90;
    const int32_t share = (15001 - 45 - fitted0 - fitted1) / 2;
    EXPECT_EQ(wide.columns[0].twips, fitted0 + share / 15 * 15);
    EXPECT_EQ(wide.columns[0].twips + wide.columns[1].twips, 15001 - 45);
}

TEST_F(SummaryGridTest, ASubMapOnARecordersMapShowsTheRecordersNameAndOtherParentsAsStored) {
    auto zelms = std::make_unique<ZelmInfoArray>();
    (*zelms)[1].sZelm_Name = "Dock";
    (*zelms)[15].sZelm_Name = "Roof";
    struct Case {
        int16_t type;
        std::string parent;
        std::string shown;
        bool logged;
    } cases[] = {
        {3, "S2", "Dock", false},  {3, "S02", "Dock", false},
        {3, "S16", "Roof", false}, {3, "S3", "", false},  // no recorder in that slot
        {2, "S2", "S2", false},    {3, "MainMap", "MainMap", false},
        {3, "s2", "s2", false},    {1, "S2", "S2", false},
        {3, "", "", false},        {3, "S0", "", true},
        {3, "S17", "", true},      {3, "S", "", true},
        {3, "Sx", "", true},       {3, "S2x", "", true},
        {3, "S-2", "", true},      {3, "S99999999999", "", true},
    };
    std::vector<EMapGroupInfo> maps(1);
    maps[0].sName = "MainMap";
    maps[0].sMap_Path = "/maps/site.jpg";
    size_t logged = 0;
    for (const Case& c : cases) {
        EMapGroupInfo map;
        map.iMap_Type = c.type;
        map.sName = "Map " + std::to_string(maps.size());
        map.sParent = c.parent;
        map.sMap_Path = "/maps/" + std::to_string(maps.size()) + ".png";
        maps.push_back(map);
        logged += c.logged ? 1 : 0;
    }
    GridSpec grid = Sized();
    Grid_Emap_Set(grid, CharacterWindow(), maps, *zelms);
    EXPECT_EQ(Headers(grid), (Texts{"Group Name", "Parent", "Path"}));
    ASSERT_EQ(grid.rows.size(), maps.size());
    EXPECT_EQ(Row(grid, 0), (Texts{"MainMap", "", "/maps/site.jpg"}));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Row(grid, i + 1), (Texts{maps[i + 1].sName, cases[i].shown, maps[i + 1].sMap_Path}))
            << cases[i].type << " " << cases[i].parent;
    }
    EXPECT_EQ(LogLines("Module_GridProcess - Grid_Emap_Set"), logged);
    for (const GridSpec::Column& c : grid.columns) EXPECT_EQ(c.align, Align::Left);
    EXPECT_EQ(grid.look.scrollBars, GridSpec::ScrollBars::Both);
}

TEST_F(SummaryGridTest, TheEmapGridShowsTheWorkingCopies) {
    g_EMapGroupWork.assign(2, EMapGroupInfo{});
    g_EMapGroupWork[0].sName = "MainMap";
    g_EMapGroupWork[1].iMap_Type = 3;
    g_EMapGroupWork[1].sName = "Cellar";
    g_EMapGroupWork[1].sParent = "S4";
    g_ZelmInfoEdit[3].sZelm_Name = "Renamed, not saved";
    g_ZelmInfo[3].sZelm_Name = "Saved";
    g_EMapGroup = g_EMapGroupWork;
    g_EMapGroup[1].sName = "Saved map";
    GridSpec grid = Sized();
    Grid_Emap_Set(grid, CharacterWindow());
    EXPECT_EQ(Column(grid, 0), (Texts{"MainMap", "Cellar"}));
    EXPECT_EQ(Column(grid, 1), (Texts{"", "Renamed, not saved"}));
    GridSpec again = grid;
    Grid_Emap_Set(again, CharacterWindow());
    EXPECT_EQ(again, grid);
}

TEST_F(SummaryGridTest, TheScreenGridListsTheFiveWindowsThenEachFullScreenWindow) {
    const ScreenMonitors screens{2, 0, 3, 1, 12, {1, 2, 0, 4}};
    GridSpec grid = Sized();
    Grid_Screen_Set(grid, CharacterWindow(), screens);
    EXPECT_EQ(Headers(grid), (Texts{"Function", "Screen"}));
    const std::vector<Texts> expected = {
        {"Main Viewer", "Screen2"},    {"Event Monitor", "Screen0"},       {"E-MAP Monitor", "Screen3"},
        {"Playback", "Screen1"},       {"Video Wall Console", "Screen12"}, {"FullScreen # 1", "Screen1"},
        {"FullScreen # 2", "Screen2"}, {"FullScreen # 3", "Screen0"},      {"FullScreen # 4", "Screen4"},
    };
    ASSERT_EQ(grid.rows.size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(Row(grid, r), expected[r]) << r;
    EXPECT_EQ(grid.look.scrollBars, GridSpec::ScrollBars::Vertical);
    for (const GridSpec::Column& c : grid.columns) EXPECT_EQ(c.align, Align::Left);

    // By default what the start-up loaded; no full-screen window, no row.
    paintertest::SetLoadedScreens({1, 2, 1, 2, 1, {2, 1}});
    GridSpec loaded = Sized();
    Grid_Screen_Set(loaded, CharacterWindow());
    EXPECT_EQ(Column(loaded, 1),
              (Texts{"Screen1", "Screen2", "Screen1", "Screen2", "Screen1", "Screen2", "Screen1"}));
    g_ScreenFullScreen.clear();
    Grid_Screen_Set(loaded, CharacterWindow());
    EXPECT_EQ(loaded.rows.size(), 5u);
}

TEST_F(SummaryGridTest, TheTextsFollowTheLanguage) {
    Module_PublicFunction::SetLanguage(10);  // Polish
    GridSpec events = Sized();
    Grid_Event_Set(events, CharacterWindow(), EventTriggerRows{});
    GridSpec screens = Sized();
    Grid_Screen_Set(screens, CharacterWindow(), ScreenMonitors{1, 1, 1, 1, 1, {3}});
    Module_PublicFunction::SetLanguage(Module_PublicFunction::kLangEnglish);
    EXPECT_NE(events.columns[1].header, "Mail 1");
    EXPECT_EQ(events.columns[1].header.substr(events.columns[1].header.size() - 2), " 1");
    EXPECT_EQ(Column(events, 0), kTriggerIds) << "the ids are the keys, not texts";
    const std::string& fullScreen = screens.rows.back().cells[0].text;
    EXPECT_EQ(fullScreen.substr(fullScreen.size() - 4), " # 1");
    EXPECT_NE(screens.rows.back().cells[1].text, "Screen3");
    EXPECT_EQ(screens.rows.back().cells[1].text, screens.columns[1].header + "3");
}

}  // namespace
}  // namespace gridprocessgeneraltest
