/*
 * Builds the two log rows that tie a source voucher to the one generated from it, and holds the
 * program-wide settlement generator. The texts are made first, then turned into SQL that the
 * caller has to run; nothing is executed here. The generator is shared state: a later registration
 * replaces the earlier one.
 */
#include "product/VoucherFlow.h"

#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "interfaces/DataInterfaces.h"

namespace {
TSettlementGenerator& generator()
{
    // Built at the first call, so a registration from another unit's static initialiser finds it
    // ready. It starts empty, and calling an empty std::function throws, so it has to be tested
    // first.
    static TSettlementGenerator g;
    return g;
}
}  // namespace

void RegisterSettlementGenerator(TSettlementGenerator g) { generator() = std::move(g); }
const TSettlementGenerator& SettlementGenerator() { return generator(); }

QString GeneratedVoucherLink(const TVoucherFlowEnd& target)
{
    return FormatElementLink(target.SN, target.KindIID, target.IID);
}

TGeneratedReplyTexts GeneratedReplyTexts(const QString& targetKindCaption, const TVoucherFlowEnd& target)
{
    // The values go by field order: title, text, HTML, comments. For the caption "结算单" and the
    // number "A7" the text is "生成结算单 A7"; the HTML has the link where the number stands.
    return {QStringLiteral("生成") + targetKindCaption, Format(QStringLiteral("生成%s %s"), {targetKindCaption, target.SN}),
            Format(QStringLiteral("生成%s %s"), {targetKindCaption, GeneratedVoucherLink(target)}),
            Format(QStringLiteral("生成%s"), {targetKindCaption})};
}

QString GeneratedVoucherLogSQL(ISqlDataConn* conn, IAccountElement* user, const TVoucherFlowEnd& source,
                               const TVoucherFlowEnd& target, const TGeneratedReplyTexts& texts)
{
    // Made ahead of the insert because the flow row stores the same ID in VReplyLogIID.
    const TGUID reply = TGUID::create();
    ComPtr<IUniqueObject> userID = query<IUniqueObject>(user);
    // A null user gives a null GUID and empty names; conn is used without a test and must not be
    // null.
    const QString userIID = conn->GuidToSQL(userID ? userID->GetID() : TGUID());
    const QString replySQL = conn->InsertSQL(
        QStringLiteral("LVReplyLog"),
        {QStringLiteral("IID"), QStringLiteral("VIID"), QStringLiteral("VTypeIID"), QStringLiteral("UserName"),
         QStringLiteral("UserIID"), QStringLiteral("HandlingStatus"), QStringLiteral("Title"), QStringLiteral("InfoTxt"),
         QStringLiteral("InfoHtml"), QStringLiteral("Comments")},
        {conn->GuidToSQL(reply), conn->GuidToSQL(source.IID), conn->GuidToSQL(source.KindIID),
         conn->StrToSQL(user ? user->GetDisplayName() : QString()), userIID, QStringLiteral("2"),
         conn->StrToSQL(texts.Title), conn->StrToSQL(texts.InfoTxt), conn->StrToSQL(texts.InfoHtml),
         conn->StrToSQL(texts.Comments)});
    const QString flowSQL = conn->InsertSQL(
        QStringLiteral("RWorkFlowLog"),
        {QStringLiteral("IID"), QStringLiteral("UserName"), QStringLiteral("UserIID"), QStringLiteral("Title"),
         QStringLiteral("VSourceSN"), QStringLiteral("VSourceIID"), QStringLiteral("VSourceTypeIID"),
         QStringLiteral("VDestSN"), QStringLiteral("VDestIID"), QStringLiteral("VDestTypeIID"),
         QStringLiteral("VReplyLogIID")},
        {conn->GuidToSQL(TGUID::create()), conn->StrToSQL(user ? user->GetAccountName() : QString()), userIID,
         conn->StrToSQL(QStringLiteral("生成单据")), conn->StrToSQL(source.SN), conn->GuidToSQL(source.IID),
         conn->GuidToSQL(source.KindIID), conn->StrToSQL(target.SN), conn->GuidToSQL(target.IID),
         conn->GuidToSQL(target.KindIID), conn->GuidToSQL(reply)});
    return conn->JoinSQL({replySQL, flowSQL});
}
