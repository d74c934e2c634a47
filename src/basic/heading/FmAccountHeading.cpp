/*
 * Edits one account heading by way of a working element, in the order show, check, write.
 * showRecord copies the heading into that element, which gives the number button the direction to
 * count in; writeRecord sets the three edited fields there and copies the element to the target.
 */
#include "basic/heading/FmAccountHeading.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TFmAccountHeading::TFmAccountHeading(ISqlAccountBookElement* book, QWidget* parent)
    : TFmRecordEdit(QStringLiteral("会计科目"), QStringLiteral("保存后,继续新增一般会计科目"), parent)
{
    setObjectName(QStringLiteral("FmAccountHeading"));
    // Created with the default income kind, but numbering reads the Direction field, and that
    // arrives with the record copied in showRecord.
    m_working = ComPtr<TAccountHeadingElement>(new TAccountHeadingElement);
    m_working->SetAccountBook(book);
    setWorking(m_working.get());

    auto* form = new QFormLayout;
    auto* numberRow = new QHBoxLayout;
    ESerialCode = newLineEdit("ESerialCode", 50);
    // The working copy carries the direction of the heading shown.
    TAccountHeadingElement* working = m_working.get();
    // The lambda holds a plain pointer, so m_working must keep this same element for as long as
    // the button can be pressed. Replacing m_working later would leave the button with the old
    // one.
    LCustSN = newNumberButton(QStringLiteral("科目编号>>"), ESerialCode,
                              [working](QString& code) { return working->NextSerialCode(code); });
    LCustSN->setObjectName(QStringLiteral("LCustSN"));
    LCustSN->setFlat(true);
    numberRow->addWidget(ESerialCode, 1);
    numberRow->addWidget(LCustSN);
    form->addRow(QStringLiteral("科目编号"), numberRow);
    LFullName = new QLabel(QStringLiteral("科目名称"), this);
    LFullName->setObjectName(QStringLiteral("LFullName"));
    EHeadingName = newLineEdit("EHeadingName", 50);
    form->addRow(LFullName, EHeadingName);
    Body()->addLayout(form);
    Body()->addWidget(new QLabel(QStringLiteral("备注"), this));
    EComments = newMemo("EComments");
    Body()->addWidget(EComments);
    // The designed width; as high as the fields need, with no empty band
    // below the four-line remarks.
    resize(660, sizeHint().height());
    setWindowModality(Qt::ApplicationModal);
}

TFmAccountHeading::~TFmAccountHeading()
{
    // Cuts the tie to the book, since another holder of the reference-counted element could keep
    // it after the dialog is gone.
    if (m_working) m_working->SetAccountBook(nullptr);
}

// ChangedHook empties name and number and keeps direction and folder; the hold mask is not used
// here.
void TFmAccountHeading::prepareNew(IInterface* record, quint32) { of(record)->ChangedHook(); }

void TFmAccountHeading::showRecord(IInterface* element)
{
    TAccountHeadingElement* record = of(element);
    ESerialCode->setText(record->FieldText(QStringLiteral("SerialCode")));
    EHeadingName->setText(record->GetHeadingName());
    EComments->setPlainText(record->FieldText(QStringLiteral("Comments")));
    // Without this copy the number button would not count in the direction of the heading on
    // screen.
    record->CopyTo(m_working.get());
    EHeadingName->setFocus();
}

void TFmAccountHeading::writeRecord(IInterface* element)
{
    // Only the boxes' values are set; the direction stays as showRecord copied it.
    m_working->SetField(QStringLiteral("SerialCode"), ESerialCode->text());
    m_working->SetField(QStringLiteral("HeadingName"), EHeadingName->text());
    m_working->SetField(QStringLiteral("Comments"), EComments->toPlainText());
    m_working->CopyTo(of(element));
}

bool TFmAccountHeading::checkInput()
{
    if (!EHeadingName->text().isEmpty()) return true;
    return refuseAt(EHeadingName, QStringLiteral("费用类型不能为空。"), QStringLiteral("提示:在本系统中,该项为必填项"));
}
