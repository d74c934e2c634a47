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
-- A closing stamps the open vouchers (PeriodIID NULL) and reads its month's
-- by PeriodIID: through this index only the month's rows, whatever the book's age.
CREATE INDEX IX_V_WareReceiveMoney_PeriodIID ON V_WareReceiveMoney (PeriodIID);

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
-- Stamped and read by a closing as the receipts are.
CREATE INDEX IX_V_WarePayMoney_PeriodIID ON V_WarePayMoney (PeriodIID);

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
-- Stamped by a closing as the receipts are.
CREATE INDEX IX_V_CommJournalAccount_PeriodIID ON V_CommJournalAccount (PeriodIID);

-- Issued invoices: one tax invoice made out to a customer (Cust_IID) with
-- the customer's tax data as printed on it; Amount is price and tax
-- together. A row is never rewritten, only its Status moves; a red
-- reversal turns the row -3 and adds its copy (-4, same SN, Amount
-- negated) in the same transaction.
CREATE TABLE V_OutInVoice (
    @voucher_columns
    Cust_IID ${GUID},
    Amount ${MONEY} DEFAULT 0,
    Cust_Name ${TEXT},
    Cust_Address ${TEXT},
    Cust_Phone ${TEXT},
    Cust_taxCode ${TEXT},
    Cust_Bankofdeposit ${TEXT},
    Cust_Acount ${TEXT},
    UseFor ${TEXT},
    InvoiceType ${INT} DEFAULT 0,
    EmployeeName ${TEXT}
);
CREATE INDEX IX_V_OutInVoice_Cust ON V_OutInVoice (Cust_IID);

-- Received invoices: one tax invoice from an issuing unit, a provider
-- (Organ_Type 2) or a cooperating unit (3); the unit's name is not kept.
-- Statuses and red reversal as the issued invoices'.
CREATE TABLE V_InInVoice (
    @voucher_columns
    Organ_IID ${GUID},
    Organ_Type ${INT} DEFAULT 2,
    Amount ${MONEY} DEFAULT 0,
    UseFor ${TEXT},
    InvoiceType ${INT} DEFAULT 0,
    EmployeeName ${TEXT}
);
CREATE INDEX IX_V_InInVoice_Organ ON V_InInVoice (Organ_IID);
