/*
 * Lets the user create or change an account: its name and password, its linked person, the store
 * rooms it is limited to and its rights per group. The edit service class at the end drives the
 * dialog: an element is loaded, the dialog runs modally in edit or new mode, and the input is then
 * saved back to an element. In between, the form's widgets, a rights set and a private work
 * account hold the input, so cancelling leaves the loaded account as it was. Pressing OK closes
 * the dialog only when the input check passes; the save itself checks nothing. The mode set before
 * the dialog runs is read again on saving, where it decides whether the password is written.
 */
#include "controls/FmZelvoAccount/FmZelvoAccount.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AuthoritySet.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "core/Format.h"
#include "core/WindowHelpers.h"
#include "interfaces/KindCatalogue.h"
#include "interfaces/Program.h"
#include "product/GoodsInterfaces.h"
#include "product/ZelvoAccount.h"
#include "product/ZelvoInterfaces.h"

namespace {

// These kind IDs in text form are the paths later given to the account book's ResolvePath, which
// finds the node to pick from.
const QString kLinkManNode = KindID(TKind::LinkMen).toString();
const QString kStoreRoomNode = KindID(TKind::StoreRooms).toString();
const QString kRequired = QStringLiteral("必录项");
const QString kInvalid = QStringLiteral("数据无效");

}  // namespace

// Builds the form in code. The rights set does not exist until LoadFromAccount makes it, so the
// methods that use it test it for null first.
TFmZelvoAccountDialog::TFmZelvoAccountDialog(QWidget* parent) : QDialog(parent), m_work(new TZelvoAccountElement)
{
    setObjectName(QStringLiteral("FmZelvoAccount"));
    setWindowTitle(QStringLiteral("账户"));
    resize(662, 453);

    auto* top = new QGridLayout;
    auto label = [this](const char* name, const char* text) {
        // The literals arrive as plain char pointers, so their Chinese text has to be decoded as
        // UTF-8 explicitly. The object name matters too: SetEditMode finds some of these labels by
        // it, as no field keeps them.
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto edit = [this](const char* name, bool password) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        if (password) e->setEchoMode(QLineEdit::Password);
        return e;
    };
    EUserName = edit("EUserName", false);
    EPassWord = edit("EPassWord", true);
    EPassWordConfim = edit("EPassWordConfim", true);
    top->addWidget(label("LUserName", "用户名"), 0, 0);
    top->addWidget(EUserName, 0, 1);
    top->addWidget(label("LPassWord", "密码"), 1, 0);
    top->addWidget(EPassWord, 1, 1);
    top->addWidget(label("LPassWordConfim", "确认密码"), 2, 0);
    top->addWidget(EPassWordConfim, 2, 1);

    auto* linkButton = new QToolButton(this);
    linkButton->setObjectName(QStringLiteral("LOrganElement"));
    linkButton->setText(QStringLiteral("使用者...  "));
    linkButton->setAutoRaise(true);
    ELinkManElement = new TElementEdit(this);
    ELinkManElement->setObjectName(QStringLiteral("ELinkManElement"));
    top->addWidget(linkButton, 0, 2);
    top->addWidget(ELinkManElement, 0, 3);
    // The button searches with an empty text, while typing in the edit passes the typed text
    // through SelectFun; both end in SelectLinkMan.
    connect(linkButton, &QToolButton::clicked, this, [this] { SelectLinkMan(QString()); });

    RSpecalStoreRoom = new QCheckBox(QStringLiteral("特定库房操作"), this);
    RSpecalStoreRoom->setObjectName(QStringLiteral("RSpecalStoreRoom"));
    NbStoreRoom = new QStackedWidget(this);
    NbStoreRoom->setObjectName(QStringLiteral("NbStoreRoom"));
    auto* all = new QLabel(QStringLiteral("默认为所有库房范围"), NbStoreRoom);
    all->setObjectName(QStringLiteral("PAll"));
    auto* special = new QWidget(NbStoreRoom);
    special->setObjectName(QStringLiteral("PSpecal"));
    auto* specialLayout = new QHBoxLayout(special);
    specialLayout->setContentsMargins(0, 0, 0, 0);
    auto* addRoom = new QToolButton(special);
    addRoom->setObjectName(QStringLiteral("AcAddStoreRoom"));
    addRoom->setText(QStringLiteral("库房+"));
    addRoom->setAutoRaise(true);
    EStoreRoomList = new TElmentListEdit(special);
    EStoreRoomList->setObjectName(QStringLiteral("EStoreRoomList"));
    specialLayout->addWidget(addRoom);
    specialLayout->addWidget(EStoreRoomList, 1);
    // The order of these two calls fixes the page numbers: 0 is the text for all store rooms, 1 is
    // the list of chosen rooms. The toggled handler and LoadFromAccount rely on it.
    NbStoreRoom->addWidget(all);
    NbStoreRoom->addWidget(special);
    top->addWidget(RSpecalStoreRoom, 1, 2);
    top->addWidget(NbStoreRoom, 1, 3, 2, 1);
    connect(addRoom, &QToolButton::clicked, this, &TFmZelvoAccountDialog::AddStoreRooms);
    connect(RSpecalStoreRoom, &QCheckBox::toggled, this, [this](bool on) { NbStoreRoom->setCurrentIndex(on ? 1 : 0); });

    auto* templates = new QHBoxLayout;
    auto* ask = label("StaticText4", "想授予该用户何种管理权限");
    ComboBoxEx1 = new QComboBox(this);
    ComboBoxEx1->setObjectName(QStringLiteral("ComboBoxEx1"));
    // The leading spaces indent these entries in the list; ApplyTemplate trims them before
    // comparing an entry with the rights' group names.
    ComboBoxEx1->addItems({QStringLiteral("超级管理员"), QStringLiteral("    物流管理"), QStringLiteral("    销售管理"),
                           QStringLiteral("自定义权限")});
    ComboBoxEx1->setCurrentIndex(3);
    templates->addWidget(ask);
    templates->addWidget(ComboBoxEx1);
    templates->addStretch();
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // preselecting entry 3 above changes no rights.
    connect(ComboBoxEx1, &QComboBox::activated, this, [this](int index) {
        ApplyTemplate(index);
        DrawGrid1->viewport()->update();
    });

    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    DrawGrid1 = new TAdvDrawGrid(pages);
    DrawGrid1->setObjectName(QStringLiteral("DrawGrid1"));
    pages->addTab(DrawGrid1, QStringLiteral("功能列表"));

    cbContinue = new QCheckBox(QStringLiteral("保存后,继续新增账户"), this);
    cbContinue->setObjectName(QStringLiteral("cbContinue"));
    BtOK = new QPushButton(QStringLiteral("确定"), this);
    BtOK->setObjectName(QStringLiteral("BtOK"));
    BtOK->setDefault(true);
    BtCancel = new QPushButton(QStringLiteral("取消"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    connect(BtOK, &QPushButton::clicked, this, [this] {
        if (CheckInput()) accept();
    });
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbContinue);
    buttons->addStretch();
    buttons->addWidget(BtOK);
    buttons->addWidget(BtCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(templates);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    KeepPlaceBetweenShows(this);
    // Has to come last: it looks up the name and password widgets by object name and uses
    // cbContinue and BtOK, which must exist by now.
    SetEditMode(false);
}

// The rights set and the work account let go of the account book here, even if something else
// still holds a reference to them.
TFmZelvoAccountDialog::~TFmZelvoAccountDialog()
{
    if (m_rights) m_rights->SetAccountBook(nullptr);
    if (m_work) m_work->SetAccountBook(nullptr);
}

// Switches between changing an existing account (true) and adding one (false). In edit mode name
// and password are locked and the box for going on with another new account is hidden, which run()
// later reads through isHidden.
void TFmZelvoAccountDialog::SetEditMode(bool edit)
{
    m_editMode = edit;
    for (const char* name : {"EUserName", "LUserName", "EPassWord", "EPassWordConfim", "LPassWord", "LPassWordConfim"})
        if (QWidget* w = findChild<QWidget*>(QLatin1String(name))) w->setEnabled(!edit);
    cbContinue->setVisible(!edit);
    BtOK->setText(edit ? QStringLiteral("修改") : QStringLiteral("确定"));
}

// Fills the form from the account and copies the account into m_work. It can be called again for
// another account on the same dialog, so earlier contents are cleared or replaced first.
void TFmZelvoAccountDialog::LoadFromAccount(TZelvoAccountElement& account)
{
    EUserName->setText(account.GetUserName());
    EPassWord->clear();
    EPassWordConfim->clear();
    // The rights set of an earlier load is detached from its book before its reference is
    // replaced.
    if (m_rights) m_rights->SetAccountBook(nullptr);
    // The grid shows this separate set, built from the account's rights XML. Changes to it reach
    // an account when SaveToAccount reads the XML back.
    m_rights = new TAuthoritySet;
    m_rights->SetAccountBook(account.GetAccountBook().get());
    m_rights->SetXml(account.AuthorityXML());
    // The widths are the least each column gets: a right's caption wider
    // than its column in the desktop's font widens it rather than being cut.
    DrawGrid1->MinColumnWidths = {96, 73, 65, 70, 69, 69, 79};
    DrawGrid1->SetRowSet(static_cast<IRowSet*>(m_rights.get()));

    // Cleared first, so that an account without a linked person, or one whose person the book does
    // not find, shows an empty field instead of the previous account's person.
    ELinkManElement->Clear();
    ComPtr<IZelvoAccountBookElement> zbook = query<IZelvoAccountBookElement>(account.GetAccountBook());
    if (!account.GetLinkManIID().isNull() && zbook)
        if (ComPtr<ILinkManElement> man = zbook->GetLinkMan(account.GetLinkManIID())) ELinkManElement->SetElement(man.get());
    // Answers whatever the field holds after the selection. When nothing was picked, SelectLinkMan
    // leaves the field alone and the earlier person is answered.
    ELinkManElement->SelectFun = [this](const QString& text) -> ComPtr<IInterface> {
        SelectLinkMan(text);
        return ComPtr<IInterface>(ELinkManElement->Element().get());
    };

    RSpecalStoreRoom->setChecked(account.IsRestricted());
    if (account.IsRestricted()) {
        EStoreRoomList->ClearElements();
        if (ComPtr<IInterfaceList> rooms = account.GetStoreRooms()) EStoreRoomList->AddElements(rooms.get());
    }
    // Set explicitly because toggled is not emitted when setChecked leaves the box as it was.
    NbStoreRoom->setCurrentIndex(RSpecalStoreRoom->isChecked() ? 1 : 0);
    // SelectLinkMan, AddStoreRooms and the user name check work on this copy, so they need a load
    // to have happened before.
    account.CopyTo(*m_work);
}

// Points the user to the field that failed the check. The three values are stored before anything
// is shown, so they are also set when there is no program object; the focus then moves to the
// control instead.
void TFmZelvoAccountDialog::balloon(QWidget* control, const QString& title, const QString& text)
{
    BalloonControl = control;
    BalloonTitle = title;
    BalloonText = text;
    if (IProgram* p = Program()) p->ShowBalloon(control, title, text);
    else control->setFocus();
}

// Stops at the first failed test, so one message appears at a time. After a pass BalloonControl is
// null, while title and text keep the values of the last message.
bool TFmZelvoAccountDialog::CheckInput()
{
    BalloonControl = nullptr;
    const QString name = EUserName->text();
    if (name.isEmpty()) {
        // With the field name put in, the message reads "[用户名]不能为空。".
        balloon(EUserName, kRequired, Format(QStringLiteral("[%s]不能为空。"), {QStringLiteral("用户名")}));
        return false;
    }
    if (m_work->IsUserNameTaken(name)) {
        balloon(EUserName, kInvalid, Format(QStringLiteral("[%s]不能为重复。"), {QStringLiteral("用户名")}));
        return false;
    }
    // A mistyped password would lock the new user out: both fields must agree.
    if (!m_editMode && EPassWord->text() != EPassWordConfim->text()) {
        balloon(EPassWordConfim, kInvalid, QStringLiteral("[确认密码]与[密码]不一致。"));
        return false;
    }
    // A restriction to chosen rooms needs at least one room; with the box unticked the list is not
    // looked at.
    if (RSpecalStoreRoom->isChecked() && !EStoreRoomList->HasElements()) {
        balloon(EStoreRoomList, kRequired, Format(QStringLiteral("[%s]不能为空。"), {QStringLiteral("库房")}));
        return false;
    }
    return true;
}

// Writes the form into m_work first and copies that to the target in one go at the end. Call it
// after CheckInput has passed, and while m_editMode still has the value the dialog ran with.
void TFmZelvoAccountDialog::SaveToAccount(TZelvoAccountElement& account)
{
    m_work->SetUserName(EUserName->text());
    // An existing account's password is changed by its own commands only.
    if (!m_editMode) m_work->SetPassword(EPassWord->text());
    // The nickname is the linked person's text as shown in the field, or the user name when no
    // person is chosen.
    m_work->SetNickName(ELinkManElement->HasElement() ? ELinkManElement->text() : EUserName->text());
    if (m_rights) m_work->SetAuthorityXML(m_rights->GetXml());
    QList<TGUID> rooms;
    // Entries that offer no unique ID are skipped. With the box unticked the range is stored as
    // unrestricted with an empty list, even if rooms are still listed on the hidden page.
    if (RSpecalStoreRoom->isChecked() && EStoreRoomList->Elements)
        for (int i = 0; i < EStoreRoomList->Elements->Count(); ++i)
            if (ComPtr<IUniqueObject> u = query<IUniqueObject>(EStoreRoomList->Elements->Get(i))) rooms << u->GetID();
    m_work->SetStoreRoomRange(RSpecalStoreRoom->isChecked(), rooms);
    m_work->SetLinkManIID(ELinkManElement->GetElementID());
    m_work->CopyTo(account);
}

// Sets the masks of the rights groups from the chosen template, overwriting what was ticked by
// hand. It changes the rights set on display, not the account.
void TFmZelvoAccountDialog::ApplyTemplate(int index)
{
    if (!m_rights || index < 0 || index > 5) return;
    const QString chosen = ComboBoxEx1->itemText(index).trimmed();
    ComPtr<IInterfaceList> groups = m_rights->GetItems();
    for (int i = 0; groups && i < groups->Count(); ++i) {
        ComPtr<IAuthorityELement> g = query<IAuthorityELement>(groups->Get(i));
        if (!g) continue;
        // One bit for each right of the group: three rights give (1 << 3) - 1 = 7, and a group
        // without rights gives 0. Shifting in 64 bits keeps 31 rights correct, where 1 << 31 would
        // overflow an int before the subtraction.
        const int full = int((quint64(1) << g->GetRightNames().size()) - 1);
        // Entry 0 gives full rights in each group, whatever its name.
        if (index == 0) g->SetMask(full);
        else g->SetMask(g->GetGroupName() == QLatin1String("公用") || g->GetGroupName() == chosen ? full : 0);
    }
    DrawGrid1->RowsChanged();
}

// Lets the user pick the linked person from the book's node, starting with the given text. Without
// a book, program object or node, or when the answer is no ILinkManElement, the field stays
// unchanged.
void TFmZelvoAccountDialog::SelectLinkMan(const QString& text)
{
    ComPtr<ISqlAccountBookElement> book = m_work->GetAccountBook();
    IProgram* p = Program();
    if (!book || !p) return;
    ComPtr<IInterface> node = book->ResolvePath(kLinkManNode);
    if (!node) return;
    if (ComPtr<ILinkManElement> man = query<ILinkManElement>(p->SelectElement(node.get(), text)))
        ELinkManElement->SetElement(man.get());
}

// Adds the picked rooms to those already listed; a cancelled selection leaves the list as it is.
void TFmZelvoAccountDialog::AddStoreRooms()
{
    ComPtr<ISqlAccountBookElement> book = m_work->GetAccountBook();
    IProgram* p = Program();
    if (!book || !p) return;
    ComPtr<IInterface> node = book->ResolvePath(kStoreRoomNode);
    if (!node) return;
    ComPtr<IInterfaceList> picked = p->SelectElements(node.get(), QString());
    if (!picked) return;
    EStoreRoomList->AddElements(picked.get());
}

// ---------------------------------------------------------------------------

TFmZelvoAccount::TFmZelvoAccount() : m_dialog(new TFmZelvoAccountDialog) {}
TFmZelvoAccount::~TFmZelvoAccount() = default;

// Loads the element into the dialog before EditModal or NewModal is called; an element that is not
// a TZelvoAccountElement is refused with E_FAIL.
HRESULT TFmZelvoAccount::SetEditElement(IInterface* element)
{
    // The queried reference ends with this statement, so the raw pointer relies on the caller
    // keeping the element alive during the call.
    auto* account = dynamic_cast<TZelvoAccountElement*>(query<IAccountElement>(element).get());
    if (!account) return E_FAIL;
    // A null ID marks an account not stored yet. It is cleared before the load, so that the form
    // shows the cleared values.
    if (account->GetID().isNull())
        if (ComPtr<IADvEdit> edit = query<IADvEdit>(element)) edit->Clear();
    m_dialog->LoadFromAccount(*account);
    return S_OK;
}

// Meant for after a modal run that answered kEditUISaved. The target need not be the element that
// was loaded, since the data comes from the dialog.
HRESULT TFmZelvoAccount::SaveToElement(IInterface* element)
{
    auto* account = dynamic_cast<TZelvoAccountElement*>(query<IAccountElement>(element).get());
    if (!account) return E_FAIL;
    m_dialog->SaveToAccount(*account);
    return S_OK;
}

// Answers 0 when the dialog was cancelled, otherwise kEditUISaved, combined with kEditUIGoOn when
// the user wants to add another account.
int TFmZelvoAccount::run()
{
    // At least as wide as the rights' captions need, and within the screen.
    FitWindowToScreen(m_dialog.get(), m_dialog->size().expandedTo(m_dialog->sizeHint()));
    if (m_dialog->exec() != QDialog::Accepted) return 0;
    // The dialog is already closed here, so isVisible would be false in both modes. isHidden tells
    // whether SetEditMode hid the box itself, which keeps a tick left from an earlier new account
    // from counting in edit mode.
    return kEditUISaved | (!m_dialog->cbContinue->isHidden() && m_dialog->cbContinue->isChecked() ? kEditUIGoOn : 0);
}

int TFmZelvoAccount::EditModal()
{
    m_dialog->SetEditMode(true);
    return run();
}

int TFmZelvoAccount::NewModal()
{
    m_dialog->SetEditMode(false);
    return run();
}
