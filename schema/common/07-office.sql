-- The office's own basic data: income and expense headings (one table, the
-- direction tells the two trees apart), the contact persons of the
-- organisations and the departments.

-- Account headings: PathIID is a folder of the income tree (Direction 1) or
-- of the expense tree (0), or the tree's manager at the top.
CREATE TABLE EAccountHeading (
    @record_columns
    SerialCode ${TEXT},
    HeadingName ${TEXT},
    Direction ${BOOL} DEFAULT 0
);
CREATE INDEX IX_EAccountHeading_PathIID ON EAccountHeading (PathIID, Direction, EstablishTime);

-- Contact persons: each belongs to one organisation (Organ_IID) of the kind
-- OrganType (0 customer, 2 provider, 3 cooperating unit, 4 store room, 101
-- department); the departments count their contacts by it.
CREATE TABLE ELinkMan (
    @record_columns
    SN ${TEXT},
    LinkName ${TEXT},
    Mobile ${TEXT},
    Phone ${TEXT},
    QQ ${TEXT},
    Email ${TEXT},
    Address ${TEXT},
    ZIP ${TEXT},
    IDCard ${TEXT},
    CatalogKey ${TEXT},
    Organ_IID ${GUID},
    OrganType ${INT} DEFAULT 0,
    ImgURL ${TEXT}
);
CREATE INDEX IX_ELinkMan_PathIID ON ELinkMan (PathIID, Frequency DESC, EstablishTime);
CREATE INDEX IX_ELinkMan_Organ ON ELinkMan (Organ_IID);

-- Departments: the name is compared without regard to letter case (the
-- duplicate test is one count); Inherited marks the built-in rows, which
-- the program reads and never writes. ManagerIID names a contact person.
CREATE TABLE EDepartment (
    @record_columns
    Inherited ${BOOL} DEFAULT 0,
    DepartmentSN ${TEXT},
    DepartmentName ${CITEXT},
    ManagerName ${TEXT},
    ManagerIID ${GUID},
    EmployeeNum ${INT} DEFAULT 0
);
CREATE INDEX IX_EDepartment_PathIID ON EDepartment (PathIID, Frequency DESC, DepartmentSN, EstablishTime);
CREATE INDEX IX_EDepartment_Manager ON EDepartment (ManagerIID);
