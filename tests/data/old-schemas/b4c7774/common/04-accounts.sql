-- User accounts and the log-in history.

CREATE TABLE Audit (
    IID ${GUID} NOT NULL PRIMARY KEY,
    Status ${INT} DEFAULT 0,
    Comments ${TEXT},
    EstablishTime ${DATETIME} NOT NULL DEFAULT ${NOW},
    ModifiedTime ${DATETIME} NOT NULL DEFAULT ${NOW},
    UserName ${CITEXT} NOT NULL,
    NikeName ${TEXT},
    LinkMan_IID ${GUID},
    MD5PassWrd ${TEXT},
    BinPassWrd ${TEXT},
    VerfyStyle ${INT} DEFAULT 0,
    AuthorityXML ${XML},
    ARangeSet ${BIGINT} DEFAULT 0,
    ARangeXML ${XML},
    LastChangePassTIme ${DATETIME},
    LastOnLineTime ${DATETIME},
    PassWrd ${TEXT},
    -- A salted slow hash of the whole password, beside the digest; written
    -- with every new password, checked at log-in wherever it is present.
    PassWrdHash ${TEXT}
);
-- A log-in name belongs to one enabled or disabled account at a time.
CREATE UNIQUE INDEX UX_Audit_UserName ON Audit (UserName) WHERE Status IN (0, -1);

CREATE TABLE LLoginLog (
    IID ${GUID} NOT NULL PRIMARY KEY,
    EstablishTime ${DATETIME} NOT NULL DEFAULT ${NOW},
    LastOnlineTime ${DATETIME},
    UserIID ${GUID},
    UserName ${TEXT},
    Action ${TEXT},
    Computer_IID ${GUID},
    ComputerCode ${TEXT},
    Client ${TEXT},
    Online ${BOOL} DEFAULT 0,
    HResult ${INT}
);
CREATE INDEX IX_LLoginLog_User ON LLoginLog (UserIID, EstablishTime);
