/*
 * Defines the capital account kind, meaning its table, columns, list, edit form and references,
 * along with the behaviour of its records and of the list holding them. CapitalAccountKind builds
 * the descriptor on first use, and the list class passes it to its base. Elements created through
 * the descriptor read their columns by name with FieldText, so the names used in the methods must
 * match those declared in makeCapitalKind.
 */
#include "basic/capital/CapitalAccount.h"

#include "basic/capital/FmCapitalAccount.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "interfaces/Program.h"

namespace {

TBaseColumn capitalText(const char* name, int width = 0)
{
    TBaseColumn c{.Name = QString::fromLatin1(name), .Type = TBaseColumnType::Text};
    c.Width = width;
    return c;
}

TBaseElementKind makeCapitalKind()
{
    TBaseElementKind k;
    k.Table = QStringLiteral("ECapitalAccount");
    k.TypeCaption = QStringLiteral("资金账户");
    k.TypeIID = TGUID::literal("{5F241296-BD3C-4B3A-8C6A-EF463D612BE1}");
    k.AuthorityIID = kCapitalAccountKindIID;
    k.Columns = RecordColumns();
    // The name column is built apart because it alone among the added columns carries a caption
    // and the required mark.
    TBaseColumn name = capitalText("CapitalAccountName");
    name.Caption = QStringLiteral("账户名称");
    name.Required = true;
    k.Columns << name << capitalText("SN") << capitalText("Bankofdeposit", 50) << capitalText("Acount", 50);
    k.CaptionColumn = QStringLiteral("CapitalAccountName");
    k.ManagerIID = kCapitalAccountKindIID;
    // Higher Frequency comes first; among equal values the account established earlier leads. With
    // frequencies 5, 2 and 5, the two fives come first, the older one on top.
    k.ElementOrder = QStringLiteral("Frequency DESC, EstablishTime asc");
    k.NewElement = [](const TBaseElementKind* kind) {
        return ComPtr<TDBBaseElement>(new TAdvCapitalAccountElement(kind));
    };
    // Only receipts hold an account back, void ones included; payments and
    // general money vouchers do not.
    k.References = {{QStringLiteral("V_WareReceiveMoney"), QStringLiteral("CapitalAccountIID")}};
    k.EditForm = [](ISqlAccountBookElement* book) { return NewEditUI(new TFmCapitalAccount(book)); };
    k.ListColumns = {ListColumn(QStringLiteral("账户简称"), QStringLiteral("SN")),
                     ListColumn(QStringLiteral("账户名称"), QStringLiteral("CapitalAccountName")),
                     ListColumn(QStringLiteral("开户行"), QStringLiteral("Bankofdeposit")),
                     ListColumn(QStringLiteral("帐号"), QStringLiteral("Acount")),
                     ListColumn(QStringLiteral("备注"), QStringLiteral("Comments"), false)};
    TBaseListColumn type;
    type.Caption = QStringLiteral("类型");
    type.Shown = false;
    // The type column reads nothing from the record: each row shows the same fixed text, and the
    // column starts hidden.
    type.Value = [](TDBBaseElement*) { return Variant(QStringLiteral("资金账户")); };
    k.ListColumns << type << ListColumn(QStringLiteral("建立时间"), QStringLiteral("EstablishTime"), false)
                  << ListColumn(QStringLiteral("修改时间"), QStringLiteral("ModifiedTime"), false);
    return k;
}

}  // namespace

const TBaseElementKind* CapitalAccountKind()
{
    // One static object serves all callers. TFmFlatEdit tells kinds apart by address, so returning
    // a fresh copy per call would make it reject records of this very kind.
    static const TBaseElementKind kind = makeCapitalKind();
    return &kind;
}

QString TCapitalAccountElement::GetDescription()
{
    return FieldText(QStringLiteral("CapitalAccountName")) + QStringLiteral("\r\n") + FieldText(QStringLiteral("SN"));
}

uint8_t TCapitalAccountElement::GetOperationMask()
{
    // The cash account is narrowed to editing. Any nonzero mask from the base becomes
    // kBaseMaskEdit alone, so other operations drop out, while a base mask of zero stays zero and
    // grants nothing.
    if (GetID() == kCashCapitalAccountIID) return TBasicElement::GetOperationMask() ? kBaseMaskEdit : 0;
    return TBasicElement::GetOperationMask();
}

QString TCapitalAccountElement::GetHref() { return FormatItemPath(kCapitalAccountKindIID, GetID()); }

QString TCapitalAccountElement::GetLinkHtml()
{
    // The cast picks the IHrefElement base explicitly, as that is the interface handed to the link
    // helper.
    return ElementPageLink(static_cast<IHrefElement*>(this), GetCaption(), GetDescription());
}

Variant TCapitalAccountElement::GetPageData()
{
    IProgram* program = Program();
    // Without a program the template is an empty string, and the values below have no page to go
    // into.
    const QString page = program ? program->LoadResourceText(QStringLiteral("CapitalAccount.htm")) : QString();
    QStringList values;
    // The order here is the order of the template's arguments, SN first and Comments last;
    // changing it would put values in the wrong places of the page. Each value is escaped, so an
    // account named "A<B" shows as typed and does not open a tag.
    for (const QString& column :
         {QStringLiteral("SN"), QStringLiteral("CapitalAccountName"), QStringLiteral("Bankofdeposit"),
          QStringLiteral("Acount"), QStringLiteral("Comments")})
        values << HtmlEscape(FieldText(column));
    return Variant(Format(page, {values[0], values[1], values[2], values[3], values[4]}));
}

TAllCapitalAccount::TAllCapitalAccount()
    : TFlatRecordList(CapitalAccountKind(), QStringLiteral("资金账户"), QStringLiteral("资金账户"))
{
}

int TAllCapitalAccount::SaveOrder(const QList<ComPtr<ICapitalAccountElement>>& rowsInOrder)
{
    QList<TBasicElement*> rows;
    // A cast across from the interface to the record class, which needs the runtime check of
    // dynamic_cast. The rows keep the caller's order, and the raw pointers stay valid because
    // rowsInOrder holds the references during the call.
    for (const ComPtr<ICapitalAccountElement>& r : rowsInOrder) rows << dynamic_cast<TBasicElement*>(r.get());
    return saveOrder(rows);
}
