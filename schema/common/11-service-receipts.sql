-- Service receipts: money a customer pays for repair work, the receipt's
-- record without the source columns (nothing generates them); Agreement_SN
-- holds the repair number as typed. Found by customer for the running
-- service receivable.
CREATE TABLE V_SrvReceiveMoney (
    @voucher_columns
    Cust_IID ${GUID},
    CustName ${TEXT},
    CapitalAccountIID ${GUID},
    Summary ${TEXT},
    PayStyle ${TEXT},
    PayStyleEx ${INT} DEFAULT 0,
    AcceptDateFrom ${DATETIME},
    AcceptDateToo ${DATETIME},
    BankdraftSN ${TEXT},
    Amount ${MONEY} DEFAULT 0,
    EmployeeName ${TEXT},
    Agreement_SN ${TEXT},
    PeriodIID ${GUID}
);
CREATE INDEX IX_V_SrvReceiveMoney_Cust ON V_SrvReceiveMoney (Cust_IID);
-- A closing stamps and reads its month's service receipts through this index.
CREATE INDEX IX_V_SrvReceiveMoney_PeriodIID ON V_SrvReceiveMoney (PeriodIID);
