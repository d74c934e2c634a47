/*
 * Reads one P_Period row into a period object and serves it as a link, a caption and a shortcut to
 * its report. One field table drives both the select list and the storing of values, so the two
 * stay in step. The reading operation is made on demand and answers the synchronization interface
 * for the period. Finding the prior period needs a bound book.
 */
#include "product/ZelvoInterfaces.h"
#include "product/Periods.h"

#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "data/opclass/SQLVoucherOP.h"
#include "framework/opclass/ListColumns.h"
#include "product/ZelvoLookups.h"

QString PeriodColumns() { return TPeriodElement::RowFields().SelectList(); }

const TRowFieldTable<TPeriodElement>& TPeriodElement::RowFields()
{
    using P = TPeriodElement;
    using V = const Variant&;
    // The order here is the column number SetFieldValue receives. Adding or moving a field changes
    // the select list with it.
    static const TRowFieldTable<P> fields{
        {QStringLiteral("IID"), [](P& p, V v) { p.SetID(StringToGUID(v.toString())); }},
        {QStringLiteral("EstablishTime"), [](P& p, V v) { p.m_establishTime = v.toDateTime(); }},
        {QStringLiteral("Title"), [](P& p, V v) { p.m_title = v.toString(); }},
        {QStringLiteral("YM"), [](P& p, V v) { p.m_ym = v.toDateTime(); }},
        {QStringLiteral("CompleteStep"), [](P& p, V v) { p.m_completeStep = v.toInt(); }},
        {QStringLiteral("UserName"), [](P& p, V v) { p.m_userName = v.toString(); }},
        {QStringLiteral("UserIID"), [](P& p, V v) { p.m_userIID = StringToGUID(v.toString()); }},
    };
    return fields;
}

// Both are defined here because the header only declares TSQLReadAbleElementOp, and the unique_ptr
// needs the full type to delete it.
TPeriodElement::TPeriodElement() = default;
TPeriodElement::~TPeriodElement() = default;

TSQLReadAbleElementOp* TPeriodElement::SqlOp()
{
    if (!m_sqlOp) m_sqlOp = std::make_unique<TSQLReadAbleElementOp>(Identity());
    return m_sqlOp.get();
}

HRESULT TPeriodElement::LocalQuery(const TGUID& iid, void** out)
{
    // Answered by the operation object, which is created at the first such query and works on the
    // period's identity.
    if (iid == ISynchronizationAble::IID) return SqlOp()->LocalQuery(iid, out);
    return Implements::LocalQuery(iid, out);
}

ComPtr<ISynchronizationAble> TPeriodElement::GetSynchronization() { return query<ISynchronizationAble>(Identity()); }

void TPeriodElement::SetAccountBook(ISqlAccountBookElement* book) { MoveToBook(m_book, book, Identity()); }

QString TPeriodElement::GetSelectSQL()
{
    // The book's connection writes the GUID literal, so without a book or connection there is no
    // statement and the result is empty.
    ComPtr<ISqlDataConn> conn = m_book ? m_book->GetDataConn() : nullptr;
    if (!conn) return {};
    return QStringLiteral("select ") + PeriodColumns() +
           Format(QStringLiteral(" From P_Period where IID= %0:s;"), {conn->GuidToSQL(GetID())});
}

void TPeriodElement::SetFieldValue(int column, const Variant& value) { RowFields().Set(*this, column, value); }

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
    // A report that does not take a book is returned unbound.
    if (ComPtr<IAccountBookSyntax> bind = query<IAccountBookSyntax>(report)) bind->SetAccountBook(m_book.get());
    return report;
}

QString TPeriodElement::GetMonthCaption()
{
    int y = 0, m = 0, d = 0;
    DecodeDate(m_ym, y, m, d);
    // The month is padded to two places with a blank: March 2024 gives "2024年 3月".
    return Format(QStringLiteral("%d年%2d月"), {y, m});
}

QString TPeriodElement::GetHtmlLink()
{
    return Format(QStringLiteral("<A style=\"COLOR: Green\" title=\"%0:s\">帐期:%1:s</A>"),
                  {HtmlEscape(DateTimeToStr(m_establishTime)), HtmlEscape(GetMonthCaption())});
}
