#include "basic/storeroom/StoreRoom.h"

#include "basic/storeroom/FmStoreRoom.h"
#include "core/Clock.h"
#include "core/Format.h"
#include "core/TextUtils.h"
#include "core/HtmlHelpers.h"
#include "data/ColumnValues.h"
#include "data/opclass/RightsGate.h"
#include "interfaces/DataInterfaces.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"

namespace {

TBaseColumn text(const char* name) { return TBaseColumn{QString::fromLatin1(name), TBaseColumnType::Text}; }

TBaseElementKind makeKind()
{
    using namespace storeroom;
    TBaseElementKind k;
    k.Table = QStringLiteral("EStoreRoom");
    k.TypeCaption = QStringLiteral("库房");
    k.TypeIID = TGUID::literal("{AF850B60-8BAB-4F5E-A7A1-DF9AC63F97EE}");
    k.AuthorityIID = kStoreRoomKindIID;
    k.Columns = RecordColumns();
    TBaseColumn name = text("StoreRoomName");
    name.Caption = QStringLiteral("库房名称");
    name.Required = true;
    k.Columns << name << text("SerialCode") << text("Spokesman_Name") << text("Address") << text("Phone")
              << text("MailCode") << text("Fax") << text("Email");
    k.CaptionColumn = StoreRoomName;
    k.ManagerIID = kStoreRoomKindIID;
    k.ElementOrder = QStringLiteral("Frequency DESC, EstablishTime asc");
    k.NewElement = [](const TBaseElementKind* kind) {
        return ComPtr<TDBBaseElement>(new TAdvStoreRoomElement(kind));
    };
    k.EditForm = [](ISqlAccountBookElement* book) { return NewEditUI(new TFmStoreRoom(book)); };
    // The stock journal names the store room of every posted line.
    k.References = {{QStringLiteral("RWareIn"), QStringLiteral("StoreRoomIID")},
                    {QStringLiteral("RWareOut"), QStringLiteral("StoreRoomIID")}};
    k.ListColumns = {ListColumn(QStringLiteral("库房名称"), StoreRoomName), ListColumn(QStringLiteral("编号"), SerialCode),
                     ListColumn(QStringLiteral("联系人"), Spokesman_Name),  ListColumn(QStringLiteral("地址"), Address),
                     ListColumn(QStringLiteral("电话"), Phone),             ListColumn(QStringLiteral("邮编"), MailCode),
                     ListColumn(QStringLiteral("传真"), Fax),               ListColumn(QStringLiteral("邮件"), Email),
                     ListColumn(QStringLiteral("备注"), Comments)};
    TBaseListColumn type;
    type.Caption = QStringLiteral("类型");
    type.Shown = false;
    type.Value = [](TDBBaseElement*) { return Variant(QStringLiteral("库房目录")); };
    k.ListColumns << type << ListColumn(QStringLiteral("建立时间"), EstablishTime, false)
                  << ListColumn(QStringLiteral("修改时间"), ModifiedTime, false);
    return k;
}

}  // namespace

const TBaseElementKind* StoreRoomKind()
{
    static const TBaseElementKind kind = makeKind();
    return &kind;
}

QString TStoreRoomElement::GetDescription()
{
    return FieldText(storeroom::StoreRoomName) + QStringLiteral("\r\n") + FieldText(storeroom::SerialCode);
}

uint8_t TStoreRoomElement::GetOperationMask()
{
    if (GetID() == kBuiltInStoreRoomIID) return kBaseMaskEdit;
    return TBasicElement::GetOperationMask();
}

QString TStoreRoomElement::GetHref() { return FormatItemPath(kStoreRoomKindIID, GetID()); }

TAllStoreRoom::TAllStoreRoom() { SetID(kStoreRoomKindIID); }

QString TAllStoreRoom::GetHref()
{
    return Format(QStringLiteral("%s.folders[%s]"), {kStoreRoomKindIID.toString(), GetID().toString()});
}

ComPtr<TStoreRoomElement> TAllStoreRoom::bound()
{
    ComPtr<TStoreRoomElement> e(new TAdvStoreRoomElement);
    e->SetAccountBook(GetAccountBook().get());
    return e;
}

ComPtr<IInterface> TAllStoreRoom::ItemFromRow(const QList<Variant>& row)
{
    ComPtr<TStoreRoomElement> e = bound();
    e->SetID(ColumnGuid(row.value(0)));
    for (int i = 1; i < row.size(); ++i) e->SetFieldValue(i, row[i]);
    e->GetSynchronization()->SetSynchronized(1);
    return ComPtr<IInterface>(e->Identity());
}

QString TAllStoreRoom::GetListSQL()
{
    QStringList names{QStringLiteral("IID")};
    for (const TBaseColumn& c : StoreRoomKind()->Columns) names << c.Name;
    return QStringLiteral("select ") + names.join(QLatin1Char(',')) +
           QStringLiteral(" From EStoreRoom order by Frequency DESC, EstablishTime asc ;");
}

ComPtr<IInterface> TAllStoreRoom::FindItem(const TGUID& id)
{
    if (ComPtr<IInterface> found = TDBCollection::FindItem(id)) return found;
    if (id.isNull()) return nullptr;
    ComPtr<TStoreRoomElement> e = bound();
    e->SetID(id);
    if (e->GetSynchronization()->Synchronize(0, nullptr) != 0) {
        e->SetAccountBook(nullptr);
        return nullptr;
    }
    return ComPtr<IInterface>(e->Identity());
}

ComPtr<IInterface> TAllStoreRoom::NewItem() { return ComPtr<IInterface>(bound()->Identity()); }

ComPtr<IInterface> TAllStoreRoom::Resolve(const QString& part)
{
    m_lastUseTick = GetTickCount();
    const QString lower = part.toLower();
    if (!lower.contains(QStringLiteral("items"))) return nullptr;
    const int open = lower.indexOf(QLatin1Char('[')), close = lower.indexOf(QLatin1Char(']'));
    if (open < 0 || close <= open) return nullptr;
    TGUID id;
    return TryStringToGUID(part.mid(open + 1, close - open - 1), id) ? FindItem(id) : nullptr;
}

QString TAllStoreRoom::GetColumnCaption(int column)
{
    return column == 0 ? QStringLiteral("名称") : column == 1 ? QStringLiteral("类型") : QString();
}

Variant TAllStoreRoom::GetColumnValue(int column)
{
    return column == 0 ? Variant(GetCaption()) : column == 1 ? Variant(QStringLiteral("文件夹")) : Variant();
}

int TAllStoreRoom::SaveOrder(const QList<ComPtr<IStoreRoomElement>>& rowsInOrder)
{
    if (!MayEditRecords(Self(), GetAccountBook().get(), QStringLiteral("设置数据默认顺序"))) return 1;
    const int count = int(rowsInOrder.size());
    for (int i = 0; i < count; ++i)
        if (auto* s = dynamic_cast<TStoreRoomElement*>(rowsInOrder[i].get()))
            if (const int r = s->SetFrequency(count - i); r != 0) return r;
    return 0;
}
