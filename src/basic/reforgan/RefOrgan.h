#pragma once

// Cooperating units: business parties that are neither customers nor
// providers, with an opening receivable; one row of ERefOrgan each, filed in
// the cooperating-unit folders. A unit is an organisation of type 3.

#include "basic/BasicFolder.h"
#include "framework/opclass/HoldMenuOP.h"
#include "interfaces/KindCatalogue.h"
#include "product/GoodsInterfaces.h"

// The kind's GUID: the manager's ID, the first part of every unit and
// folder path, the units' right group.
inline constexpr TGUID kRefOrganKindIID = KindID(TKind::RefOrgans);

const TBaseElementKind* RefOrganKind();

class TRefOrganElement : public Implements<TBasicElement, IRefOrganElement, IHrefElement, IHoldMenuAble> {
public:
    explicit TRefOrganElement(const TBaseElementKind* kind = RefOrganKind()) : Implements(kind) {}
    ZELVO_CLASS(TRefOrganElement)

    HRESULT QueryInterface(const TGUID& iid, void** out) override { return TDBBaseElement::QueryInterface(iid, out); }
    TGUID GetID() override { return TDBBaseElement::GetID(); }
    QString GetCaption() override { return TDBBaseElement::GetCaption(); }
    // Name, CR LF, the unit's index word.
    QString GetDescription() override;
    // Name, CR LF, code.
    QString GetFilterText() override;
    QString GetTypeCaption() override { return QStringLiteral("往来目录"); }
    // A new entry: the reset, then bit 0 proposes the next code.
    void PrepareNew(quint32 holdMask);
    // The next code over the table; empty when it could not be counted.
    QString NewSerialCode();
    // Another unit, disabled ones included, has the name; true also when
    // the test could not run.
    bool IsNameUsed(const QString& name);

    QString GetRefOrganName() { return FieldText(QStringLiteral("RefOrganName")); }
    // IOrganElement
    QString GetOrganName() override { return GetRefOrganName(); }
    QString GetOrganPhone() override { return QString(); }
    int GetOrganType() override { return 3; }

    // IHrefElement: "{kind}.items[{IID}]".
    QString GetHref() override;
    QString GetIconURL() override { return QStringLiteral("res://ZelvoUI.dll/RefOrganELEMENT.BMP"); }

    // IHoldMenuAble: 0 "自动编号", on by default.
    QString GetClassName() override { return QStringLiteral("TRefOrganElement"); }
    QString GetHoldCaption(int index) override { return index == 0 ? QStringLiteral("自动编号") : QString(); }
    bool GetHoldDefault(int index) override { return index == 0; }
    int GetHoldCount() override { return 1; }

    // "RefOrgan.htm": name, code, folder path (escaped), the extra text.
    Variant GetPageData() override;
};

// A unit as a row of its folder's list.
class TAdvRefOrganElement : public TRefOrganElement {
public:
    using TRefOrganElement::TRefOrganElement;
    ZELVO_CLASS(TAdvRefOrganElement)
};

class TRefOrganFolder : public TBasicFolder<TRefOrganFolder, IRefOrganFolder> {
public:
    explicit TRefOrganFolder(const TBaseElementKind* kind = RefOrganKind()) : TBasicFolder(kind) {}
    ZELVO_CLASS(TRefOrganFolder)
};

// The root of the unit folders, the navigator's "协作单位" node.
class TRefOrganManager : public TBasicManager<TRefOrganFolder> {
public:
    TRefOrganManager() : TBasicManager(QStringLiteral("协作单位")) {}
    ZELVO_CLASS(TRefOrganManager)
};
