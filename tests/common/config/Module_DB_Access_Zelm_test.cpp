#include "common/config/Module_DB_Access_Zelm.h"

#include "common/config/InstallSecrets.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/runtime/VornControl.h"
#include "platform/secret/SecretBox.h"
#include "tests/common/config/ConfigDbTest.h"

using namespace Module_DB_Access;
using Columns = std::vector<std::pair<std::string, db::Value>>;

namespace {

constexpr const char* kZelmLogSource = "Module_DB_Access - GetZelmEx";

class ZelmTest : public testsupport::ConfigDbTest {
protected:
    // One channel row of recorder `zelm`; `extra` adds or overrides columns.
    void AddChannel(db::Value zelm, db::Value channel, Columns extra = {}, const char* type = "Zelm",
                    int16_t maxChannel = 16) {
        Columns row = {
            {"iZelm_Num", zelm},       {"iSub_Channel", channel},        {"sZelm_Name", "NVR"},
            {"sZelm_IP", "10.0.0.1"},  {"iZelm_Maxchannel", maxChannel}, {"sZelm_DeviceType", type},
            {"sSub_CH_IP", "10.0.1.1"}};
        for (auto& [name, value] : extra) {
            auto it = std::find_if(row.begin(), row.end(), [&](const auto& c) { return c.first == name; });
            if (it != row.end())
                it->second = value;
            else
                row.emplace_back(name, value);
        }
        Insert("Zelm", row);
    }
};

}  // namespace

TEST_F(ZelmTest, AnEmptyTableLeavesEveryRecordEmptyAndResetsTheSessionTable) {
    g_MyVornControl.assign(3, VornControlItem{});
    g_MyVornControl[0].iZelmIndex = 4;
    GetZelmEx();
    ASSERT_EQ(g_MyVornControl.size(), 1u);
    EXPECT_EQ(g_MyVornControl[0].iZelmIndex, -1);
    EXPECT_EQ(g_MyVornControl[0].iServiceID, -1);
    ASSERT_EQ(g_MyVornControl[0].SyncChannelList.size(), 1u);
    EXPECT_EQ(g_MyVornControl[0].SyncChannelList[0].iChannel, -1);
    ASSERT_EQ(g_MyVornControl[0].ChCmdList.size(), 1u);
    EXPECT_EQ(g_MyVornControl[0].ChCmdList[0].iChannel, -1);
    for (const auto& z : g_ZelmInfo) EXPECT_TRUE(z.sZelm_IP.empty());
    EXPECT_EQ(g_HighestZelmNum, 0);
    EXPECT_EQ(g_MaxZelmChannels, 0);
    EXPECT_FALSE(SharedRecordset().IsOpen());
    EXPECT_EQ(LogCount(), 0u);
    EXPECT_TRUE(CheckInitialRun());
}

TEST_F(ZelmTest, AMissingTableIsLoggedAndLoadsNothing) {
    g_MyVornControl.assign(2, VornControlItem{});
    Exec("DROP TABLE Zelm");
    GetZelmEx();
    EXPECT_EQ(LogCount("Module_DB_Access - OpenRecset"), 1u);
    EXPECT_EQ(LogCount(kZelmLogSource), 0u);
    EXPECT_EQ(g_MyVornControl.size(), 2u) << "the session table is reset only with a table to load";
    EXPECT_EQ(g_HighestZelmNum, 0);
    EXPECT_TRUE(CheckInitialRun());
}

TEST_F(ZelmTest, RowsFillTheirRecorderAndChannelSlots) {
    AddChannel(int16_t{3}, int16_t{1},
               {{"sSub_CH_Name", "Door"},
                {"iPower", int16_t{5}},
                {"bSub_CH_PTZ", -1},
                {"lSub_CH_IntelligentID", int32_t{70000}},
                {"iCH_GOP", 2.5},
                {"sCH_Onvif_H264_Resolution", "1920x1080"},
                {"sSub_CH_PTZCap", nullptr}});
    AddChannel(int16_t{3}, int16_t{20}, {{"sZelm_Name", "Last wins"}});  // beyond the channel count
    AddChannel(int16_t{7}, int16_t{2}, {}, "Zelm", 4);
    GetZelmEx();
    EXPECT_EQ(LogCount(), 0u);
    const auto& z = g_ZelmInfo[2];
    EXPECT_EQ(z.iZelm_Num, 3);
    EXPECT_EQ(z.iZelmId, 3);
    EXPECT_EQ(z.sZelm_Name, "Last wins");
    EXPECT_EQ(z.sSub_CH_Name[0], "Door");
    EXPECT_EQ(z.iPower[0], 5);
    EXPECT_EQ(z.bSub_CH_PTZ[0], -1);
    EXPECT_EQ(z.lSub_CH_IntelligentID[0], 70000);
    EXPECT_EQ(z.iCH_GOP[0], 2) << "halves round to even";
    EXPECT_EQ(z.sCH_Onvif_H264_Resolution[0], "1920x1080");
    EXPECT_EQ(z.sSub_CH_IP[19], "10.0.1.1");
    EXPECT_EQ(z.iSub_Channel[19], 20);
    EXPECT_EQ(g_ZelmInfo[6].sSub_CH_IP[1], "10.0.1.1");
    for (int r : {0, 1, 3, 4, 5, 7, 15})
        EXPECT_TRUE(g_ZelmInfo[static_cast<size_t>(r)].sZelm_IP.empty()) << r;
    EXPECT_EQ(g_HighestZelmNum, 7);
    EXPECT_EQ(g_MaxZelmChannels, 16);
    EXPECT_FALSE(CheckInitialRun());
}

TEST_F(ZelmTest, RowsWithoutAValidRecorderWriteNothingAndBadChannelsOnlyTheirRecorder) {
    AddChannel(int16_t{17}, int16_t{1});
    AddChannel(nullptr, int16_t{1});
    AddChannel(int16_t{2}, int16_t{65}, {{"sZelm_Name", "Kept"}, {"sSub_CH_Name", "Lost"}});
    GetZelmEx();
    for (size_t r = 0; r < g_ZelmInfo.size(); ++r) {
        if (r == 1) continue;
        EXPECT_TRUE(g_ZelmInfo[r].sZelm_IP.empty()) << r;
        EXPECT_EQ(g_ZelmInfo[r].iZelmId, 0) << r;
    }
    EXPECT_EQ(g_ZelmInfo[1].sZelm_Name, "Kept");
    for (const auto& name : g_ZelmInfo[1].sSub_CH_Name) EXPECT_TRUE(name.empty());
    EXPECT_GT(LogCount(kZelmLogSource), 40u) << "each attempt is logged";
}

TEST_F(ZelmTest, NullsAndOutOfRangeValuesAreLoggedAndLeaveTheField) {
    AddChannel(int16_t{1}, int16_t{1},
               {{"iSub_CH_Brand", int64_t{40000}},
                {"bEventSet", nullptr},
                {"iSub_CH_HttpPort", "eighty"},
                {"sSub_CH_UserName", nullptr}});
    GetZelmEx();
    EXPECT_EQ(g_ZelmInfo[0].iSub_CH_Brand[0], 0);
    EXPECT_EQ(g_ZelmInfo[0].bEventSet[0], 0);
    EXPECT_EQ(g_ZelmInfo[0].iSub_CH_HttpPort[0], 0);
    EXPECT_EQ(g_ZelmInfo[0].sSub_CH_IP[0], "10.0.1.1") << "loading goes on";
    EXPECT_EQ(LogCount(kZelmLogSource), 3u) << "a null text is no failure";
}

TEST_F(ZelmTest, PresetTextsGiveNumberNameAndPicture) {
    Columns presets = {{"sSub_CH_Preset1", ""},
                       {"sSub_CH_Preset2", "7"},
                       {"sSub_CH_Preset3", "12"},
                       {"sSub_CH_Preset4", "123"},
                       {"sSub_CH_Preset5", "5,Gate,door.jpg"},
                       {"sSub_CH_Preset6", "5,Gate"},
                       {"sSub_CH_Preset7", nullptr},
                       {"sSub_CH_Preset8", "x,Name,pic.jpg,extra"}};
    AddChannel(int16_t{1}, int16_t{1}, presets);
    GetZelmEx();
    const auto& p = g_ZelmInfo[0].Preset[0];
    const int16_t numbers[8] = {1, 2, 3, 123, 5, 5, 7, 0};
    for (size_t k = 0; k < 8; ++k) EXPECT_EQ(p.iPresetNo[k], numbers[k]) << k;
    EXPECT_EQ(p.sPresetName[3], "");
    EXPECT_EQ(p.sPresetName[4], "Gate");
    EXPECT_EQ(p.sPresetPicture[4], "door.jpg");
    EXPECT_EQ(p.sPresetName[5], "Gate");
    EXPECT_EQ(p.sPresetPicture[5], "");
    EXPECT_EQ(p.sPresetName[7], "Name");
    EXPECT_EQ(p.sPresetPicture[7], "pic.jpg");
    // "123": two missing parts; "5,Gate": one; "x,...": the number
    EXPECT_EQ(LogCount(kZelmLogSource), 4u);
}

TEST_F(ZelmTest, PresetsAreHeldOnlyForChannelsWithRowsAndCopiesHoldTheirOwn) {
    AddChannel(int16_t{1}, int16_t{1}, {{"sSub_CH_Preset1", "5,Gate,door.jpg"}});
    AddChannel(int16_t{1}, int16_t{3});
    GetZelmEx();
    const ZelmInfo& z = g_ZelmInfo[0];
    for (size_t c = 0; c < size_t(kMaxChannel); ++c) EXPECT_EQ(z.Preset.Made(c), c == 0 || c == 2) << c;
    for (size_t r = 1; r < g_ZelmInfo.size(); ++r) EXPECT_FALSE(g_ZelmInfo[r].Preset.Made(0)) << r;
    // A slot never made reads as a channel without presets.
    EXPECT_EQ(z.Preset[1].sPresetName[0], "");
    EXPECT_EQ(z.Preset[1].iPresetNo[0], 0);

    ZelmInfo copy = z;
    copy.Preset[0].sPresetName[0] = "Yard";
    copy.Preset[5].sPresetName[0] = "Dock";
    EXPECT_EQ(z.Preset[0].sPresetName[0], "Gate");
    EXPECT_FALSE(z.Preset.Made(5));
    ZelmInfo again;
    again = copy;
    EXPECT_EQ(again.Preset[0].sPresetName[0], "Yard");
    EXPECT_EQ(again.Preset[5].sPresetName[0], "Dock");
    EXPECT_EQ(again.Preset[0].sPresetPicture[0], "door.jpg");
}

TEST_F(ZelmTest, PasswordsAreStoredProtectedAndLegacyPlainValuesStillLoad) {
    const auto stored = InstallSecrets::ProtectSecret("rec0rder!");
    EXPECT_EQ(stored.find("rec0rder"), std::string::npos);
    AddChannel(int16_t{1}, int16_t{1}, {{"sZelm_Password", stored}, {"sSub_CH_Password", "plain-cam"}});
    GetZelmEx();
    EXPECT_EQ(g_ZelmInfo[0].sZelm_Password, "rec0rder!");
    EXPECT_EQ(g_ZelmInfo[0].sSub_CH_Password[0], "plain-cam");
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(ZelmTest, APasswordThatDoesNotOpenIsLoggedWithoutItself) {
    AddChannel(int16_t{1}, int16_t{1}, {{"sZelm_Password", std::string(secret::kProtectedMarker) + "AAAA"}});
    GetZelmEx();
    EXPECT_EQ(g_ZelmInfo[0].sZelm_Password, "");
    ASSERT_EQ(LogCount(kZelmLogSource), 1u);
    EXPECT_EQ(log_[0].second.find("AAAA"), std::string::npos);
}

TEST_F(ZelmTest, OnlyTheExactVornDeviceTypesReadTheVornColumns) {
    struct Case {
        const char* type;
        bool vorn;
    };
    const Case cases[] = {{"CaddowVorn", true},   {"Zelm740", true},  {"caddowvorn", false},
                          {"CaddowVorn ", false}, {"Zelm300", false}, {"Zelm", false}};
    int16_t number = 1;
    for (const auto& c : cases) {
        AddChannel(number++, int16_t{1},
                   {{"iSub_CH_VideoIDCount", int16_t{3}}, {"sCH_Vorn_LensMode", "Fisheye"}}, c.type);
    }
    GetZelmEx();
    for (size_t r = 0; r < std::size(cases); ++r) {
        EXPECT_EQ(g_ZelmInfo[r].iSub_CH_VideoIDCount[0], cases[r].vorn ? 3 : 0) << cases[r].type;
        EXPECT_EQ(g_VornInfo[r].sCH_Vorn_LensMode[0], cases[r].vorn ? "Fisheye" : "") << cases[r].type;
    }
}

TEST_F(ZelmTest, CheckInitialRunLooksOnlyBelowEachChannelCount) {
    AddChannel(int16_t{1}, int16_t{5}, {}, "Zelm", 0);
    GetZelmEx();
    EXPECT_TRUE(CheckInitialRun());
    g_ZelmInfo[0].iZelm_Maxchannel = 5;
    EXPECT_FALSE(CheckInitialRun());
    g_ZelmInfo[0].iZelm_Maxchannel = 100;  // beyond the slots: an error ends the test with false
    g_ZelmInfo[0].sSub_CH_IP[4].clear();
    EXPECT_FALSE(CheckInitialRun());
    EXPECT_EQ(LogCount("Module_DB_Access - CheckInitialRun"), 1u);
}

TEST_F(ZelmTest, FishEyeListsAreParsedForChannelsThatHaveOne) {
    AddChannel(int16_t{1}, int16_t{1}, {{"sSub_CH_MD_FishEyeModeList", "Panorama:4,0,3;Quad:2,1,0"}});
    AddChannel(int16_t{1}, int16_t{2}, {{"sSub_CH_MD_FishEyeModeList", nullptr}});
    GetZelmEx();
    const auto& list = g_ZelmInfo[0].FishEyeModeList[0];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].sModeName, "Panorama");
    EXPECT_EQ(list[0].bModeBit1, -1);
    EXPECT_EQ(list[1].iModeNum2, 1);
    EXPECT_TRUE(g_ZelmInfo[0].FishEyeModeList[1].empty());
}
