// The product services of the account book: closed months with the
// month-end closing and reopening, the replies and send log of vouchers,
// and the stock-journal statements.

#include "interfaces/Program.h"
#include "core/Format.h"
#include "platform/MsgBox.h"
#include "product/Periods.h"
#include "product/ReplyLog.h"
#include "product/StockJournal.h"
#include "product/ZelvoAccountBook.h"
#include "interfaces/UserRights.h"

namespace {
// Held inside a function so that it exists by the first use, even when a registration runs during
// static initialisation. It starts empty, and ClosePeriod tests for that.
TPeriodCloseWizardMaker& wizardMaker()
{
    static TPeriodCloseWizardMaker maker;
    return maker;
}

TGUID guidOf(const Variant& value)
{
    // Null, empty and unreadable values all become the null GUID, which the period look-ups use
    // for "none".
    if (value.isNull() || value.isEmpty()) return {};
    try {
        return StringToGUID(value.toString());
    } catch (const Exception&) {
        return {};
    }
}

int tell(const QString& text, const QString& caption, unsigned flags)
{
    IProgram* program = Program();
    // Without a program nobody can be asked, and IDCANCEL makes a confirmation count as declined.
    return program ? program->MessageBox(text, caption, flags) : IDCANCEL;
}
}  // namespace

// A later registration replaces the earlier maker.
void RegisterPeriodCloseWizard(TPeriodCloseWizardMaker maker) { wizardMaker() = std::move(maker); }
const TPeriodCloseWizardMaker& PeriodCloseWizard() { return wizardMaker(); }

// --- closed months -------------------------------------------------------------------------

bool TZelvoAccountBookElement::IsDateClosed(TDateTime date)
{
    // Without a connection the month counts as closed, as it does after a failed read below: in
    // doubt the answer is the restrictive one.
    if (!m_dataConn) return true;
    // A closing settles its whole month: any moment of it, at any hour, lies
    // before the first day of the month after, so the moment's own month
    // counts as closed when some closing's month is that month or later.
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    Variant count;
    // 15 March at 14:30 is asked as 1 March. A closing with YM 1 March or 1 April then counts, one
    // with 1 February does not. This relies on ClosePeriod storing the first day of the month in
    // YM.
    if (m_dataConn->TryQueryValue(Format(QStringLiteral("Select Count(1) From P_Period where %0:s<=YM"),
                                         {m_dataConn->DateTimeToSQL(EncodeDate(y, m, 1))}),
                                  count) < 0) {
        qWarning().noquote() << QStringLiteral("结帐月份无法读取, 按已结帐处理");
        return true;
    }
    return !count.isNull() && !count.isEmpty() && count.toInt() > 0;
}

TGUID TZelvoAccountBookElement::GetPriorPeriodIID(const TGUID& period)
{
    if (!m_dataConn) return {};
    // "Prior" goes by EstablishTime, the order of the rows' creation, not by YM. For an IID that
    // is not in P_Period the inner select gives NULL, the comparison matches no row, and the
    // result is the null GUID.
    const QString sql =
        period.isNull()
            ? QStringLiteral("select top 1 IID From P_Period  order by EstablishTime desc;")
            : Format(QStringLiteral("select top 1 IID From P_Period where EstablishTime<(select top 1 EstablishTime "
                                    "From P_Period where IID=%0:s) order by EstablishTime desc;"),
                     {m_dataConn->GuidToSQL(period)});
    Variant v;
    if (m_dataConn->TryQueryValue(sql, v) < 0) return {};
    return guidOf(v);
}

ComPtr<IPeriodElement> TZelvoAccountBookElement::GetPeriod(const TGUID& period)
{
    if (period.isNull()) return nullptr;
    ComPtr<IBuffPool> cache = GetCache(TElementCache::Periods);
    // Asking the cache first lets repeated look-ups of one period share an object.
    if (cache)
        if (ComPtr<IPeriodElement> kept = query<IPeriodElement>(cache->FindByID(period))) return kept;
    ComPtr<TPeriodElement> element(new TPeriodElement);
    element->SetAccountBook(this);
    element->SetID(period);
    ComPtr<ISynchronizationAble> sync = element->GetSynchronization();
    // Only a period that was read successfully enters the cache. One that was not is still
    // returned with its ID set, and the next call tries to read it again.
    if (sync && sync->Synchronize(0, nullptr) == 0 && cache) cache->GetItems()->Add(element->Identity());
    return ComPtr<IPeriodElement>(element.get());
}

ComPtr<IPeriodElement> TZelvoAccountBookElement::GetLastPeriod()
{
    const TGUID last = GetPriorPeriodIID(TGUID());
    return last.isNull() ? nullptr : GetPeriod(last);
}

void TZelvoAccountBookElement::refusePeriodAction()
{
    tell(QStringLiteral("无权进行该项操作,请联系系统管理员调整相关权限。"), QStringLiteral("权限不足"), MB_ICONWARNING);
}

TGUID TZelvoAccountBookElement::newPeriodIID(const QString& typed)
{
    // Text a user typed names a period only when it is a GUID no period
    // has: a period's identity is stamped into vouchers and journal rows,
    // so it must never be one that is already in use.
    TGUID id;
    try {
        id = StringToGUID(typed);
    } catch (const Exception&) {
        id = TGUID();
    }
    // The typed GUID is taken only when the count was read and is 0. A failed query is treated
    // like a GUID in use, and a fresh one is created.
    if (!id.isNull() && m_dataConn) {
        Variant count;
        if (m_dataConn->TryQueryValue(Format(QStringLiteral("select Count(1) From P_Period where IID=%0:s"),
                                             {m_dataConn->GuidToSQL(id)}),
                                      count) >= 0 &&
            count.isNumeric() && count.toInt() == 0)
            return id;
    }
    return TGUID::create();
}

int TZelvoAccountBookElement::ClosePeriod()
{
    // Returns 0 when the month was closed, 1 when the user lacks the right, no wizard is available
    // or the wizard was not finished, and E_FAIL when the closing itself failed. The right is
    // checked before the wizard opens.
    ComPtr<IAccountElement> user = GetCurrentUser();
    if (!UserMay(user, kPeriodRightsIID, 1)) {
        refusePeriodAction();
        return 1;
    }
    const TPeriodCloseWizardMaker& make = PeriodCloseWizard();
    ComPtr<IPeriodCloseWizard> wizard = make ? make(AsInterface()) : nullptr;
    if (!wizard || wizard->ShowModal() != IDOK) return 1;
    if (!m_dataConn) return E_FAIL;
    ISqlDataConn* c = m_dataConn.get();
    TDateTime month;
    // Starts as a failure, so a year and month that form no valid date lead to the failure message
    // without any statement being run.
    HRESULT r = E_FAIL;
    if (TryEncodeDate(wizard->GetYear(), wizard->GetMonth(), 1, month)) {
        // One IID serves both the procedure call and the P_Period row. Creating it twice would
        // separate what the procedure builds from its period.
        const TGUID period = newPeriodIID(wizard->GetDescription());
        ComPtr<IUniqueObject> userID = query<IUniqueObject>(user);
        const QString build =
            // The month goes with the IID ('yyyy-mm-dd' text): the period's
            // row is written after the call.
            Format(QStringLiteral("Exec   dbo.Pro_Build_Period @PeriodIID=%0:s, @YM=%1:s"),
                   {c->GuidToSQL(period), c->StrToSQL(FormatDateTime(QStringLiteral("yyyy-mm-dd"), month))});
        const QString row = c->InsertSQL(
            QStringLiteral("P_Period"),
            {QStringLiteral("IID"), QStringLiteral("Title"), QStringLiteral("Comments"), QStringLiteral("YM"),
             QStringLiteral("UserName"), QStringLiteral("UserIID")},
            {c->GuidToSQL(period), c->StrToSQL(wizard->GetTitle()), c->StrToSQL(wizard->GetDescription()),
             c->DateTimeToSQL(month), c->StrToSQL(user->GetAccountName()),
             c->GuidToSQL(userID ? userID->GetID() : TGUID())});
        IProgram* program = Program();
        ComPtr<IProgressTaskCallback> progress = program ? program->CreateProgressCallback() : nullptr;
        // Both statements go out in a single call, the procedure first and the row second. Without
        // a program the progress callback is null.
        r = c->ExecuteTransAsync(c->JoinSQL({build, row}), progress.get());
    }
    if (r != S_OK) {
        tell(QStringLiteral("结帐失败"), QStringLiteral("结帐失败"), 0);
        return E_FAIL;
    }
    tell(QStringLiteral("结帐成功"), QStringLiteral("结帐成功"), 0);
    return 0;
}

int TZelvoAccountBookElement::CancelPeriodClose()
{
    ComPtr<IAccountElement> user = GetCurrentUser();
    if (!UserMay(user, kPeriodRightsIID, 2)) {
        refusePeriodAction();
        return 1;
    }
    // The user confirms before anything is run. Any answer but IDOK, including the IDCANCEL given
    // without a program, leaves the closing as it is.
    if (tell(Format(QStringLiteral("确实要反结帐 %s吗!"), {GetCaption()}), QStringLiteral("确认反结帐"),
             MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return 1;
    HRESULT r = E_FAIL;
    if (m_dataConn) {
        IProgram* program = Program();
        ComPtr<IProgressTaskCallback> progress = program ? program->CreateProgressCallback() : nullptr;
        // The statement names no period, so the procedure itself determines which closing is
        // undone.
        r = m_dataConn->ExecuteTransAsync(QStringLiteral("Exec Pro_Cancel_Period"), progress.get());
    }
    if (r != S_OK) {
        tell(QStringLiteral("反结帐失败"), QStringLiteral("反结帐失败"), 0);
        return E_FAIL;
    }
    tell(QStringLiteral("反结帐成功"), QStringLiteral("反结帐成功"), 0);
    return 0;
}

// --- replies, send log, stock journal -------------------------------------------------------

ComPtr<IReplyLogItems> TZelvoAccountBookElement::GetReplyLog(IInterface* voucher)
{
    if (!voucher) return nullptr;
    ComPtr<TVReplyCollection> replies(new TVReplyCollection(voucher));
    replies->SetAccountBook(this);
    ComPtr<ISynchronizationAble> sync = replies->GetSynchronization();
    // A collection that could not be read is detached from the book and dropped, so the caller
    // gets either replies that were read or null.
    if (!sync || sync->Synchronize(0, nullptr) != 0) {
        replies->SetAccountBook(nullptr);
        return nullptr;
    }
    return ComPtr<IReplyLogItems>(replies.get());
}

ComPtr<ILogItem> TZelvoAccountBookElement::GetSendLog(const TGUID& voucher)
{
    if (!m_dataConn) return nullptr;
    ComPtr<TSendLog> entry(new TSendLog);
    // The ID goes in first, because Read is given only the connection and needs to know whose
    // entry to look for.
    entry->SetID(voucher);
    int r = 1;
    try {
        r = entry->Read(m_dataConn.get());
    } catch (const Exception&) {
        r = E_FAIL;
    }
    // Only 0 from Read yields an entry. Any other result and an exception, turned into E_FAIL
    // above, both come back as null, so the caller cannot tell them apart.
    return r == 0 ? ComPtr<ILogItem>(entry.get()) : nullptr;
}

void TZelvoAccountBookElement::GetWareInRowSQL(const TWareIORec& row, QString& sql)
{
    // Incoming and outgoing rows share one statement builder and differ only in the table name.
    // The text replaces whatever sql held before, and nothing is executed here.
    sql = WareIORowSQL(m_dataConn.get(), QLatin1String(kWareInTable), row);
}

void TZelvoAccountBookElement::GetWareOutRowSQL(const TWareIORec& row, QString& sql)
{
    sql = WareIORowSQL(m_dataConn.get(), QLatin1String(kWareOutTable), row);
}
