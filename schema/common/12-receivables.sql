-- What each customer owes and what is owed to each provider, on the book's
-- current data, one row per customer (provider) whether it moved or not.
--
-- Every voucher kind that changes a balance is one branch of the movement
-- list inside: (counterpart, then one amount per column of the view, 0 in
-- the columns it does not feed). A kind added to the book adds its branch
-- and nothing else. The statuses counted are those the statements of
-- account show: goods vouchers posted or rechecked and both halves of a red
-- reversal (which cancel), money vouchers from status 0 up; drafts and
-- voided vouchers never count.
--
-- Customers: the opening receivable, the sales (outbound vouchers of the
-- sale kinds), the receipts for goods (a cash settlement writes one), the
-- service amounts and their receipts (no service voucher sells yet).
CREATE VIEW R_CustReceiveAble AS
    SELECT c.IID AS Cust_IID,
           c.InitReceiveAble AS InitReceiveAble,
           coalesce(m.SaleOutAmount, 0) AS SaleOutAmount,
           coalesce(m.SaleReceivedAmount, 0) AS SaleReceivedAmount,
           coalesce(m.SrvAmount, 0) AS SrvAmount,
           coalesce(m.SrvReceivedAmount, 0) AS SrvReceivedAmount
      FROM ECust c LEFT JOIN (
        SELECT K, round(sum(SaleOut), 4) AS SaleOutAmount, round(sum(SaleReceived), 4) AS SaleReceivedAmount,
               round(sum(Srv), 4) AS SrvAmount, round(sum(SrvReceived), 4) AS SrvReceivedAmount
          FROM (
            SELECT Cust_IID AS K, WareAmount AS SaleOut, 0 AS SaleReceived, 0 AS Srv, 0 AS SrvReceived
              FROM Fn_SaleOutStoreRoom WHERE Status IN (0, -3, -4, 1)
            UNION ALL
            SELECT Cust_IID, 0, Amount, 0, 0 FROM V_WareReceiveMoney WHERE Status >= 0
          ) t
         WHERE K IS NOT NULL
         GROUP BY K) m ON m.K = c.IID;

-- Providers: the opening payable, the goods bought (inbound vouchers of the
-- purchase kinds), the payments and the received invoices (shown, not part
-- of the balance). Received invoices are not kept in the book yet; they add
-- their branch when they are.
CREATE VIEW R_ProviderPayAble AS
    SELECT p.IID AS Provider_IID,
           p.PayAble AS InitPayAble,
           coalesce(m.OrderInAmount, 0) AS OrderInAmount,
           coalesce(m.OrderPayedAmount, 0) AS OrderPayedAmount,
           coalesce(m.InInvoiceAmount, 0) AS InInvoiceAmount
      FROM EProvider p LEFT JOIN (
        SELECT K, round(sum(OrderIn), 4) AS OrderInAmount, round(sum(OrderPayed), 4) AS OrderPayedAmount,
               round(sum(InInvoice), 4) AS InInvoiceAmount
          FROM (
            SELECT Provider_IID AS K, WareAmount AS OrderIn, 0 AS OrderPayed, 0 AS InInvoice
              FROM Fn_OrderInStoreRoom WHERE Status IN (0, -3, -4, 1)
            UNION ALL
            SELECT Provider_IID, 0, Amount, 0 FROM V_WarePayMoney WHERE Status >= 0
          ) t
         WHERE K IS NOT NULL
         GROUP BY K) m ON m.K = p.IID;
