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
CREATE INDEX IX_ECust_PathIID ON ECust (PathIID);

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
