#include "data/opclass/SQLVoucherOP.h"

#include <functional>
#include <optional>

#include <QGuiApplication>

#include "interfaces/VoucherGuards.h"
#include "interfaces/Operations.h"
#include "interfaces/Program.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "framework/opclass/ListSupport.h"
#include "data/opclass/SqlOp.h"
#include "platform/MsgBox.h"
#include "platform/AppTitle.h"

using namespace sqlop;

namespace {
// The write transaction a save opens before it builds its batch: the batch
// commits it; anything that ends the save before the batch ran undoes it.
class WriteScope {
public:
    explicit WriteScope(ComPtr<ISqlAdoConn> conn) : m_conn(std::move(conn)) { m_begun = m_conn && m_conn->BeginWrite() == S_OK; }
    ~WriteScope()
    {
        if (m_begun) m_conn->AbandonWrite();
    }
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;
    bool begun() const { return m_begun; }

private:
    ComPtr<ISqlAdoConn> m_conn;
    bool m_begun = false;
};

// The voucher's own element texts (the voucher answers IElement with this
// operation, so they are asked through its view interface).
ComPtr<IElement> ownElement(IInterface* controller) { return query<IViewElement>(controller); }

// IProgram.Confirm: Yes goes on; text receives the reason the user gave.
bool confirmWithReason(const QString& text, const QString& caption, QString& reason)
{
    reason.clear();
    if (IProgram* program = Program()) return program->Confirm(text, caption, reason);
    return plat::messageBox(text, caption, MB_YESNO | MB_ICONWARNING) == IDYES;
}

// The voucher's closed-month guard; empty for a voucher without one.
QString closedMonthGuard(IInterface* controller)
{
    ComPtr<IClosedMonthGuard> guard = query<IClosedMonthGuard>(controller);
    return guard ? guard->GetClosedMonthGuardSQL() : QString();
}

// The batch that failed was stopped by the closed-month guard (the engines
// name its column in their refusal).
bool stoppedByClosedMonth() { return LastFailure().contains(QLatin1String("closedmonth"), Qt::CaseInsensitive); }

// The status a voucher gets when it is invalidated.
int invalidatedStatus(int status)
{
    switch (status) {
    case -1: return -2;
    case 0: return -5;
    case 1: return -6;
    default: return status;
    }
}

}  // namespace

// One status command of the table: what it asks, what it runs, what it sets.
struct TSQLVoucherOP::Command {
    // May-do test: true, or false with the reason.
    std::function<bool(ISQLVoucherElement*, QString& reason)> allowed;
    QString refusal;         // %s caption, %s reason
    QString refusalCaption;  // %s type caption
    // Every command but red reversal (the way a settled voucher is undone)
    // is refused in a closed month.
    bool closedMonthGuarded = true;
    // Unless silent: true to go on; note receives what goes to the log.
    std::function<bool(const QString& caption, const QString& kind, const QString& reason, QString& note)> confirm;
    std::function<QStringList(ISQLVoucherElement*, ISqlAccountBookElement*, ISqlDataConn*, const QString& note)> statements;
    std::function<int(int before)> statusAfter;
    bool rereads = true;  // false when the row is gone afterwards
    // What it does to the row, for the resources its batch claims.
    TVoucherChange change = TVoucherChange::Status;
};

TSQLVoucherOP::TSQLVoucherOP(IInterface* controller) : Implements(controller)
{
    if (!Supports<ISQLVoucherElement>(controller))
        throw EAssertionFailed(Format(QStringLiteral("%s不支持ISQLVoucherElement"), {ClassNameOf(controller)}) +
                               Format(QStringLiteral(" (SQLVoucherOP.cpp, %d)"), {__LINE__}));
}

ComPtr<ISQLVoucherElement> TSQLVoucherOP::voucher() { return query<ISQLVoucherElement>(Controller()); }
ComPtr<ISqlAccountBookElement> TSQLVoucherOP::book() { return AccountBookOf(Controller()); }
ComPtr<ISqlDataConn> TSQLVoucherOP::conn() { return DataConnOf(Controller()); }

QString TSQLVoucherOP::GetCaption()
{
    ComPtr<IElement> e = ownElement(Controller());
    return e ? e->GetCaption() : QString();
}

QString TSQLVoucherOP::GetDescription()
{
    ComPtr<IElement> e = ownElement(Controller());
    return e ? e->GetDescription() : QString();
}

QString TSQLVoucherOP::GetTypeCaption()
{
    ComPtr<IElement> e = ownElement(Controller());
    return e ? e->GetTypeCaption() : QString();
}

// --- loading and probes ----------------------------------------------------------------

int TSQLVoucherOP::Synchronize(int direction, IProgressTaskCallback*)
{
    if (direction != 0) return 1;
    ComPtr<ISQLVoucherElement> v = voucher();
    if (!v) return E_FAIL;
    return Guarded([&] {
        const HRESULT code = ReadRow(conn().get(), v->GetReadSQL(),
                                     [&](int column, const Variant& value) { v->SetFieldValue(column, value); });
        if (code == S_OK) {
            m_loaded = 1;
            v->SetStored(true);
        }
        return code;
    });
}

bool TSQLVoucherOP::NeedsRefresh()
{
    ComPtr<ISQLVoucherElement> v = voucher();
    return v && sqlop::NeedsRefresh(conn().get(), v->GetModifiedCheckSQL());
}

bool TSQLVoucherOP::IsModified()
{
    ComPtr<ISQLVoucherElement> v = voucher();
    return v && sqlop::IsModified(conn().get(), v->GetModifiedCheckSQL());
}

void TSQLVoucherOP::reread()
{
    ComPtr<ISQLVoucherElement> v = voucher();
    if (v && !v->GetReadSQL().isEmpty()) Synchronize(0, nullptr);
}

TReadBack TSQLVoucherOP::readBackOf(ISQLVoucherElement* v)
{
    TReadBack r;
    r.sql = v->GetReadSQL();
    r.setField = [v](int column, const Variant& value) { v->SetFieldValue(column, value); };
    return r;
}

void TSQLVoucherOP::tookReadBack(const TReadBack& readBack)
{
    // As Synchronize takes a row; without one it reads as before.
    if (!readBack.read) return reread();
    m_loaded = 1;
    if (ComPtr<ISQLVoucherElement> v = voucher()) v->SetStored(true);
}

// --- saving -----------------------------------------------------------------------------

int TSQLVoucherOP::Save(bool silent)
{
    return Guarded([&] { return save(silent); });
}

int TSQLVoucherOP::save(bool silent)
{
    try {
        return saveOnce(silent);
    } catch (const Exception& e) {
        // A value the literal makers refuse: nothing was run.
        return ReportFailure(silent, Format(QStringLiteral("无法保存%s:%s"), {GetCaption(), ReasonText(FailureText(e.message()))}),
                             Format(QStringLiteral("保存%s提示"), {GetTypeCaption()}));
    }
}

int TSQLVoucherOP::saveOnce(bool silent)
{
    ComPtr<ISQLVoucherElement> v = voucher();
    ComPtr<ISqlAccountBookElement> b = book();
    ComPtr<ISqlDataConn> c = b ? b->GetDataConn() : nullptr;
    if (!v || !c) return E_FAIL;
    v->PrepareSave();
    const QString caption = GetCaption();
    const QString refusalCaption = Format(QStringLiteral("保存%s提示"), {GetTypeCaption()});
    if (QString reason; !v->CanDo(kVoucherCanSave, reason))
        return Refuse(silent, Format(QStringLiteral("无法保存%s:%s"), {caption, reason}), refusalCaption);
    TGUID id = GetID();
    bool insert = id.isNull();
    if (insert) {
        id = TGUID::create();
        v->SetID(id);
    } else if (v->IsStored() && !v->GetModifiedCheckSQL().isEmpty()) {
        // Read or stored by this session, and guarded: the update's guard
        // finds the row as it was read inside the transaction, so a row
        // deleted meanwhile is refused there as changed, as the count
        // would have had it refused.
        insert = false;
    } else {
        Variant count;
        const HRESULT code = c->TryQueryValue(v->GetExistsSQL(), count);
        if (code != S_OK) return code;
        insert = !(count.isNumeric() && count.toInt64() != 0);
        // The row of a voucher read or stored before is gone: another user
        // deleted it, and inserting it would bring it back.
        if (insert && v->IsStored()) return RefuseChanged(silent);
    }
    // The row as saved is read back in the same trip as the batch.
    TReadBack readBack = readBackOf(v.get());
    const QString closedMonth = closedMonthGuard(Controller());
    bool changed = false;
    HRESULT r = S_OK;
    bool drewInBatch = false;
    ComPtr<IVoucherNumberGuard> numbering = insert ? query<IVoucherNumberGuard>(Controller()) : nullptr;
    if (insert) {
        auto insertBatch = [&] {
            const QString statements = v->GetInsertSQL();
            // A kind that guards its numbers itself has the guard in its
            // statements already: once is enough.
            QString guard = numbering ? numbering->GetFreeSNGuardSQL() : QString();
            if (!guard.isEmpty() && statements.contains(guard)) guard.clear();
            return QStringList{statements, b->WriteNewLog(id), guard, closedMonth};
        };
        // A number drawn by counting is drawn again once the book's write
        // lock is held, in the transaction that stores the voucher: no other
        // save can take it in between, so none fails for the number. The
        // batch draws it itself where it can; otherwise the transaction is
        // opened first and the number drawn in it before the batch is made.
        const bool drawn = numbering && numbering->HoldsDrawnSN();
        const QString drawing = drawn ? numbering->DrawingBatch([&] { return c->JoinSQL(insertBatch()); }) : QString();
        std::optional<WriteScope> write;
        if (!drawing.isEmpty()) {
            drewInBatch = true;
            r = RunBatch(c.get(), {drawing}, &readBack);
        } else {
            if (drawn) {
                write.emplace(query<ISqlAdoConn>(c));
                r = write->begun() ? numbering->RedrawSN() : E_FAIL;
            }
            if (r == S_OK) r = RunBatch(c.get(), insertBatch(), &readBack);
        }
    } else {
        // The voucher claims itself (and the numbers its change moves): on a
        // shared book saves of other vouchers go on meanwhile.
        ComPtr<IVoucherNumberGuard> claiming = query<IVoucherNumberGuard>(Controller());
        const QString claims = claiming ? claiming->GetChangeClaimsSQL(TVoucherChange::Save) : QString();
        r = RunGuardedBatch(c.get(), v->GetModifiedCheckSQL(), {v->GetUpdateSQL(), closedMonth}, changed, -1, &readBack,
                            claims);
    }
    if (changed) return RefuseChanged(silent);
    if (r != S_OK) {
        if (stoppedByClosedMonth())
            return Refuse(silent, Format(QStringLiteral("无法保存%s:%s"), {caption, kClosedMonthText}), refusalCaption);
        return ReportFailure(silent, Format(QStringLiteral("无法保存%s:%s"), {caption, ReasonText(LastFailure())}),
                             refusalCaption);
    }
    v->SetStored(true);
    tookReadBack(readBack);
    if (drewInBatch) numbering->KeepStoredSN();
    return S_OK;
}

// --- status commands --------------------------------------------------------------------

int TSQLVoucherOP::run(const Command& command, bool silent)
{
    try {
        ComPtr<ISQLVoucherElement> v = voucher();
        if (!v) return E_FAIL;
        const QString caption = GetCaption();
        const QString kind = GetTypeCaption();
        QString reason;
        if (!command.allowed(v.get(), reason))
            return Refuse(silent, Format(command.refusal, {caption, reason}), Format(command.refusalCaption, {kind}));
        QString note;
        if (!silent && !command.confirm(caption, kind, reason, note)) return 1;
        ComPtr<ISqlAccountBookElement> b = book();
        ComPtr<ISqlDataConn> c = b ? b->GetDataConn() : nullptr;
        if (!c) return E_FAIL;
        bool changed = false;
        // The status before the command: the read back brings the new one.
        const int before = v->GetStatus();
        TReadBack readBack;
        if (command.rereads) readBack = readBackOf(v.get());
        // The command's own statement changes the voucher's one row, or the
        // voucher was not as it was read.
        QStringList statements = command.statements(v.get(), b.get(), c.get(), note);
        if (command.closedMonthGuarded) statements << closedMonthGuard(Controller());
        ComPtr<IVoucherNumberGuard> claiming = query<IVoucherNumberGuard>(Controller());
        const QString claims = claiming ? claiming->GetChangeClaimsSQL(command.change) : QString();
        const HRESULT r = RunGuardedBatch(c.get(), v->GetModifiedCheckSQL(), statements, changed, 1,
                                          command.rereads ? &readBack : nullptr, claims);
        if (changed) return RefuseChanged(silent);
        if (r != S_OK && stoppedByClosedMonth())
            return Refuse(silent, Format(command.refusal, {caption, kClosedMonthText}), Format(command.refusalCaption, {kind}));
        if (r != S_OK)
            return ReportFailure(silent, Format(command.refusal, {caption, ReasonText(LastFailure())}),
                                 Format(command.refusalCaption, {kind}));
        if (command.rereads) tookReadBack(readBack);
        v->SetStatus(command.statusAfter(before));
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

namespace {

// "Yes" to the may-do test's question under the caption.
auto askReason(const char* captionFormat)
{
    return [captionFormat](const QString&, const QString& kind, const QString& reason, QString&) {
        return Confirmed(false, reason, Format(QString::fromUtf8(captionFormat), {kind}));
    };
}

auto canDo(uint8_t kind)
{
    return [kind](ISQLVoucherElement* v, QString& reason) { return v->CanDo(kind, reason); };
}

}  // namespace

bool TSQLVoucherOP::CanRecheck(QString& reason)
{
    ComPtr<ISQLVoucherElement> v = voucher();
    return v && v->CanDo(kVoucherCanRecheck, reason);
}

int TSQLVoucherOP::Recheck(bool silent)
{
    Command c;
    c.allowed = canDo(kVoucherCanRecheck);
    c.refusal = QStringLiteral("无法复核%s:%s\r\n\r\n请检查是否可复核");
    c.refusalCaption = QStringLiteral("复核%s提示");
    c.confirm = askReason("确认%s复核");
    c.statements = [this](ISQLVoucherElement* v, ISqlAccountBookElement* b, ISqlDataConn*, const QString&) {
        return QStringList{v->GetRecheckSQL(), b->WriteRecheckLog(GetID())};
    };
    c.statusAfter = [](int) { return 1; };
    return run(c, silent);
}

bool TSQLVoucherOP::CanUnCheck(QString& reason)
{
    ComPtr<ISQLVoucherElement> v = voucher();
    return v && v->CanDo(kVoucherCanUnCheck, reason);
}

int TSQLVoucherOP::UnCheck(bool silent)
{
    Command c;
    c.allowed = canDo(kVoucherCanUnCheck);
    c.refusal = QStringLiteral("无法复核%s:%s\r\n\r\n请检查是否可复核");
    c.refusalCaption = QStringLiteral("复核%s提示");
    c.confirm = askReason("确认%s反核");
    c.statements = [this](ISQLVoucherElement* v, ISqlAccountBookElement*, ISqlDataConn* conn, const QString&) {
        return QStringList{v->GetUnCheckSQL(),
                           Format(QStringLiteral("delete From LRecheckLog Where VIID=%0:s;"), {conn->GuidToSQL(GetID())})};
    };
    c.statusAfter = [](int) { return 0; };
    return run(c, silent);
}

int TSQLVoucherOP::Invalidate(bool silent)
{
    Command c;
    c.allowed = canDo(kVoucherCanInvalidate);
    c.refusal = QStringLiteral("无法作废%s:%s\r\n\r\n请检查是否可作废");
    c.refusalCaption = QStringLiteral("作废%s提示");
    c.confirm = [](const QString&, const QString& kind, const QString& reason, QString& note) {
        return confirmWithReason(reason, Format(QStringLiteral("确认%s作废"), {kind}), note);
    };
    c.statements = [this](ISQLVoucherElement* v, ISqlAccountBookElement* b, ISqlDataConn*, const QString& note) {
        return QStringList{v->GetInvalidateSQL(), b->WriteInValidLog(GetID(), note)};
    };
    c.statusAfter = invalidatedStatus;
    return run(c, silent);
}

int TSQLVoucherOP::RedReverse(bool silent)
{
    Command c;
    // Like every other command, red reversal runs only where the voucher's
    // state allows it, even for a caller that kept the capability from an
    // earlier state.
    c.allowed = [this](ISQLVoucherElement* v, QString& reason) {
        if (!(v->GetOperationMask() & kMaskRed)) {
            reason = Format(QStringLiteral("不能冲红%s"), {GetCaption()});
            return false;
        }
        return v->CanDo(kVoucherCanRed, reason);
    };
    c.refusal = QStringLiteral("无法冲红%s:%s\r\n\r\n请检查是否可冲红");
    c.refusalCaption = QStringLiteral("冲红%s提示");
    c.confirm = [](const QString& caption, const QString& kind, const QString&, QString&) {
        return Confirmed(false, Format(QStringLiteral("确认要冲红%s\r\n"), {caption}),
                         Format(QStringLiteral("确认%s冲红"), {kind}));
    };
    c.statements = [this](ISQLVoucherElement* v, ISqlAccountBookElement* b, ISqlDataConn*, const QString&) {
        return QStringList{v->GetRedSQL(), b->WriteInValidLog(GetID(), QString())};
    };
    c.statusAfter = [](int) { return -3; };
    c.closedMonthGuarded = false;
    return run(c, silent);
}

bool TSQLVoucherOP::CanDelete(QString& reason)
{
    ComPtr<ISQLVoucherElement> v = voucher();
    return v && v->CanDo(kVoucherCanDelete, reason);
}

int TSQLVoucherOP::Delete(bool silent)
{
    Command c;
    c.allowed = canDo(kVoucherCanDelete);
    c.refusal = QStringLiteral("无法删除%s:%s\r\n\r\n请检查是否可删除");
    c.refusalCaption = QStringLiteral("删除%s提示");
    c.confirm = [](const QString& caption, const QString& kind, const QString&, QString&) {
        return Confirmed(false, Format(QStringLiteral("确认要删除%s\r\n警告:该删除操作将不可恢复!"), {caption}),
                         Format(QStringLiteral("确认%s删除"), {kind}));
    };
    c.statements = [](ISQLVoucherElement* v, ISqlAccountBookElement*, ISqlDataConn*, const QString&) {
        return QStringList{v->GetDeleteSQL()};
    };
    c.statusAfter = [](int) { return 10; };
    c.rereads = false;
    c.change = TVoucherChange::Delete;
    return run(c, silent);
}

int TSQLVoucherOP::Post(bool silent)
{
    ComPtr<ISQLVoucherElement> v = voucher();
    if (!v) return E_FAIL;
    const int before = v->GetStatus();
    try {
        const QString caption = GetCaption();
        const QString kind = GetTypeCaption();
        QString reason;
        if (!v->CanDo(kVoucherCanPost, reason))
            return Refuse(silent, Format(QStringLiteral("无法过账%s:%s"), {caption, reason}),
                          Format(QStringLiteral("过账%s提示"), {kind}));
        // Asked before the confirmation so nobody confirms what is refused.
        // Without a question the stored voucher's save makes the same test
        // inside its transaction (the update's guard), and refuses alike.
        if (!(silent && v->IsStored()) && IsModified()) return RefuseChanged(silent);
        if (!Confirmed(silent, Format(QStringLiteral("确认要过账%s\r\n"), {caption}),
                       Format(QStringLiteral("确认%s过账"), {kind})))
            return 1;
        // Posting is saving with status 0; a save that does not happen
        // leaves the voucher a draft.
        v->SetStatus(0);
        const int r = save(silent);
        v->SetStatus(r == S_OK ? 0 : before);
        return r;
    } catch (...) {
        v->SetStatus(before);
        return E_FAIL;
    }
}

int TSQLVoucherOP::AddComment(bool silent)
{
    try {
        ComPtr<ISQLVoucherElement> v = voucher();
        ComPtr<ISqlAccountBookElement> b = book();
        ComPtr<ISqlDataConn> c = b ? b->GetDataConn() : nullptr;
        if (!v || !c) return E_FAIL;
        ComPtr<IAccountElement> user = b->GetCurrentUser();
        ComPtr<IUniqueObject> userID = query<IUniqueObject>(user);
        // No command of the system gives a comment text yet: the row
        // records who commented on which voucher.
        const QString sql = Format(
            QStringLiteral("insert into LAddCommentLog(IID,VIID,Content,UserName,UserIID,VtypeIID) values "
                           "(%0:s,%1:s,%2:s,%3:s,%4:s,%5:s);"),
            {c->GuidToSQL(TGUID::create()), c->GuidToSQL(GetID()), c->StrToSQL(QString()),
             c->StrToSQL(user ? user->GetUserName() : QString()), c->GuidToSQL(userID ? userID->GetID() : TGUID()),
             c->GuidToSQL(v->GetVoucherKindIID())});
        return RunBatch(c.get(), {sql});
    } catch (...) {
        return E_FAIL;
    }
}

// --- entry forms ------------------------------------------------------------------------

int TSQLVoucherOP::takeFormResult(IEditUI* form, int modalResult, bool andSave)
{
    if (!(modalResult & kEditUISaved)) return E_FAIL;
    ComPtr<ISQLVoucherElement> v = voucher();
    const HRESULT taken = form->SaveToElement(v->ReservedHook());
    if (!andSave) return taken;
    if (taken != S_OK) return E_FAIL;
    return save(false);
}

int TSQLVoucherOP::Edit()
{
    try {
        ComPtr<ISQLVoucherElement> v = voucher();
        if (!v || GetID().isNull()) return E_FAIL;
        if (v->GetOperationMask() & kMaskEdit) {
            ComPtr<IEditUI> form = query<IEditUI>(v->CreateEditForm());
            if (!form || form->SetEditElement(v->ReservedHook()) != S_OK) return E_FAIL;
            return takeFormResult(form.get(), form->EditModal(), true);
        }
        QString text;
        switch (v->GetStatus()) {
        case 0: text = QStringLiteral("该单据%s已经过账,不能编辑\r\n提示：如果该单据有误，请作废该单据"); break;
        case 1: text = QStringLiteral("该单据%s已经复核,不能编辑和作废\r\n提示：如果该单据有误，请冲该单据红票"); break;
        case -3:
        case -4: text = QStringLiteral("该单据%s已经冲红票,不能编辑"); break;
        case -2:
        case -5:
        case -6: text = QStringLiteral("该单据%s已经作废,不能编辑"); break;
        default: text = QStringLiteral("该单据%s不能编辑"); break;
        }
        ShowMessage(Format(text, {GetCaption()}), plat::AppTitle(), kWarningFlags);
        return E_FAIL;
    } catch (...) {
        return E_FAIL;
    }
}

int TSQLVoucherOP::NewOneAndSave()
{
    try {
        ComPtr<ISQLVoucherElement> v = voucher();
        ComPtr<IEditUI2> form = v ? query<IEditUI2>(v->CreateEditForm()) : nullptr;
        if (!form || form->SetEditElement(v->ReservedHook()) != S_OK) return E_FAIL;
        return takeFormResult(form.get(), form->ImportModal(), true);
    } catch (...) {
        return E_FAIL;
    }
}

int TSQLVoucherOP::NewOne()
{
    try {
        ComPtr<ISQLVoucherElement> v = voucher();
        ComPtr<IEditUI2> form = v ? query<IEditUI2>(v->CreateEditForm()) : nullptr;
        if (!form || form->SetEditElement(v->ReservedHook()) != S_OK) return E_FAIL;
        return takeFormResult(form.get(), form->ImportModal(), false);
    } catch (...) {
        return E_FAIL;
    }
}

// --- TSQLReadAbleElementOp --------------------------------------------------------------

TSQLReadAbleElementOp::TSQLReadAbleElementOp(IInterface* controller) : Implements(controller)
{
    if (!Supports<ISqlReadAbleElement>(controller))
        throw EAssertionFailed(Format(QStringLiteral("%s不支持ISqlReadAbleElement"), {ClassNameOf(controller)}) +
                               Format(QStringLiteral(" (SQLVoucherOP.cpp, %d)"), {__LINE__}));
}

int TSQLReadAbleElementOp::Synchronize(int direction, IProgressTaskCallback*)
{
    if (direction != 0) return 1;
    ComPtr<ISqlReadAbleElement> e = query<ISqlReadAbleElement>(Controller());
    if (!e) return E_FAIL;
    HRESULT code = E_FAIL;
    try {
        code = ReadRow(DataConnOf(Controller()).get(), e->GetSelectSQL(),
                       [&](int column, const Variant& value) { e->SetFieldValue(column, value); });
    } catch (...) {
        code = E_FAIL;
    }
    // A period that could not be read still counts as read: it is not
    // asked again until someone resets it.
    m_loaded = 1;
    return code;
}

bool TSQLReadAbleElementOp::NeedsRefresh()
{
    ComPtr<ISqlReadAbleElement> e = query<ISqlReadAbleElement>(Controller());
    return e && sqlop::NeedsRefresh(DataConnOf(Controller()).get(), e->GetModifiedCheckSQL());
}
