-- The product core's tables: the stock journal that posted goods lines
-- write, the replies and send log of vouchers, and the closed months.

-- The stock journal: one row per goods line of a posted voucher that moves
-- stock into (RWareIn) or out of (RWareOut) a store room. The rows of one
-- voucher share VIID and go with it when it is voided. PeriodIID stays NULL
-- until a month-end closing takes the row in.
@tables RWareIn RWareOut
CREATE TABLE ${TABLE} (
    IID ${GUID} NOT NULL PRIMARY KEY,
    WareIID ${GUID} NOT NULL,
    Frequency ${INT} NOT NULL DEFAULT 0,
    Amount ${MONEY} NOT NULL,
    PerPrice ${MONEY} NOT NULL,
    StoreRoomIID ${GUID} NOT NULL,
    OrganIID ${GUID} NOT NULL,
    OrganType ${INT} NOT NULL,
    CatalogIID ${GUID} NOT NULL,
    VrDate ${DATETIME} NOT NULL,
    Comments ${TEXT},
    VIID ${GUID} NOT NULL,
    VTypeIID ${GUID} NOT NULL,
    VDiscount ${MONEY} NOT NULL,
    VSN ${TEXT},
    VSummyXML ${XML},
    EstablishTime ${DATETIME} NOT NULL DEFAULT ${NOW},
    PeriodIID ${GUID}
);
-- The inquiries read the rows newest first (EstablishTime), a ware's ledger
-- oldest first by date: an index that picks rows by a column ends with the
-- order its inquiry reads them in, so the first screen of a list of
-- millions comes off the index without sorting. A ware's rows of one store
-- room are found through the stock indexes (14-stock.sql). The time index
-- carries the voucher date and the store room, the ware index the store
-- room: a date list (last year's lines), a user kept to some store rooms
-- and that user's ware ledger read them in their order and pass over the
-- rows that are not theirs in the index alone, without reading each row of
-- the table. A date list reads the year index: the rows of the voucher
-- dates' year newest posted first, so last year's lines come without
-- passing over every row posted this year.
CREATE INDEX IX_${TABLE}_VIID ON ${TABLE} (VIID);
CREATE INDEX IX_${TABLE}_Ware ON ${TABLE} (WareIID, VrDate, EstablishTime, StoreRoomIID);
CREATE INDEX IX_${TABLE}_CatalogIID ON ${TABLE} (CatalogIID, EstablishTime);
CREATE INDEX IX_${TABLE}_VTypeIID ON ${TABLE} (VTypeIID);
CREATE INDEX IX_${TABLE}_OrganIID ON ${TABLE} (OrganIID, EstablishTime);
CREATE INDEX IX_${TABLE}_PeriodIID ON ${TABLE} (PeriodIID, EstablishTime);
CREATE INDEX IX_${TABLE}_EstablishTime ON ${TABLE} (EstablishTime, VrDate, StoreRoomIID);
CREATE INDEX IX_${TABLE}_Year ON ${TABLE} ((${VR_YEAR}), EstablishTime, VrDate, StoreRoomIID);
@end

-- Replies ("批复") added to a voucher after it was entered; read newest
-- first by EstablishTime.
CREATE TABLE LVReplyLog (
    IID ${GUID} NOT NULL PRIMARY KEY,
    VIID ${GUID} NOT NULL,
    VTypeIID ${GUID},
    UserName ${TEXT},
    UserIID ${GUID},
    EstablishTime ${DATETIME} NOT NULL DEFAULT ${NOW},
    HandlingStatus ${INT} NOT NULL DEFAULT 2,
    Title ${TEXT},
    InfoTxt ${TEXT},
    InfoHtml ${TEXT},
    Comments ${TEXT}
);
CREATE INDEX IX_LVReplyLog_VIID ON LVReplyLog (VIID);

-- That a voucher was sent, and by whom.
CREATE TABLE LSendLog (
    IID ${GUID} NOT NULL PRIMARY KEY,
    VIID ${GUID} NOT NULL,
    UserName ${TEXT},
    UserIID ${GUID},
    EstablishTime ${DATETIME} NOT NULL DEFAULT ${NOW}
);
CREATE INDEX IX_LSendLog_VIID ON LSendLog (VIID);

-- One row per month-end closing. YM is the first day of the closed month;
-- the periods are ordered by EstablishTime alone (the newest is the last
-- closed), so it carries milliseconds.
CREATE TABLE P_Period (
    IID ${GUID} NOT NULL PRIMARY KEY,
    EstablishTime ${DATETIME} NOT NULL DEFAULT ${NOW},
    Title ${TEXT},
    Comments ${TEXT},
    YM ${DATETIME} NOT NULL,
    CompleteStep ${INT} NOT NULL DEFAULT 0,
    UserName ${TEXT},
    UserIID ${GUID}
);
CREATE INDEX IX_P_Period_EstablishTime ON P_Period (EstablishTime);
CREATE INDEX IX_P_Period_YM ON P_Period (YM);
