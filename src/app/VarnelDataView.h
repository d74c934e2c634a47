#pragma once

// The records every basic-data element and every voucher keeps: the columns
// that all basic-data tables (and all voucher tables) share, each field named
// after its column. The database forms fill them from their rows.

#include <cstdint>

#include <QString>

#include "core/DateTime.h"
#include "core/Guid.h"

struct TVarnelDataView {
    // Columns IID, PathIID, Status, Comments, EstablishTime, ModifiedTime of
    // every basic-data table, plus the built-in mark.
    struct TPathBaseElementPrem {
        TGUID ID;       // kept equal to the element's ID
        TGUID PathIID;  // the folder that holds the record
        // 0 in use, -1 taken out of use; the database form also knows -2.
        int32_t Status = 0;
        QString Comments;
        TDateTime EstablishTime;
        TDateTime ModifiedTime;
        // A record the system itself provides.
        bool BuiltIn = false;
    };

    // Columns IID, Status, Comments, SN, VrDate, EstablishTime, ModifiedTime
    // of every voucher.
    struct TVoucherPrem {
        TGUID ID;  // kept equal to the voucher's ID
        int32_t Status = 0;
        QString Comments;
        QString SN;  // the voucher number
        TDateTime VrDate;
        TDateTime EstablishTime;
        // The stamp the optimistic-concurrency probe compares.
        TDateTime ModifiedTime;
    };
};
