/*
 * Runs a record through a modal dialog: SetEditElement fills the boxes, EditModal or NewModal
 * shows them, and SaveToElement writes them back. The derived dialog supplies the steps that
 * depend on the kind through asRecord, prepareNew, showRecord, writeRecord and checkInput. The
 * hold mask is read from the working record's hold menu and reaches prepareNew when a record
 * without an ID is bound, so setWorking has to come before SetEditElement for its options to
 * count. TEditUI at the end wraps a dialog as IEditUI and owns it.
 */
#include "basic/FmBaseEdit.h"

#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "controls/CellView/MenuItems.h"
#include "controls/MoneyEdit/AmountHeld.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "controls/SmallEdits/DateBox.h"
#include "core/Format.h"
#include "core/WindowHelpers.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"
#include "data/DBBaseElement.h"
#include "data/DBVoucher.h"
#include "framework/opclass/HoldMenuOP.h"

TFmBaseEdit::TFmBaseEdit(const QString& caption, const QString& continueText, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(caption);
    auto* outer = new QVBoxLayout(this);
    // The boxes scroll when the screen is too small for them; the buttons
    // stay in view below them.
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("FormBody"));
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(NewFittingScrollArea(content, this, kBodyMinHeight), 1);
    auto* buttons = m_buttons = new QHBoxLayout;
    cbContinue = new QCheckBox(continueText, this);
    cbContinue->setObjectName(QStringLiteral("cbContinue"));
    BOption = new QPushButton(QStringLiteral(">>"), this);
    BOption->setObjectName(QStringLiteral("BOption"));
    BOption->setFixedWidth(BOption->fontMetrics().horizontalAdvance(QStringLiteral(">>")) * 3);
    BOption->setAutoDefault(false);
    // Its room is kept while it is hidden: ticking the continue box shows
    // it without widening the dialog or moving 确定 and 取消.
    QSizePolicy keep = BOption->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    BOption->setSizePolicy(keep);
    BOption->hide();
    BtOK = new QPushButton(QStringLiteral("确定"), this);
    BtOK->setObjectName(QStringLiteral("BtOK"));
    BtCancel = new QPushButton(QStringLiteral("取消"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    // OK is the default button; Enter on a focused OK or Cancel presses it.
    // In the boxes Enter moves on (eventFilter), so it reaches OK in turn.
    BtOK->setAutoDefault(true);
    BtOK->setDefault(true);
    BtCancel->setAutoDefault(true);
    buttons->addWidget(cbContinue);
    buttons->addWidget(BOption);
    buttons->addStretch(1);
    buttons->addWidget(BtOK);
    buttons->addWidget(BtCancel);
    outer->addLayout(buttons);
    // ">>" opens the hold options; a kind without them shows no button.
    connect(cbContinue, &QCheckBox::toggled, BOption, [this](bool on) { BOption->setVisible(on && m_hold); });
    connect(BOption, &QPushButton::clicked, this, &TFmBaseEdit::showHoldMenu);
    connect(BtOK, &QPushButton::clicked, this, &TFmBaseEdit::tryAccept);
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The filter sits on the application, so it sees keys before the focused box does, including
    // boxes a derived dialog adds later. It also sees the keys of other windows, which eventFilter
    // has to let through.
    qApp->installEventFilter(this);
    KeepPlaceBetweenShows(this);
}

void TFmBaseEdit::addBesideOK(QWidget* button)
{
    // The position is looked up at each call. With the row as built, 确定 is item 3 (the stretch
    // counts as one), so the button goes in at 4 and 取消 moves to 5. A second button also goes in
    // at 4, ahead of the first.
    m_buttons->insertWidget(m_buttons->indexOf(BtOK) + 1, button);
}

QLineEdit* TFmBaseEdit::newLineEdit(const char* name, int maxLength)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

QPlainTextEdit* TFmBaseEdit::newMemo(const char* name)
{
    auto* e = new QPlainTextEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    // Tab would otherwise be typed into the text, and the keyboard could not leave the memo, since
    // eventFilter leaves its Enter and arrows alone too.
    e->setTabChangesFocus(true);
    e->setMaximumHeight(e->fontMetrics().height() * 4);
    return e;
}

bool TFmBaseEdit::refuseEmpty(QWidget* box, const QString& label)
{
    return refuseInBox(box, Format(QStringLiteral("%s 不能为空。\r\n\r\n提示:在本系统中,凡带*号的项为必填项"), {label}));
}

bool TFmBaseEdit::refuseInBox(QWidget* box, const QString& text)
{
    if (IProgram* program = Program()) program->MessageBox(text, windowTitle(), MB_ICONWARNING);
    box->setFocus();
    return false;
}

bool TFmBaseEdit::refuseAt(QWidget* box, const QString& title, const QString& text)
{
    return RefuseAt(box, title, text);
}

bool TFmBaseEdit::amountHeld(TMoneyEdit* box, const QString& caption)
{
    // An amount the user has not typed over passes without being checked.
    return !box->IsTyped() || AmountHeld(box, caption);
}

QPushButton* TFmBaseEdit::newNumberButton(const QString& caption, QLineEdit* box, TDBBaseElement* record,
                                          const QString& table)
{
    // The button keeps the bare record pointer and uses it at each click, so the record must live
    // as long as the button can be pressed.
    return newNumberButton(caption, box, [record, table](QString& code) { return record->NewSerialCode(table, code); });
}

QPushButton* TFmBaseEdit::newNumberButton(const QString& caption, QLineEdit* box,
                                          std::function<bool(QString& code)> next)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QStringLiteral("BSerialCode"));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [box, next = std::move(next)] {
        QString code;
        // When no number comes back, the box keeps what was typed.
        if (next(code)) box->setText(code);
    });
    return button;
}

void TFmBaseEdit::showEmployee(QComboBox* box, TDBVoucher* voucher, const QString& text)
{
    box->clear();
    if (voucher) box->addItems(voucher->LoadEmployeeNames());
    // Set last: filling an empty combo box selects its first entry, which would otherwise replace
    // the given text with the first name.
    box->setEditText(text);
}

void TFmBaseEdit::setWorking(TDBBaseElement* record) { setHoldMenu(record ? record->GetHoldMenuAble() : nullptr); }

void TFmBaseEdit::setWorking(TDBVoucher* voucher) { setHoldMenu(voucher ? voucher->GetHoldMenuAble() : nullptr); }

void TFmBaseEdit::setHoldMenu(ComPtr<IContextMenuAble> hold)
{
    // The mask is reread with every change of source, so options of an earlier record do not carry
    // over; a null source leaves it 0.
    m_hold = std::move(hold);
    loadHoldMask();
}

void TFmBaseEdit::loadHoldMask()
{
    // Bit i stands for item i of the hold menu: items 0 and 2 checked give 1 + 4 = 5. The loop
    // ends at 32 because the mask has 32 bits and a wider shift is undefined.
    m_holdMask = 0;
    if (!m_hold) return;
    TMenuItemDynArray items;
    m_hold->GetMenuItems(items, TGUID(), nullptr);
    for (int i = 0; i < items.size() && i < 32; ++i)
        if (items[i].Checked) m_holdMask |= 1u << i;
}

void TFmBaseEdit::showHoldMenu()
{
    if (!m_hold) return;
    TMenuItemDynArray items;
    m_hold->GetMenuItems(items, TGUID(), nullptr);
    // The kind's items are appended after the hold options and are not part of loadHoldMask's
    // list, so the bit positions stay the same.
    addHoldMenuItems(items);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("HoldMenu"));
    AddMenuItems(&menu, items);
    menu.exec(BOption->mapToGlobal(QPoint(0, BOption->height())));
    // The item chosen runs once the menu is done with the click, queued on
    // this form: it stores the choice, which the next new entry reads.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    loadHoldMask();
}

HRESULT TFmBaseEdit::SetEditElement(IInterface* element)
{
    IInterface* record = asRecord(element);
    if (!record) return E_FAIL;
    ComPtr<IUniqueObject> id = query<IUniqueObject>(record);
    // A record without an ID counts as new. It is prepared before showRecord, so that the boxes
    // show the new-entry values.
    if (!id || id->GetID().isNull()) prepareNew(record, m_holdMask);
    showRecord(record);
    return S_OK;
}

HRESULT TFmBaseEdit::SaveToElement(IInterface* element)
{
    IInterface* record = asRecord(element);
    if (!record) return E_FAIL;
    // Nothing is checked here: the checks run in tryAccept, before the dialog closes with OK.
    writeRecord(record);
    return S_OK;
}

int TFmBaseEdit::runModal(bool newRecord)
{
    cbContinue->setVisible(newRecord);
    // The tick survives from one run of the dialog to the next, so a new entry finds it as it was
    // left; editing an existing record clears it.
    if (!newRecord) cbContinue->setChecked(false);
    BOption->setVisible(newRecord && cbContinue->isChecked() && m_hold);
    if (exec() != QDialog::Accepted) return 0;
    return kEditUISaved | (newRecord && cbContinue->isChecked() ? kEditUIGoOn : 0);
}

int TFmBaseEdit::EditModal() { return runModal(false); }
int TFmBaseEdit::NewModal() { return runModal(true); }

// The kind's checks are skipped when a date is refused, so the user meets one refusal at a time.
bool TFmBaseEdit::inputHeld() { return DatesHeld(this) && checkInput(); }

void TFmBaseEdit::tryAccept()
{
    if (inputHeld()) accept();
}

void TFmBaseEdit::setVisible(bool visible)
{
    // The first showing fits the screen; later passes keep what the user
    // made of the window.
    if (visible && !m_fitted) {
        m_fitted = true;
        // A size set by an explicit resize is kept, otherwise the layout's wish counts. The screen
        // share only ever enlarges it: with a share of 0.5 by 0.5 on a 1920 x 1080 area, a wish of
        // 800 x 600 becomes 960 x 600.
        QSize wanted = testAttribute(Qt::WA_Resized) ? size() : sizeHint();
        if (QScreen* s = screen(); s && !m_screenShare.isEmpty()) {
            const QSize area = s->availableGeometry().size();
            wanted = wanted.expandedTo(QSize(int(area.width() * m_screenShare.width()),
                                             int(area.height() * m_screenShare.height())));
        }
        FitWindowToScreen(this, wanted);
    }
    QDialog::setVisible(visible);
}

void TFmBaseEdit::reject()
{
    const QString question = unsavedWorkQuestion();
    if (!question.isEmpty()) {
        IProgram* program = Program();
        // Without a program to ask through, the dialog stays open and the typed work is kept. The
        // second button is the default, so a hasty Enter does not discard anything.
        if (!program || program->MessageBox(question, windowTitle(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return;
    }
    QDialog::reject();
}

bool TFmBaseEdit::eventFilter(QObject* watched, QEvent* event)
{
    // Returning false lets the key go on to its box; true swallows it. Each test below names a
    // case in which the box or another window needs the key itself.
    if (event->type() != QEvent::KeyPress || !isVisible()) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Down && key != Qt::Key_Up) return false;
    // A memo takes its own line breaks and arrows.
    if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) || !w->parentWidget()) return false;
    // A grid and its in-place editor take their own keys.
    for (QWidget* p = w; p && p != this; p = p->parentWidget())
        if (p->inherits("QAbstractItemView")) return false;
    // Drop-downs and button groups take their arrows; OK and Cancel take
    // Enter (they press).
    if ((w->inherits("QComboBox") || w->inherits("QAbstractButton")) && (key == Qt::Key_Down || key == Qt::Key_Up))
        return false;
    // Arrows on buttons have already left above, so this lets Enter press an auto-default button.
    // Buttons with auto-default off, such as the number button, fall through and Enter moves on.
    if (auto* button = qobject_cast<QPushButton*>(w); button && button->autoDefault()) return false;
    // An element box picks with Enter (the contact's organisation, the
    // department's manager).
    if (w->inherits("TElementEdit") && key != Qt::Key_Down && key != Qt::Key_Up) return false;
    // Enter moves between the fields: a button on the way (编号>>) is passed,
    // or the clerk's next Enter would press it and the typing go nowhere.
    const bool forward = key != Qt::Key_Up;
    // The walk ends at the first widget that is not a button, or when it is back at its start. The
    // limit of 64 steps ends it when the focus only circles among buttons.
    for (int passed = 0; passed < 64; ++passed) {
        focusNextPrevChild(forward);
        QWidget* now = focusWidget();
        if (!now || now == w || !(qobject_cast<QPushButton*>(now) || now->inherits("QToolButton"))) break;
    }
    // The key is used up even if the focus found no other box; passed on, Enter would reach the
    // dialog and press the default 确定.
    return true;
}

namespace {

// Gives the dialog a counted interface: every step is forwarded to the form, and the form is
// deleted with the last reference to this object.
class TEditUI : public Implements<TInterfacedObject, IEditUI, IUniqueObject> {
public:
    explicit TEditUI(TFmBaseEdit* form) : m_form(form) {}
    ZELVO_CLASS(TEditUI)
    TGUID GetID() override { return kBasicEditDialogID; }
    HRESULT SetEditElement(IInterface* element) override { return m_form->SetEditElement(element); }
    HRESULT SaveToElement(IInterface* element) override { return m_form->SaveToElement(element); }
    int EditModal() override { return m_form->EditModal(); }
    int NewModal() override { return m_form->NewModal(); }

private:
    // The only owner of the form, so whoever called NewEditUI must not delete it.
    std::unique_ptr<TFmBaseEdit> m_form;
};

}  // namespace

ComPtr<IInterface> NewEditUI(TFmBaseEdit* form)
{
    return ComPtr<IInterface>(static_cast<IEditUI*>(new TEditUI(form)));
}
