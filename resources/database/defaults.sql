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
