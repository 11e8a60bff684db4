#include "common/config/Module_DB_Access_Vorn.h"

#include "tests/common/config/ConfigDbTest.h"

using namespace Module_DB_Access;
using Columns = std::vector<std::pair<std::string, db::Value>>;

namespace {

constexpr const char* kVornLogSource = "Module_DB_Access - GetZelmEx";

class VornTest : public testsupport::ConfigDbTest {
protected:
    const VornStreamInfo& LoadStream(Columns vornColumns, const char* type = "CaddowVorn") {
        Columns row = {{"iZelm_Num", int16_t{2}},
                       {"iSub_Channel", int16_t{3}},
                       {"sZelm_IP", "10.0.0.2"},
                       {"sZelm_DeviceType", type},
                       {"sSub_CH_IP", "10.0.1.3"}};
        row.insert(row.end(), vornColumns.begin(), vornColumns.end());
        Insert("Zelm", row);
        GetZelmEx();
        return g_VornInfo[1].Stream[2];
    }
};

std::vector<int16_t> L(std::initializer_list<int16_t> items) {
    return items;
}

}  // namespace

TEST_F(VornTest, PerStreamColumnsFillTheThreeStreamsInOrder) {
    const auto& s = LoadStream({{"sCH_Vorn_Resolution", "1280x720;640x480;320x240"},
                                {"sCH_Vorn_GOPCap", "True;False;True"},
                                {"sCH_Vorn_FrameRate", "30;15;5;99"},
                                {"sCH_Vorn_RateControl", "CBR;VBR;"},
                                {"bCH_Vorn_ABS", -1},
                                {"lCH_Vorn_RTPSPort", int32_t{554}},
                                {"sCH_Vorn_LensMode", "Fisheye"}});
    EXPECT_EQ(s.sResolution, (PerStream<std::string>{"1280x720", "640x480", "320x240"}));
    EXPECT_EQ(s.bGOPCap, (PerStream<int16_t>{-1, 0, -1}));
    EXPECT_EQ(s.iFrameRate, (PerStream<int16_t>{30, 15, 5}));
    EXPECT_EQ(s.sRateControl, (PerStream<std::string>{"CBR", "VBR", ""}));
    EXPECT_EQ(g_VornInfo[1].bCH_Vorn_ABS[2], -1);
    EXPECT_EQ(g_VornInfo[1].lCH_Vorn_RTPSPort[2], 554);
    EXPECT_EQ(g_VornInfo[1].sCH_Vorn_LensMode[2], "Fisheye");
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(VornTest, ShortOrBadStreamPartsAreLoggedAndLeaveTheirStream) {
    const auto& s = LoadStream({{"sCH_Vorn_Quality", "50;x"},
                                {"sCH_Vorn_RateControlCap", "True;Maybe;0"},
                                {"sCH_Vorn_FMT", ""},
                                {"iCH_Vorn_SyncPreset", nullptr}});
    EXPECT_EQ(s.iQuality, (PerStream<int16_t>{50, 0, 0}));
    EXPECT_EQ(s.bRateControlCap, (PerStream<int16_t>{-1, 0, 0}));
    EXPECT_EQ(s.sFMT, (PerStream<std::string>{"", "", ""}));
    // "x", the missing third part, "Maybe", the null sync preset
    EXPECT_EQ(LogCount(kVornLogSource), 4u);
}

TEST_F(VornTest, ListColumnsGiveOneListPerStream) {
    const auto& s = LoadStream({{"sCH_Vorn_FPSUpper", "30,30,25;15;5,1"},
                                {"sCH_Vorn_FPSLower", "1,1;;1"},
                                {"sCH_Vorn_BPSUpper", "2048;1024;512"},
                                {"sCH_Vorn_BPSLower", ""}});
    EXPECT_EQ(s.FPS[0].Upper, L({30, 30, 25}));
    EXPECT_EQ(s.FPS[1].Upper, L({15}));
    EXPECT_EQ(s.FPS[2].Upper, L({5, 1}));
    EXPECT_EQ(s.FPS[0].Lower, L({1, 1}));
    EXPECT_TRUE(s.FPS[1].Lower.empty());
    EXPECT_EQ(s.FPS[2].Lower, L({1}));
    EXPECT_EQ(s.BPS[0].Upper, L({2048}));
    EXPECT_EQ(s.BPS[2].Upper, L({512}));
    for (const auto& b : s.BPS) EXPECT_TRUE(b.Lower.empty());
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(VornTest, BadListItemsAreZeroAndAnEmptyPartIsAStreamWithoutBounds) {
    const auto& s = LoadStream({{"sCH_Vorn_FPSUpper", "30,x,25;;5"}, {"sCH_Vorn_BPSLower", "1;2"}});
    EXPECT_EQ(s.FPS[0].Upper, L({30, 0, 25}));
    EXPECT_TRUE(s.FPS[1].Upper.empty());
    EXPECT_EQ(s.FPS[2].Upper, L({5}));
    EXPECT_EQ(s.BPS[1].Lower, L({2}));
    EXPECT_TRUE(s.BPS[2].Lower.empty());
    // "x", the missing third BPS part
    EXPECT_EQ(LogCount(kVornLogSource), 2u);
}

TEST_F(VornTest, APlainFamilyRecorderLeavesItsVornRecordEmpty) {
    const auto& s =
        LoadStream({{"sCH_Vorn_Resolution", "a;b;c"}, {"iSub_CH_VideoIDCount", int16_t{2}}}, "Zelm300");
    EXPECT_EQ(s.sResolution[0], "");
    EXPECT_EQ(g_ZelmInfo[1].iSub_CH_VideoIDCount[2], 0);
}

TEST(FishEyeModeListPaser, ParsesItemsAndLogsWhatIsMissing) {
    std::vector<std::pair<std::string, std::string>> log;
    SetLogObserver([&](const std::string& source, const std::string& d) { log.emplace_back(source, d); });
    std::vector<FishEyeModeItem> list;
    for (const char* untouched : {"", "Q", "   ", " Q "}) {
        FishEyeModeListPaser(list, untouched);
        EXPECT_TRUE(list.empty()) << untouched;
    }
    FishEyeModeListPaser(list, "Quad:4,0,7");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].sModeName, "Quad");
    EXPECT_EQ(list[0].iModeNum1, 4);
    EXPECT_EQ(list[0].iModeNum2, 0);
    EXPECT_EQ(list[0].bModeBit0 + list[0].bModeBit1 + list[0].bModeBit2, -3);
    EXPECT_EQ(list[0].bModeBit3, 0);
    EXPECT_EQ(list[0].bModeBit12, 0);

    FishEyeModeListPaser(list, " All :1,2,-1;None:1,2,8192");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].sModeName, " All ");
    EXPECT_EQ(list[0].bModeBit12, -1);
    EXPECT_EQ(list[0].bModeBit7, -1);
    EXPECT_EQ(list[1].bModeBit12, 0);
    EXPECT_EQ(list[1].bModeBit0, 0);
    EXPECT_TRUE(log.empty());

    FishEyeModeListPaser(list, "A:1,2,3;B:4,5,6;");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].iModeNum1, 4);
    EXPECT_EQ(list[2].sModeName, "");
    EXPECT_EQ(list[2].iModeNum1, 0);
    EXPECT_EQ(log.size(), 1u);

    log.clear();
    FishEyeModeListPaser(list, "NoColon;Short:1;Big:1,99999,3");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].sModeName, "NoColon");
    EXPECT_EQ(list[1].iModeNum1, 1);
    EXPECT_EQ(list[2].iModeNum2, 0);
    EXPECT_EQ(list[2].bModeBit0, -1);
    // the missing piece; two missing numbers; the overflow
    EXPECT_EQ(log.size(), 4u);
    for (const auto& line : log) EXPECT_EQ(line.first, "Module_DB_Access - FishEyeModeListPaser");
    SetLogObserver({});
}
