#pragma once

// A user's rights, kept per right group. A right group belongs to one
// element kind (its ID is the kind's GUID) and holds up to 32 rights, each a
// bit of its mask. The authority set is the editable view of one user's
// rights: the book's right groups as rows of a grid (one check column per
// right), filled from and written back to the user's rights text
// "<__AuthorityElements>...</__AuthorityElements>".

#include <memory>

#include <QStringList>

#include "interfaces/AppInterfaces.h"
#include "app/Syntax.h"
#include "core/UniqueElement.h"
#include "interfaces/ListInterfaces.h"

// One right group. The product makes one per guarded kind, with the kind's
// GUID, the group's name, its area's name and its right names, mask 0.
class TAuthorityElement : public Implements<TAggregateParentUniqueElement, IAuthorityELement, IRow> {
public:
    // The virtual constructor: named after the class, no rights.
    TAuthorityElement();
    TAuthorityElement(const TGUID& kind, const QString& name, const QString& groupName, const QStringList& rightNames);
    ZELVO_CLASS(TAuthorityElement)

    TGUID GetID() override { return TAggregateParentUniqueElement::GetID(); }
    // IElement and IRow: the group's name.
    QString GetCaption() override { return m_name; }
    QString GetDescription() override { return m_name; }
    QString GetTypeCaption() override { return QStringLiteral("权限项"); }

    // IAuthorityELement
    int GetMask() override { return m_mask; }
    void SetMask(int value) override { m_mask = value; }
    QStringList GetRightNames() override { return m_rightNames; }
    // Some right granted, and the group names a kind.
    bool HasAnyRight() override;
    QString GetGroupName() override { return m_groupName; }

    // IRow: cell 0 is the whole group, cell n + 1 right n.
    int GetCellCount() override { return int(m_rightNames.size()) + 1; }
    QString GetCellCaption(int cell) override;
    quint32 GetCellFlags(int cell) override;
    Variant GetCellHtml(int cell) override;
    // Cell 0: false (none), true (all) or "Graped" (some).
    Variant GetCellValue(int cell) override;
    // Only values that read as a Boolean change anything.
    void SetCellValue(int cell, const Variant& value) override;
    bool HasContent() override { return true; }
    bool IsValid() override { return true; }
    void Clear() override {}

    void SetName(const QString& name) { m_name = name; }
    void SetGroupName(const QString& name) { m_groupName = name; }
    void SetRightNames(const QStringList& names) { m_rightNames = names; }
    // Every right of the group.
    int FullMask() const;

private:
    QStringList m_rightNames;
    QString m_groupName;
    QString m_name;
    int m_mask = 0;
};

// One user's rights as a row set over the book's right groups.
class TAuthoritySet : public Implements<TAggregateParentUniqueElement, IContextMenuAble, IRowSet, IAccountBookSyntax,
                                        IRowCollection, ISumAble, IAuthoritySet, IHashObject> {
public:
    TAuthoritySet();
    ~TAuthoritySet() override;
    ZELVO_CLASS(TAuthoritySet)

    // The list, the HTML page, the columns and the grid painter come from
    // the set's operation objects.
    HRESULT QueryInterface(const TGUID& iid, void** out) override;

    virtual ComPtr<IInterface> GetNilObject(IInterface*) { return nullptr; }

    // IElement: no caption; up to four group names.
    TGUID GetID() override { return TAggregateParentUniqueElement::GetID(); }
    QString GetCaption() override { return QString(); }
    QString GetDescription() override;
    QString GetTypeCaption() override { return QStringLiteral("权限设置"); }
    // ICollection: the right groups.
    ComPtr<IInterfaceList> GetItems() override;

    // IRowCollection: the rows are the book's; none is made or pasted.
    ComPtr<IRow> NewRow() override { return nullptr; }
    int InsertRows(int, IInterfaceList*) override { return 0; }

    // IRowSet: the group and six rights ("项", "A" .. "F"), all check boxes.
    ComPtr<IInterfaceList> SelectElements(IInterface*, const QString&) override { return nullptr; }
    ComPtr<IProgressTaskCallback> CreateProgressCallback() override { return nullptr; }
    int GetColumnCount() override { return 7; }
    QString GetColumnCaption(int col) override;
    void SumColumn(int, Variant& sum) override { sum = Variant(QString()); }
    quint32 GetColumnFlags(int) override;
    void GetCellValue(int col, int row, Variant& value) override;
    void GetCellHtml(int col, int row, Variant& html) override;
    void SetCellValue(int col, int row, const Variant& value) override;
    quint32 GetCellFlags(int col, int row) override;
    QString GetRowErrorText(int col, int row) override;
    ComPtr<IRow> GetRow(int index) override;
    ComPtr<IRow> AddNewRow() override { return nullptr; }
    ComPtr<IRow> InsertNewRow(int) override { return nullptr; }

    // ISumAble: right groups carry no amounts.
    Currency GetSum() override;

    // IAuthoritySet
    QString GetXml() override;
    void SetXml(const QString& text) override;

    // IHashObject: of the rights text the set was made from.
    int32_t GetHash() override { return m_hash; }
    void SetHash(int32_t hash) { m_hash = hash; }

    // IAccountBookSyntax: binding joins the book's attached objects and
    // rebuilds the rows from the book's right groups (masks 0).
    ComPtr<ISqlAccountBookElement> GetAccountBook() override;
    void SetAccountBook(ISqlAccountBookElement* book) override;

    // IContextMenuAble: the copy and publish commands for HTML and grid pages.
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

private:
    IInterface* self() { return static_cast<IRowSet*>(this); }
    ComPtr<IRowSet> rowsOp();
    TObjectRoot* rowCollectionOp();
    TObjectRoot* rowsetOp();
    TObjectRoot* designOp();
    TObjectRoot* cellsetOp();

    std::unique_ptr<TAccountBookSyntax> m_binding;
    int32_t m_hash = 0;
    TNotifyEvent m_refresh;
    ComPtr<IInterfaceList> m_rows;
    std::unique_ptr<TObjectRoot> m_cellsetOp;
    std::unique_ptr<TObjectRoot> m_designOp;
    std::unique_ptr<TObjectRoot> m_rowsetOp;
    std::unique_ptr<TObjectRoot> m_rowCollectionOp;
};

// A new set bound to the book, its hash that of the text, its masks read
// from the text (what ISqlAccountBookElement.CreateAuthoritySet gives).
ComPtr<IInterface> NewAuthoritySet(ISqlAccountBookElement* book, const QString& xml);

// The rights test over a user's right groups: false for a negative right
// number; true when no group has the kind's ID (the kind is not guarded) or
// the number lies beyond the group's right names; false above 31; else the
// bit of the group's mask.
bool AuthorityHasRight(IInterfaceList* groups, const TGUID& kind, int right);
// The kind's group grants some right; false for a kind without a group.
bool AuthorityHasAnyRight(IInterfaceList* groups, const TGUID& kind);
// The same two rules once the kind's group is found (null: no group), for
// holders that keep their groups in a list of their own.
bool AuthorityGroupHasRight(IAuthorityELement* group, int right);
bool AuthorityGroupHasAnyRight(IAuthorityELement* group);
