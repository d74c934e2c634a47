#pragma once

// Capital accounts (cash boxes and bank accounts money moves through): one
// flat list (ECapitalAccount) without folders, and its list node.

#include "basic/BasicElement.h"
#include "basic/FlatList.h"
#include "product/GoodsInterfaces.h"
#include "interfaces/KindCatalogue.h"

// The capital accounts' kind GUID: right group, list node, first part of paths.
inline constexpr TGUID kCapitalAccountKindIID = KindID(TKind::CapitalAccounts);
// The cash account every book starts with; cash settlements write their
// receipts on it, so it is only edited.
inline constexpr TGUID kCashCapitalAccountIID = TGUID::literal("{65C5916A-8FB6-4FB6-948B-AD293E31F3D7}");

const TBaseElementKind* CapitalAccountKind();

class TCapitalAccountElement : public Implements<TBasicElement, ICapitalAccountElement, IHrefElement> {
public:
    explicit TCapitalAccountElement(const TBaseElementKind* kind = CapitalAccountKind()) : Implements(kind) {}
    ZELVO_CLASS(TCapitalAccountElement)

    HRESULT QueryInterface(const TGUID& iid, void** out) override { return TDBBaseElement::QueryInterface(iid, out); }
    TGUID GetID() override { return TDBBaseElement::GetID(); }
    QString GetCaption() override { return TDBBaseElement::GetCaption(); }
    QString GetDescription() override;
    QString GetFilterText() override { return GetDescription(); }
    QString GetTypeCaption() override { return QStringLiteral("资金账户"); }

    // The cash account is only edited.
    uint8_t GetOperationMask() override;

    QString GetCapitalAccountName() { return FieldText(QStringLiteral("CapitalAccountName")); }
    // The card "CapitalAccount.htm": short name, name, bank, account
    // number, remarks, each escaped.
    Variant GetPageData() override;
    // The account as a link titled with its description.
    QString GetLinkHtml();

    QString GetHref() override;
    QString GetIconURL() override { return QStringLiteral("res://ZelvoUI.dll/BRANCHOFFICEELEMENT.BMP"); }
};

class TAdvCapitalAccountElement : public TCapitalAccountElement {
public:
    using TCapitalAccountElement::TCapitalAccountElement;
    ZELVO_CLASS(TAdvCapitalAccountElement)
};

// Every capital account, disabled ones too, in the user's order.
class TAllCapitalAccount : public TFlatRecordList {
public:
    TAllCapitalAccount();
    ZELVO_CLASS(TAllCapitalAccount)

    int SaveOrder(const QList<ComPtr<ICapitalAccountElement>>& rowsInOrder);
};
