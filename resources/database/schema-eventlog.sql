-- ===================================================================
-- Event log, system log and event snapshot storages
-- ===================================================================

-- One row per recorder event, live (Source_ID 1) or imported from the
-- recorder's own event list (Source_ID 0). Times are seconds since 1970 UTC,
-- except lSendTime, which counts on the workstation's local clock.
-- sPicPath is '' or NULL while the event has no picture.
CREATE TABLE EventLog (
    Event_Mode TEXT,
    Zelm SMALLINT DEFAULT 0,
    CH SMALLINT DEFAULT 0,
    Source_ID SMALLINT DEFAULT 0,
    TimeStamp INTEGER DEFAULT 0,
    lTriggerID INTEGER DEFAULT 0,
    sPicPath TEXT,
    lAlarmPeakValue INTEGER DEFAULT 0,
    lAlarmPeakTimeInSec INTEGER DEFAULT 0,
    lAlarmCntInInterval INTEGER DEFAULT 0,
    lSegStime INTEGER DEFAULT 0,
    lSegEtime INTEGER DEFAULT 0,
    lSendTime INTEGER DEFAULT 0,
    bFinish BOOLEAN DEFAULT 0,
    bReset BOOLEAN DEFAULT 0
);

-- The log grows to millions of rows: every query of the event code reaches
-- its rows through one of these, so that its cost follows what it returns.
-- Live events arrive in time order, thousands a second: an index whose
-- first columns split them into few groups (time, a recorder, a kind) takes
-- a tick's events at the end of each group, a few pages per commit. An index
-- led by the recorder channel (1024 groups) would change a page for almost
-- every event, so none is: a channel's events are found in its recorder's
-- index with the channel, without reading the other channels' rows.
-- An event's identity: a second row with the same six values is refused;
-- also the events of one channel at one second.
CREATE UNIQUE INDEX EventLog_Identity ON EventLog (TimeStamp, Zelm, CH, Event_Mode, Source_ID, lTriggerID);
-- The event searches by time, by kind, by recorder, by recorder and kind;
-- a recorder's channels by time (playback pages, counts, retention).
CREATE INDEX EventLog_Time ON EventLog (TimeStamp);
CREATE INDEX EventLog_KindTime ON EventLog (Event_Mode, TimeStamp);
CREATE INDEX EventLog_RecorderTime ON EventLog (Zelm, TimeStamp);
CREATE INDEX EventLog_RecorderKindTime ON EventLog (Zelm, Event_Mode, TimeStamp);
CREATE INDEX EventLog_RecorderChannels ON EventLog (Zelm, TimeStamp, CH);
-- Small sets that the jobs walk and that live events do not enter: the
-- newest imported event of a recorder and of a channel and kind (start of
-- the next import), events not yet reset, events without a picture,
-- imported events whose segment waits for the synchronisation. The queries
-- repeat these conditions word for word.
CREATE INDEX EventLog_Imported ON EventLog (Zelm, TimeStamp) WHERE Source_ID = 0;
CREATE INDEX EventLog_ImportedChannel ON EventLog (Zelm, CH, Event_Mode, TimeStamp) WHERE Source_ID = 0;
CREATE INDEX EventLog_Unreset ON EventLog (bReset) WHERE bReset = 0;
-- The events without a picture in the order the picture job takes them
-- (never asked first, newest first; then by when their deferral runs out):
-- those given up on for good sit at its end and are never read.
CREATE INDEX EventLog_NoPicture ON EventLog (lSendTime, TimeStamp DESC) WHERE sPicPath IS NULL OR sPicPath = '';
CREATE INDEX EventLog_Unfinished ON EventLog (Zelm, TimeStamp) WHERE bFinish = 0;
CREATE INDEX EventLog_UnfinishedGroup ON EventLog (Zelm, CH, TimeStamp, lSegStime, lSegEtime) WHERE bFinish = 0;

-- One row per operator action or system happening worth keeping; never
-- changed. Read back by time, of every user or of one (its name compared
-- without regard to letter case): each reading takes its newest rows
-- straight from an index, and the user names are found one index step per
-- name, however long the log has grown.
CREATE TABLE SystemLog (
    TimeStamp INTEGER DEFAULT 0,
    "User" TEXT,
    Description TEXT
);
CREATE INDEX SystemLog_Time ON SystemLog (TimeStamp);
CREATE INDEX SystemLog_UserTime ON SystemLog ("User" COLLATE NOCASE, TimeStamp);

-- The folders that may receive event pictures, in order of preference
-- (ikey 0, 1, 2 ...). sDrive is the mount point of the folder's drive.
CREATE TABLE EventSnapshotStoragePath (
    ikey SMALLINT DEFAULT 0,
    sDrive TEXT,
    StoragePath TEXT
);
