/*
 * Builds the common part of the password dialogs and runs their OK step. The constructor makes the
 * new-password boxes, the action and the buttons but places none of them; a derived constructor
 * then calls BuildForm once, after making any box of its own. Clicking OK, or Enter in the
 * repetition box, triggers acChangOk, which asks the derived CheckEntries for a refusal text and
 * accepts the dialog only when that is empty. Boxes made by NewPasswordEdit are watched by
 * eventFilter, which empties them on entry.
 */
#include "framework/dialogs/FmPassDialog.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/Format.h"
#include "platform/MsgBox.h"
#include "platform/AppTitle.h"

TFmPassDialog::TFmPassDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Format(QStringLiteral("密码修改-%s"), {plat::AppTitle()}));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    EPassWrd = NewPasswordEdit("EPassWrd");
    ERptPassWrd = NewPasswordEdit("ERptPassWrd");

    acChangOk = new QAction(QStringLiteral("确定"), this);
    acChangOk->setObjectName(QStringLiteral("acChangOk"));
    connect(acChangOk, &QAction::triggered, this, &TFmPassDialog::acChangOkExecute);

    BtOk = new QPushButton(acChangOk->text(), this);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    connect(BtOk, &QPushButton::clicked, acChangOk, &QAction::trigger);
    BtCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter accepts only from the repetition box; elsewhere it must not run
    // the check half-way through the entries.
    for (QPushButton* b : {BtOk, BtCancel}) {
        // A push button in a QDialog is auto-default from the start, so Enter in any box would
        // press one if this stayed on.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // QDialog sees the same Enter key afterwards but finds no default button to press, so the
    // check runs once.
    connect(ERptPassWrd, &QLineEdit::returnPressed, BtOk, &QPushButton::click);
}

QLineEdit* TFmPassDialog::NewPasswordEdit(const char* name)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"
    // The dialog filters the box's events itself; a box made without this would keep its text on
    // entry.
    edit->installEventFilter(this);
    return edit;
}

void TFmPassDialog::BuildForm(const QPixmap& picture, QLineEdit* oldPass)
{
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(picture);
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    m_grid = new QGridLayout;
    int row = 0;
    auto addRow = [&](const QString& caption, QLineEdit* edit) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(edit);
        m_grid->addWidget(label, row, 0);
        m_grid->addWidget(edit, row, 1);
        ++row;
    };
    if (oldPass) {
        addRow(QStringLiteral("原来密码(&O)"), oldPass);
        auto* bevel = new QFrame(this);
        bevel->setFrameShape(QFrame::HLine);
        bevel->setFrameShadow(QFrame::Sunken);
        // The line fills a row across both columns, so the new-password boxes land in rows 2 and
        // 3; without an old password they take rows 0 and 1.
        m_grid->addWidget(bevel, row++, 0, 1, 2);
    }
    addRow(QStringLiteral("新密码(&N)"), EPassWrd);
    addRow(QStringLiteral("重复密码(&R)"), ERptPassWrd);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtOk);
    buttons->addWidget(BtCancel);

    auto* body = new QHBoxLayout;
    body->addWidget(Image1);
    body->addLayout(m_grid, 1);

    // Created with the dialog as parent, this becomes its layout, and a widget holds only one:
    // hence a single call of BuildForm.
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(body);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);  // a fixed-size dialog box

    // The first box has the focus when the dialog opens.
    (oldPass ? oldPass : EPassWrd)->setFocus(Qt::OtherFocusReason);
}

bool TFmPassDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Entering a box empties it, so a partly typed password is typed
        // again whole. Getting the focus back with the window (after a
        // message box, after switching programs) is no entering.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            if (auto* edit = qobject_cast<QLineEdit*>(watched)) edit->clear();
    }
    // The event still has to reach the box, which needs it to show its cursor.
    return QDialog::eventFilter(watched, event);
}

void TFmPassDialog::acChangOkExecute()
{
    const QString refusal = CheckEntries();
    if (refusal.isEmpty()) {
        accept();
        return;
    }
    plat::messageBox(refusal, QStringLiteral("修改密码"), MB_OK | MB_ICONWARNING);
}
