-- Cooperating units: parties that are neither customers nor providers,
-- filed in the folders of ERefOrganFolder (03-folders.sql). The name is
-- compared without regard to letter case (the duplicate test is one count);
-- OpeningReceivePayAble is the unit's opening receivable. RefOrganType,
-- RefOrganInfoVersion, RefOrganInfoIndexword and RefOrganInfoXML are kept
-- for the unit's description; the entry form writes them empty.
CREATE TABLE ERefOrgan (
    @record_columns
    SerialCode ${TEXT},
    RefOrganName ${CITEXT},
    RefOrganType ${INT} DEFAULT 0,
    RefOrganInfoVersion ${INT} DEFAULT 0,
    RefOrganInfoIndexword ${TEXT},
    RefOrganInfoXML ${XML},
    OpeningReceivePayAble ${MONEY} DEFAULT 0
);
CREATE INDEX IX_ERefOrgan_PathIID ON ERefOrgan (PathIID, EstablishTime);
CREATE INDEX IX_ERefOrgan_Name ON ERefOrgan (RefOrganName);
