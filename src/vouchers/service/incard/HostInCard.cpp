/*
 * Describes the intake card to the voucher framework and builds the SQL that keeps a card and its
 * host row in step. HostInCardKind gives the table, columns, statuses and entry form, and
 * HostInCardFolders builds the lists on top of it. A card keeps its table columns as fields and
 * the host's engine and warranty data in Details, which LoadHostDetails reads from the host and
 * the insert and update statements write back. Details must therefore be filled before either
 * statement is asked for; the page reloads it itself when the card has a host.
 */
#include "vouchers/service/incard/HostInCard.h"

#include "core/CellValues.h"
#include "core/Clock.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "interfaces/Program.h"
#include "vouchers/service/incard/FmHostInCard.h"

namespace {

// The list rows' own columns: caption, flags, shown (0) or hidden (-1) at
// first, and the value.
QList<TVoucherListColumn> inCardListColumns()
{
    using V = THostInCardElement;
    constexpr quint32 t = kServiceTextCell;
    // Takes the getter as a member pointer, so the host's text columns share one null test. A card
    // without a host gives an empty cell.
    auto host = [](V* v, QString (IHostElement::*text)()) {
        ComPtr<IHostElement> h = v->GetHost();
        return Variant(h ? (h.get()->*text)() : QString());
    };
    return {
        {QStringLiteral("单据编号"), {}, t, 0, VoucherCell<V>([](V& v) { return Variant(v.GetSN()); })},
        {QStringLiteral("客户"), {}, t, 0, VoucherCell<V>([](V& v) { ComPtr<ICustElement> c = v.GetCust(); return Variant(c ? c->GetCaption() : QString()); })},
        {QStringLiteral("联系人"), {}, t, 0, VoucherCell<V>([](V& v) { return Variant(v.GetCustLinkManName()); })},
        {QStringLiteral("联系电话"), {}, t, 0, VoucherCell<V>([](V& v) { return Variant(v.GetCustLinkManPhone()); })},
        {QStringLiteral("主机型号"), {}, t, 0, VoucherCell<V>([](V& v) { return Variant(v.GetHostModelName()); })},
        {QStringLiteral("主机号"), {}, t, 0, VoucherCell<V>([host](V& v) { return host(&v, &IHostElement::GetHostSerialNo); })},
        {QStringLiteral("保修单号"), {}, t, 0, VoucherCell<V>([host](V& v) { return host(&v, &IHostElement::GetGuaranteSn); })},
        {QStringLiteral("发动机型号"), {}, t, 0, VoucherCell<V>([host](V& v) { return host(&v, &IHostElement::GetEngineModel); })},
        {QStringLiteral("发动机号"), {}, t, 0, VoucherCell<V>([host](V& v) { return host(&v, &IHostElement::GetEngineNo); })},
        {QStringLiteral("配置"), {}, t, 0, VoucherCell<V>([host](V& v) { return host(&v, &IHostElement::GetHostConfiguration); })},
        {QStringLiteral("完工日期"), {}, t, -1, VoucherCell<V>([](V& v) { ComPtr<IHostElement> h = v.GetHost(); return h ? DayCellOrNone(h->GetCompleteDate()) : Variant(QString()); })},
        {QStringLiteral("购车日期"), {}, t, 0, VoucherCell<V>([](V& v) { return Variant(v.GetVrDate()); })},
        {QStringLiteral("建档日期"), {}, t, 0, VoucherCell<V>([](V& v) { return v.Field(QStringLiteral("EstablishTime")); })},
        {QStringLiteral("备注"), {}, t, 0, VoucherCell<V>([](V& v) { return Variant(v.GetComments()); })},
    };
}

// Must not create a card itself: the card's constructor takes HostInCardKind() as its default
// argument and would re-enter that function while its static is still being built. The edit form
// is given as a lambda for later use.
TVoucherKind makeInCardKind()
{
    using T = TBaseColumnType;
    using R = TVoucherColumnRole;
    TVoucherKind k;
    k.Table = QStringLiteral("V_HostInCard");
    k.TypeCaption = QStringLiteral("主机档案单");
    k.KindIID = kHostInCardKindIID;
    k.AuthorityIID = kHostInCardKindIID;
    k.Columns = VoucherHeaderColumns();
    for (TVoucherColumn& c : k.Columns) {
        // A saved card is posted by the table's default; the number is
        // kept once saved.
        if (c.Role == R::Status) c.Insert = c.Update = false;
        if (c.Role == R::SN) c.Update = false;
    }
    // Sets only the update flag and leaves the insert flag at its default. A column passed false
    // here can be written with a new card but is left out when a saved card is updated.
    auto col = [](const char* name, T type, bool update) {
        TVoucherColumn c{QString::fromLatin1(name), type};
        c.Update = update;
        return c;
    };
    // The machine is fixed once the card is saved.
    k.Columns << col("Host_IID", T::Guid, false) << col("Host_model_IID", T::Guid, false)
              << col("Host_serial_number", T::Text, false) << col("Cust_IID", T::Guid, true)
              << col("Cust_LinkMan_Name", T::Text, true) << col("Cust_LinkMan_Phone", T::Text, true);
    k.StatusMasks = {{-1, 0x45}, {0, 0x0B}, {1, 0x10}, {-2, 0x40}};
    k.InvalidatedStatus = {{0, -5}};
    // The parking place is offered and kept nowhere.
    k.HoldOptions = {{QStringLiteral("自动编号"), false}, {QStringLiteral("保持配件入库单位"), true},
                     {QStringLiteral("保持车辆档案时间"), true}, {QStringLiteral("保持停放地点"), true}};
    k.HoldColumns = {QStringLiteral("Cust_IID"), QStringLiteral("VrDate")};
    k.EditForm = [](ISqlAccountBookElement* book) { return NewEditUI(new TFmHostInCard(book)); };
    k.ListColumns = inCardListColumns();
    return k;
}

}  // namespace

const TVoucherKind* HostInCardKind()
{
    static const TVoucherKind kind = makeInCardKind();
    // A second static runs the registration once, after kind is complete. The framework receives
    // the address of a static object, which stays valid until the program ends.
    static const TVoucherKind* registered = RegisterVoucherKind(&kind);
    (void)registered;
    return &kind;
}

const TVoucherFolderSet* HostInCardFolders()
{
    static const TVoucherFolderSet set = [] {
        using K = TVoucherFolderKind;
        TVoucherFolderSet s;
        // Asking for the folders also builds and registers the kind if nothing has done so yet.
        s.Kind = HostInCardKind();
        s.NewRow = [] { return ComPtr<TDBVoucher>(new TAdvHostInCardElement); };
        s.NewSearchRow = [] { return ComPtr<TDBVoucher>(new TSrchHostInCardElement); };
        s.ThisWeek = TGUID::literal("{2D395868-8F37-4319-A835-BF966861CDAB}");
        s.ThisMonth = TGUID::literal("{C78FB280-8410-4104-889B-027E87EE47A7}");
        s.ThisYear = TGUID::literal("{E9E827CE-A248-48C9-A3B2-C274AD895AD9}");
        s.PriorYear = TGUID::literal("{3A398A5A-760C-4163-A3B1-0E30A7538730}");
        s.All = TGUID::literal("{6F251A4C-3AE9-4B83-B7F1-997FFEB19E28}");
        // The lists go by the record date: a card is in this week's list
        // the week it was recorded, whatever its purchase date.
        s.DateColumn = QStringLiteral("EstablishTime");
        s.Folders = {K::ThisWeek, K::ThisMonth, K::ThisYear, K::PriorYear, K::All};
        // Counted from zero in inCardListColumns, 12 is the 建档日期 column, which reads
        // EstablishTime, the same column the folders go by. Adding or removing a column before it
        // shifts that position.
        s.SortColumn = 12;
        return s;
    }();
    return &set;
}

ComPtr<ICustElement> THostInCardElement::GetCust() { return HostVoucherCust(this, m_cust); }

// Keeps the last model and returns it while its ID still equals the card's model column, so a
// changed column leads to a new lookup. A null ID or a missing book drops the kept model and gives
// null.
ComPtr<IModelElement> THostInCardElement::GetModel()
{
    const TGUID id = GetModelIID();
    if (m_model && m_model->GetID() == id) return m_model;
    ComPtr<IZelvoAccountBookElement> book = zelvoBook();
    m_model = book && !id.isNull() ? book->GetModel(id) : nullptr;
    return m_model;
}

void THostInCardElement::LoadHostDetails()
{
    ComPtr<IHostElement> host = GetHost();
    if (!host) return;
    // Synchronizes before reading, so that the values below are taken from the host after it has
    // been brought up to date.
    if (ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(host)) sync->Synchronize(0, nullptr);
    // Filled by position in the order THostDetails declares its members. Four of them are strings,
    // so a swapped pair would still compile and put, say, the warranty number into the
    // configuration.
    Details = {host->GetEngineModel(), host->GetEngineNo(), host->GetGuaranteSn(), host->GetHostConfiguration(),
               host->GetCompleteDate()};
}

// Details is a plain member and no column, so it is assigned beside CopyTo. Without it the
// statements built from the copy would write the copy's own old engine and warranty data to the
// host.
void THostInCardElement::CopyCardTo(THostInCardElement* other)
{
    CopyTo(other);
    other->Details = Details;
}

void THostInCardElement::Reset()
{
    TZelvoHostVoucher::Reset();
    SetField(QStringLiteral("Host_IID"), TGUID().toString());
    SetField(QStringLiteral("Host_model_IID"), TGUID().toString());
    SetField(QStringLiteral("Host_serial_number"), QString());
    Details.EngineModelName.clear();
    Details.EngineSerialNumber.clear();
    Details.Disposition.clear();
    Details.CompleteDate = Date();
}

// Changes the card as well as building SQL: Host_IID is set before the base class builds the
// card's insert, so the new row already names its host. The machine is looked up by model and
// machine number together.
QString THostInCardElement::GetInsertSQL()
{
    ComPtr<IZelvoAccountBookElement> book = zelvoBook();
    ComPtr<IHostElement> known =
        book ? query<IHostElement>(book->FindHost(GetModelIID(), GetSerialNumber())) : nullptr;
    // A machine on record keeps its row as it is. Only its ID goes into the card, and the card's
    // Details are not written to it.
    if (known) {
        SetField(QStringLiteral("Host_IID"), known->GetID().toString());
        return TZelvoHostVoucher::GetInsertSQL();
    }
    // The ID is created here and not by the database, because the card's row and the host's row in
    // the same batch both need it.
    const TGUID host = TGUID::create();
    SetField(QStringLiteral("Host_IID"), host.toString());
    ComPtr<ISqlDataConn> c = GetConnection();
    const QString hostSQL = c->InsertSQL(
        QStringLiteral("CHostObject"),
        {QStringLiteral("IID"), QStringLiteral("Comments"), QStringLiteral("Host_model_IID"),
         QStringLiteral("Host_serial_number"), QStringLiteral("Engine_model_Name"), QStringLiteral("Engine_serial_number"),
         QStringLiteral("Disposition"), QStringLiteral("CompleteDate"), QStringLiteral("HostGuaranteSn")},
        {c->GuidToSQL(host), c->StrToSQL(GetComments()), c->GuidToSQL(GetModelIID()), c->StrToSQL(GetSerialNumber()),
         c->StrToSQL(Details.EngineModelName), c->StrToSQL(Details.EngineSerialNumber), c->StrToSQL(Details.Disposition),
         DateTimeToSQL(Details.CompleteDate), c->StrToSQL(Details.GuaranteSn)});
    return JoinSQL({TZelvoHostVoucher::GetInsertSQL(), hostSQL});
}

// Writes all five details each time, so an empty one overwrites what the host had. Model and
// machine number are left out, in line with the kind, which does not update them on the card
// either.
QString THostInCardElement::GetUpdateSQL()
{
    ComPtr<ISqlDataConn> c = GetConnection();
    // The placeholders are numbered, which lets the host's ID come first in the values although
    // %0:s stands last in the text.
    const QString hostSQL = Format(
        QStringLiteral("update  CHostObject set  ModifiedTime=getdate(), Engine_model_Name=%1:s,Engine_serial_number=%2:s,"
                       "Disposition=%3:s,CompleteDate=%4:s,HostGuaranteSn=%5:s  where IID=%0:s;"),
        {c->GuidToSQL(GetHostIID()), c->StrToSQL(Details.EngineModelName), c->StrToSQL(Details.EngineSerialNumber),
         c->StrToSQL(Details.Disposition), DateTimeToSQL(Details.CompleteDate), c->StrToSQL(Details.GuaranteSn)});
    return JoinSQL({TZelvoHostVoucher::GetUpdateSQL(), hostSQL});
}

QString THostInCardElement::GetInvalidateSQL()
{
    const QString card = TZelvoHostVoucher::GetInvalidateSQL();
    // With no statement for the card there must be none for the host, or the host would be deleted
    // while its card stays in force.
    if (card.isEmpty()) return card;
    // The card's guarded status change stays last: the batch's row check
    // counts it, so a card another user moved on keeps its host too.
    return JoinSQL({Format(QStringLiteral("Delete From CHostObject where IID=%0:s;"), {GuidToSQL(GetHostIID())}), card});
}

// Voiding deletes the host's row, so a host that still has a settlement must stay, or that
// settlement would name a missing machine. A card whose host cannot be found passes this second
// test.
bool THostInCardElement::CanInvalidate(QString& reason)
{
    if (!TZelvoHostVoucher::CanInvalidate(reason)) return false;
    ComPtr<IHostElement> host = GetHost();
    return !(host && host->HasSrvAgreement());
}

QString THostInCardElement::GetHref()
{
    return Format(QStringLiteral("%s.items[%s]"), {kHostInCardKindIID.toString(), GetID().toString()});
}

// Shows the host's present data when the card has a host, otherwise the model, number and Details
// the card carries itself. Calling it overwrites Details in the first case.
Variant THostInCardElement::GetPageData()
{
    IProgram* program = Program();
    QString page;
    if (program) {
        QString model = GetModel() ? GetModel()->GetModelName() : QString();
        QString number = GetSerialNumber();
        if (ComPtr<IHostElement> host = GetHost()) {
            LoadHostDetails();
            ComPtr<IElement> m = host->GetHostModel();
            model = m ? m->GetCaption() : QString();
            number = host->GetHostSerialNo();
        }
        const QString custLink = CustomerLinkHtml(GetCust().get());
        QString log;
        GetLogCaption(log);
        // A template that cannot be loaded or filled costs only the card's part of the page; the
        // replies below are still added.
        try {
            page = Format(program->LoadResourceText(QStringLiteral("HostInCard.htm")),
                          {HtmlEscape(GetSN()), DayTextOrNone(GetVrDate()), HtmlEscape(GetComments()), custLink,
                           HtmlEscape(GetCustLinkManName()), HtmlEscape(GetCustLinkManPhone()),
                           HtmlEscape(Details.GuaranteSn), HtmlEscape(model), HtmlEscape(number),
                           HtmlEscape(Details.EngineModelName), HtmlEscape(Details.EngineSerialNumber),
                           HtmlEscape(Details.Disposition), DayTextOrNone(Details.CompleteDate), log});
        } catch (...) {
            page.clear();
        }
    }
    QString replies;
    GetReplyLogHtml(replies);
    return page + replies;
}

