/*
 * Describes the provider kind to the generic record framework and adds what is particular to a
 * provider. makeProviderKind gathers the table, columns, list layout, ordering and the factories
 * for records and edit forms into one descriptor, which ProviderKind hands out as a shared
 * constant. The element's methods work on fields by column name, so those strings must agree with
 * the descriptor and the dialog. The card from GetPageData carries addresses built on GetHref, and
 * Resolve answers the parts named in them. Marking a default provider works through the Frequency
 * column, which also leads the kind's sort order.
 */
#include "basic/provider/ProviderElement.h"

#include "basic/provider/FmProvider.h"

#include "core/Clock.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "interfaces/DataInterfaces.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"
#include "product/ZelvoInterfaces.h"
#include "interfaces/KindCatalogue.h"

namespace {

// Provider texts are saved whole.
TBaseColumn providerText(const char* name) { return TextColumn(name, 0); }

// Later code finds columns by these exact names. Renaming one means changing the list columns, the
// caption column, the dialog, the card and the SQL that use it.
TBaseElementKind makeProviderKind()
{
    TBaseElementKind k;
    k.Table = QStringLiteral("EProvider");
    k.TypeCaption = QStringLiteral("供货商");
    k.TypeIID = TGUID::literal("{84AE6311-2F28-4CC2-95DD-7D0E41307673}");
    k.AuthorityIID = kProviderKindIID;
    k.Columns = RecordColumns();
    // A name is held by one provider: the save checks it in its transaction.
    TBaseColumn name = providerText("ProviderName");
    name.Caption = QStringLiteral("供货商名称");
    name.Unique = true;
    // The provider's own columns follow the ones RecordColumns already supplied. The name goes in
    // as the prepared variable, because its caption and uniqueness had to be set first.
    k.Columns << providerText("SerialCode") << name << providerText("Spokesman_Name") << providerText("Address")
              << providerText("Phone") << providerText("ZIP") << providerText("Fax") << providerText("Email") << providerText("TaxCode")
              << providerText("Bankofdeposit") << providerText("Acount")
              << TBaseColumn{.Name = QStringLiteral("PayAble"), .Type = TBaseColumnType::Money} << providerText("AccountServerURL")
              << TBaseColumn{.Name = QStringLiteral("FactorIIDInProvider"), .Type = TBaseColumnType::Guid};
    k.CaptionColumn = QStringLiteral("ProviderName");
    k.FilterOfSeveralColumns = true;
    k.KeptOnNewEntry = {QStringLiteral("PayAble"), QStringLiteral("AccountServerURL"),
                        QStringLiteral("FactorIIDInProvider"), QStringLiteral("Comments")};
    k.FolderTable = QStringLiteral("EProviderFolder");
    k.ManagerIID = kProviderKindIID;
    // Higher Frequency comes first, so a provider marked as default with 1000 stands ahead of one
    // with 0. Equal values fall back to the time of creation, oldest first.
    k.ElementOrder = QStringLiteral("Frequency DESC, EstablishTime Asc");
    // Records made through the kind are TAdvProviderElement, while the dialog's working record is
    // a plain TProviderElement. Both share the same descriptor.
    k.NewElement = [](const TBaseElementKind* kind) { return ComPtr<TDBBaseElement>(new TAdvProviderElement(kind)); };
    k.EditForm = [](ISqlAccountBookElement* book) { return NewEditUI(new TFmProvider(book)); };
    // Inbound vouchers name their provider.
    k.References = {{QStringLiteral("V_InStoreRoom"), QStringLiteral("Provider_IID")}};

    TBaseListColumn payable = ListColumn(QStringLiteral("期初应付"), QStringLiteral("PayAble"), false);
    // Assigned rather than combined, so this replaces whatever flags ListColumn had set.
    payable.Flags = 0x24000000;
    // Worked out from the record's folder whenever the cell is asked for; no column of the table
    // stands behind it.
    TBaseListColumn path = ComputedColumn(QStringLiteral("路径"), false, 0x10000000,
                                          [](TDBBaseElement* r) { return Variant(RecordFolderPath(r)); });
    k.ListColumns = {ListColumn(QStringLiteral("供货商名称"), QStringLiteral("ProviderName")),
                     ListColumn(QStringLiteral("编号"), QStringLiteral("SerialCode")),
                     ListColumn(QStringLiteral("联系人"), QStringLiteral("Spokesman_Name")),
                     ListColumn(QStringLiteral("电话"), QStringLiteral("Phone")),
                     ListColumn(QStringLiteral("地址"), QStringLiteral("Address")),
                     ListColumn(QStringLiteral("邮编"), QStringLiteral("ZIP"), false),
                     ListColumn(QStringLiteral("传真"), QStringLiteral("Fax"), false),
                     ListColumn(QStringLiteral("邮件"), QStringLiteral("Email"), false),
                     payable,
                     path,
                     ListColumn(QStringLiteral("开户行"), QStringLiteral("Bankofdeposit"), false),
                     ListColumn(QStringLiteral("账号"), QStringLiteral("Acount"), false),
                     ListColumn(QStringLiteral("税号"), QStringLiteral("TaxCode"), false),
                     ListColumn(QStringLiteral("备注"), QStringLiteral("Comments")),
                     ListColumn(QStringLiteral("建立时间"), QStringLiteral("EstablishTime"), false),
                     ListColumn(QStringLiteral("修改时间"), QStringLiteral("ModifiedTime"), false)};
    return k;
}

}  // namespace

const TBaseElementKind* ProviderKind()
{
    // Built on the first call and kept until the program ends, so the returned pointer stays valid
    // and is the same for every caller. C++ guarantees that concurrent first calls build it once.
    static const TBaseElementKind kind = makeProviderKind();
    return &kind;
}

QString TProviderElement::GetDescription()
{
    return FieldText(QStringLiteral("ProviderName")) + QStringLiteral("\r\n") + FieldText(QStringLiteral("Phone"));
}

QString TProviderElement::GetFilterText()
{
    return FieldText(QStringLiteral("ProviderName")) + QStringLiteral("\r\n") + FieldText(QStringLiteral("SerialCode"));
}

// The hook has to run before the number is set, as it resets the entry. When no number can be had,
// SerialCode is left as the hook left it.
void TProviderElement::PrepareNew(quint32 holdMask)
{
    ChangedHook();
    if (holdMask & 1) {
        QString code;
        if (NewSerialCode(QStringLiteral("EProvider"), code)) SetField(QStringLiteral("SerialCode"), code);
    }
}

bool TProviderElement::IsNameUsed(const QString& name) { return IsValueUsed(QStringLiteral("ProviderName"), name); }

int TProviderElement::GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange)
{
    const int r = TBasicElement::GetMenuItems(items, kind, onChange);
    // The click handler captures this reference, so the element stays alive as long as the menu
    // item does, even if the list drops it meanwhile.
    ComPtr<IViewElement> self(this);
    TMenuItem makeDefault;
    makeDefault.Caption = QStringLiteral("设置为默认供货商(&D)");
    makeDefault.Name = QStringLiteral("SetAsDefault");
    // The interface pointer is cast back in two steps, through the record base that implements it.
    // onChange runs only on a result of 0, so a cancelled or refused request causes no refresh,
    // and an empty callback is skipped.
    makeDefault.OnClick = [self, onChange](TMenuItem&) {
        if (static_cast<TProviderElement*>(static_cast<TDBBaseElement*>(self.get()))->SetAsDefault() == 0 && onChange)
            onChange();
    };
    items << TMenuItem::separator() << makeDefault;
    // The base menu's result is passed on unchanged; the separator and the new entry do not alter
    // it.
    return r;
}

int TProviderElement::SetAsDefault()
{
    IProgram* program = Program();
    // Without a program object there is nobody to ask, which counts as not confirmed. The edit
    // right is tested only after the user has agreed.
    if (!program || program->MessageBox(QStringLiteral("确实要将对该供货商设置为默认供货商吗?\r\n\r\n"),
                                        QStringLiteral("确认调整"), MB_ICONQUESTION | MB_OKCANCEL) != IDOK)
        return 1;
    if (!MayEditRecords(static_cast<IProviderElement*>(this), GetAccountBook().get(),
                        QStringLiteral("设置为默认供货商")))
        return 1;
    // The update goes straight to the table and touches this one row; the Frequency held in this
    // object is not set here.
    ComPtr<ISqlDataConn> conn = GetConnection();
    return conn->Execute(
        Format(QStringLiteral("update EProvider  set Frequency=1000 where IID=%0:s "), {conn->GuidToSQL(GetID())}));
}

// Vouchers with a negative Status are left out: amounts of 100 at status 0, 50 at status 1 and 30
// at status -1 give 150. SQL's Sum over no rows is NULL, which querySum has to turn into 0.
Currency TProviderElement::GetPaidAmount()
{
    return querySum(Format(QStringLiteral("select Sum(Amount) From V_WarePayMoney where Provider_IID=%0:s and (Status>=0)"),
                      {GuidToSQL(GetID())}));
}

// The inbound counterpart of GetPaidAmount, with the same Status rule, so the two sums can be set
// against each other.
Currency TProviderElement::GetInStoreAmount()
{
    return querySum(
        Format(QStringLiteral("select Sum(WareAmount) From V_InstoreRoom where Provider_IID=%0:s and (Status>=0)"),
               {GuidToSQL(GetID())}));
}

QString TProviderElement::GetHref() { return FormatItemPath(kProviderKindIID, GetID()); }

namespace {
// The card's lists belong to the payments and the inbound vouchers.
const TOrganCardRights kProviderCardRights = {KindID(TKind::Payments),
                                      KindID(TKind::Inbound)};
}  // namespace

Variant TProviderElement::GetPageData()
{
    // Only bare values are passed on, so their order is what ties each one to its place in the
    // card template.
    QStringList texts;
    for (const QString& column :
         {QStringLiteral("ProviderName"), QStringLiteral("Spokesman_Name"), QStringLiteral("Address"),
          QStringLiteral("Phone"), QStringLiteral("Email"), QStringLiteral("ZIP"), QStringLiteral("Comments")})
        texts << FieldText(column);
    // The two addresses end in the parts that Resolve understands. They are escaped here because
    // they go into HTML.
    return Variant(FillCard(CardTemplate("Provider.htm"), texts,
                            {HtmlEscape(CardAddress(GetHref(), "c_a_v")), HtmlEscape(CardAddress(GetHref(), "c_a_w")),
                             QString()}));
}

ComPtr<IInterface> TProviderElement::Resolve(const QString& part)
{
    // Stamped before the part is examined, so a request that yields nothing also counts as use.
    // The 32-bit millisecond count wraps after about 49.7 days; ages should be taken as unsigned
    // differences.
    m_lastUse = GetTickCount();
    IProviderElement* self = this;
    // The shared resolver handles the part and the rights; the lambda supplies the one
    // provider-specific step, fetching this provider's current account from the book it is given.
    return ResolveOrganList(this, self, kProviderCardRights, part,
                            [self](IZelvoAccountBookElement* book) { return book->GetProviderCurrentAccount(self); });
}
