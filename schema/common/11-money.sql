-- Money vouchers. Receipts: counted by number prefix, found by customer and
-- by the document a cash settlement wrote them for. Payments: found by
-- provider (the provider's payable and statement of account).

CREATE TABLE V_WareReceiveMoney (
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
    PeriodIID ${GUID},
    VSourceSN ${TEXT},
    VSourceIID ${GUID},
    VSourceTypeIID ${GUID}
);
CREATE INDEX IX_V_WareReceiveMoney_Cust ON V_WareReceiveMoney (Cust_IID);
CREATE INDEX IX_V_WareReceiveMoney_Source ON V_WareReceiveMoney (VSourceIID);

-- Payments to providers: the receipt's columns with the provider in place
-- of the customer and no source columns (no other voucher writes one).
CREATE TABLE V_WarePayMoney (
    @voucher_columns
    Provider_IID ${GUID},
    ProviderName ${TEXT},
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
CREATE INDEX IX_V_WarePayMoney_Provider ON V_WarePayMoney (Provider_IID);

-- General money vouchers: income or expense booked against an account
-- heading (AccountHeadIID, Direction 1 income, 0 expense) with any
-- counterpart; a heading named by a voucher in force is not deleted.
CREATE TABLE V_CommJournalAccount (
    @voucher_columns
    Organ_IID ${GUID},
    OrganType ${INT} DEFAULT 0,
    OrganName ${TEXT},
    CapitalAccountIID ${GUID},
    Summary ${TEXT},
    PayStyle ${TEXT},
    PayStyleEx ${INT} DEFAULT 0,
    AcceptDateFrom ${DATETIME},
    AcceptDateToo ${DATETIME},
    BankdraftSN ${TEXT},
    OldAmount ${MONEY} DEFAULT 0,
    Amount ${MONEY} DEFAULT 0,
    AccountHeadIID ${GUID},
    Direction ${BOOL} DEFAULT 0,
    EmployeeName ${TEXT},
    Agreement_SN ${TEXT},
    PeriodIID ${GUID}
);
CREATE INDEX IX_V_CommJournalAccount_Heading ON V_CommJournalAccount (AccountHeadIID);
