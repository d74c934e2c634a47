#include "vouchers/money/MoneyVoucher.h"

#include "core/DateTime.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "core/MoneyText.h"
#include "interfaces/Operations.h"
#include "interfaces/Program.h"

QList<QPair<int, uint8_t>> MoneyVoucherStatusMasks()
{
    // draft: edit, void, post, delete; posted: void, recheck; rechecked:
    // undo recheck; voided draft: delete; the voided posted ones are final.
    return {{-1, 0x47}, {0, 0x0A}, {1, 0x10}, {-2, 0x40}};
}

TMoneyVoucher::TMoneyVoucher(const TMoneyVoucherKind* kind) : Implements(kind), m_kind(kind) {}

void TMoneyVoucher::Reset()
{
    TZelvoVoucher::Reset();
    SetField(QStringLiteral("PayStyle"), QString());
    SetField(QStringLiteral("Amount"), Currency());
}

int TMoneyVoucher::PrepareSave()
{
    SetField(QStringLiteral("Summary"), m_kind->Summary);
    return TZelvoVoucher::PrepareSave();
}

bool TMoneyVoucher::CanInvalidate(QString& reason)
{
    if (!TZelvoVoucher::CanInvalidate(reason)) return false;
    if (!m_kind->GeneratedBy.isNull() &&
        ColumnGuid(Field(QStringLiteral("VSourceTypeIID"))) == m_kind->GeneratedBy) {
        reason = m_kind->GeneratedRefusal;
        return false;
    }
    return true;
}

ComPtr<IOrganElement> TMoneyVoucher::GetCounterpart()
{
    const TGUID id = ColumnGuid(Field(m_kind->CounterpartColumn));
    if (!m_counterpart || m_counterpart->GetID() != id) {
        ComPtr<IZelvoAccountBookElement> book = zelvoBook();
        m_counterpart = book && !id.isNull() && m_kind->Counterpart ? m_kind->Counterpart(book.get(), id) : nullptr;
    }
    return m_counterpart;
}

ComPtr<ICapitalAccountElement> TMoneyVoucher::GetCapitalAccount()
{
    const TGUID id = ColumnGuid(Field(QStringLiteral("CapitalAccountIID")));
    if (!m_account || m_account->GetID() != id) {
        ComPtr<IZelvoAccountBookElement> book = zelvoBook();
        m_account = book && !id.isNull() ? book->GetCapitalAccount(id) : nullptr;
    }
    return m_account;
}

Variant TMoneyVoucher::GetPageData()
{
    IProgram* program = Program();
    const QString page = program && !m_kind->PageTemplate.isEmpty() ? program->LoadResourceText(m_kind->PageTemplate)
                                                                     : QString();
    if (page.isEmpty()) return QString();
    auto text = [this](const char* column) { return HtmlEscape(Field(QString::fromLatin1(column)).toString()); };
    // The counterpart's link; the stored name beside it once the name
    // changed, alone when the counterpart is gone.
    const QString storedName = Field(m_kind->CounterpartNameColumn).toString();
    QString counterpart = HtmlEscape(storedName);
    if (ComPtr<IOrganElement> c = GetCounterpart()) {
        ComPtr<IHrefElement> href = query<IHrefElement>(c);
        const QString anchor = Format(QStringLiteral("<A href=\"zizorur:%s\">%s</A>"),
                                      {HtmlEscape(href ? href->GetHref() : QString()), HtmlEscape(c->GetOrganName())});
        counterpart = c->GetOrganName() == storedName ? anchor : Format(QStringLiteral("%s(%s)"), {anchor, counterpart});
    }
    ComPtr<ICapitalAccountElement> account = GetCapitalAccount();
    const TGUID source = ColumnGuid(Field(QStringLiteral("VSourceIID")));
    const QString settled = source.isNull() ? text("Agreement_SN")
                                            : FormatElementLink(Field(QStringLiteral("VSourceSN")).toString(),
                                                                ColumnGuid(Field(QStringLiteral("VSourceTypeIID"))), source);
    QString log;
    GetLogCaption(log);
    return Variant(Format(page, {HtmlEscape(GetSN()), DateToStr(GetVrDate()), HtmlEscape(GetComments()), counterpart,
                                 HtmlEscape(account ? account->GetCaption() : QString()),
                                 FormatMoneyTenThousands(GetSum()), settled, text("EmployeeName"), text("PayStyle"),
                                 text("BankdraftSN"), log}));
}

namespace {

struct TOwnColumn {
    const char* caption;
    int option;
    quint32 flags;
};
// Caption 1 is the kind's ("付款单位"); "金额 " keeps its trailing blank.
const TOwnColumn kOwnColumns[12] = {
    {"单据编号", 0, 0x10000000}, {nullptr, 0, 0x10000000},   {"单位电话", -1, 0x10000000},
    {"金额 ", 0, 0x24000000},    {"用途", 0, 0x10000000},    {"出库单号", 0, 0x10000000},
    {"经办人", 0, 0x10000000},   {"资金账户", 0, 0x10000000}, {"付款方式", 0, 0x10000000},
    {"付款日期", 0, 0x10000000}, {"帐期", 0, 0x10000000},    {"备注", 0, 0x10000000}};

}  // namespace

QString TMoneyVoucher::GetOwnColumnCaption(int column)
{
    if (column < 0 || column >= 12) return {};
    if (column == 1) return m_kind->CounterpartCaption;
    return QString::fromUtf8(kOwnColumns[column].caption);
}

int TMoneyVoucher::GetOwnColumnOption(int column)
{
    return column < 0 || column >= 12 ? -1 : kOwnColumns[column].option;
}

quint32 TMoneyVoucher::GetOwnColumnFlags(int column)
{
    return column < 0 || column >= 12 ? 0 : kOwnColumns[column].flags;
}

Variant TMoneyVoucher::GetOwnColumnValue(int column)
{
    switch (column) {
    case 0: return GetSN();
    case 1: {
        ComPtr<IOrganElement> c = GetCounterpart();
        return c ? c->GetCaption() : QString();
    }
    case 2: {
        ComPtr<IOrganElement> c = GetCounterpart();
        return c ? c->GetOrganPhone() : QString();
    }
    case 3: return GetSum();
    case 4: return m_kind->Purpose;
    case 5:
        return ColumnGuid(Field(QStringLiteral("VSourceIID"))).isNull() ? Field(QStringLiteral("Agreement_SN"))
                                                                        : Field(QStringLiteral("VSourceSN"));
    case 6: return Field(QStringLiteral("EmployeeName"));
    case 7: {
        ComPtr<ICapitalAccountElement> a = GetCapitalAccount();
        return a ? a->GetCaption() : QString();
    }
    case 8: return Field(QStringLiteral("PayStyle"));
    case 9: return GetVrDate();
    case 10: {
        ComPtr<IPeriodElement> p = GetPeriod();
        return p ? p->GetMonthCaption() : QStringLiteral("未结帐");
    }
    case 11: return GetComments();
    default: return Variant();
    }
}

Variant TMoneySearchRow::GetColumnValue(int column)
{
    switch (column) {
    case 1: return GetOwnColumnValue(1);
    case 2: return Field(QStringLiteral("EmployeeName"));
    case 3: return Field(QStringLiteral("PayStyle"));
    case 4: return GetSum();
    case 6: return m_kind->TypeCaption;
    default: return GetBaseColumnValue(column);
    }
}
