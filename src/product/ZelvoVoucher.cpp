#include "product/ZelvoInterfaces.h"
#include "product/ZelvoVoucher.h"

#include "core/HtmlHelpers.h"
#include "product/ZelvoRights.h"

TZelvoVoucher::TZelvoVoucher(const TVoucherKind* kind) : TDBVoucher(kind) {}
TZelvoVoucher::~TZelvoVoucher() = default;

int TZelvoVoucher::GetRightIndex(uint8_t operationCode)
{
    return ZelvoRightIndex(TRightMap::Voucher, operationCode);
}

ComPtr<IZelvoAccountBookElement> TZelvoVoucher::zelvoBook() { return query<IZelvoAccountBookElement>(m_book); }

// A kind without the column reads Null: the null GUID.
TGUID TZelvoVoucher::GetPeriodIID()
{
    const QString column = QStringLiteral("PeriodIID");
    return HasField(column) ? ColumnGuid(Field(column)) : TGUID();
}

ComPtr<IPeriodElement> TZelvoVoucher::GetPeriod()
{
    const TGUID id = GetPeriodIID();
    if (m_period && m_period->GetID() == id) return m_period;
    ComPtr<IZelvoAccountBookElement> book = zelvoBook();
    m_period = book && !id.isNull() ? book->GetPeriod(id) : nullptr;
    return m_period;
}

void TZelvoVoucher::GetLogCaption(QString& text)
{
    QString log = text;
    TDBVoucher::GetLogCaption(log);
    ComPtr<IPeriodElement> period = GetPeriod();
    text = period ? period->GetHtmlLink() + QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;") + log : log;
}

bool TZelvoVoucher::CanInvalidate(QString& reason)
{
    reason.clear();
    if (!TDBVoucher::CanInvalidate(reason)) return false;
    if (GetPeriod()) {
        reason = QStringLiteral("该单据已经结帐,建议红字冲销");
        return false;
    }
    return true;
}

void TZelvoVoucher::LoadReplyLog()
{
    if (m_replies) return;
    if (ComPtr<IZelvoAccountBookElement> book = zelvoBook()) m_replies = book->GetReplyLog(Identity());
}

void TZelvoVoucher::GetReplyLogHtml(QString& text)
{
    LoadReplyLog();
    if (!m_replies) return;
    if (ComPtr<ISynchronizationAble> sync = m_replies->GetSynchronization())
        if (sync->NeedsRefresh()) sync->Synchronize(0, nullptr);
    text = m_replies->GetHtml();
}

QString TZelvoVoucher::GetItemPath() { return FormatItemPath(GetVoucherKindIID(), GetID()); }

void TZelvoVoucher::SetAccountBook(ISqlAccountBookElement* book)
{
    if (SameObject(book, m_book.get())) return;
    // The replies hold the voucher while bound to the former book.
    if (ComPtr<IAccountBookSyntax> replies = query<IAccountBookSyntax>(std::exchange(m_replies, nullptr)))
        replies->SetAccountBook(nullptr);
    m_period = nullptr;
    TDBVoucher::SetAccountBook(book);
}

// --- host vouchers -------------------------------------------------------------------------

TGUID TZelvoHostVoucher::GetHostIID()
{
    const QString column = QStringLiteral("Host_IID");
    return HasField(column) ? ColumnGuid(Field(column)) : TGUID();
}

ComPtr<IHostElement> TZelvoHostVoucher::GetHost()
{
    const TGUID id = GetHostIID();
    if (m_host && m_host->GetID() == id) return m_host;
    ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(m_book);
    m_host = book && !id.isNull() ? query<IHostElement>(book->GetHost(id)) : nullptr;
    return m_host;
}

ComPtr<IElement> TZelvoHostVoucher::GetHostModel()
{
    ComPtr<IHostElement> host = GetHost();
    return host ? host->GetHostModel() : nullptr;
}

QString TZelvoHostVoucher::GetHostModelName()
{
    ComPtr<IElement> model = GetHostModel();
    return model ? model->GetCaption() : QString();
}

QString TZelvoHostVoucher::hostText(QString (IHostElement::*text)())
{
    ComPtr<IHostElement> host = GetHost();
    return host ? (host.get()->*text)() : QString();
}

QString TZelvoHostVoucher::GetHostSerialNo() { return hostText(&IHostElement::GetHostSerialNo); }

QString TZelvoHostVoucher::GetEngineModel() { return hostText(&IHostElement::GetEngineModel); }

QString TZelvoHostVoucher::GetEngineNo() { return hostText(&IHostElement::GetEngineNo); }

QString TZelvoHostVoucher::GetHostConfiguration() { return hostText(&IHostElement::GetHostConfiguration); }

namespace {
struct THostColumn {
    const char* Caption;
    int Option;
    quint32 Flags;
};
constexpr quint32 kText = 0x10000000;
constexpr quint32 kMoney = 0x20000000;
constexpr THostColumn kHostColumns[14] = {
    {"单据号", 0, kText},  {"机型", 0, kText},     {"机号", 0, kText},     {"发动机型号", -1, kText},
    {"发动机号", -1, kText}, {"配置", -1, kText},  {"公司名称", 0, kText}, {"金额", 0, kMoney},
    {"单据日期", 0, kText}, {"单据类型", 0, kText}, {"备注", 0, kText},     {"制单日期", 0, kText},
    {"制单人", -1, kText},  {"单据状态", 0, kText},
};
}  // namespace

QString TZelvoHostVoucher::GetHostColumnCaption(int column)
{
    return column >= 0 && column < 14 ? QString::fromUtf8(kHostColumns[column].Caption) : QString();
}

Variant TZelvoHostVoucher::GetHostColumnValue(int column)
{
    switch (column) {
    case 0: return GetSN();
    case 1: return GetHostModelName();
    case 2: return GetHostSerialNo();
    case 3: return GetEngineModel();
    case 4: return GetEngineNo();
    case 5: return GetHostConfiguration();
    case 8: return GetVrDate();
    case 10: return GetComments();
    case 11: return GetMakeTime();
    case 12: return GetMakerName();
    case 13: return VoucherStatusCaption(GetStatus());
    default: return Variant();  // the kind's columns
    }
}

int TZelvoHostVoucher::GetHostColumnOption(int column)
{
    if (column >= 0 && column < 14) return kHostColumns[column].Option;
    return column == 14 ? 0 : -1;
}

quint32 TZelvoHostVoucher::GetHostColumnFlags(int column)
{
    return column >= 0 && column < 14 ? kHostColumns[column].Flags : kText;
}
