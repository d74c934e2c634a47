#pragma once

// The spreadsheet import of basic data: one engine for every kind that
// imports (customers, providers, wares, contacts). A kind describes its
// import cells, its row check and what its insert adds; the engine reads the
// sheet into import rows, checks each row for the preview, and saves the
// rows that pass, each in a transaction of its own, under a progress window
// the user can stop.
//
// What the engine adds to every kind, because the rows come from outside:
// a money cell that is no number, or a number no amount can hold (NaN, an
// infinity, beyond the money range), marks its row with that cell (the user
// decides in the preview whether such rows go in with 0); a GUID cell that
// does not parse refuses its row; a row whose GUID names an existing record
// reads that record first and shows as an update, so the columns the sheet
// does not carry keep their values; a text longer than its column, or with a
// character the database cannot keep, refuses its row instead of being cut.

#include <functional>
#include <optional>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "basic/BasicElement.h"
#include "framework/opclass/LIstItemCollection.h"
#include "interfaces/FolderInterfaces.h"
#include "interfaces/ListInterfaces.h"

class TImportRow;
class TImportCollection;

// One import cell: the caption the sheet's column is matched by and the
// record's field it fills; Field empty: a value the kind keeps itself
// (a store room's opening quantity or position).
struct TImportCell {
    QString Caption;
    QString Field;
    bool Money = false;
    // What the kind's own cell stands for (the store room).
    TGUID Key{};
};

// The preview's columns before the import cells: the result and the reasons.
inline constexpr int kImportPreviewCells = 2;

// A longer text in a column without a width of its own refuses its row.
inline constexpr int kMaxImportText = 4000;

// What the rows of one kind's import do.
struct TImportKind {
    // The kind imported into (its table, folders, record factory).
    const TBaseElementKind* Kind = nullptr;
    // The import row's class name ("TImprotCustElement").
    TElementClassInfo RowClass{"TImportRow", nullptr};
    // The text above the file field ("选择客户信息数据源").
    QString SourceText;
    // The progress texts while saving ("开始导入客户目录", "正在导入客户目录...").
    QString TaskText;
    QString StepText;
    // The import cells for a book (the wares' depend on its store rooms).
    std::function<QList<TImportCell>(ISqlAccountBookElement* book)> Cells;
    // The kind's row check: appends its reasons (the engine's own follow).
    std::function<void(TImportRow& row, QStringList& reasons)> Check;
    // A new, unbound import row (the kind's record class with the row's
    // abilities: MakeImportRow<TAdvCustElement>).
    std::function<ComPtr<TDBBaseElement>(const TImportKind* import)> NewRow;
    // Statements the insert of a new row adds in its transaction (opening
    // stock, storage positions); none when null.
    std::function<QStringList(TImportRow& row)> InsertExtras;
    // Every row belongs to one organisation chosen in the wizard (contacts).
    bool NeedsOrgan = false;
    // The kind's other source (the ware catalogue): reads the rows for the
    // collection from the typed address; false with the reason when it fails.
    std::function<bool(TImportCollection* rows, const QString& address, QString& error)> Catalogue;
};

// The import of a basic-data kind; null when the kind does not import.
void RegisterImportKind(const TImportKind* import);
const TImportKind* FindImportKind(const TBaseElementKind* kind);

// The account book of a folder (or any element bound to one); null when unbound.
ComPtr<ISqlAccountBookElement> ImportBookOf(IInterface* folder);

// How a row would be saved.
enum class TImportAction { Add, Update, Refuse };

// What every import row holds besides its record.
class TImportRow {
public:
    virtual ~TImportRow() = default;
    virtual TDBBaseElement* Record() = 0;
    const TImportKind* Import = nullptr;
    QList<TImportCell> Cells;
    // The values of the cells without a field, by cell.
    QMap<int, Variant> Own;
    // Money cells whose value was no amount, by cell: the value as text.
    QMap<int, QString> BadNumbers;
    // What went wrong reading the row otherwise (a failed look-up).
    QStringList Faults;
    // Texts that cannot be stored (too long, NUL), by cell: the reason.
    QMap<int, QString> BadTexts;
    // The GUID cell's text when it did not parse.
    std::optional<QString> BadGuid;
    // The sheet's GUID named a record that exists: the row updates it.
    bool Updates = false;
    // Rows with a money cell that is no number go in with 0.
    bool AcceptBadNumbers = false;
    // The position of the row in the sheet (2: the first row under the captions).
    int SheetRow = 0;

    // Stores a sheet value into cell i by its kind (null changes nothing).
    void SetCell(int cell, const Variant& value);
    Variant CellValue(int cell);
    // The reasons the row cannot be saved; cached until Recheck.
    const QStringList& Reasons();
    void Recheck() { m_reasons.reset(); }
    TImportAction Action();
    // "新增", "更新" or "不导入".
    QString ActionText();
    // "不能导入原因如下：\r\n..." for a refused row, else the record's.
    QString RefusedDescription(const QString& recordDescription);

    // The row's place: the record's IID, its folder, its organisation.
    void SetTarget(const TGUID& folder, IInterface* organ);

private:
    std::optional<QStringList> m_reasons;
};

// The import row of kind E: the kind's record that shows itself as a preview
// row, answers IRow and saves itself with the kind's extras.
template <class E>
class TImportRecord : public Implements<E, IRow>, public TImportRow {
    using Base = Implements<E, IRow>;

public:
    explicit TImportRecord(const TImportKind* import) : Base(import->Kind) { Import = import; }
    TElementClass ElementClass() const override { return &Import->RowClass; }
    QString ClassName() const override { return QString::fromLatin1(Import->RowClass.Name); }
    TDBBaseElement* Record() override { return this; }

    HRESULT QueryInterface(const TGUID& iid, void** out) override { return TDBBaseElement::QueryInterface(iid, out); }
    TGUID GetID() override { return TDBBaseElement::GetID(); }
    QString GetCaption() override { return TDBBaseElement::GetCaption(); }
    QString GetDescription() override { return RefusedDescription(E::GetDescription()); }
    // The picture: 2 a row that goes in, 3 one that does not.
    int GetTypedStatus() override { return Action() == TImportAction::Refuse ? 3 : 2; }

    // IRow over the import cells.
    int GetCellCount() override { return int(Cells.size()); }
    QString GetCellCaption(int cell) override { return cell >= 0 && cell < Cells.size() ? Cells[cell].Caption : QString(); }
    quint32 GetCellFlags(int) override { return 0x10000000; }
    Variant GetCellHtml(int) override { return Variant(); }
    Variant GetCellValue(int cell) override { return CellValue(cell); }
    void SetCellValue(int cell, const Variant& value) override { SetCell(cell, value); }
    bool HasContent() override { return Action() != TImportAction::Refuse; }
    bool IsValid() override { return true; }
    void Clear() override { this->ChangedHook(); }

    // The preview row: the result, why a row does not go in, then the
    // import cells; the failing cells red.
    int GetColumnCount() override { return int(Cells.size()) + kImportPreviewCells; }
    QString GetColumnCaption(int column) override
    {
        if (column == 0) return QStringLiteral("导入结果");
        if (column == 1) return QStringLiteral("不能导入原因");
        return GetCellCaption(column - kImportPreviewCells);
    }
    Variant GetColumnValue(int column) override
    {
        if (column == 0) return Variant(ActionText());
        if (column == 1) return Variant(Reasons().join(QStringLiteral("；")));
        const int cell = column - kImportPreviewCells;
        if (BadNumbers.contains(cell)) return Variant(BadNumbers.value(cell));
        return CellValue(cell);
    }
    int GetColumnOption(int column) override { return column >= 0 && column < GetColumnCount() ? 0 : -1; }
    quint32 GetColumnFlags(int column) override
    {
        const int cell = column - kImportPreviewCells;
        const bool refused = column < kImportPreviewCells && Action() == TImportAction::Refuse;
        const bool bad = refused || BadNumbers.contains(cell) || BadTexts.contains(cell);
        const bool money = cell >= 0 && cell < Cells.size() && Cells[cell].Money && !BadNumbers.contains(cell);
        return (money ? 0x20000000u : 0x10000000u) | (bad ? 0x00000200u : 0u);
    }

    QString GetInsertSQL() override
    {
        QStringList texts{E::GetInsertSQL()};
        if (Import->InsertExtras) texts << Import->InsertExtras(*this);
        return this->JoinSQL(texts);
    }
};

template <class E>
ComPtr<TDBBaseElement> MakeImportRow(const TImportKind* import)
{
    return ComPtr<TDBBaseElement>(new TImportRecord<E>(import));
}

// The rows of one import, the preview list ("导入配件目录明细").
class TImportCollection : public TLIstItemCollection {
public:
    TImportCollection(const TImportKind* import, ISqlPathFolder* folder);
    ZELVO_CLASS(TImportCollection)
    QString GetCaption() override { return QStringLiteral("导入配件目录明细"); }
    QString GetDescription() override { return QString(); }
    QString GetTypeCaption() override { return QStringLiteral("数据过滤"); }

    const TImportKind* Import() const { return m_import; }
    ISqlPathFolder* Folder() const { return m_folder.get(); }
    ISqlAccountBookElement* Book() const { return m_book.get(); }
    TGUID FolderID() const;
    // A new row bound to the folder's book, in the folder (and organisation).
    ComPtr<TDBBaseElement> NewRow();
    void Append(TDBBaseElement* row);
    QList<TImportRow*> Rows();
    void SetOrgan(IInterface* organ) { m_organ = organ; }

    // Reads the sheet's records (first row the captions, then the data):
    // map[i] the sheet column of import cell i (-1: none), guidColumn the
    // sheet column of the GUID (-1: none). Each row is checked as it is
    // read, under progress (when given) that the user can stop: false, and
    // no rows, when stopped.
    bool LoadRows(const QList<QList<QVariant>>& records, const QList<int>& map, int guidColumn,
                  IProgressTaskCallback* progress = nullptr);
    // Rows with a money cell that is no number go in with 0 (or not).
    void AcceptBadNumbers(bool accept);

    struct TSummary {
        int Added = 0;
        int Updated = 0;
        int Refused = 0;
        // Rows not reached because the user stopped.
        int NotReached = 0;
        // "第 n 行 caption: reasons", one per refused row.
        QStringList RefusedRows;
        QList<TGUID> Saved;
    };
    // Saves the rows that pass (each checked again now, so a name saved by
    // an earlier row of the same import counts), in sheet order, each in
    // its own transaction; progress: the program's window when null.
    TSummary SaveAll(IProgressTaskCallback* progress = nullptr);
    // The closing text of a summary.
    static QString SummaryText(const TSummary& summary);

protected:
    bool IsViewList() const override { return true; }

private:
    void loadRow(TDBBaseElement* element, TImportRow* row, const QList<QVariant>& record, const QList<int>& map,
                 int guidColumn);

    const TImportKind* m_import;
    ComPtr<ISqlPathFolder> m_folder;
    ComPtr<ISqlAccountBookElement> m_book;
    ComPtr<IInterface> m_organ;
    QList<TImportCell> m_cells;
};

// The sheet's column captions as the import matches them: the first row's
// texts, "F<n>" for an empty one.
QStringList SheetCaptions(const QList<QList<QVariant>>& records);
// The column of each import cell by caption (without regard to case), -1
// when the sheet has none; the GUID column is "IID" when present.
QList<int> MatchColumns(const QList<TImportCell>& cells, const QStringList& captions);
int MatchGuidColumn(const QStringList& captions);

// "批量数据导入...(&I)" of a folder of a kind that imports: the rights (3
// and 0 of the kind's group), the wizard, the saving and its summary;
// onChange after rows were saved.
void AddImportMenuItem(TMenuItemDynArray& items, ISqlPathFolder* folder, const TImportKind* import,
                       const TNotifyEvent& onChange);
// The import the item runs: 0 rows were saved, 1 nothing was.
int ImportIntoFolder(ISqlPathFolder* folder, const TImportKind* import);

// The import kinds of customers, providers and contacts.
void RegisterBasicImportKinds();
