/*
 * Shows a folder's sub-folders and documents as one row list and answers loading, searching,
 * column and cell requests over it. A load asks the folder, its sub-folders and its documents, and
 * rebuilds m_rows when their combined result is 0. A document list read in steps then stays in
 * m_reading and calls documentsRead, which adds the new rows. Cell requests turn a display column
 * into a source column and read the row by the mode of the column set, which ColumnsOp brings up
 * to date. Searches do not use m_rows but ask the child collections.
 */
#include "framework/opclass/FolderOp.h"

#include <algorithm>
#include <utility>

#include <QFont>
#include <QPoint>
#include <QRect>

#include "core/CellValues.h"
#include "core/Errors.h"
#include "core/InterfaceList.h"
#include "framework/opclass/CellsetFunctions.h"
#include "framework/opclass/CollectionRoutines.h"
#include "framework/opclass/LIstItemCollection.h"

namespace {

// The state of a folder whose last read failed, as a database list's.
constexpr int kFolderReadFailed = 2;

ComPtr<ISynchronizationAble> loaderOf(IInterface* collection) { return query<ISynchronizationAble>(collection); }

// Appends in the source's order without looking for duplicates; a null source adds nothing.
void appendItems(IInterfaceList* target, IInterfaceList* source)
{
    if (!source) return;
    for (int i = 0; i < source->Count(); ++i) target->Add(source->Get(i).get());
}

// Null when there is no collection; appendItems and hasItems both accept that.
ComPtr<IInterfaceList> itemsOf(ICollection* collection)
{
    return collection ? collection->GetItems() : nullptr;
}

bool hasItems(ICollection* collection)
{
    ComPtr<IInterfaceList> items = itemsOf(collection);
    return items && items->Count() > 0;
}

// Cells by display column, as the views see them.
class TDisplayReader : public TCellReader {
public:
    explicit TDisplayReader(TFolderOp* op) : m_op(op) {}
    ComPtr<IInterfaceList> Items() override { return m_op->GetItems(); }
    void Read(int col, int row, Variant& value, quint32& flags) override
    {
        // GetCellValue has already masked the value by its flags, so nothing is masked here,
        // unlike in the source reader below.
        m_op->GetCellValue(col, row, value);
        flags = m_op->GetCellFlags(col, row);
    }
    quint32 ColumnKind(int col) override { return m_op->DisplayColumnKind(col); }

private:
    // A plain pointer is enough: the readers are locals of the operation's own methods and end
    // before it does.
    TFolderOp* m_op;
};

// Cells by source column, as the sort columns name them.
class TSortSourceReader : public TCellReader {
public:
    explicit TSortSourceReader(TFolderOp* op) : m_op(op) {}
    ComPtr<IInterfaceList> Items() override { return m_op->GetItems(); }
    void Read(int col, int row, Variant& value, quint32& flags) override
    {
        // SourceCellValue returns the unmasked value, so the reader masks it itself; otherwise a
        // sort would order the rows by values the cells conceal.
        value = m_op->SourceCellValue(col, row, false);
        flags = m_op->SourceCellFlags(col, row);
        MaskConcealed(value, flags);
    }

private:
    TFolderOp* m_op;
};

}  // namespace

// Both members point to one list: m_list as the concrete class that AppendTo needs, m_rows as the
// interface handed out. m_rows is built from m_list, so m_list must stay declared before it.
TFolderOp::TFolderOp(IInterface* controller)
    : Implements(controller), m_list(new TInterfaceList), m_rows(static_cast<IInterfaceList*>(m_list.get()))
{
}


ComPtr<IFolder> TFolderOp::folder() { return query<IFolder>(Controller()); }

// --- loading -------------------------------------------------------------------------------

int TFolderOp::Synchronize(int direction, IProgressTaskCallback* progress)
{
    if (direction != 0) return 1;
    return read(progress, false);
}

int TFolderOp::SynchronizeFirstRows(IProgressTaskCallback* progress) { return read(progress, true); }

// Loads the three parts first and touches m_rows only after their results are combined, so a read
// that does not succeed leaves the old rows in place. An exception ends as E_FAIL with its message
// kept for ReadFailure.
int TFolderOp::read(IProgressTaskCallback* progress, bool firstRows)
{
    m_readFailure.clear();
    try {
        ComPtr<IFolder> f = folder();
        if (!f) return E_FAIL;
        // A read going on gives way to this one.
        leaveDocuments();
        ComPtr<IFolderChildCollection> subFolders = f->GetSubFolders();
        ComPtr<IFolderChildCollection> documents = f->GetDocuments();
        // All three run: a folder whose own row failed still shows what its
        // lists hold when they loaded, and the worst result decides.
        ComPtr<ISynchronizationAble> ownLoader = f->GetSynchronization();
        ComPtr<ISynchronizationAble> subFolderLoader = loaderOf(subFolders.get());
        const int r1 = RefreshIfNeeded(ownLoader.get(), progress);
        const int r2 = RefreshIfNeeded(subFolderLoader.get(), progress);
        // The documents are read anew every time: reading the folder is what
        // 刷新 does, and a record another user saved must then appear. Shown
        // from their first rows, they are read as any long list is.
        ComPtr<ISynchronizationAble> documentLoader = loaderOf(documents.get());
        // Stays null for a full read, and also when the document loader cannot read in steps; the
        // documents are then read whole.
        ComPtr<IStepwiseRead> stepwise = firstRows ? query<IStepwiseRead>(documentLoader) : nullptr;
        // A missing loader, or one in state 4, counts as 1 (nothing read), which is enough to keep
        // the rows from being rebuilt.
        const int r3 = !documentLoader || documentLoader->IsSynchronized() == 4 ? 1
                       : stepwise                                              ? stepwise->SynchronizeFirstRows(progress)
                                                                               : documentLoader->Synchronize(0, progress);
        // The worst result decides: a failure (a negative code), then 1
        // (nothing read), then 0. A failure is the folder's: its list is not
        // shown as if the book held nothing, and the first part that failed
        // says why.
        const std::pair<int, ISynchronizationAble*> parts[] = {
            {r1, ownLoader.get()}, {r2, subFolderLoader.get()}, {r3, documentLoader.get()}};
        int result = 0;
        // Results 0, 1 and -5 give 1 after the second part and -5 after the third, with the third
        // part's reason. A later failure does not replace an earlier one, so code and reason come
        // from the same part.
        for (const auto& [code, loader] : parts) {
            if (Failed(code) && !Failed(result)) {
                result = code;
                m_readFailure = ReadFailureOf(loader);
            } else if (result == 0) {
                result = code;
            }
        }
        if (result != 0) {
            // The list may already have begun its steps, but no observer is set yet to take the
            // rows, so the reading is stopped.
            if (stepwise) stepwise->StopReading();
            if (Failed(result)) m_loadState = kFolderReadFailed;
            return result;
        }
        // Sub-folders go in first because later steps append documents at the end. The count of
        // documents taken must return to 0 together with the cleared rows, or takeDocuments would
        // skip the first ones.
        m_rows->Clear();
        appendItems(m_rows.get(), itemsOf(subFolders.get()).get());
        m_documentsTaken = 0;
        takeDocuments();
        m_loadState = 1;
        // The first step's rows are already in m_rows here. Only when more are to come is the
        // state raised from 1 to 5 and the observer set; a list that is already at its end needs
        // neither.
        if (stepwise && stepwise->ReadingOn()) {
            m_reading = stepwise.get();
            m_loadState = 5;
            // The documents live as long as the folder; this operation goes
            // first and leaves them then.
            m_reading->SetStepObserver({[this](bool ended) { documentsRead(ended); }, [this] { return watched(); }});
        }
        return 0;
    } catch (const Exception& e) {
        m_readFailure = e.message();
        m_loadState = kFolderReadFailed;
        return E_FAIL;
    }
}

// The step observer captures this object, so it must be removed before the object goes.
TFolderOp::~TFolderOp() { leaveDocuments(); }

// Adds only the documents from index m_documentsTaken on. With 30 taken and 50 in the list, the
// loop adds 30 to 49 and the count becomes 50; a second call with no new documents adds nothing.
// This relies on the list growing only at its end between calls.
void TFolderOp::takeDocuments()
{
    ComPtr<IFolder> f = folder();
    ComPtr<IInterfaceList> documents = f ? itemsOf(f->GetDocuments().get()) : nullptr;
    if (!documents) return;
    // A database folder's records are its list's own rows: taken in one go,
    // with no counted reference made and let go for each.
    if (const auto* rows = dynamic_cast<const TContainedinterfacedList*>(documents.get()))
        rows->AppendTo(*m_list, m_documentsTaken);
    else
        for (int i = m_documentsTaken; i < documents->Count(); ++i) m_rows->Add(documents->Get(i).get());
    m_documentsTaken = documents->Count();
}

// Called by the document list after a step, and with ended set when the reading is over. The new
// rows are taken first, so that the views and the observer told afterwards find them in the list.
void TFolderOp::documentsRead(bool ended)
{
    // The views and the observer called below may let go of the folder; this reference keeps it,
    // and this operation with it, until the method returns.
    ComPtr<IInterface> keep(Controller());
    takeDocuments();
    if (ended) {
        // State and failure text are read before leaveDocuments, which clears m_reading.
        const int state = m_reading ? query<ISynchronizationAble>(m_reading)->IsSynchronized() : 0;
        if (state == kFolderReadFailed) m_readFailure = ReadFailureOf(m_reading);
        leaveDocuments();
        // States 1 and 0 are passed on as they are; any other state at the end counts as a failed
        // read.
        m_loadState = state == 1 ? 1 : state == 0 ? 0 : kFolderReadFailed;
    }
    // The documents read to their end only add rows after the last; a read
    // that fails or stops is shown anew.
    SyncCellViews(Controller(), !ended || m_loadState == 1);
    // The function is copied before the call, so an observer that replaces or removes itself while
    // running does not destroy the function being run.
    if (std::function<void(bool)> rowsRead = m_observer.rowsRead) rowsRead(ended);
}

bool TFolderOp::watched()
{
    // The folder's views, or whoever observes the folder's own reading.
    if (std::function<bool()> observed = m_observer.watched; observed && observed()) return true;
    // When the folder has no connection point or gives no sink list, nobody can be ruled out and
    // the answer is true. Only a sink list that exists and is empty answers false.
    ComPtr<IUIConnectionPoint> point = query<IUIConnectionPoint>(Controller());
    ComPtr<IInterfaceList> sinks = point ? point->GetSinks() : nullptr;
    return !sinks || sinks->Count() > 0;
}

// Detaches from the document list without stopping its reading or changing the rows. It may be
// called when nothing is being read. The observer has to be removed while m_reading still points
// to the list.
void TFolderOp::leaveDocuments()
{
    if (!m_reading) return;
    m_reading->SetStepObserver({});
    m_reading = nullptr;
}

int TFolderOp::FinishReading(IProgressTaskCallback* progress)
{
    // With no reading under way there is nothing to finish: 0 when the rows are fully loaded,
    // otherwise 1.
    if (!m_reading) return m_loadState == 1 ? 0 : 1;
    // The end of the reading runs documentsRead inside the call below, which clears m_reading and
    // tells the views, so the folder is held until the call is back.
    ComPtr<IInterface> keep(Controller());
    // Its end tells documentsRead, which takes the rest.
    return m_reading->FinishReading(progress);
}

void TFolderOp::StopReading()
{
    // The observer stays attached, so an end that the list reports still reaches documentsRead.
    if (m_reading) m_reading->StopReading();
}

// --- searching -------------------------------------------------------------------------------

int TFolderOp::collectHits(const TSearch& search, ComPtr<IInterface>& result, IProgressTaskCallback* progress)
{
    ComPtr<IInterfaceList> hits = NewInterfaceList();
    // The caller's result is the same list that the searches below fill. Without a folder it is
    // empty and the code is 0; after a failure it holds the hits found so far, so the code must be
    // checked first.
    result = hits;
    m_readFailure.clear();
    ComPtr<IFolder> f = folder();
    if (!f) return 0;
    // The first list that fails ends the search: the user is told, and no
    // hits are offered as if they were all the book holds.
    const auto failed = [this](int code, IInterface* list) {
        if (!Failed(code)) return false;
        // A reason already recorded is kept, so the words belong to the first failure and not to a
        // list further up.
        if (m_readFailure.isEmpty()) m_readFailure = ReadFailureOf(list);
        return true;
    };
    // Runs the search on one list and appends its hits. Codes that are not failures, such as 1,
    // become 0, so a list without hits does not end the search.
    const auto searchIn = [&](IFilterAble* s) {
        ComPtr<IInterface> found;
        const int code = search(s, found);
        if (failed(code, s)) return code;
        appendItems(hits.get(), query<IInterfaceList>(found).get());
        return 0;
    };
    ComPtr<IFolderChildCollection> documents = f->GetDocuments();
    ComPtr<ISynchronizationAble> documentLoader = loaderOf(documents.get());
    // The documents are brought up to date before they are searched, and a failed load ends the
    // search before any hits are taken.
    if (const int code = RefreshIfNeeded(documentLoader.get(), progress); failed(code, documentLoader.get())) return code;
    if (auto own = query<IFilterAble>(documents))
        if (const int code = searchIn(own.get()); Failed(code)) return code;
    ComPtr<IFolderChildCollection> subFolders = f->GetSubFolders();
    ComPtr<ISynchronizationAble> subFolderLoader = loaderOf(subFolders.get());
    if (const int code = RefreshIfNeeded(subFolderLoader.get(), progress); failed(code, subFolderLoader.get())) return code;
    ComPtr<IInterfaceList> children = itemsOf(subFolders.get());
    // A sub-folder that answers IFilterAble searches its own contents, which is how the search
    // goes down the tree. Children that do not answer it are passed over.
    for (int i = 0; children && i < children->Count(); ++i) {
        if (auto sub = query<IFilterAble>(children->Get(i)))
            if (const int code = searchIn(sub.get()); Failed(code)) return code;
    }
    return 0;
}

// Hands each list the same text through collectHits. Exceptions from any level end here as E_FAIL
// with the message kept for ReadFailure.
int TFolderOp::FilterByText(const QString& text, ComPtr<IInterface>& result, IProgressTaskCallback* progress)
{
    try {
        return collectHits([&](IFilterAble* s, ComPtr<IInterface>& found) { return s->FilterByText(text, found, progress); },
                           result, progress);
    } catch (const Exception& e) {
        m_readFailure = e.message();
        return E_FAIL;
    }
}

int TFolderOp::FilterByState(const TGUID& state, ComPtr<IInterface>& result, IProgressTaskCallback* progress)
{
    try {
        return collectHits([&](IFilterAble* s, ComPtr<IInterface>& found) { return s->FilterByState(state, found, progress); },
                           result, progress);
    } catch (const Exception& e) {
        m_readFailure = e.message();
        return E_FAIL;
    }
}

// One walk serves both lookups: the folder's documents first, then each sub-folder, stopping at
// the first hit. The refresh flag decides both whether the lists are loaded beforehand and which
// of the two methods the children are asked with, so GetItemByID starts no load here.
int TFolderOp::findByID(const TGUID& id, ComPtr<IInterface>& result, bool refresh)
{
    result = nullptr;
    ComPtr<IFolder> f = folder();
    if (!f) return 1;
    ComPtr<IFolderChildCollection> documents = f->GetDocuments();
    if (refresh) RefreshIfNeeded(loaderOf(documents.get()).get(), nullptr);
    if (auto own = query<IFilterAble>(documents)) {
        const int r = refresh ? own->FindByID(id, result) : own->GetItemByID(id, result);
        // Found needs both code 0 and an object; a list that answers 0 with nothing does not end
        // the walk.
        if (r == 0 && result) return 0;
    }
    ComPtr<IFolderChildCollection> subFolders = f->GetSubFolders();
    if (refresh) RefreshIfNeeded(loaderOf(subFolders.get()).get(), nullptr);
    ComPtr<IInterfaceList> children = itemsOf(subFolders.get());
    for (int i = 0; children && i < children->Count(); ++i) {
        auto sub = query<IFilterAble>(children->Get(i));
        if (!sub) continue;
        const int r = refresh ? sub->FindByID(id, result) : sub->GetItemByID(id, result);
        if (r == 0 && result) return 0;
    }
    // A list that answered not found may still have put something in result, so it is cleared
    // before answering 1.
    result = nullptr;
    return 1;
}

int TFolderOp::FindByID(const TGUID& id, ComPtr<IInterface>& result) { return findByID(id, result, true); }

int TFolderOp::GetItemByID(const TGUID& id, ComPtr<IInterface>& result) { return findByID(id, result, false); }

// --- columns and cells -------------------------------------------------------------------------

TMutiColumnsAbleOp* TFolderOp::ColumnsOp()
{
    ComPtr<IFolder> f = folder();
    ComPtr<IFolderChildCollection> documents = f ? f->GetDocuments() : nullptr;
    ComPtr<IFolderChildCollection> subFolders = f ? f->GetSubFolders() : nullptr;
    // The set is built once and kept; only its mode changes later. The order in the list matters:
    // the documents' columns are entry 0 and the sub-folders' entry 1, matching the modes set
    // below.
    if (!m_columns) {
        // A child collection without columns leaves its mode empty.
        m_documentColumns = query<IColumnsAble>(documents).get();
        m_folderColumns = query<IColumnsAble>(subFolders).get();
        m_columns = std::make_unique<TMutiColumnsAbleOp>(
            Controller(), QList<IColumnsAble*>{m_documentColumns, m_folderColumns});
    }
    // The mode follows the child collections and not m_rows. One document beside three sub-folders
    // is enough for mode 0; the sub-folder columns are used only when there are no documents.
    if (hasItems(documents.get()))
        m_columns->SetMode(0);
    else if (hasItems(subFolders.get()))
        m_columns->SetMode(1);
    else
        m_columns->SetMode(-1);
    return m_columns.get();
}

ComPtr<IColumnsAble> TFolderOp::GetColumnsAble() { return ComPtr<IColumnsAble>(ColumnsOp()); }

QString TFolderOp::GetCaption()
{
    ComPtr<IFolder> f = folder();
    return f ? f->GetCaption() : QString();
}

// Reads by the mode last set and does not refresh it. A row out of range, a column set not yet
// built, or a row that fits neither branch gives an empty string.
Variant TFolderOp::SourceCellValue(int col, int row, bool rich)
{
    if (row < 0 || row >= m_rows->Count()) return Variant(QString());
    ComPtr<IInterface> item = m_rows->Get(row);
    const int mode = m_columns ? m_columns->Mode() : -1;
    // Rich text and plain values come from different interfaces of the item; an item without the
    // one asked for reads as empty.
    auto listValue = [&](int c) {
        if (rich) {
            if (auto r = query<IRichListItem>(item)) return r->GetColumnTitle(c);
            return Variant(QString());
        }
        if (auto r = query<IPriorityListItem>(item)) return r->GetColumnValue(c);
        return Variant(QString());
    };
    // With the documents' columns, a sub-folder row has only its caption to show, in column 0.
    // Column 2 of such a row is empty.
    if (mode == 0) {
        if (Supports<IPriorityListItem>(item)) return listValue(col);
        if (auto sub = query<IFolder>(item)) return col == 0 ? Variant(sub->GetCaption()) : Variant(QString());
    } else if (mode == 1) {
        // With the sub-folders' columns it is the other way round: folders fill every column, and
        // a list item shows just its own column 0.
        if (auto sub = query<IFolder>(item)) return sub->GetColumnValue(col);
        if (Supports<IPriorityListItem>(item)) return col == 0 ? listValue(0) : Variant(QString());
    }
    return Variant(QString());
}

quint32 TFolderOp::SourceCellFlags(int col, int row)
{
    // Only documents in mode 0 have flags of their own; every other cell gets MultiLine, including
    // sub-folder rows shown among documents.
    if (!m_columns || m_columns->Mode() != 0 || row < 0 || row >= m_rows->Count()) return CellFlags::MultiLine;
    auto r = query<IPriorityListItem>(m_rows->Get(row));
    return r ? r->GetColumnFlags(col) : CellFlags::MultiLine;
}

quint32 TFolderOp::DisplayColumnKind(int displayCol)
{
    if (!m_columns || m_columns->Mode() != 0) return 0;
    return ListRowsColumnKind(m_rows.get(), sourceColumn(displayCol));
}

// Cells read the column set in the mode it was last asked for: the views ask
// for it whenever they rebuild their columns.
int TFolderOp::sourceColumn(int displayCol)
{
    // ColumnsOp is called only while no set exists. Calling it for each cell would ask the child
    // collections for their items every time.
    return (m_columns ? m_columns.get() : ColumnsOp())->GetSourceColumn(displayCol);
}

void TFolderOp::GetCellValue(int displayCol, int row, Variant& value)
{
    // The column is mapped once, so that the value and the flags that mask it belong to the same
    // source column.
    const int col = sourceColumn(displayCol);
    value = SourceCellValue(col, row, false);
    MaskConcealed(value, SourceCellFlags(col, row));
}

void TFolderOp::GetRichCellValue(int displayCol, int row, Variant& value)
{
    const int col = sourceColumn(displayCol);
    value = SourceCellValue(col, row, true);
    // Rich text is masked by the same flags as the plain value, so a concealed cell stays
    // concealed in both forms.
    MaskConcealed(value, SourceCellFlags(col, row));
}

quint32 TFolderOp::GetCellFlags(int displayCol, int row)
{
    return SourceCellFlags(sourceColumn(displayCol), row);
}

// --- list functions -------------------------------------------------------------------------------

int TFolderOp::CalcColumnWidth(const QFont& font, int col)
{
    TDisplayReader reader(this);
    TWidthStyle style;
    style.narrowColumns = false;
    // ColumnsOp runs while the arguments are prepared, so the mode is up to date before the reader
    // fetches the first cell.
    return CalcCellsetColumnWidth(reader, col, ColumnsOp()->GetColumnCaption(col), font, style);
}

bool TFolderOp::SumColumn(int, int col, Variant& sum, IProgressTaskCallback* progress)
{
    TDisplayReader reader(this);
    TSumStyle style;
    style.task = QStringLiteral("求和");
    style.progressText = QStringLiteral("运算中");
    style.everyRow = false;
    return SumCellsetColumn(reader, col, sum, progress, style);
}

// The current column is the one the list is sorted by, given as a display column, which is what
// SumColumn expects.
bool TFolderOp::SumCurrentColumn(int unused, IProgressTaskCallback* progress, Variant& sum)
{
    return SumColumn(unused, ColumnsOp()->GetSortDisplayIndex(), sum, progress);
}

void TFolderOp::SumSelection(const QRect& range, Variant& sum)
{
    TDisplayReader reader(this);
    // Only the left column of the range is summed. A range over columns 2 to 4 and rows 5 to 9
    // passes on 2, 5 and 9; bottom() is the last row itself, not the one after it.
    SumCellsetSelection(reader, range.left(), range.top(), range.bottom(), sum);
}

// The point holds the column in x and the row in y; the integer is the cell's flags.
quint32 TFolderOp::GetCellInteger(const QPoint& cell) { return GetCellFlags(cell.x(), cell.y()); }

int TFolderOp::SortByColumns(const QList<int>& columns, bool descending, IProgressTaskCallback* progress)
{
    ColumnsOp();  // the mode decides how the rows read
    TSortSourceReader reader(this);
    TSortStyle style;
    style.intervalMs = 100;
    style.stepText = true;
    const int r = SortCellsetRows(reader, columns, descending, progress, style);
    // The views are told whatever the sort answered, since the rows may have moved.
    SyncCellViews(Controller());
    return r;
}

// Repeats the sort the column set remembers. Direction 2 sorts descending, any other value
// ascending.
int TFolderOp::Resort(IProgressTaskCallback* progress)
{
    TMutiColumnsAbleOp* columns = ColumnsOp();
    return SortByColumns(columns->GetSortColumns(), columns->GetSortDirection() == 2, progress);
}

int TFolderOp::Filter(const TCellsetFilterData& filter, IProgressTaskCallback* progress, ComPtr<IInterface>& rows)
{
    try {
        TMutiColumnsAbleOp* columns = ColumnsOp();
        // The columns must exist before GetColumns below hands their records to the new
        // collection.
        columns->EnsureColumns();
        TDisplayReader reader(this);
        ComPtr<IInterfaceList> kept = FilterCellsetRows(reader, filter.Column, filter, progress);
        // The kept rows go into a new collection with this list's column records; m_rows is not
        // replaced.
        auto list = TLIstItemCollection::CreateWithColumnRecords<TFilterCollection>(kept.get(), columns->GetColumns());
        rows = ComPtr<IInterface>(static_cast<ICollection*>(list.get()));
        return 0;
    } catch (const Exception&) {
        // rows is assigned last, so after an exception it still holds what the caller passed in.
        return E_FAIL;
    }
}
