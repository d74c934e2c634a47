#include "basic/cust/CustFolder.h"

#include "basic/BasicFolder.h"

#include "core/Format.h"
#include "core/InterfaceList.h"
#include "interfaces/DataInterfaces.h"
#include "data/opclass/PathFolderOP.h"
#include "data/opclass/RightsGate.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"

QString TCustFolder::GetHref()
{
    return Format(QStringLiteral("%s.folders[%s]"), {kCustKindIID.toString(), GetID().toString()});
}

ComPtr<TSpecificDBPathFolder> TCustFolder::NewFolder()
{
    return ComPtr<TSpecificDBPathFolder>(new TCustFolder(Kind()));
}

bool TCustFolder::mayEdit(const QString& operation)
{
    return MayEditRecords(static_cast<ISqlPathFolder*>(this), GetAccountBook().get(), operation);
}

int TCustFolder::MoveHere(const QList<ComPtr<ICustElement>>& customers)
{
    QList<ComPtr<IInterface>> records;
    for (const ComPtr<ICustElement>& c : customers) records << ComPtr<IInterface>(c.get());
    return MoveRecordsHere(this, records, QStringLiteral("移动客户"));
}

int TCustFolder::SaveOrder(const QList<ComPtr<ICustElement>>& rowsInOrder)
{
    if (!mayEdit(QStringLiteral("设置数据默认顺序"))) return 1;
    const int count = int(rowsInOrder.size());
    for (int i = 0; i < count; ++i)
        if (TCustElement* c = dynamic_cast<TCustElement*>(rowsInOrder[i].get()))
            if (const int r = c->SetFrequency(count - i); r != 0) return r;
    return 0;
}

TCustManager::TCustManager()
{
    SetID(kCustKindIID);
    SetFolderName(QStringLiteral("客户"));
}

QString TCustManager::GetColumnCaption(int column)
{
    switch (column) {
    case 0: return QStringLiteral("名称");
    case 1: return QStringLiteral("类型");
    default: return QString();
    }
}

Variant TCustManager::GetColumnValue(int column)
{
    switch (column) {
    case 0: return GetCaption();
    case 1: return QStringLiteral("文件夹");
    default: return Variant();
    }
}
