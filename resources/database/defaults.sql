-- Default rows of the template database Database.mdb.tmp (after schema.sql).
-- Each later area appends its rows in a section of its own below.

-- ===================================================================
-- Configuration: system defaults
-- ===================================================================

-- The language 99 follows the system locale until the setup program saves
-- the language in effect; an empty system name shows the product title.
INSERT INTO BasicDefault (sBrand, sSystemName, iLangCount, iLanguage, sDBVer, iDBCount, sSystemIP,
    iHttpPort, iRTSPPort, iAlertPort, iPollingTime, bStartup, bStartupToHide, lReserveSpace, bRecycle,
    iResolutionSum, iPreAlarmTime, iPostAlarmTime, sCpu, iSyncTime, iSnapCount, iVideoWallStyle)
VALUES ('Caddow', '', 14, 99, '1.0.0.32', 1, '',
    80, 554, 5160, 5, 0, 0, 0, -1,
    0, 5, 10, '', 10, 1, 0);

-- ===================================================================
-- Configuration: users and groups, notification profiles, event actions
-- ===================================================================

-- No account: the main client logs in as the anonymous user of group 0,
-- which therefore holds every right.
INSERT INTO UserGroup (iID, sName, iPower, bSetupConfigEn, bRecordEn, bPlaybackEn, bPTZEn, bAudiokEn) VALUES
    (0, 'Administrator', 1, -1, -1, -1, -1, -1),
    (1, 'Group 1', 1, 0, -1, -1, -1, -1),
    (2, 'Group 2', 1, 0, -1, -1, -1, -1),
    (3, 'Group 3', 1, 0, -1, -1, -1, -1),
    (4, 'Group 4', 1, 0, -1, -1, -1, -1),
    (5, 'Group 5', 1, 0, -1, -1, -1, -1),
    (6, 'Group 6', 1, 0, -1, -1, -1, -1);

-- "Empty" marks a profile part that is not set up.
INSERT INTO ListenServer (aID, sMailFrom, sMailServer, lMailPort, sMailUser, sMailPassword, sMailName,
    sMailReceipt, sFTPserverIP, iFTPPort, sFTPUser, sFTPPassword, sFTPPath, sAlertIP, iAlertPort,
    sAlertUser, sAlertPassword, sAlertText, sWaringName, sWarningPath) VALUES
    (1, 'Empty', '', 25, '', '', '', '', 'Empty', 21, '', '', '', 'Empty', 5160, '', '', '', '', ''),
    (2, 'Empty', '', 25, '', '', '', '', 'Empty', 21, '', '', '', 'Empty', 5160, '', '', '', '', ''),
    (3, 'Empty', '', 25, '', '', '', '', 'Empty', 21, '', '', '', 'Empty', 5160, '', '', '', '', '');

INSERT INTO EventTrigger (SN, ID, sGroup) VALUES
    (0, 'S1', 'System Start/Stop'),
    (1, 'S2', 'Modify Setting of System'),
    (2, 'S3', 'Modify Setting of NVR'),
    (3, 'S4', 'Modify Setting of Intelligent detection'),
    (4, 'S5', 'Modify Setting of General'),
    (5, 'S6', 'Modify Setting of Event'),
    (6, 'E1', 'Intelligent Detection'),
    (7, 'E2', 'Sensor Detection'),
    (8, '', '');
