/*
 * Builds the customer part of the issued invoice's form and moves its data between customer
 * record, boxes and voucher. A pick fills the six boxes from the customer; showing an invoice
 * fills them from the invoice's own columns; writing puts their text back into those columns
 * beside the customer's IID. The three paths share kCustTexts and custBoxes(), which are matched
 * by index.
 */
#include "vouchers/money/issued/FmOutInVoice.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "basic/cust/CustElement.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "vouchers/VoucherFormParts.h"

namespace {
// The invoice's customer texts and the customer's fields they come from.
struct TCustText {
    const char* Column;
    const char* Field;
};
// Entry i belongs to box i of custBoxes(), so a change of order or length must be made in both:
// entry 1 copies TaxCode into ECust_taxCode and stores it as Cust_taxCode.
constexpr TCustText kCustTexts[] = {{"Cust_Name", "CustName"},         {"Cust_taxCode", "TaxCode"},
                                    {"Cust_Address", "Address"},       {"Cust_Phone", "Phone"},
                                    {"Cust_Bankofdeposit", "Bankofdeposit"}, {"Cust_Acount", "Acount"}};
}  // namespace

TFmOutInVoice::TFmOutInVoice(ISqlAccountBookElement* book, QWidget* parent)
    : TFmInvoice(QStringLiteral("销项发票"), book, ComPtr<TInvoiceVoucher>(new TAdvOutInVoiceElement), true, parent)
{
    setObjectName(QStringLiteral("FmOutInVoice"));
    QFormLayout* form = CounterpartForm();
    AddPickRow(this, form, "LBranchoffice_Name", QStringLiteral("购货单位..."), "ECustElement", LBranchoffice_Name,
               ECustElement, [this](const QString& text) { return pickCustomer(text); });
    // No look-up when the box is left: a customer is picked from the list.
    ECustElement->FindFun = nullptr;
    ECust_Name = newLineEdit("ECust_Name");
    form->addRow(QStringLiteral("客户名称"), ECust_Name);
    ECust_taxCode = newLineEdit("ECust_taxCode");
    form->addRow(QStringLiteral("纳税人识别号"), ECust_taxCode);
    ECust_Address = newLineEdit("ECust_Address");
    form->addRow(QStringLiteral("地址"), ECust_Address);
    ECust_Phone = newLineEdit("ECust_Phone");
    form->addRow(QStringLiteral("电话"), ECust_Phone);
    ECust_Bankofdeposit = newLineEdit("ECust_Bankofdeposit");
    form->addRow(QStringLiteral("开户行"), ECust_Bankofdeposit);
    ECust_Acount = newLineEdit("ECust_Acount");
    form->addRow(QStringLiteral("账号"), ECust_Acount);
    lineUpLeftColumn();
}

std::array<QLineEdit*, 6> TFmOutInVoice::custBoxes() const
{
    return {ECust_Name, ECust_taxCode, ECust_Address, ECust_Phone, ECust_Bankofdeposit, ECust_Acount};
}

ComPtr<IInterface> TFmOutInVoice::pickCustomer(const QString& text)
{
    ComPtr<IInterface> picked = pick(kCustKindIID, text);
    auto* cust = dynamic_cast<TCustElement*>(query<ICustElement>(picked).get());
    // Anything but a customer returns null before a box is touched; an accepted pick overwrites
    // all six, hand edits included.
    if (!cust) return nullptr;
    const auto boxes = custBoxes();
    for (size_t i = 0; i < std::size(kCustTexts); ++i) boxes[i]->setText(cust->FieldText(QLatin1String(kCustTexts[i].Field)));
    return picked;
}

void TFmOutInVoice::showCounterpart(TInvoiceVoucher* invoice)
{
    auto* v = static_cast<TOutInVoiceElement*>(invoice);
    // The link may be null when the book lacks the customer; the texts below still show, since
    // they are read from the invoice.
    ECustElement->SetElement(query<IElement>(v->GetCust()).get());
    const auto boxes = custBoxes();
    for (size_t i = 0; i < std::size(kCustTexts); ++i)
        boxes[i]->setText(v->Field(QLatin1String(kCustTexts[i].Column)).toString());
}

void TFmOutInVoice::writeCounterpart(TInvoiceVoucher* w)
{
    // The IID comes from the picker and the texts from the boxes, so editing a box changes what
    // the invoice stores but not which customer it links to.
    w->SetField(QStringLiteral("Cust_IID"), ECustElement->GetElementID().toString());
    const auto boxes = custBoxes();
    for (size_t i = 0; i < std::size(kCustTexts); ++i) w->SetField(QLatin1String(kCustTexts[i].Column), boxes[i]->text());
}
