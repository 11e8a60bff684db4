// The recorder table writer against the real database file: which channels
// get rows, which rows carry the Vorn family's columns, the stored texts of
// streams, bounds and presets, and what GetZelmEx reads back.
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/StateReset.h"
#include "tests/common/config/ConfigDbTest.h"

#include <string>
#include <vector>

using namespace Module_DB_Access;

namespace {

constexpr const char* kSaveSource = "Module_DB_Access - SaveMyZelm";

class ZelmSaveTest : public testsupport::ConfigDbTest {
protected:
    // Recorder slot `slot` with `channels` channel slots, each with an address.
    static ZelmInfo& Recorder(int slot, const std::string& type, int16_t channels) {
        ZelmInfo& z = g_ZelmInfo[static_cast<size_t>(slot)];
        z.iZelm_Num = static_cast<int16_t>(slot + 1);
        z.iZelmId = 99;  // not what the loader gives back
        z.sZelm_Name = "Lobby";
        z.sZelm_IP = "10.0.0." + std::to_string(slot + 1);
        z.iZelm_HttpPort = 8080;
        z.sZelm_UserName = "admin";
        z.sZelm_Password = "nvr-Secret-7";
        z.sZelm_DeviceType = type;
        z.iZelm_Maxchannel = channels;
        z.iZelm_TimeZoneNum = -5;
        z.bZelm_CEventSupport = -1;
        for (int c = 0; c < channels; ++c) {
            const auto k = static_cast<size_t>(c);
            z.iSub_Channel[k] = static_cast<int16_t>(c + 1);
            z.iSub_ChannelID[k] = static_cast<int16_t>(c + 1);
            z.sSub_CH_IP[k] = "10.0.1." + std::to_string(c + 1);
            z.sSub_CH_Name[k] = "cam " + std::to_string(c + 1);
            z.sSub_CH_Password[k] = "cam-Secret-" + std::to_string(c + 1);
            z.iSub_CH_VideoIDCount[k] = 3;
            g_VornInfo[static_cast<size_t>(slot)].sCH_Vorn_Mac[k] =
                "00:11:22:33:44:0" + std::to_string(c % 10);
        }
        return z;
    }

    // One stored text (or "NULL") per row of recorder `number`, in channel order.
    std::vector<std::string> Stored(int number, const std::string& column) {
        db::Recordset rs;
        rs.OpenQuery(SharedConnection(),
                     "SELECT " + column + " AS v FROM Zelm WHERE iZelm_Num = ? ORDER BY iSub_Channel",
                     {db::Value(static_cast<int16_t>(number))});
        std::vector<std::string> values;
        for (int32_t i = 0; i < rs.RecordCount(); ++i) {
            rs.MoveTo(i);
            values.push_back(rs.Field("v").IsNull() ? "NULL" : rs.Field("v").ToText());
        }
        return values;
    }

    static void Reload() {
        StateReset::Renew(g_ZelmInfo);
        StateReset::Renew(g_VornInfo);
        GetZelmEx();
    }
};

}  // namespace

TEST_F(ZelmSaveTest, OnlyTheTwoVornTypesExactlyGetTheVornColumns) {
    const struct {
        const char* type;
        bool vorn;
    } cases[] = {
        {"Zelm740", true}, {"CaddowVorn", true}, {"Zelm", false}, {"Zelm300", false}, {"zelm740", false}};
    int slot = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Recorder(slot, c.type, 2);
        ASSERT_TRUE(SaveMyZelm(static_cast<int16_t>(slot)));
        const std::vector<std::string> mac = Stored(slot + 1, "sCH_Vorn_Mac");
        const std::vector<std::string> list = Stored(slot + 1, "sCH_Vorn_FPSUpper");
        const std::vector<std::string> count = Stored(slot + 1, "iSub_CH_VideoIDCount");
        if (c.vorn) {
            EXPECT_EQ(mac, (std::vector<std::string>{"00:11:22:33:44:00", "00:11:22:33:44:01"}));
            EXPECT_EQ(list, (std::vector<std::string>{";;", ";;"}));
            EXPECT_EQ(count, (std::vector<std::string>{"3", "3"}));
        } else {
            EXPECT_EQ(mac, (std::vector<std::string>{"NULL", "NULL"})) << "the table's default";
            EXPECT_EQ(list, (std::vector<std::string>{"NULL", "NULL"}));
            EXPECT_EQ(count, (std::vector<std::string>{"0", "0"}));
        }
        ++slot;
    }
    Reload();
    for (int s = 0; s < slot; ++s) {
        SCOPED_TRACE(cases[s].type);
        EXPECT_EQ(g_ZelmInfo[static_cast<size_t>(s)].iSub_CH_VideoIDCount[1], cases[s].vorn ? 3 : 0);
        EXPECT_EQ(g_VornInfo[static_cast<size_t>(s)].sCH_Vorn_Mac[1],
                  cases[s].vorn ? "00:11:22:33:44:01" : "");
    }
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(ZelmSaveTest, ChannelsWithoutAnAddressOrBeyondTheCountGetNoRow) {
    Insert("Zelm", {{"iZelm_Num", int16_t(4)}, {"iSub_Channel", int16_t(30)}, {"sSub_CH_IP", "10.9.9.9"}});
    ZelmInfo& z = Recorder(3, "Zelm", 16);
    z.sSub_CH_IP[2].clear();  // channel 3: named, with a preset, but no address
    z.Preset[2].sPresetName[0] = "Door";
    z.sSub_CH_IP[6].clear();
    z.sSub_CH_IP[19] = "10.0.1.20";  // channel 20, past the count
    ASSERT_TRUE(SaveMyZelm(3));
    std::vector<std::string> channels;
    for (int n = 1; n <= 16; ++n)
        if (n != 3 && n != 7) channels.push_back(std::to_string(n));
    EXPECT_EQ(Stored(4, "iSub_Channel"), channels) << "the old channel 30 is gone too";
    // Every row repeats the recorder's own columns.
    db::Recordset rs;
    rs.OpenQuery(
        SharedConnection(),
        "SELECT count(*) AS n FROM (SELECT DISTINCT iZelm_Num, sZelm_Name, sZelm_IP, iZelm_HttpPort, "
        "iZelm_VideoPort, sZelm_UserName, iZelm_Maxchannel, sZelm_DeviceType, bZelm_N_EventSupport, "
        "iZelmId, iZelm_SummerTime, iZelm_TimeZoneNum, bZelm_CEventSupport FROM Zelm WHERE iZelm_Num = 4)");
    EXPECT_EQ(rs.Field("n").ToInt32(), 1);

    // A removed recorder loses every row and gets none.
    StateReset::Renew(g_ZelmInfo[3]);
    ASSERT_TRUE(SaveMyZelm(3));
    EXPECT_TRUE(Stored(4, "iSub_Channel").empty());
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(ZelmSaveTest, StreamBoundAndPresetTextsAreStoredByteForByteAndReadBack) {
    ZelmInfo& z = Recorder(1, "CaddowVorn", 1);
    VornStreamInfo& s = g_VornInfo[1].Stream[0];
    s.sResolution = {"A", "B", "C"};
    s.bGOPCap = {-1, 0, -1};
    s.iFrameRate = {30, -1, 0};
    s.FPS[0].Upper = {30, 25, 15};
    s.FPS[1].Upper = {15};
    s.BPS[2].Lower = {64};
    ChannelPresetInfo& p = z.Preset[0];
    p.iPresetNo = {5, 3, 3, 4, 5, 6, 7, 8};
    p.sPresetName[0] = "Door";
    p.sPresetPicture[1] = "lost.jpg";  // no name: the number alone is stored
    p.sPresetName[2] = "Gate";
    p.sPresetPicture[2] = "gate.jpg";
    ASSERT_TRUE(SaveMyZelm(1));

    const std::pair<const char*, const char*> texts[] = {
        {"sCH_Vorn_Resolution", "A;B;C"},
        {"sCH_Vorn_FMT", ";;"},
        {"sCH_Vorn_GOPCap", "True;False;True"},
        {"sCH_Vorn_RateControlCap", "False;False;False"},
        {"sCH_Vorn_FrameRate", "30;-1;0"},
        {"sCH_Vorn_FPSUpper", "30,25,15;15;"},
        {"sCH_Vorn_FPSLower", ";;"},
        {"sCH_Vorn_BPSLower", ";;64"},
        {"sSub_CH_Preset1", "5,Door,"},
        {"sSub_CH_Preset2", "3"},
        {"sSub_CH_Preset3", "3,Gate,gate.jpg"},
        {"sSub_CH_Preset8", "8"},
    };
    for (const auto& [column, text] : texts)
        EXPECT_EQ(Stored(2, column), std::vector<std::string>{text}) << column;

    // What was saved, kept apart from the table that Reload fills anew.
    const VornStreamInfo saved = s;
    Reload();
    const ZelmInfo& back = g_ZelmInfo[1];
    EXPECT_EQ(back.iZelmId, 2) << "the recorder number, not the stored id";
    EXPECT_EQ(back.sZelm_Password, "nvr-Secret-7");
    EXPECT_EQ(back.sSub_CH_Password[0], "cam-Secret-1");
    EXPECT_EQ(back.iZelm_TimeZoneNum, -5);
    EXPECT_EQ(back.bZelm_CEventSupport, -1);
    EXPECT_EQ(back.Preset[0].iPresetNo, (std::array<int16_t, 8>{5, 2, 3, 4, 5, 6, 7, 8}))
        << "an unnamed preset reads back as its position";
    EXPECT_EQ(back.Preset[0].sPresetName[0], "Door");
    EXPECT_EQ(back.Preset[0].sPresetPicture[0], "");
    EXPECT_EQ(back.Preset[0].sPresetPicture[2], "gate.jpg");
    const VornStreamInfo& b = g_VornInfo[1].Stream[0];
    EXPECT_EQ(b.sResolution, saved.sResolution);
    EXPECT_EQ(b.bGOPCap, saved.bGOPCap);
    EXPECT_EQ(b.iFrameRate, saved.iFrameRate);
    EXPECT_EQ(b.FPS[0].Upper, saved.FPS[0].Upper);
    EXPECT_EQ(b.FPS[1].Upper, saved.FPS[1].Upper);
    EXPECT_TRUE(b.FPS[2].Upper.empty());
    EXPECT_EQ(b.BPS[2].Lower, saved.BPS[2].Lower);
    EXPECT_EQ(LogCount(), 0u) << "what the writer stores reads back without a complaint";
}

// The rows of one recorder are made in the storage of the rows saved
// before them: what they hold is their own all the same. A wider Vorn
// recorder with long texts and named presets is saved first, then a plain
// one with three channels, short texts and unnamed presets.
TEST_F(ZelmSaveTest, ARecordersRowsHoldOnlyItsOwnValuesAfterAWiderRecordersRows) {
    ZelmInfo& wide = Recorder(0, "CaddowVorn", 16);
    for (std::size_t c = 0; c < 16; ++c) {
        wide.sSub_CH_Name[c] = std::string(40, 'w') + std::to_string(c);
        wide.Preset[c].sPresetName[0] = "Door of the long hall";
        wide.Preset[c].sPresetPicture[0] = "door-of-the-long-hall.jpg";
        g_VornInfo[0].Stream[c].sResolution = {"1920x1080", "1280x720", "640x480"};
    }
    ASSERT_TRUE(SaveMyZelm(0));
    ZelmInfo& narrow = Recorder(1, "Zelm", 3);
    narrow.sZelm_Name = "Gate";
    for (std::size_t c = 0; c < 3; ++c) narrow.sSub_CH_Name[c] = "n" + std::to_string(c);
    ASSERT_TRUE(SaveMyZelm(1));

    const ColumnValues fresh = ZelmRowValues(narrow, 1, g_VornInfo[1]);
    for (const auto& [column, value] : fresh) {
        const std::vector<std::string> stored = Stored(2, column);
        ASSERT_EQ(stored.size(), 3u) << column;
        const std::string name(column);
        if (name == "sZelm_Password" || name == "sSub_CH_Password") continue;  // fresh nonces each time
        EXPECT_EQ(stored[1], value.IsNull() ? "NULL" : value.ToText()) << column;
    }
    EXPECT_EQ(Stored(2, "sCH_Vorn_Resolution"), (std::vector<std::string>{"NULL", "NULL", "NULL"}));
    // The number alone: nothing of the wide recorder's named preset stays.
    EXPECT_EQ(Stored(2, "sSub_CH_Preset1"), (std::vector<std::string>{"0", "0", "0"}));
    Reload();
    EXPECT_EQ(g_ZelmInfo[1].sSub_CH_Password[2], "cam-Secret-3");
    EXPECT_EQ(g_ZelmInfo[1].sSub_CH_Name[2], "n2");
    EXPECT_EQ(g_ZelmInfo[0].sSub_CH_Name[15], std::string(40, 'w') + "15");
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(ZelmSaveTest, ACountAbove64StoresTheFirst64AndIsLoggedOnce) {
    Recorder(0, "Zelm", 64);
    g_ZelmInfo[0].iZelm_Maxchannel = 70;
    EXPECT_TRUE(SaveMyZelm(0));
    EXPECT_EQ(Stored(1, "iSub_Channel").size(), 64u);
    EXPECT_EQ(LogCount(kSaveSource), 1u);
    EXPECT_EQ(LogCount(), 1u);
    EXPECT_FALSE(SaveMyZelm(16));
    EXPECT_FALSE(SaveMyZelm(-1));
    EXPECT_EQ(LogCount(kSaveSource), 3u);
}

TEST_F(ZelmSaveTest, NoPasswordIsStoredInTheClear) {
    Recorder(0, "Zelm740", 4);
    ASSERT_TRUE(SaveMyZelm(0));
    db::Recordset rs;
    rs.OpenQuery(SharedConnection(),
                 "SELECT count(*) AS n FROM Zelm WHERE sZelm_Password IS NULL OR sSub_CH_Password IS NULL "
                 "OR instr(sZelm_Password, 'Secret') > 0 OR instr(sSub_CH_Password, 'Secret') > 0");
    EXPECT_EQ(rs.Field("n").ToInt32(), 0);
    EXPECT_EQ(Stored(1, "iSub_Channel").size(), 4u);
}

// A failure inside the caller's transaction undoes only the recorder's
// change: its old rows stay and the caller's other writes still commit.
TEST_F(ZelmSaveTest, AFailureInsideTheCallersTransactionKeepsTheOldRows) {
    Recorder(2, "Zelm", 4);
    ASSERT_TRUE(SaveMyZelm(2));
    Recorder(2, "Zelm", 6);
    g_ZelmInfo[2].sZelm_Name = "Renamed";
    Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON Zelm WHEN NEW.iSub_Channel = 5 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    {
        Transaction save;
        EXPECT_FALSE(SaveMyZelmWithin(2));
        InsertRow("SystemLog", {{"Description", "saved"}});
        save.Commit();
    }
    EXPECT_EQ(Stored(3, "iSub_Channel"), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(Stored(3, "sZelm_Name"), std::vector<std::string>(4, "Lobby"));
    db::Recordset rs;
    rs.OpenQuery(SharedConnection(), "SELECT count(*) AS n FROM SystemLog WHERE Description = 'saved'");
    EXPECT_EQ(rs.Field("n").ToInt32(), 1);
    EXPECT_FALSE(SaveMyZelm(2)) << "alone, the same";
    EXPECT_EQ(Stored(3, "sZelm_Name"), std::vector<std::string>(4, "Lobby"));
    EXPECT_EQ(LogCount(kSaveSource), 2u);
}
