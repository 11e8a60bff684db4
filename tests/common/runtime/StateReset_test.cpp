#include "common/runtime/StateReset.h"

#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/DeviceArray.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

#include <gtest/gtest.h>

namespace {

// Globals of several groups, each left changed as a test would leave them,
// come back to their start values in one call.
TEST(StateReset, ResetAllGivesEveryGroupItsStartValues) {
    g_LoginUser = "alice";
    g_bClosing = -1;
    g_Language = 5;
    g_ZelmInfo[3].sZelm_IP = "10.0.0.4";
    g_ZelmInfo[3].sSub_CH_Name[63] = "Gate";
    g_HighestZelmNum = 4;
    g_DeviceArray.assign(3, DeviceArrayItem{});
    g_DeviceArray[0].iZelmIndex = 2;
    g_DefaultStart.FullScreenOpen.assign(2, 1);

    StateReset::ResetAll();

    EXPECT_EQ(g_LoginUser, "");
    EXPECT_EQ(g_bClosing, 0);
    EXPECT_EQ(g_Language, 1);
    EXPECT_EQ(g_ZelmInfo[3].sZelm_IP, "");
    EXPECT_EQ(g_ZelmInfo[3].sSub_CH_Name[63], "");
    EXPECT_EQ(g_HighestZelmNum, 0);
    ASSERT_EQ(g_DeviceArray.size(), 1u);
    EXPECT_EQ(g_DeviceArray[0].iZelmIndex, -1);
    EXPECT_TRUE(g_DefaultStart.FullScreenOpen.empty());
}

}  // namespace
