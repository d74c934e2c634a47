-- Trade vouchers read by the product's look-ups: quotations, found by number
-- while not void.

CREATE TABLE V_Quotation (
    IID ${GUID} NOT NULL PRIMARY KEY,
    Status ${INT} NOT NULL DEFAULT 0,
    Comments ${TEXT},
    SN ${TEXT},
    VrDate ${DATETIME},
    EstablishTime ${DATETIME} NOT NULL DEFAULT ${NOW},
    ModifiedTime ${DATETIME} NOT NULL DEFAULT ${NOW},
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
CREATE INDEX IX_V_Quotation_SN ON V_Quotation (SN);
