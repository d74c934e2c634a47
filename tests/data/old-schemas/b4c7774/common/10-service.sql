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
