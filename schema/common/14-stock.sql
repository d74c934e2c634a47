-- Stock as the reports read it: the journal as one list of movements, its
-- parts by movement kind, and the stock on hand per ware and store room
-- (what came in less what went out; a ware with nothing on hand has no
-- row). Quantities are summed to four places so that sums of REAL values
-- that cancel out read as 0.

-- The stock on hand and the moving average's open part, kept as the journal
-- changes: summing millions of journal rows before a report's first row is
-- too slow. Triggers on RWareIn and RWareOut (file 15-kept-stock.sql of each
-- engine) keep them inside the writing transaction, whoever writes.
-- RWareStock: per ware and store room, what came in less what went out (a
-- row whose stock fell back to 0 stays). RWareOpenIn: per ware, the inbound
-- rows no closing has taken in yet (PeriodIID NULL): how many, their
-- quantity and their value (quantity times price, unrounded). Quantities
-- are kept to four places on SQLite too, so that REAL values that cancel
-- out read exactly 0.
-- Each row also names a Slot, and the readers sum over the slots. On a
-- shared book a row stays locked by its writer until commit, so each server
-- session writes rows of its own slot (its backend's process id): saves of
-- the same wares never wait for each other's kept rows. Slot 0 holds what
-- the upgrade summed and what the fold (FoldKeptStock) moved there from
-- the slots of sessions that have ended. One writer at a time (SQLite)
-- writes slot 0 only.
CREATE TABLE RWareStock (
    WareIID ${GUID} NOT NULL,
    StoreRoomIID ${GUID} NOT NULL,
    Slot ${BIGINT} NOT NULL DEFAULT 0,
    Amount ${MONEY} NOT NULL,
    PRIMARY KEY (WareIID, StoreRoomIID, Slot)
);

CREATE TABLE RWareOpenIn (
    WareIID ${GUID} NOT NULL,
    Slot ${BIGINT} NOT NULL DEFAULT 0,
    Lines ${BIGINT} NOT NULL,
    Amount ${MONEY} NOT NULL,
    AmountValue ${DECIMAL} NOT NULL,
    PRIMARY KEY (WareIID, Slot)
);

-- Every journal row, inbound and outbound; the quantity as stored (the
-- ledger signs it by the movement kind).
CREATE VIEW RWareIODetail AS
SELECT IID, VrDate, Comments, EstablishTime, Amount, PerPrice, StoreRoomIID, OrganIID, OrganType, CatalogIID,
       VIID, VTypeIID, VDiscount, VSN, VSummyXML, PeriodIID, WareIID FROM RWareIn
UNION ALL
SELECT IID, VrDate, Comments, EstablishTime, Amount, PerPrice, StoreRoomIID, OrganIID, OrganType, CatalogIID,
       VIID, VTypeIID, VDiscount, VSN, VSummyXML, PeriodIID, WareIID FROM RWareOut;

CREATE VIEW R_WareOut AS
SELECT IID, VrDate, Comments, EstablishTime, Amount, PerPrice, StoreRoomIID, OrganIID, OrganType, CatalogIID,
       VIID, VTypeIID, VDiscount, VSN, VSummyXML, PeriodIID, WareIID FROM RWareOut;

-- The stock-count corrections (gain positive, loss negative) and the
-- opening stock.
CREATE VIEW RWareIn_ByInventory AS
SELECT IID, VrDate, Comments, EstablishTime, WareIID, Amount, PerPrice, StoreRoomIID, PeriodIID FROM RWareIn
WHERE CatalogIID = '{8EF9C974-16BD-4BD8-B8E9-B9DB218F50CF}';

CREATE VIEW RWareIn_ByInitStock AS
SELECT IID, VrDate, Comments, EstablishTime, WareIID, Amount, PerPrice, StoreRoomIID FROM RWareIn
WHERE CatalogIID = '{96FB4196-949F-403E-BC85-8BEACA448AA6}';

-- A ware's rows of one store room (its ledger, its movements over a time):
-- the indexes carry the quantity, so sums over them read the indexes alone.
CREATE INDEX IX_RWareIn_Stock ON RWareIn (WareIID, StoreRoomIID, Amount);
CREATE INDEX IX_RWareOut_Stock ON RWareOut (WareIID, StoreRoomIID, Amount);

CREATE VIEW R_WareStorageByStoreRoom AS
SELECT WareIID, StoreRoomIID, round(Sum(Amount), 4) AS Amount FROM RWareStock
GROUP BY WareIID, StoreRoomIID
HAVING round(Sum(Amount), 4) <> 0;

CREATE VIEW R_WareAllStorage AS
SELECT WareIID, round(Sum(Amount), 4) AS Amount FROM RWareStock
GROUP BY WareIID
HAVING round(Sum(Amount), 4) <> 0;

-- The current cost price of every ware that has one: the stock carried over
-- from the newest closed month at that month's price, plus every inbound
-- row not yet closed at its own price, averaged over the quantity. It moves
-- with each purchase, and a month-end closing writes the same average as the
-- month's price (P_WarePrice), so a line costs the same before and after its
-- month is closed. Without any stock the closed month's price stands; a ware
-- never bought and never closed has no row (its reference price applies).
-- The unclosed inbound rows are read as RWareOpenIn keeps them.
CREATE VIEW R_WareMoveAvgPrice AS
SELECT WareIID,
       CASE WHEN round(sum(Amount), 4) <> 0 THEN sum(AmountValue) / sum(Amount) ELSE max(ClosedPrice) END AS MoveAvgPrice
FROM (
    SELECT s.WareIID, s.Amount, s.Amount * s.PeriodPrice AS AmountValue, CAST(NULL AS ${MONEY}) AS ClosedPrice
    FROM P_WareStorage s, P_Period p
    WHERE s.PeriodIID = p.IID AND p.EstablishTime = (SELECT max(EstablishTime) FROM P_Period)
    UNION ALL
    SELECT w.WareIID, 0, 0, w.PeriodPrice
    FROM P_WarePrice w, P_Period p
    WHERE w.PeriodIID = p.IID AND p.EstablishTime = (SELECT max(EstablishTime) FROM P_Period)
    UNION ALL
    SELECT WareIID, Sum(Amount), Sum(AmountValue), CAST(NULL AS ${MONEY})
    FROM RWareOpenIn
    GROUP BY WareIID
    HAVING Sum(Lines) > 0
) t
GROUP BY WareIID;

-- With the cost price the ware's own figures use (the moving average to the
-- cent, the reference purchase price for a ware without one) and its display
-- order; a ware missing from EWare still shows.
CREATE VIEW R_WareAllStorageWithInperPrice AS
SELECT S.WareIID, S.Amount, coalesce(M.MoveAvgPrice, W.InPrice, 0) AS InperPrice,
       coalesce(W.Frequency, 0) AS Frequency
FROM R_WareAllStorage S LEFT JOIN EWare W ON W.IID = S.WareIID
    LEFT JOIN R_WareMoveAvgPrice M ON M.WareIID = S.WareIID;

CREATE VIEW R_WareStorageByStoreRoomWithInperPrice AS
SELECT S.WareIID, S.Amount, coalesce(M.MoveAvgPrice, W.InPrice, 0) AS InPerPrice, S.StoreRoomIID,
       coalesce(W.Frequency, 0) AS Frequency
FROM R_WareStorageByStoreRoom S LEFT JOIN EWare W ON W.IID = S.WareIID
    LEFT JOIN R_WareMoveAvgPrice M ON M.WareIID = S.WareIID;

-- The goods lines the inquiry lists show, each in the journal's 17 columns
-- the lists select: what left the store rooms (every outbound kind but the
-- transfers' giving side), what transfers brought into a store room (the
-- receiving side; OrganIID names the giving room) and what came in on
-- inbound vouchers. A journal row exists only while its voucher is posted,
-- so drafts and voided vouchers never show; PeriodIID stays NULL until a
-- closing takes the line in.
-- The date lists pick their rows by ListYear, the voucher date's year,
-- and ListDate, the voucher date that no index may pick rows by: they read
-- the year index newest first and test the date there (an analysed book
-- file would otherwise pick a year's rows off the ware index and sort them
-- all before the first one).
CREATE VIEW RWareOut_ByOut AS
SELECT IID, WareIID, Amount, PerPrice, StoreRoomIID, OrganIID, OrganType, CatalogIID, VrDate, Comments,
       EstablishTime, VIID, VTypeIID, VDiscount, VSN, VSummyXML, PeriodIID,
       ${NO_INDEX}VrDate AS ListDate, ${VR_YEAR} AS ListYear FROM RWareOut
WHERE CatalogIID <> '{DED2AEF7-FA57-463C-A385-DDB318125826}';

CREATE VIEW RWareIn_ByMove AS
SELECT IID, WareIID, Amount, PerPrice, StoreRoomIID, OrganIID, OrganType, CatalogIID, VrDate, Comments,
       EstablishTime, VIID, VTypeIID, VDiscount, VSN, VSummyXML, PeriodIID,
       ${NO_INDEX}VrDate AS ListDate, ${VR_YEAR} AS ListYear FROM RWareIn
WHERE CatalogIID = '{424B1BFD-9B70-4657-8502-9732CC910804}';

-- Nearly every inbound row is of one of its five kinds: its rows are read
-- down the time index, not picked by kind and sorted.
CREATE VIEW RWareIn_ByIn AS
SELECT IID, WareIID, Amount, PerPrice, StoreRoomIID, OrganIID, OrganType, CatalogIID, VrDate, Comments,
       EstablishTime, VIID, VTypeIID, VDiscount, VSN, VSummyXML, PeriodIID,
       ${NO_INDEX}VrDate AS ListDate, ${VR_YEAR} AS ListYear FROM RWareIn
WHERE ${NO_INDEX}CatalogIID IN ('{876300FE-615E-491B-ABA7-C73306ECF289}', '{C4A2567A-5F44-46D1-B8C7-469E92925435}',
                     '{20C2ACD1-AF8B-4E91-8F4A-3388410D852C}', '{75D14C8F-CE2E-487E-AA71-C2C8D2EA183C}',
                     '{96FB4196-949F-403E-BC85-8BEACA448AA6}');
