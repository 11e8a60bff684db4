// Manual recording from the tiles: the XML family's lists, flags and the
// exact stop command; the plain lists rebuilt from the tiles' slots.
#include "tests/client/grid/TilesFixture.h"

#include <gmock/gmock.h>

namespace gridtest {
namespace {

using ::testing::ElementsAre;
using namespace livegrid;

class ManualRecTest : public TilesTest {
protected:
    void SetUp() override {
        TilesTest::SetUp();
        AddRecorder(0, 8, Slots(0, 0, 8));
        AddRecorder(1, 8, Slots(1, 0, 8));
        AddRecorder(2, 8, Slots(2, 0, 8));
        g_ZelmInfo[0].sZelm_DeviceType = "CaddowVorn";
        g_ZelmInfo[1].sZelm_DeviceType = "Zelm";
        g_ZelmInfo[2].sZelm_DeviceType = "Zelm300";
        Show(9, "4,0,6,65,67,65,130,3");
        timerRuns.clear();
    }
};

constexpr const char* kStopFive =
    "type=action&xml=<CMD "
    "ID=\"24580\"><UserData>0</UserData><Param><CHList><CH>5</CH></CHList></Param></CMD>";

// A recording XML-family channel: the click sends the stop at once and the
// number leaves the list; a start only joins the list, for the timer.
TEST_F(ManualRecTest, XmlFamilyStopsAtOnceAndStartsByTheTimer) {
    g_ManualRecList[0] = "2,5";
    g_ZelmInfo[0].bManualRec[4] = -1;
    T().imgICON_ManualRec_Click(0);
    EXPECT_THAT(sent, ElementsAre(std::pair(0, std::string(kStopFive))));
    EXPECT_EQ(g_ManualRecList[0], "2");
    EXPECT_EQ(g_ZelmInfo[0].bManualRec[4], 0);
    EXPECT_THAT(timerRuns, ElementsAre(true));
    EXPECT_EQ(Picture(0, kIconManualRec), 23);

    g_ManualRecList[0].clear();
    T().imgICON_ManualRec_Click(1);
    EXPECT_EQ(g_ManualRecList[0], "1");
    T().imgICON_ManualRec_Click(2);
    EXPECT_EQ(g_ManualRecList[0], "1,7");
    EXPECT_EQ(g_ZelmInfo[0].bManualRec[6], -1);
    EXPECT_EQ(Picture(2, kIconManualRec), 24);
    EXPECT_EQ(sent.size(), 1u);

    // "Zelm300" goes by the XML commands too; its only channel's stop
    // leaves its list empty, so the timer sends it nothing more.
    T().imgICON_ManualRec_Click(6);
    EXPECT_EQ(g_ManualRecList[2], "3");
    T().imgICON_ManualRec_Click(6);
    EXPECT_EQ(g_ManualRecList[2], "");
    EXPECT_EQ(sent.back().first, 2);
    EXPECT_TRUE(logs.empty());
    // A stop the device command control refuses is logged.
    sendResult = -101;
    T().imgICON_ManualRec_Click(1);
    EXPECT_EQ(g_ManualRecList[0], "7");
    EXPECT_EQ(logs.size(), 1u);
}

// A plain channel shown in tiles 3 and 5, started from tile 3: both slots
// hold it and its number stands twice; the XML family's lists stay. The
// clicked tile's own slot decides between start and stop.
TEST_F(ManualRecTest, PlainListsFollowTheTilesSlots) {
    g_ManualRecList[0] = "2,5";
    T().imgICON_ManualRec_Click(3);
    EXPECT_EQ(T().lManualRecCH[3], 65);
    EXPECT_EQ(T().lManualRecCH[5], 65);
    EXPECT_EQ(g_ManualRecList[1], "2,2");
    EXPECT_EQ(g_ManualRecList[0], "2,5");
    EXPECT_THAT(timerRuns, ElementsAre(false, true));
    EXPECT_EQ(Picture(3, kIconManualRec), 24);
    T().imgICON_ManualRec_Click(4);
    EXPECT_EQ(g_ManualRecList[1], "2,4,2");  // in slot order
    T().imgICON_ManualRec_Click(5);
    EXPECT_EQ(g_ManualRecList[1], "4");
    EXPECT_TRUE(sent.empty());

    // A slot freed while another tile holds the channel starts again.
    T().lManualRecCH[3] = 65;
    T().lManualRecCH[5] = -1;
    T().imgICON_ManualRec_Click(5);
    EXPECT_EQ(T().lManualRecCH[5], 65);
    // Every logged-in user may, whatever the group's rights.
    g_UserGroup[0] = UserGroupItem{};
    g_UserGroup[0].iPower = 3;
    T().imgICON_ManualRec_Click(7);
    EXPECT_EQ(g_ManualRecList[0], "2,5,4");
}

}  // namespace
}  // namespace gridtest
