/*
 * Builds the small modal dialogs that collect an adjustment and a reason, and leaves applying them
 * to the caller. The base class owns the two buttons, and its OK handler closes the dialog only
 * when the virtual Validate passes; a failing check goes through refuse, which keeps the dialog
 * open. The price dialog hangs on one checkable button, whose state decides whether the new amount
 * is visible and OK enabled. The kind dialog turns the checked radio button's id into a GUID
 * through a function given at construction.
 */
#include "vouchers/goods/FmVoucherAdjust.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "controls/MoneyEdit/AmountHeld.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/Format.h"
#include "interfaces/Program.h"
#include "vouchers/goods/MovementKinds.h"

// --- the family --------------------------------------------------------------------------

TFmVoucherAdjust::TFmVoucherAdjust(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);
    BtOK = new QPushButton(QStringLiteral("确定"), this);
    BtOK->setObjectName(QStringLiteral("BtOK"));
    BtOK->setDefault(true);
    BtCancel = new QPushButton(QStringLiteral("取消"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    // Validate is virtual and runs at click time, so a derived dialog's own check decides here
    // without connecting the button again.
    connect(BtOK, &QPushButton::clicked, this, [this] {
        if (Validate()) accept();
    });
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Positions count back from the bottom right corner: at 468 by 192, OK starts at (298, 159) and
// Cancel at (383, 159), leaving 10 pixels to the right edge.
void TFmVoucherAdjust::placeButtons(int width, int height)
{
    setFixedSize(width, height);
    BtOK->setGeometry(width - 170, height - 33, 75, 25);
    BtCancel->setGeometry(width - 85, height - 33, 75, 25);
}

// The refusal is recorded before the balloon, so it can be read even when there is no program
// object to show one. The result is always false, which lets a check end with "return
// refuse(...)".
bool TFmVoucherAdjust::refuse(QWidget* at, const QString& title, const QString& text)
{
    LastBalloonTitle = title;
    LastBalloonText = text;
    LastBalloonControl = at;
    if (IProgram* program = Program()) program->ShowBalloon(at, title, text);
    at->setFocus();
    return false;
}

// --- the settlement price ---------------------------------------------------------------

TFmAbjustVrPrice::TFmAbjustVrPrice(QWidget* parent) : TFmVoucherAdjust(parent)
{
    setObjectName(QStringLiteral("FmAbjustVrPrice"));
    setWindowTitle(QStringLiteral("价格调整单"));
    auto* label = new QLabel(QStringLiteral("结算价格:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setGeometry(12, 16, 70, 22);
    EOldPrice = new TMoneyEdit(this);
    EOldPrice->setObjectName(QStringLiteral("EOldPrice"));
    EOldPrice->setFrame(false);
    EOldPrice->setReadOnly(true);
    EOldPrice->SetShowMoneyUnit(true);
    EOldPrice->setGeometry(84, 16, 120, 22);
    SbAbjustPrice = new QToolButton(this);
    SbAbjustPrice->setObjectName(QStringLiteral("SbAbjustPrice"));
    SbAbjustPrice->setAutoRaise(true);
    SbAbjustPrice->setCheckable(true);
    SbAbjustPrice->setGeometry(210, 16, 120, 22);
    ENewPrice = new TMoneyEdit(this);
    ENewPrice->setObjectName(QStringLiteral("ENewPrice"));
    ENewPrice->SetShowMoneyUnit(true);
    ENewPrice->setGeometry(336, 16, 120, 22);
    auto* reason = new QLabel(QStringLiteral("调价说明"), this);
    reason->setObjectName(QStringLiteral("Label2"));
    reason->setGeometry(12, 48, 70, 18);
    EPriceReason = new QPlainTextEdit(this);
    EPriceReason->setObjectName(QStringLiteral("EPriceReason"));
    EPriceReason->setGeometry(12, 68, 444, 80);
    placeButtons(468, 192);
    // clicked carries the state after the click. SetAdjusting calls setChecked, which does not
    // emit clicked, so the handler does not run again.
    connect(SbAbjustPrice, &QToolButton::clicked, this, [this](bool on) { SetAdjusting(on); });
    updateAction();
}

void TFmAbjustVrPrice::SetOldPrice(Currency amount) { EOldPrice->SetValue(amount); }
Currency TFmAbjustVrPrice::GetNewPrice() const { return ENewPrice->Value(); }
QString TFmAbjustVrPrice::GetReason() const { return EPriceReason->toPlainText(); }

// The button is set first because updateAction reads its state, and focus comes last because the
// amount box is hidden until then. Switching off leaves the typed amount in the hidden box;
// switching on again overwrites it with the old one.
void TFmAbjustVrPrice::SetAdjusting(bool on)
{
    SbAbjustPrice->setChecked(on);
    if (on) ENewPrice->SetValue(EOldPrice->Value());
    updateAction();
    if (on) ENewPrice->setFocus();
}

void TFmAbjustVrPrice::updateAction()
{
    const bool on = SbAbjustPrice->isChecked();
    SbAbjustPrice->setText(on ? QStringLiteral("调整结算价格为<<") : QStringLiteral("调整结算价格>>"));
    ENewPrice->setVisible(on);
    BtOK->setEnabled(on);
}

bool TFmAbjustVrPrice::Validate()
{
    // Trimming serves the test only: a reason of blanks is refused, while GetReason still returns
    // the text as typed.
    if (GetReason().trimmed().isEmpty())
        return refuse(EPriceReason, QStringLiteral("请输入调价原因"), QStringLiteral("请输入调价原因"));
    // A price the book cannot store, or one that is no number (read as 0),
    // never reaches the voucher; an emptied box is no price either.
    const auto refuseHere = [this](QWidget* at, const QString& title, const QString& text) {
        return refuse(at, title, text);
    };
    const QString caption = QStringLiteral("结算价格");
    if (ENewPrice->text().trimmed().isEmpty())
        return refuse(ENewPrice, Format(QStringLiteral("%0:s 不能为空。"), {caption}),
                      QStringLiteral("\r\n\r\n提示:在本系统中,该项为必填项"));
    return AmountHeld(ENewPrice, caption, refuseHere);
}

// The placeholders pick arguments by index, not by position: %1 puts the user name first although
// the reason is argument 0.
QString TFmAbjustVrPrice::GetAdjustText(const QString& userName) const
{
    return Format(QStringLiteral("%1:s因%0:s将结算价%2:s调整为%3:s"),
                  {GetReason(), userName, EOldPrice->DisplayText(), ENewPrice->DisplayText()});
}

// --- the movement kind ------------------------------------------------------------------

TFmAbjustVrCatalog::TFmAbjustVrCatalog(const QString& caption, const QString& groupCaption, const QStringList& items,
                                       int columns, std::function<TGUID(int)> kindOfItem, QWidget* parent)
    : TFmVoucherAdjust(parent), m_kindOfItem(std::move(kindOfItem))
{
    setWindowTitle(caption);
    ECatalog = new QGroupBox(groupCaption, this);
    ECatalog->setObjectName(QStringLiteral("ECatalog"));
    auto* grid = new QGridLayout(ECatalog);
    ECatalogItems = new QButtonGroup(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], ECatalog);
        b->setObjectName(QStringLiteral("ECatalog%1").arg(i));
        // The button's id is its item index, the same number GetCatalogIID later hands to
        // m_kindOfItem.
        ECatalogItems->addButton(b, i);
        grid->addWidget(b, i / columns, i % columns);
    }
    // With no items there is no button 0 and nothing is checked; checkedId is then -1.
    if (QAbstractButton* first = ECatalogItems->button(0)) first->setChecked(true);
    const int width = 96 * columns + 24;
    // The row count is rounded up: 8 items in 6 columns give (8 + 5) / 6 = 2 rows, so the group is
    // 88 pixels high. columns must be above zero, here and in the grid placement.
    ECatalog->setGeometry(12, 8, width - 24, 30 * ((int(items.size()) + columns - 1) / columns) + 28);
    const int below = ECatalog->geometry().bottom() + 8;
    auto* reason = new QLabel(QStringLiteral("调整说明"), this);
    reason->setObjectName(QStringLiteral("Label1"));
    reason->setGeometry(12, below, 70, 18);
    EPriceReason = new QPlainTextEdit(this);
    EPriceReason->setObjectName(QStringLiteral("EPriceReason"));
    EPriceReason->setGeometry(12, below + 20, width - 24, 70);
    // The last 44 pixels hold the buttons, which start 33 above the bottom edge, and an 11 pixel
    // gap under the reason box.
    placeButtons(width, below + 20 + 70 + 44);
}

TGUID TFmAbjustVrCatalog::GetCatalogIID() const { return m_kindOfItem(ECatalogItems->checkedId()); }
QString TFmAbjustVrCatalog::GetReason() const { return EPriceReason->toPlainText(); }

// The captions and the item-to-kind function are matched by index alone, so both must keep the
// same order. Six columns make the dialog 600 pixels wide.
TFmAbjustInVrCatalog::TFmAbjustInVrCatalog(QWidget* parent)
    : TFmAbjustVrCatalog(QStringLiteral("调整入库类型"), QStringLiteral("入库类型"), InboundCatalogCaptions(), 6,
                         InboundCatalogOfItem, parent)
{
    setObjectName(QStringLiteral("FmAbjustInVrCatalog"));
}

TFmAbjustOutVrCatalog::TFmAbjustOutVrCatalog(QWidget* parent)
    : TFmAbjustVrCatalog(QStringLiteral("调整出库类型"), QStringLiteral("出库类型"), OutboundCatalogCaptions(), 7,
                         OutboundCatalogOfItem, parent)
{
    setObjectName(QStringLiteral("FmAbjustOutVrCatalog"));
}
