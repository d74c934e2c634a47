#include "periods/PeriodKinds.h"

#include "periods/Closing.h"
#include "periods/ClosingLog.h"
#include "product/ZelvoLookups.h"

void RegisterPeriodKinds()
{
    RegisterClosingProcedures();
    RegisterZelvoElementClass(QStringLiteral("TPeriodManager"), [](const TGUID&) {
        ComPtr<TPeriodManager> m(new TPeriodManager);
        return ComPtr<IInterface>(m->Identity());
    });
}
