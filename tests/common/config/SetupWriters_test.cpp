// The setup program's writers on the real database file: which rows they
// write and leave, and that each writes all or nothing.
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_SnapshotStorage.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/SnapshotStorage.h"
#include "tests/common/config/ConfigDbTest.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using namespace Module_DB_Access;
using testsupport::ConfigDbTest;

namespace {

using Rows = std::vector<std::string>;

// Every row of `table` in table order, its values joined by "|" (NULL as
// "NULL"), or the given columns only.
Rows Dump(const std::string& table, const std::string& columns = "*") {
    // Reads through the shared connection, the one the writers use. Rows are indexed from 0, so
    // the profile with aID 3 is Dump("ListenServer")[2], whereas event group SN 3 is
    // Dump("EventTrigger")[3].
    Rows rows;
    db::RowReader reader(SharedConnection(), "SELECT " + columns + " FROM " + table + " ORDER BY rowid");
    while (reader.Step()) {
        std::string row;
        for (int i = 0; i < reader.ColumnCount(); ++i) {
            const db::Value v = reader.Column(i);
            row += (i == 0 ? "" : "|") + (v.IsNull() ? std::string("NULL") : v.ToText());
        }
        rows.push_back(row);
    }
    return rows;
}

// Recorder slot `slot` with an address and channel slots `channels` with
// addresses and analytics ids 100 * (slot + 1) + channel slot.
void Configure(size_t slot, std::initializer_list<size_t> channels) {
    // The ids are set to -1 first, so a channel left out of the list has none, even if an earlier
    // call gave it one. Configure(1, {4}) makes recorder 2 with channel 5 under id 204, from 100 *
    // 2 + 4. Addresses from earlier calls stay.
    ZelmInfo& z = g_ZelmInfo[slot];
    z.sZelm_IP = "10.0.0." + std::to_string(slot + 1);
    z.lSub_CH_IntelligentID.fill(-1);
    for (const size_t c : channels) {
        z.sSub_CH_IP[c] = "10.0.1." + std::to_string(c + 1);
        z.lSub_CH_IntelligentID[c] = static_cast<int32_t>(100 * (slot + 1) + c);
    }
}

}  // namespace

TEST_F(ConfigDbTest, OnlyMarkedProfilesAndEventGroupsAreWrittenAndTheirMarksStay) {
    // The file named here does not exist, so loading puts the default sound in memory while the
    // row keeps the old path. The save of profile 3 below shows that the replacement then reaches
    // the table.
    Exec("UPDATE ListenServer SET sWarningPath = '/gone/bell.wav' WHERE aID = 3");
    GetListenServer();
    ASSERT_EQ(g_ListenServer[3].sWarningPath, DefaultWarningSound());
    ASSERT_EQ(GetEventSet(), 1);
    // Taken after loading and before the edits, as the measure for the rows that must stay as they
    // were.
    const Rows profiles = Dump("ListenServer");
    const Rows events = Dump("EventTrigger");

    // Profile 1 is edited without its mark: the row must stay equal, and loading again must bring
    // back the stored sender.
    g_ListenServer[1].sMailFrom = "changed but not marked";
    g_ListenServer[2].sMailFrom = "cam@site";
    g_ListenServer[2].sMailPassword = "mail-pw";
    g_ListenServer[2].bChanged = -1;
    g_ListenServer[3].bChanged = -1;  // written as loaded: the default sound
    g_EventTrigger[4].Mail_1 = -1;    // not marked
    // Groups 0 and 8 are the first and last of the nine, so marking them also checks both ends of
    // the writer's range.
    g_EventTrigger[0].EventStart = -1;
    g_EventTrigger[0].warning = 2;
    g_EventTrigger[0].bChanged = -1;
    g_EventTrigger[8].FTP_Video = -1;
    g_EventTrigger[8].bChanged = -1;
    EXPECT_TRUE(SaveMyListenServer());
    EXPECT_TRUE(SaveEventDB());
    // Saving leaves the marks at -1, unlike SetROISet, which sets them back to 0.
    EXPECT_EQ(g_ListenServer[2].bChanged, -1);
    EXPECT_EQ(g_EventTrigger[8].bChanged, -1);

    const Rows profilesAfter = Dump("ListenServer");
    EXPECT_EQ(profilesAfter[0], profiles[0]);
    EXPECT_EQ(Dump("ListenServer", "sWarningPath")[2], DefaultWarningSound());
    EXPECT_EQ(profilesAfter[2].find("/gone/"), std::string::npos);
    EXPECT_EQ(profilesAfter[1].find("mail-pw"), std::string::npos) << "stored in the clear";
    const Rows eventsAfter = Dump("EventTrigger");
    // Groups 1 to 7 are unmarked, group 4 among them with an edit in memory, so their rows must
    // match the earlier dump exactly.
    for (size_t sn = 1; sn < 8; ++sn) EXPECT_EQ(eventsAfter[sn], events[sn]) << sn;

    // Emptied so that the values checked below can come only from the tables. The mail password
    // has to come back in plain form although the row does not show it.
    g_ListenServer = {};
    g_EventTrigger = {};
    GetListenServer();
    GetEventSet();
    EXPECT_EQ(g_ListenServer[1].sMailFrom, "Empty");
    EXPECT_EQ(g_ListenServer[2].sMailFrom, "cam@site");
    EXPECT_EQ(g_ListenServer[2].sMailPassword, "mail-pw");
    EXPECT_EQ(g_EventTrigger[0].EventStart, -1);
    EXPECT_EQ(g_EventTrigger[0].warning, 2);
    EXPECT_EQ(g_EventTrigger[8].FTP_Video, -1);
    EXPECT_EQ(g_EventTrigger[4].Mail_1, 0);
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(ConfigDbTest, SnapshotStoragesAreWrittenByTheirPlaceInTheList) {
    // A row of an earlier list, which the first save must remove rather than keep beside the new
    // ones.
    Insert("EventSnapshotStoragePath", {{"ikey", int16_t{0}}, {"sDrive", "/old"}, {"StoragePath", "/old/p"}});
    const struct {
        std::vector<SnapshotStorageItem> list;
        Rows rows;
    } cases[] = {
        {{{"/data", "/data/p", 5, 0}, {"", "/no/drive", 0, 0}, {"/archive", "/archive/p", 0, 0}},
         {"0|/data|/data/p", "2|/archive|/archive/p"}},
        {{{"", "/a", 0, 0}, {"", "/b", 0, 0}}, {}},
    };
    // A storage without a drive is skipped but still uses up its place, so the first case writes
    // keys 0 and 2 and leaves out 1. In the second case no storage has a drive: the table ends
    // empty, and the call still returns 1.
    for (const auto& c : cases) {
        g_SnapshotStorage = c.list;
        EXPECT_EQ(SetEventSnapshotStorage(), 1);
        EXPECT_EQ(Dump("EventSnapshotStoragePath"), c.rows);
    }
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(ConfigDbTest, MapsAndRegionsAreWrittenWithTheirNumbersAndChannelIds) {
    // The main map alone is one row, as it is.
    g_EMapGroup.assign(1, EMapGroupInfo{});
    g_EMapGroup[0].sName = "MainMap";
    g_EMapGroup[0].dMapX = 0.5;
    g_EMapGroup[0].sMap_Path = "MAP/main.jpg";
    EXPECT_TRUE(SaveEMapGroup());
    EXPECT_EQ(Dump("EMapGroup"), Rows{"0|0|MainMap||0.5|0|0|0|0|MAP/main.jpg"});

    // Icons are numbered from 1; a recorder without an address has none.
    Configure(0, {0});
    // Slot 1 with channel slot 4 is written as recorder 2, channel 5. Its parent name was not set,
    // which gives the empty last column.
    Configure(1, {4});
    // This recorder slot gets a channel address but no address of its own, so no icon row may
    // appear for it.
    g_ZelmInfo[3].sSub_CH_IP[0] = "10.0.4.1";
    g_EMapIcon[0].sParent[0] = "MainMap";
    EXPECT_TRUE(SaveEMapIcon());
    EXPECT_EQ(Dump("EMapIcon", "iZelm, iChannel, sParent"), (Rows{"1|1|MainMap", "2|5|"}));

    // Motion grids: SN is the place in the list plus 1; a negative channel
    // is skipped, channel 0 written.
    Insert("MDROI", {{"SN", int16_t{9}}, {"iZelm", int16_t{9}}});
    // The second grid has channel -1 and is left out, but its place still counts, so the written
    // rows carry SN 1 and 3. The first value of each grid is its mark and is not stored.
    g_MDROI = {{0, 1, 2, 2, 1, 2000, "10"}, {0, 1, -1, 0, 0, 0, ""}, {0, 2, 0, 1, 1, 1000, "1"}};
    g_MDROIEdit.assign(3, MDROIInfo{});
    // Marked so that the loop after the save can see SetROISet take the marks back to 0. The edit
    // list has one item for each grid in g_MDROI.
    for (auto& grid : g_MDROIEdit) grid.bChanged = -1;
    // Cleaning comes before writing: the row with SN 9 belongs to no grid in the list and must not
    // remain among the new ones.
    EXPECT_TRUE(CleanMDROI());
    EXPECT_TRUE(SetROISet());
    EXPECT_EQ(Dump("MDROI"), (Rows{"1|1|2|2|1|2000|10", "3|2|0|1|1|1000|1"}));
    for (const auto& grid : g_MDROIEdit) EXPECT_EQ(grid.bChanged, 0);
    // Only the placeholder: the table is emptied and loads back as it.
    MakePlaceholderList(g_MDROI, g_MDROIEdit);
    EXPECT_TRUE(CleanMDROI());
    EXPECT_TRUE(CleanMDROI()) << "an empty table is no failure";
    EXPECT_TRUE(SetROISet());
    EXPECT_TRUE(Dump("MDROI").empty());
    // Cleared so that the placeholder checked below is made by the load and not left over from
    // MakePlaceholderList.
    g_MDROI.clear();
    Get_NewMD_ROI();
    EXPECT_TRUE(IsPlaceholderList(g_MDROI));

    // Object loss: recorder 2 channel 5 is keyed by slot 1 channel 4's id;
    // channel 0 is no region.
    g_ObjectLossROI = {{0, 2, 5, 1, 352, 240, 1, 2, 3, 4}, {0, 1, 0, 1, 352, 240, 0, 0, 0, 0}};
    // The writer turns recorder 2, channel 5 into slots 1 and 4 and looks up the id 204 there. In
    // the dump the table's column order puts 240 before 352.
    EXPECT_TRUE(CleanEventDB());
    EXPECT_TRUE(SetOBLossROI());
    EXPECT_EQ(Dump("ObjectLossROI"), Rows{"204|1|240|352|1|2|3|4"});

    // A channel whose events are no longer set up loses its settings rows.
    g_ZelmInfoEdit[1].bEventSet[4] = -1;
    // Whether a channel has events set up is taken from g_ZelmInfoEdit, while its id comes from
    // g_ZelmInfo. With the flag at -1 a row for 204 appears, and with 0 the next call removes it
    // from the three settings tables.
    EXPECT_TRUE(SetEventInfo());
    EXPECT_EQ(Dump("ObjectLossSettings", "Channel"), Rows{"204"});
    g_ZelmInfoEdit[1].bEventSet[4] = 0;
    EXPECT_TRUE(SetEventInfo());
    for (const char* table : {"MaliciousAttackSettings", "ObjectLossSettings", "TripwireSettings"})
        EXPECT_TRUE(Dump(table).empty()) << table;
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(ConfigDbTest, AWriterThatFailsPartWayLeavesItsTablesAndMarksAsTheyWere) {
    // One writer and the way to make it fail. source is the writer's name as it appears in the
    // log, setUp gives it something to write, and marksKept checks the change marks for the
    // writers where that matters; the others keep the default that returns true.
    struct Case {
        const char* source;
        std::vector<const char*> tables;  // compared before and after
        const char* trigger;              // "<event> ON <table> [WHEN ...]"
        std::function<void()> setUp;
        std::function<bool()> write;
        std::function<bool()> marksKept = [] { return true; };
    };
    // The cases run in this order on one database and share the global arrays. Each ends with a
    // write that succeeds, so its rows and the recorders it configured are still there for the
    // next. CleanMDROI and CleanEventDB depend on this: their triggers fire for each deleted row,
    // so the tables must not be empty, and the writers listed before them leave a row.
    const Case cases[] = {
        {"SaveMyDefault",
         {"BasicDefault"},
         "UPDATE ON BasicDefault",
         [] {
             GetBasicDefault();
             g_BasicDefault.iHttpPort = 1;
         },
         [] { return SaveMyDefault(); }},
        {"SaveScreenLayout",
         {"ScreenLayout"},
         "UPDATE ON ScreenLayout",
         [] { g_ScreenFullScreen = {2}; },
         [] { return SaveScreenLayout(); }},
        {"SaveMyListenServer",
         {"ListenServer"},
         "UPDATE ON ListenServer WHEN NEW.aID = 3",
         [] {
             // Profile 1 gets past the trigger and just profile 3 is refused. If the table is
             // unchanged afterwards, the update of profile 1 was not kept on its own.
             g_ListenServer[1].sMailFrom = "first@site";
             g_ListenServer[1].bChanged = -1;
             g_ListenServer[3].bChanged = -1;
         },
         [] { return SaveMyListenServer(); }},
        {"SaveEventDB",
         {"EventTrigger"},
         "UPDATE ON EventTrigger WHEN NEW.SN = 8",
         [] {
             // Same pattern: group 0 is accepted and group 8 refused, and neither may show in the
             // table.
             g_EventTrigger[0].EventStart = -1;
             g_EventTrigger[0].bChanged = -1;
             g_EventTrigger[8].bChanged = -1;
         },
         [] { return SaveEventDB(); }},
        {"SetEventSnapshotStorage",
         {"EventSnapshotStoragePath"},
         "INSERT ON EventSnapshotStoragePath",
         [] {
             g_SnapshotStorage = {{"/data", "/data/p", 0, 0}};
         },
         [] { return SetEventSnapshotStorage() == 1; }},
        {"SaveEMapGroup",
         {"EMapGroup"},
         "INSERT ON EMapGroup",
         [] { g_EMapGroup.assign(1, EMapGroupInfo{}); },
         [] { return SaveEMapGroup(); }},
        {"SaveEMapIcon",
         {"EMapIcon"},
         "INSERT ON EMapIcon",
         [] { Configure(0, {0}); },
         [] { return SaveEMapIcon(); }},
        {"SetROISet",
         {"MDROI"},
         "INSERT ON MDROI",
         [] {
             // The channel is 1 and not negative, so the grid is really written and the insert
             // trigger fires. The mark on the edit list has to survive the failure, so that a
             // later save still knows the grid is unsaved.
             g_MDROI = {{0, 1, 1, 1, 1, 1000, "1"}};
             g_MDROIEdit.assign(1, MDROIInfo{});
             g_MDROIEdit[0].bChanged = -1;
         },
         [] { return SetROISet(); },
         [] { return g_MDROIEdit[0].bChanged == -1; }},
        {"CleanMDROI", {"MDROI"}, "DELETE ON MDROI", [] {}, [] { return CleanMDROI(); }},
        {"SetOBLossROI",
         {"ObjectLossROI"},
         "INSERT ON ObjectLossROI",
         [] {
             // The region needs a channel with an id to be written under; without the configured
             // channel there might be no insert to refuse.
             Configure(0, {0});
             g_ObjectLossROI = {{-1, 1, 1, 1, 0, 0, 0, 0, 0, 0}};
         },
         [] { return SetOBLossROI(); },
         [] { return g_ObjectLossROI[0].bChanged == -1; }},
        {"SetTripWireROI",
         {"TripwireLine"},
         "INSERT ON TripwireLine",
         [] {
             Configure(0, {0});
             g_TripwireLine.assign(1, TripwireLineInfo{});
             // Recorder 1, channel 1 is the channel configured just above, slot 0 and channel slot
             // 0.
             g_TripwireLine[0].iZelm = g_TripwireLine[0].iCH = 1;
             g_TripwireLine[0].bChanged = -1;
         },
         [] { return SetTripWireROI(); },
         [] { return g_TripwireLine[0].bChanged == -1; }},
        {"CleanEventDB", {"ObjectLossROI"}, "DELETE ON ObjectLossROI", [] {}, [] { return CleanEventDB(); }},
        {"CleanTripWireROI",
         {"TripwireLine"},
         "DELETE ON TripwireLine",
         [] {},
         [] { return CleanTripWireROI(); }},
        {"SetEventInfo",
         {"MaliciousAttackSettings", "ObjectLossSettings", "TripwireSettings"},
         "INSERT ON TripwireSettings",
         [] {
             // The trigger sits on one of the three settings tables alone. The rows of the other
             // two, including the old ones for channel 9, must be back as well, which shows that
             // the three are written as one unit.
             Configure(0, {0});
             g_ZelmInfoEdit[0].bEventSet[0] = -1;
             g_DetectSetting[0].bChanged[0] = -1;
         },
         [] { return SetEventInfo(); },
         [] { return g_DetectSetting[0].bChanged[0] == -1; }},
        {"SaveGroup",
         {"UserGroup"},
         "UPDATE ON UserGroup WHEN NEW.sName = 'Last'",
         [] {
             // Loads the stored groups first, so that the two edited here sit among real ones. The
             // row named First is accepted and the one named Last refused; the mark of group 2
             // must stay although its own update met no objection.
             LoadGroup();
             g_UserGroup[2].sName = "First";
             g_UserGroup[2].bChanged = -1;
             g_UserGroup[5].sName = "Last";
             g_UserGroup[5].bChanged = -1;
         },
         [] { return SaveGroup(); },
         [] { return g_UserGroup[2].bChanged == -1; }},
        {"DELUser",
         {"UserData", "DefaultStart", "Pattern"},
         "DELETE ON Pattern",
         [] { g_UserData.assign(1, UserDataItem{}); },
         [] { return DELUser(); }},
    };
    // A row in every table a writer replaces, so that its deletion shows.
    Insert("EventSnapshotStoragePath", {{"ikey", int16_t{0}}, {"sDrive", "/old"}});
    Insert("EMapGroup", {{"sName", "old"}});
    Insert("EMapIcon", {{"iZelm", int16_t{9}}});
    Insert("MDROI", {{"SN", int16_t{9}}});
    Insert("ObjectLossROI", {{"Channel", 9}});
    Insert("TripwireLine", {{"Channel", 9}});
    for (const char* table : {"MaliciousAttackSettings", "ObjectLossSettings", "TripwireSettings"})
        Insert(table, {{"Channel", 9}});
    // The DELUser case keeps a user list without ann, so these three rows are the ones to delete.
    // The trigger refuses the deletion from Pattern, and the rows in UserData and DefaultStart
    // must then still be there.
    Insert("UserData", {{"sUser", "ann"}});
    Insert("DefaultStart", {{"sOwner", "ann"}});
    Insert("Pattern", {{"sOwner", "ann"}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string source = std::string("Module_DB_Access - ") + c.source;
        // Runs before the dump, so that the comparison covers the write alone and nothing the
        // preparation does.
        c.setUp();
        std::vector<Rows> before;
        for (const char* table : c.tables) before.push_back(Dump(table));
        // For the ListenServer case this gives "CREATE TRIGGER refuse BEFORE UPDATE ON
        // ListenServer WHEN NEW.aID = 3 BEGIN ...". RAISE(ABORT) makes SQLite undo the refused
        // statement but not the earlier ones of the same transaction, so unchanged tables show
        // that the writer rolls those back itself.
        Exec(std::string("CREATE TRIGGER refuse BEFORE ") + c.trigger +
             " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        // Drops entries made by earlier cases or by the preparation, so that the two counts below
        // concern this write.
        log_.clear();
        EXPECT_FALSE(c.write());
        for (size_t t = 0; t < c.tables.size(); ++t) EXPECT_EQ(Dump(c.tables[t]), before[t]) << c.tables[t];
        EXPECT_TRUE(c.marksKept());
        EXPECT_EQ(LogCount(source), 1u);
        // Together with the count above: one failure gives one entry, under the writer's own name,
        // and no inner step logs a second one.
        EXPECT_EQ(LogCount(), 1u);
        // Has to go before the next case, which creates a trigger of the same name, and before the
        // repeated write below.
        Exec("DROP TRIGGER refuse");
        // The same data now goes through, so the refusal was the cause of the failure, and the
        // failed attempt left nothing behind, such as an open transaction, that would block a
        // further write.
        EXPECT_TRUE(c.write()) << "without the trigger";
    }
}
