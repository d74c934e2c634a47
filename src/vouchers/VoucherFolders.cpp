/*
 * Builds the lists of a voucher kind and their SQL from one TVoucherFolderSet, which the manager,
 * its folders and the search hold by plain pointer, so it must outlive them. BuildCollections
 * chooses the folders, and a folder's kind then decides its ID, caption and condition. The list
 * and count statements share where(), so both cover the same rows. The search reuses the folder's
 * row handling but writes its own condition, without the status filter.
 */
#include "vouchers/VoucherFolders.h"

#include "core/DateRanges.h"
#include "core/Format.h"
#include "framework/opclass/CollectoinOp.h"
#include "interfaces/DataInterfaces.h"

namespace {

// The statuses every folder shows: posted, red-reversed source, red copy,
// rechecked. Drafts and void vouchers are found by number only.
const QString kShown = QStringLiteral("status in (0,-3,-4,1)");
const QString kOrder = QStringLiteral(" order by VrDate desc ,EstablishTime desc;");

// A Period folder has no fixed ID and gets a null one here; the constructor takes the ID of its
// period instead.
TGUID folderID(const TVoucherFolderSet* s, TVoucherFolderKind k)
{
    using K = TVoucherFolderKind;
    switch (k) {
    case K::Today: return s->Today;
    case K::ThisWeek: return s->ThisWeek;
    case K::ThisMonth: return s->ThisMonth;
    case K::PriorMonth: return s->PriorMonth;
    case K::ThisYear: return s->ThisYear;
    case K::PriorYear: return s->PriorYear;
    case K::All: return s->All;
    case K::NoPeriod: return s->NoPeriod;
    case K::Period: break;
    }
    return {};
}

// Relies on the order of the enum: the date kinds stand first and PriorYear is the last of them,
// so a new date kind must go before it.
bool isDateFolder(TVoucherFolderKind k) { return k <= TVoucherFolderKind::PriorYear; }

}  // namespace

TDateTime MoveMonths(TDateTime date, int months)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    // Months are counted in one number so that years carry: January 2024 moved by -1 is 2024 * 12
    // + 0 - 1 = 24287, which splits into year 2023 and remainder 11, December.
    int index = y * 12 + (m - 1) + months;
    y = index / 12;
    m = index % 12 + 1;
    // The day steps down until the date exists: 31 March 2023 moved back one month tries 31, 30
    // and 29 February, then settles on the 28th.
    TDateTime out;
    while (!TryEncodeDate(y, m, d, out)) --d;
    return out;
}

TVoucherFolder::TVoucherFolder(const TVoucherFolderSet* set, TVoucherFolderKind kind, ComPtr<IPeriodElement> period)
    : m_set(set), m_kind(kind), m_period(std::move(period))
{
    SetID(kind == TVoucherFolderKind::Period && m_period ? m_period->GetID() : folderID(set, kind));
    if (set->SortColumn >= 0) ListItemOp()->SetDefaultSort(set->SortColumn, 2);
}

QString TVoucherFolder::GetCaption()
{
    using K = TVoucherFolderKind;
    // Indexed by the enum's value, so the entries must keep its order; the empty one is Period's,
    // whose caption comes from the month itself.
    static const char* const prefixes[] = {"本日", "本周", "本月", "上月", "本年", "去年", "所有", "", "本期待结的"};
    QString prefix = QString::fromUtf8(prefixes[int(m_kind)]);
    if (m_kind == K::Period) prefix = m_period ? m_period->GetMonthCaption() : QString();
    return prefix + m_set->Kind->TypeCaption;
}

QString TVoucherFolder::GetDescription()
{
    // The other folders have no date range to tell, so the caption serves.
    if (!isDateFolder(m_kind)) return GetCaption();
    const TDateRange r = CalcDateRange();
    return Format(QStringLiteral("From %s To %s"),
                  {FormatDateTime(QStringLiteral("yyyy-mm-dd"), r.Begin), FormatDateTime(QStringLiteral("yyyy-mm-dd"), r.End)});
}

QString TVoucherFolder::GetHref()
{
    return Format(QStringLiteral("%s.folders[%s]"), {m_set->Kind->KindIID.toString(), GetID().toString()});
}

TDateRange FolderDateRange(TVoucherFolderKind kind, TDateTime d)
{
    using K = TVoucherFolderKind;
    switch (kind) {
    case K::Today: return GetDayRange(d);
    case K::ThisWeek: return GetWeekRange(d);
    case K::ThisMonth: return GetMonthRange(d);
    // MoveMonths keeps to the target month, so 31 March falls in February and does not spill back
    // into March. The same holds for PriorYear: 29 February 2024 becomes 28 February 2023.
    case K::PriorMonth: return GetMonthRange(MoveMonths(d, -1));
    case K::ThisYear: return GetYearRange(d);
    case K::PriorYear: return GetYearRange(MoveMonths(d, -12));
    default: return {};
    }
}

TDateRange TVoucherFolder::CalcDateRange()
{
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    // Worked out anew at each call, so a folder kept open follows the business date; without a
    // book it falls back to Date().
    return FolderDateRange(m_kind, book ? book->GetBusinessDate() : Date());
}

QString TVoucherFolder::where()
{
    using K = TVoucherFolderKind;
    if (isDateFolder(m_kind)) {
        const TDateRange r = CalcDateRange();
        return QStringLiteral("((%1) and (%2) )").arg(kShown, BetweenSQL(m_set->DateColumn, r.Begin, r.End));
    }
    if (m_kind == K::Period)
        return QStringLiteral("(%1 and (PeriodIID=%2))").arg(kShown, GuidToSQL(m_period ? m_period->GetID() : TGUID()));
    if (m_kind == K::NoPeriod) return QStringLiteral("(%1 and (PeriodIID is NULL))").arg(kShown);
    return QStringLiteral("(%1)").arg(kShown);
}

QString TVoucherFolder::GetListSQL()
{
    // NewRowsSelectList also sets up the source of the coming rows, so this text belongs to the
    // read that follows it. The count statement makes no rows and goes without.
    return QStringLiteral("select ") + NewRowsSelectList() + QStringLiteral(" From ") + m_set->Kind->Table +
           QStringLiteral(" Where ") + where() + kOrder;
}

QString TVoucherFolder::GetListCountSQL()
{
    return QStringLiteral("select Count(1) From ") + m_set->Kind->Table + QStringLiteral(" Where ") + where() +
           QStringLiteral(";");
}

QString TVoucherFolder::NewRowsSelectList(bool searchRows)
{
    // A kind that sets no NewSearchRow has its search rows made by NewRow.
    return NewListRows(m_set->Kind, searchRows && m_set->NewSearchRow ? m_set->NewSearchRow : m_set->NewRow);
}

ComPtr<IInterface> TVoucherFolder::ItemFromRow(const QList<Variant>& row) { return ListRowFromRead(row); }

ComPtr<IInterface> TVoucherFolder::FindItem(const TGUID& id)
{
    // A voucher the list already holds is used first; only an unlisted one is read into a new row
    // by its ID.
    if (ComPtr<IInterface> listed = OpenListedVoucher(id)) return listed;
    if (id.isNull()) return nullptr;
    ComPtr<TDBVoucher> v = m_set->NewRow();
    v->SetAccountBook(GetAccountBook().get());
    v->SetID(id);
    // Any result but 0 gives null, S_FALSE for a missing record included; the row is first
    // detached from the book it was bound to for the read.
    if (v->GetSynchronization()->Synchronize(0, nullptr) != 0) {
        v->SetAccountBook(nullptr);
        return nullptr;
    }
    return ComPtr<IInterface>(v->Identity());
}

ComPtr<IInterface> TVoucherFolder::NewItem()
{
    // The new voucher is bound to the book, but this method gives it no ID and does not add it to
    // the list.
    ComPtr<TDBVoucher> v = m_set->NewRow();
    v->SetAccountBook(GetAccountBook().get());
    return ComPtr<IInterface>(v->Identity());
}

TVoucherSearchList::TVoucherSearchList(const TVoucherFolderSet* set) : Implements(set, TVoucherFolderKind::All)
{
    // The base constructor gave it the ID of the All folder; a new one keeps the two lists apart.
    SetID(TGUID::create());
}

QString TVoucherSearchList::GetListSQL()
{
    // The connection does the quoting, so without one there is no statement. A fuzzy search for 12
    // looks for the pattern %12%, an exact one for 12 itself.
    ComPtr<ISqlDataConn> c = GetConnection();
    if (!c) return {};
    // The text is a literal; a fuzzy text's own % and _ stay wildcards.
    const QString condition = m_fuzzy ? QStringLiteral("SN like ") + c->StrToSQL(QLatin1Char('%') + m_text + QLatin1Char('%'))
                                      : QStringLiteral("SN=") + c->StrToSQL(m_text);
    return QStringLiteral("select ") + NewRowsSelectList(true) + QStringLiteral(" From ") + m_set->Kind->Table +
           QStringLiteral(" Where (") + condition + QStringLiteral(")  order by VrDate desc ,EstablishTime desc;");
}

TVoucherFolderManager::TVoucherFolderManager(const TVoucherFolderSet* set) : m_set(set) { SetID(set->Kind->KindIID); }

ComPtr<ISrchSqlCollection> TVoucherFolderManager::GetSearchCollection()
{
    // Made at the first request and then kept, so later callers get the same list with the search
    // text last set.
    if (!m_search) {
        m_search = new TVoucherSearchList(m_set);
        m_search->SetAccountBook(GetAccountBook().get());
    }
    return ComPtr<ISrchSqlCollection>(static_cast<ISrchSqlCollection*>(m_search.get()));
}

void TVoucherFolderManager::add(TVoucherFolderKind kind, ComPtr<IPeriodElement> period)
{
    // A null ID means the kind has no such folder, so it is left out silently. Period passes
    // because its ID comes from the period.
    if (kind != TVoucherFolderKind::Period && folderID(m_set, kind).isNull()) return;
    ComPtr<TVoucherFolder> f(new TVoucherFolder(m_set, kind, std::move(period)));
    f->SetAccountBook(GetAccountBook().get());
    PeriodLists()->Add(f->Identity());
}

int TVoucherFolderManager::BuildCollections()
{
    using K = TVoucherFolderKind;
    // Old folders are detached from the book before the list lets them go, since a reference held
    // elsewhere can keep one alive.
    for (int i = 0; i < PeriodLists()->Count(); ++i)
        if (ComPtr<IAccountBookSyntax> s = query<IAccountBookSyntax>(PeriodLists()->Get(i))) s->SetAccountBook(nullptr);
    PeriodLists()->Clear();
    if (!m_set->Folders.isEmpty()) {
        for (K kind : m_set->Folders) add(kind);
        return 0;
    }
    add(K::Today);
    ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(GetAccountBook());
    ComPtr<IPeriodElement> period = book ? book->GetLastPeriod() : nullptr;
    if (period) {
        add(K::NoPeriod);
        // Walks back from the last closed month and stops early when no prior one exists: two
        // closed months give two folders, five give three.
        for (int n = 0; n < 3 && period; ++n) {
            ComPtr<IPeriodElement> prior = period->GetPriorPeriod();
            add(K::Period, period);
            period = prior;
        }
    } else {
        add(K::ThisWeek);
        add(K::ThisMonth);
        add(K::PriorMonth);
    }
    add(K::ThisYear);
    add(K::PriorYear);
    add(K::All);
    return 0;
}
