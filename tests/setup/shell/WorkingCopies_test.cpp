// The working copies: the start-up's copy of every saved table, and which
// marks make the exit ask about saving.
#include "setup/shell/WorkingCopies.h"

#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "tests/setup/shell/SaveFakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Kind = LayoutCopies::Kind;

TEST(WorkingCopies, TheStartUpCopyTakesEverySavedTableWholeWithTheLoadersMarks) {
    savetest::Configure(2);
    g_ZelmInfo[2].sSub_CH_Name[0] = "Gate";
    g_VornInfo[2].sCH_Vorn_LeftDisplayMode[0] = "Fisheye";
    g_BasicDefault.sSystemName = "Depot";
    // What the loaders give: an empty user table as one blank entry, a
    // corrected screen layout marked, working lists with the saved bounds
    // (here one left short, one too long).
    g_UserData.assign(1, UserDataItem{});
    g_UserDataEdit.assign(3, UserDataItem{});
    g_ScreenMainViewer = 2;
    g_ScreenVideoWall = {-1, 3};
    g_ScreenLayoutChanged = -1;
    g_MDROI.assign(2, MDROIInfo{});
    g_MDROI[1].sROI = "0110";
    g_MDROIEdit.assign(1, MDROIInfo{});
    g_EventTrigger[8].ID = "row 8";
    g_ListenServer[3].sMailFrom = "gate@site.test";
    g_EMapGroup.assign(2, EMapGroupInfo{});
    g_EMapGroup[1].sName = "Yard";
    g_EMapIcon[15].sParent[63] = "Yard";
    g_DetectSetting[4].iTripwireSensitivity[9] = 30;
    g_ObjectLossROI.assign(1, ObjectLossROIInfo{});
    g_ObjectLossROI[0].Width = 640;
    g_TripwireLine.assign(2, TripwireLineInfo{});

    WorkingCopies::InitialSetValue();

    EXPECT_EQ(g_ZelmInfoEdit[2].sSub_CH_Name[0], "Gate");
    EXPECT_EQ(g_VornInfoEdit[2].sCH_Vorn_LeftDisplayMode[0], "Fisheye");
    EXPECT_EQ(g_BasicDefaultEdit.sSystemName, "Depot");
    ASSERT_EQ(g_UserDataEdit.size(), 1u);
    EXPECT_TRUE(g_UserDataEdit[0].sUser.empty());
    EXPECT_EQ(g_UserDataEdit[0].bChanged, 0);
    EXPECT_EQ(g_ScreenLayoutEdit.Form_MainViewer, 2);
    EXPECT_EQ(g_ScreenLayoutEdit.Form_VideoWall, (std::vector<int16_t>{-1, 3}));
    EXPECT_EQ(g_ScreenLayoutEdit.bChanged, -1) << "a corrected layout counts as a change";
    ASSERT_EQ(g_MDROIEdit.size(), 2u);
    EXPECT_EQ(g_MDROIEdit[1].sROI, "0110");
    EXPECT_EQ(g_EventTriggerEdit[8].ID, "row 8");
    EXPECT_EQ(g_ListenServerEdit[3].sMailFrom, "gate@site.test");
    ASSERT_EQ(g_EMapGroupEdit.size(), 2u);
    EXPECT_EQ(g_EMapGroupEdit[1].sName, "Yard");
    EXPECT_EQ(g_EMapIconEdit[15].sParent[63], "Yard");
    EXPECT_EQ(g_DetectSettingEdit[4].iTripwireSensitivity[9], 30);
    EXPECT_EQ(g_ObjectLossROIEdit[0].Width, 640);
    EXPECT_EQ(g_TripwireLineEdit.size(), 2u);

    // Nothing is shared: editing the copy leaves the saved table.
    g_ZelmInfoEdit[2].sSub_CH_Name[0] = "Dock";
    g_UserDataEdit[0].sUser = "alice";
    EXPECT_EQ(g_ZelmInfo[2].sSub_CH_Name[0], "Gate");
    EXPECT_TRUE(g_UserData[0].sUser.empty());
}

TEST(WorkingCopies,
     TheExitAsksForEveryMarkButTheDetectionListsRowEightPatternsDuringLoadAndOneMonitorsWalls) {
    savetest::Lines log;
    savetest::FakeLayouts layouts(log);
    WorkingCopies copies;
    copies.layouts = &layouts;
    struct Case {
        const char* mark;
        std::function<void()> set;
        bool asks;
    };
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"system defaults", [] { g_BasicDefaultEdit.bChanged = -1; }, true},
        {"a recorder's own settings", [] { g_ZelmInfoEdit[15].bChanged = -1; }, true},
        {"a recorder's detection lists", [] { g_ZelmInfoEdit[3].bMDChanged = -1; }, false},
        {"a motion region", [] { g_MDROIEdit.back().bChanged = -1; }, true},
        {"an object-loss region", [] { g_ObjectLossROIEdit[0].bChanged = -1; }, true},
        {"a trip-wire line", [] { g_TripwireLineEdit[0].bChanged = -1; }, true},
        {"a detection channel", [] { g_DetectSettingEdit[15].bChanged[63] = -1; }, true},
        {"the screen layout", [] { g_ScreenLayoutEdit.bChanged = -1; }, true},
        {"the start-up record", [&] { layouts.marked = {Kind::DefaultStart}; }, true},
        {"a pattern while the window loads",
         [&] {
             copies.bInitFormLoad = true;
             layouts.marked = {Kind::Patterns};
         },
         false},
        {"a pattern", [&] { layouts.marked = {Kind::Patterns}; }, true},
        {"a user", [] { g_UserDataEdit.back().bChanged = -1; }, true},
        {"a group", [] { g_UserGroupEdit[6].bChanged = -1; }, true},
        {"event row 7", [] { g_EventTriggerEdit[7].bChanged = -1; }, true},
        {"event row 8", [] { g_EventTriggerEdit[8].bChanged = -1; }, false},
        {"an e-map item", [] { g_EMapGroupEdit[0].bChanged = -1; }, true},
        {"an e-map icon", [] { g_EMapIconEdit[9].bChanged[40] = -1; }, true},
        {"a notification profile", [] { g_ListenServerEdit[3].bChanged = -1; }, true},
        {"a video wall with one monitor", [&] { layouts.marked = {Kind::VideoWalls}; }, false},
        {"a video wall with two monitors",
         [&] {
             g_MonitorCount = 2;
             layouts.marked = {Kind::VideoWalls};
         },
         true},
        {"a full-screen sequence", [&] { layouts.marked = {Kind::FullScreenSequences}; }, true},
        {"the storage list", [&] { copies.bSnapshotStorageChanged = true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mark);
        g_ZelmInfoEdit = {};
        g_BasicDefaultEdit = {};
        g_MDROIEdit.assign(2, MDROIInfo{});
        g_ObjectLossROIEdit.assign(1, ObjectLossROIInfo{});
        g_TripwireLineEdit.assign(1, TripwireLineInfo{});
        g_DetectSettingEdit = {};
        g_ScreenLayoutEdit = {};
        g_UserDataEdit.assign(2, UserDataItem{});
        g_UserGroupEdit.assign(7, UserGroupItem{});
        g_EventTriggerEdit = {};
        g_EMapGroupEdit.assign(1, EMapGroupInfo{});
        g_EMapIconEdit = {};
        g_ListenServerEdit = {};
        g_MonitorCount = 1;
        layouts.marked.clear();
        copies.bInitFormLoad = false;
        copies.bSnapshotStorageChanged = false;
        c.set();
        EXPECT_EQ(copies.ExitCheck(), c.asks);
    }
    EXPECT_TRUE(log.empty()) << "the check changes nothing";
}

}  // namespace
