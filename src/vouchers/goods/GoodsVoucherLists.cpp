/*
 * Composes the SQL that lists and counts goods vouchers, and builds the set of folders a manager
 * offers. One list class serves every folder: its folder value picks the caption, the dates and
 * the Where clause, and rooms() narrows the statements to the logged-in user's store rooms. The
 * account book, and the period, counterpart or host where the folder needs one, have to be set
 * before the SQL is asked for, because the text is put together from them at that moment. The
 * manager refills its folders in BuildCollections, and keeps one search list while making a new
 * list for each host.
 */
#include "vouchers/goods/GoodsVoucherLists.h"

#include "core/DateRanges.h"
#include "core/Format.h"
#include "data/ColumnValues.h"
#include "interfaces/Operations.h"
#include "interfaces/Program.h"
#include "product/ZelvoAccount.h"
#include "interfaces/KindCatalogue.h"

namespace {

// The listed statuses: posted, red-reversed source and copy, rechecked.
const QString kListed = QStringLiteral("status in (0,-3,-4,1)");
// Newest date first, with the time of establishing to order vouchers of one day. It carries the
// closing semicolon, so it has to stay the last piece of the statement.
const QString kGoodsOrder = QStringLiteral(" order by VrDate desc ,EstablishTime desc;");

// Folders without a prefix here give an empty string. GetCaption answers for those itself and uses
// this only in its default case.
QString prefixOf(TGoodsFolder f)
{
    switch (f) {
    case TGoodsFolder::Today: return QStringLiteral("本日");
    case TGoodsFolder::ThisWeek: return QStringLiteral("本周");
    case TGoodsFolder::ThisMonth: return QStringLiteral("本月");
    case TGoodsFolder::PriorMonth: return QStringLiteral("上月");
    case TGoodsFolder::ThisYear: return QStringLiteral("本年");
    case TGoodsFolder::PriorYear: return QStringLiteral("去年");
    case TGoodsFolder::All: return QStringLiteral("所有");
    case TGoodsFolder::NoPeriod: return QStringLiteral("本期待结的");
    default: return {};
    }
}

// This relies on the enum order: Today to PriorYear have to stay next to each other, with nothing
// but date folders between them.
bool isGoodsDateFolder(TGoodsFolder f) { return f >= TGoodsFolder::Today && f <= TGoodsFolder::PriorYear; }

// A folder's fixed ID: the kind's GUID with the folder's number in its last
// byte, so the same folder of the same kind has the same path every time.
TGUID goodsFolderID(const TGoodsVoucherKind* k, TGoodsFolder f)
{
    // An ID the kind lists for a folder wins over both the catalogue's drafts ID and the computed
    // one.
    for (const auto& [folder, id] : k->FolderIDs)
        if (folder == int(f)) return id;
    // The drafts list the navigator's drafts node holds is the catalogue's.
    if (const TKindRow* row = FindKindRow(k->KindIID); f == TGoodsFolder::Drafts && row && !row->DraftsFolder.isNull())
        return row->DraftsFolder;
    // The two characters replaced are the last two hex digits, with one closing character after
    // them. ThisWeek is 2 in the enum, so its ID ends in A2; Period is 9 and ends in A9.
    // Reordering the enum would therefore change the paths of existing folders.
    QString text = k->KindIID.toString();
    text.replace(text.size() - 3, 2, QStringLiteral("%1").arg(0xA0 + int(f), 2, 16, QLatin1Char('0')).toUpper());
    return TGUID::fromString(text).value_or(TGUID::create());
}

}  // namespace

TGoodsVoucherList::TGoodsVoucherList(const TGoodsVoucherKind* kind, TGoodsFolder folder) : m_kind(kind), m_folder(folder)
{
    // Several search or host lists of one kind can exist side by side, so each gets an ID of its
    // own instead of the fixed one.
    if (folder != TGoodsFolder::Search && folder != TGoodsFolder::Host) SetID(goodsFolderID(kind, folder));
    else SetID(TGUID::create());
}

void TGoodsVoucherList::SetPeriod(const ComPtr<IPeriodElement>& period)
{
    // The constructor gives every Period folder of a kind the same fixed ID. Taking over the
    // period's ID tells the folders of different closings apart; a null period leaves the fixed ID
    // in place.
    m_period = period;
    if (period) SetID(period->GetID());
}

void TGoodsVoucherList::SetOrgan(const ComPtr<IOrganElement>& organ) { m_organ = organ; }

// Dates count from the book's business date, or from the system date when there is no book.
// Folders that are not date folders get a default range.
TDateRange TGoodsVoucherList::Range()
{
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    const TDateTime d = DateOf(book ? book->GetBusinessDate() : Date());
    int y = 0, m = 0, day = 0;
    DecodeDate(d, y, m, day);
    switch (m_folder) {
    case TGoodsFolder::Today: return GetDayRange(d);
    case TGoodsFolder::ThisWeek: return GetWeekRange(d);
    case TGoodsFolder::ThisMonth: return GetMonthRange(d);
    // January has no earlier month in its own year: a business date in January 2024 gives December
    // 2023, and one in March 2024 gives February 2024.
    case TGoodsFolder::PriorMonth: return GetMonthRange(m == 1 ? EncodeDate(y - 1, 12, 1) : EncodeDate(y, m - 1, 1));
    case TGoodsFolder::ThisYear: return GetYearRange(d);
    case TGoodsFolder::PriorYear: return GetYearRange(EncodeDate(y - 1, 1, 1));
    default: return {};
    }
}

QString TGoodsVoucherList::GetCaption()
{
    switch (m_folder) {
    case TGoodsFolder::Drafts: return m_kind->DraftsCaption;
    case TGoodsFolder::Search:
    case TGoodsFolder::Host: return {};
    case TGoodsFolder::Period: return (m_period ? m_period->GetMonthCaption() : QString()) + m_kind->TypeCaption;
    case TGoodsFolder::Provider:
    case TGoodsFolder::OrganSales:
        return m_organ ? Format(QStringLiteral("%s %s"), {m_organ->GetCaption(), m_kind->TypeCaption}) : m_kind->TypeCaption;
    default: return prefixOf(m_folder) + m_kind->TypeCaption;
    }
}

QString TGoodsVoucherList::GetDescription()
{
    if (m_folder == TGoodsFolder::Drafts) return m_kind->DraftsDescription;
    if (m_folder == TGoodsFolder::Host) return {};
    if (isGoodsDateFolder(m_folder)) {
        const TDateRange r = Range();
        return Format(QStringLiteral("From %s To %s"), {DateToStr(r.Begin), DateToStr(r.End)});
    }
    return GetCaption();
}

QString TGoodsVoucherList::GetHref()
{
    // A counterpart folder is addressed below the counterpart when the kind names a view for it
    // and the counterpart has an address of its own. Otherwise it falls through to the kind's path
    // with the folder ID.
    const bool organs = m_folder == TGoodsFolder::Provider || m_folder == TGoodsFolder::OrganSales;
    if (organs && !m_kind->OrganFolderView.isEmpty())
        if (ComPtr<IHrefElement> href = query<IHrefElement>(m_organ))
            return Format(QStringLiteral("%s.folders.%s"), {href->GetHref(), m_kind->OrganFolderView});
    return Format(QStringLiteral("%s.folders[%s]"), {m_kind->KindIID.toString(), GetID().toString()});
}

QString TGoodsVoucherList::GetIconURL()
{
    IProgram* program = Program();
    return Format(m_folder == TGoodsFolder::Drafts ? QStringLiteral("res://%s/FOLDER_Draft.BMP")
                                                   : QStringLiteral("res://%s/FOLDER.BMP"),
                  {program ? program->GetResourceLibName() : QString()});
}

// Gives one condition that the callers join with "and". Each early return is still a complete
// condition, so the statements need no special case for a kind without rooms or for a missing
// user.
QString TGoodsVoucherList::rooms()
{
    // A kind kept in no store room is not limited by the user's rooms.
    if (m_kind->StoreRoomColumn.isEmpty()) return QStringLiteral("(1=1)");
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    ComPtr<IZelvoAccountElement> user = book ? query<IZelvoAccountElement>(book->GetCurrentUser()) : nullptr;
    // Nobody logged in sees nothing rather than everything.
    if (!user) return QStringLiteral("(1=0)");
    // A voucher of two rooms is the user's when either room is.
    QStringList columns{m_kind->StoreRoomColumn};
    if (!m_kind->ReceivingRoomColumn.isEmpty()) columns << m_kind->ReceivingRoomColumn;
    return user->GetStoreRoomFilter(columns);
}

QString TGoodsVoucherList::NewRowsSelectList()
{
    // The maker captures the kind pointer and not the list, so it does not depend on this list
    // still being there when a row is opened later.
    const TGoodsVoucherKind* kind = m_kind;
    return NewListRows(m_kind,
                       [kind] { return ComPtr<TDBVoucher>(kind->NewRow ? kind->NewRow() : new TGoodsVoucher(kind)); });
}

// Every folder's condition and the user's store rooms.
QString TGoodsVoucherList::GetListSQL()
{
    // Without a book or a connection there is nothing to quote values with, so the statement stays
    // empty.
    ComPtr<ISqlDataConn> c = GetAccountBook() ? GetAccountBook()->GetDataConn() : nullptr;
    if (!c) return {};
    // This call does more than return text: it also starts the new row source, so it belongs to
    // composing a statement for a read and should run once for each.
    const QString select = NewRowsSelectList();
    QString where;
    switch (m_folder) {
    case TGoodsFolder::Drafts: where = QStringLiteral("(status=-1) and ") + rooms(); break;
    case TGoodsFolder::All: where = "(" + kListed + ") and " + rooms(); break;
    case TGoodsFolder::NoPeriod: where = "(" + kListed + ") and " + rooms() + " and (PeriodIID is NULL)"; break;
    case TGoodsFolder::Period:
        where = "(" + kListed + ") and " + rooms() + " and (PeriodIID=" + c->GuidToSQL(m_period ? m_period->GetID() : TGUID()) + ")";
        break;
    case TGoodsFolder::Provider:
    case TGoodsFolder::OrganSales:
        where = "(" + kListed + ") and (" + m_kind->OrganColumn + "=" +
                c->GuidToSQL(m_organ ? m_organ->GetID() : TGUID()) + ") and " + rooms();
        break;
    // Every status: a host's history shows its voided vouchers too.
    case TGoodsFolder::Host: where = "(" + m_kind->HostColumn + "=" + c->GuidToSQL(m_host) + ") and " + rooms(); break;
    // A search has no status condition, so drafts and voided vouchers are found too. For the text
    // 12, an exact search compares SN with '12' and a fuzzy one uses like '%12%'; the percent
    // signs are added before quoting so that they end up inside the literal.
    case TGoodsFolder::Search:
        where = "(SN" + (m_fuzzy ? " like " + c->StrToSQL("%" + m_search + "%") : "=" + c->StrToSQL(m_search)) + ") and " +
                rooms();
        break;
    // The date folders end here. VrDate is the voucher's own date, not the time it was entered.
    default: {
        const TDateRange r = Range();
        where = "(" + kListed + ") and (" + c->BetweenSQL(QStringLiteral("VrDate"), r.Begin, r.End) + ") and " + rooms();
    }
    }
    // Only the sales folder may read from another source, and only when the kind names one. The
    // same select list and conditions are applied to it, so that source has to offer the same
    // columns.
    const QString source =
        m_folder == TGoodsFolder::OrganSales && !m_kind->SalesSource.isEmpty() ? m_kind->SalesSource : m_kind->Table;
    return "select " + select + " From " + source + " Where " + where + kGoodsOrder;
}

QString TGoodsVoucherList::GetListCountSQL()
{
    ComPtr<ISqlDataConn> c = GetAccountBook() ? GetAccountBook()->GetDataConn() : nullptr;
    if (!c) return {};
    QString where;
    switch (m_folder) {
    // Search and host lists have no count statement; the caller gets an empty string.
    case TGoodsFolder::Search:
    case TGoodsFolder::Host: return {};
    case TGoodsFolder::Drafts: where = QStringLiteral("(status=-1)"); break;
    case TGoodsFolder::All:
    case TGoodsFolder::Provider:
    case TGoodsFolder::OrganSales: where = "(" + kListed + ")"; break;
    case TGoodsFolder::NoPeriod: where = "(" + kListed + ") and (PeriodIID is NULL)"; break;
    case TGoodsFolder::Period:
        where = "(" + kListed + ") and (PeriodIID=" + c->GuidToSQL(m_period ? m_period->GetID() : TGUID()) + ")";
        break;
    default: {
        const TDateRange r = Range();
        where = "(" + kListed + ") and (" + c->BetweenSQL(QStringLiteral("VrDate"), r.Begin, r.End) + ")";
    }
    }
    // The count is of the vouchers the list shows: the user's store rooms.
    return "select Count(1) From " + m_kind->Table + " Where " + where + " and " + rooms() + ";";
}

// Binding the book here matters because FindItem reads the voucher straight afterwards, and
// NewItem hands it out as it is.
ComPtr<TGoodsVoucher> TGoodsVoucherList::newRow()
{
    ComPtr<TGoodsVoucher> v(m_kind->NewRow ? m_kind->NewRow() : new TGoodsVoucher(m_kind));
    v->SetAccountBook(GetAccountBook().get());
    return v;
}

ComPtr<IInterface> TGoodsVoucherList::ItemFromRow(const QList<Variant>& row)
{
    return ListRowFromRead(row);
}

// Looks first for a voucher already opened from a listed row, so that the caller gets that object
// and not a second copy. Otherwise a blank voucher is given the ID and read with Synchronize(0);
// any result but 0 means it could not be read and gives null.
ComPtr<IInterface> TGoodsVoucherList::FindItem(const TGUID& id)
{
    if (ComPtr<IInterface> listed = OpenListedVoucher(id)) return listed;
    if (id.isNull()) return nullptr;
    ComPtr<TGoodsVoucher> v = newRow();
    v->SetID(id);
    if (v->GetSynchronization()->Synchronize(0, nullptr) != 0) return nullptr;
    return ComPtr<IInterface>(static_cast<IVoucherElement*>(v.get()));
}

ComPtr<IInterface> TGoodsVoucherList::NewItem()
{
    // The temporary from newRow() lives until the end of the full expression, so the returned
    // pointer holds its own reference before the temporary lets go.
    return ComPtr<IInterface>(static_cast<IVoucherElement*>(newRow().get()));
}

// --- manager -----------------------------------------------------------------------------------

TGoodsVoucherManager::TGoodsVoucherManager(const TGoodsVoucherKind* kind) : m_kind(kind) { SetID(kind->KindIID); }

ComPtr<ISrchSqlCollection> TGoodsVoucherManager::GetSearchCollection()
{
    // Made on first use and then shared, so a search text or fuzzy setting stays on it until the
    // next caller sets another.
    if (!m_search) {
        m_search = new TGoodsVoucherList(m_kind, TGoodsFolder::Search);
        m_search->SetAccountBook(GetAccountBook().get());
    }
    return ComPtr<ISrchSqlCollection>(static_cast<ISrchSqlCollection*>(m_search.get()));
}

ComPtr<TGoodsVoucherList> TGoodsVoucherManager::SearchByHost(const TGUID& host)
{
    ComPtr<TGoodsVoucherList> list(new TGoodsVoucherList(m_kind, TGoodsFolder::Host));
    list->SetHost(host);
    list->SetAccountBook(GetAccountBook().get());
    return list;
}

int TGoodsVoucherManager::BuildCollections()
{
    IInterfaceList* lists = PeriodLists();
    // The folders are built afresh on each call, so a closing made since the last call shows up
    // here.
    lists->Clear();
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    auto add = [&](TGoodsFolder f, const ComPtr<IPeriodElement>& period = nullptr) {
        ComPtr<TGoodsVoucherList> l(new TGoodsVoucherList(m_kind, f));
        if (period) l->SetPeriod(period);
        l->SetAccountBook(book.get());
        // The list reaches the collection interface by two routes, through TDBVoucherCollection
        // and through ISrchSqlCollection. The inner cast picks the first; without it the
        // conversion would be ambiguous.
        lists->Add(static_cast<ISqlCollection*>(static_cast<TDBVoucherCollection*>(l.get())));
    };
    // A kind with its own folder list gets exactly those, in that order, and none of the standard
    // set. The entries are enum numbers.
    if (!m_kind->Folders.isEmpty()) {
        for (int f : m_kind->Folders) add(TGoodsFolder(f));
        return 0;
    }
    add(TGoodsFolder::Drafts);
    add(TGoodsFolder::Today);
    ComPtr<IZelvoAccountBookElement> zbook = query<IZelvoAccountBookElement>(book);
    ComPtr<IPeriodElement> period = zbook ? zbook->GetLastPeriod() : nullptr;
    if (period) {
        add(TGoodsFolder::NoPeriod);
        // Walks back from the last period and stops at the kind's limit or at the first period.
        // With a limit of 3 and two periods in the book, two folders are added.
        for (int i = 0; i < m_kind->PeriodFolders && period; ++i, period = period->GetPriorPeriod())
            add(TGoodsFolder::Period, period);
    } else {
        add(TGoodsFolder::ThisWeek);
        add(TGoodsFolder::ThisMonth);
        add(TGoodsFolder::PriorMonth);
    }
    add(TGoodsFolder::ThisYear);
    add(TGoodsFolder::PriorYear);
    add(TGoodsFolder::All);
    return 0;
}
