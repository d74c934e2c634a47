-- Basic data read by the product's look-ups: wares (found by number and bar
-- code) and providers (the default one carries the weight 1000).

CREATE TABLE EWare (
    @record_columns
    SerialCode ${TEXT},
    FactorySN ${TEXT},
    WareName ${TEXT},
    OtherDeploy ${TEXT},
    ApplyFor ${TEXT},
    Manufacturer_Name ${TEXT},
    UnitName ${TEXT},
    BarCode ${TEXT},
    UnitisDecimal ${BOOL} DEFAULT 0,
    InPrice ${MONEY} DEFAULT 0,
    OutPrice ${MONEY} DEFAULT 0,
    AgentPrice ${MONEY} DEFAULT 0,
    StockPostionXml ${XML},
    ImgURL ${TEXT}
);
CREATE INDEX IX_EWare_SerialCode ON EWare (SerialCode);
CREATE INDEX IX_EWare_BarCode ON EWare (BarCode);
-- A folder lists its records in the kind's order (the order the user saved
-- in Frequency, then by age): its first screen comes off this index instead
-- of after a sort of every record in the folder. Every basic-data table
-- filed in folders has one such index, its keys after PathIID in the
-- kind's order.
CREATE INDEX IX_EWare_PathIID ON EWare (PathIID, Frequency, EstablishTime);

CREATE TABLE EProvider (
    @record_columns
    SerialCode ${TEXT},
    ProviderName ${TEXT},
    Spokesman_Name ${TEXT},
    Address ${TEXT},
    Phone ${TEXT},
    ZIP ${TEXT},
    Fax ${TEXT},
    Email ${TEXT},
    TaxCode ${TEXT},
    Bankofdeposit ${TEXT},
    Acount ${TEXT},
    PayAble ${MONEY} DEFAULT 0,
    AccountServerURL ${TEXT},
    FactorIIDInProvider ${GUID}
);
CREATE INDEX IX_EProvider_PathIID ON EProvider (PathIID, Frequency DESC, EstablishTime);

-- Customers: the name is compared without regard to letter case (the
-- duplicate test is one count).
CREATE TABLE ECust (
    @record_columns
    SerialCode ${TEXT},
    Cust_Type ${INT} DEFAULT 0,
    CustName ${CITEXT},
    Spokesman_Name ${TEXT},
    Address ${TEXT},
    Phone ${TEXT},
    ZIP ${TEXT},
    Fax ${TEXT},
    Email ${TEXT},
    IDCard ${TEXT},
    HomePage ${TEXT},
    TaxCode ${TEXT},
    Bankofdeposit ${TEXT},
    Acount ${TEXT},
    PriceRate ${INT} DEFAULT 100,
    PriceStyle ${INT} DEFAULT 0,
    InitReceiveAble ${MONEY} DEFAULT 0,
    ImgURL ${TEXT}
);
CREATE INDEX IX_ECust_PathIID ON ECust (PathIID, Frequency DESC, EstablishTime);

-- Store rooms: one flat list (PathIID is always the null GUID).
CREATE TABLE EStoreRoom (
    @record_columns
    StoreRoomName ${TEXT},
    SerialCode ${TEXT},
    Spokesman_Name ${TEXT},
    Address ${TEXT},
    Phone ${TEXT},
    MailCode ${TEXT},
    Fax ${TEXT},
    Email ${TEXT}
);

-- Capital accounts: one flat list (PathIID is always the null GUID).
CREATE TABLE ECapitalAccount (
    @record_columns
    CapitalAccountName ${TEXT},
    SN ${TEXT},
    Bankofdeposit ${TEXT},
    Acount ${TEXT}
);
