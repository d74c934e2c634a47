/*
 * Describes income and expense headings to the shared record engine and implements the heading
 * element and the node over both trees. makeHeadingKind builds one description per direction, and
 * AccountHeadingKind hands out the two finished ones. The Direction field of a heading then drives
 * its caption, its numbering and the folder table its page path is looked up in. The node passes a
 * path part it cannot resolve itself to the two tree roots.
 */
#include "basic/heading/AccountHeading.h"

#include "basic/heading/FmAccountHeading.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "interfaces/DataInterfaces.h"

namespace {

// Builds the description for one direction. The flag decides the folders' caption, the folder
// table, the manager and the Holds test; the table, the columns, the form and the list are the
// same for both directions.
TBaseElementKind makeHeadingKind(bool income)
{
    TBaseElementKind k;
    k.Table = QStringLiteral("EAccountHeading");
    // The folders' element kind; a heading itself reports "资金科目".
    k.TypeCaption = income ? QStringLiteral("收入科目") : QStringLiteral("支出科目");
    k.TypeIID = TGUID::literal("{7F029719-9874-4D6E-8B6E-4C525A2D1CD2}");
    k.AuthorityIID = kAccountHeadingKindIID;
    k.Columns = RecordColumns();
    TBaseColumn name = TextColumn("HeadingName");
    name.Caption = QStringLiteral("科目名称");
    name.Required = true;
    // The direction is the tree the heading was made in; a drop moves it to
    // another folder only.
    k.Columns << TextColumn("SerialCode") << name
              << TBaseColumn{.Name = QStringLiteral("Direction"), .Type = TBaseColumnType::Bool, .Update = false};
    k.CaptionColumn = QStringLiteral("HeadingName");
    k.FilterOfSeveralColumns = true;
    // ChangedHook empties only the name and the number itself; the direction has to survive a new
    // entry too, or the next heading could land in the other tree.
    k.KeptOnNewEntry = {QStringLiteral("Direction")};
    k.StampsModifiedTime = false;
    // The folder table and the manager must follow the same flag as Holds; mixing them would look
    // for income headings among the expense folders.
    k.FolderTable = income ? QStringLiteral("EIncomeHeardingFolder") : QStringLiteral("EChargeHeadingFolder");
    k.ManagerIID = income ? kIncomeHeadingKindIID : kChargeHeadingKindIID;
    k.ElementOrder = QStringLiteral("EstablishTime Asc");
    // A heading read through the other tree's path still has its direction.
    k.Holds = [income](TDBBaseElement* r) { return r->Field(QStringLiteral("Direction")).toBool() == income; };
    // The kind is passed in rather than captured, so one factory serves both directions.
    k.NewElement = [](const TBaseElementKind* kind) {
        return ComPtr<TDBBaseElement>(new TAdvAccountHeadingElement(kind));
    };
    k.EditForm = [](ISqlAccountBookElement* book) { return NewEditUI(new TFmAccountHeading(book)); };
    // A general money voucher in force books against it; void ones do not count.
    k.References = {{QStringLiteral("V_CommJournalAccount"), QStringLiteral("AccountHeadIID"), QStringLiteral("Status>=0")}};
    k.ListColumns = {
        ListColumn(QStringLiteral("编号"), QStringLiteral("SerialCode")),
        ListColumn(QStringLiteral("科目名称"), QStringLiteral("HeadingName")),
        ComputedColumn(QStringLiteral("方向"), true, 0x10000000,
                       [](TDBBaseElement* r) {
                           // Read from the record and not from the captured flag of this kind, so
                           // the cell shows what is stored.
                           return Variant(r->Field(QStringLiteral("Direction")).toBool() ? QStringLiteral("收入")
                                                                                         : QStringLiteral("支出"));
                       }),
        ComputedColumn(QStringLiteral("类型"), false, 0x10000000,
                       [](TDBBaseElement*) { return Variant(QStringLiteral("资金科目")); }),
        ListColumn(QStringLiteral("建立时间"), QStringLiteral("EstablishTime"), false),
        ListColumn(QStringLiteral("修改时间"), QStringLiteral("ModifiedTime"), false)};
    return k;
}

}  // namespace

const TBaseElementKind* AccountHeadingKind(bool income)
{
    // Both descriptions are built on the first call, whichever direction is asked for, and live
    // until the program ends. Callers get the same address each time, so elements and folders may
    // keep the pointer.
    static const TBaseElementKind incomeKind = makeHeadingKind(true);
    static const TBaseElementKind chargeKind = makeHeadingKind(false);
    return income ? &incomeKind : &chargeKind;
}

QString TAccountHeadingElement::GetCaption()
{
    return (GetDirection() ? QStringLiteral("收入 - ") : QStringLiteral("支出 - ")) + GetHeadingName();
}

QString TAccountHeadingElement::GetDescription()
{
    return GetHeadingName() + QStringLiteral("\r\n") + FieldText(QStringLiteral("SerialCode"));
}

// Readies the heading for another entry. The folder is read before the base hook runs and put back
// after it, so it stays whatever the base does to it; the name and the number are emptied last.
void TAccountHeadingElement::ChangedHook()
{
    const TGUID path = Prem().PathIID;
    TBasicElement::ChangedHook();
    Prem().PathIID = path;
    SetField(QStringLiteral("HeadingName"), QString());
    SetField(QStringLiteral("SerialCode"), QString());
}

// Counts the headings in the book that have this heading's direction, across all their folders.
// Anything but S_OK or a numeric result returns false and leaves code untouched.
bool TAccountHeadingElement::NextSerialCode(QString& code)
{
    ComPtr<ISqlDataConn> conn = GetConnection();
    Variant n;
    if (conn->TryQueryValue(Format(QStringLiteral("select Count(1) From EAccountHeading where Direction=%0:s;"),
                                   {conn->BoolToSQL(GetDirection())}),
                            n) != S_OK ||
        !n.isNumeric())
        return false;
    // With 12 income headings stored, an income heading gets 12 + 1 = 13, padded to "00013"; a
    // count above five digits is written in full, not cut.
    code = Format(QStringLiteral("%.*d"), {5, n.toInt() + 1});
    return true;
}

QString TAccountHeadingElement::GetHref() { return FormatItemPath(kAccountHeadingKindIID, GetID()); }

QString TAccountHeadingElement::GetHoldCaption(int index)
{
    switch (index) {
    case 0: return QStringLiteral("自动编号");
    case 1: return QStringLiteral("保持报价方式");
    default: return QString();
    }
}

Variant TAccountHeadingElement::GetPageData()
{
    // The folder table comes from the heading's own direction, so the path is looked up in the
    // tree the heading belongs to, whichever kind it was read through.
    const QString path = RecordFolderPath(this, AccountHeadingKind(GetDirection())->FolderTable);
    return Variant(FillCard(CardTemplate("AccountHeading.htm"),
                            {FieldText(QStringLiteral("SerialCode")), GetHeadingName(), path,
                             FieldText(QStringLiteral("Comments")), GetExtraText()}));
}

// --- the node of both trees ------------------------------------------------------------

TAccountHeadingManager::TAccountHeadingManager()
    : TKindsNode(kAccountHeadingKindIID, QStringLiteral("资金科目"), {TKind::IncomeHeadings, TKind::ChargeHeadings})
{
}

// Tries the node's own parts first, then the income tree, then the expense tree, and returns the
// first hit. A tree whose root cannot be resolved is skipped, and null means that none of them
// knew the part.
ComPtr<IInterface> TAccountHeadingManager::Resolve(const QString& part)
{
    if (ComPtr<IInterface> own = TKindsNode::Resolve(part)) return own;
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    for (TKind tree : {TKind::IncomeHeadings, TKind::ChargeHeadings})
        if (ComPtr<ISyntax> syntax = query<ISyntax>(book ? book->ResolvePath(KindID(tree).toString()) : nullptr))
            if (ComPtr<IInterface> found = syntax->Resolve(part)) return found;
    return nullptr;
}
