#pragma once

// What the basic-data engine knows of one basic-data kind: the record's
// table and columns, the folder table its records are filed in, the kind's
// GUID (its manager and the root of its folder tree), the right group, and
// the factory of its records. The record base (TDBBaseElement) reads,
// stores, checks and writes a record from it; the folder class
// (TSpecificDBPathFolder) lists, finds and makes the kind's records and
// folders from it. A kind overrides only what its own table does
// differently.

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include "core/ComObject.h"
#include "interfaces/Operations.h"
#include "data/ColumnValues.h"

class TDBBaseElement;
struct ISqlAccountBookElement;

// The operation mask of a basic-data record: interfaces/Operations.h.

// Where a column's value lives: a field of the shared record, or the kind's
// own values.
enum class TBaseColumnRole { Own, PathIID, Status, Comments, EstablishTime, ModifiedTime, BuiltIn };

// One column of a kind's select list (after the IID, which every select
// list starts with).
struct TBaseColumn {
    QString Name;
    TBaseColumnType Type = TBaseColumnType::Text;
    // The field's name in messages ("部门名称").
    QString Caption{};
    // Texts are cut to this many characters before saving; 0: not cut.
    int Width = 0;
    // Saving refuses an empty value ("%s 不能为空。...").
    bool Required = false;
    // Saving refuses a value another row of the table holds ("%s 不能重复。").
    bool Unique = false;
    TBaseColumnRole Role = TBaseColumnRole::Own;
    // Written by the insert and the update statement.
    bool Insert = true;
    bool Update = true;
};

// A column of the shared record with its usual name and writing: PathIID and
// Comments are inserted, Comments also updated; Status, the two times and
// the built-in mark are left to the table (defaults, stamps, the system's own
// rows). The built-in column's name differs by table ("Inherited").
TBaseColumn RecordColumn(TBaseColumnRole role, const QString& name = QString());
// IID is followed by PathIID, Status, Comments, EstablishTime, ModifiedTime
// in most kinds' select lists.
QList<TBaseColumn> RecordColumns();

// One column of a kind's list rows (IPriorityListItem). Column: the name of
// the kind's column whose value the cell shows; empty for a cell the kind
// computes (Value).
struct TBaseListColumn {
    QString Caption{};
    QString Column{};
    bool Shown = true;
    quint32 Flags = 0x10000000;
    std::function<Variant(TDBBaseElement* record)> Value;
    // What a link cell (CellFlags::Link) opens: the list as an interface
    // Variant, null when the user may not open it. A link column without it
    // is a fault the kind consistency test reports.
    std::function<Variant(TDBBaseElement* record)> Target{};
};

// A table column that names a record of the kind; while any row holds the
// record's IID there, the record is not deleted.
struct TBaseReference {
    QString Table;
    QString Column;
    // Only the rows that pass this condition count ("Status>=0": vouchers
    // in force); empty: every row.
    QString Condition{};
};

// What the engine knows of one basic-data kind.
// A kind's columns are declared once, here, by name: the engine's
// statements, the kind's code, its list columns and its forms name them, and
// the consistency test holds the book's table to the same list.
struct TBaseElementKind {
    QString Table;
    // The kind's name ("部门"), the records' type caption.
    QString TypeCaption;
    // The type the record reports for its picture; null: the category GUID.
    TGUID TypeIID;
    // The right group that guards the records (the kind's manager GUID); the
    // records then answer IAuthorityAble. Null: not guarded.
    TGUID AuthorityIID;
    QList<TBaseColumn> Columns;
    // The column whose text is the record's caption; empty: none.
    QString CaptionColumn;
    // The record's filter text joins other columns to the caption: a change
    // of any column makes its spelling be worked out again.
    bool FilterOfSeveralColumns = false;
    // What a clerk entering records one after another keeps from the last
    // one when the next is started (column names).
    QStringList KeptOnNewEntry;
    // Updates stamp ModifiedTime=getdate() (most tables).
    bool StampsModifiedTime = true;
    // The operation masks of a record in use and of a disabled one.
    uint8_t MaskInUse = kBaseMaskEdit | kBaseMaskDisable | kBaseMaskDelete;
    uint8_t MaskDisabled = kBaseMaskEdit | kBaseMaskDelete | kBaseMaskEnable;

    // The folder table the records are filed in (their PathIID); empty: the
    // kind has no folder tree.
    QString FolderTable;
    // The kind's GUID: the ID of its manager, the root of its folder tree
    // (top-level folders name it as PathIID).
    TGUID ManagerIID;
    // The order of the records in a folder's list ("SN Asc").
    QString ElementOrder;
    // Kinds that share one table (income and expense headings): whether a
    // record of the table is this kind's, by its own fields, whatever
    // description it was read under. Null: the record's description says.
    std::function<bool(TDBBaseElement* record)> Holds;
    // A new record object of the kind, not bound; null: the engine's own
    // record class, which answers from this description alone.
    std::function<ComPtr<TDBBaseElement>(const TBaseElementKind* kind)> NewElement;
    // The columns of the kind's list rows; none: the records are no list rows.
    QList<TBaseListColumn> ListColumns;
    // Where other rows name a record of the kind (the delete test).
    QList<TBaseReference> References;
    // The kind's edit dialog bound to the book (IEditUI); none when null.
    std::function<ComPtr<IInterface>(ISqlAccountBookElement* book)> EditForm;
};

// A new record of the kind (its factory's, else the engine's record class).
ComPtr<TDBBaseElement> NewKindElement(const TBaseElementKind* kind);

// The folder tables of the basic-data trees, one per kind that files its
// records in folders, as every account book has them.
inline const QStringList& BasicDataFolderTables()
{
    static const QStringList tables{QStringLiteral("ECustFolder"),          QStringLiteral("EProviderFolder"),
                                    QStringLiteral("EWareFolder"),          QStringLiteral("EModel_Folder"),
                                    QStringLiteral("ELinkMan_Folder"),      QStringLiteral("EDepartmentFolder"),
                                    QStringLiteral("EIncomeHeardingFolder"), QStringLiteral("EChargeHeadingFolder"),
                                    QStringLiteral("ERefOrganFolder")};
    return tables;
}
