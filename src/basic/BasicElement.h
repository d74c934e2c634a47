#pragma once

// The product's record of a basic-data kind as a row of its folder lists:
// the cells come from the kind's list columns; a disabled record's cells are
// painted grey.

#include "product/ZelvoBaseElement.h"

// Every cell of a disabled record carries this flag.
inline constexpr quint32 kDisabledCellFlag = 0x400;

// A list column showing the column of the kind's column list.
TBaseListColumn ListColumn(const QString& caption, const QString& column, bool shown = true);
// A list column whose value the kind computes from the record.
TBaseListColumn ComputedColumn(const QString& caption, bool shown, quint32 flags,
                               std::function<Variant(TDBBaseElement* record)> value);
// A shown text cell with a button ("往来明细..."): pressing it opens the
// list target gives for the record (null when the user may not open it).
TBaseListColumn LinkColumn(const QString& caption, const QString& text,
                           std::function<ComPtr<IInterface>(TDBBaseElement* record)> target);
// A text column of the kind's select list, cut to width characters (0: not cut).
TBaseColumn TextColumn(const char* name, int width = 50);

// Whether the current user of book may edit the kind's records (element:
// the guarded list or folder); else the no-right message naming the
// operation.
bool MayEditRecords(IInterface* element, ISqlAccountBookElement* book, const QString& operation);
// The same for reordering records: the kind's delete and read rights.
bool MayReorderRecords(IInterface* element, ISqlAccountBookElement* book, const QString& operation);

// The record cards. A template's places are filled by position: the texts
// first, HTML-escaped so that no stored value can add markup or links, then
// the markup pieces (links the card builds itself) as they are. A missing
// template, or one that does not take the values, leaves the card empty.
QString FillCard(const QString& page, const QStringList& texts, const QStringList& markup = {});
// A template of the resource library ("Ware.htm"); empty when missing.
QString CardTemplate(const char* name);
// The names of the folders from the top of the record's tree down to its
// folder, joined by "\"; empty at the top of the tree, without a folder
// row or when unbound. folderTable: the kind's when empty.
QString RecordFolderPath(TDBBaseElement* record, const QString& folderTable = QString());
// The anchor that opens an element from a card: "<A title=... href=
// "zizorur:{path}">caption</A>", the description as its title, every value
// escaped; empty for null or an element without a path.
QString ElementLinkHtml(IInterface* element);
// "zizorur:{path}.{view}": the address of one of a record's linked lists.
QString CardAddress(const QString& path, const char* view);
// The card's anchor to that address, the label also its title.
QString CardLink(const QString& address, const QString& label);

// The lists a business party's card links to: "c_a_v" its statement of
// account for a user with a right of the money vouchers (receipts,
// payments), else its store-room vouchers for one with a right of its goods
// vouchers; "c_a_w" its goods lines (goods vouchers).
struct TOrganCardRights {
    TGUID Money;
    TGUID Goods;
};
struct IZelvoAccountBookElement;
struct IOrganElement;
bool MayOpenOrganList(TDBBaseElement* record, const TOrganCardRights& rights, const char* view);
// The list a card link names (part in any case); nothing for another part or
// a list the user may not open. statement: the party's statement of account.
ComPtr<IInterface> ResolveOrganList(TDBBaseElement* record, IOrganElement* organ, const TOrganCardRights& rights,
                                    const QString& part,
                                    const std::function<ComPtr<IInterface>(IZelvoAccountBookElement*)>& statement);

class TBasicElement;
// The user's order of the records in the order a list shows them (null
// entries: rows of something else, which keep their place in the count).
// The kind's edit right first (else the no-right message, result 1); then,
// in a progress task, each record's Frequency by its position: n..1 for a
// kind listed by Frequency descending, 0, 1, ... for one listed ascending.
// The progress shows "正在设置<kind>顺序..." at most every 100 ms; the user
// may stop, the rows written stay written. 0, 1, or the connection's failure.
// progress: the task's window; the program's progress window when none.
int SaveRecordOrder(IInterface* guarded, ISqlAccountBookElement* book, const TBaseElementKind* kind,
                    const QList<TBasicElement*>& rowsInOrder, IProgressTaskCallback* progress = nullptr);
// The rows a list (folder or flat list) shows now, in its cell set's order:
// its records of the kind, null for any other row.
QList<TBasicElement*> ShownRecords(IInterface* list, const TBaseElementKind* kind);
// "-" and "保存当前目录顺序(&Q)": saves the order list shows now; onChange
// after it was saved.
void AddSaveOrderMenuItem(TMenuItemDynArray& items, IInterface* list, ISqlAccountBookElement* book,
                          const TBaseElementKind* kind, const TNotifyEvent& onChange);

class TBasicElement : public Implements<TZelvoBaseElement, IRichListItem> {
public:
    using Implements::Implements;
    ZELVO_CLASS(TBasicElement)

    // The record decides per request (capabilities by mask and right).
    HRESULT QueryInterface(const TGUID& iid, void** out) override { return TDBBaseElement::QueryInterface(iid, out); }
    TGUID GetID() override { return TDBBaseElement::GetID(); }

    // IPriorityListItem from the kind's list columns; numbers outside give
    // nothing, option -1 and no flags.
    int GetColumnCount() override;
    QString GetColumnCaption(int column) override;
    Variant GetColumnValue(int column) override;
    int GetColumnOption(int column) override;
    quint32 GetColumnFlags(int column) override;
    // IRichListItem: a link column's list, else the column's caption.
    Variant GetColumnTitle(int column) override;

    // Another row of the kind's table holds the value in the column; true
    // also when the test could not run, so a value is never taken twice
    // unseen.
    bool IsValueUsed(const QString& column, const QString& value);

    // The user's order (Frequency), written at once and kept in the record
    // when the kind reads it; the connection's result.
    int SetFrequency(int n);

protected:
    const TBaseListColumn* listColumn(int column) const;
    // A figure of the record's vouchers (a Sum); 0 when unbound, without a
    // row, NULL or the statement fails (a voucher table not there yet).
    Currency querySum(const QString& sql);
};
