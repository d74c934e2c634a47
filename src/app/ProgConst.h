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
    // Defaults only: the login the program really uses is read from the
    // machine settings (see TBrightloomProgam::GetDatabaseLogin), so that a
    // site can change it; neither value is ever logged or shown.
    QString DatabaseLogin;
    QString DatabasePassword;
};
