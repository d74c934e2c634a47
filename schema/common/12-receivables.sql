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
-- What each repair settlement charges its customer: the labour fee, and the
-- parts unless an outbound voucher made from the settlement charges them as
-- a sale in force (posted or rechecked); then they are counted with the
-- sales, once. A sale made from it that is voided or red-reversed leaves the
-- parts to the settlement again. Read by the running receivables and by the
-- month-end closing (posted and rechecked settlements: Status >= 0).
CREATE VIEW Fn_SrvChargeAgreement AS
    SELECT a.IID, a.Status, a.SN, a.VrDate, a.Cust_IID, a.PeriodIID,
           coalesce(a.HoursFee, 0) +
           CASE WHEN EXISTS (SELECT 1 FROM RWorkFlowLog l, Fn_SaleOutStoreRoom o
                              WHERE l.VSourceIID = a.IID AND o.IID = l.VDestIID AND o.Status IN (0, 1))
                THEN 0 ELSE coalesce(a.WareAmount, 0) END AS Amount
      FROM V_SRVAgreement a;

-- Customers: the opening receivable, the sales (outbound vouchers of the
-- sale kinds), the receipts for goods (a cash settlement writes one), the
-- service amounts (what the posted repair settlements charge) and the
-- service receipts.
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
            UNION ALL
            SELECT Cust_IID, 0, 0, Amount, 0 FROM Fn_SrvChargeAgreement WHERE Status IN (0, 1)
            UNION ALL
            SELECT Cust_IID, 0, 0, 0, Amount FROM V_SrvReceiveMoney WHERE Status >= 0
          ) t
         WHERE K IS NOT NULL
         GROUP BY K) m ON m.K = c.IID;

-- Providers: the opening payable, the goods bought (inbound vouchers of the
-- purchase kinds), the payments and the received invoices of providers
-- (Organ_Type 2; shown, not part of the balance): those in force and both
-- halves of a red reversal, which cancel.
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
            UNION ALL
            SELECT Organ_IID, 0, 0, Amount FROM V_InInVoice WHERE Organ_Type = 2 AND Status IN (0, -3, -4, 1)
          ) t
         WHERE K IS NOT NULL
         GROUP BY K) m ON m.K = p.IID;
