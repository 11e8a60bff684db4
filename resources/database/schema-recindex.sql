-- Recording index: what every recorder holds on its disks, per channel.
-- Two tables per recorder number n (1..16): RecData<nnnn> holds finished
-- rows (one complete hour with its 360-slot map), RecDataNoFinished<nnnn>
-- the unfinished ones (part hours, hours without their detailed map yet and
-- long stretches without video). RecData is the prototype every
-- per-recorder table is made from.
--
-- Every table has the key (lEndTime, lBeginTime, CH) and an index on
-- (CH, lBeginTime), the identity the writers delete and replace rows by.
-- bFinished is never written by the programs; its default yes marks the
-- rows the retention delete may remove. The unfinished tables also index
-- REC, which the settling of stretches without video selects by.
-- Column types as in schema.sql: SMALLINT 16-bit, INTEGER 32-bit,
-- BOOLEAN yes/no (-1 yes, 0 no), TEXT text.

CREATE TABLE RecData (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecData ON RecData (CH, lBeginTime);

CREATE TABLE RecData0001 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecData0001 ON RecData0001 (CH, lBeginTime);

CREATE TABLE RecDataNoFinished0001 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecDataNoFinished0001 ON RecDataNoFinished0001 (CH, lBeginTime);
CREATE INDEX IDX_NOTFINISH_RecDataNoFinished0001 ON RecDataNoFinished0001 (REC);

CREATE TABLE RecData0002 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecData0002 ON RecData0002 (CH, lBeginTime);

CREATE TABLE RecDataNoFinished0002 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecDataNoFinished0002 ON RecDataNoFinished0002 (CH, lBeginTime);
CREATE INDEX IDX_NOTFINISH_RecDataNoFinished0002 ON RecDataNoFinished0002 (REC);

CREATE TABLE RecData0003 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecData0003 ON RecData0003 (CH, lBeginTime);

CREATE TABLE RecDataNoFinished0003 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecDataNoFinished0003 ON RecDataNoFinished0003 (CH, lBeginTime);
CREATE INDEX IDX_NOTFINISH_RecDataNoFinished0003 ON RecDataNoFinished0003 (REC);

CREATE TABLE RecData0004 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecData0004 ON RecData0004 (CH, lBeginTime);

CREATE TABLE RecDataNoFinished0004 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecDataNoFinished0004 ON RecDataNoFinished0004 (CH, lBeginTime);
CREATE INDEX IDX_NOTFINISH_RecDataNoFinished0004 ON RecDataNoFinished0004 (REC);

CREATE TABLE RecData0005 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecData0005 ON RecData0005 (CH, lBeginTime);

CREATE TABLE RecDataNoFinished0005 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecDataNoFinished0005 ON RecDataNoFinished0005 (CH, lBeginTime);
CREATE INDEX IDX_NOTFINISH_RecDataNoFinished0005 ON RecDataNoFinished0005 (REC);

CREATE TABLE RecData0006 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecData0006 ON RecData0006 (CH, lBeginTime);

CREATE TABLE RecDataNoFinished0006 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecDataNoFinished0006 ON RecDataNoFinished0006 (CH, lBeginTime);
CREATE INDEX IDX_NOTFINISH_RecDataNoFinished0006 ON RecDataNoFinished0006 (REC);

CREATE TABLE RecData0007 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecData0007 ON RecData0007 (CH, lBeginTime);

CREATE TABLE RecDataNoFinished0007 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecDataNoFinished0007 ON RecDataNoFinished0007 (CH, lBeginTime);
CREATE INDEX IDX_NOTFINISH_RecDataNoFinished0007 ON RecDataNoFinished0007 (REC);

CREATE TABLE RecData0008 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecData0008 ON RecData0008 (CH, lBeginTime);

CREATE TABLE RecDataNoFinished0008 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecDataNoFinished0008 ON RecDataNoFinished0008 (CH, lBeginTime);
CREATE INDEX IDX_NOTFINISH_RecDataNoFinished0008 ON RecDataNoFinished0008 (REC);

CREATE TABLE RecData0009 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecData0009 ON RecData0009 (CH, lBeginTime);

CREATE TABLE RecDataNoFinished0009 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecDataNoFinished0009 ON RecDataNoFinished0009 (CH, lBeginTime);
CREATE INDEX IDX_NOTFINISH_RecDataNoFinished0009 ON RecDataNoFinished0009 (REC);

CREATE TABLE RecData0010 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecData0010 ON RecData0010 (CH, lBeginTime);

CREATE TABLE RecDataNoFinished0010 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecDataNoFinished0010 ON RecDataNoFinished0010 (CH, lBeginTime);
CREATE INDEX IDX_NOTFINISH_RecDataNoFinished0010 ON RecDataNoFinished0010 (REC);

CREATE TABLE RecData0011 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecData0011 ON RecData0011 (CH, lBeginTime);

CREATE TABLE RecDataNoFinished0011 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecDataNoFinished0011 ON RecDataNoFinished0011 (CH, lBeginTime);
CREATE INDEX IDX_NOTFINISH_RecDataNoFinished0011 ON RecDataNoFinished0011 (REC);

CREATE TABLE RecData0012 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecData0012 ON RecData0012 (CH, lBeginTime);

CREATE TABLE RecDataNoFinished0012 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecDataNoFinished0012 ON RecDataNoFinished0012 (CH, lBeginTime);
CREATE INDEX IDX_NOTFINISH_RecDataNoFinished0012 ON RecDataNoFinished0012 (REC);

CREATE TABLE RecData0013 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecData0013 ON RecData0013 (CH, lBeginTime);

CREATE TABLE RecDataNoFinished0013 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecDataNoFinished0013 ON RecDataNoFinished0013 (CH, lBeginTime);
CREATE INDEX IDX_NOTFINISH_RecDataNoFinished0013 ON RecDataNoFinished0013 (REC);

CREATE TABLE RecData0014 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecData0014 ON RecData0014 (CH, lBeginTime);

CREATE TABLE RecDataNoFinished0014 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecDataNoFinished0014 ON RecDataNoFinished0014 (CH, lBeginTime);
CREATE INDEX IDX_NOTFINISH_RecDataNoFinished0014 ON RecDataNoFinished0014 (REC);

CREATE TABLE RecData0015 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecData0015 ON RecData0015 (CH, lBeginTime);

CREATE TABLE RecDataNoFinished0015 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecDataNoFinished0015 ON RecDataNoFinished0015 (CH, lBeginTime);
CREATE INDEX IDX_NOTFINISH_RecDataNoFinished0015 ON RecDataNoFinished0015 (REC);

CREATE TABLE RecData0016 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecData0016 ON RecData0016 (CH, lBeginTime);

CREATE TABLE RecDataNoFinished0016 (
    CH SMALLINT DEFAULT 0,
    lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0,
    REC TEXT,
    lReturnTime INTEGER DEFAULT 0,
    TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1,
    iTimeStamp INTEGER DEFAULT 0,
    PRIMARY KEY (lEndTime, lBeginTime, CH)
);
CREATE INDEX IDX_CHBEGIN_RecDataNoFinished0016 ON RecDataNoFinished0016 (CH, lBeginTime);
CREATE INDEX IDX_NOTFINISH_RecDataNoFinished0016 ON RecDataNoFinished0016 (REC);
