/*
 * Describes the host model record to the generic record code and adds what that code cannot derive
 * by itself. makeModelKind fills one descriptor with the table, columns, folder table, factory,
 * dialog and list columns, and ModelKind hands out its address, which the element constructors
 * take as their default kind. The TModelElement methods keep no state: they read the record's
 * fields on each call and turn them into search text, picture number, engine list, link path and
 * card HTML.
 */
#include "basic/host/HostModel.h"

#include <QRegularExpression>

#include "basic/host/FmModel.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"

namespace {

// A list of lines as one cell: the lines joined by ",".
Variant joinedLines(TDBBaseElement* record, const char* column)
{
    // Replaces CR LF pairs, not a bare "\n": "A\r\nB" becomes "A,B", and a closing CR LF leaves a
    // closing comma. Empty text gives an empty cell.
    return Variant(record->FieldText(QString::fromLatin1(column)).replace(QStringLiteral("\r\n"), QStringLiteral(",")));
}

TBaseElementKind makeModelKind()
{
    TBaseElementKind k;
    k.Table = QStringLiteral("EModel");
    k.TypeCaption = QStringLiteral("主机型号");
    k.TypeIID = TGUID::literal("{C8B69E49-CC94-4F00-990A-453AAB1DD078}");
    k.AuthorityIID = kModelKindIID;
    // Assigns the common columns first; the model's own are appended further down, and assigning
    // after that would drop them.
    k.Columns = RecordColumns();
    // Texts are saved as typed: the dialog holds them to their lengths.
    TBaseColumn name = TextColumn("ModelName", 0);
    name.Caption = QStringLiteral("主机型号");
    name.Required = true;
    name.Unique = true;
    // Fixed once the model exists.
    name.Update = false;
    TBaseColumn product = TextColumn("ProductName", 0);
    product.Caption = QStringLiteral("产品名称");
    product.Required = true;
    // The list takes copies of name and product, so their captions and flags must be set before
    // this point.
    k.Columns << name << TextColumn("Factory_Name", 0) << product << TextColumn("EngineModelList", 0)
              << TextColumn("DisposeList", 0)
              << TBaseColumn{.Name = QStringLiteral("StandPrice"), .Type = TBaseColumnType::Money};
    k.CaptionColumn = QStringLiteral("ModelName");
    // The engine and configuration lists carry over to the next new entry.
    k.KeptOnNewEntry = {QStringLiteral("EngineModelList"), QStringLiteral("DisposeList")};
    k.FolderTable = QStringLiteral("EModel_Folder");
    k.ManagerIID = kModelKindIID;
    k.ElementOrder = QStringLiteral("Frequency desc, EstablishTime Asc");
    // Creates the derived TAdvModelElement and passes on the kind it was given. The lambda runs
    // later, not while the kind is being built: calling ModelKind() during makeModelKind would
    // re-enter the initialisation of its static.
    k.NewElement = [](const TBaseElementKind* kind) { return ComPtr<TDBBaseElement>(new TAdvModelElement(kind)); };
    k.EditForm = [](ISqlAccountBookElement* book) { return NewEditUI(new TFmmodel(book)); };
    // A host names its model.
    k.References = {{QStringLiteral("CHostObject"), QStringLiteral("Host_model_IID")}};

    const quint32 textFlag = 0x10000000;
    TBaseListColumn price = ListColumn(QStringLiteral("参考价格"), QStringLiteral("StandPrice"), false);
    price.Flags = 0x20000000;
    k.ListColumns = {
        ListColumn(QStringLiteral("型号"), QStringLiteral("ModelName")),
        ListColumn(QStringLiteral("产品名称"), QStringLiteral("ProductName")),
        ListColumn(QStringLiteral("生产厂"), QStringLiteral("Factory_Name"), false),
        price,
        ComputedColumn(QStringLiteral("配置发动机"), false, textFlag,
                       [](TDBBaseElement* r) { return joinedLines(r, "EngineModelList"); }),
        ComputedColumn(QStringLiteral("可选配置"), false, textFlag,
                       [](TDBBaseElement* r) { return joinedLines(r, "DisposeList"); }),
        ComputedColumn(QStringLiteral("型号路径"), false, textFlag,
                       [](TDBBaseElement* r) { return Variant(RecordFolderPath(r)); }),
        ListColumn(QStringLiteral("备注"), QStringLiteral("Comments"), false),
        ListColumn(QStringLiteral("建立日期"), QStringLiteral("EstablishTime"), false)};
    return k;
}

}  // namespace

const TBaseElementKind* ModelKind()
{
    // Initialised on the first call and kept until the program ends, so elements may hold the
    // address; repeated calls return the same one.
    static const TBaseElementKind kind = makeModelKind();
    return &kind;
}

QString TModelElement::GetDescription() { return GetModelName() + QStringLiteral("\r\n") + GetProductName(); }

int TModelElement::GetTypedStatus()
{
    const QString name = GetModelName();
    // Tested first, so a name holding both marks, such as "SK-ZL1", gives 1.
    if (name.contains(QLatin1String("ZL"))) return 1;
    return name.contains(QLatin1String("SK")) ? 2 : 0;
}

QStringList TModelElement::GetEngineModelList()
{
    // Accepts CR LF as well as a bare LF. "A\r\n\r\nB\n" splits into "A", "", "B" and "".
    QStringList lines = FieldText(QStringLiteral("EngineModelList")).split(QRegularExpression(QStringLiteral("\r?\n")));
    // Drops blank lines, and also the single empty string that splitting an empty field yields, so
    // a model without engines returns an empty list.
    lines.removeAll(QString());
    return lines;
}

QString TModelElement::GetHref() { return FormatItemPath(kModelKindIID, GetID()); }

Variant TModelElement::GetPageData()
{
    const QString row = QStringLiteral("<tr><td>%0:s</td><td>%1:s</td></tr>");
    QString rows;
    const std::pair<const char*, QString> cells[] = {{"产品型号", GetModelName()},
                                                     {"产品名称", GetProductName()},
                                                     {"生产厂家", FieldText(QStringLiteral("Factory_Name"))}};
    // The labels are fixed text; the field values are escaped so that a "<" in a name shows as a
    // character and does not break the table.
    for (const auto& [label, value] : cells) rows += Format(row, {QString::fromUtf8(label), HtmlEscape(value)});
    // The <pre> keeps the line breaks of the remarks, which HTML would otherwise fold into spaces.
    rows += Format(row, {QStringLiteral("注释"),
                         QStringLiteral("<pre>") + HtmlEscape(FieldText(QStringLiteral("Comments"))) + QStringLiteral("</pre>")});
    const QString table = QStringLiteral("<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" "
                                         "style=\"border-collapse: collapse\" bordercolor=\"#111111\" width=\"100%\" "
                                         "id=\"AutoNumber1\">") +
                          rows + QStringLiteral("</table>");
    // The table goes in as an argument and not as part of the pattern, because its width "100%"
    // and the field texts may hold percent signs that Format would read as placeholders.
    return Variant(Format(QStringLiteral("%s<p align=\"right\"> 建立日期 %s<br></p>"),
                          {table, DateToStr(GetRecordDate())}));
}
