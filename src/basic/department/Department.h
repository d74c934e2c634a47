#pragma once

// Departments of the own company: one row of EDepartment each, filed in the
// department folders. A department is an organisation (type 101) contacts
// can belong to; it names one contact as its manager. Rows marked built-in
// (Inherited) come with the book and are not deleted.

#include "basic/BasicFolder.h"
#include "framework/opclass/HoldMenuOP.h"
#include "interfaces/KindCatalogue.h"
#include "product/GoodsInterfaces.h"

inline constexpr TGUID kDepartmentKindIID = KindID(TKind::Departments);

const TBaseElementKind* DepartmentKind();

class TDepartmentElement : public Implements<TBasicElement, IDepartmentElement, IHrefElement, IHoldMenuAble> {
public:
    explicit TDepartmentElement(const TBaseElementKind* kind = DepartmentKind()) : Implements(kind) {}
    ZELVO_CLASS(TDepartmentElement)

    HRESULT QueryInterface(const TGUID& iid, void** out) override { return TDBBaseElement::QueryInterface(iid, out); }
    TGUID GetID() override { return TDBBaseElement::GetID(); }
    QString GetCaption() override { return TDBBaseElement::GetCaption(); }
    QString GetDescription() override { return GetDepartmentName(); }
    // Name, CR LF, number.
    QString GetFilterText() override;
    QString GetTypeCaption() override { return QStringLiteral("往来目录"); }
    // A new entry: the reset, then bit 0 proposes the next number.
    void PrepareNew(quint32 holdMask);
    // Another department has the name; true also when the test could not run.
    bool IsNameUsed(const QString& name);
    // The contacts that belong to the department; 0 when they cannot be counted.
    int CountContacts();
    // The manager contact; null without one or when it no longer exists.
    ComPtr<ILinkManElement> GetManager();

    QString GetDepartmentName() override { return FieldText(QStringLiteral("DepartmentName")); }
    // IOrganElement
    QString GetOrganName() override { return GetDepartmentName(); }
    QString GetOrganPhone() override { return QString(); }
    int GetOrganType() override { return 101; }

    QString GetHref() override;
    QString GetIconURL() override { return QStringLiteral("res://ZelvoUI.dll/DepartmentELEMENT.BMP"); }

    // IHoldMenuAble: 0 "自动编号", on by default.
    QString GetClassName() override { return QStringLiteral("TDepartmentElement"); }
    QString GetHoldCaption(int index) override { return index == 0 ? QStringLiteral("自动编号") : QString(); }
    bool GetHoldDefault(int index) override { return index == 0; }
    int GetHoldCount() override { return 1; }

    // "Department.htm": number, name, the manager's link (or the name typed),
    // head count and remarks, every value escaped.
    Variant GetPageData() override;

private:
    ComPtr<ILinkManElement> m_manager;
};

// A department as a row of its folder's list; the contact count is read
// once per department the object stands for.
class TAdvDepartmentElement : public TDepartmentElement {
public:
    using TDepartmentElement::TDepartmentElement;
    ZELVO_CLASS(TAdvDepartmentElement)
    int ContactCount();
    // The contacts' column opens the department's address book.
    void ChangedHook() override;
    // The object made to stand for another department (the folder list's
    // rows share one to work out their cells) counts that one's contacts.
    void IDChanged() override;

private:
    int m_contacts = -1;
};

class TDepartmentFolder : public TBasicFolder<TDepartmentFolder, IDepartmentFolder> {
public:
    explicit TDepartmentFolder(const TBaseElementKind* kind = DepartmentKind()) : TBasicFolder(kind) {}
    ZELVO_CLASS(TDepartmentFolder)

protected:
    bool OffersOrderSaving() const override { return false; }
};

// The root of the department folders, the navigator's "部门档案" node.
class TDepartmentManager : public TBasicManager<TDepartmentFolder> {
public:
    TDepartmentManager() : TBasicManager(QStringLiteral("部门") + QStringLiteral("档案")) {}
    ZELVO_CLASS(TDepartmentManager)
    quint32 GetColumnFlags(int) override { return 0; }
};
