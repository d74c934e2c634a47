/*
 * Builds the dialog for a cooperating unit and carries its values through a private working
 * record. showRecord fills the boxes and copies the record into m_working; checkInput uses that
 * copy to test the name; writeRecord puts the boxes into it and copies the result to the record.
 * The number button draws on the same working record, which holds the account book until the
 * destructor takes it away.
 */
#include "basic/reforgan/FmRefOrgan.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/Format.h"

TFmRefOrgan::TFmRefOrgan(ISqlAccountBookElement* book, QWidget* parent)
    : TFmRecordEdit(QStringLiteral("业务单位"), QStringLiteral("保存后,继续新增业务单位"), parent)
{
    setObjectName(QStringLiteral("FmRefOrgan"));
    m_working = ComPtr<TRefOrganElement>(new TRefOrganElement);
    m_working->SetAccountBook(book);
    setWorking(m_working.get());

    auto* form = new QFormLayout;
    auto* numberRow = new QHBoxLayout;
    ESerialCode = newLineEdit("ESerialCode", 50);
    // The button's callback borrows a plain pointer. m_working holds the object for the life of
    // the form and is not reassigned, so a new record is copied into it rather than put in its
    // place.
    TRefOrganElement* working = m_working.get();
    LCustSN = newNumberButton(QStringLiteral("编号    "), ESerialCode, [working](QString& code) {
        code = working->NewSerialCode();
        // NewSerialCode reports failure as an empty string; this turns it into the true or false
        // that the button expects.
        return !code.isEmpty();
    });
    LCustSN->setObjectName(QStringLiteral("LCustSN"));
    LCustSN->setFlat(true);
    numberRow->addWidget(ESerialCode, 1);
    numberRow->addWidget(LCustSN);
    form->addRow(QStringLiteral("编号"), numberRow);
    LFullName = new QLabel(QStringLiteral("单位名称"), this);
    LFullName->setObjectName(QStringLiteral("LFullName"));
    EOrganName = newLineEdit("EOrganName", 50);
    form->addRow(LFullName, EOrganName);
    LReceiveAble = new QLabel(QStringLiteral("期初应收"), this);
    LReceiveAble->setObjectName(QStringLiteral("LReceiveAble"));
    EOpeningReceivePayAble = new TMoneyEdit(this);
    EOpeningReceivePayAble->setObjectName(QStringLiteral("EOpeningReceivePayAble"));
    EOpeningReceivePayAble->SetShowMoneyUnit(true);
    form->addRow(LReceiveAble, EOpeningReceivePayAble);
    Body()->addLayout(form);
    Body()->addWidget(new QLabel(QStringLiteral("备注"), this));
    EComments = newMemo("EComments");
    Body()->addWidget(EComments);
    // The designed width; as high as the fields need, with no empty band
    // below the four-line remarks.
    resize(660, sizeHint().height());
    setWindowModality(Qt::ApplicationModal);
}

TFmRefOrgan::~TFmRefOrgan()
{
    // Takes back the book given in the constructor before m_working is released.
    if (m_working) m_working->SetAccountBook(nullptr);
}

void TFmRefOrgan::prepareNew(IInterface* record, quint32 holdMask) { of(record)->PrepareNew(holdMask); }

void TFmRefOrgan::showRecord(IInterface* element)
{
    TRefOrganElement* record = of(element);
    EComments->setPlainText(record->FieldText(QStringLiteral("Comments")));
    ESerialCode->setText(record->FieldText(QStringLiteral("SerialCode")));
    EOrganName->setText(record->GetRefOrganName());
    EOpeningReceivePayAble->SetValue(record->Field(QStringLiteral("OpeningReceivePayAble")).toCurrency());
    // Done on every show, so the name test and the later write start from this record and not from
    // the one shown before.
    record->CopyTo(m_working.get());
    EOrganName->setFocus();
}

void TFmRefOrgan::writeRecord(IInterface* element)
{
    TRefOrganElement* w = m_working.get();
    w->SetField(QStringLiteral("RefOrganName"), EOrganName->text());
    w->SetField(QStringLiteral("SerialCode"), ESerialCode->text());
    // Type, version, index word and XML have no box here. Each save through this form sets them to
    // these fixed values, whatever the record held, so the second line of GetDescription is empty
    // afterwards.
    w->SetField(QStringLiteral("RefOrganType"), 0);
    w->SetField(QStringLiteral("OpeningReceivePayAble"), EOpeningReceivePayAble->Value());
    w->SetField(QStringLiteral("RefOrganInfoVersion"), 0);
    w->SetField(QStringLiteral("RefOrganInfoIndexword"), QString());
    w->SetField(QStringLiteral("RefOrganInfoXML"), QString());
    w->SetField(QStringLiteral("Comments"), EComments->toPlainText());
    // The target record changes only at this point, once all fields are gathered.
    w->CopyTo(of(element));
}

// The empty test comes first, which spares a lookup for a blank name. A name that passes here can
// still be taken by another user before the save, so the kind's Unique flag has the save test it
// again.
bool TFmRefOrgan::checkInput()
{
    const QString name = EOrganName->text();
    if (name.isEmpty())
        return refuseAt(EOrganName, Format(QStringLiteral("%s 不能为空。"), {LFullName->text()}),
                        QStringLiteral("提示:在本系统中,凡带*号的项为必填项"));
    if (m_working->IsNameUsed(name))
        return refuseAt(EOrganName, Format(QStringLiteral("%s 不能重复。"), {LFullName->text()}),
                        Format(QStringLiteral("提示:系统发现该供货商名称(%s)已存在"), {name}));
    // The label's own text names the amount, so the message follows the caption shown on the form.
    return amountHeld(EOpeningReceivePayAble, LReceiveAble->text());
}
