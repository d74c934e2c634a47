/*
 * Drives the operations on a user account (disable, enable, edit, save, delete, password change
 * and reset) and checks the return value, the message shown and the row left in the Audit table.
 * One account acts as the logged-in user and supplies the rights, while a second, stored one is
 * operated on. Message boxes and password dialogs are answered from scripts, so nothing waits for
 * a person. Tests reach an operation either through the capability interface the account hands
 * out, or directly through SqlOp(), which also reaches operations the account does not currently
 * offer.
 */
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

#include "app/AuthoritySet.h"
#include "core/Format.h"
#include "core/MD5.h"
#include "data/TestBook.h"
#include "framework/dialogs/FmChangePass.h"
#include "platform/MsgBox.h"
#include "product/ZelvoAccount.h"
#include "product/ZelvoAccountBook.h"
#include "product/ZelvoProgam.h"

namespace ZelvoAccountOpTestFile {

namespace {

// %1 takes the word for the refused operation. The name in the text is that of the logged-in user,
// not of the account operated on.
const QString kNoRight = QStringLiteral("用户 operator 没有权限进行 %1 操作,操作取消!\r\n\r\n请联系管理员调整权限或以其他用户登陆。");

// A book with the "用户账户" right group whose logged-in user the test sets.
class TRightsBook : public TZelvoAccountBookElement {
public:
    ZELVO_CLASS(TRightsBook)
    HRESULT CreateAuthorityElements(TAuthorityElements& elements) override
    {
        // A right's place in this list is its bit in the mask: 0 browse, 1 new, 2 change rights, 3
        // change password, 4 delete. A mask of 31 therefore grants all five, and 1 << 4 only the
        // deletion.
        elements.clear();
        elements << ComPtr<IAuthorityELement>(new TAuthorityElement(
            kZelvoAccountRightsIID, QStringLiteral("用户账户"), QStringLiteral("权限管理"),
            {QStringLiteral("查阅"), QStringLiteral("新增"), QStringLiteral("修改权限(停启用)"), QStringLiteral("修改密码"),
             QStringLiteral("删除")}));
        return 0;
    }
    // Replaces the log-in: a test names the current user by setting the field, and null means
    // nobody is logged in.
    ComPtr<IAccountElement> GetCurrentUser() override { return current; }
    ComPtr<IAccountElement> current;
};

// Answers the password dialogs without showing them: each answer fills the
// dialog and presses OK, or cancels (nullopt). Counts the dialogs.
struct PassAnswer {
    // Used only by the dialog that asks for the old password.
    QString oldPassword;
    QString newPassword;
};
class PassDialogs {
public:
    // Answers are used up from the front, one per dialog. A dialog beyond the end of the script
    // counts as cancelled, so an unexpected one cannot hang the test, but it still raises the
    // count.
    explicit PassDialogs(QList<std::optional<PassAnswer>> script) : m_script(std::move(script))
    {
        // The runner is a global hook that captures this object, so it must be put back before the
        // object dies; the destructor does so with the runner saved here.
        m_previous = SetPassDialogRunner([this](TFmPassDialog& dialog) {
            ++shown;
            const std::optional<PassAnswer> a = m_script.isEmpty() ? std::nullopt : m_script.takeFirst();
            if (!a) return int(QDialog::Rejected);
            // Of the password dialogs, only this one has an old password and a policy level. For
            // another kind policyLevel keeps its -1.
            if (auto* change = qobject_cast<TFmChangePass*>(&dialog)) {
                change->EOldPass->setText(a->oldPassword);
                policyLevel = change->PolicyLevel();
            }
            dialog.EPassWrd->setText(a->newPassword);
            dialog.ERptPassWrd->setText(a->newPassword);
            // Pressing the real button runs the dialog's own OK handling, so the result is the
            // dialog's decision and not one made up here.
            dialog.BtOk->click();
            return dialog.result();
        });
    }
    ~PassDialogs() { SetPassDialogRunner(m_previous); }
    int shown = 0;
    int policyLevel = -1;

private:
    QList<std::optional<PassAnswer>> m_script;
    TPassDialogRunner m_previous;
};

// Two accounts with different roles: user exists only in memory and supplies the rights, clerk is
// a stored row loaded into an object. Each test starts with all rights granted and the clerk
// enabled with the password "old1".
class AccountOps : public TestBook {
protected:
    void SetUp() override
    {
        TestBook::SetUp();
        if (HasFatalFailure()) return;
        // Messages without a caption of their own show this name, which the edit test expects.
        // TearDown clears it again because it is global to the process.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Zelvo"));
        program = NewProgram<TZelvoProgam>();
        scoped = std::make_unique<TScopedProgram>(program.get());
        book = new TRightsBook;
        book->AttachDataConn(conn.get());
        user = new TZelvoAccountElement;
        user->SetUserName(QStringLiteral("operator"));
        user->SetAccountBook(book.get());
        book->current = user.get();
        grant(31);
        // The row has to be stored before the object is made, since account() loads it and expects
        // to find it.
        clerkID = TGUID::create();
        addRow(clerkID, QStringLiteral("clerk"), 0);
        clerk = account(clerkID);
    }
    void TearDown() override
    {
        // The book and its user hold each other.
        if (book) book->current = nullptr;
        // Either may be null when SetUp stopped early. An account that a test creates itself is
        // unbound by that test in the same way.
        for (auto* a : {user.get(), clerk.get()})
            if (a) a->SetAccountBook(nullptr);
        if (program) program->EndRun();
        scoped.reset();
        QGuiApplication::setApplicationDisplayName(QString());
    }

    // The logged-in user's rights in the "用户账户" group.
    void grant(int mask) { query<IAuthorityELement>(user->GetAuthorityElements()->Get(0))->SetMask(mask); }
    void addRow(const TGUID& id, const QString& name, int status)
    {
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into Audit(IID,UserName,NikeName,MD5PassWrd,Status) "
                                                      "values (%s,%s,%s,%s,%d);"),
                                       {conn->GuidToSQL(id), conn->StrToSQL(name), conn->StrToSQL(QString()),
                                        conn->StrToSQL(MD5Hex(QStringLiteral("old1"))), status})),
                  S_OK);
    }
    ComPtr<TZelvoAccountElement> account(const TGUID& id)
    {
        ComPtr<TZelvoAccountElement> a(new TZelvoAccountElement);
        a->SetID(id);
        a->SetAccountBook(book.get());
        EXPECT_EQ(a->Load(), 0);
        return a;
    }
    // Reads the table and not the object, so a test sees what was really stored. A null ID means
    // the clerk: passing the ID of an account not saved yet would silently read the clerk's row.
    QString field(const QString& column, const TGUID& id = {})
    {
        return VarToStr(conn->QueryValue(QStringLiteral("select ") + column + QStringLiteral(" from Audit where IID=") +
                                         conn->GuidToSQL(id.isNull() ? clerkID : id)));
    }
    // The capabilities the account hands out, by name.
    QStringList capabilities(IInterface* a)
    {
        // The names are added in a fixed order, and expected lists are compared in that same
        // order.
        QStringList r;
        if (Supports<IEditable>(a)) r << QStringLiteral("edit");
        if (Supports<IResetPassAble>(a)) r << QStringLiteral("reset");
        if (Supports<IHideAble>(a)) r << QStringLiteral("disable");
        if (Supports<IDisHideAble>(a)) r << QStringLiteral("enable");
        if (Supports<IDelAble>(a)) r << QStringLiteral("delete");
        // No expected list in the capability test names this one, so an account that handed it out
        // there would fail the comparison.
        if (Supports<IChangePassAble>(a)) r << QStringLiteral("change");
        return r;
    }

    ComPtr<TZelvoProgam> program;
    std::unique_ptr<TScopedProgram> scoped;
    ComPtr<TRightsBook> book;
    ComPtr<TZelvoAccountElement> user;
    TGUID clerkID;
    ComPtr<TZelvoAccountElement> clerk;
};

}  // namespace

TEST_F(AccountOps, CapabilitiesFollowTheStatusAndTheLoggedInUsersRights)
{
    struct Case {
        const char* name;
        int status;
        int mask;  // of the logged-in user; -1: nobody logged in
        bool builtIn;
        QStringList expected;
    };
    const QStringList none;
    // The status decides first: 0 is enabled, -1 disabled, -2 deleted, and a deleted account
    // offers none of these whatever the mask. Then bit 2 brings edit, reset and disable or enable,
    // and bit 4 brings delete. The built-in account loses only disable.
    const Case cases[] = {
        {"enabled, all rights", 0, 31, false, {"edit", "reset", "disable", "delete"}},
        {"disabled, all rights", -1, 31, false, {"enable", "delete"}},
        {"built-in account", 0, 31, true, {"edit", "reset", "delete"}},
        {"deleted", -2, 31, false, none},
        {"rights only", 0, 1 << 2, false, {"edit", "reset", "disable"}},
        {"delete right only", -1, 1 << 4, false, {"delete"}},
        {"browse, new and password rights", 0, 0b1011, false, none},
        {"nobody logged in", 0, -1, false, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The book's built-in Administrator has the built-in ID.
        const TGUID id = c.builtIn ? kZelvoBuiltInAccountIID : clerkID;
        ComPtr<TZelvoAccountElement> a = account(id);
        // Set after loading, which would otherwise bring back the stored 0. Only the object
        // changes; the row keeps its status.
        a->SetStatus(c.status);
        book->current = c.mask < 0 ? nullptr : user.get();
        // The -1 for nobody logged in is no valid mask, so it becomes 0. The user object gets it
        // even though the book does not point to it then.
        grant(std::max(c.mask, 0));
        EXPECT_EQ(capabilities(static_cast<IAccountElement*>(a.get())), c.expected);
        // Synchronizing depends on neither status nor rights: it is offered in every case, also
        // with nobody logged in.
        EXPECT_TRUE(Supports<ISynchronizationAble>(static_cast<IAccountElement*>(a.get())));
        a->SetAccountBook(nullptr);
    }
}

TEST_F(AccountOps, DisableAndEnableAskFirstAndWriteTheStatus)
{
    ComPtr<IHideAble> hide = query<IHideAble>(static_cast<IAccountElement*>(clerk.get()));
    ASSERT_TRUE(hide);
    {
        // Each step has its own scripted boxes, so the count starts at zero and the last box
        // belongs to that step. Cancelling returns 1 and leaves the row as it was.
        plat::ScriptedMessageBoxes boxes({IDCANCEL});
        EXPECT_EQ(hide->Hide(), 1);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("确实要停用该账户clerk吗!"));
        EXPECT_EQ(boxes.last().caption, QStringLiteral("确认停用"));
        EXPECT_EQ(boxes.last().flags, 33);
        EXPECT_EQ(field(QStringLiteral("Status")), QStringLiteral("0"));
    }
    {
        plat::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_EQ(hide->Hide(), 0);
        EXPECT_EQ(field(QStringLiteral("Status")), QStringLiteral("-1"));
        EXPECT_EQ(clerk->GetStatus(), -1);
    }
    // Can be asked for only now: an enabled account does not hand out this capability, and the
    // step above has just disabled the clerk.
    ComPtr<IDisHideAble> enable = query<IDisHideAble>(static_cast<IAccountElement*>(clerk.get()));
    ASSERT_TRUE(enable);
    {
        plat::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_EQ(enable->DisHide(), 0);
        EXPECT_EQ(boxes.last().text, QStringLiteral("确实要启用该账户clerk吗!"));
        EXPECT_EQ(boxes.last().flags, 33);
        EXPECT_EQ(field(QStringLiteral("Status")), QStringLiteral("0"));
        EXPECT_EQ(clerk->GetStatus(), 0);
    }
}

// A status another user changed meanwhile: the statement changes no row,
// which must not count as done.
TEST_F(AccountOps, ADisableThatChangesNoRowIsRefused)
{
    // Changes the row behind the object's back. The clerk object still holds 0, so the operation
    // goes on to ask and to write, and only the number of changed rows shows the conflict.
    ASSERT_EQ(conn->Execute(QStringLiteral("update Audit set Status=-1 where UserName='clerk'")), S_OK);
    plat::ScriptedMessageBoxes boxes({IDOK});
    EXPECT_EQ(clerk->SqlOp()->Hide(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("该单据已被其它操作员更改\r\n操作已被中止!"));
    // The refused operation leaves the object at its old status, although the row now says -1.
    EXPECT_EQ(clerk->GetStatus(), 0);
}

// The right is asked again when the operation runs: a capability taken
// while the user held the right refuses once the right is gone.
TEST_F(AccountOps, EveryOperationAsksTheRightAgain)
{
    ComPtr<IAccountElement> a(clerk.get());
    // All four must be taken while the mask is still 31; after grant(0) the account would not hand
    // them out.
    ComPtr<IHideAble> hide = query<IHideAble>(a);
    ComPtr<IEditable> edit = query<IEditable>(a);
    ComPtr<IResetPassAble> reset = query<IResetPassAble>(a);
    ComPtr<IDelAble> del = query<IDelAble>(a);
    ASSERT_TRUE(hide && edit && reset && del);
    grant(0);
    // This answer would make a password change succeed, so the zero dialogs counted below show
    // that the refusal comes before any dialog opens.
    PassDialogs dialogs({PassAnswer{QStringLiteral("old1"), QStringLiteral("new1")}});
    struct Case {
        const char* word;
        std::function<int()> run;
    };
    // The last three go through SqlOp() because the enabled clerk offers no capability for them.
    // Enabling is refused for the missing right and not for the status, so the right is checked
    // first. Saving a stored account is refused as an edit, whereas a new one is refused under
    // another word.
    const Case cases[] = {
        {"停用", [&] { return hide->Hide(); }},
        {"编辑", [&] { return edit->Edit(); }},
        {"重置密码", [&] { return reset->ResetPassword(); }},
        {"删除", [&] { return del->Delete(false); }},
        {"修改密码", [&] { return clerk->SqlOp()->ChangePassword(); }},
        {"启用", [&] { return clerk->SqlOp()->DisHide(); }},
        {"编辑", [&] { return clerk->SqlOp()->Save(); }},
    };
    for (const Case& c : cases) {
        // The script would confirm any question. The single box must be the refusal itself, so no
        // confirmation was asked before or after it.
        plat::ScriptedMessageBoxes boxes({IDOK, IDYES});
        EXPECT_EQ(c.run(), 1) << c.word;
        ASSERT_EQ(boxes.count(), 1) << c.word;
        EXPECT_EQ(boxes.last().text, kNoRight.arg(QString::fromUtf8(c.word)));
    }
    EXPECT_EQ(dialogs.shown, 0);
    EXPECT_EQ(field(QStringLiteral("Status")), QStringLiteral("0"));
    EXPECT_EQ(field(QStringLiteral("MD5PassWrd")), MD5Hex(QStringLiteral("old1")));
}

TEST_F(AccountOps, AnAccountIsNeverDeleted)
{
    QString reason;
    // The reason is the account's name followed by the in-use text; the deletion below puts it
    // into its own message after the name.
    EXPECT_FALSE(clerk->SqlOp()->CanDelete(reason));
    EXPECT_EQ(reason, QStringLiteral("clerk已被该系统使用"));
    {
        plat::ScriptedMessageBoxes boxes({IDYES});
        EXPECT_EQ(clerk->SqlOp()->Delete(false), 1);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("无法删除clerk:clerk已被该系统使用\r\n\r\n请检查是否可删除"));
        EXPECT_EQ(boxes.last().caption, QStringLiteral("删除帐户提示"));
        EXPECT_EQ(boxes.last().flags, 16);
    }
    // With true the deletion is refused just the same but without a message, so only the return
    // value tells the caller.
    plat::ScriptedMessageBoxes boxes;
    EXPECT_EQ(clerk->SqlOp()->Delete(true), 1);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(field(QStringLiteral("UserName")), QStringLiteral("clerk"));
    EXPECT_EQ(clerk->GetStatus(), 0);
}

TEST_F(AccountOps, AnAccountThatCannotBeEditedSaysWhy)
{
    struct Case {
        int status;
        QString text;
    };
    // Deleted and disabled have their own texts, the second telling the user to enable the account
    // first. The 3 stands for any other status and gets the general text.
    const Case cases[] = {
        {-2, QStringLiteral("用户帐户 clerk 已经删除,不能编辑")},
        {-1, QStringLiteral("用户帐户 clerk 已经停用,不能编辑,请先启用后才能修改权限")},
        {3, QStringLiteral("用户帐户 clerk 不能编辑")},
    };
    for (const Case& c : cases) {
        clerk->SetStatus(c.status);
        plat::ScriptedMessageBoxes boxes;
        // A status that forbids editing gives E_FAIL, while a missing right gives 1.
        EXPECT_EQ(clerk->SqlOp()->Edit(), E_FAIL);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, c.text);
        EXPECT_EQ(boxes.last().caption, QStringLiteral("Zelvo"));
        EXPECT_EQ(boxes.last().flags, 48);
    }
    // An editable account without its form saves nothing.
    clerk->SetStatus(0);
    plat::ScriptedMessageBoxes boxes;
    EXPECT_EQ(clerk->SqlOp()->Edit(), E_FAIL);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(AccountOps, PasswordChangeComparesTheOldDigestAndReportsTheOutcome)
{
    struct Case {
        const char* name;
        std::optional<PassAnswer> answer;
        int result;
        QString message;  // empty: none
        QString digest;   // stored afterwards
    };
    // The cases share one row, so their order matters: the successful change comes last because it
    // replaces the digest of "old1" that the others expect. The password in capitals must fail, as
    // the comparison respects case. Cancelling returns 0 like success, so only the missing message
    // and the unchanged digest tell them apart.
    const Case cases[] = {
        {"cancelled", std::nullopt, 0, QString(), MD5Hex(QStringLiteral("old1"))},
        {"wrong old password", PassAnswer{QStringLiteral("OLD1"), QStringLiteral("new1")}, 1,
         QStringLiteral("原有密码错误,密码修改操作取消"), MD5Hex(QStringLiteral("old1"))},
        {"changed", PassAnswer{QStringLiteral("old1"), QStringLiteral("new1")}, 0, QStringLiteral("密码修改成功"),
         MD5Hex(QStringLiteral("new1"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PassDialogs dialogs({c.answer});
        plat::ScriptedMessageBoxes boxes;
        EXPECT_EQ(clerk->SqlOp()->ChangePassword(), c.result);
        // One dialog also after a wrong old password: the operation ends there and does not ask
        // again.
        EXPECT_EQ(dialogs.shown, 1);
        if (c.message.isEmpty()) {
            EXPECT_EQ(boxes.count(), 0);
        } else {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().text, c.message);
            EXPECT_EQ(boxes.last().caption, QStringLiteral("修改密码"));
            EXPECT_EQ(boxes.last().flags, c.result == 0 ? 64 : 48);
        }
        EXPECT_EQ(field(QStringLiteral("MD5PassWrd")), c.digest);
    }
    // The fixture's insert leaves this column out, so a value here was written by the successful
    // change.
    EXPECT_FALSE(field(QStringLiteral("LastChangePassTIme")).isEmpty());
}

TEST_F(AccountOps, PasswordResetStoresTheNewDigest)
{
    {
        PassDialogs dialogs({std::nullopt});
        plat::ScriptedMessageBoxes boxes;
        EXPECT_EQ(clerk->SqlOp()->ResetPassword(), 0);
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(field(QStringLiteral("MD5PassWrd")), MD5Hex(QStringLiteral("old1")));
    }
    {
        // The old password is left empty and the reset still succeeds, so it is not compared. The
        // new one is not plain ASCII, to check that the stored digest matches the one made from
        // the same text here.
        PassDialogs dialogs({PassAnswer{QString(), QStringLiteral("新密码")}});
        plat::ScriptedMessageBoxes boxes;
        EXPECT_EQ(clerk->SqlOp()->ResetPassword(), 0);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("密码修改成功"));
        EXPECT_EQ(boxes.last().flags, 64);
        EXPECT_EQ(field(QStringLiteral("MD5PassWrd")), MD5Hex(QStringLiteral("新密码")));
    }
    // The row is gone: nothing changed, nothing reported.
    ASSERT_EQ(conn->Execute(QStringLiteral("delete from Audit where UserName='clerk';")), S_OK);
    PassDialogs dialogs({PassAnswer{QString(), QStringLiteral("x")}});
    plat::ScriptedMessageBoxes boxes;
    // A lost row gives 1 without a message, unlike a refused disable, which tells the user about
    // the conflict.
    EXPECT_EQ(clerk->SqlOp()->ResetPassword(), 1);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(AccountOps, TheOwnPasswordChangeAsksAtPolicyLevelOne)
{
    PassDialogs dialogs({PassAnswer{QStringLiteral("old1"), QStringLiteral("new1")}});
    plat::ScriptedMessageBoxes boxes;
    EXPECT_EQ(clerk->ShowChangePassword(), 0);
    // The level starts at -1 and is set only by the dialog that asks for the old password, so the
    // 1 also proves that this dialog was the one shown.
    EXPECT_EQ(dialogs.policyLevel, 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("密码修改成功"));
    EXPECT_EQ(field(QStringLiteral("MD5PassWrd")), MD5Hex(QStringLiteral("new1")));
}

TEST_F(AccountOps, SaveInsertsANewAccountAndUpdatesAStoredOne)
{
    // No ID is set, which makes this a new account: saving it asks for the right to add and not
    // for the right to edit.
    ComPtr<TZelvoAccountElement> fresh(new TZelvoAccountElement);
    fresh->SetAccountBook(book.get());
    fresh->SetUserName(QStringLiteral("王五"));
    fresh->SetPassword(QStringLiteral("pw'1"));
    grant(1 << 2);  // no right to add accounts
    {
        plat::ScriptedMessageBoxes boxes;
        EXPECT_EQ(fresh->SqlOp()->Save(), 1);
        EXPECT_EQ(boxes.last().text, kNoRight.arg(QStringLiteral("新建")));
        // The refused save must not leave an ID behind, or the next one would treat the account as
        // stored and ask for the edit right.
        EXPECT_TRUE(fresh->GetID().isNull());
    }
    // Adding needs this bit alone; the right to edit is gone at this point.
    grant(1 << 1);
    ASSERT_EQ(fresh->SqlOp()->Save(), 0);
    // Has to hold before the reads below, because field() takes a null ID for the clerk.
    ASSERT_FALSE(fresh->GetID().isNull());
    EXPECT_EQ(field(QStringLiteral("UserName"), fresh->GetID()), QStringLiteral("王五"));
    // No nickname was given, so the user name is stored in its place.
    EXPECT_EQ(field(QStringLiteral("NikeName"), fresh->GetID()), QStringLiteral("王五"));
    EXPECT_EQ(field(QStringLiteral("MD5PassWrd"), fresh->GetID()), MD5Hex(QStringLiteral("pw'1")));

    // The same name again is refused by the book.
    ComPtr<TZelvoAccountElement> twin(new TZelvoAccountElement);
    twin->SetAccountBook(book.get());
    twin->SetUserName(QStringLiteral("王五"));
    // The right to add is still granted, so the refusal comes from the duplicate name and has its
    // own result, E_FAIL instead of 1.
    EXPECT_EQ(twin->SqlOp()->Save(), E_FAIL);

    grant(1 << 2);
    clerk->SetNickName(QStringLiteral("小李"));
    ASSERT_EQ(clerk->SqlOp()->Save(), 0);
    EXPECT_EQ(field(QStringLiteral("NikeName")), QStringLiteral("小李"));
    // Deleted meanwhile: stored anew.
    ASSERT_EQ(conn->Execute(QStringLiteral("delete from Audit where UserName='clerk';")), S_OK);
    // The object still has its ID, so this asks for the edit right, the only one granted now,
    // although it ends in an insert. The row returns under the same ID, which is how the next read
    // finds it.
    ASSERT_EQ(clerk->SqlOp()->Save(), 0);
    EXPECT_EQ(field(QStringLiteral("UserName")), QStringLiteral("clerk"));
    for (auto* a : {fresh.get(), twin.get()}) a->SetAccountBook(nullptr);
}

TEST_F(AccountOps, AMissingRowStillMarksTheAccountLoaded)
{
    ComPtr<TZelvoAccountElement> ghost(new TZelvoAccountElement);
    ghost->SetID(TGUID::create());
    ghost->SetAccountBook(book.get());
    ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(static_cast<IAccountElement*>(ghost.get()));
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->IsSynchronized(), 0);
    // The 1 reports that no row was found, yet the account then counts as synchronized, so a
    // missing row is not looked up again and again.
    EXPECT_EQ(sync->Synchronize(0, nullptr), 1);
    EXPECT_EQ(sync->IsSynchronized(), 1);
    EXPECT_EQ(sync->Synchronize(1, nullptr), 1);
    // Never read again on a probe; a new ID is a row not read yet.
    EXPECT_FALSE(sync->NeedsRefresh());
    // Changing the ID drops the loaded mark. The next call then reads the clerk's row and returns
    // 0.
    ghost->SetID(clerkID);
    EXPECT_EQ(sync->IsSynchronized(), 0);
    EXPECT_EQ(sync->Synchronize(0, nullptr), 0);
    EXPECT_EQ(ghost->GetUserName(), QStringLiteral("clerk"));
    ghost->SetAccountBook(nullptr);
}

namespace {

// An edit dialog that renames the account's user when it closes with OK.
class TNickForm : public Implements<TInterfacedObject, IEditUI> {
public:
    ZELVO_CLASS(TNickForm)
    HRESULT SetEditElement(IInterface* element) override
    {
        // A plain pointer that owns nothing, kept only so that the test can compare identities
        // afterwards.
        bound = element;
        return S_OK;
    }
    HRESULT SaveToElement(IInterface* element) override
    {
        // The nickname is set through the class and not the interface; an element of another class
        // is left unchanged and still reported as saved.
        if (auto* a = dynamic_cast<TZelvoAccountElement*>(query<IAccountElement>(element).get()))
            a->SetNickName(QStringLiteral("小王"));
        return S_OK;
    }
    // Returns at once with the answer the test chose, so no window opens.
    int EditModal() override { return answer; }
    int NewModal() override { return answer; }
    IInterface* bound = nullptr;
    int answer = kEditUISaved;
};

// An account with a usage count and an edit dialog of the test's choosing.
class TProbedAccount : public TZelvoAccountElement {
public:
    ZELVO_CLASS(TProbedAccount)
    QString GetModifiedCheckSQL() override { return probe; }
    // Hands out the same form each time, so a test can set its answer before the edit and look at
    // what was bound after it.
    ComPtr<IInterface> CreateEditForm() override { return ComPtr<IInterface>(form.get()); }
    QString probe;
    ComPtr<TNickForm> form{new TNickForm};
};

}  // namespace

TEST_F(AccountOps, AnAccountWhoseUsageCountReadsZeroIsDeletedAfterConfirmation)
{
    ComPtr<TProbedAccount> a(new TProbedAccount);
    a->SetID(clerkID);
    a->SetAccountBook(book.get());
    ASSERT_EQ(a->Load(), 0);
    QString reason;
    // The first value of this query is the usage count: anything above zero blocks the deletion,
    // and zero allows it.
    a->probe = QStringLiteral("select Count(1) from Audit");  // two rows: in use
    EXPECT_FALSE(a->SqlOp()->CanDelete(reason));
    EXPECT_EQ(reason, QStringLiteral("clerk已被该系统使用"));

    a->probe = QStringLiteral("select Count(1) from Audit where 1=0");
    EXPECT_TRUE(a->SqlOp()->CanDelete(reason));
    // The text left by the refused check above must be cleared, not merely ignored.
    EXPECT_TRUE(reason.isEmpty());
    {
        plat::ScriptedMessageBoxes boxes({IDNO});
        EXPECT_EQ(a->SqlOp()->Delete(false), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("确认要删除clerk\r\n警告:该操作不可恢复!"));
        EXPECT_EQ(boxes.last().caption, QStringLiteral("确认帐户删除"));
        EXPECT_EQ(boxes.last().flags, 52);
        EXPECT_EQ(field(QStringLiteral("UserName")), QStringLiteral("clerk"));
    }
    // After the confirmation the row is really removed, while the object that outlives it takes
    // status -2, the deleted state.
    plat::ScriptedMessageBoxes boxes({IDYES});
    EXPECT_EQ(a->SqlOp()->Delete(false), 0);
    EXPECT_EQ(a->GetStatus(), -2);
    EXPECT_EQ(count(QStringLiteral("select Count(1) from Audit where UserName='clerk'")), 0);
    a->SetAccountBook(nullptr);
}

TEST_F(AccountOps, EditBindsTheDialogToTheAccountAndSavesWhatItTook)
{
    ComPtr<TProbedAccount> a(new TProbedAccount);
    a->SetID(clerkID);
    a->SetAccountBook(book.get());
    ASSERT_EQ(a->Load(), 0);
    ComPtr<IEditable> edit = query<IEditable>(static_cast<IAccountElement*>(a.get()));
    ASSERT_TRUE(edit);
    // A cancelled dialog returns E_FAIL without a save, so the stored nickname stays empty. The
    // second run uses the same form with the saving answer.
    a->form->answer = 0;  // cancelled
    EXPECT_EQ(edit->Edit(), E_FAIL);
    EXPECT_EQ(field(QStringLiteral("NikeName")), QString());
    a->form->answer = kEditUISaved;
    EXPECT_EQ(edit->Edit(), 0);
    // Compares object identity, since two interface pointers to one object need not be equal.
    EXPECT_TRUE(SameObject(a->form->bound, static_cast<IAccountElement*>(a.get())));
    EXPECT_EQ(field(QStringLiteral("NikeName")), QStringLiteral("小王"));
    a->SetAccountBook(nullptr);
}

}  // namespace ZelvoAccountOpTestFile
