// The writers built on the column tables store what their loaders read back,
// through the real database file.
#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "tests/common/config/ConfigDbTest.h"

#include <fstream>
#include <memory>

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
