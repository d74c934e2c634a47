/*
 * Describes store rooms to the shared record code and supplies what a single room adds to it.
 * StoreRoomKind builds the description once; lists, edit form and elements all work from that one
 * object. An element gives its texts, its card and its path, and the card's stock link comes back
 * through Resolve, which asks the account book for the stock list. TAllStoreRoom is the flat list
 * over the same kind and saves the order of its rows.
 */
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

TBaseColumn storeRoomText(const char* name) { return TBaseColumn{.Name = QString::fromLatin1(name), .Type = TBaseColumnType::Text}; }

// V_MoveWare stands twice in References because a transfer names a store room at each end.
TBaseElementKind makeStoreRoomKind()
{
    TBaseElementKind k;
    k.Table = QStringLiteral("EStoreRoom");
    k.TypeCaption = QStringLiteral("库房");
    k.TypeIID = TGUID::literal("{AF850B60-8BAB-4F5E-A7A1-DF9AC63F97EE}");
    k.AuthorityIID = kStoreRoomKindIID;
    k.Columns = RecordColumns();
    TBaseColumn name = storeRoomText("StoreRoomName");
    name.Caption = QStringLiteral("库房名称");
    name.Required = true;
    // The shared record columns are already in the list, so these are appended rather than
    // assigned.
    k.Columns << name << storeRoomText("SerialCode") << storeRoomText("Spokesman_Name") << storeRoomText("Address") << storeRoomText("Phone")
              << storeRoomText("MailCode") << storeRoomText("Fax") << storeRoomText("Email");
    k.CaptionColumn = QStringLiteral("StoreRoomName");
    k.ManagerIID = kStoreRoomKindIID;
    // The highest Frequency comes first, which is the order SaveOrder relies on when it ranks the
    // first row highest.
    k.ElementOrder = QStringLiteral("Frequency DESC, EstablishTime asc");
    // Rows are created as TAdvStoreRoomElement, the class derived for them, though the behaviour
    // sits in TStoreRoomElement.
    k.NewElement = [](const TBaseElementKind* kind) {
        return ComPtr<TDBBaseElement>(new TAdvStoreRoomElement(kind));
    };
    k.EditForm = [](ISqlAccountBookElement* book) { return NewEditUI(new TFmStoreRoom(book)); };
    // The stock journal names the store room of every posted line.
    k.References = {{QStringLiteral("RWareIn"), QStringLiteral("StoreRoomIID")},
                    {QStringLiteral("RWareOut"), QStringLiteral("StoreRoomIID")},
                    {QStringLiteral("V_OutStoreRoom"), QStringLiteral("StoreRoomIID")},
                    {QStringLiteral("V_MoveWare"), QStringLiteral("FromStoreRoomIID")},
                    {QStringLiteral("V_MoveWare"), QStringLiteral("ToStoreRoomIID")}};
    k.ListColumns = {ListColumn(QStringLiteral("库房名称"), QStringLiteral("StoreRoomName")),
                     ListColumn(QStringLiteral("编号"), QStringLiteral("SerialCode")),
                     ListColumn(QStringLiteral("联系人"), QStringLiteral("Spokesman_Name")),
                     ListColumn(QStringLiteral("地址"), QStringLiteral("Address")),
                     ListColumn(QStringLiteral("电话"), QStringLiteral("Phone")),
                     ListColumn(QStringLiteral("邮编"), QStringLiteral("MailCode")),
                     ListColumn(QStringLiteral("传真"), QStringLiteral("Fax")),
                     ListColumn(QStringLiteral("邮件"), QStringLiteral("Email")),
                     ListColumn(QStringLiteral("备注"), QStringLiteral("Comments"))};
    // This column has no database field behind it: Value returns the same text for every row, and
    // the column starts hidden.
    TBaseListColumn type;
    type.Caption = QStringLiteral("类型");
    type.Shown = false;
    type.Value = [](TDBBaseElement*) { return Variant(QStringLiteral("库房目录")); };
    k.ListColumns << type << ListColumn(QStringLiteral("建立时间"), QStringLiteral("EstablishTime"), false)
                  << ListColumn(QStringLiteral("修改时间"), QStringLiteral("ModifiedTime"), false);
    return k;
}

}  // namespace

const TBaseElementKind* StoreRoomKind()
{
    // Built on the first call and kept until the program ends, so the pointer may be stored and
    // compared.
    static const TBaseElementKind kind = makeStoreRoomKind();
    return &kind;
}

QString TStoreRoomElement::GetDescription()
{
    // GetFilterText returns this text too, so a change here also changes what a filter finds. The
    // line break stays even when the number is empty.
    return FieldText(QStringLiteral("StoreRoomName")) + QStringLiteral("\r\n") +
           FieldText(QStringLiteral("SerialCode"));
}

uint8_t TStoreRoomElement::GetOperationMask()
{
    // The built-in room is tested before the general mask is asked, so nothing the base class
    // would allow can add to the edit bit.
    if (GetID() == kBuiltInStoreRoomIID) return kBaseMaskEdit;
    return TBasicElement::GetOperationMask();
}

QString TStoreRoomElement::GetHref() { return FormatItemPath(kStoreRoomKindIID, GetID()); }

Variant TStoreRoomElement::GetPageData()
{
    // The texts go to the card by position, without column names, so their order has to agree with
    // StoreRoom.htm.
    QStringList texts;
    for (const QString& column :
         {QStringLiteral("StoreRoomName"), QStringLiteral("Spokesman_Name"), QStringLiteral("Address"),
          QStringLiteral("Phone"), QStringLiteral("Email"), QStringLiteral("MailCode"), QStringLiteral("Comments")})
        texts << FieldText(column);
    // The "storage" part of the address is the word Resolve looks for; change them together.
    return Variant(FillCard(CardTemplate("StoreRoom.htm"), texts,
                            {HtmlEscape(CardAddress(GetHref(), "storage")), QString()}));
}

ComPtr<IInterface> TStoreRoomElement::Resolve(const QString& part)
{
    // The time of use is noted before the part is examined, so an unknown part counts as a use
    // too.
    m_lastUse = GetTickCount();
    if (!part.toLower().contains(QLatin1String("storage"))) return nullptr;
    ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(GetAccountBook());
    return book ? book->GetStoreRoomStock(static_cast<IStoreRoomElement*>(this)) : nullptr;
}

TAllStoreRoom::TAllStoreRoom() : TFlatRecordList(StoreRoomKind(), QStringLiteral("库房目录"), QStringLiteral("库房")) {}

int TAllStoreRoom::SaveOrder(const QList<ComPtr<IStoreRoomElement>>& rowsInOrder)
{
    QList<TBasicElement*> rows;
    // The interface does not lead to TBasicElement by itself, hence the cast across. The given
    // sequence is kept, since it is the order to be saved.
    for (const ComPtr<IStoreRoomElement>& r : rowsInOrder) rows << dynamic_cast<TBasicElement*>(r.get());
    return saveOrder(rows);
}
