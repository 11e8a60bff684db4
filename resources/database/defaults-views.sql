-- Default rows of the e-map and display-settings tables (after every
-- schema file and defaults.sql).

-- Every window on the first monitor; each full-screen window on its own
-- monitor (an empty list) and no video wall until the setup program assigns
-- one.
INSERT INTO ScreenLayout (Form_MainViewer, Form_EventMonitor, Form_EMapView, Form_PlayBack, Form_Console,
    Form_FullScreen, Form_VideoWall)
VALUES (1, 1, 1, 1, 1, '', '');
