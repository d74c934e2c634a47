-- What each customer owes for goods: the opening receivable, the sales so far
-- (outbound vouchers of the sale kinds in force) and the receipts for goods
-- in force, one row per customer. The service amounts join it once service
-- vouchers are kept in the book.
CREATE VIEW R_CustReceiveAble AS
    SELECT c.IID AS Cust_IID,
           c.InitReceiveAble AS InitReceiveAble,
           (SELECT coalesce(Sum(o.WareAmount), 0) FROM Fn_SaleOutStoreRoom o
             WHERE o.Cust_IID = c.IID AND o.Status >= 0) AS SaleOutAmount,
           (SELECT coalesce(Sum(r.Amount), 0) FROM V_WareReceiveMoney r
             WHERE r.Cust_IID = c.IID AND r.Status >= 0) AS SaleReceivedAmount
      FROM ECust c;
