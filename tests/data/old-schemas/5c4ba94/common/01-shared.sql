-- Objects every part of the system shares: stored values and the action
-- logs of vouchers.

-- Stored values: one row per setting or small document of the book, reached
-- by IID or by name. Unused value columns stay NULL.
CREATE TABLE DbValue (
    IID ${GUID} NOT NULL PRIMARY KEY,
    FdName ${TEXT},
    IIDValue ${GUID},
    StrValue ${TEXT},
    XmlValue ${XML},
    BinValue ${BIN}
);
CREATE INDEX IX_DbValue_FdName ON DbValue (FdName);

-- Who made, rechecked and voided a voucher. The rows have no key of their
-- own; the insertion time is the table's default.
CREATE TABLE LNewLog (
    VIID ${GUID} NOT NULL,
    UserName ${TEXT},
    UserIID ${GUID},
    EstablishTime ${DATETIME} NOT NULL DEFAULT ${NOW}
);
CREATE INDEX IX_LNewLog_VIID ON LNewLog (VIID);

CREATE TABLE LRecheckLog (
    VIID ${GUID} NOT NULL,
    UserName ${TEXT},
    UserIID ${GUID},
    EstablishTime ${DATETIME} NOT NULL DEFAULT ${NOW}
);
CREATE INDEX IX_LRecheckLog_VIID ON LRecheckLog (VIID);

CREATE TABLE LInValidLog (
    VIID ${GUID} NOT NULL,
    UserName ${TEXT},
    UserIID ${GUID},
    EstablishTime ${DATETIME} NOT NULL DEFAULT ${NOW}
);
CREATE INDEX IX_LInValidLog_VIID ON LInValidLog (VIID);

-- Comments added to vouchers.
CREATE TABLE LAddCommentLog (
    IID ${GUID} NOT NULL PRIMARY KEY,
    VIID ${GUID},
    Content ${TEXT},
    UserName ${TEXT},
    UserIID ${GUID},
    VtypeIID ${GUID},
    EstablishTime ${DATETIME} NOT NULL DEFAULT ${NOW}
);
CREATE INDEX IX_LAddCommentLog_VIID ON LAddCommentLog (VIID);
