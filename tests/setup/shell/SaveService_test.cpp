// The save on recording stand-ins of the writers: which writers each edit
// calls, in which order, which events it raises, and what a failed write
// leaves.
#include "setup/shell/SaveService.h"

#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "tests/setup/shell/SaveFakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Kind = LayoutCopies::Kind;
using savetest::Lines;

// The channel ids from..to joined by ",".
std::string Ids(int from, int to) {
    std::string list;
    for (int id = from; id <= to; ++id) list += (list.empty() ? "" : ",") + std::to_string(id);
    return list;
}

class SaveServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every case of a table starts from the same tables.
        g_ZelmInfo = {};
        g_VornInfo = {};
        g_BasicDefault = {};
        g_DetectSetting = {};
        g_EventTrigger = {};
        g_ListenServer = {};
        g_EMapIcon = {};
        WorkingCopies::StoreScreenLayout({});
        g_LoginUser = "alice";
        g_MonitorCount = 1;
        for (int slot = 0; slot < 3; ++slot) savetest::Configure(slot);
        g_UserData.resize(2);
        g_UserData[0].sUser = "alice";
        g_UserData[1].sUser = "bob";
        g_UserGroup.resize(7);
        g_MDROI.assign(1, MDROIInfo{});
        g_ObjectLossROI.assign(1, ObjectLossROIInfo{});
        g_TripwireLine.assign(1, TripwireLineInfo{});
        g_EMapGroup.assign(1, EMapGroupInfo{});
        WorkingCopies::InitialSetValue();
        copies.layouts = &layouts;
    }
    // The calls of one save.
    Lines Save() {
        log.clear();
        saved = service.SaveCheck();
        return log;
    }
    // The calls of a save that writes, around `writes`.
    static Lines Saving(Lines writes, Lines events) {
        Lines all{"Begin"};
        all.insert(all.end(), writes.begin(), writes.end());
        all.push_back("Commit");
        all.push_back("RemovePictures");
        for (const std::string& e : events) all.push_back("RunEventAction " + e + " as " + g_LoginUser);
        return all;
    }

    Lines log;
    savetest::FakeWriters writers{log};
    savetest::FakeLayouts layouts{log};
    WorkingCopies copies;
    SaveService service{copies, writers};
    bool saved = false;
};

TEST_F(SaveServiceTest, EachEditWritesItsTablesAndRaisesItsEvent) {
    struct Case {
        const char* edit;
        std::function<void()> make;
        Lines calls;
    };
    const std::string unheld = Ids(5, 64);  // the four channels hold ids 1 to 4
    const Case cases[] = {
        {"nothing", [] {}, {}},
        {"a removed recorder",
         [] {
             g_ZelmInfoEdit[1] = ZelmInfo{};
             g_ZelmInfoEdit[1].bChanged = -1;
         },
         Saving({"SaveMyZelm 1", "DelZelm_AllDate 2 drop"}, {"S3"})},
        {"a readdressed recorder with its tables",
         [this] {
             writers.tables = {1};
             g_ZelmInfoEdit[0].sZelm_IP = "10.0.0.200";
             g_ZelmInfoEdit[0].bChanged = -1;
         },
         Saving({"SaveMyZelm 0", "ExistsTableQuery 1 finished", "DelZelm_AllDate 1 empty",
                 "DelCH_AllDate 1 [" + unheld + "]"},
                {"S3"})},
        {"a new HTTP port, the tables missing",
         [] {
             g_ZelmInfoEdit[0].iZelm_HttpPort = 8080;
             g_ZelmInfoEdit[0].bChanged = -1;
         },
         Saving({"SaveMyZelm 0", "ExistsTableQuery 1 finished", "CopyTable 1 finished",
                 "CopyTable 1 unfinished", "DelCH_AllDate 1 [" + unheld + "]"},
                {"S3"})},
        {"an address differing in letter case only",
         [] {
             g_ZelmInfo[0].sZelm_IP = "gate.site";
             g_ZelmInfoEdit[0].sZelm_IP = "Gate.site";
             g_ZelmInfoEdit[0].bChanged = -1;
         },
         Saving({"SaveMyZelm 0", "ExistsTableQuery 1 finished", "CopyTable 1 finished",
                 "CopyTable 1 unfinished", "DelCH_AllDate 1 [" + unheld + "]"},
                {"S3"})},
        {"a renamed recorder",
         [] {
             g_ZelmInfoEdit[2].sZelm_Name = "Dock";
             g_ZelmInfoEdit[2].bChanged = -1;
         },
         Saving({"SaveMyZelm 2", "DelCH_AllDate 3 [" + unheld + "]"}, {"S3"})},
        {"a recorder of 64 channels",
         [] {
             savetest::Configure(2, 64);
             g_ZelmInfoEdit[2] = g_ZelmInfo[2];
             g_ZelmInfoEdit[2].bChanged = -1;
         },
         Saving({"SaveMyZelm 2", "DelCH_AllDate 3 []"}, {"S3"})},
        {"a channel without its camera beside one the recorder calls 9",
         [] {
             g_ZelmInfoEdit[0].sSub_CH_IP[1].clear();
             g_ZelmInfoEdit[0].iSub_ChannelID[3] = 9;
             g_ZelmInfoEdit[0].bChanged = -1;
         },
         Saving({"SaveMyZelm 0", "DelCH_AllDate 1 [2,4," + Ids(5, 8) + "," + Ids(10, 64) + "]"}, {"S3"})},
        {"the detection lists of a recorder", [] { g_ZelmInfoEdit[1].bMDChanged = -1; },
         Saving({"SaveMyZelm 1", "DelCH_AllDate 2 [" + unheld + "]"}, {})},
        {"moved intelligent ids",
         [] {
             g_ZelmInfoEdit[1].lSub_CH_IntelligentID[2] = 1;
             g_ZelmInfoEdit[1].bMDChanged = -1;
         },
         Saving({"SaveMyZelm 1", "DelCH_AllDate 2 [" + unheld + "]", "CleanEventDB", "SetOBLossROI",
                 "CleanTripWireROI", "SetTripWireROI", "SetEventInfo"},
                {})},
        {"two groups", [] { g_UserGroupEdit[1].bChanged = g_UserGroupEdit[4].bChanged = -1; },
         Saving({"SaveGroup", "SaveGroup"}, {"S5"})},
        {"two event rows and a profile",
         [] {
             g_EventTriggerEdit[0].bChanged = g_EventTriggerEdit[8].bChanged =
                 g_ListenServerEdit[2].bChanged = -1;
         },
         Saving({"SaveEventDB", "SaveEventDB", "SaveMyListenServer"}, {"S6"})},
        {"walls with one monitor", [this] { layouts.marked = {Kind::VideoWalls}; }, {}},
        {"walls with two monitors",
         [this] {
             g_MonitorCount = 2;
             layouts.marked = {Kind::VideoWalls};
         },
         Saving({"Save VideoWalls as alice"}, {"S5"})},
        {"the storage list alone", [this] { copies.bSnapshotStorageChanged = true; },
         Saving({"SetEventSnapshotStorage"}, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        SetUp();
        writers.tables.clear();
        layouts.marked.clear();
        copies.bSnapshotStorageChanged = false;
        c.make();
        EXPECT_EQ(Save(), c.calls);
        EXPECT_TRUE(saved);
        EXPECT_FALSE(copies.ExitCheck()) << "every mark cleared";
    }
}

TEST_F(SaveServiceTest, WithEveryAccountGoneTheLoginUserIsTheBuiltInOneBeforeAnythingIsWrittenForHim) {
    for (UserDataItem& u : g_UserDataEdit) {
        u = UserDataItem{};
        u.bChanged = -1;
    }
    layouts.marked = {Kind::DefaultStart, Kind::Patterns};
    const Lines calls = Save();
    EXPECT_EQ(calls, Saving({"Save DefaultStart as Anonymous_Freeuser", "Save Patterns as Anonymous_Freeuser",
                             "DELUser", "SaveUser"},
                            {"S5"}));
    EXPECT_EQ(g_LoginUser, "Anonymous_Freeuser");
    EXPECT_TRUE(g_UserData[0].sUser.empty());
}

TEST_F(SaveServiceTest, EverythingMarkedIsWrittenInItsOrderAndTheEventsComeLastInTheirs) {
    g_MonitorCount = 2;
    g_BasicDefaultEdit.sSystemName = "Depot";
    g_BasicDefaultEdit.bChanged = -1;
    g_ZelmInfoEdit[0].sZelm_Name = "Gate";
    g_ZelmInfoEdit[0].bChanged = -1;
    g_MDROIEdit[0].bChanged = g_ObjectLossROIEdit[0].bChanged = g_TripwireLineEdit[0].bChanged = -1;
    g_DetectSettingEdit[0].bMaliciousAttackEnable[1] = -1;
    g_DetectSettingEdit[0].bChanged[1] = -1;
    g_ScreenLayoutEdit.Form_PlayBack = 2;
    g_ScreenLayoutEdit.bChanged = -1;
    g_UserDataEdit[1].sUser = "carol";
    g_UserDataEdit[1].bChanged = -1;
    g_UserGroupEdit[0].bChanged = -1;
    g_EventTriggerEdit[3].bChanged = -1;
    g_EMapGroupEdit[0].bChanged = -1;
    g_EMapIconEdit[0].sParent[0] = "MainMap";
    g_EMapIconEdit[0].bChanged[0] = -1;
    g_ListenServerEdit[1].bChanged = -1;
    layouts.marked = {Kind::DefaultStart, Kind::Patterns, Kind::VideoWalls, Kind::FullScreenSequences};
    copies.bSnapshotStorageChanged = true;
    bool deferredRan = false;
    copies.DeferUntilSaved([&] {
        deferredRan = true;
        log.push_back("device step");
    });

    EXPECT_EQ(Save(), (Lines{"Begin",
                             "SaveMyDefault",
                             "SaveMyZelm 0",
                             "DelCH_AllDate 1 [" + Ids(5, 64) + "]",
                             "CleanMDROI",
                             "SetROISet",
                             "CleanEventDB",
                             "SetOBLossROI",
                             "CleanTripWireROI",
                             "SetTripWireROI",
                             "SetEventInfo",
                             "SaveScreenLayout",
                             "Save DefaultStart as alice",
                             "Save Patterns as alice",
                             "DELUser",
                             "SaveUser",
                             "SaveGroup",
                             "SaveEventDB",
                             "SaveEMapGroup",
                             "SaveEMapIcon",
                             "SaveMyListenServer",
                             "Save VideoWalls as alice",
                             "Save FullScreenSequences as alice",
                             "SetEventSnapshotStorage",
                             "StartUp_Reg",
                             "Commit",
                             "RemovePictures",
                             "device step",
                             "RunEventAction S2 as alice",
                             "RunEventAction S3 as alice",
                             "RunEventAction S4 as alice",
                             "RunEventAction S5 as alice",
                             "RunEventAction S6 as alice"}));
    EXPECT_TRUE(saved);
    EXPECT_TRUE(deferredRan);
    // The saved copies hold the edits, unmarked, and nothing is left to ask.
    EXPECT_EQ(g_BasicDefault.sSystemName, "Depot");
    EXPECT_EQ(g_BasicDefault.bChanged, 0);
    EXPECT_EQ(g_ZelmInfo[0].sZelm_Name, "Gate");
    EXPECT_EQ(g_ZelmInfo[0].bChanged, 0);
    EXPECT_EQ(g_DetectSetting[0].bMaliciousAttackEnable[1], -1);
    EXPECT_EQ(g_DetectSetting[0].bChanged[1], 0);
    EXPECT_EQ(g_ScreenPlayBack, 2);
    EXPECT_EQ(g_UserData[1].sUser, "carol");
    EXPECT_EQ(g_EMapIcon[0].sParent[0], "MainMap");
    EXPECT_EQ(g_EMapIcon[0].bChanged[0], 0);
    EXPECT_FALSE(copies.ExitCheck());
    EXPECT_EQ(Save(), Lines{}) << "a second save has nothing to write";
}

TEST_F(SaveServiceTest, AFailedWriteStoresNothingKeepsCopiesAndMarksAndRaisesNoEvent) {
    const ZelmInfo recorderBefore = g_ZelmInfo[1];
    g_BasicDefaultEdit.sSystemName = "Depot";
    g_BasicDefaultEdit.bChanged = -1;
    g_ZelmInfoEdit[1] = ZelmInfo{};
    g_ZelmInfoEdit[1].bChanged = -1;
    g_ScreenLayoutEdit.Form_Console = 3;
    g_ScreenLayoutEdit.bChanged = -1;
    for (UserDataItem& u : g_UserDataEdit) {
        u = UserDataItem{};
        u.bChanged = -1;
    }
    layouts.marked = {Kind::DefaultStart};
    bool deferredRan = false;
    copies.DeferUntilSaved([&] { deferredRan = true; });
    writers.failAt = "SaveUser";

    EXPECT_THAT(Save(),
                ::testing::ElementsAre("Begin", "SaveMyDefault", "SaveMyZelm 1", "DelZelm_AllDate 2 drop",
                                       "SaveScreenLayout", "Save DefaultStart as Anonymous_Freeuser",
                                       "DELUser", "SaveUser", "Rollback", "Layouts rolled back"));
    EXPECT_FALSE(saved);
    EXPECT_FALSE(deferredRan);
    EXPECT_EQ(g_LoginUser, "alice");
    EXPECT_TRUE(g_BasicDefault.sSystemName.empty());
    EXPECT_EQ(g_ZelmInfo[1].sZelm_IP, recorderBefore.sZelm_IP);
    EXPECT_EQ(g_ScreenConsole, 0);
    EXPECT_EQ(g_ScreenLayoutChanged, 0);
    EXPECT_EQ(g_UserData[0].sUser, "alice");
    EXPECT_EQ(g_BasicDefaultEdit.bChanged, -1);
    EXPECT_EQ(g_ZelmInfoEdit[1].bChanged, -1);
    EXPECT_EQ(g_UserDataEdit[0].bChanged, -1);
    EXPECT_TRUE(copies.ExitCheck());

    // Once the database takes the writes the same save goes through, the
    // deferred device step with it.
    writers.failAt.clear();
    Save();
    EXPECT_TRUE(saved);
    EXPECT_TRUE(deferredRan);
    EXPECT_EQ(g_BasicDefault.sSystemName, "Depot");
    EXPECT_FALSE(copies.ExitCheck());
}

TEST_F(SaveServiceTest, ADatabaseThatCannotBeginStoresNothing) {
    g_UserGroupEdit[2].sName = "Night shift";
    g_UserGroupEdit[2].bChanged = -1;
    writers.failAt = "Begin";
    EXPECT_EQ(Save(), (Lines{"Begin", "Layouts rolled back"}));
    EXPECT_FALSE(saved);
    EXPECT_TRUE(g_UserGroup[2].sName.empty());
    EXPECT_EQ(g_UserGroupEdit[2].bChanged, -1);
}

}  // namespace
