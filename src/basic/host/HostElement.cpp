/*
 * Describes hosts to the shared record engine and answers questions about one host: its model, its
 * live settlements, its current intake card and its text summary. The model is looked up through
 * the book from the ID in the host's record and kept for later calls; captions, list cells and the
 * summary draw on it. TCustHostList uses the same description to list the hosts that one customer
 * has brought in.
 */
#include "basic/host/HostElement.h"

#include "basic/host/HostModel.h"
#include "core/Format.h"
#include "interfaces/DataInterfaces.h"

namespace {

constexpr quint32 kTextCell = 0x10000000;
constexpr quint32 kDateCell = 0x80000000;

// Makes a column that is read but left out of the engine's inserts and updates; without a type it
// is text.
TBaseColumn column(const char* name, TBaseColumnType type = TBaseColumnType::Text)
{
    TBaseColumn c{.Name = QString::fromLatin1(name), .Type = type};
    // The intake card writes the table with its own statements.
    c.Insert = c.Update = false;
    return c;
}

TBaseElementKind makeHostKind()
{
    using T = TBaseColumnType;
    TBaseElementKind k;
    k.Table = QStringLiteral("CHostObject");
    k.TypeCaption = QStringLiteral("主机");
    // Hosts share their model's picture.
    k.TypeIID = kModelKindIID;
    // TCustHostList::GetListSQL builds its select list from these names, so each one has to be a
    // real column of CHostObject.
    k.Columns = {column("Host_model_IID", T::Guid), column("Host_serial_number"), column("Engine_model_Name"),
                 column("Engine_serial_number"), column("Disposition"),       column("EngineGuaranteSn"),
                 column("HostGuaranteSn"),        column("Comments"),          column("CompleteDate", T::DateTime)};
    k.StampsModifiedTime = false;
    // A host offers no operation of its own.
    k.MaskInUse = k.MaskDisabled = 0;
    k.NewElement = [](const TBaseElementKind* kind) { return ComPtr<TDBBaseElement>(new THostElement(kind)); };
    // The cast is unchecked. It holds because NewElement makes a THostElement for records of this
    // kind; a factory returning another class would break the computed column.
    auto host = [](TDBBaseElement* r) { return static_cast<THostElement*>(r); };
    // Builds a list column and then replaces its flags, so the text columns share one cell format.
    auto text = [](const QString& caption, const QString& col, bool shown) {
        TBaseListColumn c = ListColumn(caption, col, shown);
        c.Flags = kTextCell;
        return c;
    };
    auto date = [](const QString& caption, bool shown) {
        TBaseListColumn c = ListColumn(caption, QStringLiteral("CompleteDate"), shown);
        c.Flags = kDateCell;
        return c;
    };
    k.ListColumns = {ComputedColumn(QStringLiteral("主机型号"), true, kTextCell,
                                    [host](TDBBaseElement* r) {
                                        ComPtr<IModelElement> m = host(r)->GetModel();
                                        return Variant(m ? m->GetModelName() : QString());
                                    }),
                     text(QStringLiteral("主机号"), QStringLiteral("Host_serial_number"), true),
                     text(QStringLiteral("保修单号"), QStringLiteral("HostGuaranteSn"), false),
                     text(QStringLiteral("发动机型号"), QStringLiteral("Engine_model_Name"), true),
                     text(QStringLiteral("发动机号"), QStringLiteral("Engine_serial_number"), true),
                     text(QStringLiteral("配置"), QStringLiteral("Disposition"), true),
                     date(QStringLiteral("完工日期"), true),
                     date(QStringLiteral("交车日期"), false)};
    return k;
}

}  // namespace

const TBaseElementKind* HostKind()
{
    // Built on first use and kept for the whole run, so elements can hold the pointer.
    static const TBaseElementKind kind = makeHostKind();
    return &kind;
}

// Returns the kept model as long as its ID equals the host's current model ID. When the field
// changes, the model is fetched again; with an empty ID or no suitable book the kept one is
// dropped and null returned. A failed lookup is not remembered, so the next call tries again.
ComPtr<IModelElement> THostElement::GetModel()
{
    const TGUID id = FieldGuid(QStringLiteral("Host_model_IID"));
    if (m_model && m_model->GetID() == id) return m_model;
    ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(GetAccountBook());
    m_model = book && !id.isNull() ? book->GetModel(id) : nullptr;
    return m_model;
}

ComPtr<IElement> THostElement::GetHostModel() { return ComPtr<IElement>(GetModel()); }

QString THostElement::modelName()
{
    ComPtr<IModelElement> m = GetModel();
    return m ? m->GetModelName() : QString();
}

// Reads as model name and host number, for example "M1(123)". Without a model the whole caption is
// empty, even when the number is known, so callers must expect an empty string.
QString THostElement::GetCaption()
{
    ComPtr<IModelElement> m = GetModel();
    return m ? Format(QStringLiteral("%0:s(%1:s)"), {m->GetModelName(), GetHostSerialNo()}) : QString();
}

// True when at least one settlement of this host has a status of 0 or more. No book, no connection
// or a failed query all give false, so false does not prove that there is none.
bool THostElement::HasSrvAgreement()
{
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    ComPtr<ISqlDataConn> conn = book ? book->GetDataConn() : nullptr;
    if (!conn) return false;
    // A book without a settlement table has no live settlement.
    Variant count;
    if (conn->TryQueryValue(Format(QStringLiteral("select Count(1) From V_SRVAgreement where (Host_IID= %0:s) and "
                                                  "(Status>=0);"),
                                   {conn->GuidToSQL(GetID())}),
                            count) < 0)
        return false;
    return count.isNumeric() && count.toInt64() > 0;
}

// Finds the newest intake card of this host, by VrDate, among those with status 0 or 1. Null means
// no such card, a failed query, or a book that does not offer the needed interface.
ComPtr<IInterface> THostElement::GetCurrentInCard()
{
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
    ComPtr<ISqlDataConn> conn = book ? book->GetDataConn() : nullptr;
    if (!conn || !zelvo) return nullptr;
    Variant v;
    // The numbers in the placeholders pick arguments by position: %0 is the host's ID, %1 and %2
    // are the statuses 0 and 1, and %3 is the view, although it stands first in the text.
    if (conn->TryQueryValue(Format(QStringLiteral("select top 1 IID From %3:s where Host_IID=%0:s and Status in "
                                                  "(%1:d,%2:d) order by VrDate desc"),
                                   {conn->GuidToSQL(GetID()), 0, 1, QStringLiteral("V_HostInCard")}),
                            v) < 0 ||
        v.isNull() || v.isEmpty())
        return nullptr;
    // A value that does not parse as a GUID ends in null instead of a lookup with a wrong ID.
    const std::optional<TGUID> id = TGUID::fromString(VarToStr(v));
    return id ? zelvo->GetHostInCard(*id) : nullptr;
}

int THostElement::GetHtml(IProgressTaskCallback*, QString& html)
{
    // Assigns the string rather than appending, so what the caller had in it is lost. A missing
    // model leaves its value blank and the line in place.
    html = Format(QStringLiteral("主机型号:%0:s\r\n主机号:%1:s\r\n发动机型号:%2:s\r\n配置:%3:s\r\n完工日:%4:s\r\n"),
                  {modelName(), GetHostSerialNo(), GetEngineModel(), GetHostConfiguration(),
                   DayTextOrNone(GetCompleteDate())});
    return 0;
}

int THostElement::GetText(IProgressTaskCallback* progress, QString& text)
{
    // Has to come first: GetHtml overwrites text, and lines added before it would vanish.
    GetHtml(progress, text);
    text += QStringLiteral("交车省区:\r\n交车日期:\r\n");
    return 0;
}

TCustHostList::TCustHostList(const TGUID& cust, const QString& custName)
    : TFlatRecordList(HostKind(), Format(QStringLiteral("%s 主机列表"), {custName}), QStringLiteral("主机")), m_cust(cust)
{
    // The list is put together on demand for one customer, so it gets a fresh ID each time; two
    // lists for the same customer do not share one.
    SetID(TGUID::create());
}

// Joins the hosts to a subquery that groups this customer's intake cards by host and keeps the
// latest date. A host with cards of 1 March and 5 May appears once, placed by 5 May; hosts with
// equal dates follow by serial number. Cards of other customers or with a status other than 0 and
// 1 do not count.
QString TCustHostList::GetListSQL()
{
    // Each machine once, the one of the newest intake card first.
    QStringList names{QStringLiteral("h.IID")};
    // Each name gets the prefix "h." to tie it to the host table and not to the subquery c; a
    // column added to the kind is selected here without further change.
    for (const TBaseColumn& c : HostKind()->Columns) names << QStringLiteral("h.") + c.Name;
    return QStringLiteral("select ") + names.join(QLatin1Char(',')) +
           QStringLiteral(" From CHostObject h, (select Host_IID, max(VrDate) as LastCard From V_HostInCard "
                          "where Cust_IID=") +
           GuidToSQL(m_cust) +
           QStringLiteral(" and Status in (0,1) group by Host_IID) c where c.Host_IID=h.IID "
                          "order by c.LastCard desc, h.Host_serial_number asc;");
}
