/*
 * These free functions give the stock lists their way to the book, its session user and its wares.
 * They keep no state: each call starts from the book, element or value handed in and queries it
 * for the interface it needs. Where something is missing, most of them answer with nil or an empty
 * value. StoreRoomRange is the exception, because an empty text from it lifts the restriction.
 */
#include "stock/StockShared.h"

#include "interfaces/FolderInterfaces.h"
#include "product/ZelvoAccount.h"
#include "interfaces/UserRights.h"

namespace stock {

bool UserHolds(ISqlAccountBookElement* book, const TGUID& group, int right)
{
    ComPtr<IAccountElement> user = book ? book->GetCurrentUser() : nullptr;
    return UserMay(user, group, right);
}

bool StoreRoomAllowed(ISqlAccountBookElement* book, const TGUID& room)
{
    ComPtr<IZelvoAccountElement> user = query<IZelvoAccountElement>(book ? book->GetCurrentUser() : nullptr);
    // A session user of another kind has no store-room range: every room.
    if (!user) return book && book->GetCurrentUser();
    return user->IsStoreRoomAllowed(room);
}

QList<ComPtr<IStoreRoomElement>> AllStoreRooms(ISqlAccountBookElement* book)
{
    QList<ComPtr<IStoreRoomElement>> rooms;
    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
    ComPtr<IInterfaceList> items = zelvo ? zelvo->GetStoreRooms() : nullptr;
    // Items that are not store rooms are skipped, so a position in the result can differ from the
    // one in the book's list.
    for (int i = 0; items && i < items->Count(); ++i)
        if (ComPtr<IStoreRoomElement> room = query<IStoreRoomElement>(items->Get(i))) rooms << room;
    return rooms;
}

QString StoreRoomRange(ISqlAccountBookElement* book, const QString& column)
{
    ComPtr<IAccountElement> user = book ? book->GetCurrentUser() : nullptr;
    // Without a session user the text must not be empty, since a caller would take that as every
    // store room.
    if (!user) return QStringLiteral("(1=0)");
    auto* account = dynamic_cast<TZelvoAccountElement*>(user.get());
    // An account of another class counts as unrestricted, the same choice StoreRoomAllowed makes.
    if (!account || !account->IsRestricted()) return QString();
    return account->GetStoreRoomFilter({column});
}

ComPtr<IWareElement> BookWare(ISqlAccountBookElement* book, const TGUID& id)
{
    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
    return zelvo && !id.isNull() ? zelvo->GetWare(id) : nullptr;
}

// The result is borrowed and adds no reference, so the caller must keep the ware alive while using
// it.
TWareElement* Figures(IWareElement* ware) { return dynamic_cast<TWareElement*>(ware); }

QString WarePath(IWareElement* ware)
{
    ComPtr<IInFolderElement> filed = query<IInFolderElement>(ware);
    return filed ? filed->GetPath() : QString();
}

QString WareText(IWareElement* w, TWareText text)
{
    if (!w) return {};
    switch (text) {
    case TWareText::Number: return w->GetSerialCode();
    case TWareText::FactoryNumber: return w->GetFactorySN();
    case TWareText::Name: return w->GetWareName();
    case TWareText::Spec: return w->GetOtherDeploy();
    case TWareText::Maker: return w->GetManufacturerName();
    case TWareText::Models: return w->GetApplyFor();
    case TWareText::Path: return WarePath(w);
    }
    // A value added to TWareText without a case above ends here as empty text.
    return {};
}

QString Caption(IInterface* element)
{
    ComPtr<IElement> e = query<IElement>(element);
    return e ? e->GetCaption() : QString();
}

TGUID IdOf(IInterface* element)
{
    ComPtr<IUniqueObject> u = query<IUniqueObject>(element);
    return u ? u->GetID() : TGUID();
}

TGUID KeyedListID(const TGUID& kind, IInterface* key, IInterface* key2)
{
    // XOR folds the keys in field by field: a D1 of 0x10 with a key's 0x03 gives 0x13. A missing
    // key is the null GUID and changes nothing, and swapping the two keys gives the same identity.
    TGUID id = kind;
    for (const TGUID& k : {IdOf(key), IdOf(key2)}) {
        id.D1 ^= k.D1;
        id.D2 ^= k.D2;
        id.D3 ^= k.D3;
        for (size_t i = 0; i < id.D4.size(); ++i) id.D4[i] ^= k.D4[i];
    }
    return id;
}

TGUID GuidValue(const Variant& v)
{
    if (v.isNull() || v.isEmpty()) return TGUID();
    // Text that does not parse gives the null GUID, just as NULL does, so callers cannot tell the
    // two apart.
    return TGUID::fromString(v.toString()).value_or(TGUID());
}

quint32 RatingColour(int code)
{
    // Callers OR the result into a cell's flags, so 0 leaves them unchanged; -1, the state of a
    // row without figures, lands there too.
    switch (code) {
    case 2: case 4: case 7: return ListCell::Violet;
    case 3: case 5: case 8: return ListCell::Red;
    default: return 0;
    }
}

}  // namespace stock
