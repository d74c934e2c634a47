#pragma once

// Contact persons (the address book "通讯录"): one row of ELinkMan each,
// filed in the contact folders, belonging to one organisation - a
// customer, provider, cooperating unit, store room or department - named by
// Organ_IID and OrganType. The short-message panel sends to their mobile
// numbers; departments name one as their manager.

#include "basic/BasicFolder.h"
#include "framework/opclass/HoldMenuOP.h"
#include "interfaces/KindCatalogue.h"
#include "product/GoodsInterfaces.h"

// The contacts' kind GUID: the manager's ID, the first part of every
// contact path, the contacts' right group.
inline constexpr TGUID kLinkManKindIID = KindID(TKind::LinkMen);

const TBaseElementKind* LinkManKind();

// The category keys a contact may be ticked with, in the dialog's order.
const QStringList& LinkManCatalogKeys();

class TLinkManElement : public Implements<TBasicElement, ILinkManElement, IHrefElement, IHoldMenuAble> {
public:
    explicit TLinkManElement(const TBaseElementKind* kind = LinkManKind()) : Implements(kind) {}
    ZELVO_CLASS(TLinkManElement)

    HRESULT QueryInterface(const TGUID& iid, void** out) override { return TDBBaseElement::QueryInterface(iid, out); }
    TGUID GetID() override { return TDBBaseElement::GetID(); }
    QString GetCaption() override { return TDBBaseElement::GetCaption(); }
    // Name, CR LF, mobile, CR LF, number.
    QString GetDescription() override;
    QString GetFilterText() override { return GetDescription(); }
    QString GetTypeCaption() override { return QStringLiteral("通讯录"); }
    // The contacts of one organisation: the address book of a customer or a
    // department is the contacts filtered by the organisation's IID.
    bool MatchesGUIDFilter(const TGUID& id) override;
    // A new entry: the reset, then bit 0 proposes the next number.
    void PrepareNew(quint32 holdMask);
    // The picture: 1 with a mobile number of at least 9 characters, else 0.
    int GetTypedStatus() override;

    // ILinkManElement
    ComPtr<IOrganElement> GetOrgan() override;
    QString GetLinkName() override { return FieldText(QStringLiteral("LinkName")); }
    QString GetMobile() override { return FieldText(QStringLiteral("Mobile")); }
    QString GetPhone() override { return FieldText(QStringLiteral("Phone")); }
    QString GetQQ() override { return FieldText(QStringLiteral("QQ")); }
    QString GetEmail() override { return FieldText(QStringLiteral("Email")); }
    QString GetCatalogKey() override { return FieldText(QStringLiteral("CatalogKey")); }
    QString GetLinkHtml() override;
    // Binds the contact to an organisation (its IID and kind).
    void SetOrgan(IOrganElement* organ);

    QString GetHref() override;
    QString GetIconURL() override { return QStringLiteral("res://ZelvoUI.dll/LinkManELEMENT.BMP"); }

    // IHoldMenuAble: 0 "自动编号", 1 "保持报价方式", both on by default.
    QString GetClassName() override { return QStringLiteral("TLinkManElement"); }
    QString GetHoldCaption(int index) override;
    bool GetHoldDefault(int index) override { return index == 0 || index == 1; }
    int GetHoldCount() override { return 2; }

    // "LinkMan.htm": number, name, address, mobile and phone, e-mail, postal
    // code, remarks (escaped) and the link to the organisation.
    Variant GetPageData() override;

private:
    ComPtr<IOrganElement> m_organ;
};

class TAdvLinkManElement : public TLinkManElement {
public:
    using TLinkManElement::TLinkManElement;
    ZELVO_CLASS(TAdvLinkManElement)
};

class TLinkManFolder : public TBasicFolder<TLinkManFolder, ILinkManFolder> {
public:
    explicit TLinkManFolder(const TBaseElementKind* kind = LinkManKind()) : TBasicFolder(kind) {}
    ZELVO_CLASS(TLinkManFolder)
};

// The root of the contact folders and the navigator's "通讯录" node.
class TLinkManManager : public TBasicManager<TLinkManFolder> {
public:
    TLinkManManager() : TBasicManager(QStringLiteral("通讯录")) {}
    ZELVO_CLASS(TLinkManManager)
};
