// The writers built on the column tables store what their loaders read back,
// through the real database file.
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/StateReset.h"
#include "tests/common/config/ConfigDbTest.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Module_DB_Access;
using testsupport::ConfigDbTest;

TEST_F(ConfigDbTest, AListenServerProfileWrittenReadsBackWithItsPasswordsProtected) {
    const auto wave = appPath_.path() / "bell.wav";
    std::ofstream(wave) << "RIFF";
    ListenServerInfo info;
    info.sMailFrom = "cam@site";
    info.lMailPort = 587;
    info.sMailPassword = "mail-pw";
    info.sFTPPassword = "ftp-pw";
    info.sAlertPassword = "alert-pw";
    info.iAlertPort = 6000;
    info.sWaringName = "Bell";
    info.sWarningPath = wave.string();
    SaveListenServer(2, info);
    GetListenServer();
    const ListenServerInfo& back = g_ListenServer[2];
    EXPECT_EQ(back.sMailFrom, "cam@site");
    EXPECT_EQ(back.lMailPort, 587);
    EXPECT_EQ(back.sMailPassword, "mail-pw");
    EXPECT_EQ(back.sFTPPassword, "ftp-pw");
    EXPECT_EQ(back.sAlertPassword, "alert-pw");
    EXPECT_EQ(back.iAlertPort, 6000);
    EXPECT_EQ(back.sWaringName, "Bell");
    EXPECT_EQ(back.sWarningPath, wave.string());
    EXPECT_EQ(g_ListenServer[1].sMailFrom, "Empty") << "the other profiles keep their rows";
    OpenQuery("SELECT sMailPassword FROM ListenServer WHERE aID = 2");
    EXPECT_NE(SharedRecordset().Field("sMailPassword").ToText(), "mail-pw") << "stored in the clear";
    SharedRecordset().Close();
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(ConfigDbTest, AnEventTriggerEntryWrittenReadsBack) {
    EventTriggerInfo entry;
    entry.ID = "S9";
    entry.sGroup = "Disk Full";
    entry.EventStart = -1;
    entry.Mail_2 = -1;
    entry.FTP_Video = -1;
    entry.Alert_3 = -1;
    entry.warning = 3;
    SaveEventSet(4, entry);
    GetEventSet();
    const EventTriggerInfo& back = g_EventTrigger[4];
    EXPECT_EQ(back.ID, "S9");
    EXPECT_EQ(back.sGroup, "Disk Full");
    EXPECT_EQ(back.EventStart, -1);
    EXPECT_EQ(back.Mail_1, 0);
    EXPECT_EQ(back.Mail_2, -1);
    EXPECT_EQ(back.FTP_Video, -1);
    EXPECT_EQ(back.Alert_3, -1);
    EXPECT_EQ(back.warning, 3);
    EXPECT_EQ(g_EventTrigger[0].ID, "S1");
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(ConfigDbTest, MotionGridsWrittenReadBackInTheirRowOrder) {
    MDROIInfo first{0, 1, 2, 32, 24, 2000, std::string(768, '1')};
    MDROIInfo second{0, 3, 4, 4, 2, 5, "0101"};
    SaveMD_ROI(1, first);
    SaveMD_ROI(2, second);
    second.iMD_Sen = 7;
    SaveMD_ROI(2, second);  // the same row again: changed, not added
    Get_NewMD_ROI();
    ASSERT_EQ(g_MDROI.size(), 2u);
    EXPECT_EQ(g_MDROI[0].iZelm, 1);
    EXPECT_EQ(g_MDROI[0].iCH, 2);
    EXPECT_EQ(g_MDROI[0].sROI, std::string(768, '1'));
    EXPECT_EQ(g_MDROI[1].iCol, 4);
    EXPECT_EQ(g_MDROI[1].iMD_Sen, 7);
    EXPECT_EQ(g_MDROI[1].sROI, "0101");
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(ConfigDbTest, ARecorderChannelWrittenReadsBackWithItsPresetsAndVornStreams) {
    auto z = std::make_unique<ZelmInfo>();
    auto vorn = std::make_unique<VornInfo>();
    const size_t c = 2;
    z->iZelmId = 2;
    z->iZelm_Num = 2;
    z->sZelm_IP = "10.0.0.2";
    z->sZelm_Password = "nvr-pw";
    z->sZelm_DeviceType = "CaddowVorn";
    z->iZelm_Maxchannel = 4;
    z->iSub_Channel[c] = 3;
    z->sSub_CH_IP[c] = "10.0.1.3";
    z->sSub_CH_Password[c] = "cam-pw";
    z->bSub_CH_PTZ[c] = -1;
    z->iCH_FPS[c] = 25;
    z->sCH_Onvif_H264_Resolution[c] = "1920x1080";
    z->iSub_CH_VideoIDCount[c] = 2;
    z->Preset[c].iPresetNo = {1, 7, 3, 4, 5, 6, 7, 8};
    z->Preset[c].sPresetName[1] = "Door";
    z->Preset[c].sPresetPicture[1] = "door.jpg";
    VornStreamInfo& s = vorn->Stream[c];
    s.sResolution = {"1280x720", "640x480", "320x240"};
    s.bGOPCap = {-1, 0, -1};
    s.iFrameRate = {30, 15, 5};
    s.FPS[0].Upper = {30, 25};
    s.FPS[1].Upper = {15};
    s.FPS[2].Upper = {5};
    vorn->sCH_Vorn_Mac[c] = "00:11:22:33:44:55";
    InsertRow("Zelm", ZelmRowValues(*z, static_cast<int>(c), *vorn));
    GetZelmEx();
    const ZelmInfo& back = g_ZelmInfo[1];
    EXPECT_EQ(back.sZelm_IP, "10.0.0.2");
    EXPECT_EQ(back.sZelm_Password, "nvr-pw");
    EXPECT_EQ(back.sSub_CH_IP[c], "10.0.1.3");
    EXPECT_EQ(back.sSub_CH_Password[c], "cam-pw");
    EXPECT_EQ(back.bSub_CH_PTZ[c], -1);
    EXPECT_EQ(back.iCH_FPS[c], 25);
    EXPECT_EQ(back.sCH_Onvif_H264_Resolution[c], "1920x1080");
    EXPECT_EQ(back.iSub_CH_VideoIDCount[c], 2);
    EXPECT_EQ(back.Preset[c].iPresetNo, (std::array<int16_t, 8>{1, 7, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(back.Preset[c].sPresetName[1], "Door");
    EXPECT_EQ(back.Preset[c].sPresetPicture[1], "door.jpg");
    const VornStreamInfo& sb = g_VornInfo[1].Stream[c];
    EXPECT_EQ(sb.sResolution, s.sResolution);
    EXPECT_EQ(sb.bGOPCap, s.bGOPCap);
    EXPECT_EQ(sb.iFrameRate, s.iFrameRate);
    EXPECT_EQ(sb.FPS[0].Upper, s.FPS[0].Upper);
    EXPECT_EQ(sb.FPS[2].Upper, s.FPS[2].Upper);
    EXPECT_TRUE(sb.BPS[0].Lower.empty());
    EXPECT_EQ(g_VornInfo[1].sCH_Vorn_Mac[c], "00:11:22:33:44:55");
    OpenQuery("SELECT sSub_CH_Password FROM Zelm");
    EXPECT_NE(SharedRecordset().Field("sSub_CH_Password").ToText(), "cam-pw") << "stored in the clear";
    SharedRecordset().Close();
    EXPECT_EQ(LogCount(), 0u);
}

namespace {

// The channels of `slot` stored in Zelm, in row order.
std::vector<int64_t> StoredChannels(int recorder) {
    std::vector<int64_t> channels;
    OpenQuery("SELECT iSub_Channel FROM Zelm WHERE iZelm_Num = ? ORDER BY rowid", {recorder});
    auto& rs = SharedRecordset();
    for (int32_t i = 0; i < rs.RecordCount(); ++i) {
        rs.MoveTo(i);
        channels.push_back(rs.Field("iSub_Channel").Integer());
    }
    rs.Close();
    return channels;
}

void AddChannel(ZelmInfo& z, size_t c, const std::string& ip) {
    z.iSub_Channel[c] = static_cast<int16_t>(c + 1);
    z.sSub_CH_IP[c] = ip;
    z.sSub_CH_Name[c] = "cam " + std::to_string(c + 1);
    z.sSub_CH_Password[c] = "cam-pw-" + std::to_string(c + 1);
}

}  // namespace

TEST_F(ConfigDbTest, ARecorderSavedReplacesItsRowsByItsConfiguredChannels) {
    // Recorder 1 (another slot) and an old channel 9 of recorder 2.
    auto other = std::make_unique<ZelmInfo>();
    other->iZelm_Num = 1;
    other->sZelm_IP = "10.0.0.1";
    AddChannel(*other, 0, "10.0.1.1");
    auto noVorn = std::make_unique<VornInfo>();
    InsertRow("Zelm", ZelmRowValues(*other, 0, *noVorn));
    auto old = std::make_unique<ZelmInfo>();
    old->iZelm_Num = 2;
    old->sZelm_IP = "10.0.0.2";
    AddChannel(*old, 8, "10.0.9.9");
    InsertRow("Zelm", ZelmRowValues(*old, 8, *noVorn));

    ZelmInfo& z = g_ZelmInfo[1];
    z.iZelm_Num = 2;
    z.sZelm_Name = "Lobby";
    z.sZelm_IP = "10.0.0.2";
    z.sZelm_Password = "nvr-pw";
    z.sZelm_DeviceType = "Zelm740";
    z.iZelm_Maxchannel = 4;
    AddChannel(z, 0, "10.0.1.1");
    AddChannel(z, 2, "10.0.1.3");
    z.sSub_CH_Name[1] = "named but without an address";
    AddChannel(z, 5, "10.0.1.6");  // past the channel count
    z.iSub_CH_VideoIDCount[2] = 3;
    g_VornInfo[1].sCH_Vorn_Model[2] = "V-2000";
    SaveMyZelm(1);
    EXPECT_EQ(StoredChannels(2), (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(StoredChannels(1), (std::vector<int64_t>{1})) << "another recorder keeps its rows";

    StateReset::Renew(g_ZelmInfo);
    StateReset::Renew(g_VornInfo);
    GetZelmEx();
    const ZelmInfo& back = g_ZelmInfo[1];
    EXPECT_EQ(back.sZelm_Name, "Lobby");
    EXPECT_EQ(back.sZelm_Password, "nvr-pw");
    EXPECT_EQ(back.iZelmId, 2);
    EXPECT_EQ(back.sSub_CH_Name[2], "cam 3");
    EXPECT_EQ(back.sSub_CH_Password[2], "cam-pw-3");
    EXPECT_EQ(back.iSub_CH_VideoIDCount[2], 3);
    EXPECT_EQ(g_VornInfo[1].sCH_Vorn_Model[2], "V-2000");
    EXPECT_TRUE(back.sSub_CH_Name[1].empty());
    EXPECT_TRUE(back.sSub_CH_IP[8].empty()) << "the old channel 9 is gone";
    EXPECT_EQ(LogCount(), 0u);

    // A removed recorder loses every row; a slot that does not exist is logged.
    StateReset::Renew(g_ZelmInfo[1]);
    SaveMyZelm(1);
    EXPECT_TRUE(StoredChannels(2).empty());
    SaveMyZelm(16);
    EXPECT_EQ(LogCount("Module_DB_Access - SaveMyZelm"), 1u);
    EXPECT_EQ(StoredChannels(1), (std::vector<int64_t>{1}));
}

TEST_F(ConfigDbTest, SystemSettingsWrittenReadBackIntoTheRowTheyCameFrom) {
    Exec("UPDATE BasicDefault SET sBrand = NULL, sSystemName = ''");
    Insert("BasicDefault", {{"sBrand", "Other"}, {"sDBVer", "1.0.0.32"}, {"iHttpPort", 81}});
    ASSERT_EQ(GetBasicDefault(), 1);
    EXPECT_EQ(g_BasicDefault.sBrand, "");
    g_BasicDefault.iLanguage = 3;
    g_BasicDefault.iHttpPort = 8080;
    g_BasicDefault.bStartup = -1;
    g_BasicDefault.lReserveSpace = 4096;
    g_BasicDefault.iVideoWallStyle = 2;
    g_BasicDefault.iResolutionSum = 7;  // never written
    g_BasicDefault.sCpu = "x86";
    EXPECT_TRUE(SaveMyDefault());
    g_BasicDefault = {};
    ASSERT_EQ(GetBasicDefault(), 1);
    EXPECT_EQ(g_BasicDefault.iLanguage, 3);
    EXPECT_EQ(g_BasicDefault.iHttpPort, 8080);
    EXPECT_EQ(g_BasicDefault.bStartup, -1);
    EXPECT_EQ(g_BasicDefault.lReserveSpace, 4096);
    EXPECT_EQ(g_BasicDefault.iVideoWallStyle, 2);
    EXPECT_EQ(g_BasicDefault.iResolutionSum, 0);
    EXPECT_EQ(g_BasicDefault.sCpu, "x86");
    EXPECT_EQ(g_BasicDefault.sSystemName, Module_Log::kAppTitle) << "the name the loader put in";
    OpenQuery("SELECT iHttpPort FROM BasicDefault WHERE sBrand = 'Other'");
    EXPECT_EQ(SharedRecordset().Field("iHttpPort").Integer(), 81) << "another row";
    SharedRecordset().Close();

    EXPECT_EQ(LogCount(), 0u);

    // A brand no row has changes nothing, and the settings are not stored.
    g_BasicDefault.sBrand = "Nobody";
    g_BasicDefault.iHttpPort = 1;
    EXPECT_FALSE(SaveMyDefault());
    GetBasicDefault();
    EXPECT_EQ(g_BasicDefault.iHttpPort, 8080);
    EXPECT_EQ(LogCount("Module_DB_Access - SaveMyDefault"), 1u);
}

TEST_F(ConfigDbTest, TheScreenLayoutWrittenReadsBackOnTheSameMonitors) {
    g_MonitorCount = 3;
    g_ScreenMainViewer = 2;
    g_ScreenEventMonitor = 3;
    g_ScreenEMapView = 1;
    g_ScreenPlayBack = 2;
    g_ScreenConsole = 3;
    g_ScreenFullScreen = {2, 1, 3};
    g_ScreenVideoWall = {3, -1};
    SaveScreenLayout();
    OpenQuery("SELECT Form_FullScreen, Form_VideoWall FROM ScreenLayout");
    EXPECT_EQ(SharedRecordset().Field("Form_FullScreen").ToText(), "2,1,3");
    EXPECT_EQ(SharedRecordset().Field("Form_VideoWall").ToText(), "3,-1");
    SharedRecordset().Close();
    g_ScreenMainViewer = g_ScreenEventMonitor = g_ScreenPlayBack = g_ScreenConsole = 0;
    g_ScreenFullScreen.clear();
    g_ScreenVideoWall.clear();
    GetScreenLayout();
    EXPECT_EQ(g_ScreenMainViewer, 2);
    EXPECT_EQ(g_ScreenEventMonitor, 3);
    EXPECT_EQ(g_ScreenPlayBack, 2);
    EXPECT_EQ(g_ScreenConsole, 3);
    EXPECT_EQ(g_ScreenFullScreen, (std::vector<int16_t>{2, 1, 3}));
    EXPECT_EQ(g_ScreenVideoWall, (std::vector<int16_t>{3, -1}));
    EXPECT_EQ(g_ScreenLayoutChanged, 0);
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(ConfigDbTest, UsersWrittenTwiceAreStoredOnceAndGetTheirStartRows) {
    g_LoginUser = "ann";
    Insert("DefaultStart", {{"sOwner", "ann"}, {"iStartSplit", int16_t{4}}});
    g_UserData.assign(3, UserDataItem{});
    g_UserData[0].sUser = "ann";
    g_UserData[0].sPSWD = MakeUserPassword("ann-pw");
    g_UserData[0].bEnable = -1;
    g_UserData[0].sEmail = {"ann@site", "ann@home"};
    g_UserData[0].iGroup = 0;
    g_UserData[2].sUser = "bob";
    g_UserData[2].sPSWD = MakeUserPassword("bob-pw");
    g_UserData[2].sPhoto = "bob.jpg";
    g_UserData[2].iGroup = 3;
    SaveUser();
    SaveUser();
    ASSERT_EQ(GetUser(), 2);
    EXPECT_EQ(g_UserData[0].sUser, "ann");
    EXPECT_EQ(g_UserData[0].bEnable, -1);
    EXPECT_EQ(g_UserData[0].sEmail[1], "ann@home");
    EXPECT_EQ(g_UserData[1].sUser, "bob");
    EXPECT_EQ(g_UserData[1].sPhoto, "bob.jpg");
    EXPECT_EQ(g_UserData[1].iGroup, 3);
    EXPECT_EQ(FindLoginUser("bob", "bob-pw"), 1);
    OpenQuery("SELECT sPSWD FROM UserData WHERE sUser = 'bob'");
    EXPECT_NE(SharedRecordset().Field("sPSWD").ToText(), "bob-pw") << "stored in the clear";
    OpenQuery("SELECT sOwner, iStartSplit FROM DefaultStart ORDER BY rowid");
    auto& rs = SharedRecordset();
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.Field("iStartSplit").Integer(), 4) << "an existing start row is kept";
    rs.MoveTo(1);
    EXPECT_EQ(rs.Field("sOwner").ToText(), "bob");
    rs.Close();
    g_LoginUser = "bob";
    GetDefaultStart();
    EXPECT_EQ(g_DefaultStart.iStartSplit, 16);
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(ConfigDbTest, OnlyMarkedGroupsAreWrittenEachIntoItsOwnRow) {
    ASSERT_EQ(LoadGroup(), 1);
    g_UserGroup[3].sName = "Guards";
    g_UserGroup[3].iID = 42;  // not a stored value
    g_UserGroup[3].iPower = 5;
    g_UserGroup[3].bRecordEn = 0;
    g_UserGroup[3].bSetupConfigEn = -1;
    g_UserGroup[3].bChanged = -1;
    g_UserGroup[4].sName = "not marked";
    SaveGroup();
    EXPECT_EQ(g_UserGroup[3].bChanged, 0);
    ASSERT_EQ(LoadGroup(), 1);
    EXPECT_EQ(g_UserGroup[3].sName, "Guards");
    EXPECT_EQ(g_UserGroup[3].iID, 3);
    EXPECT_EQ(g_UserGroup[3].iPower, 5);
    EXPECT_EQ(g_UserGroup[3].bRecordEn, 0);
    EXPECT_EQ(g_UserGroup[3].bSetupConfigEn, -1);
    EXPECT_EQ(g_UserGroup[4].sName, "Group 4");
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(ConfigDbTest, EMapsWrittenReadBackAndOnlyConfiguredChannelsGetIcons) {
    Insert("EMapGroup", {{"sName", "stale"}, {"iMap_Type", int16_t{1}}});
    g_EMapGroup.assign(2, EMapGroupInfo{});
    g_EMapGroup[0].sName = "MainMap";
    g_EMapGroup[0].sMap_Path = "main.jpg";
    g_EMapGroup[1].iMap_Type = 2;
    g_EMapGroup[1].iMap_ID = 3;
    g_EMapGroup[1].sName = "Recorder 3";
    g_EMapGroup[1].sParent = "MainMap";
    g_EMapGroup[1].dMapX = 0.25;
    g_EMapGroup[1].dSMapY = 0.875;
    g_EMapGroup[1].iInfo_Position = 2;
    g_EMapGroup[1].sMap_Path = "r3.jpg";
    SaveEMapGroup();
    g_EMapGroup.clear();
    ASSERT_TRUE(GetEMapGroup());
    ASSERT_EQ(g_EMapGroup.size(), 2u);
    EXPECT_EQ(g_EMapGroup[0].sMap_Path, "main.jpg");
    EXPECT_EQ(g_EMapGroup[1].sName, "Recorder 3");
    EXPECT_EQ(g_EMapGroup[1].dMapX, 0.25);
    EXPECT_EQ(g_EMapGroup[1].dSMapY, 0.875);
    EXPECT_EQ(g_EMapGroup[1].iInfo_Position, 2);

    g_ZelmInfo[2].sZelm_IP = "10.0.0.3";
    g_ZelmInfo[2].sSub_CH_IP[4] = "10.0.3.5";
    g_ZelmInfo[2].sSub_CH_IP[6] = "10.0.3.7";
    g_ZelmInfo[5].sSub_CH_IP[0] = "10.0.6.1";  // its recorder has no address
    g_EMapIcon[2].sParent[4] = "Recorder 3";
    g_EMapIcon[2].dMapX[4] = 0.5;
    g_EMapIcon[2].dMapY[4] = 0.125;
    g_EMapIcon[2].iInfo_Position[4] = 1;
    g_EMapIcon[5].sParent[0] = "MainMap";
    SaveEMapIcon();
    OpenQuery("SELECT iZelm, iChannel, sParent FROM EMapIcon ORDER BY rowid");
    auto& rs = SharedRecordset();
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.Field("iZelm").Integer(), 3);
    EXPECT_EQ(rs.Field("iChannel").Integer(), 5);
    rs.MoveTo(1);
    EXPECT_EQ(rs.Field("iChannel").Integer(), 7);
    EXPECT_EQ(rs.Field("sParent").ToText(), "") << "a channel on no map gets a row all the same";
    rs.Close();
    StateReset::Renew(g_EMapIcon);
    ASSERT_TRUE(GetEMapIconEx());
    EXPECT_EQ(g_EMapIcon[2].sParent[4], "Recorder 3");
    EXPECT_EQ(g_EMapIcon[2].dMapX[4], 0.5);
    EXPECT_EQ(g_EMapIcon[2].dMapY[4], 0.125);
    EXPECT_EQ(g_EMapIcon[2].iInfo_Position[4], 1);
    EXPECT_EQ(g_EMapIcon[5].sParent[0], "");
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(ConfigDbTest, DetectionSettingsWrittenForChannelsWithEventsReadBack) {
    for (auto& z : g_ZelmInfo) z.lSub_CH_IntelligentID.fill(-1);
    g_ZelmInfo[1].sZelm_IP = "10.0.0.2";
    g_ZelmInfo[1].lSub_CH_IntelligentID[4] = 21;
    g_ZelmInfo[1].lSub_CH_IntelligentID[5] = 22;
    g_ZelmInfoEdit[1].bEventSet[4] = -1;  // channel 6 has no events set up: no row
    Insert("TripwireSettings", {{"Channel", 99}, {"enable", -1}});
    DetectSettingInfo& d = g_DetectSetting[1];
    d.bMaliciousAttackEnable[4] = -1;
    d.iMaliciousAttackSensitivity[4] = 70;
    d.bTripwireEnable[4] = -1;
    d.iTripwireSensitivity[4] = 30;
    d.iObjectLossSensitivity[5] = 10;
    d.bChanged[4] = -1;
    g_DetectSettingEdit[1].bChanged[4] = -1;
    SetEventInfo();
    EXPECT_EQ(d.bChanged[4], 0);
    EXPECT_EQ(g_DetectSettingEdit[1].bChanged[4], 0);
    for (const char* table : {"MaliciousAttackSettings", "ObjectLossSettings", "TripwireSettings"}) {
        OpenQuery(std::string("SELECT Channel FROM ") + table);
        EXPECT_EQ(SharedRecordset().RecordCount(), 1) << table;
        EXPECT_EQ(SharedRecordset().Field("Channel").Integer(), 21) << table;
        SharedRecordset().Close();
    }
    d = DetectSettingInfo{};
    ASSERT_TRUE(GetEventInfo());
    EXPECT_EQ(d.bMaliciousAttackEnable[4], -1);
    EXPECT_EQ(d.iMaliciousAttackSensitivity[4], 70);
    EXPECT_EQ(d.bObjectLossEnable[4], 0);
    EXPECT_EQ(d.bTripwireEnable[4], -1);
    EXPECT_EQ(d.iTripwireSensitivity[4], 30);
    EXPECT_EQ(d.iObjectLossSensitivity[5], 50) << "no row: the reset value";
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(ConfigDbTest, RegionsAndLinesWrittenByTheirChannelsIdReadBack) {
    for (auto& z : g_ZelmInfo) z.lSub_CH_IntelligentID.fill(-1);
    g_ZelmInfo[0].sZelm_IP = "10.0.0.1";
    g_ZelmInfo[0].lSub_CH_IntelligentID[2] = 7;
    Insert("ObjectLossROI", {{"Channel", 99}, {"ID", int16_t{1}}});
    g_ObjectLossROI.assign(3, ObjectLossROIInfo{});
    g_ObjectLossROIEdit.assign(3, ObjectLossROIInfo{});
    g_ObjectLossROI[0] = {-1, 1, 3, 2, 352, 240, 10, 20, 110, 120};
    g_ObjectLossROI[1].iZelm = -1;  // the empty-list placeholder
    g_ObjectLossROI[1].iCH = -1;
    g_ObjectLossROI[2] = {-1, 17, 1, 1, 0, 0, 0, 0, 0, 0};  // no such recorder slot
    g_ObjectLossROIEdit[0].bChanged = -1;
    SetOBLossROI();
    EXPECT_EQ(g_ObjectLossROI[0].bChanged, 0);
    EXPECT_EQ(g_ObjectLossROIEdit[0].bChanged, 0);
    EXPECT_EQ(LogCount("Module_DB_Access - SetOBLossROI"), 1u);
    TripwireLineInfo line;
    static_cast<ObjectLossROIInfo&>(line) = {0, 1, 3, 4, 704, 480, 5, 6, 300, 400};
    line.Direction = 2;
    g_TripwireLine.assign(1, line);
    SetTripWireROI();

    ASSERT_TRUE(GetOBLossROI());
    ASSERT_EQ(g_ObjectLossROI.size(), 1u) << "the old row is gone";
    const ObjectLossROIInfo& region = g_ObjectLossROI[0];
    EXPECT_EQ(region.iZelm, 1);
    EXPECT_EQ(region.iCH, 3);
    EXPECT_EQ(region.ID, 2);
    EXPECT_EQ(region.Width, 352);
    EXPECT_EQ(region.Height, 240);
    EXPECT_EQ(region.RightBottomY, 120);
    ASSERT_TRUE(GetTripWireROI());
    ASSERT_EQ(g_TripwireLine.size(), 1u);
    EXPECT_EQ(g_TripwireLine[0].iCH, 3);
    EXPECT_EQ(g_TripwireLine[0].LeftTopY, 6);
    EXPECT_EQ(g_TripwireLine[0].Direction, 2);

    CleanEventDB();
    CleanTripWireROI();
    ASSERT_TRUE(GetOBLossROI());
    EXPECT_TRUE(IsPlaceholderList(g_ObjectLossROI));
    EXPECT_EQ(LogCount(), 1u);
}
