#include "data/opclass/BaseElementOP.h"

#include <QGuiApplication>

#include "interfaces/Operations.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "data/opclass/SqlOp.h"
#include "platform/AppTitle.h"

namespace {

const QString kInvalidNoEditText = QStringLiteral("该基本信息%s已经作废,不能编辑");
const QString kDisabledNoEditText = QStringLiteral("该基本信息%s已经停用,不能编辑");
const QString kNoEditText = QStringLiteral("该基本信息%s不能编辑");

}  // namespace

TSQLBaseElementOP::TSQLBaseElementOP(IInterface* controller) : Implements(controller)
{
    // The controller owns this object: its interface is kept without a
    // reference (one would keep the controller alive for good).
    m_record = query<ISqlBaseElement>(controller).get();
    if (!m_record) throw EAssertionFailed(QStringLiteral("不支持ISQLBaseElement (Ado.BaseElementOP)"));
}

ComPtr<ISqlDataConn> TSQLBaseElementOP::Connection() { return sqlop::DataConnOf(Controller()); }

// --- ISynchronizationAble ---------------------------------------------------

int TSQLBaseElementOP::Synchronize(int direction, IProgressTaskCallback*)
{
    if (direction != 0) return 1;
    return sqlop::Guarded([&] {
        ComPtr<ISqlAdoConn> ado = query<ISqlAdoConn>(Connection());
        if (!ado) return int(E_FAIL);
        try {
            return int(ado->ReadFirstRowResult(Record()->GetSelectSQL(), [&](const TFields& fields) {
                TakeRow(fields);
                return true;
            }));
        } catch (...) {
            return int(E_FAIL);
        }
    });
}

void TSQLBaseElementOP::TakeRow(const TFields& fields)
{
    for (int i = 1; i < fields.count(); ++i) Record()->SetFieldValue(i, fields.value(i));
    m_loaded = 1;
    Record()->SetStored(true);
}

bool TSQLBaseElementOP::NeedsRefresh()
{
    try {
        return sqlop::NeedsRefresh(Connection().get(), Record()->GetModifiedCheckSQL());
    } catch (...) {
        return false;
    }
}

// --- IElement ---------------------------------------------------------------

// The record's texts come from its view interface: a query for IElement would
// come back to this object.
QString TSQLBaseElementOP::GetCaption()
{
    ComPtr<IViewElement> view = query<IViewElement>(Controller());
    return view ? view->GetCaption() : QString();
}

QString TSQLBaseElementOP::GetDescription()
{
    ComPtr<IViewElement> view = query<IViewElement>(Controller());
    return view ? view->GetDescription() : QString();
}

QString TSQLBaseElementOP::GetTypeCaption()
{
    ComPtr<IViewElement> view = query<IViewElement>(Controller());
    return view ? view->GetTypeCaption() : QString();
}

// --- commands ---------------------------------------------------------------

int TSQLBaseElementOP::RunStatusCommand(const QString& statement, int newStatus, bool silent)
{
    // The row must still be there when the statement runs: a statement that
    // changes nothing must not count as done.
    bool gone = false;
    const int r = sqlop::RunGuardedBatch(Connection().get(), Record()->GetExistsSQL(), {statement}, gone, 1);
    if (r == S_OK) {
        Record()->SetStatus(newStatus);
        return 0;
    }
    return gone ? sqlop::RefuseChanged(silent) : r;
}

int TSQLBaseElementOP::Hide()
{
    return sqlop::Guarded([&] { return RunStatusCommand(Record()->GetDisableSQL(), -1, false); });
}

int TSQLBaseElementOP::DisHide()
{
    return sqlop::Guarded([&] { return RunStatusCommand(Record()->GetEnableSQL(), 0, false); });
}

bool TSQLBaseElementOP::CanDelete(QString& reason) { return Record()->CanDo(kBaseCanDelete, reason); }

int TSQLBaseElementOP::Delete(bool silent)
{
    return sqlop::Guarded([&] {
        QString reason;
        const bool allowed = Record()->CanDo(kBaseCanDelete, reason);
        if (!sqlop::DeleteAllowedAndConfirmed(silent, allowed, reason, GetCaption(), GetTypeCaption())) return 1;
        return RunStatusCommand(Record()->GetDeleteSQL(), -2, silent);
    });
}

int TSQLBaseElementOP::Edit()
{
    return sqlop::Guarded([&]() -> int {
        if (GetID().isNull()) return E_FAIL;
        if (Record()->GetOperationMask() & kBaseMaskEdit) {
            ComPtr<IEditUI> form = query<IEditUI>(Record()->CreateEditForm());
            IInterface* record = Record()->ReservedHook();
            if (!form || form->SetEditElement(record) != S_OK) return E_FAIL;
            if (!(form->EditModal() & kEditUISaved)) return E_FAIL;
            form->SaveToElement(record);
            return Save();
        }
        const int status = Record()->GetStatus();
        const QString& text = status == -2 ? kInvalidNoEditText : status == -1 ? kDisabledNoEditText : kNoEditText;
        sqlop::ShowMessage(Format(text, {GetCaption()}), plat::AppTitle(),
                           sqlop::kWarningFlags);
        return E_FAIL;
    });
}

int TSQLBaseElementOP::Save()
{
    return sqlop::Guarded([&]() -> int {
        if (const int r = Record()->PrepareSave(); r != 0) return r;
        ComPtr<ISqlDataConn> conn = Connection();
        if (!conn) return E_FAIL;
        // Another user may store one of the record's unique values after
        // the check and before this batch: the guard fails the batch then,
        // and the check, made again, tells the user which value.
        ComPtr<IUniqueValueGuard> unique = query<IUniqueValueGuard>(Controller());
        auto uniqueGuard = [&] { return unique ? unique->GetUniqueGuardSQL() : QString(); };
        auto takenMeanwhile = [&](int r) { return r != S_OK && unique && Record()->PrepareSave() == 1; };
        auto finished = [&](int r) {
            if (r == S_OK) Record()->SetStored(true);
            return takenMeanwhile(r) ? 1 : r;
        };
        if (GetID().isNull()) {
            Record()->SetID(TGUID::create());
            return finished(sqlop::RunBatch(conn.get(), {Record()->GetInsertSQL(), uniqueGuard()}));
        }
        const QString exists = Record()->GetExistsSQL();
        Variant count;
        if (const HRESULT r = conn->TryQueryValue(exists, count); r != S_OK) return r;
        if (count.toInt64() == 0) {
            // The row of a record read or stored before is gone: another
            // user deleted it, and inserting it would bring it back. Only a
            // record never stored (a new one with its ID made beforehand)
            // is inserted.
            if (Record()->IsStored()) return sqlop::RefuseChanged(false);
            return finished(sqlop::RunBatch(conn.get(), {Record()->GetInsertSQL(), uniqueGuard()}));
        }
        bool gone = false;
        const int r = sqlop::RunGuardedBatch(conn.get(), exists, {Record()->GetUpdateSQL(), uniqueGuard()}, gone);
        if (gone) return sqlop::RefuseChanged(false);
        return finished(r);
    });
}
