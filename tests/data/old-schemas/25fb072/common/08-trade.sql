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
