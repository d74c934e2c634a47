// Commands that change a saved goods voucher outside its edit cycle: the
// movement-kind adjustment the inbound and outbound vouchers share, and
// what every such command writes and how it runs.

#include <memory>

#include "core/Format.h"
#include "data/opclass/SqlOp.h"
#include "interfaces/Operations.h"
#include "interfaces/VoucherGuards.h"
#include "vouchers/goods/FmVoucherAdjust.h"
#include "vouchers/goods/GoodsVoucher.h"
#include "vouchers/goods/MovementKinds.h"

int SaveGeneratedVoucher(TGoodsVoucher& target, std::function<QString(TGoodsVoucher&)> logs,
                         const std::function<int(TGoodsVoucher&)>& edit, TGeneratedForm form)
{
    ComPtr<ISqlAccountBookElement> book = target.GetAccountBook();
    if (!book) return E_FAIL;
    // Kept alive while the form runs, whoever else lets go of it.
    ComPtr<IInterface> keep(target.Identity());
    target.SetInsertTail(std::move(logs));
    int result = E_FAIL;
    if (edit) {
        result = edit(target);
    } else if (form == TGeneratedForm::Import) {
        // The no-right capability refuses with its own message.
        if (ComPtr<INewOneAble> fresh = query<INewOneAble>(target.Identity())) result = fresh->NewOneAndSave();
    } else if (ComPtr<IEditable> editable = target.GetEditable()) {
        result = editable->Edit();
    }
    target.SetInsertTail({});
    if (result != 0) {
        target.SetAccountBook(nullptr);
        return result;
    }
    if (ComPtr<IViewWindow> window = query<IViewWindow>(book->GetBookWindow()))
        if (ComPtr<IRoute> history = window->GetHistory()) history->Add(static_cast<IVoucherElement*>(&target));
    return 0;
}

QString TGoodsVoucher::ReplyRowSQL(const QString& title, const QString& infoHtml, const QString& infoTxt,
                                   const QString& comments)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    if (!c) return {};
    ComPtr<IAccountElement> user = m_book ? m_book->GetCurrentUser() : nullptr;
    ComPtr<IUniqueObject> userID = query<IUniqueObject>(user);
    QStringList names = {QStringLiteral("IID"),    QStringLiteral("VIID"),    QStringLiteral("VTypeIID"),
                         QStringLiteral("UserName"), QStringLiteral("UserIID"), QStringLiteral("HandlingStatus"),
                         QStringLiteral("Title"),  QStringLiteral("InfoHtml")};
    QStringList values = {c->GuidToSQL(TGUID::create()),
                          c->GuidToSQL(GetID()),
                          c->GuidToSQL(GetVoucherKindIID()),
                          c->StrToSQL(user ? user->GetDisplayName() : QString()),
                          c->GuidToSQL(userID ? userID->GetID() : TGUID()),
                          QStringLiteral("2"),
                          c->StrToSQL(title),
                          c->StrToSQL(infoHtml)};
    if (!infoTxt.isEmpty()) {
        names << QStringLiteral("InfoTxt");
        values << c->StrToSQL(infoTxt);
    }
    if (!comments.isEmpty()) {
        names << QStringLiteral("Comments");
        values << c->StrToSQL(comments);
    }
    return c->InsertSQL(QStringLiteral("LVReplyLog"), names, values);
}

QString TGoodsVoucher::AsReadCondition()
{
    ComPtr<ISqlDataConn> c = GetConnection();
    const TGUID period = GetPeriodIID();
    const QString inPeriod = period.isNull() || !c ? QStringLiteral("PeriodIID is NULL")
                                                   : QStringLiteral("PeriodIID=") + c->GuidToSQL(period);
    return Format(QStringLiteral(" and Status=%d and %s"), {GetStatus(), inPeriod});
}

int TGoodsVoucher::RunCommandBatch(const QStringList& statements, const QString& caption, bool silent,
                                   const QString& closedText)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    if (!c) return E_FAIL;
    // An adjustment changes the voucher as much as a change of its state:
    // every room of it must be in the user's range.
    if (const QString refusal = rangeRefusal(); !refusal.isEmpty()) return sqlop::Refuse(silent, refusal, caption);
    bool changed = false;
    // The first statement's own condition holds the state the command was
    // chosen in; when it finds the row no longer so, nothing is written.
    const HRESULT r = sqlop::RunGuardedBatch(c.get(), QString(), statements, changed, 1);
    if (r == S_OK) return 0;
    if (changed) return sqlop::RefuseChanged(silent);
    if (sqlop::LastFailure().contains(QLatin1String("closedmonth"), Qt::CaseInsensitive))
        return sqlop::Refuse(silent, closedText.isEmpty() ? kClosedMonthText : closedText, caption);
    return sqlop::ReportFailure(silent, Format(QStringLiteral("%s:%s"), {caption, sqlop::ReasonText(sqlop::LastFailure())}),
                                caption);
}

int TGoodsVoucher::AdjustCatalog()
{
    if (!m_goodsKind->CatalogDialog) return 1;
    std::unique_ptr<TFmAbjustVrCatalog> dialog(m_goodsKind->CatalogDialog());
    dialog->SetAccountBook(m_book.get());
    if (dialog->exec() != QDialog::Accepted) return 1;
    return AdjustCatalogTo(dialog->GetCatalogIID(), dialog->GetReason(), false);
}

int TGoodsVoucher::AdjustCatalogTo(const TGUID& kind, const QString& reason, bool silent)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    if (!c) return E_FAIL;
    const QString id = c->GuidToSQL(GetID());
    const QString k = c->GuidToSQL(kind);
    QString before, after;
    GetCatalogName(Guid("CatalogIID"), before);
    GetCatalogName(kind, after);
    const QString voucher = Format(QStringLiteral("update  %2:s set ModifiedTime=getdate(),CatalogIID =\t%1:s Where IID=%0:s%3:s;"),
                                   {id, k, m_goodsKind->Table, AsReadCondition()});
    // The voucher's rows in every stock journal it writes follow it.
    QStringList batch{voucher};
    for (const QString& table : m_goodsKind->StockTables)
        batch << Format(QStringLiteral("update %2:s set  CatalogIID=%1:s where VIID=%0:s; "), {id, k, table});
    const QString title = m_goodsKind->CatalogAdjustTitle;
    batch << ReplyRowSQL(title, Format(m_goodsKind->CatalogAdjustLog, {reason, before, after}));
    return RunCommandBatch(batch, title, silent);
}
