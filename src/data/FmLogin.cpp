/*
 * Builds the log-in dialog by hand and hands what was entered to the caller through plain getters.
 * The constructor creates and lays out the widgets and wires the buttons straight to accept and
 * reject, so no input is checked when the dialog closes. The account book is kept in m_element,
 * which changes through SetElement alone, whether the caller presets a book or selectAccountBook
 * picks another.
 */
#include "data/FmLogin.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "interfaces/Program.h"

TFmLogin::TFmLogin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmLogin"));

    EUserName = new QComboBox(this);
    EUserName->setObjectName(QStringLiteral("EUserName"));
    // Editable, so a name missing from the list can be typed; UserName therefore reads the current
    // text, not a selected item.
    EUserName->setEditable(true);
    EPassWrd = new QLineEdit(this);
    EPassWrd->setObjectName(QStringLiteral("EPassWrd"));
    EPassWrd->setEchoMode(QLineEdit::Password);

    PanelAccountBook = new QWidget(this);
    PanelAccountBook->setObjectName(QStringLiteral("PanelAccountBook"));
    EAccountBook = new QLineEdit(PanelAccountBook);
    EAccountBook->setObjectName(QStringLiteral("EAccountBook"));
    // Read-only because the text is just the caption of m_element; typing here would put the two
    // out of step.
    EAccountBook->setReadOnly(true);
    BSelectAccountBook = new QPushButton(QStringLiteral("..."), PanelAccountBook);
    BSelectAccountBook->setObjectName(QStringLiteral("BSelectAccountBook"));
    auto* bookRow = new QHBoxLayout(PanelAccountBook);
    bookRow->setContentsMargins(0, 0, 0, 0);
    bookRow->addWidget(new QLabel(QStringLiteral("帐套:"), PanelAccountBook));
    bookRow->addWidget(EAccountBook, 1);
    bookRow->addWidget(BSelectAccountBook);

    acOption = new QAction(QStringLiteral("选项(&O)>>"), this);
    acOption->setObjectName(QStringLiteral("acOption"));
    acOption->setCheckable(true);
    BtOption = new QToolButton(this);
    BtOption->setObjectName(QStringLiteral("BtOption"));
    BtOption->setDefaultAction(acOption);
    BtOk = new QPushButton(QStringLiteral("确定"), this);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    BtOk->setDefault(true);
    BtCancel = new QPushButton(QStringLiteral("取消"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("用户名:"), EUserName);
    fields->addRow(QStringLiteral("密码:"), EPassWrd);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtOption);
    buttons->addStretch(1);
    buttons->addWidget(BtOk);
    buttons->addWidget(BtCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(PanelAccountBook);

    connect(acOption, &QAction::toggled, PanelAccountBook, &QWidget::setVisible);
    // toggled fires only on a change, so the first state has to be set by hand: the action starts
    // unchecked and the panel starts hidden.
    PanelAccountBook->setVisible(acOption->isChecked());
    connect(BSelectAccountBook, &QPushButton::clicked, this, [this] { selectAccountBook(); });
    connect(BtOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFmLogin::~TFmLogin() = default;

void TFmLogin::SetElement(IInterface* element)
{
    m_element = element;
    // An element that does not offer IElement is still kept, but the field then shows empty text.
    ComPtr<IElement> shown = query<IElement>(element);
    EAccountBook->setText(shown ? shown->GetCaption() : QString());
}

QString TFmLogin::UserName() const { return EUserName->currentText(); }

QString TFmLogin::Password() const { return EPassWrd->text(); }

void TFmLogin::selectAccountBook()
{
    // Another book: one of the registered books, picked from a selection.
    IProgram* program = Program();
    if (!program) return;
    ComPtr<IInterface> range = program->CreateSelectedRange(program->GetAccountBookShortCuts().get(), nullptr);
    if (!range) return;
    // When nothing is picked, SetElement is not called and the previous book and caption stay.
    if (ComPtr<IInterface> picked = program->SelectElement(range.get(), QString())) SetElement(picked.get());
}
