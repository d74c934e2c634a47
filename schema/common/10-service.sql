-- Service data read by the product's look-ups: the host machines, found by
-- model and machine number (not unique: several hosts may share both).

CREATE TABLE CHostObject (
    IID ${GUID} NOT NULL PRIMARY KEY,
    Host_model_IID ${GUID},
    Host_serial_number ${TEXT},
    Engine_model_Name ${TEXT},
    Engine_serial_number ${TEXT},
    Disposition ${TEXT},
    EngineGuaranteSn ${TEXT},
    HostGuaranteSn ${TEXT},
    Comments ${TEXT},
    CompleteDate ${DATETIME},
    ModifiedTime ${DATETIME} DEFAULT ${NOW}
);
CREATE INDEX IX_CHostObject_Model ON CHostObject (Host_model_IID, Host_serial_number);

-- Repair settlements: the labour fee and the replaced parts (goods lines in
-- WareSetXML) of one repair of a host. A settlement moves no stock itself:
-- its parts leave the store through the outbound voucher generated from it.
-- The two before-discount columns always repeat the fee and the parts total.
CREATE TABLE V_SRVAgreement (
    IID ${GUID} NOT NULL PRIMARY KEY,
    Status ${INT} NOT NULL DEFAULT 0,
    Comments ${TEXT},
    SN ${CITEXT},
    VrDate ${DATETIME},
    EstablishTime ${DATETIME} NOT NULL DEFAULT ${NOW},
    ModifiedTime ${DATETIME} NOT NULL DEFAULT ${NOW},
    Host_IID ${GUID},
    Cust_IID ${GUID},
    Cust_Linkman_Name ${TEXT},
    Cust_Linkman_Phone ${TEXT},
    EmployeeName ${TEXT},
    RepairDesc ${TEXT},
    HoursFee ${MONEY} DEFAULT 0,
    HoursFeeBeforeDiscount ${MONEY} DEFAULT 0,
    WareSetXML ${XML},
    WareSetSummary ${TEXT},
    WareAmount ${MONEY} DEFAULT 0,
    WareAmountbeforeDiscount ${MONEY} DEFAULT 0,
    WareNumber ${MONEY} DEFAULT 0,
    WaresetLineCnt ${INT} DEFAULT 0,
    CatalogIID ${GUID},
    PeriodIID ${GUID}
);
CREATE INDEX IX_V_SRVAgreement_SN ON V_SRVAgreement (SN, Status);
CREATE INDEX IX_V_SRVAgreement_Host ON V_SRVAgreement (Host_IID);
CREATE INDEX IX_V_SRVAgreement_VrDate ON V_SRVAgreement (VrDate);

-- Which voucher was generated from which, written in the generating
-- transaction together with the source's reply row (VReplyLogIID).
CREATE TABLE RWorkFlowLog (
    IID ${GUID} NOT NULL PRIMARY KEY,
    UserName ${TEXT},
    UserIID ${GUID},
    Title ${TEXT},
    VSourceSN ${TEXT},
    VSourceIID ${GUID},
    VSourceTypeIID ${GUID},
    VDestSN ${TEXT},
    VDestIID ${GUID},
    VDestTypeIID ${GUID},
    VReplyLogIID ${GUID},
    EstablishTime ${DATETIME} NOT NULL DEFAULT ${NOW}
);
CREATE INDEX IX_RWorkFlowLog_Source ON RWorkFlowLog (VSourceIID);
