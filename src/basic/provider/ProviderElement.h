#pragma once

// A provider: one row of EProvider, filed in the provider folders. Built
// like the customer from the kind's description; texts are saved whole, a
// disabled row is not painted grey, and a provider can be made the default
// one (Frequency 1000).

#include "basic/BasicFolder.h"
#include "framework/opclass/HoldMenuOP.h"
#include "product/GoodsInterfaces.h"
#include "interfaces/KindCatalogue.h"

// The providers' kind GUID: the manager's ID, the first part of every
// provider path, the providers' right group.
inline constexpr TGUID kProviderKindIID = KindID(TKind::Providers);

// Positions in the provider column list (after IID).

const TBaseElementKind* ProviderKind();

class TProviderElement : public Implements<TBasicElement, IProviderElement, IHrefElement, IHoldMenuAble, ISyntax> {
public:
    explicit TProviderElement(const TBaseElementKind* kind = ProviderKind()) : Implements(kind) {}
    ZELVO_CLASS(TProviderElement)

    HRESULT QueryInterface(const TGUID& iid, void** out) override { return TDBBaseElement::QueryInterface(iid, out); }
    TGUID GetID() override { return TDBBaseElement::GetID(); }
    QString GetCaption() override { return TDBBaseElement::GetCaption(); }
    // Name, CR LF, phone.
    QString GetDescription() override;
    // Name, CR LF, number.
    QString GetFilterText() override;
    QString GetTypeCaption() override { return QStringLiteral("供货商目录"); }
    // A new entry: the reset, then bit 0 proposes the next number.
    void PrepareNew(quint32 holdMask);
    // Another provider has the name; true also when the test could not run.
    bool IsNameUsed(const QString& name);

    // The base menu, then "设置为默认供货商(&D)".
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;
    // Asks, then marks this provider as the default one (Frequency 1000);
    // other providers keep theirs. Needs the providers' edit right. 1 when
    // not confirmed or refused, else the connection's result.
    int SetAsDefault();

    // The disabled mark is not painted for providers.
    quint32 GetColumnFlags(int column) override { return TBasicElement::GetColumnFlags(column) & ~kDisabledCellFlag; }

    // IOrganElement
    QString GetOrganName() override { return FieldText(QStringLiteral("ProviderName")); }
    QString GetOrganPhone() override { return FieldText(QStringLiteral("Phone")); }
    int GetOrganType() override { return 2; }

    // The sums of the provider's payment vouchers and inbound vouchers in
    // force; 0 when there are none or they could not be read.
    Currency GetPaidAmount();
    Currency GetInStoreAmount();

    // IHrefElement: "{kind}.items[{IID}]".
    QString GetHref() override;
    QString GetIconURL() override { return QStringLiteral("res://ZelvoUI.dll/PROVIDERELEMENT.BMP"); }

    // IHoldMenuAble: 0 "自动编号", on by default.
    QString GetClassName() override { return QStringLiteral("TProviderElement"); }
    QString GetHoldCaption(int index) override { return index == 0 ? QStringLiteral("自动编号") : QString(); }
    bool GetHoldDefault(int index) override { return index == 0; }
    int GetHoldCount() override { return 1; }

    // The card: "Provider.htm" with the provider's texts and the addresses
    // of its statement ("c_a_v") and goods lines ("c_a_w").
    Variant GetPageData() override;
    // ISyntax: "c_a_v" the statement of account (without a right of the
    // payments, the store-room vouchers), "c_a_w" the goods lines; nothing
    // for another part or a list the user may not open.
    ComPtr<IInterface> Resolve(const QString& part) override;
    uint32_t GetLastUseTick() override { return m_lastUse; }

private:
    Currency sum(const QString& sql);
    uint32_t m_lastUse = 0;
};

// The class the provider folders list.
class TAdvProviderElement : public TProviderElement {
public:
    using TProviderElement::TProviderElement;
    ZELVO_CLASS(TAdvProviderElement)
};

class TProviderFolder : public TBasicFolder<TProviderFolder, IProviderFolder> {
public:
    explicit TProviderFolder(const TBaseElementKind* kind = ProviderKind()) : TBasicFolder(kind) {}
    ZELVO_CLASS(TProviderFolder)
};

class TProviderManager : public TBasicManager<TProviderFolder> {
public:
    TProviderManager() : TBasicManager(QStringLiteral("供货商")) {}
    ZELVO_CLASS(TProviderManager)
    // Unlike the customers' manager it describes itself, and its list row
    // carries no text flag.
    QString GetDescription() override { return QStringLiteral("供货商"); }
    quint32 GetColumnFlags(int) override { return 0; }
};
