/*
 * Log-in dialog that collects a user name, a password and an account book. A book arrives from
 * outside through SetAccountBook, from the shortcut selection or from a typed server address; the
 * two interactive ways end in takeBook or dropBook, which keep the book box, the user names and
 * the window title in step. A timer polls while the dialog shows and enables the OK button when a
 * book is bound. The foldable options panel is handled by two heights measured once in the
 * constructor.
 */
#include "controls/FmLogin/FmLogin.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AccountBookAddress.h"
#include "app/FmCopyRight.h"
#include "interfaces/Program.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "core/Format.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"

// The %s in these texts is filled through Format with the shortcut's caption or the typed address.
const QString TFmLogin::kUnresolvedBookText = QStringLiteral("无法解析帐套 %s");
const QString TFmLogin::kUnreachableBookText = QStringLiteral("无法连接到该帐套 %s");
const QString TFmLogin::kBookErrorCaption = QStringLiteral("帐套错误");
const QString TFmLogin::kInvalidAddressText =
    QStringLiteral("服务器地址 \"%s\" 无效。\r\n\r\n请输入 服务器[,端口][|数据库]，例如 192.168.1.10,5432|Zelvo12Data");

namespace {
// The least width of the dialog; fitWidth may go beyond it.
constexpr int kClientWidth = 420;
constexpr int kLogoHeight = 95;
constexpr int kPanelHeight = 84;

QString productName()
{
    IProgram* program = Program();
    return program ? program->GetProductName() : QString();
}
}  // namespace

// The built-in text stands when there is no program, the key does not open or the value cannot be
// read. A stored value replaces it even if it is empty.
QString DefaultLoginPassword()
{
    QString password = QStringLiteral("000000");
    IProgram* program = Program();
    if (!program) return password;
    plat::Registry machine(plat::RegistryHive::LocalMachine);
    if (machine.openKeyReadOnly(program->GetRegistryRoot() + QStringLiteral("\\Login")))
        if (auto v = machine.readString(QStringLiteral("DefaultPassword"))) password = *v;
    return password;
}

// The order matters: the widgets and layouts come first, then the connections, and the sizes are
// measured last, when everything that adds to them exists.
TFmLogin::TFmLogin(QWidget* parent) : QDialog(parent), m_actionUpdate(new QTimer(this))
{
    setObjectName(QStringLiteral("FmLogin"));
    setWindowTitle(QStringLiteral("登陆"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);

    AcOption = new QAction(QStringLiteral("选项(&O)>>"), this);
    AcOption->setObjectName(QStringLiteral("AcOption"));
    AcOption->setCheckable(true);
    AcSelectAccountBook = new QAction(QStringLiteral("帐套(&Z)..."), this);
    AcSelectAccountBook->setObjectName(QStringLiteral("AcSelectAccountBook"));
    AccheckIP = new QAction(QStringLiteral("检测"), this);
    AccheckIP->setObjectName(QStringLiteral("AccheckIP"));

    ProgImage = new QLabel(this);
    ProgImage->setObjectName(QStringLiteral("ProgImage"));
    ProgImage->setAlignment(Qt::AlignCenter);
    ProgImage->setFixedHeight(kLogoHeight);
    // Without this the label would not paint the background colour that LoadLogo puts into its
    // palette.
    ProgImage->setAutoFillBackground(true);

    Label1 = new QLabel(QStringLiteral("用户名(&U)"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    EUserName = new QComboBox(this);
    EUserName->setObjectName(QStringLiteral("EUserName"));
    EUserName->setEditable(true);
    EUserName->setEditText(QStringLiteral("Administrator"));
    Label1->setBuddy(EUserName);
    Label2 = new QLabel(QStringLiteral("密码(&P)"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    EPassWrd = new QLineEdit(this);
    EPassWrd->setObjectName(QStringLiteral("EPassWrd"));
    EPassWrd->setEchoMode(QLineEdit::Password);
    EPassWrd->setText(DefaultLoginPassword());
    EPassWrd->installEventFilter(this);
    Label2->setBuddy(EPassWrd);

    PlMore = new QWidget(this);
    PlMore->setObjectName(QStringLiteral("PlMore"));
    SpeedButton1 = new QToolButton(PlMore);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    // The button takes its text from the action and triggers it when clicked.
    SpeedButton1->setDefaultAction(AcSelectAccountBook);
    SpeedButton1->setAutoRaise(true);
    EAccoutBook = new TElementEdit(PlMore);
    EAccoutBook->setObjectName(QStringLiteral("EAccoutBook"));
    EAccoutBook->setReadOnly(true);
    CheckBox1 = new QCheckBox(QStringLiteral("地址(&A)"), PlMore);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    ESrvIP = new QLineEdit(PlMore);
    ESrvIP->setObjectName(QStringLiteral("ESrvIP"));
    SpeedButton2 = new QToolButton(PlMore);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setDefaultAction(AccheckIP);

    BtOk = new QPushButton(QStringLiteral("确定"), this);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    BtOk->setDefault(true);
    BtOk->setAutoDefault(true);
    BtCancel = new QPushButton(QStringLiteral("取消"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    // Keeps Cancel from becoming the default button when it gets the focus; the same goes for
    // Button1 below.
    BtCancel->setAutoDefault(false);
    // The caption is copied, not bound to the action, so AcOptionExecute has to copy it again
    // after each change.
    Button1 = new QPushButton(AcOption->text(), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);

    // Fields above and the panel's rows share one label column, so that the
    // book row lines up with the user name and the password.
    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(EUserName, 0, 1, 1, 2);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(EPassWrd, 1, 1, 1, 2);
    auto* more = new QGridLayout(PlMore);
    more->setContentsMargins(0, 0, 0, 0);
    more->addWidget(SpeedButton1, 0, 0);
    more->addWidget(EAccoutBook, 0, 1, 1, 2);
    more->addWidget(CheckBox1, 1, 0);
    more->addWidget(ESrvIP, 1, 1);
    more->addWidget(SpeedButton2, 1, 2);
    // The widest of the four decides: hints of 60, 48, 72 and 66 make the column 72 wide.
    int labelColumn = 0;
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(SpeedButton1), static_cast<QWidget*>(CheckBox1)})
        labelColumn = std::max(labelColumn, w->sizeHint().width());
    // One fixed width for the label column of both grids and one spacing,
    // so the fields start at the same x.
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(SpeedButton1), static_cast<QWidget*>(CheckBox1)})
        w->setFixedWidth(labelColumn);
    fields->setColumnMinimumWidth(0, labelColumn);
    more->setColumnMinimumWidth(0, labelColumn);
    fields->setHorizontalSpacing(6);
    more->setHorizontalSpacing(6);
    fields->setColumnStretch(1, 1);
    more->setColumnStretch(1, 1);
    // The panel's minimum height is read again below as its share of the dialog's height, so it
    // must be set before that.
    PlMore->setMinimumHeight(std::max(kPanelHeight, more->sizeHint().height()));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtOk);
    buttons->addWidget(BtCancel);
    buttons->addStretch(1);
    buttons->addWidget(Button1);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 10);
    body->addLayout(fields);
    body->addLayout(buttons);
    body->addWidget(PlMore);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ProgImage);
    layout->addLayout(body);

    // The password box first, so it has the focus when the dialog opens.
    setTabOrder(EPassWrd, BtOk);
    setTabOrder(BtOk, BtCancel);
    setTabOrder(BtCancel, EUserName);
    setTabOrder(EUserName, Button1);
    setTabOrder(Button1, SpeedButton1);
    setTabOrder(SpeedButton1, EAccoutBook);
    setTabOrder(EAccoutBook, CheckBox1);
    setTabOrder(CheckBox1, ESrvIP);
    setTabOrder(ESrvIP, SpeedButton2);

    // trigger flips the checkable action before triggered is emitted, so AcOptionExecute already
    // sees the new state.
    connect(Button1, &QPushButton::clicked, AcOption, &QAction::trigger);
    connect(AcOption, &QAction::triggered, this, [this] { AcOptionExecute(); });
    // toggled rather than clicked, so that a change made by setChecked shows or hides the address
    // row as well.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(AcSelectAccountBook, &QAction::triggered, this, [this] { AcSelectAccountBookExecute(); });
    connect(AccheckIP, &QAction::triggered, this, [this] { AccheckIPExecute(); });
    connect(ESrvIP, &QLineEdit::returnPressed, AccheckIP, &QAction::trigger);
    connect(BtOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The action-update cycle of the dialog: one updater, run while it shows.
    m_actionUpdate->setInterval(100);
    connect(m_actionUpdate, &QTimer::timeout, this, [this] { UpdateActions(); });

    // The two heights, taken with the panel shown; the width fits the
    // larger of the designed width and what the layout needs.
    LoadLogo();
    // The check box starts unchecked, so the address row is hidden before the full height is
    // taken.
    CheckBox1Click();
    // setChecked does not emit triggered, so AcOptionExecute does not run here; the state just
    // matches the panel, which is showing.
    AcOption->setChecked(true);
    m_fullHeight = sizeHint().height();
    // The panel's share includes the gap above it, since the layout drops both when the panel is
    // hidden.
    m_panelHeight = PlMore->minimumHeight() + body->spacing();
    fitWidth();
    setFixedHeight(m_fullHeight);
    UpdateActions();
}

// Takes the largest of three widths. A title text 100 pixels wide in a font 15 high needs 100 + 6
// * 15 = 190, so the 420 wins; a long book name in the title can exceed it.
void TFmLogin::fitWidth()
{
    // The title bar holds the icon and three buttons beside the text; the
    // window manager draws it about in the application's font.
    const QFontMetrics title(QApplication::font());
    const int titleWidth = title.horizontalAdvance(windowTitle()) + 6 * title.height();
    // layout() is still null when the constructor sets the title and the font, because both
    // already reach changeEvent.
    setFixedWidth(std::max({kClientWidth, layout() ? layout()->minimumSize().width() : 0, titleWidth}));
}

// takeBook and dropBook change the title, so the width is fitted anew each time a book comes or
// goes.
void TFmLogin::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::FontChange) fitWidth();
}

TFmLogin::~TFmLogin() = default;

// The palette colour fills the part of the strip the logo leaves free. The pixel ratio is passed
// along so that the logo can be loaded for the screen's resolution.
void TFmLogin::LoadLogo()
{
    QPalette p = ProgImage->palette();
    p.setColor(QPalette::Window, QColor(0x14, 0x3C, 0x64));
    ProgImage->setPalette(p);
    ShowLogo(ProgImage, LoadProgLogo(QStringLiteral("ProgLogo"), ProgImage->devicePixelRatioF()),
             QSize(kClientWidth, kLogoHeight));
}

bool TFmLogin::eventFilter(QObject* watched, QEvent* event)
{
    // The password box is empty whenever it gets the focus, so the designed
    // text never reaches a log-in.
    if (watched == EPassWrd && event->type() == QEvent::FocusIn) EPassWrd->clear();
    // The event is watched, not consumed, so the box still handles its own focus change.
    return QDialog::eventFilter(watched, event);
}

// UpdateActions runs once at once, so the OK button is right before the first tick of the timer.
void TFmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    UpdateActions();
    m_actionUpdate->start();
    EPassWrd->setFocus(Qt::ActiveWindowFocusReason);
    // Cleared here as well, because the focus event the filter waits for may not have come yet if
    // the window is not active.
    EPassWrd->clear();
    // A window manager may hand the focus to the first field when it
    // activates the window, after this event: the password box again then.
    QTimer::singleShot(0, this, [this] {
        // The dialog may have been hidden again before this runs. focusWidget is the dialog's own
        // focus child and is known even while the window is inactive.
        if (isVisible() && focusWidget() != EPassWrd) EPassWrd->setFocus(Qt::ActiveWindowFocusReason);
    });
}

// Runs on each tick and also directly after a book change. Once the dialog is hidden the tick
// stops its own timer, and showEvent starts it again.
void TFmLogin::UpdateActions()
{
    BtOk->setEnabled(EAccoutBook->HasElement());
    if (!isVisible()) m_actionUpdate->stop();
}

// With a full height of 300 and a panel share of 84, the folded dialog is 216 high.
void TFmLogin::fitHeight()
{
    setFixedHeight(AcOption->isChecked() ? m_fullHeight : m_fullHeight - m_panelHeight);
}

// Expects the action's checked state to be the new one already; panel, caption and height all
// follow from it.
void TFmLogin::AcOptionExecute()
{
    const bool open = AcOption->isChecked();
    PlMore->setVisible(open);
    AcOption->setText(open ? QStringLiteral("选项(&O)<<") : QStringLiteral("选项(&O)>>"));
    Button1->setText(AcOption->text());
    if (open) {
        // With no book bound, the address row is offered straight away.
        CheckBox1->setChecked(!EAccoutBook->HasElement());
        // Called directly because setChecked emits nothing when the state stays the same.
        CheckBox1Click();
    }
    fitHeight();
}

void TFmLogin::ExecuteOption(bool checked)
{
    AcOption->setChecked(checked);
    AcOption->trigger();
}

// The address box, its action and its button show or hide together.
void TFmLogin::CheckBox1Click()
{
    const bool shown = CheckBox1->isChecked();
    ESrvIP->setVisible(shown);
    AccheckIP->setVisible(shown);
    SpeedButton2->setVisible(shown);
}

// Null unbinds the book but leaves the listed user names alone; the OK button then follows on the
// next tick.
void TFmLogin::SetAccountBook(IAccountBookInfoElement* info)
{
    if (!info) {
        EAccoutBook->Clear();
        return;
    }
    EAccoutBook->SetElement(info);
    QStringList names;
    info->GetUserNames(names);
    // Clearing the box empties its text and adding names selects the first one. Saved and put
    // back, a typed "Ann" survives a list that begins with "Bob".
    const QString typed = EUserName->currentText();
    EUserName->clear();
    EUserName->addItems(names);
    EUserName->setEditText(typed);
    UpdateActions();
}

// Null while no book is bound.
ComPtr<IInterface> TFmLogin::GetAccountBook() { return EAccoutBook->Element(); }

void TFmLogin::SetUserName(const QString& name) { EUserName->setEditText(name); }

QString TFmLogin::GetUserName() { return EUserName->currentText(); }

QString TFmLogin::GetPassword() { return EPassWrd->text(); }

// The caption is passed in because the two callers name the book differently: by its caption or by
// its book name.
void TFmLogin::takeBook(IAccountBookInfoElement* info, const QString& caption)
{
    SetAccountBook(info);
    setWindowTitle(Format(QStringLiteral("登录-%s-%s"), {caption, productName()}));
}

// The typed user name stays even when the listed names are cleared. With no caption the title
// keeps both dashes, as in "登录--P" for a product named P.
void TFmLogin::dropBook(bool clearUsers)
{
    EAccoutBook->Clear();
    if (clearUsers) {
        const QString typed = EUserName->currentText();
        EUserName->clear();
        EUserName->setEditText(typed);
    }
    setWindowTitle(Format(QStringLiteral("登录-%s-%s"), {QString(), productName()}));
    UpdateActions();
}

// Leaving the selection without a shortcut changes nothing. Once one is picked, its target has to
// be a book the program supports; otherwise the bound book is dropped too, so the log-in cannot go
// on with the earlier one.
void TFmLogin::AcSelectAccountBookExecute()
{
    IProgram* program = Program();
    if (!program) return;
    ComPtr<IInterface> range = program->CreateSelectedRange(program->GetAccountBookShortCuts().get(), nullptr);
    if (!range) return;
    ComPtr<IShortCutElement> shortcut = query<IShortCutElement>(program->SelectElement(range.get(), QString()));
    if (!shortcut) return;
    ComPtr<IAccountBookInfoElement> info = query<IAccountBookInfoElement>(shortcut->GetTarget());
    if (info && program->IsAccountBookSupported(info.get())) {
        takeBook(info.get(), info->GetCaption());
        return;
    }
    dropBook(false);
    // A target that exists but is not supported gets the unresolved text; one that gave no book
    // gets the unreachable text.
    program->MessageBox(Format(info ? kUnresolvedBookText : kUnreachableBookText, {shortcut->GetCaption()}),
                        kBookErrorCaption, MB_ICONSTOP);
}

// Checks the typed address, opens the book behind it and binds it. Each failure past the program
// check drops the bound book together with the listed user names, as those belong to a book no
// longer chosen.
void TFmLogin::AccheckIPExecute()
{
    IProgram* program = Program();
    if (!program) return;
    // The typed address is read by the address grammar and never pasted
    // into a connection text unchecked.
    const QString text = ESrvIP->text().trimmed();
    if (!IsServerTextValid(text)) {
        dropBook(true);
        program->MessageBox(Format(kInvalidAddressText, {text}), kBookErrorCaption, MB_ICONSTOP);
        // Puts the user back at the address to correct it once the message is closed.
        ESrvIP->setFocus();
        return;
    }
    const QString address = program->FormatConnectionString(text, kServerAddress);
    ComPtr<IAccountBookInfoElement> info = program->OpenAccountBookInfo(address, program->CreateProgressCallback().get());
    // This method shows no message of its own here; the emptied book box and title are what it
    // changes.
    if (!info || !program->IsAccountBookSupported(info.get())) {
        dropBook(true);
        return;
    }
    takeBook(info.get(), info->GetBookName());
    ComPtr<IProgramOption> option = program->GetOption();
    // The first address that opens becomes the default, in its formatted form; one already stored
    // is not replaced.
    if (option && option->GetDefaultUNC().isEmpty()) option->SetDefaultUNC(address);
}
