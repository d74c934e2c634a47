/*
 * Edits one host model through a working element: showRecord fills the boxes and copies the record
 * in, writeRecord sets the boxes' values on the copy and passes it to the target. Whether the
 * record already has an ID decides if the name box is enabled, and checkInput later reads that
 * state to tell a new model from a stored one. showRecord therefore has to run before checkInput.
 */
#include "basic/host/FmModel.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/Format.h"

namespace {

// Shared by the form's labels and the refusal texts, so a message names a field just as the user
// sees it.
const QString kName = QStringLiteral("主机型号");
const QString kProduct = QStringLiteral("产品名称");
const QString kFactory = QStringLiteral("生产厂名称");
const QString kPrice = QStringLiteral("参考价格");

}  // namespace

TFmmodel::TFmmodel(ISqlAccountBookElement* book, QWidget* parent)
    : TFmRecordEdit(QStringLiteral("主机型号"), QStringLiteral("保存后,继续新增主机型号"), parent)
{
    setObjectName(QStringLiteral("Fmmodel"));
    m_working = ComPtr<TModelElement>(new TModelElement);
    m_working->SetAccountBook(book);

    auto* form = new QFormLayout;
    EmodelName = newLineEdit("EmodelName");
    EProductName = newLineEdit("EProductName");
    EFactory_Name = newLineEdit("EFactory_Name");
    EStandPrice = new TMoneyEdit(this);
    EStandPrice->setObjectName(QStringLiteral("EStandPrice"));
    EStandPrice->SetMoneyUnit(Mu_Ten_thousand);
    EStandPrice->SetShowMoneyUnit(true);
    form->addRow(kName, EmodelName);
    form->addRow(kProduct, EProductName);
    form->addRow(kFactory, EFactory_Name);
    form->addRow(kPrice, EStandPrice);
    Body()->addLayout(form);
    // Adds a label with a memo under it. The box is taken by reference to the pointer, so the call
    // sets the dialog's own field; the memos appear in the order of the calls.
    auto memo = [&](QPlainTextEdit*& box, const char* name, const QString& label) {
        Body()->addWidget(new QLabel(label, this));
        box = newMemo(name);
        Body()->addWidget(box);
    };
    memo(EEngineModelList, "EEngineModelList", QStringLiteral("配置发动机型号列表"));
    memo(EDisposeList, "EDisposeList", QStringLiteral("可选配置列表"));
    memo(EComments, "EComments", QStringLiteral("备注"));
    setWindowModality(Qt::ApplicationModal);
}

TFmmodel::~TFmmodel()
{
    // Releases the working element from the book, in case another reference keeps the element
    // beyond the dialog.
    if (m_working) m_working->SetAccountBook(nullptr);
}

void TFmmodel::prepareNew(IInterface* record, quint32) { of(record)->ChangedHook(); }

void TFmmodel::showRecord(IInterface* element)
{
    TModelElement* record = of(element);
    EStandPrice->SetValue(record->GetStandPrice());
    EmodelName->setText(record->GetModelName());
    EProductName->setText(record->GetProductName());
    EFactory_Name->setText(record->FieldText(QStringLiteral("Factory_Name")));
    EEngineModelList->setPlainText(record->FieldText(QStringLiteral("EngineModelList")));
    EDisposeList->setPlainText(record->GetDisposeList());
    EComments->setPlainText(record->FieldText(QStringLiteral("Comments")));
    // The name is the model's identity once it is stored.
    EmodelName->setEnabled(record->IsNullID());
    // Copied for checkInput, which asks this element whether a name is used, and for writeRecord,
    // which starts from it.
    record->CopyTo(m_working.get());
    (record->IsNullID() ? EmodelName : EProductName)->setFocus();
}

void TFmmodel::writeRecord(IInterface* element)
{
    TModelElement* w = m_working.get();
    w->SetField(QStringLiteral("StandPrice"), EStandPrice->Value());
    w->SetField(QStringLiteral("ModelName"), EmodelName->text());
    w->SetField(QStringLiteral("Factory_Name"), EFactory_Name->text());
    w->SetField(QStringLiteral("ProductName"), EProductName->text());
    // Lines are kept with CR LF between them.
    auto lines = [](QPlainTextEdit* box) { return box->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")); };
    // toPlainText parts lines with a bare LF, so "A" and "B" on two lines are stored as "A\r\nB".
    w->SetField(QStringLiteral("DisposeList"), lines(EDisposeList));
    w->SetField(QStringLiteral("Comments"), EComments->toPlainText());
    w->SetField(QStringLiteral("EngineModelList"), lines(EEngineModelList));
    // The target is changed only here, in one step, once the working element holds the value of
    // each box.
    w->CopyTo(of(element));
}

// Returns at the first refusal, so the user meets one message at a time. The order is required
// names, price, lengths, then uniqueness, which leaves the lookup of other models until the input
// has passed the other checks.
bool TFmmodel::checkInput()
{
    const QString required = QStringLiteral("%s 不能为空。\r\n\r\n提示:在本系统中,该项为必填项");
    const QString tooLong = QStringLiteral("%s 长度不能超过%d个字符。\r\n\r\n");
    // The test is on the raw text, so a name of blanks alone counts as filled in.
    if (EmodelName->text().isEmpty()) return refuseInBox(EmodelName, Format(required, {kName}));
    if (EProductName->text().isEmpty()) return refuseInBox(EProductName, Format(required, {kProduct}));
    // No number, or one beyond what the book stores, would be saved as 0
    // or fail the save; the price a model was stored with stays.
    const bool readable = !EStandPrice->IsTyped() || (!EStandPrice->IsNoNumber() && !EStandPrice->IsBeyondBook());
    if (!readable || EStandPrice->Value() < Currency())
        return refuseInBox(EStandPrice,
                           Format(QStringLiteral("%0:s 不是合法的数值。\r\n\r\n提示:在本系统中,%0:s 需>0"), {kPrice}));
    // The limits are inclusive and count QString's UTF-16 units: a name of 30 passes and one of 31
    // is refused. The limit filled into the message must change together with the one tested.
    if (EmodelName->text().size() > 30) return refuseInBox(EmodelName, Format(tooLong, {kName, 30}));
    if (EProductName->text().size() > 100) return refuseInBox(EProductName, Format(tooLong, {kProduct, 100}));
    if (EFactory_Name->text().size() > 30) return refuseInBox(EFactory_Name, Format(tooLong, {kFactory, 30}));
    // A new model's name names one model only (the save checks it again in
    // its transaction).
    if (EmodelName->isEnabled() && m_working->IsValueUsed(QStringLiteral("ModelName"), EmodelName->text()))
        return refuseInBox(EmodelName, Format(QStringLiteral("%s 不能重复。"), {kName}));
    // Reached by a stored model without the uniqueness lookup, because its name box is disabled.
    return true;
}
