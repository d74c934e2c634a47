#include "framework/opclass/CollectoinOp.h"

#include <cmath>
#include <vector>

#include "core/ProgressTaskScope.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "core/InterfaceList.h"
#include "framework/opclass/CellsetFunctions.h"
#include "framework/opclass/CollectionRoutines.h"
#include "framework/opclass/ListSupport.h"
#include "platform/MsgBox.h"

namespace {

ComPtr<IInterfaceList> itemsOf(IInterface* controller)
{
    auto collection = query<ICollection>(controller);
    ComPtr<IInterfaceList> items = collection ? collection->GetItems() : nullptr;
    return items ? items : NewInterfaceList();
}

QString captionOf(IInterface* item)
{
    auto element = query<IElement>(item);
    return element ? element->GetCaption() : QString();
}

}  // namespace

// --- TCollectoinOp ------------------------------------------------------------------

ComPtr<IInterfaceList> TCollectoinOp::items() { return itemsOf(Controller()); }

bool TCollectoinOp::CanDelete(QString& reason)
{
    ComPtr<IInterfaceList> list = items();
    for (int i = 0; i < list->Count(); ++i) {
        if (Supports<IDelAble>(list->Get(i))) {
            reason.clear();
            return true;
        }
    }
    reason = QStringLiteral("无可删除的数据");
    return false;
}

int TCollectoinOp::Delete(bool silent)
{
    try {
        ComPtr<IInterfaceList> list = items();
        if (!silent) {
            const QString text = Format(QStringLiteral("确认要删除这 %d 项\r\n警告:该操作不可恢复!"), {list->Count()});
            if (ListMessageBox(text, QStringLiteral("确认删除多项"), 0x34) != IDYES) return 1;
        }
        for (int i = list->Count() - 1; i >= 0; --i) {
            // Deleted items take themselves out of the list: fetch afresh.
            list = items();
            if (i >= list->Count()) continue;
            ComPtr<IInterface> item = list->Get(i);
            auto del = query<IDelAble>(item);
            if (!del) continue;
            QString reason;
            bool stop = false;
            if (del->CanDelete(reason)) {
                int r;
                try {
                    r = del->Delete(true);
                } catch (const Exception&) {
                    r = E_FAIL;
                }
                // A failed delete is not passed over in silence: the user
                // would take the list for emptied while rows remain.
                if (Failed(r)) {
                    stop = true;
                    const QString caption = captionOf(item.get());
                    reason = caption.isEmpty() ? QStringLiteral("删除失败")
                                               : Format(QStringLiteral("%s 删除失败"), {caption});
                }
            } else {
                stop = true;
            }
            if (stop) {
                if (!silent)
                    ListMessageBox(Format(QStringLiteral("删除中断:%s"), {reason}), QStringLiteral("删除提示"), 0x10);
                break;
            }
        }
        return 0;
    } catch (const Exception&) {
        return E_FAIL;
    }
}

int TCollectoinOp::GetHtml(IProgressTaskCallback* progress, QString& html)
{
    html.clear();
    TProgressTaskScope task(progress, QStringLiteral("文本"));
    TReportPacer pacer(100, false);
    ComPtr<IInterfaceList> list = items();
    const int count = list->Count();
    for (int i = 0; i < count; ++i) {
        ComPtr<IInterface> item = list->Get(i);
        if (auto doc = query<IDoc>(item)) {
            if (auto href = query<IHrefElement>(item))
                html += ElementPageLink(href.get(), href->GetCaption(), href->GetDescription());
            html += doc->GetDocumentHtml();
        }
        if (progress && pacer.due()) {
            progress->SetProgress(i + 1, count, QStringLiteral("读取"));
            if (progress->IsStopped()) {
                html = Format(QStringLiteral("中断读取,%d%%的数据%s"),
                              {int(std::floor(double(i + 1) / count * 100)), html});
                break;
            }
        }
    }
    return 0;
}

Currency TCollectoinOp::GetSum()
{
    // The total of a long list (its last rows just read, shown in the status
    // bar) takes longer than a person waits for the window: the window takes
    // its events as the rows are held and as they are added up.
    ComPtr<IInterfaceList> list = items();
    // The first look answers: the total follows the step that read the
    // last rows, in the same turn of the event loop.
    TReportPacer pacer(kAnswerIntervalMs, false, true, true);
    std::vector<ComPtr<IInterface>> rows;
    // Letting go of a million rows takes a while too.
    auto letGo = [&rows, &pacer] {
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i] = nullptr;
            if ((i & 15) == 15) pacer.due();
        }
        rows.clear();
    };
    // Each row held is a trip to the row (a million of them take longer
    // than the window may wait). Should the window's events change the
    // list meanwhile (a sort, a new read), the rows are held anew as they
    // stand; once all are held, they are added up as they stood then,
    // whatever the list does meanwhile.
    for (bool held = false; !held;) {
        letGo();
        const quint64 revision = list->Revision();
        const int count = list->Count();
        rows.reserve(size_t(count));
        held = true;
        for (int i = 0; i < count; ++i) {
            rows.push_back(list->Get(i));
            if ((i & 15) == 15) {
                pacer.due();
                if (list->Revision() != revision) {
                    held = false;
                    break;
                }
            }
        }
    }
    Currency sum;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (auto s = query<ISumAble>(rows[i])) sum += s->GetSum();
        // The clock is asked now and then: a row takes a tenth of a microsecond.
        if ((i & 15) == 15) pacer.due();
    }
    letGo();
    return sum;
}

int TCollectoinOp::FilterByText(const QString& text, ComPtr<IInterface>& result, IProgressTaskCallback* progress)
{
    ComPtr<IInterfaceList> found = NewInterfaceList();
    result = found;
    // A list that could not be read finds nothing, and says so: no hits
    // are taken for all the list holds.
    if (const int code = SynchronizeIfNeeded(Controller(), progress); Failed(code)) return code;
    // Cut at every single blank: two blanks in a row give an empty word,
    // which stays (and which every element matches).
    const QStringList words = text.trimmed().split(QLatin1Char(' '));
    ComPtr<IInterfaceList> list = items();
    for (int i = 0; i < list->Count(); ++i) {
        ComPtr<IInterface> item = list->Get(i);
        auto filter = query<IFilterObject>(item);
        if (!filter) continue;
        bool all = true;
        for (const QString& word : words) {
            if (!filter->MatchesFilter(word)) {
                all = false;
                break;
            }
        }
        if (all) found->Add(item.get());
    }
    return 0;
}

int TCollectoinOp::FilterByState(const TGUID& state, ComPtr<IInterface>& result, IProgressTaskCallback* progress)
{
    ComPtr<IInterfaceList> found = NewInterfaceList();
    result = found;
    SynchronizeIfNeeded(Controller(), progress);
    ComPtr<IInterfaceList> list = items();
    for (int i = 0; i < list->Count(); ++i) {
        ComPtr<IInterface> item = list->Get(i);
        auto filter = query<IFilterObject>(item);
        if (filter && filter->MatchesGUIDFilter(state)) found->Add(item.get());
    }
    return 0;
}

int TCollectoinOp::FindByID(const TGUID& id, ComPtr<IInterface>& result)
{
    SynchronizeIfNeeded(Controller(), nullptr);
    return GetItemByID(id, result);
}

int TCollectoinOp::GetItemByID(const TGUID& id, ComPtr<IInterface>& result)
{
    ComPtr<IUniqueObject> item;
    ::FindByID(id, items().get(), item);
    result = ComPtr<IInterface>(item.get());
    return item ? 0 : 1;
}

// --- TLIstItemCollectionOP ---------------------------------------------------------------

QString TLIstItemCollectionOP::GetCaption()
{
    auto element = query<IElement>(Controller());
    return element ? element->GetCaption() : QString();
}

ComPtr<IInterfaceList> TLIstItemCollectionOP::GetItems() { return itemsOf(Controller()); }

ComPtr<IPriorityListItem> TLIstItemCollectionOP::header()
{
    ComPtr<IInterfaceList> list = GetItems();
    for (int i = 0; i < list->Count(); ++i)
        if (auto row = query<IPriorityListItem>(list->Get(i))) return row;
    return nullptr;
}

int TLIstItemCollectionOP::GetColumnCount()
{
    auto h = header();
    return h ? h->GetColumnCount() : 0;
}

QString TLIstItemCollectionOP::GetColumnCaption(int col)
{
    auto h = header();
    return h ? h->GetColumnCaption(col) : QStringLiteral("未知");
}

int TLIstItemCollectionOP::GetColumnOption(int col)
{
    auto h = header();
    return h ? h->GetColumnOption(col) : 0;
}

void TLIstItemCollectionOP::cellValue(int col, int row, Variant& value, bool rich)
{
    ComPtr<IInterfaceList> list = GetItems();
    if (row < 0 || row >= list->Count()) return;
    ComPtr<IInterface> item = list->Get(row);
    if (rich) {
        if (auto r = query<IRichListItem>(item)) return void(value = r->GetColumnTitle(col));
    } else if (auto r = query<IPriorityListItem>(item)) {
        return void(value = r->GetColumnValue(col));
    }
    if (auto folder = query<IFolder>(item)) {
        value = folder->GetColumnValue(col);
    } else {
        value = Variant(QStringLiteral("未知"));
    }
}

void TLIstItemCollectionOP::GetCellValue(int col, int row, Variant& value) { cellValue(col, row, value, false); }

void TLIstItemCollectionOP::GetRichCellValue(int col, int row, Variant& value) { cellValue(col, row, value, true); }

quint32 TLIstItemCollectionOP::GetCellFlags(int col, int row)
{
    ComPtr<IInterfaceList> list = GetItems();
    if (row < 0 || row >= list->Count()) return 0;
    auto r = query<IPriorityListItem>(list->Get(row));
    return r ? r->GetColumnFlags(col) : CellFlags::MultiLine;
}

void TLIstItemCollectionOP::ReadRowValues(int row, std::span<const int> cols, Variant* values, quint32* flags)
{
    for (size_t k = 0; k < cols.size(); ++k) {
        values[k] = Variant();
        if (flags) flags[k] = 0;
    }
    ComPtr<IInterfaceList> list = GetItems();
    if (row < 0 || row >= list->Count()) return;
    ComPtr<IPriorityListItem> item = query<IPriorityListItem>(list->Get(row));
    for (size_t k = 0; k < cols.size(); ++k) {
        if (!item) {
            // Its flags say text, with nothing concealed.
            cellValue(cols[k], row, values[k], false);
            if (flags) flags[k] = CellFlags::MultiLine;
            continue;
        }
        values[k] = item->GetColumnValue(cols[k]);
        const quint32 f = item->GetColumnFlags(cols[k]);
        MaskConcealed(values[k], f);
        if (flags) flags[k] = f;
    }
}

ComPtr<ISynchronizationAble> TLIstItemCollectionOP::GetSynchronization()
{
    return query<ISynchronizationAble>(Controller());
}

// --- TChildFolderCollectionOP -------------------------------------------------------------

QString TChildFolderCollectionOP::GetCaption()
{
    auto element = query<IElement>(Controller());
    return element ? element->GetCaption() : QString();
}

ComPtr<IInterfaceList> TChildFolderCollectionOP::GetItems() { return itemsOf(Controller()); }

ComPtr<IFolder> TChildFolderCollectionOP::header()
{
    ComPtr<IInterfaceList> list = GetItems();
    for (int i = 0; i < list->Count(); ++i)
        if (auto folder = query<IFolder>(list->Get(i))) return folder;
    return nullptr;
}

int TChildFolderCollectionOP::GetColumnCount()
{
    auto h = header();
    return h ? h->GetColumnCount() : 0;
}

QString TChildFolderCollectionOP::GetColumnCaption(int col)
{
    auto h = header();
    return h ? h->GetColumnCaption(col) : QStringLiteral("未知");
}

int TChildFolderCollectionOP::GetColumnOption(int col)
{
    auto h = header();
    return h ? h->GetColumnImageIndex(col) : 0;
}

void TChildFolderCollectionOP::GetCellValue(int col, int row, Variant& value)
{
    ComPtr<IInterfaceList> list = GetItems();
    if (row < 0 || row >= list->Count()) return;
    auto folder = query<IFolder>(list->Get(row));
    value = folder ? folder->GetColumnValue(col) : Variant(QStringLiteral("未知"));
}

void TChildFolderCollectionOP::GetRichCellValue(int, int, Variant& value) { value = Variant(QString()); }

ComPtr<ISynchronizationAble> TChildFolderCollectionOP::GetSynchronization()
{
    return query<ISynchronizationAble>(Controller());
}
