#pragma once

// One voucher generating another: the reply row on the source (LVReplyLog)
// and the flow row pointing at the target (RWorkFlowLog) are written by the
// target's own save, in its transaction, so that a saved target always has
// them and a target that was not saved has none.
//
// The repair dispatch generates a repair settlement through the settlement
// generator below: the settlement kind registers it when it is built into
// the program; the dispatch only offers its command while one is registered.

#include <functional>

#include <QString>

#include "core/Guid.h"
#include "interfaces/AppInterfaces.h"

struct ISqlDataConn;

struct TVoucherFlowEnd {
    TGUID IID;
    TGUID KindIID;
    QString SN;
};

// What the reply row on the source says of the generated voucher.
struct TGeneratedReplyTexts {
    QString Title;
    QString InfoTxt;
    QString InfoHtml;
    QString Comments;
};
// The usual texts: title "生成" + the target kind's caption, the target's
// number in the text and the link to it in the HTML.
TGeneratedReplyTexts GeneratedReplyTexts(const QString& targetKindCaption, const TVoucherFlowEnd& target);
// The link to the target in a page: "zizorur:" + its object path, its
// number escaped.
QString GeneratedVoucherLink(const TVoucherFlowEnd& target);

// The reply row on the source (HandlingStatus 2, the current user's display
// name) and the flow row ("生成单据", the user's account name) that names
// it, as one statement text for the target's save batch; the texts are
// literals. Every RWorkFlowLog row is written here.
QString GeneratedVoucherLogSQL(ISqlDataConn* conn, IAccountElement* user, const TVoucherFlowEnd& source,
                               const TVoucherFlowEnd& target, const TGeneratedReplyTexts& reply);
inline QString GeneratedVoucherLogSQL(ISqlDataConn* conn, IAccountElement* user, const TVoucherFlowEnd& source,
                                      const TVoucherFlowEnd& target, const QString& targetKindCaption)
{
    return GeneratedVoucherLogSQL(conn, user, source, target, GeneratedReplyTexts(targetKindCaption, target));
}

// What a dispatch hands to the settlement it generates.
struct TSettlementSeed {
    TGUID CustIID;
    QString LinkManName;
    QString LinkManPhone;
    TGUID HostIID;
    // The technician.
    QString EmployeeName;
    // The statements the settlement's save runs in its own transaction,
    // given the saved settlement's IID and number (the reply and flow rows).
    std::function<QString(const TGUID& id, const QString& sn)> SourceLogSQL;
};

// Makes a new draft settlement in book from the seed (business date,
// status -1, everything else empty), opens it in its entry form and saves
// it when the user confirms; 0 when it was saved, otherwise non-zero and
// nothing written.
using TSettlementGenerator = std::function<int(ISqlAccountBookElement* book, const TSettlementSeed& seed)>;
void RegisterSettlementGenerator(TSettlementGenerator generator);
const TSettlementGenerator& SettlementGenerator();
