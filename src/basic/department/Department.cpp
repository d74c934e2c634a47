/*
 * Describes the department table to the engine and implements the department's own behaviour.
 * DepartmentKind builds the description once; its callbacks create the list rows, the edit dialog
 * and the address-book link. A department looks up its manager and counts its contacts through the
 * account book, and both results are cached: the manager for as long as the stored ID matches, the
 * count until a change hook clears it.
 */
#include "basic/department/Department.h"

#include "basic/department/FmDepartment.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "interfaces/DataInterfaces.h"
#include "product/ZelvoInterfaces.h"

namespace {

TBaseElementKind makeDepartmentKind()
{
    TBaseElementKind k;
    k.Table = QStringLiteral("EDepartment");
    k.TypeCaption = QStringLiteral("职能部门");
    k.TypeIID = TGUID::literal("{DD58D6A8-6996-48BD-94EE-BFD08BA78A57}");
    k.AuthorityIID = kDepartmentKindIID;
    k.Columns = RecordColumns();
    TBaseColumn name = TextColumn("DepartmentName");
    name.Caption = QStringLiteral("部门名称");
    name.Required = true;
    // Checked again inside the saving transaction, so two users cannot
    // both take a name.
    name.Unique = true;
    k.Columns << RecordColumn(TBaseColumnRole::BuiltIn, QStringLiteral("Inherited")) << TextColumn("DepartmentSN")
              << name << TextColumn("ManagerName")
              << TBaseColumn{.Name = QStringLiteral("ManagerIID"), .Type = TBaseColumnType::Guid}
              << TBaseColumn{.Name = QStringLiteral("EmployeeNum"), .Type = TBaseColumnType::Integer};
    k.CaptionColumn = QStringLiteral("DepartmentName");
    k.FilterOfSeveralColumns = true;
    k.FolderTable = QStringLiteral("EDepartmentFolder");
    k.ManagerIID = kDepartmentKindIID;
    // Highest Frequency first; equal ones follow by number, then by the time they were
    // established.
    k.ElementOrder = QStringLiteral("Frequency desc,DepartmentSN asc,EstablishTime Asc");
    // Creates the row class that caches its contact count, which the head-count column below casts
    // to.
    k.NewElement = [](const TBaseElementKind* kind) { return ComPtr<TDBBaseElement>(new TAdvDepartmentElement(kind)); };
    k.EditForm = [](ISqlAccountBookElement* book) { return NewEditUI(new TFmDepartment(book)); };
    // The head count; its button opens the department's address book.
    TBaseListColumn people =
        LinkColumn(QStringLiteral("人员"), QString(), [](TDBBaseElement* r) -> ComPtr<IInterface> {
            auto* d = dynamic_cast<TDepartmentElement*>(r);
            ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(r->GetAccountBook());
            return d && book ? book->GetAddressBookDetail(d) : nullptr;
        });
    // The count is left-aligned in at least three places, so 5 is followed by two blanks before
    // the unit. An element of another class shows 0.
    people.Value = [](TDBBaseElement* r) {
        auto* d = dynamic_cast<TAdvDepartmentElement*>(r);
        return Variant(Format(QStringLiteral("%-3d人"), {d ? d->ContactCount() : 0}));
    };
    k.ListColumns = {ListColumn(QStringLiteral("编号"), QStringLiteral("DepartmentSN")),
                     ListColumn(QStringLiteral("部门名称"), QStringLiteral("DepartmentName")),
                     ListColumn(QStringLiteral("负责人"), QStringLiteral("ManagerName")),
                     people,
                     ListColumn(QStringLiteral("备注"), QStringLiteral("Comments")),
                     ListColumn(QStringLiteral("建立时间"), QStringLiteral("EstablishTime"), false),
                     ListColumn(QStringLiteral("修改时间"), QStringLiteral("ModifiedTime"), false)};
    return k;
}

}  // namespace

const TBaseElementKind* DepartmentKind()
{
    // Built on the first call and kept until the program ends, so callers may hold the pointer and
    // all get the same one.
    static const TBaseElementKind kind = makeDepartmentKind();
    return &kind;
}

QString TDepartmentElement::GetFilterText()
{
    return GetDepartmentName() + QStringLiteral("\r\n") + FieldText(QStringLiteral("DepartmentSN"));
}

void TDepartmentElement::PrepareNew(quint32 holdMask)
{
    // The reset comes first, so the number proposed next is not lost to it.
    ChangedHook();
    if (holdMask & 1) {
        QString code;
        // When no number can be had, the field stays as the reset left it.
        if (NewSerialCode(QStringLiteral("EDepartment"), code)) SetField(QStringLiteral("DepartmentSN"), code);
    }
}

bool TDepartmentElement::IsNameUsed(const QString& name)
{
    ComPtr<ISqlDataConn> conn = GetConnection();
    Variant n;
    // Leaving out the own IID lets a department be saved again under its unchanged name. Only a
    // query that succeeds with a numeric count of 0 frees the name.
    const HRESULT r = conn->TryQueryValue(
        Format(QStringLiteral("Select Count(1) From EDepartment Where DepartmentName=%0:s  and IID<>%1:s;"),
               {conn->StrToSQL(name), conn->GuidToSQL(GetID())}),
        n);
    return r != S_OK || !n.isNumeric() || n.toInt() != 0;
}

// Without a book no query is made. A failed query also gives 0, so callers cannot tell it from an
// empty department.
int TDepartmentElement::CountContacts()
{
    if (!GetAccountBook()) return 0;
    Variant n;
    if (GetConnection()->TryQueryValue(
            Format(QStringLiteral("select count(1) From ELinkMan where Organ_IID=%0:s;"), {GuidToSQL(GetID())}), n) !=
        S_OK)
        return 0;
    return n.isNumeric() ? n.toInt() : 0;
}

ComPtr<ILinkManElement> TDepartmentElement::GetManager()
{
    const TGUID id = FieldGuid(QStringLiteral("ManagerIID"));
    // Comparing IDs makes a changed ManagerIID drop the cached contact. A lookup that found
    // nothing is not remembered, so the next call asks again.
    if (m_manager && m_manager->GetID() == id) return m_manager;
    m_manager = nullptr;
    ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(GetAccountBook());
    if (book && !id.isNull()) m_manager = book->GetLinkMan(id);
    return m_manager;
}

QString TDepartmentElement::GetHref() { return FormatItemPath(kDepartmentKindIID, GetID()); }

Variant TDepartmentElement::GetPageData()
{
    ComPtr<ILinkManElement> manager = GetManager();
    // The contact's link is HTML already and goes in as it is; the typed name is plain text and
    // must be escaped here.
    const QString managerHtml =
        manager ? manager->GetLinkHtml() : HtmlEscape(FieldText(QStringLiteral("ManagerName")));
    return Variant(FillCard(CardTemplate("Department.htm"),
                            {FieldText(QStringLiteral("DepartmentSN")), GetDepartmentName()},
                            {managerHtml, QString::number(Field(QStringLiteral("EmployeeNum")).toInt()),
                             HtmlEscape(FieldText(QStringLiteral("Comments"))), GetExtraText(), QString()}));
}

int TAdvDepartmentElement::ContactCount()
{
    // -1 means not counted yet. A count of 0, even from a failed query, is kept until a hook
    // resets it.
    if (m_contacts < 0) m_contacts = CountContacts();
    return m_contacts;
}

void TAdvDepartmentElement::ChangedHook()
{
    TDepartmentElement::ChangedHook();
    m_contacts = -1;
}

// A new ID means another department, so the old count must not be shown for it.
void TAdvDepartmentElement::IDChanged()
{
    TDepartmentElement::IDChanged();
    m_contacts = -1;
}
