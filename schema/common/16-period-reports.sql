-- What the reports of a closed month read, from the closing's own rows
-- alone (nothing of the running journal): one row per period and line, the
-- period's IID in the first column. Each engine hands them out as the table
-- functions of one period (sqlite/ and postgresql/ 16-period-reports.sql).

-- The period-end stock of each ware over every store room.
CREATE VIEW R_Period_WareStorage AS
SELECT PeriodIID, WareIID, round(sum(Amount), 4) AS Amount, max(PeriodPrice) AS PeriodPrice,
       min(Frequency) AS Frequency
FROM P_WareStorage
GROUP BY PeriodIID, WareIID;

-- The lines of the period business report. A stock line (CatalogTypeIID
-- the stock report's node) names what it sums by CatalogIID: the opening
-- stock {F237DE65...} (the prior period's period-end stock, 0 for the first
-- period), the period-end stock {6E450995...}, a store room (its IID) and
-- the cost deviation {18595C29...} (the money of the wares whose quantity
-- came to 0); the receivables' line carries the running receivables' node
-- as CatalogIID, the payables' {D13BE700...}. Stock is valued line by line
-- as quantity x period price rounded to four places, as the period stock
-- lists total it: per ware over every store room, per room and ware in a
-- store room's line. The identities are text here (uuid on PostgreSQL is the
-- function's cast), so literal and stored identities share one column type.
CREATE VIEW R_Rpt_Period AS
SELECT p.IID AS PeriodIID, CAST('${KIND_STOCK}' AS ${TEXT}) AS CatalogTypeIID,
       CAST('{F237DE65-F219-4007-8CE7-5503B4AA1E97}' AS ${TEXT}) AS CatalogIID,
       CAST('期初库存' AS ${TEXT}) AS CatalogName,
       (SELECT coalesce(round(sum(round(s.Amount * s.PeriodPrice, 4)), 4), 0) FROM R_Period_WareStorage s
        WHERE s.PeriodIID = (SELECT q.IID FROM P_Period q WHERE q.EstablishTime < p.EstablishTime
                             ORDER BY q.EstablishTime DESC LIMIT 1)) AS Amount,
       CAST('上期期末成本' AS ${TEXT}) AS Comments, 1 AS Level, 10 AS Freqency
FROM P_Period p
UNION ALL
SELECT p.IID, '${KIND_STOCK}', '{6E450995-4EC9-4A83-8EAA-B602B955BF74}', '期末库存',
       (SELECT coalesce(round(sum(round(s.Amount * s.PeriodPrice, 4)), 4), 0) FROM R_Period_WareStorage s WHERE s.PeriodIID = p.IID),
       '本期期末成本', 1, 20
FROM P_Period p
UNION ALL
SELECT s.PeriodIID, '${KIND_STOCK}', CAST(s.StoreRoomIID AS ${TEXT}), coalesce(max(r.StoreRoomName), ''),
       round(sum(round(s.Amount * s.PeriodPrice, 4)), 4), '库房期末成本', 2,
       100 + row_number() OVER (PARTITION BY s.PeriodIID ORDER BY max(r.Frequency), max(r.StoreRoomName),
                                CAST(s.StoreRoomIID AS ${TEXT}))
FROM P_WareStorage s LEFT JOIN EStoreRoom r ON r.IID = s.StoreRoomIID
GROUP BY s.PeriodIID, s.StoreRoomIID
UNION ALL
SELECT p.IID, '${KIND_STOCK}', '{18595C29-5481-4A43-A70C-D5931B6F54A3}', '成本纠偏',
       (SELECT coalesce(round(sum(coalesce(w.InSum, 0) + coalesce(w.PriorPeriodStorageSum, 0)), 4), 0) FROM P_WarePrice w
        WHERE w.PeriodIID = p.IID AND coalesce(w.InNum, 0) + coalesce(w.PriorPeriodStorageNum, 0) = 0
          AND coalesce(w.InSum, 0) + coalesce(w.PriorPeriodStorageSum, 0) <> 0),
       '无数量可分摊', 1, 1000000
FROM P_Period p
UNION ALL
SELECT p.IID, NULL, '${KIND_RECEIVABLES}', '应收账款',
       (SELECT coalesce(round(sum(c.PeriodReceiveAble), 4), 0) FROM P_CustReceiveAble c WHERE c.PeriodIID = p.IID),
       '客户期末应收', 1, 1000010
FROM P_Period p
UNION ALL
SELECT p.IID, NULL, '{D13BE700-5A98-478C-84CA-A0A86EAAEE55}', '应付账款',
       (SELECT coalesce(round(sum(v.PeriodPayAble), 4), 0) FROM P_ProviderPayAble v WHERE v.PeriodIID = p.IID),
       '期末应付合计', 1, 1000020
FROM P_Period p;
