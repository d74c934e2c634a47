/*
 * Describes the imports of customers, providers and contacts as TImportKind tables: the sheet
 * captions paired with record columns, the wizard's texts, a check that collects reasons against a
 * row, and a factory for rows. Customers and providers share one check that differs only in the
 * name column and the wording, while contacts bring their own. RegisterBasicImportKinds builds
 * each table once and hands its address to the registry.
 */
#include "basic/BatchImport.h"

#include "basic/cust/CustElement.h"
#include "basic/linkman/LinkManElement.h"
#include "basic/provider/ProviderElement.h"

namespace {

// Turns caption and column pairs into cells, in the order given. moneyCell is the zero-based
// position of the single cell whose last member is set; the default of -1 matches no position, so
// every cell stays plain.
QList<TImportCell> textCells(std::initializer_list<std::pair<const char*, const char*>> cells, int moneyCell = -1)
{
    QList<TImportCell> list;
    // The size is read before the append and so equals the index of the cell being built. With
    // moneyCell 8, eight cells are already in the list when the ninth pair gets the flag. Captions
    // hold Chinese text and need UTF-8; the column names are plain ASCII.
    for (const auto& [caption, field] : cells)
        list << TImportCell{QString::fromUtf8(caption), QString::fromLatin1(field), int(list.size()) == moneyCell};
    return list;
}

// The check of customers and providers: a number, and a name no other
// record of the kind holds.
void checkParty(TImportRow& row, QStringList& reasons, const char* nameField, const QString& what)
{
    // The cast is used unchecked, so a kind using this check must have rows whose record is a
    // TBasicElement.
    auto* record = dynamic_cast<TBasicElement*>(row.Record());
    // Reasons add up instead of ending the check: a row without a number whose name is already
    // used gets both.
    if (record->FieldText(QStringLiteral("SerialCode")).isEmpty()) reasons << what + QStringLiteral("编号为空");
    const QString name = record->FieldText(QString::fromLatin1(nameField));
    // An empty name is not looked up, so a row gets at most one of the two name reasons.
    if (name.isEmpty()) reasons << what + QStringLiteral("名称不能为空");
    else if (record->IsValueUsed(QString::fromLatin1(nameField), name)) reasons << what + QStringLiteral("名称重复");
}

TImportKind custImport()
{
    TImportKind k;
    k.Kind = CustKind();
    k.RowClass = {"TImprotCustElement", nullptr};
    k.SourceText = QStringLiteral("选择客户信息数据源");
    k.TaskText = QStringLiteral("开始导入客户目录");
    k.StepText = QStringLiteral("正在导入客户目录...");
    k.Cells = [](ISqlAccountBookElement*) {
        // The 8 below counts from zero and points at "期初应收". A cell inserted before that one
        // shifts it, and the number must move along.
        return textCells({{"编号", "SerialCode"}, {"客户名称", "CustName"}, {"联系人", "Spokesman_Name"},
                          {"电话", "Phone"}, {"地址", "Address"}, {"邮编", "ZIP"}, {"传真", "Fax"},
                          {"邮件", "Email"}, {"期初应收", "InitReceiveAble"}, {"开户行", "Bankofdeposit"},
                          {"账号", "Acount"}, {"税号", "TaxCode"}, {"图释路径", "ImgURL"}, {"备注", "Comments"}},
                         8);
    };
    k.Check = [](TImportRow& row, QStringList& reasons) { checkParty(row, reasons, "CustName", QStringLiteral("客户")); };
    k.NewRow = MakeImportRow<TAdvCustElement>;
    return k;
}

TImportKind providerImport()
{
    TImportKind k;
    k.Kind = ProviderKind();
    k.RowClass = {"TImportProviderElement", nullptr};
    // The form's wording for the customers names the providers here.
    k.SourceText = QStringLiteral("选择供货商信息数据源");
    k.TaskText = QStringLiteral("开始导入供货商目录");
    k.StepText = QStringLiteral("正在导入供货商目录...");
    k.Cells = [](ISqlAccountBookElement*) {
        // There is no picture path cell as for customers, but the first nine cells line up with
        // theirs, so position 8 is "期初应付".
        return textCells({{"编号", "SerialCode"}, {"供货商名称", "ProviderName"}, {"联系人", "Spokesman_Name"},
                          {"电话", "Phone"}, {"地址", "Address"}, {"邮编", "ZIP"}, {"传真", "Fax"},
                          {"邮件", "Email"}, {"期初应付", "PayAble"}, {"开户行", "Bankofdeposit"},
                          {"账号", "Acount"}, {"税号", "TaxCode"}, {"备注", "Comments"}},
                         8);
    };
    k.Check = [](TImportRow& row, QStringList& reasons) {
        checkParty(row, reasons, "ProviderName", QStringLiteral("供货商"));
    };
    k.NewRow = MakeImportRow<TAdvProviderElement>;
    return k;
}

TImportKind linkManImport()
{
    TImportKind k;
    k.Kind = LinkManKind();
    k.RowClass = {"TImprotLinkManElement", nullptr};
    k.SourceText = QStringLiteral("选择联系人信息数据源");
    k.TaskText = QStringLiteral("开始导入联系人目录");
    k.StepText = QStringLiteral("正在导入联系人目录...");
    k.Cells = [](ISqlAccountBookElement*) {
        // No money position is passed, so none of these cells is flagged.
        return textCells({{"编号", "SN"}, {"姓名", "LinkName"}, {"移动电话", "Mobile"}, {"电话", "Phone"},
                          {"QQ", "QQ"}, {"EMail", "Email"}, {"地址", "Address"}, {"邮编", "ZIP"},
                          {"身份证", "IDCard"}, {"图释路径", "ImgURL"}, {"备注", "Comments"}});
    };
    // Contacts may share a name.
    k.Check = [](TImportRow& row, QStringList& reasons) {
        if (row.Record()->FieldText(QStringLiteral("SN")).isEmpty()) reasons << QStringLiteral("联系人编号为空");
        if (row.Record()->FieldText(QStringLiteral("LinkName")).isEmpty()) reasons << QStringLiteral("联系人名称不能为空");
    };
    k.NewRow = MakeImportRow<TAdvLinkManElement>;
    // None of the cells above names an organisation, so the sheet's columns cannot supply it.
    k.NeedsOrgan = true;
    return k;
}

}  // namespace

void RegisterBasicImportKinds()
{
    // Registration passes addresses, so the tables are static and outlive this call. A second call
    // would reuse the same three objects.
    static const TImportKind cust = custImport();
    static const TImportKind provider = providerImport();
    static const TImportKind linkMan = linkManImport();
    RegisterImportKind(&cust);
    RegisterImportKind(&provider);
    RegisterImportKind(&linkMan);
}
