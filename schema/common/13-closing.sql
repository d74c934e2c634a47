-- What a month-end closing writes for its period: the stock per store room
-- and ware, the cost price per ware, the receivables per customer, the
-- payables per provider and the store rooms' stock log.

CREATE TABLE P_WareStorage (
    PeriodIID ${GUID} NOT NULL,
    StoreRoomIID ${GUID} NOT NULL,
    WareIID ${GUID} NOT NULL,
    Amount ${MONEY} NOT NULL DEFAULT 0,
    PeriodPrice ${MONEY} NOT NULL DEFAULT 0,
    Frequency ${INT} NOT NULL DEFAULT 0,
    PRIMARY KEY (PeriodIID, StoreRoomIID, WareIID)
);

CREATE TABLE P_WarePrice (
    IID ${GUID} NOT NULL PRIMARY KEY,
    PeriodIID ${GUID} NOT NULL,
    WareIID ${GUID} NOT NULL,
    PeriodPrice ${MONEY} NOT NULL DEFAULT 0,
    InSum ${MONEY},
    InNum ${MONEY},
    PriorPeriodStorageNum ${MONEY},
    PriorPeriodStorageSum ${MONEY}
);
CREATE INDEX IX_P_WarePrice_Ware ON P_WarePrice (PeriodIID, WareIID);

-- A balance includes the counterpart's opening balance as it stood at the
-- closing (InitReceiveAble, InitPayAble): the next closing carries the
-- balance forward and adds what an edit of the opening balance changed
-- since. NULL in rows of earlier builds: the opening balance as it is now.
CREATE TABLE P_CustReceiveAble (
    PeriodIID ${GUID} NOT NULL,
    CustIID ${GUID} NOT NULL,
    PeriodReceiveAble ${MONEY} DEFAULT 0,
    PeriodSaleAmount ${MONEY} DEFAULT 0,
    PeriodReceiveAmount ${MONEY} DEFAULT 0,
    PeriodSrvAmount ${MONEY} DEFAULT 0,
    PeriodSrvReceiveAmount ${MONEY} DEFAULT 0,
    InitReceiveAble ${MONEY},
    PRIMARY KEY (PeriodIID, CustIID)
);

CREATE TABLE P_ProviderPayAble (
    PeriodIID ${GUID} NOT NULL,
    ProviderIID ${GUID} NOT NULL,
    PeriodPayAble ${MONEY} DEFAULT 0,
    PeriodInAmount ${MONEY} DEFAULT 0,
    PeriodPayAmount ${MONEY} DEFAULT 0,
    InitPayAble ${MONEY},
    PRIMARY KEY (PeriodIID, ProviderIID)
);

CREATE TABLE LStoreRoomStockDetailLog (
    PeriodIID ${GUID} NOT NULL,
    StoreRoomIID ${GUID} NOT NULL,
    WareIID ${GUID} NOT NULL
);
CREATE INDEX IX_LStoreRoomStockDetailLog ON LStoreRoomStockDetailLog (PeriodIID, StoreRoomIID);

-- A voucher's saving or status batch inserts here the count of closings
-- that hold its month (and of its stored row's settling period) unless it
-- is 0: any other count breaks the check, so the whole batch rolls back and
-- the user is told the month is closed. The table stays empty.
CREATE TABLE PeriodGuard (
    ClosedMonth ${INT} NOT NULL CHECK (ClosedMonth = 0)
);
