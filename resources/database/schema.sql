-- Schema of the configuration database Database.mdb (SQLCipher).
--
-- The build turns this file and defaults.sql into the template
-- Database.mdb.tmp; tests build their databases from the same two files.
-- Column types name what the programs convert a column to:
--   SMALLINT 16-bit integer, INTEGER 32-bit integer, BOOLEAN yes/no
--   (-1 yes, 0 no), TEXT text.
-- Numbers and yes/no values default to 0, texts to NULL (read as empty).
-- Table order is insertion order: no table is declared WITHOUT ROWID.
-- Each later area appends its tables in a section of its own below.

-- ===================================================================
-- Configuration: system defaults, recorders and channels
-- ===================================================================

CREATE TABLE BasicDefault (
    sBrand TEXT,
    sSystemName TEXT,
    iLangCount SMALLINT DEFAULT 0,
    iLanguage SMALLINT DEFAULT 0,
    sDBVer TEXT,
    iDBCount SMALLINT DEFAULT 0,
    sSystemIP TEXT,
    iHttpPort INTEGER DEFAULT 0,
    iRTSPPort INTEGER DEFAULT 0,
    iAlertPort INTEGER DEFAULT 0,
    iPollingTime SMALLINT DEFAULT 0,
    bStartup BOOLEAN DEFAULT 0,
    bStartupToHide BOOLEAN DEFAULT 0,
    lReserveSpace INTEGER DEFAULT 0,
    bRecycle BOOLEAN DEFAULT 0,
    iResolutionSum SMALLINT DEFAULT 0,
    iPreAlarmTime SMALLINT DEFAULT 0,
    iPostAlarmTime SMALLINT DEFAULT 0,
    sCpu TEXT,
    iSyncTime SMALLINT DEFAULT 0,
    iSnapCount SMALLINT DEFAULT 0,
    iVideoWallStyle SMALLINT DEFAULT 0
);

-- One row per configured channel; the recorder columns repeat on every row
-- of a recorder. Passwords are stored protected (see platform/secret).
CREATE TABLE Zelm (
    iZelm_Num SMALLINT DEFAULT 0,
    sZelm_Name TEXT,
    sZelm_IP TEXT,
    iZelm_HttpPort INTEGER DEFAULT 0,
    iZelm_VideoPort INTEGER DEFAULT 0,
    sZelm_UserName TEXT,
    sZelm_Password TEXT,
    iZelm_Maxchannel SMALLINT DEFAULT 0,
    sZelm_DeviceType TEXT,
    bZelm_N_EventSupport BOOLEAN DEFAULT 0,
    iZelmId SMALLINT DEFAULT 0,
    iZelm_SummerTime SMALLINT DEFAULT 0,
    iZelm_TimeZoneNum SMALLINT DEFAULT 0,
    bZelm_CEventSupport BOOLEAN DEFAULT 0,
    iSub_Channel SMALLINT DEFAULT 0,
    iSub_ChannelID SMALLINT DEFAULT 0,
    sSub_CH_Name TEXT,
    sSub_CH_IP TEXT,
    iSub_CH_HttpPort INTEGER DEFAULT 0,
    sSub_CH_UserName TEXT,
    sSub_CH_Password TEXT,
    iSub_CH_Brand SMALLINT DEFAULT 0,
    sSub_CH_VideoFormat TEXT,
    sSub_CH_Resolution TEXT,
    iSub_CH_VideoID SMALLINT DEFAULT 0,
    bSub_CH_PTZ BOOLEAN DEFAULT 0,
    sSub_CH_PTZCap TEXT,
    iSub_CH_Audio SMALLINT DEFAULT 0,
    bEventSet BOOLEAN DEFAULT 0,
    bSub_CH_MD_Enable BOOLEAN DEFAULT 0,
    sSub_CH_MD_FishEyeModeList TEXT,
    lSub_CH_IntelligentID INTEGER DEFAULT 0,
    iPower SMALLINT DEFAULT 15,
    bSub_CH_Cam_MD_Enabled BOOLEAN DEFAULT 0,
    sSub_CH_Preset1 TEXT,
    sSub_CH_Preset2 TEXT,
    sSub_CH_Preset3 TEXT,
    sSub_CH_Preset4 TEXT,
    sSub_CH_Preset5 TEXT,
    sSub_CH_Preset6 TEXT,
    sSub_CH_Preset7 TEXT,
    sSub_CH_Preset8 TEXT,
    iCH_MultiStream SMALLINT DEFAULT 0,
    iCH_FPS SMALLINT DEFAULT 0,
    iCH_Quality SMALLINT DEFAULT 0,
    iCH_Rotation SMALLINT DEFAULT 0,
    iCH_RateCtrl SMALLINT DEFAULT 0,
    iCH_BitRate SMALLINT DEFAULT 0,
    sCH_ResolutionList TEXT,
    sCH_FMTList TEXT,
    iCH_GOP SMALLINT DEFAULT 0,
    sCH_FPS_Range TEXT,
    sCH_Quality_Range TEXT,
    sCH_RateCtrl_Range TEXT,
    sCH_BitRate_Range TEXT,
    sCH_Relativeformat TEXT,
    sCH_FPS_Customer TEXT,
    sCH_FPS_List_Customer TEXT,
    sCH_PTZ_Speed_Range TEXT,
    sCH_PTZ_PanTilt_Range TEXT,
    iCH_PTZ_MoveContCap SMALLINT DEFAULT 0,
    iCH_PTZ_ZoomContCap SMALLINT DEFAULT 0,
    iCH_PTZ_FocusContCap SMALLINT DEFAULT 0,
    iCH_PTZ_IrisContCap SMALLINT DEFAULT 0,
    sCH_Onvif_Quality TEXT,
    sCH_Onvif_JPEG_FPS TEXT,
    sCH_Onvif_MPEG_FPS TEXT,
    sCH_Onvif_H264_FPS TEXT,
    sCH_Onvif_JPEG_Resolution TEXT,
    sCH_Onvif_MPEG_Resolution TEXT,
    sCH_Onvif_H264_Resolution TEXT,
    -- Vorn family only
    iSub_CH_VideoIDCount SMALLINT DEFAULT 0,
    bCH_Vorn_ABS BOOLEAN DEFAULT 0,
    bCH_Vorn_SetPreset BOOLEAN DEFAULT 0,
    iCH_Vorn_SyncPreset SMALLINT DEFAULT 0,
    iCH_Vorn_AutoPanMode SMALLINT DEFAULT 0,
    sCH_Vorn_Mac TEXT,
    sCH_Vorn_Model TEXT,
    lCH_Vorn_RTPSPort INTEGER DEFAULT 0,
    sCH_Vorn_AudioType TEXT,
    sCH_Vorn_LensModeList TEXT,
    sCH_Vorn_LensMode TEXT,
    sCH_Vorn_LeftDisplayModeList TEXT,
    sCH_Vorn_LeftDisplayMode TEXT,
    sCH_Vorn_RightDisplayModeList TEXT,
    sCH_Vorn_RightDisplayMode TEXT,
    sCH_Vorn_ResolutionList TEXT,
    sCH_Vorn_FMT TEXT,
    sCH_Vorn_Resolution TEXT,
    sCH_Vorn_GOPCap TEXT,
    sCH_Vorn_GOP TEXT,
    sCH_Vorn_RateControlCap TEXT,
    sCH_Vorn_RateControl TEXT,
    sCH_Vorn_FrameRate TEXT,
    sCH_Vorn_Quality TEXT,
    sCH_Vorn_BitRate TEXT,
    sCH_Vorn_QualityUpper TEXT,
    sCH_Vorn_QualityLower TEXT,
    sCH_Vorn_FPSUpper TEXT,
    sCH_Vorn_FPSLower TEXT,
    sCH_Vorn_BPSUpper TEXT,
    sCH_Vorn_BPSLower TEXT
);

-- ===================================================================
-- Configuration: users and groups, notification profiles, event actions
-- ===================================================================

-- sPSWD holds a salted one-way hash (older databases: the plain password).
CREATE TABLE UserData (
    sUser TEXT,
    sPSWD TEXT,
    bEnable BOOLEAN DEFAULT 0,
    sCorp TEXT,
    sPhone TEXT,
    sMainEmail TEXT,
    sSubEmail TEXT,
    sMobile TEXT,
    sPhoto TEXT,
    iGroup SMALLINT DEFAULT 0
);

-- Exactly seven rows; a group's number is its position.
CREATE TABLE UserGroup (
    iID SMALLINT DEFAULT 0,
    sName TEXT,
    iPower SMALLINT DEFAULT 0,
    bSetupConfigEn BOOLEAN DEFAULT 0,
    bRecordEn BOOLEAN DEFAULT 0,
    bPlaybackEn BOOLEAN DEFAULT 0,
    bPTZEn BOOLEAN DEFAULT 0,
    bAudiokEn BOOLEAN DEFAULT 0
);

-- Three profiles, aID 1 to 3; the passwords are stored protected.
CREATE TABLE ListenServer (
    aID SMALLINT DEFAULT 0,
    sMailFrom TEXT,
    sMailServer TEXT,
    lMailPort INTEGER DEFAULT 0,
    sMailUser TEXT,
    sMailPassword TEXT,
    sMailName TEXT,
    sMailReceipt TEXT,
    sFTPserverIP TEXT,
    iFTPPort INTEGER DEFAULT 0,
    sFTPUser TEXT,
    sFTPPassword TEXT,
    sFTPPath TEXT,
    sAlertIP TEXT,
    iAlertPort INTEGER DEFAULT 0,
    sAlertUser TEXT,
    sAlertPassword TEXT,
    sAlertText TEXT,
    sWaringName TEXT,
    sWarningPath TEXT
);

-- Nine rows, SN 0 to 8.
CREATE TABLE EventTrigger (
    SN SMALLINT,
    ID TEXT,
    sGroup TEXT,
    EventStart BOOLEAN DEFAULT 0,
    Mail_1 BOOLEAN DEFAULT 0,
    Mail_2 BOOLEAN DEFAULT 0,
    Mail_3 BOOLEAN DEFAULT 0,
    Mail_File BOOLEAN DEFAULT 0,
    Mail_Pic BOOLEAN DEFAULT 0,
    Mail_Video BOOLEAN DEFAULT 0,
    FTP_1 BOOLEAN DEFAULT 0,
    FTP_2 BOOLEAN DEFAULT 0,
    FTP_3 BOOLEAN DEFAULT 0,
    FTP_File BOOLEAN DEFAULT 0,
    FTP_Pic BOOLEAN DEFAULT 0,
    FTP_Video BOOLEAN DEFAULT 0,
    Alert_1 BOOLEAN DEFAULT 0,
    Alert_2 BOOLEAN DEFAULT 0,
    Alert_3 BOOLEAN DEFAULT 0,
    warning SMALLINT DEFAULT 0
);

-- ===================================================================
-- Configuration: motion and intelligent detection
-- ===================================================================

CREATE TABLE MDROI (
    SN SMALLINT DEFAULT 0,
    iZelm SMALLINT DEFAULT 0,
    iCH SMALLINT DEFAULT 0,
    iCol SMALLINT DEFAULT 0,
    iRow SMALLINT DEFAULT 0,
    iMD_Sen SMALLINT DEFAULT 0,
    sROI TEXT
);

-- Channel is the channel's lSub_CH_IntelligentID in Zelm.
CREATE TABLE MaliciousAttackSettings (
    Channel INTEGER,
    enable BOOLEAN DEFAULT 0,
    Sensitivity SMALLINT DEFAULT 50
);

CREATE TABLE ObjectLossSettings (
    Channel INTEGER,
    enable BOOLEAN DEFAULT 0,
    Sensitivity SMALLINT DEFAULT 50
);

CREATE TABLE TripwireSettings (
    Channel INTEGER,
    enable BOOLEAN DEFAULT 0,
    Sensitivity SMALLINT DEFAULT 80
);

CREATE TABLE ObjectLossROI (
    Channel INTEGER,
    ID SMALLINT,
    Height INTEGER,
    Width INTEGER,
    LeftTopX INTEGER,
    LeftTopY INTEGER,
    RightBottomX INTEGER,
    RightBottomY INTEGER
);

CREATE TABLE TripwireLine (
    Channel INTEGER,
    ID SMALLINT,
    Height INTEGER,
    Width INTEGER,
    LeftTopX INTEGER,
    LeftTopY INTEGER,
    RightBottomX INTEGER,
    RightBottomY INTEGER,
    Direction INTEGER
);
