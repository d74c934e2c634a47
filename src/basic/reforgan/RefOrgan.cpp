/*
 * Describes the cooperating-unit kind to the generic record framework and implements the element's
 * texts, numbering and card. The descriptor names the table and columns, and its factories create
 * the records and the edit dialog, so lists and forms reach this code through RefOrganKind. The
 * dialog in turn calls back into NewSerialCode and IsNameUsed on its working record. Column names
 * are plain strings shared by the descriptor, the dialog and the methods below, and must stay the
 * same in all three.
 */
#include "basic/reforgan/RefOrgan.h"

#include "basic/reforgan/FmRefOrgan.h"
#include "core/HtmlHelpers.h"

namespace {

TBaseElementKind makeRefOrganKind()
{
    TBaseElementKind k;
    k.Table = QStringLiteral("ERefOrgan");
    k.TypeCaption = QStringLiteral("协作单位");
    k.TypeIID = TGUID::literal("{4F090B96-FD67-45D1-BB7A-7B4F6920FB60}");
    k.AuthorityIID = kRefOrganKindIID;
    k.Columns = RecordColumns();
    TBaseColumn name = TextColumn("RefOrganName");
    name.Caption = QStringLiteral("单位名称");
    name.Required = true;
    // The form asks first; the save asks again inside its transaction, so
    // two users cannot both take a name.
    name.Unique = true;
    // The index word and the XML are given a length of 0, which saves them whole; the name and the
    // number take TextColumn's default.
    k.Columns << TextColumn("SerialCode") << name
              << TBaseColumn{.Name = QStringLiteral("RefOrganType"), .Type = TBaseColumnType::Integer}
              << TBaseColumn{.Name = QStringLiteral("RefOrganInfoVersion"), .Type = TBaseColumnType::Integer}
              << TextColumn("RefOrganInfoIndexword", 0) << TextColumn("RefOrganInfoXML", 0)
              << TBaseColumn{.Name = QStringLiteral("OpeningReceivePayAble"), .Type = TBaseColumnType::Money};
    k.CaptionColumn = QStringLiteral("RefOrganName");
    k.FilterOfSeveralColumns = true;
    k.FolderTable = QStringLiteral("ERefOrganFolder");
    k.ManagerIID = kRefOrganKindIID;
    // Units are ordered by creation time alone, oldest first; there is no Frequency ranking as
    // with the providers.
    k.ElementOrder = QStringLiteral("EstablishTime Asc");
    // The factory passes the kind on, so the new record works from the same descriptor that asked
    // for it.
    k.NewElement = [](const TBaseElementKind* kind) { return ComPtr<TDBBaseElement>(new TAdvRefOrganElement(kind)); };
    k.EditForm = [](ISqlAccountBookElement* book) { return NewEditUI(new TFmRefOrgan(book)); };

    TBaseListColumn opening = ListColumn(QStringLiteral("期初应收"), QStringLiteral("OpeningReceivePayAble"));
    // Replaces the flags ListColumn set, with the same value as the provider's opening payable.
    opening.Flags = 0x24000000;
    // The cell shows one fixed text for every unit and ignores the record, so the stored
    // RefOrganType has no effect on it.
    TBaseListColumn type = ComputedColumn(QStringLiteral("类型"), false, 0x10000000,
                                          [](TDBBaseElement*) { return Variant(QStringLiteral("往来目录")); });
    k.ListColumns = {ListColumn(QStringLiteral("名称"), QStringLiteral("RefOrganName")),
                     ListColumn(QStringLiteral("编号"), QStringLiteral("SerialCode")),
                     opening,
                     ListColumn(QStringLiteral("内容"), QStringLiteral("RefOrganInfoIndexword"), false),
                     ListColumn(QStringLiteral("备注"), QStringLiteral("Comments")),
                     type,
                     ListColumn(QStringLiteral("建立时间"), QStringLiteral("EstablishTime"), false),
                     ListColumn(QStringLiteral("修改时间"), QStringLiteral("ModifiedTime"), false)};
    return k;
}

}  // namespace

const TBaseElementKind* RefOrganKind()
{
    // One descriptor, built on first use and never freed before the program ends; callers may keep
    // the pointer.
    static const TBaseElementKind kind = makeRefOrganKind();
    return &kind;
}

QString TRefOrganElement::GetDescription()
{
    return GetRefOrganName() + QStringLiteral("\r\n") + FieldText(QStringLiteral("RefOrganInfoIndexword"));
}

QString TRefOrganElement::GetFilterText()
{
    return GetRefOrganName() + QStringLiteral("\r\n") + FieldText(QStringLiteral("SerialCode"));
}

// The base method is named in full because this one hides it. Its success flag is folded into the
// result, so an empty string means no number could be had, and callers must test for that.
QString TRefOrganElement::NewSerialCode()
{
    QString code;
    return TDBBaseElement::NewSerialCode(QStringLiteral("ERefOrgan"), code) ? code : QString();
}

void TRefOrganElement::PrepareNew(quint32 holdMask)
{
    ChangedHook();
    // The number is set after the hook, so the hook cannot undo it. Unlike for a provider,
    // SerialCode is written even when no number was found, and is then empty.
    if (holdMask & 1) SetField(QStringLiteral("SerialCode"), NewSerialCode());
}

bool TRefOrganElement::IsNameUsed(const QString& name) { return IsValueUsed(QStringLiteral("RefOrganName"), name); }

QString TRefOrganElement::GetHref() { return FormatItemPath(kRefOrganKindIID, GetID()); }

Variant TRefOrganElement::GetPageData()
{
    // Values go to the template by position: name, number and folder path in the first list, the
    // extra text alone in the second. Reordering them means changing RefOrgan.htm as well.
    return Variant(FillCard(CardTemplate("RefOrgan.htm"),
                            {GetRefOrganName(), FieldText(QStringLiteral("SerialCode")), RecordFolderPath(this)},
                            {GetExtraText()}));
}
