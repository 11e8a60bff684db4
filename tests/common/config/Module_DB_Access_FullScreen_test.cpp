#include "common/config/Module_DB_Access_FullScreen.h"

#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "tests/common/config/ConfigDbTest.h"

using namespace Module_DB_Access;
using testsupport::ConfigDbTest;

namespace {

class FullScreenTest : public ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        g_LoginUser = "d'Arcy";
        g_MonitorCount = 2;
    }
    // Columns of every row of `table`, each row "a|b|...", in table order.
    std::vector<std::string> Rows(const std::string& table, const std::string& columns) {
        db::Recordset rs;
        rs.OpenQuery(SharedConnection(), "SELECT " + columns + " FROM " + table + " ORDER BY rowid");
        std::vector<std::string> rows;
        for (int32_t i = 0; i < rs.RecordCount(); ++i, rs.MoveNext()) {
            std::string row;
            for (const auto& c : rs.Columns()) row += (row.empty() ? "" : "|") + rs.Field(c).ToText();
            rows.push_back(row);
        }
        return rows;
    }
};

PerChannel<int32_t> Channels(std::initializer_list<int32_t> first, int32_t rest) {
    PerChannel<int32_t> cells;
    cells.fill(rest);
    std::copy(first.begin(), first.end(), cells.begin());
    return cells;
}

}  // namespace

TEST_F(FullScreenTest, AUserWithoutRowsGetsTheDefaultsAndNoRow) {
    GetFullScreen();
    ASSERT_EQ(g_FullScreenInfo.size(), 2u);
    for (const auto& rec : g_FullScreenInfo) {
        EXPECT_EQ(rec.iSplit, 16);
        EXPECT_EQ(rec.Channel, Channels({}, -1));
        EXPECT_EQ(rec.OSD_Size[63], 1);
        EXPECT_EQ(rec.OSD_Color[0], 0);
    }
    EXPECT_TRUE(Rows("FullScreen", "*").empty());
}

TEST_F(FullScreenTest, ClosingAWindowWritesOneRowThatLoadsBackTheSame) {
    GetFullScreen();
    auto& rec = g_FullScreenInfo[1];
    rec.iSplit = 9;
    rec.Channel = Channels({0, 65, -1, 1023}, -1);
    rec.OSD_Size.fill(2);
    rec.OSD_Color[3] = 6;
    SaveFullScreen(1);
    rec.iSplit = 4;
    SaveFullScreen(1);
    const auto rows = Rows("FullScreen", "sLoginUser, FullscreenIndex, iSplit, OSD_Display");
    EXPECT_EQ(rows, std::vector<std::string>{"d'Arcy|1|4|"});
    const auto lists = Rows("FullScreen", "Channel");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(SplitText(lists[0], ',').size(), 64u);
    EXPECT_EQ(lists[0].substr(0, 15), "0,65,-1,1023,-1");

    const FullScreenInfo saved = rec;
    g_LoginUser = "other";
    GetFullScreen();
    EXPECT_EQ(g_FullScreenInfo[1].iSplit, 16) << "another user's window";
    g_LoginUser = "d'Arcy";
    GetFullScreen();
    EXPECT_EQ(g_FullScreenInfo[1].iSplit, saved.iSplit);
    EXPECT_EQ(g_FullScreenInfo[1].Channel, saved.Channel);
    EXPECT_EQ(g_FullScreenInfo[1].OSD_Size, saved.OSD_Size);
    EXPECT_EQ(g_FullScreenInfo[1].OSD_Color, saved.OSD_Color);
    EXPECT_EQ(g_FullScreenInfo[0].iSplit, 16);
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(FullScreenTest, AShortCellListLeavesTheMissingCellsEmpty) {
    std::string sixteen;
    for (int k = 0; k < 16; ++k) sixteen += (k ? "," : "") + std::to_string(k);
    Insert("FullScreen", {{"sLoginUser", g_LoginUser},
                          {"FullscreenIndex", int16_t{0}},
                          {"iSplit", int16_t{16}},
                          {"Channel", sixteen},
                          {"OSD_Size", nullptr},
                          {"OSD_Color", "1,x"}});
    GetFullScreen();
    const auto& rec = g_FullScreenInfo[0];
    EXPECT_EQ(rec.Channel[0], 0);
    EXPECT_EQ(rec.Channel[15], 15);
    EXPECT_EQ(rec.Channel[16], -1);
    EXPECT_EQ(rec.Channel[63], -1);
    EXPECT_EQ(rec.OSD_Color[0], 1);
    EXPECT_EQ(rec.OSD_Color[1], 0);
    // the short channel list, the empty size list, the bad colour item and
    // the short colour list
    EXPECT_EQ(LogCount("Module_DB_Access - GetFullScreen"), 4u);
}

TEST_F(FullScreenTest, ThereIsOneWallPerMonitorAfterTheFirstAndAtMostFour) {
    for (const auto& [monitors, walls] : {std::pair<int16_t, size_t>{1, 0}, {2, 1}, {5, 4}, {7, 4}}) {
        g_MonitorCount = monitors;
        g_ScreenVideoWall.assign(walls, -1);
        GetVideoWall();
        EXPECT_EQ(g_VideoWallInfo.size(), walls) << monitors << " monitors";
    }
}

TEST_F(FullScreenTest, WallsLoadFromTheRowOfTheirMonitor) {
    g_MonitorCount = 4;
    g_ScreenVideoWall = {3, -1, 2};
    Insert("VideoWall", {{"sLoginUser", g_LoginUser},
                         {"VideoWallIndex", int16_t{1}},
                         {"iSplit", int16_t{4}},
                         {"iLastSplit", int16_t{16}},
                         {"iVideoWallPosition", int16_t{2}},
                         {"Channel", ""},
                         {"sSEQPatternList", "A,B"},
                         {"iDS_DisplayMode", int16_t{1}},
                         {"iDS_FixDisplayMode", int16_t{2}},
                         {"sDS_Pattern", nullptr}});
    Insert("VideoWall", {{"sLoginUser", "other"}, {"VideoWallIndex", int16_t{0}}, {"iSplit", int16_t{1}}});
    GetVideoWall();
    ASSERT_EQ(g_VideoWallInfo.size(), 3u);
    const auto& onThree = g_VideoWallInfo[0];
    EXPECT_EQ(onThree.bChanged, 0);
    EXPECT_EQ(onThree.iSplit, 4);
    EXPECT_EQ(onThree.iLastSplit, 16);
    EXPECT_EQ(onThree.iVideoWallPosition, 2);
    EXPECT_EQ(onThree.Channel, Channels({}, -1));
    EXPECT_EQ(onThree.sSEQPatternList, "A,B");
    EXPECT_EQ(onThree.iDS_DisplayMode, 1);
    EXPECT_EQ(onThree.iDS_FixDisplayMode, 2);
    EXPECT_EQ(onThree.sDS_Pattern, "");
    EXPECT_EQ(onThree.OSD_Size[0], 1);
    const auto& unused = g_VideoWallInfo[1];
    EXPECT_EQ(unused.bChanged, 0);
    EXPECT_EQ(unused.iSplit, 9);
    EXPECT_EQ(unused.iVideoWallPosition, 1);
    const auto& onTwo = g_VideoWallInfo[2];
    EXPECT_EQ(onTwo.bChanged, -1) << "a monitor without a row: saved with the next save";
    EXPECT_EQ(onTwo.iSplit, 9);
    EXPECT_EQ(onTwo.iLastSplit, 9);
    EXPECT_EQ(onTwo.Channel, Channels({}, -1));
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(FullScreenTest, TheLayoutFlagsChooseWhichColumnsAWallSaveWrites) {
    g_MonitorCount = 3;
    g_ScreenVideoWall = {2, 3};
    GetVideoWall();
    auto& wall = g_VideoWallInfo[1];
    wall.iSplit = 4;
    wall.iLastSplit = 6;
    wall.Channel = Channels({7, 8}, -1);
    wall.sSEQPatternList = "P'1";
    wall.iDS_FixDisplayMode = 1;
    wall.sDS_Pattern = "P'1";
    SaveVideoWall(1, -1, 0);
    const std::string columns =
        "sLoginUser, VideoWallIndex, iSplit, iLastSplit, iVideoWallPosition, "
        "Channel IS NULL, sSEQPatternList, iDS_FixDisplayMode, sDS_Pattern";
    EXPECT_EQ(Rows("VideoWall", columns), std::vector<std::string>{"d'Arcy|1|9|9|0|1|P'1|1|P'1"});

    SaveVideoWall(1, -1, -1);
    EXPECT_EQ(Rows("VideoWall", "iSplit, iLastSplit"), std::vector<std::string>{"9|6"});
    EXPECT_TRUE(SaveVideoWall(1, 0, -1));
    EXPECT_EQ(Rows("VideoWall", "iSplit, iLastSplit"), std::vector<std::string>{"4|6"});
    wall.iSplit = 1;
    wall.Channel.fill(0);
    wall.sDS_Pattern.clear();
    SaveVideoWall(1, 0, 0);
    EXPECT_EQ(Rows("VideoWall", "iSplit, sDS_Pattern"), std::vector<std::string>{"4|"});

    GetVideoWall();
    EXPECT_EQ(g_VideoWallInfo[1].Channel, Channels({7, 8}, -1));
    EXPECT_EQ(g_VideoWallInfo[1].iLastSplit, 6);
    EXPECT_EQ(g_VideoWallInfo[1].sSEQPatternList, "P'1");
    EXPECT_EQ(g_VideoWallInfo[0].bChanged, -1);
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(FullScreenTest, SavesOfAWindowOrWallThatDoesNotExistAreLogged) {
    GetFullScreen();
    SaveFullScreen(5);
    EXPECT_FALSE(SaveVideoWall(0, 0, 0));
    EXPECT_TRUE(Rows("FullScreen", "*").empty());
    EXPECT_TRUE(Rows("VideoWall", "*").empty());
    EXPECT_EQ(LogCount("Module_DB_Access - SaveFullScreen"), 1u);
    EXPECT_EQ(LogCount("Module_DB_Access - SaveVideoWall"), 1u);
}
