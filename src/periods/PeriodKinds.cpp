#include "periods/PeriodKinds.h"

#include "periods/ClosingLog.h"
#include "product/ZelvoLookups.h"

void RegisterPeriodKinds()
{
    RegisterZelvoElementClass(QStringLiteral("TPeriodManager"), [](const TGUID&) {
        ComPtr<TPeriodManager> m(new TPeriodManager);
        return ComPtr<IInterface>(m->Identity());
    });
}
