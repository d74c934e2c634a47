/*
 * Describes the contact person to the generic record code and implements its organisation link,
 * numbering and card. makeLinkManKind builds the descriptor, and two of its list columns call back
 * into GetOrgan of the listed contact. The organisation is stored as the pair Organ_IID and
 * OrganType; GetOrgan resolves the pair through the account book and keeps the result in m_organ,
 * which SetOrgan fills directly. A contact therefore needs its account book set before an
 * organisation known just by its fields can be found.
 */
#include "basic/linkman/LinkManElement.h"

#include "basic/linkman/FmLinkMan.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "product/ZelvoInterfaces.h"

namespace {

TBaseElementKind makeLinkManKind()
{
    TBaseElementKind k;
    k.Table = QStringLiteral("ELinkMan");
    k.TypeCaption = QStringLiteral("联系人");
    k.TypeIID = TGUID::literal("{9F9F4EC1-C33F-486F-B3E9-4CD09AA1094D}");
    k.AuthorityIID = kLinkManKindIID;
    k.Columns = RecordColumns();
    TBaseColumn name = TextColumn("LinkName");
    name.Caption = QStringLiteral("姓名");
    name.Required = true;
    // Copies name with its Required flag into the list, so the flag has to be set above. Organ_IID
    // and OrganType belong together: GetOrgan passes both to the book.
    k.Columns << TextColumn("SN") << name << TextColumn("Mobile") << TextColumn("Phone") << TextColumn("QQ", 0)
              << TextColumn("Email") << TextColumn("Address") << TextColumn("ZIP") << TextColumn("IDCard", 0)
              << TextColumn("CatalogKey", 0) << TBaseColumn{.Name = QStringLiteral("Organ_IID"), .Type = TBaseColumnType::Guid}
              << TBaseColumn{.Name = QStringLiteral("OrganType"), .Type = TBaseColumnType::Integer}
              << TextColumn("ImgURL", 0);
    k.CaptionColumn = QStringLiteral("LinkName");
    k.FilterOfSeveralColumns = true;
    // QQ, ID card, keys, picture, remarks and organisation: what the people
    // of one organisation share.
    k.KeptOnNewEntry = {QStringLiteral("QQ"),       QStringLiteral("IDCard"),    QStringLiteral("CatalogKey"),
                        QStringLiteral("ImgURL"),   QStringLiteral("Comments"),  QStringLiteral("Organ_IID"),
                        QStringLiteral("OrganType")};
    k.FolderTable = QStringLiteral("ELinkMan_Folder");
    k.ManagerIID = kLinkManKindIID;
    k.ElementOrder = QStringLiteral("Frequency DESC, EstablishTime Asc");
    k.NewElement = [](const TBaseElementKind* kind) { return ComPtr<TDBBaseElement>(new TAdvLinkManElement(kind)); };
    k.EditForm = [](ISqlAccountBookElement* book) { return NewEditUI(new TFmLinkMan(book)); };
    // A department's manager and a user account name their contact: such a
    // contact is disabled rather than deleted, so neither points nowhere.
    k.References = {{QStringLiteral("EDepartment"), QStringLiteral("ManagerIID")},
                    {QStringLiteral("Audit"), QStringLiteral("LinkMan_IID")}};

    // Shared by the two organisation columns. The list hands over the base class, hence the cast;
    // a record of another class gives null and so an empty cell. The columns capture this lambda
    // by value because they outlive this function.
    auto organ = [](TDBBaseElement* r) {
        auto* contact = dynamic_cast<TLinkManElement*>(r);
        return contact ? contact->GetOrgan() : ComPtr<IOrganElement>();
    };
    k.ListColumns = {
        ListColumn(QStringLiteral("编号"), QStringLiteral("SN")),
        ListColumn(QStringLiteral("姓名"), QStringLiteral("LinkName")),
        ComputedColumn(QStringLiteral("单位部门"), true, 0x10000000,
                       [organ](TDBBaseElement* r) {
                           ComPtr<IOrganElement> o = organ(r);
                           return Variant(o ? o->GetOrganName() : QString());
                       }),
        ComputedColumn(QStringLiteral("单位路径"), false, 0x10000000,
                       [organ](TDBBaseElement* r) {
                           // The raw pointer stays valid after the temporary ComPtr is gone
                           // because the contact's m_organ still holds the organisation. An
                           // organisation that is not a TDBBaseElement gives an empty path.
                           auto* o = dynamic_cast<TDBBaseElement*>(organ(r).get());
                           return Variant(o ? RecordFolderPath(o) : QString());
                       }),
        ListColumn(QStringLiteral("移动电话"), QStringLiteral("Mobile")),
        ListColumn(QStringLiteral("办公电话"), QStringLiteral("Phone")),
        ListColumn(QStringLiteral("QQ号码"), QStringLiteral("QQ")),
        ListColumn(QStringLiteral("电子邮件"), QStringLiteral("Email")),
        ListColumn(QStringLiteral("地址"), QStringLiteral("Address"), false),
        ListColumn(QStringLiteral("邮编"), QStringLiteral("ZIP"), false),
        ListColumn(QStringLiteral("身份证"), QStringLiteral("IDCard"), false),
        ListColumn(QStringLiteral("关键字"), QStringLiteral("CatalogKey")),
        ComputedColumn(QStringLiteral("目录路径"), false, 0x10000000,
                       [](TDBBaseElement* r) { return Variant(RecordFolderPath(r)); }),
        ListColumn(QStringLiteral("图释"), QStringLiteral("ImgURL"), false),
        ListColumn(QStringLiteral("备注"), QStringLiteral("Comments")),
        ListColumn(QStringLiteral("建立时间"), QStringLiteral("EstablishTime"), false),
        ListColumn(QStringLiteral("修改时间"), QStringLiteral("ModifiedTime"), false)};
    return k;
}

}  // namespace

const TBaseElementKind* LinkManKind()
{
    // Built on first use, so it does not depend on the order in which source files initialise
    // their statics.
    static const TBaseElementKind kind = makeLinkManKind();
    return &kind;
}

const QStringList& LinkManCatalogKeys()
{
    // The ticked keys are saved joined by ",", and the dialog splits them there again, so a key
    // must not contain a comma. Renaming one leaves contacts saved with the old text unticked.
    static const QStringList keys{QStringLiteral("法人"), QStringLiteral("高管"), QStringLiteral("中管"),
                                  QStringLiteral("营销"), QStringLiteral("信管"), QStringLiteral("财务"),
                                  QStringLiteral("内勤"), QStringLiteral("售后"), QStringLiteral("生产"),
                                  QStringLiteral("朋友"), QStringLiteral("重要")};
    return keys;
}

QString TLinkManElement::GetDescription()
{
    // The separators are added even for empty fields, so the number is on the third line: without
    // a mobile the text is name, blank line, number.
    return GetLinkName() + QStringLiteral("\r\n") + GetMobile() + QStringLiteral("\r\n") +
           FieldText(QStringLiteral("SN"));
}

bool TLinkManElement::MatchesGUIDFilter(const TGUID& id)
{
    // A contact without an organisation has a null Organ_IID, so a null filter would match all
    // such contacts if it were not refused.
    return !id.isNull() && FieldGuid(QStringLiteral("Organ_IID")) == id;
}

void TLinkManElement::PrepareNew(quint32 holdMask)
{
    ChangedHook();
    // Bit 0 belongs to hold option 0, "自动编号": masks 1 and 3 propose a number, 2 does not. Bit 1 is
    // not read here.
    if (holdMask & 1) {
        QString code;
        // SN is written only when a number was obtained; otherwise it stays as the reset left it.
        if (NewSerialCode(QStringLiteral("ELinkMan"), code)) SetField(QStringLiteral("SN"), code);
    }
}

// Counts characters of any sort, not digits: "12345678" gives 0, "123456789" gives 1.
int TLinkManElement::GetTypedStatus() { return GetMobile().size() >= 9 ? 1 : 0; }

ComPtr<IOrganElement> TLinkManElement::GetOrgan()
{
    const TGUID id = FieldGuid(QStringLiteral("Organ_IID"));
    // Compares the kept organisation with the field on each call, so a new Organ_IID written
    // straight into the record is noticed.
    if (m_organ && m_organ->GetID() == id) return m_organ;
    // Cleared before the look-up, so a null IID or a missing book returns null and not the
    // previous organisation.
    m_organ = nullptr;
    ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(GetAccountBook());
    if (book && !id.isNull()) m_organ = book->GetOrgan(id, Field(QStringLiteral("OrganType")).toInt());
    return m_organ;
}

void TLinkManElement::SetOrgan(IOrganElement* organ)
{
    // Null leaves the present link untouched; it does not clear it.
    if (!organ) return;
    SetField(QStringLiteral("Organ_IID"), organ->GetID().toString());
    SetField(QStringLiteral("OrganType"), organ->GetOrganType());
    // Kept together with the two fields, so the next GetOrgan finds a matching IID and skips the
    // book.
    m_organ = organ;
}

// The class has several interface bases; the cast settles which one is passed.
QString TLinkManElement::GetLinkHtml() { return ElementLinkHtml(static_cast<ILinkManElement*>(this)); }

QString TLinkManElement::GetHref() { return FormatItemPath(kLinkManKindIID, GetID()); }

QString TLinkManElement::GetHoldCaption(int index)
{
    // The index is also the bit number in PrepareNew's mask. A further option needs its caption
    // here and a matching GetHoldCount and GetHoldDefault.
    switch (index) {
    case 0: return QStringLiteral("自动编号");
    case 1: return QStringLiteral("保持报价方式");
    default: return QString();
    }
}

Variant TLinkManElement::GetPageData()
{
    ComPtr<IOrganElement> organ = GetOrgan();
    // FillCard receives the texts without names, so their order has to fit the template: number,
    // name, address, phones, e-mail, postal code, remarks.
    QStringList texts;
    for (const QString& column : {QStringLiteral("SN"), QStringLiteral("LinkName"), QStringLiteral("Address")})
        texts << FieldText(column);
    // Both numbers form one entry, keeping the list at seven; the comma is there even if one of
    // them is empty.
    texts << GetMobile() + QLatin1Char(',') + GetPhone();
    for (const QString& column : {QStringLiteral("Email"), QStringLiteral("ZIP"), QStringLiteral("Comments")})
        texts << FieldText(column);
    // The extra text and the organisation link go in a list of their own, apart from the plain
    // field texts.
    return Variant(FillCard(CardTemplate("LinkMan.htm"), texts, {GetExtraText(), ElementLinkHtml(organ.get())}));
}
