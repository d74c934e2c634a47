-- Basic data read by the product's look-ups: wares (found by number and bar
-- code) and providers (the default one carries the weight 1000).

CREATE TABLE EWare (
    IID ${GUID} NOT NULL PRIMARY KEY,
    PathIID ${GUID},
    Status ${INT} DEFAULT 0,
    Comments ${TEXT},
    EstablishTime ${DATETIME} NOT NULL DEFAULT ${NOW},
    ModifiedTime ${DATETIME} NOT NULL DEFAULT ${NOW},
    Frequency ${INT} DEFAULT 0,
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
    IID ${GUID} NOT NULL PRIMARY KEY,
    PathIID ${GUID},
    Status ${INT} DEFAULT 0,
    Comments ${TEXT},
    EstablishTime ${DATETIME} NOT NULL DEFAULT ${NOW},
    ModifiedTime ${DATETIME} NOT NULL DEFAULT ${NOW},
    Frequency ${INT} DEFAULT 0,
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
