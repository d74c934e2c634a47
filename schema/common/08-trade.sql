-- Trade vouchers read by the product's look-ups: quotations, found by number
-- while not void.

CREATE TABLE V_Quotation (
    @voucher_columns
    Cust_IID ${GUID},
    Cust_Linkman_Name ${TEXT},
    Cust_Linkman_Phone ${TEXT},
    EmployeeName ${TEXT},
    WareSetXML ${XML},
    WareSetSummary ${TEXT},
    WareAmount ${MONEY} DEFAULT 0,
    WareNumber ${MONEY} DEFAULT 0,
    WaresetLineCnt ${INT} DEFAULT 0,
    Progress ${TEXT},
    PeriodIID ${GUID}
);

-- Purchase orders: goods ordered from one provider, the consignee and how
-- and when they are to arrive. Like quotations they move no stock; their
-- inserts write no Status (the default makes them saved, 0) and nothing
-- writes WaresetLineCnt.
CREATE TABLE V_Order (
    @voucher_columns
    Provider_IID ${GUID},
    Linkman_Name ${TEXT},
    Linkman_Phone ${TEXT},
    Address ${TEXT},
    Zip ${TEXT},
    EMail ${TEXT},
    Plandate ${DATETIME},
    ToStation ${TEXT},
    TranportStyle ${TEXT},
    WareSetXML ${XML},
    WareSetSummary ${TEXT},
    WareAmount ${MONEY} DEFAULT 0,
    WareNumber ${MONEY} DEFAULT 0,
    WaresetLineCnt ${INT} DEFAULT 0
);
