-- The goods vouchers: inbound store-room vouchers (goods received from one
-- provider into one store room). A posted voucher's lines are its RWareIn
-- rows (same VIID); PeriodIID stays NULL until a month-end closing settles it.
-- @voucher_columns opens every voucher table's column list: the header the
-- voucher base reads and writes (IID, Status, Comments, SN, VrDate,
-- EstablishTime, ModifiedTime); 90-voucher-numbers.sql indexes the numbers.

CREATE TABLE V_InStoreRoom (
    @voucher_columns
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
CREATE INDEX IX_V_InStoreRoom_Provider ON V_InStoreRoom (Provider_IID);
CREATE INDEX IX_V_InStoreRoom_PeriodIID ON V_InStoreRoom (PeriodIID);

-- Outbound store-room vouchers: goods issued from one store room to one
-- customer. A posted voucher's lines are its RWareOut rows (same VIID);
-- Host_IID names the machine the goods went into when a repair settlement
-- made the voucher; PeriodIID and PeriodAmount (the voucher's cost) are
-- stamped by the month-end closing.
CREATE TABLE V_OutStoreRoom (
    @voucher_columns
    Host_IID ${GUID},
    Cust_IID ${GUID},
    StoreRoomIID ${GUID},
    EmployeeName ${TEXT},
    WareSetXML ${XML},
    WareSetSummary ${TEXT},
    WareAmount ${MONEY} DEFAULT 0,
    WareAmountbeforeDiscount ${MONEY} DEFAULT 0,
    WareNumber ${MONEY} DEFAULT 0,
    WaresetLineCnt ${INT} DEFAULT 0,
    FirstReceived ${MONEY} DEFAULT 0,
    CatalogIID ${GUID},
    PeriodIID ${GUID},
    PeriodAmount ${MONEY}
);
CREATE INDEX IX_V_OutStoreRoom_Cust ON V_OutStoreRoom (Cust_IID);
CREATE INDEX IX_V_OutStoreRoom_Host ON V_OutStoreRoom (Host_IID);
CREATE INDEX IX_V_OutStoreRoom_PeriodIID ON V_OutStoreRoom (PeriodIID);

-- Stock transfers: goods moved from one store room (FromStoreRoomIID) to
-- another (ToStoreRoomIID). A posted transfer's lines are its RWareIn rows
-- (receiving room) and RWareOut rows (giving room), same VIID; PeriodIID is
-- stamped by the month-end closing.
CREATE TABLE V_MoveWare (
    @voucher_columns
    FromStoreRoomIID ${GUID},
    ToStoreRoomIID ${GUID},
    EmployeeName ${TEXT},
    WareSetXML ${XML},
    WareSetSummary ${TEXT},
    WareAmount ${MONEY} DEFAULT 0,
    WareNumber ${MONEY} DEFAULT 0,
    WaresetLineCnt ${INT} DEFAULT 0,
    PeriodIID ${GUID}
);
CREATE INDEX IX_V_MoveWare_From ON V_MoveWare (FromStoreRoomIID);
CREATE INDEX IX_V_MoveWare_To ON V_MoveWare (ToStoreRoomIID);
CREATE INDEX IX_V_MoveWare_PeriodIID ON V_MoveWare (PeriodIID);

-- A customer's sales: the outbound vouchers of the two sale kinds (cash
-- sale, sale on account).
CREATE VIEW Fn_SaleOutStoreRoom AS
    SELECT * FROM V_OutStoreRoom
    WHERE CatalogIID IN ('{300AA32E-A8B0-498C-885B-5022BA52927E}', '{FA7C0096-3B02-4457-B0C3-799D0D128972}');

-- A provider's purchases: the inbound vouchers of the two purchase kinds
-- (purchase on account, cash purchase), which raise what is owed to it; the
-- gifts, warranty returns and opening stock owe nothing.
CREATE VIEW Fn_OrderInStoreRoom AS
    SELECT * FROM V_InStoreRoom
    WHERE CatalogIID IN ('{876300FE-615E-491B-ABA7-C73306ECF289}', '{C4A2567A-5F44-46D1-B8C7-469E92925435}');

-- Every inbound voucher, of whatever kind.
CREATE VIEW Fn_AllInStoreRoom AS
    SELECT * FROM V_InStoreRoom;

-- Posting goods out: a user who may not take a store room's stock below
-- zero has the saving batch insert, per ware it issues, the count of its
-- store-room stocks below zero here unless it is 0; any count but 0 breaks
-- the check, so the whole batch rolls back. The table stays empty.
CREATE TABLE StockGuard (
    Short ${INT} NOT NULL CHECK (Short = 0)
);
