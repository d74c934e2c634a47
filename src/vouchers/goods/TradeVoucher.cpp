/*
 * Describes what quotations and orders have in common and supplies the operations their vouchers
 * share. TradeVoucherKind builds the table-driven description, and the class methods read table
 * and column names back from it through GoodsKind(), so a change to the description alters their
 * SQL and links too. GenerateVoucher carries a voucher on to the next stage of the trade: it fills
 * a fresh target from this one and hands it to SaveGeneratedVoucher with a callback that builds
 * the log statements, keeping the target in m_generated once the save succeeds.
 */
#include "vouchers/goods/TradeVoucher.h"

#include "core/DateTime.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "interfaces/Operations.h"
#include "interfaces/Program.h"
#include "product/ZelvoInterfaces.h"
#include "vouchers/goods/GoodsVoucherLists.h"

TGoodsVoucherKind TradeVoucherKind()
{
    TGoodsVoucherKind k;
    // Taken by reference so that the flags change in k itself; columns of other roles keep the
    // defaults they came with.
    for (TVoucherColumn& c : k.Columns) {
        // Status is the table's default and the status commands'; the
        // number is the insert's.
        if (c.Role == TVoucherColumnRole::Status) c.Insert = c.Update = false;
        if (c.Role == TVoucherColumnRole::SN) c.Update = false;
    }
    // Edit, void, recheck and delete while saved; only unchecking once
    // rechecked; only deleting once void (which the delete test refuses).
    k.StatusMasks = {{-1, 67}, {0, 75}, {1, 16}, {-2, 64}, {-5, 64}, {-6, 64}};
    // Voiding gives -2 from either saved status; CanDelete then refuses the voucher with its
    // voided text.
    k.InvalidatedStatus = {{-1, -2}, {0, -2}};
    // Deleted while saved: the condition keeps a voucher another user
    // rechecked or voided meanwhile.
    k.DeleteSQL = QStringLiteral("delete From %1:s where IID=%0:s and Status in (-1,0);");
    k.JournalRows = false;
    k.StoreRoomColumn.clear();
    k.UniqueNumbers = true;
    // A literal has to be a well-formed GUID, because the parsed result is dereferenced at once.
    auto id = [](const char* text) { return *TGUID::fromString(QLatin1String(text)); };
    k.FolderIDs = {{int(TGoodsFolder::ThisWeek), id("{944A27A3-2CA1-496D-9ACC-17C13FA7ECD5}")},
                   {int(TGoodsFolder::ThisMonth), id("{F6713997-35CB-450B-A20D-6274EBC80225}")},
                   {int(TGoodsFolder::PriorMonth), id("{A02ACDA8-023A-481A-B45B-7F24547C8BDA}")},
                   {int(TGoodsFolder::ThisYear), id("{C31F9A33-2B14-4685-953E-94F93A543DD1}")},
                   {int(TGoodsFolder::PriorYear), id("{ED604DB1-4CE9-4BBA-B116-2550A36924B3}")},
                   {int(TGoodsFolder::All), id("{B725B107-6489-41CE-BDED-604ED0F9ADF4}")}};
    return k;
}

// The text in reason depends on the result: with true it is the question to ask, with false the
// refusal to show. A status outside the cases gives false with an empty reason, so a caller can't
// count on having a text.
bool TTradeVoucher::CanDelete(QString& reason)
{
    QString text;
    switch (GetStatus()) {
    case kVoucherDraft:
    case kVoucherPosted: reason = Format(QStringLiteral("确实要删除%s吗!"), {GetSN()}); return true;
    case kVoucherRechecked: text = QStringLiteral("%s已经复核了,不能删除!"); break;
    case -3:
    case -4: text = QStringLiteral("%s已经冲红,不能删除!"); break;
    case -2:
    case -5:
    case -6: text = QStringLiteral("%s已经作废了,不能删除!"); break;
    default: break;
    }
    reason = text.isEmpty() ? QString() : Format(text, {GetSN()});
    return false;
}

bool TTradeVoucher::NumberInUse(const QString& sn)
{
    // Tested before the database is asked, so a drawn number passes even without a connection.
    if (IsDrawnSN(sn)) return false;
    ComPtr<ISqlDataConn> c = GetConnection();
    Variant count;
    // The voucher's own row is excluded by its IID; otherwise saving an edited voucher under its
    // unchanged number would count as a duplicate.
    if (!c || c->TryQueryValue(Format(QStringLiteral("select Count(1) From %2:s where SN=%0:s and IID<>%1:s"),
                                      {c->StrToSQL(sn), c->GuidToSQL(GetID()), GoodsKind()->Table}),
                               count) != S_OK)
        return true;
    return !count.isNumeric() || count.toInt() > 0;
}

QString TTradeVoucher::StateCaption()
{
    return GetStatus() == kVoucherPosted ? QStringLiteral("保存") : VoucherStatusCaption(GetStatus());
}

QString TTradeVoucher::FilledPage(const QString& templateName, QList<Variant> args, int linesArgument,
                                  const QString& linesTail)
{
    QString page;
    IProgram* program = Program();
    ComPtr<IHtmlAble> lines = query<IHtmlAble>(GetWareSet());
    if (program && lines) {
        QString linesHtml;
        lines->GetHtml(nullptr, linesHtml);
        // The insertion shifts the arguments behind it: with linesArgument 2, {a, b, c} becomes
        // {a, b, lines, c}, and the template must number its placeholders accordingly.
        args.insert(linesArgument, linesHtml + linesTail);
        try {
            page = Format(program->LoadResourceText(templateName), args);
        } catch (...) {
            // Without its template the page shows the replies alone.
            page.clear();
        }
    }
    QString replies;
    GetReplyLogHtml(replies);
    return page + replies;
}

QString TTradeVoucher::CounterpartLink()
{
    const TGoodsVoucherKind& k = *GoodsKind();
    ComPtr<IZelvoAccountBookElement> book = zelvoBook();
    const TGUID organ = ColumnGuid(Field(k.OrganColumn));
    // Stays null without a book or a counterpart ID; ElementPageLink is called in that case as
    // well.
    ComPtr<IElement> e = book && !organ.isNull() ? query<IElement>(book->GetOrgan(organ, k.OrganType)) : nullptr;
    return ElementPageLink(e.get());
}

int TTradeVoucher::GenerateVoucher(const ComPtr<TGoodsVoucher>& target, const TEditRun& edit)
{
    if (!m_book || !target || GetID().isNull()) return E_FAIL;
    const QString counterpart = GoodsKind()->OrganColumn;
    target->SetAccountBook(m_book.get());
    // Must come before the fields are filled: the inbound voucher's Reset, for one, clears the
    // provider, the lines and the amounts.
    target->Reset();
    target->SetID(TGUID::create());
    target->SetField(QStringLiteral("VrDate"), DateOf(m_book->GetBusinessDate()));
    target->SetField(QStringLiteral("Status"), kVoucherDraft);
    // No number yet: the form asks for one ("单据编号>>" gives the kind's
    // next) when the clerk saves.
    target->SetField(QStringLiteral("SN"), QString());
    // The source's column name is used on both sides, so the target has to keep its counterpart
    // under the same name, as orders and inbound vouchers do with Provider_IID.
    target->SetField(counterpart, ColumnGuid(Field(counterpart)).toString());
    // The source's store room, when it names one; else the form's held room.
    const QString room = GoodsKind()->StoreRoomColumn, targetRoom = target->GoodsKind()->StoreRoomColumn;
    // TradeVoucherKind clears the store-room column, so this copy takes place only for a kind that
    // names one again.
    if (!room.isEmpty() && !targetRoom.isEmpty() && HasField(room) && !ColumnGuid(Field(room)).isNull())
        target->SetField(targetRoom, ColumnGuid(Field(room)).toString());
    if (target->HasField(QStringLiteral("Host_IID"))) target->SetField(QStringLiteral("Host_IID"), TGUID().toString());
    // The lines travel together with their summary, amount, quantity and line count, so the
    // target's totals agree with its lines without being recalculated.
    for (const char* column : {"WareSetXML", "WareSetSummary", "WareAmount", "WareNumber", "WaresetLineCnt"})
        target->SetField(QString::fromLatin1(column), Field(QString::fromLatin1(column)));
    ComPtr<IAccountElement> user = m_book->GetCurrentUser();
    target->SetField(QStringLiteral("EmployeeName"), user ? user->GetDisplayName() : QString());

    ComPtr<ISqlDataConn> conn = GetConnection();
    if (!conn) return E_FAIL;
    const TVoucherFlowEnd source{GetID(), GetVoucherKindIID(), GetSN()};
    const QString caption = target->GetTypeCaption();
    // Asked when the target's insert is built: the number as the form
    // finally saved it.
    auto logs = [conn, user, source, caption](TGoodsVoucher& v) {
        return GeneratedVoucherLogSQL(conn.get(), user.get(), source, {v.GetID(), v.GetVoucherKindIID(), v.GetSN()}, caption);
    };
    const int result = SaveGeneratedVoucher(*target, logs, edit, TGeneratedForm::Import);
    // A cancelled or failed run leaves the voucher of an earlier successful one in place.
    if (result == 0) m_generated = target;
    return result;
}
