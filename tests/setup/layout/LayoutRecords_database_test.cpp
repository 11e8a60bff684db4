// The login user's layout records on the real database file: loaded at
// start, cleaned after recorder 2 is removed, and stored by the setup's
// save in its one transaction: every row of that user's patterns, start-up
// record, wall and window sequences without recorder 2, the rows of other
// users and the unreadable row as they were. Leaving without saving, or a
// save whose layout write fails, leaves every table as it was.
#include "setup/layout/LayoutRecords.h"

#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_FullscreenSEQ.h"
#include "common/config/Module_DB_Access_Pattern.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "setup/shell/SaveService.h"
#include "setup/shell/SaveWriters.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/setup/shell/SaveFakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace DB = Module_DB_Access;
using savetest::Column;
using savetest::DumpDatabase;
using Strings = std::vector<std::string>;

// One user's stored layouts: patterns Lobby, Dock (only recorder 2's
// channels) and Yard; a start-up record and a wall naming them; window 0's
// sequences by channel and by recorder, window 1's by pattern.
void StoreLayouts(const std::string& user) {
    // Set first, because the start-up record and wall calls below are given no user name, unlike
    // the pattern and sequence calls. The globals are left filled with this user's records, so the
    // user stored last is the one whose saved copies the tests see.
    g_LoginUser = user;
    // 64 and 65 are channels of recorder 2, while 0, 1 and 2 belong to recorder 1 and -1 is an
    // empty place. When recorder 2 goes, Lobby loses one channel, Dock loses both of its channels
    // and Yard loses none.
    g_PatternInfo = {
        {user, 1, 4, "0,65,-1,1", "Lobby"}, {user, 2, 4, "64,65,-1,-1", "Dock"}, {user, 3, 4, "1,2", "Yard"}};
    ASSERT_TRUE(DB::SaveMyPattern(user));
    g_DefaultStart = DB::NewDefaultStart();
    g_DefaultStart.sStartPatternName = "Dock";
    g_DefaultStart.iSEQMode = 2;
    g_DefaultStart.sSEQPatternList = "Lobby,Dock,Yard";
    g_DefaultStart.sSEQZelmList = "1,2";
    g_DefaultStart.FullScreenOpen = {1, 1};
    // One number per full-screen window. Removing recorder 2 empties both sequences of window 0,
    // and its 1 is then expected as 0; window 1's pattern sequence survives, and its 3 stays.
    g_DefaultStart.FullScreenSEQ = {1, 3};
    ASSERT_TRUE(DB::SaveDefaultStart());
    g_VideoWallInfo = {DB::DefaultVideoWall(0)};
    g_VideoWallInfo[0].sDS_Pattern = "Dock";
    g_VideoWallInfo[0].iDS_FixDisplayMode = 1;
    g_VideoWallInfo[0].sSEQPatternList = "Lobby,Dock,Yard";
    ASSERT_TRUE(DB::SaveVideoWall(0, 0, -1));
    FullscreenSEQInfo sequence = DB::DefaultFullscreenSEQ(user, 0);
    // Without recorder 2 just 1\1 is left of this list, and just 1 of the recorder list below.
    // Both are expected to be stored empty: a sequence left with a single entry is cleared, not
    // kept.
    sequence.ChannelList = "1\\1,2\\2,2\\3";
    ASSERT_EQ(DB::SaveFullscreenSEQByCH(user, sequence), 1);
    sequence.NVRList = "1,2";
    ASSERT_EQ(DB::SaveFullscreenSEQByNVR(user, sequence), 1);
    sequence = DB::DefaultFullscreenSEQ(user, 1);
    // Pattern numbers, not names: 2 is Dock and falls out, then Yard moves from 3 to 2, so the
    // list ends as 1,2 and not as 1,3.
    sequence.PatternList = "1,2,3";
    ASSERT_EQ(DB::SaveFullscreenSEQByPattern(user, sequence), 1);
}

// gtest builds a new fixture object for each test, but the g_ records are globals that outlive it,
// so SetUp writes the ones the tests rely on each time.
class LayoutRecordsTest : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        g_MonitorCount = 2;
        g_ScreenFullScreen = {1, 2};
        g_ScreenVideoWall = {2};
        savetest::Configure(0);
        savetest::Configure(1);
        ASSERT_TRUE(DB::SaveMyZelm(0));
        ASSERT_TRUE(DB::SaveMyZelm(1));
        StoreLayouts("bob");
        // Stored second so that ann is the login user, and the globals hold ann's records, when
        // Load runs. The rows of bob are there to show that a save leaves other users alone.
        StoreLayouts("ann");
        // Window 1's sequence by recorder has a row that cannot be read.
        Insert("FullscreenSEQByNVR", {{"ID", int16_t{1}},
                                      {"UserName", "ann"},
                                      {"FullscreenID", int16_t{1}},
                                      {"DurationTime", nullptr},
                                      {"NVRList", "2,3"}});
        // The account list has to name ann before InitialSetValue prepares the working copies. The
        // working list decides who owns the saved layouts: once its one account is blanked, the
        // last test finds them under the built-in user.
        g_UserData.assign(1, UserDataItem{});
        g_UserData[0].sUser = "ann";
        WorkingCopies::InitialSetValue();
        copies.layouts = &records;
        // Dumped before Load, so a later comparison with it also shows that loading writes nothing
        // to the file.
        stored = DumpDatabase();
        records.Load();
    }

    // Recorder 2 (slot 1) as removing it leaves the working table.
    static void RemoveRecorder2() {
        // A blank record with its changed mark set; saving it takes recorder 2's rows out of the
        // Zelm table. Only the working table changes here, and the layouts follow when the test
        // calls AfterRecorderRemoved, which therefore comes second.
        ZelmInfo& z = g_ZelmInfoEdit[1];
        z = ZelmInfo{};
        z.bChanged = -1;
        for (size_t c = 0; c < z.iSub_Channel.size(); ++c) z.iSub_Channel[c] = static_cast<int16_t>(c + 1);
    }

    // `columns` of the rows of `user` in `table`, the window sequences by window.
    static Strings Rows(const std::string& table, const std::string& columns, const std::string& user) {
        const bool sequence = table.rfind("FullscreenSEQ", 0) == 0;
        const std::string owner = table == "VideoWall" ? "sLoginUser" : sequence ? "UserName" : "sOwner";
        return Column("SELECT " + columns + " FROM " + table + " WHERE " + owner + " = '" + user +
                      "' ORDER BY " + (sequence ? "FullscreenID" : "rowid"));
    }
    // Every layout row of `user`.
    static Strings Layouts(const std::string& user) {
        Strings rows;
        // In SQL a NULL operand makes the whole || result NULL. DurationTime, NULL in the
        // unreadable row, is not among these columns, so that row still shows up with its window
        // and list.
        for (const auto& [table, columns] : std::vector<std::pair<std::string, std::string>>{
                 {"Pattern", "iID || ' ' || sName || ' ' || sCHSequence"},
                 {"DefaultStart",
                  "sStartPatternName || '|' || sSEQPatternList || '|' || sSEQZelmList || '|' || iSEQMode || "
                  "'|' || "
                  "sForm_FullScreen"},
                 {"VideoWall",
                  "sDS_Pattern || '|' || sSEQPatternList || '|' || iSplit || '|' || iDS_FixDisplayMode"},
                 {"FullscreenSEQByChannel", "FullscreenID || ':' || ChannelList"},
                 {"FullscreenSEQByNVR", "FullscreenID || ':' || NVRList"},
                 {"FullscreenSEQPattern", "FullscreenID || ':' || PatternList"}}) {
            for (const std::string& row : Rows(table, columns, user)) rows.push_back(table + " " + row);
        }
        return rows;
    }

    std::string stored;
    LayoutRecords records;
    WorkingCopies copies;
    DatabaseSaveWriters writers;
    // Members are initialised in the order they are declared, so copies and writers have to stay
    // above the service built from them.
    SaveService save{copies, writers};
};

}  // namespace

TEST_F(LayoutRecordsTest, ARemovedRecorderSavedLeavesNoTraceInTheUsersLayoutsAndTouchesNoOneElses) {
    EXPECT_FALSE(copies.ExitCheck()) << "loaded, nothing changed";
    const Strings bob = Layouts("bob");
    RemoveRecorder2();
    records.AfterRecorderRemoved();
    EXPECT_TRUE(copies.ExitCheck());
    ASSERT_TRUE(save.SaveCheck());
    EXPECT_FALSE(copies.ExitCheck());

    // Lobby goes from 0,65,-1,1 to 0,-1,-1,1: a lost channel leaves its place empty and the others
    // do not move up. Dock has no channel left and is dropped, Yard takes number 2, and the
    // start-up record and the wall lose Dock both as their pattern and in their lists.
    EXPECT_THAT(Layouts("ann"),
                ::testing::ElementsAre("Pattern 1 Lobby 0,-1,-1,1", "Pattern 2 Yard 1,2",
                                       "DefaultStart |Lobby,Yard||2|1:0,1:3", "VideoWall |Lobby,Yard|9|1",
                                       "FullscreenSEQByChannel 0:", "FullscreenSEQByNVR 0:",
                                       "FullscreenSEQByNVR 1:2,3", "FullscreenSEQPattern 1:1,2"))
        << "emptied rows are kept; window 1 had no sequence by channel; its unreadable row stays";
    EXPECT_EQ(Layouts("bob"), bob);
    EXPECT_EQ(Column("SELECT DISTINCT iZelm_Num FROM Zelm"), Strings{"1"});

    // What was saved is what a new start loads.
    LayoutRecords again;
    again.Load();
    EXPECT_EQ(again.edit.patterns.size(), 2u);
    EXPECT_EQ(again.edit.defaultStart.sSEQPatternList, "Lobby,Yard");
    EXPECT_EQ(again.edit.fullscreens[1][LayoutCleanup::kByPattern].info.PatternList, "1,2");
}

TEST_F(LayoutRecordsTest, LeavingWithoutSavingLeavesEveryTableAsItWas) {
    RemoveRecorder2();
    records.AfterRecorderRemoved();
    EXPECT_TRUE(copies.ExitCheck());
    // No SaveCheck has run, so the removal exists only in the working records; the globals checked
    // next are the saved copies and still name Dock.
    EXPECT_EQ(DumpDatabase(), stored);
    EXPECT_EQ(g_PatternInfo.size(), 3u) << "the saved copies are untouched too";
    EXPECT_EQ(g_DefaultStart.sStartPatternName, "Dock");
}

TEST_F(LayoutRecordsTest, AFailedLayoutWriteStoresNothingAndKeepsTheEditsForTheNextSave) {
    RemoveRecorder2();
    records.AfterRecorderRemoved();
    // RAISE(ABORT) undoes only the refused insert and keeps the transaction open, so rows written
    // earlier in it vanish only if the save rolls back. The save reaches the trigger because
    // window 1's pattern sequence changes from 1,2,3 to 1,2.
    Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON FullscreenSEQPattern BEGIN SELECT RAISE(ABORT, 'disk full'); "
        "END");
    // Taken with the trigger in place, so the trigger itself cannot count as a difference.
    const std::string before = DumpDatabase();
    EXPECT_FALSE(save.SaveCheck());
    EXPECT_EQ(DumpDatabase(), before) << "recorder, patterns, start-up record, wall: none written";
    EXPECT_EQ(g_PatternInfo.size(), 3u);
    EXPECT_EQ(g_DefaultStart.sStartPatternName, "Dock");
    EXPECT_EQ(g_VideoWallInfo[0].sDS_Pattern, "Dock");
    EXPECT_TRUE(copies.ExitCheck());
    EXPECT_THAT(appPath_.LogText(), ::testing::HasSubstr("SaveFullscreenSEQByPattern failed"));

    Exec("DROP TRIGGER refuse");
    // No edit is made between the two saves: this one succeeds only with what the failed one kept.
    ASSERT_TRUE(save.SaveCheck());
    EXPECT_EQ(Rows("FullscreenSEQPattern", "PatternList", "ann"), Strings{"1,2"});
    EXPECT_EQ(Rows("Pattern", "sName", "ann"), (Strings{"Lobby", "Yard"}));
    EXPECT_FALSE(copies.ExitCheck());
}

TEST_F(LayoutRecordsTest, ChangedChannelsOfAKeptRecorderLeaveTheRecorderSequences) {
    // A stale recorder number that only the removal's step would prune.
    records.edit.defaultStart.sSEQZelmList = "1,2,5";
    // Index 1 of the first recorder is channel 1 in the patterns. It becomes -1 where it stood, so
    // 0,65,-1,1 turns into 0,65,-1,-1 and 1,2 into -1,2; 65 stays because recorder 2 is still
    // there.
    g_ZelmInfoEdit[0].sSub_CH_IP[1].clear();
    g_ZelmInfoEdit[0].bChanged = -1;
    records.AfterChannelsChanged();
    EXPECT_EQ(records.edit.defaultStart.sSEQZelmList, "1,2,5");
    EXPECT_EQ(records.edit.patterns[0].sCHSequence, "0,65,-1,-1");
    EXPECT_EQ(records.edit.patterns[2].sCHSequence, "-1,2");
}

TEST_F(LayoutRecordsTest, WithEveryAccountGoneTheLayoutsMoveToTheBuiltInUser) {
    // The fixture fills the account list in memory only; this row gives the save a stored account
    // to delete.
    Insert("UserData", {{"sUser", "ann"}, {"sPSWD", ""}, {"bEnable", int16_t{1}}, {"iGroup", int16_t{0}}});
    g_UserDataEdit[0] = UserDataItem{};
    g_UserDataEdit[0].bChanged = -1;
    RemoveRecorder2();
    records.AfterRecorderRemoved();
    ASSERT_TRUE(save.SaveCheck());
    // The same rows as ann had after the first test's save, except window 1's sequence by
    // recorder: that row could not be read, so it is not carried over to the new owner.
    EXPECT_THAT(Layouts(DB::kAnonymousUser),
                ::testing::ElementsAre(
                    "Pattern 1 Lobby 0,-1,-1,1", "Pattern 2 Yard 1,2", "DefaultStart |Lobby,Yard||2|1:0,1:3",
                    "VideoWall |Lobby,Yard|9|1",
                    "FullscreenSEQByChannel 0:", "FullscreenSEQByNVR 0:", "FullscreenSEQPattern 1:1,2"));
    EXPECT_EQ(Rows("Pattern", "sName", "ann"), Strings{}) << "gone with the account";
}
