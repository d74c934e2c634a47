#include "basic/BasicFolder.h"

#include "core/InterfaceList.h"
#include "data/BaseListRow.h"
#include "data/opclass/PathFolderOP.h"
#include "data/opclass/RightsGate.h"
#include "framework/opclass/CellsetOP.h"
#include "interfaces/DataInterfaces.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"

int MoveRecordsHere(TSpecificDBPathFolder* folder, const QList<ComPtr<IInterface>>& records, const QString& operation)
{
    if (records.isEmpty()) return 1;
    // Kinds over one table (income and expense headings) keep their records
    // apart: a record of the other kind dropped here would keep its own
    // kind and be listed by neither tree.
    const TBaseElementKind* kind = folder->Kind();
    for (const ComPtr<IInterface>& r : records) {
        auto* record = dynamic_cast<TDBBaseElement*>(r.get());
        if (record && (kind->Holds ? !kind->Holds(record) : record->Kind() && record->Kind() != kind)) {
            if (IProgram* program = Program())
                program->MessageBox(Format(QStringLiteral("%0:s 不能移到%1:s的文件夹中,移动取消。"),
                                           {record->GetCaption(), folder->Kind()->TypeCaption}),
                                    QStringLiteral("移动") + folder->Kind()->TypeCaption, MB_ICONWARNING);
            return 1;
        }
    }
    if (!MayEditRecords(static_cast<ISqlPathFolder*>(folder), folder->GetAccountBook().get(), operation)) return 1;
    ComPtr<ISqlDataConn> conn = folder->GetConnection();
    if (!conn) return E_FAIL;
    QStringList ids;
    for (const ComPtr<IInterface>& r : records)
        if (ComPtr<IUniqueObject> u = query<IUniqueObject>(r)) ids << conn->GuidToSQL(u->GetID());
    if (ids.isEmpty()) return 1;
    const int r = conn->ExecuteTrans(
        Format(QStringLiteral("update %2:s set PathIID=%0:s   Where IID in (%1:s)"),
               {conn->GuidToSQL(folder->GetID()), ids.join(QLatin1Char(',')), folder->Kind()->Table}));
    if (r != 0) return r;
    ComPtr<IInterfaceList> moved = NewInterfaceList();
    for (const ComPtr<IInterface>& c : records) {
        // The folders that listed the record let it go.
        if (ComPtr<IInnerELement> inner = query<IInnerELement>(c))
            if (ComPtr<IInterfaceList> parents = inner->GetParents()) {
                ComPtr<IInterfaceList> one = NewInterfaceList();
                one->Add(c.get());
                for (int i = parents->Count() - 1; i >= 0; --i)
                    if (ComPtr<IFolderChildCollection> list = query<IFolderChildCollection>(parents->Get(i)))
                        list->RemoveItems(one.get());
            }
        moved->Add(c.get());
    }
    if (ComPtr<IFolderChildCollection> documents = folder->SqlPathFolderOp()->GetDocuments())
        documents->AttachItems(moved.get());
    return 0;
}

QList<ComPtr<IInterface>> DraggedRecordsOf(const TBaseElementKind* kind, const QMimeData* data)
{
    QList<ComPtr<IInterface>> records;
    // Only this program's own drag data holds interface lists; bytes that
    // merely claim the format give nothing.
    ComPtr<IInterfaceList> list = InterfaceListFromMimeData(data);
    if (!list) return records;
    for (int i = 0; i < list->Count(); ++i) {
        // A light row of a folder's list moves as its record.
        TDBBaseElement* record = BaseRecordOf(list->Get(i).get());
        // Kinds over one table (the income and expense headings) share
        // their records' moves.
        if (!record || !record->Kind() || record->Kind()->Table != kind->Table) return {};
        records << ComPtr<IInterface>(record->Identity());
    }
    return records;
}

bool MayDropRecords(TSpecificDBPathFolder* folder)
{
    return HoldsRight(static_cast<ISqlPathFolder*>(folder), folder->GetAccountBook().get(), kOpEdit);
}
