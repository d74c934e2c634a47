#pragma once

// Store rooms: one flat list (EStoreRoom) without folders, the list node of
// all store rooms, and the built-in store room that may be edited only.

#include "basic/BasicElement.h"
#include "basic/FlatList.h"
#include "product/GoodsInterfaces.h"
#include "product/ZelvoAccountBook.h"

// The store rooms' kind GUID: right group, list node, first part of paths.
inline constexpr TGUID kStoreRoomKindIID = kAllStoreRoomsID;
// The default store room of every book.
inline constexpr TGUID kBuiltInStoreRoomIID = TGUID::literal("{E2D6A86B-9268-4283-8444-693EAF3FA825}");

const TBaseElementKind* StoreRoomKind();

class TStoreRoomElement : public Implements<TBasicElement, IStoreRoomElement, IHrefElement, ISyntax> {
public:
    explicit TStoreRoomElement(const TBaseElementKind* kind = StoreRoomKind()) : Implements(kind) {}
    ZELVO_CLASS(TStoreRoomElement)

    HRESULT QueryInterface(const TGUID& iid, void** out) override { return TDBBaseElement::QueryInterface(iid, out); }
    TGUID GetID() override { return TDBBaseElement::GetID(); }
    QString GetCaption() override { return TDBBaseElement::GetCaption(); }
    QString GetDescription() override;
    QString GetFilterText() override { return GetDescription(); }
    QString GetTypeCaption() override { return QStringLiteral("库房目录"); }

    // The built-in store room is only edited.
    uint8_t GetOperationMask() override;

    QString GetOrganName() override { return FieldText(QStringLiteral("StoreRoomName")); }
    QString GetOrganPhone() override { return FieldText(QStringLiteral("Phone")); }
    int GetOrganType() override { return 4; }
    bool IsNormalState() override { return GetRecordStatus() == 0; }

    QString GetHref() override;
    QString GetIconURL() override { return QStringLiteral("res://ZelvoUI.dll/BRANCHOFFICEELEMENT.BMP"); }

    // The card: "StoreRoom.htm" with the store room's texts and the address
    // of its stock list.
    Variant GetPageData() override;
    // ISyntax: "storage" (any case) is the store room's stock list, which the
    // book hands out only to a user who may read this store room's stock.
    ComPtr<IInterface> Resolve(const QString& part) override;
    uint32_t GetLastUseTick() override { return m_lastUse; }

private:
    uint32_t m_lastUse = 0;
};

class TAdvStoreRoomElement : public TStoreRoomElement {
public:
    using TStoreRoomElement::TStoreRoomElement;
    ZELVO_CLASS(TAdvStoreRoomElement)
};

// Every store room, disabled ones too, in the user's order.
class TAllStoreRoom : public TFlatRecordList {
public:
    TAllStoreRoom();
    ZELVO_CLASS(TAllStoreRoom)

    // The user's order from the given rows, first highest; the store
    // rooms' edit right is asked.
    int SaveOrder(const QList<ComPtr<IStoreRoomElement>>& rowsInOrder);
};
