#include "data/DBVoucher.h"

#include <QLoggingCategory>

#include "app/AccountBook.h"
#include "framework/opclass/NoRightOp.h"
#include "framework/opclass/UIConnectionPoint.h"
#include "interfaces/VoucherGuards.h"
#include "core/CellValues.h"
#include "core/Format.h"
#include "db/Connection.h"
#include "data/LogItems.h"
#include "data/SqlText.h"
#include "data/VoucherListRow.h"
#include "data/opclass/RightsGate.h"
#include "data/opclass/SQLVoucherOP.h"
#include "framework/opclass/HoldMenuOP.h"
#include "interfaces/KindCatalogue.h"
#include "interfaces/ListInterfaces.h"

#include <QMutex>
#include <QRegularExpression>

namespace {

constexpr quint32 kTextFlag = 0x10000000;
constexpr quint32 kMoneyFlag = 0x20000000;
constexpr quint32 kDateFlag = 0x80000000;

// The log items joined by the page's separator; missing ones add nothing.
QString joinLogs(const QList<ComPtr<ILogItem>>& items)
{
    QStringList parts;
    for (const ComPtr<ILogItem>& item : items)
        if (item) parts << item->GetHtml();
    return parts.join(QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;"));
}

// The day's (or month's) live count + 1 from `countSQL`, negated when a row
// of `table` holds the number that sequence makes with `form` ("%s" the
// prefix, then one "%d" or "%.Nd"): the count and the number probe in one
// round trip. The number is made on the server the way Format makes it.
// The number of sequence `x` (an SQL expression) in the form, as an SQL
// text expression: "'202608-'||<x, padded>"; empty for a form without one
// "%d" (or "%.Nd") after the prefix.
QString snTextSQL(ISqlDataConn* c, const QString& form, const QString& prefix, const QString& x)
{
    static const QRegularExpression number(QStringLiteral("%(?:\\.(\\d+))?d"));
    const QRegularExpressionMatch m = number.match(form);
    if (!m.hasMatch() || form.indexOf(QLatin1Char('%'), m.capturedEnd()) >= 0) return {};
    const QString head = Format(form.left(m.capturedStart()), {prefix});
    const QString tail = form.mid(m.capturedEnd());
    const int width = m.captured(1).toInt();
    const QString digits = QStringLiteral("cast(%1 as text)").arg(x);
    QString text = width > 1 ? Format(QStringLiteral("case when length(%0:s)<%1:d then substr('%2:s',1,%1:d-length(%0:s))||%0:s "
                                                     "else %0:s end"),
                                      {digits, width, QString(width, QLatin1Char('0'))})
                             : digits;
    text = c->StrToSQL(head) + QStringLiteral("||") + text;
    if (!tail.isEmpty()) text += QStringLiteral("||") + c->StrToSQL(tail);
    std::shared_ptr<plat::db::Connection> ado = c->GetConnection();
    // The number column is case-blind text on PostgreSQL: compared as such,
    // so that its index serves the probe and the match is the one a literal
    // would have.
    if (ado && ado->engineName() == QLatin1String("PostgreSQL")) text = QStringLiteral("cast(") + text + QStringLiteral(" as citext)");
    return text;
}

// The count's aggregate and its source: "select <aggregate> From <source>;"
// split; false for any other shape.
bool splitCountSQL(const QString& countSQL, QString& aggregate, QString& source)
{
    static const QString countHead = QStringLiteral("select ");
    const int from = countSQL.indexOf(QLatin1String(" From "));
    if (!countSQL.startsWith(countHead) || from < 0 || !countSQL.endsWith(QLatin1Char(';'))) return false;
    aggregate = countSQL.mid(countHead.size(), from - countHead.size());
    source = countSQL.mid(from + 6).chopped(1);
    return true;
}

QString nextSNSQL(ISqlDataConn* c, const QString& table, const QString& countSQL, const QString& form,
                  const QString& prefix)
{
    QString aggregate, source;
    const QString text = snTextSQL(c, form, prefix, QStringLiteral("x"));
    if (text.isEmpty() || !splitCountSQL(countSQL, aggregate, source)) return {};
    // The count is an aggregate in FROM: a scalar subquery there would be
    // copied into every use of x by PostgreSQL's planner and run that often.
    return Format(QStringLiteral("select case when (select Count(1) From %0:s where SN=%1:s)=0 then x else -x end "
                                 "From (select %2:s+1 as x From %3:s) n;"),
                  {table, text, aggregate, source});
}

// One scalar expression drawing the number by the whole rule: the count
// plus one, passed over the numbers some row holds (as far as drawSN looks).
QString drawingSNSQL(ISqlDataConn* c, const QString& table, const QString& countSQL, const QString& form,
                     const QString& prefix)
{
    QString aggregate, source;
    const QString text = snTextSQL(c, form, prefix, QStringLiteral("n"));
    if (text.isEmpty() || !splitCountSQL(countSQL, aggregate, source)) return {};
    // Each number is probed on its own through the number's index: a probe
    // written as EXISTS is joined by PostgreSQL's planner, which (with the
    // plan a session keeps made while the table was small) hashes the whole
    // table on every save.
    return Format(QStringLiteral("(with recursive s(n,m) as (select x+1,x+10000 From (select %2:s as x From %3:s) k "
                                 "union all select n+1,m From s where n<m and (select Count(1) From %0:s where SN=%1:s)>0) "
                                 "select %1:s From (select max(n) as n From s) f)"),
                  {table, text, aggregate, source});
}

// The statements that draw a number of one table, prefix and form: the
// count the triggers keep (empty where they keep none) and the count over
// the table, each with its next-number query and its drawing expression
// (empty where the form has no number the server can make).
struct TDrawTexts {
    QString kept, counted;
    QString nextKept, nextCounted;
    QString drawingKept, drawingCounted;
};

// They depend only on the engine's dialect and these words, yet drawing
// made them anew each time a form opened and again at its save; they are
// made once per dialect, table, prefix and form.
TDrawTexts drawTexts(ISqlDataConn* c, const QString& table, const QString& prefix, const QString& form, bool monthly)
{
    // The prefix as this connection writes it stands for its literals.
    std::shared_ptr<plat::db::Connection> ado = c->GetConnection();
    const QString key = (ado ? ado->engineName() : QString()) + QChar(0) + table + QChar(0) + c->StrToSQL(prefix) +
                        QChar(0) + form + QChar(0) + QLatin1Char(monthly ? 'm' : 'd');
    static QMutex guard;
    static QHash<QString, TDrawTexts> made;
    {
        QMutexLocker lock(&guard);
        if (auto it = made.constFind(key); it != made.cend()) return *it;
    }
    TDrawTexts t;
    t.kept = LiveSNCounterSQL(c, table, prefix, monthly);
    t.counted = LiveSNCountSQL(c, table, LikeEscape(monthly ? prefix + QLatin1Char('-') : prefix) + QLatin1Char('%'));
    if (!t.kept.isEmpty()) {
        t.nextKept = nextSNSQL(c, table, t.kept, form, prefix);
        t.drawingKept = drawingSNSQL(c, table, t.kept, form, prefix);
    }
    t.nextCounted = nextSNSQL(c, table, t.counted, form, prefix);
    t.drawingCounted = drawingSNSQL(c, table, t.counted, form, prefix);
    QMutexLocker lock(&guard);
    // Days go by and a session may number many prefixes: kept bounded.
    if (made.size() >= 256) made.clear();
    made.insert(key, t);
    return t;
}

}  // namespace

QString VoucherStatusCaption(int status)
{
    switch (status) {
    case -1: return QStringLiteral("草稿");
    case 0: return QStringLiteral("过账");
    case 1: return QStringLiteral("复核");
    case -3: return QStringLiteral("红票(Src)");
    case -4: return QStringLiteral("红票(Des)");
    case -2:
    case -5:
    case -6: return QStringLiteral("作废");
    default: return QString();
    }
}

namespace {
// Every voucher has a kind: its table, columns, masks and rights.
const TVoucherKind* requireKind(const TVoucherKind* kind)
{
    if (!kind) qFatal("a voucher is made without its kind");
    return kind;
}
}  // namespace

TDBVoucher::TDBVoucher(const TVoucherKind* kind) : m_kind(requireKind(kind))
{
    // Exact size: a list holds one of these per row, and append's growth
    // slack would be paid a million times over.
    m_fields.reserve(m_kind->Columns.size());
    for (const TVoucherColumn& c : m_kind->Columns) m_fields.append(ColumnValue(c.Type, Variant()));
}
TDBVoucher::~TDBVoucher() = default;

TSQLVoucherOP* TDBVoucher::SqlOp()
{
    if (!m_sqlOp) m_sqlOp = std::make_unique<TSQLVoucherOP>(Identity());
    return m_sqlOp.get();
}

HRESULT TDBVoucher::LocalQuery(const TGUID& iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // Element texts and reading come from the SQL operation.
    if (iid == IElement::IID || iid == ISynchronizationAble::IID) return SqlOp()->LocalQuery(iid, out);
    if (iid == IInnerELement::IID) {
        if (!m_innerOp) m_innerOp = std::make_unique<TInnerElementOp>(Identity());
        return m_innerOp->LocalQuery(iid, out);
    }
    // The capabilities exist exactly when their getters give one.
    ComPtr<IInterface> capability;
    if (iid == IEditable::IID) capability = GetEditable();
    else if (iid == IPostAble::IID) capability = GetPostAble();
    else if (iid == IRecheckAble::IID) capability = GetRecheckAble();
    else if (iid == IUnCheckAble::IID) capability = GetUnCheckAble();
    else if (iid == IRedable::IID) capability = GetRedable();
    else if (iid == IInValidAble::IID) capability = GetInValidAble();
    else if (iid == INewOneAble::IID) capability = GetNewOneAble();
    else if (iid == IAuthorityAble::IID) {
        // Only a kind with a right group is asked for rights.
        if (GetAuthorityIID().isNull()) return E_NOINTERFACE;
        return Implements::LocalQuery(iid, out);
    } else if (iid == IHoldMenuAble::IID) {
        if (!GetHoldCount()) return E_NOINTERFACE;
        return Implements::LocalQuery(iid, out);
    } else if (iid == IDelAble::IID) {
        if (!GetDelAble()) return E_NOINTERFACE;
        return Implements::LocalQuery(iid, out);  // the voucher's own delete
    } else
        return Implements::LocalQuery(iid, out);
    if (!capability) return E_NOINTERFACE;
    // The getters hand out the interface asked for.
    *out = capability.detach();
    return S_OK;
}

void TDBVoucher::IDChanged()
{
    TVoucher::IDChanged();
    if (m_sqlOp) m_sqlOp->ClearLoaded();
    m_stored = false;
    // The log items of the former identity are not this voucher's.
    m_newLog = nullptr;
    m_recheckLog = nullptr;
    SmartBuff()->Remove(&TDBVoucher::LoadLogItems, this);
}

ComPtr<IUIConnectionPoint> TDBVoucher::GetConnectionPoint() { return nullptr; }

ComPtr<ISynchronizationAble> TDBVoucher::GetSynchronization() { return ComPtr<ISynchronizationAble>(SqlOp()); }

// --- account book and SQL literals ---------------------------------------------------------

void TDBVoucher::SetAccountBook(ISqlAccountBookElement* book)
{
    if (m_listRow) {
        if (SameObject(book, m_book.get())) return;
        // A list row is not among its book's attached objects: it leaves
        // without a search of them.
        ComPtr<IInterface> keep(Identity());
        m_listRow = false;
        m_book = nullptr;
    }
    if (!MoveToBook(m_book, book, Identity())) return;
    if (!m_book && m_sqlOp) m_retiredOps.push_back(std::move(m_sqlOp));
}

void TDBVoucher::BindAsListRow(ISqlAccountBookElement* book)
{
    if (m_book) SetAccountBook(nullptr);
    m_book = book;
    m_listRow = book != nullptr;
}

ComPtr<ISqlDataConn> TDBVoucher::GetConnection() { return m_book ? m_book->GetDataConn() : nullptr; }

QString TDBVoucher::GuidToSQL(const TGUID& id)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    return c ? c->GuidToSQL(id) : QString();
}

QString TDBVoucher::DateTimeToSQL(TDateTime value)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    return c ? c->DateTimeToSQL(value) : QString();
}

QString TDBVoucher::JoinSQL(const QStringList& texts)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    return c ? c->JoinSQL(texts) : QString();
}

QString TDBVoucher::SelectDialectSQL(const QString& text1, const QString& text2)
{
    return m_book ? m_book->ChooseByConnKind(text1, text2) : QString();
}

// --- masks, rights, may-do tests -------------------------------------------------------------

uint8_t TDBVoucher::GetStatusOperations(int status)
{
    for (const auto& [s, mask] : m_kind->StatusMasks)
        if (s == status) return mask;
    return 0;
}

uint8_t TDBVoucher::GetOperationMask() { return IsNullID() ? 0 : GetStatusOperations(m_prem.Status); }

int TDBVoucher::GetRightIndex(uint8_t operationCode)
{
    // Every voucher kind's group has the same six rights; the catalogue's
    // table names the one each operation asks for.
    return OperationRight(TRightMap::Voucher, operationCode);
}

bool TDBVoucher::CanDelete(QString& reason)
{
    reason.clear();
    const QString sn = m_prem.SN;
    const int status = m_prem.Status;
    if (GetOperationMask() & kMaskDelete) {
        reason = Format(status == -1 ? QStringLiteral("确实要删除草稿%s吗!") : QStringLiteral("确实要彻底删除%s吗!"), {sn});
        return true;
    }
    QString text;
    switch (status) {
    case 0: text = QStringLiteral("%s已经过账,不能删除!"); break;
    case 1: text = QStringLiteral("%s已经复核了,不能删除!"); break;
    case -6: text = QStringLiteral("不能删除%s,因为该单据作废之前已经复核!"); break;
    case -5: text = QStringLiteral("不能删除%s,因为该单据作废之前已经过账!"); break;
    case -3:
    case -4: text = QStringLiteral("%s已经冲红,不能删除!"); break;
    default: text = QStringLiteral("不能删除%s"); break;
    }
    reason = Format(text, {sn});
    return false;
}

bool TDBVoucher::CanInvalidate(QString& reason)
{
    reason.clear();
    const QString sn = m_prem.SN;
    const int status = m_prem.Status;
    if (GetOperationMask() & kMaskInvalidate) {
        QString text = QStringLiteral("确实要作废%s吗");
        if (status == -1) text = QStringLiteral("确实要作废草稿%s吗!");
        else if (status == 0) text = QStringLiteral("确实要作废%s吗!");
        reason = Format(text, {sn});
        return true;
    }
    QString text;
    switch (status) {
    case -2:
    case -5:
    case -6: text = QStringLiteral("%s已经作废了,不能二次作废!"); break;
    case -3:
    case -4: text = QStringLiteral("%s已经冲红,不能作废!"); break;
    case 1: text = QStringLiteral("%s已经复核了,不能作废!"); break;
    default: text = QStringLiteral("不能作废%s"); break;
    }
    reason = Format(text, {sn});
    return false;
}

bool TDBVoucher::CanPost(QString& reason)
{
    reason.clear();
    const QString sn = m_prem.SN;
    const int status = m_prem.Status;
    if (GetOperationMask() & kMaskPost) {
        reason = Format(status == -1 ? QStringLiteral("确实要过账草稿%s吗!") : QStringLiteral("确实要过账%s吗"), {sn});
        return true;
    }
    QString text;
    switch (status) {
    case 0: text = QStringLiteral("%s已经过账了,不能过账!"); break;
    case 1: text = QStringLiteral("%s已经复核了,不能过账!"); break;
    case -3:
    case -4: text = QStringLiteral("%s已经冲红,不能过账!"); break;
    case -2:
    case -5:
    case -6: text = QStringLiteral("%s已经作废了,不能过账!"); break;
    default: text = QStringLiteral("不能过账%s"); break;
    }
    reason = Format(text, {sn});
    return false;
}

bool TDBVoucher::CanRecheck(QString& reason)
{
    reason.clear();
    const QString sn = m_prem.SN;
    if (GetOperationMask() & kMaskRecheck) {
        reason = Format(QStringLiteral("确实要复核%s吗!"), {sn});
        return true;
    }
    QString text;
    switch (m_prem.Status) {
    case -3:
    case -4: text = QStringLiteral("%s已经冲红,不能复核!"); break;
    case -1: text = QStringLiteral("%s尚未过账,不能复核!"); break;
    case 1: text = QStringLiteral("%s已经复核了,不能二次复核!"); break;
    default: text = QStringLiteral("不能复核%s"); break;
    }
    reason = Format(text, {sn});
    return false;
}

bool TDBVoucher::CanUnCheck(QString& reason)
{
    reason.clear();
    const QString sn = m_prem.SN;
    if (GetOperationMask() & kMaskUnCheck) {
        reason = Format(QStringLiteral("确实要反核%s吗!"), {sn});
        return true;
    }
    QString text;
    switch (m_prem.Status) {
    case -3:
    case -4: text = QStringLiteral("%s已经冲红,不能反核!"); break;
    case -1: text = QStringLiteral("%s尚未过账,不能反核!"); break;
    case 0: text = QStringLiteral("%s尚未复核,不能反核!"); break;
    default: text = QStringLiteral("不能反核%s"); break;
    }
    reason = Format(text, {sn});
    return false;
}

bool TDBVoucher::CanSave(QString&) { return true; }

bool TDBVoucher::CanDo(uint8_t kind, QString& reason)
{
    reason.clear();
    switch (kind) {
    case 1: return CanInvalidate(reason);
    case 2: return CanPost(reason);
    case 3: return CanRecheck(reason);
    case 4: return CanUnCheck(reason);
    case 6: return CanDelete(reason);
    case kVoucherCanSave: return CanSave(reason);
    case 0:
    case 5: return false;
    default: return true;
    }
}

// --- capabilities ------------------------------------------------------------------------

namespace {

// Which capability needs which mask bit and which operation's right.
constexpr TCapability kVoucherCapabilities[] = {
    {IEditable::IID, kMaskEdit, kOpEdit},
    {IPostAble::IID, kMaskPost, kOpPost},
    {IRecheckAble::IID, kMaskRecheck, kOpRecheck},
    // Undoing one's own recheck is a right of its own (GetUnCheckAble).
    {IUnCheckAble::IID, kMaskUnCheck, kOpUnCheckOther},
    {IRedable::IID, kMaskRed, kOpRed},
    {IInValidAble::IID, kMaskInvalidate, kOpInvalidate},
    {IDelAble::IID, kMaskDelete, kOpDelete},
    // Creating has no bit; the group's "new" right also lets through.
    {INewOneAble::IID, 0, kOpNew, true},
};

}  // namespace

TCapabilityRequest TDBVoucher::capabilityRequest()
{
    TCapabilityRequest r;
    r.Element = Identity();
    r.Book = m_book.get();
    r.Mask = GetOperationMask();
    r.Working = [this](const TGUID& iid, void** out) { return SqlOp()->LocalQuery(iid, out); };
    r.NoRight = [this](const TGUID& iid, void** out) {
        if (!m_noRightOp) m_noRightOp = std::make_unique<TNoPowerVoucherOP>(Identity());
        return m_noRightOp->LocalQuery(iid, out);
    };
    return r;
}

ComPtr<IEditable> TDBVoucher::GetEditable() { return CapabilityOf<IEditable>(kVoucherCapabilities, capabilityRequest()); }
ComPtr<IPostAble> TDBVoucher::GetPostAble() { return CapabilityOf<IPostAble>(kVoucherCapabilities, capabilityRequest()); }
ComPtr<IRedable> TDBVoucher::GetRedable() { return CapabilityOf<IRedable>(kVoucherCapabilities, capabilityRequest()); }
ComPtr<IDelAble> TDBVoucher::GetDelAble() { return CapabilityOf<IDelAble>(kVoucherCapabilities, capabilityRequest()); }

ComPtr<IRecheckAble> TDBVoucher::GetRecheckAble()
{
    return CapabilityOf<IRecheckAble>(kVoucherCapabilities, capabilityRequest());
}

ComPtr<INewOneAble> TDBVoucher::GetNewOneAble()
{
    return CapabilityOf<INewOneAble>(kVoucherCapabilities, capabilityRequest());
}

ComPtr<IInValidAble> TDBVoucher::GetInValidAble()
{
    return CapabilityOf<IInValidAble>(kVoucherCapabilities, capabilityRequest());
}

ComPtr<IUnCheckAble> TDBVoucher::GetUnCheckAble()
{
    if (!(GetOperationMask() & kMaskUnCheck) || !m_book) return nullptr;
    // The recheck log says who rechecked (read again when it is missing or
    // another voucher's).
    if (!m_recheckLog || m_recheckLog->GetID() != GetID()) m_recheckLog = logItem(kRecheckLogKind);
    uint8_t code = kOpUnCheckOther;
    ComPtr<IUniqueObject> user = query<IUniqueObject>(m_book->GetCurrentUser());
    if (m_recheckLog && user && m_recheckLog->GetUserIID() == user->GetID()) code = kOpUnCheckOwn;
    return CapabilityOf<IUnCheckAble>(kVoucherCapabilities, capabilityRequest(), code);
}

ComPtr<IContextMenuAble> TDBVoucher::GetHoldMenuAble()
{
    if (!Supports<IHoldMenuAble>(Identity())) return nullptr;
    if (!m_holdMenuOp) m_holdMenuOp = std::make_unique<THoldMenuOP>(Identity());
    return ComPtr<IContextMenuAble>(m_holdMenuOp.get());
}

QString TDBVoucher::GetClassName()
{
    return !m_kind->HoldClassName.isEmpty() ? m_kind->HoldClassName : QString::fromLatin1(ElementClass()->Name);
}

QString TDBVoucher::GetHoldCaption(int index)
{
    return index >= 0 && index < GetHoldCount() ? m_kind->HoldOptions[index].first : QString();
}

bool TDBVoucher::GetHoldDefault(int index)
{
    return index >= 0 && index < GetHoldCount() && m_kind->HoldOptions[index].second;
}

void TDBVoucher::ResetForNext(quint32 mask)
{
    QList<Variant> kept;
    for (const QString& c : m_kind->HoldColumns) kept << (c.isEmpty() ? Variant() : Field(c));
    Reset();
    // An empty column name is an option that keeps nothing.
    for (int i = 0; i < kept.size(); ++i)
        if ((mask & (1u << (i + 1))) && !m_kind->HoldColumns[i].isEmpty()) SetField(m_kind->HoldColumns[i], kept[i]);
    if (mask & 1u) {
        QString sn;
        if (NewSN(sn) == S_OK) SetField(QStringLiteral("SN"), sn);
    }
}

int TDBVoucher::Delete(bool silent)
{
    ComPtr<IDelAble> del = GetDelAble();
    if (!del) return 1;
    // Leaving the last list may drop the last outside reference.
    ComPtr<IInterface> keep(Identity());
    const int r = del->Delete(silent);
    if (r != 0) return r;
    if (!m_innerOp) return 0;
    // Walk a copy: taking the row out of a list unlinks that list from the
    // voucher's parents.
    QList<ComPtr<IInterface>> parents;
    ComPtr<IInterfaceList> list = m_innerOp->GetParents();
    for (int i = 0; i < list->Count(); ++i) parents << list->Get(i);
    for (const ComPtr<IInterface>& parent : parents) RemoveRowFromList(parent.get(), GetID());
    return 0;
}

// --- menus -------------------------------------------------------------------------------

void TDBVoucher::notifyChanged(const TNotifyEvent& onChange)
{
    if (onChange) onChange();
}

int TDBVoucher::GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange)
{
    const bool asRow = kind == IPriorityListItem::IID;
    if (!asRow && kind != IHtmlAble::IID) return 1;
    m_afterOperation = onChange;
    // Every item keeps the voucher; each command asks for its capability
    // again when chosen, so it meets the voucher's state of that moment.
    ComPtr<IInterface> keep(Identity());
    auto command = [&](const QString& caption, const char* name, bool enabled, std::function<int()> run) {
        TMenuItem item;
        item.Caption = caption;
        item.Name = QLatin1String(name);
        item.Enabled = enabled;
        item.OnClick = [this, keep, run](TMenuItem&) {
            if (run() == 0) notifyChanged(m_afterOperation);
        };
        return item;
    };
    TMenuItem refresh;
    refresh.Caption = asRow ? QStringLiteral("刷新该行(&R)") : QStringLiteral("刷新(&R)");
    refresh.Enabled = bool(GetSynchronization());
    refresh.OnClick = [this, keep](TMenuItem&) {
        if (ComPtr<ISynchronizationAble> sync = GetSynchronization()) sync->Synchronize(0, nullptr);
        notifyChanged(m_afterOperation);
    };
    TMenuItem edit = command(QStringLiteral("编辑(&E)"), "miEdit", bool(GetEditable()), [this] {
        ComPtr<IEditable> c = GetEditable();
        return c ? c->Edit() : 1;
    });
    TMenuItem post = command(QStringLiteral("过账(&P)"), "miPost", bool(GetPostAble()), [this] {
        ComPtr<IPostAble> c = GetPostAble();
        return c ? c->Post(false) : 1;
    });
    if (asRow) {
        TMenuItem del;
        del.Caption = QStringLiteral("删除(&D)");
        del.Name = QStringLiteral("miDelete");
        del.Enabled = bool(GetDelAble());
        // The voucher takes itself out of its lists; no refresh is needed.
        del.OnClick = [this, keep](TMenuItem&) { Delete(false); };
        items << refresh << TMenuItem::separator() << edit << post << TMenuItem::separator() << del;
        return 0;
    }
    TMenuItem recheck = command(QStringLiteral("复核(&K)"), "miRecheck", bool(GetRecheckAble()), [this] {
        ComPtr<IRecheckAble> c = GetRecheckAble();
        return c ? c->Recheck(false) : 1;
    });
    TMenuItem uncheck = command(QStringLiteral("反核(&Q)"), "miUnCheck", bool(GetUnCheckAble()), [this] {
        ComPtr<IUnCheckAble> c = GetUnCheckAble();
        return c ? c->UnCheck(false) : 1;
    });
    TMenuItem red = command(QStringLiteral("冲红(&V)"), "miRed", bool(GetRedable()), [this] {
        ComPtr<IRedable> c = GetRedable();
        return c ? c->RedReverse(false) : 1;
    });
    TMenuItem invalidate = command(QStringLiteral("作废(&D)"), "miInvalidate", bool(GetInValidAble()), [this] {
        ComPtr<IInValidAble> c = GetInValidAble();
        return c ? c->Invalidate(false) : 1;
    });
    items << refresh << TMenuItem::separator() << edit << post << recheck << TMenuItem::separator() << uncheck << red
          << invalidate;
    return 0;
}

Q_LOGGING_CATEGORY(lcVoucherFields, "zelvo.kinds")

// --- statements of the base ----------------------------------------------------------------

QString TDBVoucher::GetExistsSQL()
{
    return Format(QStringLiteral("select Count(1) from %s where IID=%s"), {m_kind->Table, GuidToSQL(GetID())});
}

// --- the kind's columns and statements -------------------------------------------------------

QString TDBVoucher::GetTypeCaption() { return m_kind->TypeCaption; }

ComPtr<IInterface> TDBVoucher::CreateEditForm()
{
    return m_kind->EditForm ? m_kind->EditForm(m_book.get()) : nullptr;
}

int TDBVoucher::columnIndex(const QString& name) const
{
    // Every cell a list shows looks its columns up by name: a name as the
    // kind spells it is found in the table, any other spelling by the
    // case-blind search.
    const QList<TVoucherColumn>& columns = m_kind->Columns;
    if (m_columnIndex.isEmpty()) {
        for (int i = 0; i < columns.size(); ++i) {
            int first = i;
            for (int j = 0; j < i && first == i; ++j)
                if (columns[j].Name.compare(columns[i].Name, Qt::CaseInsensitive) == 0) first = j;
            m_columnIndex.insert(columns[i].Name, first);
        }
    }
    if (const auto it = m_columnIndex.constFind(name); it != m_columnIndex.constEnd()) return *it;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].Name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int TDBVoucher::columnIndex(const char* name) const
{
    const QLatin1StringView text(name);
    if (const auto it = m_literalIndex.constFind(name); it != m_literalIndex.constEnd())
        if (m_kind->Columns[*it].Name.compare(text, Qt::CaseInsensitive) == 0) return *it;
    // Any spelling of a column finds its first column by that name, which
    // is the one kept: the check above holds for every spelling.
    const int i = columnIndex(QString(text));
    if (i < 0) return i;
    // A text that is no literal (a buffer of the moment) leaves an address
    // that is not asked again: the table is kept to the literals' size.
    if (m_literalIndex.size() >= 2 * m_kind->Columns.size()) m_literalIndex.clear();
    m_literalIndex.insert(name, i);
    return i;
}

Variant TDBVoucher::FieldAt(int index) const
{
    if (index < 0 || index >= m_kind->Columns.size()) return Variant::Null();
    switch (m_kind->Columns[index].Role) {
    case TVoucherColumnRole::Own: return m_fields[index];
    case TVoucherColumnRole::Status: return m_prem.Status;
    case TVoucherColumnRole::Comments: return m_prem.Comments;
    case TVoucherColumnRole::SN: return m_prem.SN;
    case TVoucherColumnRole::VrDate: return m_prem.VrDate;
    case TVoucherColumnRole::EstablishTime: return m_prem.EstablishTime;
    case TVoucherColumnRole::ModifiedTime: return m_prem.ModifiedTime;
    }
    return Variant();
}

bool TDBVoucher::HasField(const QString& name) const { return columnIndex(name) >= 0; }

void TDBVoucher::unknownField(const QString& name) const
{
    // A misspelt field would lose its value without a word: it is an error,
    // which fails a test and stops a debug build.
    qCCritical(lcVoucherFields).noquote()
        << QStringLiteral("the voucher kind %1 has no field %2").arg(m_kind->Table, name);
    Q_ASSERT_X(false, "TDBVoucher", "a field the kind does not have");
}

Variant TDBVoucher::Field(const QString& name) const
{
    const int i = columnIndex(name);
    if (i < 0) {
        unknownField(name);
        return Variant::Null();
    }
    return FieldAt(i);
}

Variant TDBVoucher::Field(const char* name) const
{
    const int i = columnIndex(name);
    if (i < 0) {
        unknownField(QString::fromLatin1(name));
        return Variant::Null();
    }
    return FieldAt(i);
}

void TDBVoucher::SetField(const QString& name, const Variant& value)
{
    const int i = columnIndex(name);
    if (i < 0) {
        unknownField(name);
        return;
    }
    SetFieldAt(i, value);
}

void TDBVoucher::SetFieldAt(int i, const Variant& value)
{
    if (i < 0 || i >= m_kind->Columns.size()) return;
    SetKeptFieldAt(i, ColumnValue(m_kind->Columns[i].Type, value));
}

void TDBVoucher::SetKeptFieldAt(int i, Variant v)
{
    if (i < 0 || i >= m_kind->Columns.size()) return;
    switch (m_kind->Columns[i].Role) {
    case TVoucherColumnRole::Own: m_fields[i] = std::move(v); break;
    case TVoucherColumnRole::Status: m_prem.Status = v.toInt(); break;
    case TVoucherColumnRole::Comments: m_prem.Comments = v.toString(); break;
    case TVoucherColumnRole::SN: m_prem.SN = v.toString(); break;
    case TVoucherColumnRole::VrDate: m_prem.VrDate = v.toDateTime(); break;
    case TVoucherColumnRole::EstablishTime: m_prem.EstablishTime = v.toDateTime(); break;
    case TVoucherColumnRole::ModifiedTime: m_prem.ModifiedTime = v.toDateTime(); break;
    }
}

void TDBVoucher::SetFieldValue(int column, const Variant& value)
{
    // The read statement lists the kind's columns after the IID: the column
    // number names the column.
    if (column < 1 || column > m_kind->Columns.size()) return;
    if (m_kind->Columns[column - 1].Role == TVoucherColumnRole::SN) m_rowSN = value.isNull() ? QString() : value.toString();
    if (value.isNull()) return;
    SetFieldAt(column - 1, value);
}

int TDBVoucher::PrepareSave()
{
    for (int i = 0; i < m_kind->Columns.size(); ++i) {
        const TVoucherColumn& c = m_kind->Columns[i];
        if (c.Type != TBaseColumnType::Text || c.Width <= 0) continue;
        const QString text = FieldAt(i).toString();
        if (text.size() > c.Width) SetField(c.Name, text.left(c.Width));
    }
    return 0;
}

void TDBVoucher::writtenColumns(bool insert, QStringList& names, QStringList& values)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    for (int i = 0; c && i < m_kind->Columns.size(); ++i) {
        const TVoucherColumn& col = m_kind->Columns[i];
        if (!(insert ? col.Insert : col.Update)) continue;
        names << col.Name;
        values << ColumnSQL(c.get(), col.Type, FieldAt(i));
    }
}

QString TDBVoucher::dialectSQL(const TDialectSQL& text) { return SelectDialectSQL(text.Jet, text.Server); }

QString TDBVoucher::GetReadSQL()
{
    QStringList names{QStringLiteral("IID")};
    for (const TVoucherColumn& c : m_kind->Columns) names << c.Name;
    return Format(QStringLiteral("select top 1 %s From %s where IID= %s;"),
                  {names.join(QLatin1Char(',')), m_kind->Table, GuidToSQL(GetID())});
}

QString TDBVoucher::GetInsertSQL()
{
    ComPtr<ISqlDataConn> c = GetConnection();
    if (!c) return {};
    QStringList names{QStringLiteral("IID")}, values{c->GuidToSQL(GetID())};
    writtenColumns(true, names, values);
    const QString insert = c->InsertSQL(m_kind->Table, names, values);
    return m_prem.Status == kVoucherPosted ? JoinSQL({insert, GetStockRowsSQL()}) : insert;
}

QString TDBVoucher::GetUpdateSQL()
{
    if (!GetConnection()) return {};
    QStringList names, values, pairs;
    if (columnIndex(QStringLiteral("ModifiedTime")) >= 0)
        pairs << QStringLiteral("ModifiedTime=") + SelectDialectSQL(QStringLiteral("now()"), QStringLiteral("getdate()"));
    writtenColumns(false, names, values);
    for (int i = 0; i < names.size(); ++i) pairs << names[i] + QLatin1Char('=') + values[i];
    const QString update = Format(QStringLiteral("update %s set %s where IID= %s;"),
                                  {m_kind->Table, pairs.join(QLatin1Char(',')), GuidToSQL(GetID())});
    return m_prem.Status == kVoucherPosted ? JoinSQL({update, GetStockRowsSQL()}) : update;
}

QString TDBVoucher::statusChangeSQL(int to, int from)
{
    return Format(dialectSQL(m_kind->GuardedStatusSQL), {GuidToSQL(GetID()), to, from, m_kind->Table});
}

QString TDBVoucher::GetRecheckSQL()
{
    if (m_prem.Status != kVoucherPosted) return {};
    return statusChangeSQL(kVoucherRechecked, kVoucherPosted);
}

QString TDBVoucher::GetUnCheckSQL()
{
    return statusChangeSQL(kVoucherPosted, kVoucherRechecked);
}

QString TDBVoucher::GetInvalidateSQL()
{
    for (const auto& [from, to] : m_kind->InvalidatedStatus) {
        if (from != m_prem.Status) continue;
        QStringList statements;
        // Only a posted voucher has moved stock.
        if (from >= kVoucherPosted)
            for (const QString& table : m_kind->StockTables)
                statements << Format(QStringLiteral("delete From %s where VIID=%s;"), {table, GuidToSQL(GetID())});
        statements << statusChangeSQL(to, from);
        return JoinSQL(statements);
    }
    return {};
}

QString TDBVoucher::GetRedSQL()
{
    ComPtr<ISqlDataConn> c = GetConnection();
    if (!c) return {};
    const TGUID copy = TGUID::create();
    QStringList names{QStringLiteral("IID")}, values{c->GuidToSQL(copy)};
    for (int i = 0; i < m_kind->Columns.size(); ++i) {
        const TVoucherColumn& col = m_kind->Columns[i];
        if (!col.Insert) continue;
        Variant v = FieldAt(i);
        switch (col.Role) {
        case TVoucherColumnRole::Comments:
            if (m_kind->RedCopyComments.isEmpty()) continue;
            v = m_kind->RedCopyComments;
            break;
        case TVoucherColumnRole::Status: v = kVoucherRedCopy; break;
        case TVoucherColumnRole::VrDate:
            if (m_kind->RedCopyOnBusinessDate && m_book) v = DateOf(m_book->GetBusinessDate());
            break;
        default: break;
        }
        if (col.NegatedOnRed) v = col.Type == TBaseColumnType::Money ? Variant(-v.toCurrency()) : Variant(-v.toInt64());
        names << col.Name;
        values << ColumnSQL(c.get(), col.Type, v);
    }
    QStringList statements{c->InsertSQL(m_kind->Table, names, values)};
    if (m_kind->RedCopyLogged && m_book) statements << m_book->WriteNewLog(copy);
    statements << statusChangeSQL(kVoucherRedSource, m_prem.Status);
    return JoinSQL(statements);
}

QString TDBVoucher::GetDeleteSQL()
{
    return Format(m_kind->DeleteSQL, {GuidToSQL(GetID()), m_kind->Table});
}

QString TDBVoucher::GetModifiedCheckSQL()
{
    if (columnIndex(QStringLiteral("ModifiedTime")) < 0) return {};
    return Format(QStringLiteral("select Count(1) From %s where IID=%s  and  ModifiedTime=%s;"),
                  {m_kind->Table, GuidToSQL(GetID()), DateTimeToSQL(m_prem.ModifiedTime)});
}

QString TDBVoucher::logInsertSQL(const char* table)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    ComPtr<IAccountElement> user = m_book ? m_book->GetCurrentUser() : nullptr;
    // Only a logged-in user can be recorded: without one there is no row.
    if (!c || !user) return {};
    ComPtr<IUniqueObject> userID = query<IUniqueObject>(user);
    return Format(QStringLiteral("insert into %s(VIID,UserName,UserIID) values (%s,%s,%s);"),
                  {QString::fromLatin1(table), c->GuidToSQL(GetID()), c->StrToSQL(user->GetUserName()),
                   c->GuidToSQL(userID ? userID->GetID() : TGUID())});
}

QString TDBVoucher::GetInvalidLogSQL() { return logInsertSQL("LInValidLog"); }
QString TDBVoucher::GetRecheckLogSQL() { return logInsertSQL("LRecheckLog"); }

// --- numbering ---------------------------------------------------------------------------

int TDBVoucher::CountSN(const QString& prefix, const QString& table)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    if (!c) return -1;
    const Variant value = c->QueryValue(LiveSNCountSQL(c.get(), table, LikeEscape(prefix) + QLatin1Char('%')));
    return value.isNumeric() ? value.toInt() : -1;
}

HRESULT TDBVoucher::drawSN(bool monthly, const QString& table, QString& sn)
{
    sn.clear();
    ComPtr<ISqlDataConn> c = GetConnection();
    if (!c) return E_FAIL;
    int y = 0, m = 0, d = 0;
    DecodeDate(m_book->GetBusinessDate(), y, m, d);
    const QString monthPrefix = m_kind->MonthPrefixForm;
    const QString prefix = monthly ? Format(monthPrefix, {y, m}) : Format(QStringLiteral("%d-%.2d-%.2d"), {y, m, d});
    const QString form = monthly ? m_kind->MonthNumberForm : QStringLiteral("%s-%d");
    // The count the triggers keep for the day's (month's) prefix; a prefix
    // they keep none for is counted over the table.
    const TDrawTexts texts = drawTexts(c.get(), table, prefix, form, monthly);
    // One statement answers the count and whether the next number is free:
    // the next sequence, negated when a row already holds it. A count that
    // cannot be read gives no number: a number made from a guess could be
    // one that is taken.
    bool kept = !texts.kept.isEmpty();
    QString countSQL = kept ? texts.kept : texts.counted;
    QString nextSQL = kept ? texts.nextKept : texts.nextCounted;
    Variant next = c->QueryValue(nextSQL.isEmpty() ? countSQL : nextSQL);
    // A book made before the counts were kept has no SNCount: its numbers
    // are counted over the table as they always were.
    if (!next.isNumeric() && kept) {
        kept = false;
        countSQL = texts.counted;
        nextSQL = texts.nextCounted;
        next = c->QueryValue(nextSQL.isEmpty() ? countSQL : nextSQL);
    }
    if (!next.isNumeric()) return E_FAIL;
    // Without the folded statement the count came alone: its next number
    // is still to be probed.
    const qint64 answer = nextSQL.isEmpty() ? -(next.toInt64() + 1) : next.toInt64();
    if (answer == 0) return E_FAIL;
    const int first = int(answer > 0 ? answer : -answer);
    auto take = [&](const QString& candidate) {
        sn = candidate;
        m_drawnSN = candidate;
        m_drawnTable = table;
        m_drawnPrefix = prefix;
        m_drawnMonthly = monthly;
        m_drawingSQL = kept ? texts.drawingKept : texts.drawingCounted;
        return S_OK;
    };
    if (answer > 0) return take(Format(form, {prefix, first}));
    // After a delete the count is lower than the highest number: pass over
    // the numbers some row still holds.
    for (int n = first + (nextSQL.isEmpty() ? 0 : 1); n < first + 10000; ++n) {
        const QString candidate = Format(form, {prefix, n});
        const Variant taken = c->QueryValue(Format(QStringLiteral("select Count(1) From %0:s where SN=%1:s;"),
                                                   {table, c->StrToSQL(candidate)}));
        if (!taken.isNumeric()) return E_FAIL;
        if (taken.toInt64() == 0) return take(candidate);
    }
    return E_FAIL;
}

HRESULT TDBVoucher::NewDaySN(const QString& table, QString& sn) { return drawSN(false, table, sn); }
HRESULT TDBVoucher::NewMonthSN(const QString& table, QString& sn) { return drawSN(true, table, sn); }

HRESULT TDBVoucher::NewSN(QString& sn)
{
    sn.clear();
    return drawSN(m_kind->MonthlyNumbers, m_kind->Table, sn);
}

QStringList TDBVoucher::LoadEmployeeNames()
{
    QStringList names;
    ComPtr<ISqlDataConn> c = GetConnection();
    if (!c || columnIndex(QStringLiteral("EmployeeName")) < 0) return names;
    if (c->QueryStrings(Format(QStringLiteral("select EmployeeName From %s where (Status>=0) Group by EmployeeName  "
                                              "order by EmployeeName asc"),
                               {m_kind->Table}),
                        names) != S_OK)
        names.clear();
    // A voucher without an employee is no name to offer (and the engines
    // sort the empty group apart).
    names.removeAll(QString());
    return names;
}

bool TDBVoucher::HoldsDrawnSN() { return IsDrawnSN(m_prem.SN); }
bool TDBVoucher::IsDrawnSN(const QString& sn) const { return !m_drawnSN.isEmpty() && sn == m_drawnSN; }

QString TDBVoucher::GetFreeSNGuardSQL()
{
    ComPtr<ISqlDataConn> c = GetConnection();
    if (!c || !HoldsDrawnSN()) return {};
    // The session's guard: the batch fails when another row holds the
    // number inside this very transaction.
    return FreeSNGuardSQL(c.get(), m_drawnTable, m_drawnSN, GetID());
}

QString TDBVoucher::DrawingBatch(const std::function<QString()>& build)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    const int snColumn = columnIndex(QStringLiteral("SN"));
    if (!c || !HoldsDrawnSN() || m_drawingSQL.isEmpty() || m_drawnTable.compare(m_kind->Table, Qt::CaseInsensitive) != 0 ||
        snColumn < 0 || !m_kind->Columns[snColumn].Insert)
        return {};
    // The statements are made with a stand-in number no text holds by
    // chance; the voucher carries its number again whatever happens.
    const QString drawn = m_drawnSN;
    const QString standIn = QStringLiteral("#") + TGUID::create().toString();
    m_prem.SN = m_drawnSN = standIn;
    QString batch;
    try {
        batch = build();
    } catch (...) {
        m_prem.SN = m_drawnSN = drawn;
        throw;
    }
    m_prem.SN = m_drawnSN = drawn;
    // The voucher's own row comes first and holds the number: there the
    // number is drawn, once the batch holds the lock of the numbers of its
    // table and prefix (saves of other kinds and periods go on meanwhile)
    // and before the row's own count is kept; every later statement reads
    // it from the row.
    const QString literal = c->StrToSQL(standIn);
    const QString head = Format(QStringLiteral("insert into %s("), {m_kind->Table});
    const qsizetype first = batch.indexOf(literal);
    if (!batch.trimmed().startsWith(head, Qt::CaseInsensitive) || first < 0) return {};
    QString rest = batch.mid(first + literal.size());
    rest.replace(literal, Format(QStringLiteral("(select SN From %s where IID=%s)"), {m_kind->Table, GuidToSQL(GetID())}));
    // A number written inside another text cannot be taken from the row.
    if (rest.contains(standIn)) return {};
    const QString lock = ResourceLockSQL(c.get(), NumberResource(m_drawnTable, m_drawnPrefix));
    return lock + QStringLiteral("\r\n") + batch.left(first) + m_drawingSQL + rest;
}

void TDBVoucher::KeepStoredSN() { m_drawnSN = m_prem.SN; }

QString TDBVoucher::GetChangeClaimsSQL(TVoucherChange change)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    // The number as stored is the one last read: the batch's change guard
    // fails it when the row was changed since.
    if (!c || GetID().isNull() || GetModifiedCheckSQL().isEmpty() || !m_rowSN) return {};
    QStringList numbers;
    if (change == TVoucherChange::Delete) numbers << *m_rowSN;
    // A number written in another case is a change of the row's text too:
    // the triggers keep its counts again.
    if (change == TVoucherChange::Save && *m_rowSN != m_prem.SN) numbers << *m_rowSN << m_prem.SN;
    QStringList resources{QStringLiteral("v|%1|%2").arg(m_kind->Table, GetID().toString()).toLower()};
    for (const QString& sn : std::as_const(numbers))
        for (const QString& prefix : NumberCountPrefixes(sn)) resources << NumberResource(m_kind->Table, prefix);
    resources.removeDuplicates();
    QStringList claims;
    for (const QString& resource : std::as_const(resources)) claims << ResourceLockSQL(c.get(), resource);
    return JoinSQL(claims);
}

HRESULT TDBVoucher::RedrawSN()
{
    if (!HoldsDrawnSN()) return E_FAIL;
    QString sn;
    const HRESULT r = drawSN(m_drawnMonthly, m_drawnTable, sn);
    if (r == S_OK) m_prem.SN = sn;
    return r;
}

// --- list rows ---------------------------------------------------------------------------

const QList<TVoucherListColumn>& TDBVoucher::trailingColumns()
{
    static const QList<TVoucherListColumn> rows{
        {QStringLiteral("修改日期"), {}, kDateFlag, 0, [](TDBVoucher& v) -> Variant { return v.m_prem.ModifiedTime; }},
        {QStringLiteral("制单日期"), {}, kDateFlag, 0, [](TDBVoucher& v) -> Variant { return v.GetMakeTime(); }},
        {QStringLiteral("制单人"), {}, kTextFlag, 0, [](TDBVoucher& v) -> Variant { return v.GetMakerName(); }},
        {QStringLiteral("复核人"),
         {},
         kTextFlag,
         0,
         [](TDBVoucher& v) -> Variant {
             ComPtr<ILogItem> log = v.recheckLog();
             return log ? log->GetUserName() : QString();
         }},
        {QStringLiteral("单据状态"),
         {},
         kTextFlag,
         0,
         [](TDBVoucher& v) -> Variant { return VoucherStatusCaption(v.m_prem.Status); }},
    };
    return rows;
}

const QList<TVoucherListColumn>& TDBVoucher::SearchBaseColumns()
{
    // Company, employee, content, amount and type are the kind's to fill.
    static const QList<TVoucherListColumn> rows{
        {QStringLiteral("单据号"), {}, kTextFlag, 0, [](TDBVoucher& v) -> Variant { return v.m_prem.SN; }},
        {QStringLiteral("公司名称")},
        {QStringLiteral("经办人")},
        {QStringLiteral("内容")},
        {QStringLiteral("金额"), {}, kMoneyFlag},
        {QStringLiteral("单据日期"), {}, kDateFlag, 0, [](TDBVoucher& v) -> Variant { return v.m_prem.VrDate; }},
        {QStringLiteral("单据类型")},
        {QStringLiteral("修改日期"), {}, kDateFlag, 0, [](TDBVoucher& v) -> Variant { return v.m_prem.ModifiedTime; }},
        {QStringLiteral("制单日期"), {}, kDateFlag, 0, [](TDBVoucher& v) -> Variant { return v.GetMakeTime(); }},
        {QStringLiteral("制单人"), {}, kTextFlag, 0, [](TDBVoucher& v) -> Variant { return v.GetMakerName(); }},
        {QStringLiteral("单据状态"),
         {},
         kTextFlag,
         0,
         [](TDBVoucher& v) -> Variant { return VoucherStatusCaption(v.m_prem.Status); }},
    };
    return rows;
}

QString TDBVoucher::RowCaption(const QList<TVoucherListColumn>& rows, int column)
{
    return column >= 0 && column < rows.size() ? rows[column].Caption : QString();
}

Variant TDBVoucher::RowValue(const QList<TVoucherListColumn>& rows, int column)
{
    if (column < 0 || column >= rows.size()) return Variant();
    const TVoucherListColumn& c = rows[column];
    if (c.Value) return c.Value(*this);
    if (c.SeenBy && !c.SeenBy(m_book.get())) return Variant();
    return c.Column.isEmpty() ? Variant() : Field(c.Column);
}

int TDBVoucher::RowOption(const QList<TVoucherListColumn>& rows, int column)
{
    return column >= 0 && column < rows.size() ? rows[column].Option : -1;
}

quint32 TDBVoucher::RowFlags(const QList<TVoucherListColumn>& rows, int column)
{
    if (column < 0 || column >= rows.size()) return kTextFlag;
    const TVoucherListColumn& c = rows[column];
    if (c.FlagsOf) return c.FlagsOf(*this);
    return c.SeenBy && !c.SeenBy(m_book.get()) ? CellFlags::Concealed : c.Flags;
}

int TDBVoucher::GetColumnCount() { return GetOwnColumnCount() + int(trailingColumns().size()); }

QString TDBVoucher::GetColumnCaption(int column)
{
    const int n = GetOwnColumnCount();
    return column >= 0 && column < n ? GetOwnColumnCaption(column) : RowCaption(trailingColumns(), column - n);
}

Variant TDBVoucher::GetColumnValue(int column)
{
    const int n = GetOwnColumnCount();
    if (column >= 0 && column < n) return GetOwnColumnValue(column);
    const int t = column - n;
    // Beyond the columns: an empty text.
    return t >= 0 && t < trailingColumns().size() ? RowValue(trailingColumns(), t) : Variant(QString());
}

int TDBVoucher::GetColumnOption(int column)
{
    const int n = GetOwnColumnCount();
    if (column >= 0 && column < n) return GetOwnColumnOption(column);
    // The trailing columns are hidden until chosen, the state where the
    // kind shows it.
    const bool status = m_kind->StatusColumnShown && column - n == int(trailingColumns().size()) - 1;
    return status ? 0 : -1;
}

quint32 TDBVoucher::GetColumnFlags(int column)
{
    const int n = GetOwnColumnCount();
    return column >= 0 && column < n ? GetOwnColumnFlags(column) : RowFlags(trailingColumns(), column - n);
}

Variant TDBVoucher::GetColumnTitle(int column)
{
    const int n = GetOwnColumnCount();
    return column >= 0 && column < n ? GetOwnColumnTitle(column) : Variant(QString());
}

int TDBVoucher::GetOwnColumnCount() { return int(m_kind->ListColumns.size()); }

const QList<TVoucherListColumn>* TDBVoucher::CellRows() { return &m_kind->ListColumns; }

QString TDBVoucher::GetOwnColumnCaption(int column) { return RowCaption(m_kind->ListColumns, column); }

Variant TDBVoucher::GetOwnColumnValue(int column)
{
    return column >= 0 && column < m_kind->ListColumns.size() ? RowValue(m_kind->ListColumns, column)
                                                              : Variant(QString());
}

Variant TDBVoucher::GetOwnColumnTitle(int column)
{
    return column >= 0 && column < m_kind->ListColumns.size() ? m_kind->ListColumns[column].Title : QString();
}

// A column the kind does not declare is hidden.
int TDBVoucher::GetOwnColumnOption(int column) { return RowOption(m_kind->ListColumns, column); }

quint32 TDBVoucher::GetOwnColumnFlags(int column) { return RowFlags(m_kind->ListColumns, column); }

// --- log items ---------------------------------------------------------------------------

ComPtr<ILogItem> TDBVoucher::logItem(const TGUID& kind)
{
    if (!m_book || IsNullID()) return nullptr;
    return query<ILogItem>(m_book->GetElement(GetID(), kind));
}

void TDBVoucher::LoadLogItems()
{
    if (m_logItemsAhead && !IsNullID() && m_logItemsAhead(GetID(), m_newLog, m_recheckLog)) return;
    m_newLog = logItem(kNewLogKind);
    m_recheckLog = logItem(kRecheckLogKind);
}

bool TDBVoucher::LogItemsRead() { return SmartBuff()->Contains(TSmartKey::of(&TDBVoucher::LoadLogItems, this)); }

void TDBVoucher::AdoptLogItems(const ComPtr<ILogItem>& made, const ComPtr<ILogItem>& rechecked)
{
    m_newLog = made;
    m_recheckLog = rechecked;
    // Marked read, so that they are not read again for this ID.
    SmartBuff()->Get(TSmartKey::of(&TDBVoucher::LoadLogItems, this), [] { return Variant(); });
}

ComPtr<ILogItem> TDBVoucher::newLog()
{
    SmartBuff()->Run(&TDBVoucher::LoadLogItems, this);
    return m_newLog;
}

ComPtr<ILogItem> TDBVoucher::recheckLog()
{
    SmartBuff()->Run(&TDBVoucher::LoadLogItems, this);
    return m_recheckLog;
}

QString TDBVoucher::GetMakerName()
{
    ComPtr<ILogItem> log = newLog();
    return log ? log->GetUserName() : QString();
}

TDateTime TDBVoucher::GetMakeTime()
{
    ComPtr<ILogItem> log = newLog();
    return log ? log->GetTime() : m_prem.EstablishTime;
}

TGUID TDBVoucher::GetMakerIID()
{
    ComPtr<ILogItem> log = newLog();
    return log ? log->GetUserIID() : TGUID();
}

void TDBVoucher::GetLogCaption(QString& text)
{
    switch (m_prem.Status) {
    case -1:
    case 0: text = joinLogs({logItem(kNewLogKind)}); break;
    case 1: text = joinLogs({logItem(kRecheckLogKind), logItem(kNewLogKind)}); break;
    case -3: text = joinLogs({logItem(kRedLogKind), logItem(kNewLogKind)}); break;
    case -4: text = joinLogs({logItem(kRedNewLogKind)}); break;
    case -2:
    case -5:
    case -6: text = joinLogs({logItem(kInvalidLogKind), logItem(kNewLogKind)}); break;
    default: break;
    }
}

// --- entry form, reset, copy -------------------------------------------------------------

int TDBVoucher::EditAndSave(IInterface* form, bool& again)
{
    again = false;
    ComPtr<IEditUI> ui = query<IEditUI>(form);
    if (!ui || ui->SetEditElement(ReservedHook()) != S_OK) return E_FAIL;
    const int r = IsNullID() ? ui->NewModal() : ui->EditModal();
    if (!(r & kEditUISaved)) return E_FAIL;
    if (ui->SaveToElement(ReservedHook()) != S_OK) return E_FAIL;
    const int saved = SqlOp()->Save();
    again = (r & kEditUIGoOn) != 0;
    return saved;
}

void TDBVoucher::Reset()
{
    TVoucher::Reset();
    if (m_book) m_prem.VrDate = DateOf(m_book->GetBusinessDate());
    if (m_sqlOp) m_sqlOp->ClearLoaded();
}

void TDBVoucher::CopyTo(TDBVoucher* other)
{
    if (!other || other == this) return;
    TVoucher::CopyTo(other);
    if (other->m_kind == m_kind) other->m_fields = m_fields;
    other->m_stored = m_stored;
    // A drawn number stays one in the copy: its save draws it again.
    other->m_drawnSN = m_drawnSN;
    other->m_drawnTable = m_drawnTable;
    other->m_drawnMonthly = m_drawnMonthly;
    other->m_rowSN = m_rowSN;
    other->SetAccountBook(m_book.get());
}
