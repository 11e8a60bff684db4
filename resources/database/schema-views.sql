-- Tables of the e-maps and of the per-user display settings (after
-- schema.sql). Types as in schema.sql; DOUBLE is a 64-bit floating-point
-- number. The per-user tables are keyed by the user name (and the window or
-- wall); their column defaults are the values of a new row.

-- ===================================================================
-- E-maps: the map tree with the items placed on it, and the channel icons
-- ===================================================================

CREATE TABLE EMapGroup (
    iMap_Type SMALLINT DEFAULT 0,
    iMap_ID SMALLINT DEFAULT 0,
    sName TEXT,
    sParent TEXT,
    dMapX DOUBLE DEFAULT 0,
    dMapY DOUBLE DEFAULT 0,
    dSMapX DOUBLE DEFAULT 0,
    dSMapY DOUBLE DEFAULT 0,
    iInfo_Position SMALLINT DEFAULT 0,
    sMap_Path TEXT
);

CREATE TABLE EMapIcon (
    iZelm SMALLINT DEFAULT 0,
    iChannel SMALLINT DEFAULT 0,
    sParent TEXT,
    dMapX DOUBLE DEFAULT 0,
    dMapY DOUBLE DEFAULT 0,
    iInfo_Position SMALLINT DEFAULT 0
);

-- ===================================================================
-- Per-user display settings
-- ===================================================================

-- Saved split layouts; sCHSequence lists one GlobalChannel per pane, -1 empty.
CREATE TABLE Pattern (
    iID SMALLINT DEFAULT 0,
    sOwner TEXT,
    iSplit SMALLINT DEFAULT 0,
    sCHSequence TEXT,
    sName TEXT
);
CREATE INDEX Pattern_sOwner ON Pattern (sOwner);

-- One row: the monitor (from 1) of each main window, of each full-screen
-- window (comma list by window index) and of each video wall (comma list,
-- -1 for a wall not used).
CREATE TABLE ScreenLayout (
    Form_MainViewer SMALLINT DEFAULT 1,
    Form_EventMonitor SMALLINT DEFAULT 1,
    Form_EMapView SMALLINT DEFAULT 1,
    Form_PlayBack SMALLINT DEFAULT 1,
    Form_Console SMALLINT DEFAULT 1,
    Form_FullScreen TEXT,
    Form_VideoWall TEXT
);

-- One row per user: what opens at start and how the main viewer begins.
-- MVChannel: 64 GlobalChannels; sForm_FullScreen: "open:sequence kind" per
-- full-screen window.
CREATE TABLE DefaultStart (
    sOwner TEXT,
    bFixStart BOOLEAN DEFAULT -1,
    bSEQStart BOOLEAN DEFAULT 0,
    bEventNotify BOOLEAN DEFAULT -1,
    bSearchNotify BOOLEAN DEFAULT -1,
    iStartSplit SMALLINT DEFAULT 16,
    iLastSplit SMALLINT DEFAULT 16,
    MVChannel TEXT,
    sStartPatternName TEXT,
    iSEQMode SMALLINT DEFAULT 0,
    iSEQTime SMALLINT DEFAULT 5,
    sSEQZelmList TEXT,
    sSEQPatternList TEXT,
    iForm_MainViewer SMALLINT DEFAULT 1,
    iForm_EventMonitor SMALLINT DEFAULT 0,
    iForm_EMapView SMALLINT DEFAULT 0,
    iForm_PlayBack SMALLINT DEFAULT 0,
    iForm_Console SMALLINT DEFAULT 0,
    iFixDisplayMode SMALLINT DEFAULT 0,
    sForm_FullScreen TEXT DEFAULT '0:0'
);
CREATE INDEX DefaultStart_sOwner ON DefaultStart (sOwner);

-- One row per user and full-screen window; the cell lists hold 64 items.
CREATE TABLE FullScreen (
    sLoginUser TEXT,
    FullscreenIndex SMALLINT DEFAULT 0,
    iSplit SMALLINT DEFAULT 16,
    Channel TEXT,
    OSD_Display TEXT,
    OSD_Size TEXT,
    OSD_Color TEXT
);
CREATE INDEX FullScreen_Key ON FullScreen (sLoginUser, FullscreenIndex);

-- One row per user and wall; VideoWallIndex is the wall's monitor minus 2.
CREATE TABLE VideoWall (
    sLoginUser TEXT,
    VideoWallIndex SMALLINT DEFAULT 0,
    iSplit SMALLINT DEFAULT 9,
    iLastSplit SMALLINT DEFAULT 9,
    iVideoWallPosition SMALLINT DEFAULT 0,
    Channel TEXT,
    sSEQPatternList TEXT,
    iDS_DisplayMode SMALLINT DEFAULT 0,
    iDS_FixDisplayMode SMALLINT DEFAULT 0,
    sDS_Pattern TEXT
);
CREATE INDEX VideoWall_Key ON VideoWall (sLoginUser, VideoWallIndex);

-- The three sequences of each user and full-screen window, at most one row
-- per UserName and FullscreenID in each table. ChannelList items are
-- "recorder\channel".
CREATE TABLE FullscreenSEQByChannel (
    ID SMALLINT DEFAULT 1,
    UserName TEXT,
    FullscreenID SMALLINT DEFAULT 0,
    DurationTime SMALLINT DEFAULT 15,
    DisplayMode SMALLINT DEFAULT 16,
    ChannelList TEXT,
    DisplayAll BOOLEAN DEFAULT 0
);
CREATE INDEX FullscreenSEQByChannel_Key ON FullscreenSEQByChannel (UserName, FullscreenID);

CREATE TABLE FullscreenSEQByNVR (
    ID SMALLINT DEFAULT 1,
    UserName TEXT,
    FullscreenID SMALLINT DEFAULT 0,
    DurationTime SMALLINT DEFAULT 15,
    NVRList TEXT,
    DisplayAll BOOLEAN DEFAULT 0
);
CREATE INDEX FullscreenSEQByNVR_Key ON FullscreenSEQByNVR (UserName, FullscreenID);

CREATE TABLE FullscreenSEQPattern (
    ID SMALLINT DEFAULT 1,
    UserName TEXT,
    FullscreenID SMALLINT DEFAULT 0,
    DurationTime SMALLINT DEFAULT 15,
    PatternList TEXT,
    DisplayAll BOOLEAN DEFAULT 0
);
CREATE INDEX FullscreenSEQPattern_Key ON FullscreenSEQPattern (UserName, FullscreenID);
