/*
 * Extends the shared money voucher form with an account heading and a summary. journalText
 * supplies the captions and switches the base form is built with, and the constructor adds the two
 * rows of its own. showOwn and writeOwn carry the added fields from and to the voucher, while
 * checkInput decides whether the input is accepted. The heading picked here also determines the
 * voucher's Direction, and with it the sign of its sum.
 */
#include "vouchers/money/general/FmCommJournalAccount.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "basic/KindsNode.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "controls/MoneyEdit/AmountHeld.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/Format.h"

namespace {
TMoneyFormText journalText()
{
    TMoneyFormText t;
    t.Caption = QStringLiteral("一般资金凭证");
    t.ObjectName = "FmCommJournalAccount";
    t.ContinueText = QStringLiteral("保存后,继续新增资金凭证");
    t.DateLabel = QStringLiteral("日期");
    t.CounterpartButtonName = "SpeedButton1";
    t.CounterpartButton = QStringLiteral("往来单位...");
    t.CounterpartEditName = "EOrganElement";
    t.EmployeeList = false;
    t.EditLocksCounterpart = false;
    return t;
}
}  // namespace

TFmCommJournalAccount::TFmCommJournalAccount(ISqlAccountBookElement* book, QWidget* parent)
    : TFmMoneyVoucher(book, journalText(), ComPtr<TMoneyVoucher>(new TCommJournalAccountElement), parent)
{
    addPickRow("SpeedButton2", QStringLiteral("资金科目..."), "EAccountHeadingElement", SpeedButton2,
               EAccountHeadingElement, [this](const QString& typed) {
                   return ComPtr<IInterface>(query<IAccountHeadingElement>(pick(KindID(TKind::AccountHeadings), typed)));
               });
    AcBuildSumary = new QPushButton(QStringLiteral("摘要  >>   "), this);
    AcBuildSumary->setObjectName(QStringLiteral("AcBuildSumary"));
    // Keeps a click from taking the keyboard focus out of the box being filled in, and leaves the
    // button out of the tab order.
    AcBuildSumary->setFocusPolicy(Qt::NoFocus);
    ESummay = newMemo("ESummay");
    // Room for three lines of text plus 12 pixels: a line spacing of 16 gives 60.
    ESummay->setMaximumHeight(ESummay->fontMetrics().lineSpacing() * 3 + 12);
    upperForm()->addRow(AcBuildSumary, ESummay);
    // Comes after both rows have been added, so that they are in the form when it is lined up.
    lineUp();
    // The counterpart's and the heading's names, as far as they are picked.
    connect(AcBuildSumary, &QPushButton::clicked, this, [this] {
        // Replaces whatever the summary held. An unpicked box contributes its typed text: "Unit A"
        // and "Rent" give "Unit A Rent". With both empty a single space remains, which checkInput
        // refuses as an empty summary.
        ComPtr<IOrganElement> organ = query<IOrganElement>(EOrganElement->Element());
        ComPtr<IAccountHeadingElement> heading = query<IAccountHeadingElement>(EAccountHeadingElement->Element());
        ESummay->setPlainText(Format(QStringLiteral("%s %s"), {organ ? organ->GetOrganName() : EOrganElement->text(),
                                                               heading ? heading->GetHeadingName() : EAccountHeadingElement->text()}));
    });
}

// The counterpart is picked from the organisation tree whatever was typed.
ComPtr<IInterface> TFmCommJournalAccount::pickCounterpart(const QString&)
{
    ComPtr<IOrganElement> organ = query<IOrganElement>(SelectOrgan(m_book, TKind::Organs, QString()));
    // Without a picked counterpart the method ends before EOrganName is touched, so the name
    // already there stays.
    if (!organ) return nullptr;
    EOrganName->setText(organ->GetOrganName());
    return ComPtr<IInterface>(organ);
}

void TFmCommJournalAccount::showOwn(TMoneyVoucher* voucher)
{
    // The cast is unchecked and relies on the form being used with this voucher class only, the
    // one its constructor hands to the base.
    auto* v = static_cast<TCommJournalAccountElement*>(voucher);
    ESummay->setPlainText(v->Field(QStringLiteral("Summary")).toString());
    EAccountHeadingElement->SetElement(query<IElement>(v->GetAccountHeading()).get());
}

void TFmCommJournalAccount::writeOwn(TMoneyVoucher* voucher)
{
    ComPtr<IOrganElement> organ = query<IOrganElement>(EOrganElement->Element());
    voucher->SetField(QStringLiteral("OrganType"), organ ? organ->GetOrganType() : 0);
    voucher->SetField(QStringLiteral("Summary"), ESummay->toPlainText());
    ComPtr<IAccountHeadingElement> heading = query<IAccountHeadingElement>(EAccountHeadingElement->Element());
    voucher->SetField(QStringLiteral("AccountHeadIID"), EAccountHeadingElement->GetElementID().toString());
    // The direction is copied from the heading into the voucher, where IsIncome reads it without
    // asking the heading. With no heading picked it becomes false, which counts as expense.
    voucher->SetField(QStringLiteral("Direction"), heading && heading->GetDirection());
    voucher->SetField(QStringLiteral("OldAmount"), EAmount->Value());
}

bool TFmCommJournalAccount::checkInput()
{
    // A draft may be stored incomplete, so none of the checks below apply to it.
    if (editingDraft()) return true;
    if (!checkNumber()) return false;
    if (!EOrganElement->HasElement()) return refuseRequired(EOrganElement, QStringLiteral("往来单位"));
    if (ESummay->toPlainText().trimmed().isEmpty()) return refuseRequired(ESummay, QStringLiteral("摘要"));
    if (!ECapitalAccountElement->HasElement()) return refuseRequired(ECapitalAccountElement, QStringLiteral("资金账户"));
    if (!EAccountHeadingElement->HasElement()) return refuseRequired(EAccountHeadingElement, QStringLiteral("资金科目"));
    if (!AmountHeld(EAmount, LAmount->text())) return false;
    // Only zero is refused at this point; the test does not look at the sign.
    if (EAmount->Value() == Currency())
        return refuse(EAmount, QStringLiteral("数据无效"), Format(QStringLiteral("请确认 %s 不等于零"), {QStringLiteral("金额")}));
    return true;
}
