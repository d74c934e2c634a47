#pragma once

#include <QString>

#include "core/Guid.h"

// The product definition: what makes the generic program object this
// product. The product's program class fills it before anything reads it.
struct TProgConst {
    TGUID ProgramIID;          // identity, lock-file name, upgrade queries
    QString ProductName;       // application title and the program's caption
    QString VersionText;       // "12.35"
    QString RegistryRoot;      // "SOFTWARE\Brightloom\Zelvo\12"
    QString ResourceLibName;   // "ZelvoUI.Dll"
    QString CompanyText;       // the About box's line
    QString UpgradeLogURL;
    QString DefaultDatabase;   // "Zelvo12Data"
    TGUID AccountBookTypeIID;  // what an opened book must report as its type
    TGUID ElementKindIID;
    // No database login is built in: a shared book's login is the machine
    // setting's alone (see TBrightloomProgam::GetDatabaseLogin).
};
