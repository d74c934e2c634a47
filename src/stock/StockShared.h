#pragma once

// What the stock lists share: their identities, the rights they ask, the
// store rooms in the order of the store-room list, the ware's stock
// figures and the rating texts and colours.

#include <array>
#include <functional>
#include <optional>

#include "basic/ware/WareElement.h"
#include "basic/ware/WareFigures.h"
#include "product/WareRow.h"
#include "product/ZelvoInterfaces.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"
#include "interfaces/KindCatalogue.h"
#include "framework/opclass/ListColumns.h"

namespace stock {

// The stock node; also the stock right group ("库存管理": 0 view, 1 count).
inline constexpr TGUID kStockRightsIID = KindID(TKind::Stock);
inline constexpr TGUID kWareStoreKindIID = TGUID::literal("{D892C726-7911-45C4-B42D-0A2EB9C774E3}");
inline constexpr TGUID kAllStoreWareID = TGUID::literal("{2988930C-BBDE-4B46-B2EB-764F9C512BCA}");
inline constexpr TGUID kStoreRoomStoreWareID = TGUID::literal("{F8608A55-B318-46B9-9AD9-23F94DBA367B}");
inline constexpr TGUID kInitStockID = TGUID::literal("{D6DE47CD-C32B-49DA-9E2B-7DE7AA084BA5}");
inline constexpr TGUID kPLWareID = TGUID::literal("{743E78DE-CA36-4EBD-9CB4-4A46AEC3DB60}");
inline constexpr TGUID kWareLedgerID = TGUID::literal("{604DF7BF-E0C5-48BE-AAEB-F14A19C160C7}");


// The session user of the book holds the right.
bool UserHolds(ISqlAccountBookElement* book, const TGUID& group, int right);
// The session user may work in the store room.
bool StoreRoomAllowed(ISqlAccountBookElement* book, const TGUID& room);
// Every store room, in the store-room list's order.
QList<ComPtr<IStoreRoomElement>> AllStoreRooms(ISqlAccountBookElement* book);
// The session user's store-room range as a condition on `column`: empty
// for a user of every store room, a condition that holds for no row when
// nobody is logged in.
QString StoreRoomRange(ISqlAccountBookElement* book, const QString& column);
// The book's ware of that IID, nil when there is none.
ComPtr<IWareElement> BookWare(ISqlAccountBookElement* book, const TGUID& id);
// A row's ware: asked of the book on first use and again only when the
// row's ware IID is no longer the found ware's (a ware not found stays nil).
class TWareLookup {
public:
    ComPtr<IWareElement> Get(ISqlAccountBookElement* book, const TGUID& id)
    {
        if (!m_looked || (m_ware && m_ware->GetID() != id)) {
            m_ware = BookWare(book, id);
            m_looked = true;
        }
        return m_ware;
    }

private:
    ComPtr<IWareElement> m_ware;
    bool m_looked = false;
};
// The stock figures of a ware of this program; nil for any other.
TWareElement* Figures(IWareElement* ware);
// The ware's folder path; empty when it is filed nowhere.
QString WarePath(IWareElement* ware);
// The ware's texts every stock list starts with.
enum class TWareText { Number, FactoryNumber, Name, Spec, Maker, Models, Path };
// The text of the ware; empty without a ware.
QString WareText(IWareElement* ware, TWareText text);
// The seven columns of the ware's texts, in the order of TWareText, of the
// ware wareOf gives for a row; options: each column's option.
template <class Row>
QList<TListColumn<Row>> WareTextColumns(std::function<ComPtr<IWareElement>(Row&)> wareOf,
                                        const std::array<int, 7>& options)
{
    static const char* const captions[] = {"配件编号", "工厂编号", "名称", "规格型号", "产地", "车型", "配件路径"};
    QList<TListColumn<Row>> columns;
    for (int i = 0; i < 7; ++i) {
        const auto text = TWareText(i);
        columns.append({QString::fromUtf8(captions[i]), ListCell::Text, options[size_t(i)],
                        [wareOf, text](Row& row) { return Variant(WareText(wareOf(row).get(), text)); }});
    }
    return columns;
}
QString Caption(IInterface* element);
TGUID IdOf(IInterface* element);
// The identity of a kind's list of one store room (or month, or both): the
// navigator and the history tell nodes apart by identity, so two rooms'
// lists must not share one, or the second shows as the first.
TGUID KeyedListID(const TGUID& kind, IInterface* key, IInterface* key2 = nullptr);
TGUID GuidValue(const Variant& v);

// The colour of a stock rating: violet for 2, 4, 7, red for 3, 5, 8.
quint32 RatingColour(int code);

// The value of a price cell: the value, or the empty masked text.
inline Variant Priced(bool visible, const Variant& value) { return visible ? value : Variant(QString()); }

}  // namespace stock
