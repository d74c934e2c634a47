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

-- Host models: the machine types hosts are recorded under, with the engine
-- models each comes with (one per line).
CREATE TABLE EModel (
    @record_columns
    ModelName ${TEXT},
    Factory_Name ${TEXT},
    ProductName ${TEXT},
    EngineModelList ${TEXT},
    DisposeList ${TEXT},
    StandPrice ${MONEY} DEFAULT 0
);
-- A folder's models in their list order, off the index (as 07-basic.sql).
CREATE INDEX IX_EModel_PathIID ON EModel (PathIID, Frequency DESC, EstablishTime);

-- Host intake cards: a machine entering the books for a customer. VrDate is
-- the purchase date, EstablishTime the record date the date lists filter on;
-- a saved card is posted (its statements never write Status).
CREATE TABLE V_HostInCard (
    @voucher_columns
    Host_IID ${GUID},
    Host_model_IID ${GUID},
    Host_serial_number ${TEXT},
    Cust_IID ${GUID},
    Cust_LinkMan_Name ${TEXT},
    Cust_LinkMan_Phone ${TEXT}
);
CREATE INDEX IX_V_HostInCard_Host ON V_HostInCard (Host_IID);
CREATE INDEX IX_V_HostInCard_Cust ON V_HostInCard (Cust_IID);

-- Repair dispatches: a technician sent to one host; the vehicle and the
-- mileage ("维修车辆", "维修里程") as the clerk typed them.
CREATE TABLE V_Assignment (
    @voucher_columns
    Host_IID ${GUID},
    Cust_IID ${GUID},
    Cust_Linkman_Name ${TEXT},
    Cust_Linkman_Phone ${TEXT},
    EmployeeName ${TEXT},
    UsedHours ${INT} DEFAULT 0,
    UseAddess ${TEXT},
    FaultDescription ${TEXT},
    CatalogIID ${GUID},
    Vehicle ${TEXT},
    Mileage ${INT} DEFAULT 0
);
CREATE INDEX IX_V_Assignment_Host ON V_Assignment (Host_IID);
CREATE INDEX IX_V_Assignment_Cust ON V_Assignment (Cust_IID);

-- Which voucher generated which: written with the reply on the source in
-- the target's save; nothing reads it back.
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

-- Repair settlements: the labour fee and the replaced parts (goods lines in
-- WareSetXML) of one repair of a host. A settlement moves no stock itself:
-- its parts leave the store through the outbound voucher generated from it.
-- The two before-discount columns always repeat the fee and the parts total.
CREATE TABLE V_SRVAgreement (
    @voucher_columns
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
CREATE INDEX IX_V_SRVAgreement_Host ON V_SRVAgreement (Host_IID);
-- A closing stamps and reads its month's settlements by PeriodIID, and the
-- closed months' business of a customer without a carried balance by Cust_IID.
CREATE INDEX IX_V_SRVAgreement_Cust ON V_SRVAgreement (Cust_IID);
CREATE INDEX IX_V_SRVAgreement_PeriodIID ON V_SRVAgreement (PeriodIID);
