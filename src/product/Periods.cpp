#include "product/ZelvoInterfaces.h"
#include "product/Periods.h"

#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "data/opclass/SQLVoucherOP.h"
#include "product/ZelvoLookups.h"

QString PeriodColumns() { return QStringLiteral("IID,EstablishTime,Title,YM,CompleteStep,UserName,UserIID"); }

TPeriodElement::TPeriodElement() = default;
TPeriodElement::~TPeriodElement() = default;

TSQLReadAbleElementOp* TPeriodElement::SqlOp()
{
    if (!m_sqlOp) m_sqlOp = std::make_unique<TSQLReadAbleElementOp>(Identity());
    return m_sqlOp.get();
}

HRESULT TPeriodElement::LocalQuery(const TGUID& iid, void** out)
{
    if (iid == ISynchronizationAble::IID) return SqlOp()->LocalQuery(iid, out);
    return Implements::LocalQuery(iid, out);
}

ComPtr<ISynchronizationAble> TPeriodElement::GetSynchronization() { return query<ISynchronizationAble>(Identity()); }

void TPeriodElement::SetAccountBook(ISqlAccountBookElement* book) { MoveToBook(m_book, book, Identity()); }

QString TPeriodElement::GetSelectSQL()
{
    ComPtr<ISqlDataConn> conn = m_book ? m_book->GetDataConn() : nullptr;
    if (!conn) return {};
    return QStringLiteral("select ") + PeriodColumns() +
           Format(QStringLiteral(" From P_Period where IID= %0:s;"), {conn->GuidToSQL(GetID())});
}

void TPeriodElement::SetFieldValue(int column, const Variant& value)
{
    if (value.isNull() || value.isEmpty()) return;
    switch (column) {
    case 0: SetID(StringToGUID(value.toString())); break;
    case 1: m_establishTime = value.toDateTime(); break;
    case 2: m_title = value.toString(); break;
    case 3: m_ym = value.toDateTime(); break;
    case 4: m_completeStep = value.toInt(); break;
    case 5: m_userName = value.toString(); break;
    case 6: m_userIID = StringToGUID(value.toString()); break;
    default: break;
    }
}

ComPtr<IPeriodElement> TPeriodElement::GetPriorPeriod()
{
    ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(m_book);
    if (!book) return nullptr;
    const TGUID prior = book->GetPriorPeriodIID(GetID());
    return prior.isNull() ? nullptr : book->GetPeriod(prior);
}

ComPtr<IInterface> TPeriodElement::GetTarget()
{
    TZelvoListArgs args;
    args.Period = ComPtr<IInterface>(static_cast<IPeriodElement*>(this));
    ComPtr<IInterface> report = MakeZelvoList(QStringLiteral("TPeriodRpt"), args);
    if (ComPtr<IAccountBookSyntax> bind = query<IAccountBookSyntax>(report)) bind->SetAccountBook(m_book.get());
    return report;
}

QString TPeriodElement::GetMonthCaption()
{
    int y = 0, m = 0, d = 0;
    DecodeDate(m_ym, y, m, d);
    return Format(QStringLiteral("%d年%2d月"), {y, m});
}

QString TPeriodElement::GetHtmlLink()
{
    return Format(QStringLiteral("<A style=\"COLOR: Green\" title=\"%0:s\">帐期:%1:s</A>"),
                  {HtmlEscape(DateTimeToStr(m_establishTime)), HtmlEscape(GetMonthCaption())});
}
