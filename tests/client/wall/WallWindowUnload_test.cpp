// A wall window's unload on a real database file: in "Keep exit layout"
// the wall's row takes the split it had and its channels, in the other
// modes the row keeps its layout; every tile is stopped either way.
#include "tests/client/wall/WallFixture.h"

#include "common/config/Module_DB_Access.h"
#include "tests/common/config/ConfigDbTest.h"

namespace walltest {
namespace {

class WallUnloadTest : public WallTestOn<testsupport::ConfigDbTest> {
protected:
    void SetUp() override {
        WallTestOn::SetUp();
        AddRecorder(0, 16, Slots(0, 0, 16));
    }
    // alice's stored row of the wall on monitor 2: last split, split and channel list.
    static std::vector<std::string> Row() {
        db::Recordset rs;
        rs.OpenQuery(Module_DB_Access::SharedConnection(),
                     "SELECT iLastSplit, iSplit, Channel FROM VideoWall WHERE sLoginUser = ? AND "
                     "VideoWallIndex = 0",
                     {db::Value(std::string("alice"))});
        if (rs.AtEnd()) return {};
        return {rs.Field("iLastSplit").ToText(), rs.Field("iSplit").ToText(), rs.Field("Channel").ToText()};
    }
    static std::string List(const std::vector<int>& head) {
        std::string text;
        for (int i = 0; i < 64; ++i)
            text += (i ? "," : "") + std::to_string(size_t(i) < head.size() ? head[size_t(i)] : -1);
        return text;
    }
};

TEST_F(WallUnloadTest, KeepExitLayoutStoresTheSplitShownAndTheChannels) {
    Record().iDS_FixDisplayMode = 2;
    Record().iLastSplit = 4;
    for (int i = 0; i < 4; ++i) Record().Channel[size_t(i)] = 3 + i;
    Bind();
    AddPattern("Hall", 16, "9,8,7,6,5,4,3,2,1,0");
    logic->PatternVideo_Connect("Hall");
    logic->Form_Unload();
    EXPECT_EQ(Row(), (std::vector<std::string>{"16", "9", List({9, 8, 7, 6, 5, 4, 3, 2, 1})}));
    EXPECT_EQ(DisconnectedPanes().size(), 2U * kPanes) << "the pattern's and the unload's";
    EXPECT_EQ(g_VideoWallOpen[0], 0);

    // Opened again, the wall starts in that layout.
    logic = MakeLogic();
    Module_DB_Access::GetVideoWall();
    Bind();
    EXPECT_EQ(logic->SplitTmp(), 16);
    EXPECT_EQ(PaneChannels(), (std::vector<int32_t>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST_F(WallUnloadTest, TheOtherModesStoreNoLayoutAndEveryTileStops) {
    for (int16_t mode : {0, 1}) {
        Record() = Module_DB_Access::DefaultVideoWall(0);
        Record().iDS_FixDisplayMode = mode;
        Record().iSplit = 4;
        Record().sSEQPatternList = "A,B";
        Bind();
        logic->Form_Unload();
        // A new row: the defaults of the table for split and channels.
        const std::vector<std::string> row = Row();
        ASSERT_EQ(row.size(), 3U) << mode;
        EXPECT_NE(row[1], "4") << mode;
        EXPECT_NE(row[2].substr(0, 8), "0,1,2,3,") << mode;
        std::vector<int> all(kPanes);
        for (int i = 0; i < kPanes; ++i) all[size_t(i)] = i;
        EXPECT_EQ(DisconnectedPanes(), all) << mode;
        Exec("DELETE FROM VideoWall");
    }
}

}  // namespace
}  // namespace walltest
