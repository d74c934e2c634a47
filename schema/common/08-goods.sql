-- The goods vouchers: inbound store-room vouchers (goods received from one
-- provider into one store room). A posted voucher's lines are its RWareIn
-- rows (same VIID); PeriodIID stays NULL until a month-end closing settles it.

CREATE TABLE V_InStoreRoom (
    IID ${GUID} NOT NULL PRIMARY KEY,
    Status ${INT} NOT NULL DEFAULT 0,
    Comments ${TEXT},
    SN ${CITEXT},
    VrDate ${DATETIME},
    EstablishTime ${DATETIME} NOT NULL DEFAULT ${NOW},
    ModifiedTime ${DATETIME} NOT NULL DEFAULT ${NOW},
    Provider_IID ${GUID},
    StoreRoomIID ${GUID},
    EmployeeName ${TEXT},
    WareSetXML ${XML},
    WareSetSummary ${TEXT},
    WareAmount ${MONEY} DEFAULT 0,
    WareAmountbeforeDiscount ${MONEY} DEFAULT 0,
    WareNumber ${MONEY} DEFAULT 0,
    WaresetLineCnt ${INT} DEFAULT 0,
    FirstPayed ${MONEY} DEFAULT 0,
    CatalogIID ${GUID},
    PeriodIID ${GUID}
);
CREATE INDEX IX_V_InStoreRoom_SN ON V_InStoreRoom (SN, Status);
CREATE INDEX IX_V_InStoreRoom_Provider ON V_InStoreRoom (Provider_IID);
CREATE INDEX IX_V_InStoreRoom_VrDate ON V_InStoreRoom (VrDate);
CREATE INDEX IX_V_InStoreRoom_PeriodIID ON V_InStoreRoom (PeriodIID);
