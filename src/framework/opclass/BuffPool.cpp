#include "framework/opclass/BuffPool.h"

QString TBuffPool::GetCaption() { return QStringLiteral("缓冲池"); }
QString TBuffPool::GetDescription() { return QStringLiteral("缓冲池"); }
QString TBuffPool::GetTypeCaption() { return QStringLiteral("缓冲池"); }

ComPtr<IInterface> TBuffPool::FindByID(const TGUID& id)
{
    ComPtr<IInterfaceList> items = GetItems();
    const int count = items->Count();
    for (int i = 0; i < count; ++i) {
        ComPtr<IUniqueObject> unique = query<IUniqueObject>(items->Get(i));
        if (unique && unique->GetID() == id) return ComPtr<IInterface>(unique.get());
    }
    return nullptr;
}
