// The user account form on both engines: bad input is refused with its
// balloon, a good new account and an edited one reach the book.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/AuthoritySet.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/AdvDrawGrid/AdvInplaceEdit.h"
#include "controls/FmZelvoAccount/FmZelvoAccount.h"
#include "controls/FormControls.h"
#include "core/Format.h"
#include "core/MD5.h"
#include "product/ProductSession.h"
#include "product/ZelvoAccount.h"

namespace FmZelvoAccountTestFile {

namespace {

// Drives the account dialog with simulated keys and clicks inside its own modal loop, then reads
// the Audit table back through SQL to see what was stored. SetUp logs in and inserts one known
// user, clerk, which serves both as the duplicate name and as the account to edit. Tests get their
// elements from account(), which remembers them so that TearDown can detach them from the book
// before the base class tears down. runModal() queues the test's steps before entering the
// blocking modal call, and returns that call's result.
class AccountForm : public ProductSession {
protected:
    void SetUp() override
    {
        ProductSession::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so without
        // this check the lines below would run without a usable book or connection.
        if (IsSkipped() || HasFatalFailure()) return;
        InstallFormControls();
        ASSERT_EQ(book->Login(user().get(), window.get()), 0);
        clerkID = TGUID::create();
        // Stores the hash of the password, not the password itself; the edit test later expects
        // this same hash of "pw" to be unchanged.
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into Audit(IID,UserName,NikeName,MD5PassWrd,Status) "
                                                      "values (%s,'clerk','',%s,0);"),
                                       {conn->GuidToSQL(clerkID), conn->StrToSQL(MD5Hex(QStringLiteral("pw")))})),
                  S_OK);
    }
    void TearDown() override
    {
        // The elements must be detached while the list still holds them, so this loop comes before
        // clear().
        for (auto& a : accounts) a->SetAccountBook(nullptr);
        accounts.clear();
        ProductSession::TearDown();
    }
    // A null id skips Load(), which is how the tests get a blank element for a new account. Any
    // other id is read from the database, so the book is set first.
    ComPtr<TZelvoAccountElement> account(const TGUID& id = {})
    {
        ComPtr<TZelvoAccountElement> a(new TZelvoAccountElement);
        a->SetID(id);
        a->SetAccountBook(book.get());
        if (!id.isNull()) { EXPECT_EQ(a->Load(), 0); }
        accounts << a;
        return a;
    }
    // Only the name is quoted by StrToSQL; the column goes into the statement as it stands, so
    // pass a literal column name.
    QString field(const QString& column, const QString& name)
    {
        return VarToStr(conn->QueryValue(QStringLiteral("select ") + column + QStringLiteral(" from Audit where UserName=") +
                                         conn->StrToSQL(name)));
    }
    // Runs the form's modal loop with the test's steps inside it.
    static int runModal(TFmZelvoAccount* form, bool edit, std::function<void(TFmZelvoAccountDialog*)> steps)
    {
        // The zero timer cannot fire until NewModal() or EditModal() runs its event loop. The
        // lambda captures the parameters by reference, which holds because it runs before that
        // call returns.
        QTimer::singleShot(0, [&] {
            auto* d = form->Dialog();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
            steps(d);
            // Steps that leave the dialog open, or return early from a failed ASSERT, would
            // otherwise keep the modal loop running for ever.
            if (d->isVisible()) d->reject();
        });
        return edit ? form->EditModal() : form->NewModal();
    }

    TGUID clerkID;
    QList<ComPtr<TZelvoAccountElement>> accounts;
};
ZELVO_ON_BOTH_ENGINES(AccountForm);

TEST_P(AccountForm, BadInputIsRefusedWithItsBalloon)
{
    struct Case {
        const char* name;
        const char* password;
        const char* confirm;
        bool storeRooms;
        const char* control;
        const char* title;
        const char* text;
    };
    // Each row breaks a single rule and keeps the other input acceptable, so the balloon can be
    // tied to that rule. For example, the third row uses a free name but types "a" against "b",
    // and the fourth has matching passwords but chooses store rooms without listing one.
    const Case cases[] = {
        {"", "a", "a", false, "EUserName", "必录项", "[用户名]不能为空。"},
        {"clerk", "a", "a", false, "EUserName", "数据无效", "[用户名]不能为重复。"},
        {"wang", "a", "b", false, "EPassWordConfim", "数据无效", "[确认密码]与[密码]不一致。"},
        {"wang", "a", "a", true, "EStoreRoomList", "必录项", "[库房]不能为空。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ComPtr<TFmZelvoAccount> form(new TFmZelvoAccount);
        ComPtr<TZelvoAccountElement> a = account();
        ASSERT_EQ(form->SetEditElement(static_cast<IAccountElement*>(a.get())), S_OK);
        const int result = runModal(form.get(), false, [&](TFmZelvoAccountDialog* d) {
            QTest::keyClicks(d->EUserName, QString::fromUtf8(c.name));
            QTest::keyClicks(d->EPassWord, QString::fromUtf8(c.password));
            QTest::keyClicks(d->EPassWordConfim, QString::fromUtf8(c.confirm));
            // Clicks 5 pixels from the left edge at half height instead of the default centre,
            // because a Qt check box or radio button can be wider than the area that reacts to
            // clicks.
            if (c.storeRooms) QTest::mouseClick(d->RSpecalStoreRoom, Qt::LeftButton, {}, QPoint(5, d->RSpecalStoreRoom->height() / 2));
            QTest::mouseClick(d->BtOK, Qt::LeftButton);
            EXPECT_TRUE(d->isVisible());  // stays open
            ASSERT_TRUE(d->BalloonControl);
            EXPECT_EQ(d->BalloonControl->objectName(), QLatin1String(c.control));
            EXPECT_EQ(d->BalloonTitle, QString::fromUtf8(c.title));
            EXPECT_EQ(d->BalloonText, QString::fromUtf8(c.text));
        });
        // The refused OK leaves the dialog open, so it is runModal() that rejects it, giving 0.
        EXPECT_EQ(result, 0);
    }
}

TEST_P(AccountForm, ANewAccountIsSavedWithItsRightsTemplate)
{
    ComPtr<TFmZelvoAccount> form(new TFmZelvoAccount);
    ComPtr<TZelvoAccountElement> a = account();
    ASSERT_EQ(form->SetEditElement(static_cast<IAccountElement*>(a.get())), S_OK);
    const int result = runModal(form.get(), false, [&](TFmZelvoAccountDialog* d) {
        EXPECT_EQ(d->ComboBoxEx1->currentText(), QStringLiteral("自定义权限"));
        EXPECT_FALSE(d->cbContinue->isHidden());
        QTest::keyClicks(d->EUserName, QStringLiteral("wang"));
        // Typed through an input method: QTest has no keys for these.
        d->EPassWord->insert(QStringLiteral("中文12"));
        d->EPassWordConfim->insert(QStringLiteral("中文12"));
        d->ComboBoxEx1->setCurrentIndex(2);
        // Qt emits activated only for a user's choice, not for setCurrentIndex(), so the signal is
        // sent by hand to reach whatever listens for it.
        Q_EMIT d->ComboBoxEx1->activated(2);
        d->cbContinue->setChecked(true);
        QTest::mouseClick(d->BtOK, Qt::LeftButton);
    });
    // The result combines flags: one for the accepted save and one for the ticked cbContinue box.
    EXPECT_EQ(result, kEditUISaved | kEditUIGoOn);
    // The test carries out the two remaining steps itself, first copying the form into the element
    // and then writing the element to the database; the checks below read the stored row.
    ASSERT_EQ(form->SaveToElement(static_cast<IAccountElement*>(a.get())), S_OK);
    ASSERT_EQ(a->SqlOp()->Save(), 0);

    EXPECT_EQ(field(QStringLiteral("MD5PassWrd"), QStringLiteral("wang")), MD5Hex(QStringLiteral("中文12")));
    // No nickname was typed, and the user name is expected in its place.
    EXPECT_EQ(field(QStringLiteral("NikeName"), QStringLiteral("wang")), QStringLiteral("wang"));
    EXPECT_EQ(field(QStringLiteral("ARangeSet"), QStringLiteral("wang")).toInt(), 0);
    // The stored rights read back: the sales groups whole, every other one empty.
    ComPtr<TAuthoritySet> rights(new TAuthoritySet);
    rights->SetAccountBook(book.get());
    rights->SetXml(field(QStringLiteral("AuthorityXML"), QStringLiteral("wang")));
    int sales = 0;
    for (int i = 0; i < rights->GetItems()->Count(); ++i) {
        ComPtr<IAuthorityELement> g = query<IAuthorityELement>(rights->GetItems()->Get(i));
        // One bit per right, all set: a group with 3 rights gives (1 << 3) - 1 = 7.
        const int full = (1 << g->GetRightNames().size()) - 1;
        const bool whole = g->GetGroupName() == QStringLiteral("销售管理") || g->GetGroupName() == QStringLiteral("公用");
        EXPECT_EQ(g->GetMask(), whole ? full : 0) << g->GetCaption().toStdString();
        if (g->GetGroupName() == QStringLiteral("销售管理")) ++sales;
    }
    // Guards against the loop passing without having met a single sales group.
    EXPECT_GT(sales, 0);
    // This object is local and not in accounts, so TearDown would not detach it.
    rights->SetAccountBook(nullptr);
    // The new user logs in with the password typed.
    ComPtr<IAccountElement> wang;
    EXPECT_EQ(book->CheckUser(QStringLiteral("wang"), QStringLiteral("中文12"), wang), 0);
}

TEST_P(AccountForm, EditingAnAccountFromItsEditCommandChangesItsRightsAndRange)
{
    ComPtr<TZelvoAccountElement> clerk = account(clerkID);
    ComPtr<IEditable> edit = query<IEditable>(static_cast<IAccountElement*>(clerk.get()));
    ASSERT_TRUE(edit);
    QString firstGroup;
    // Edit() opens its dialog itself, so runModal() cannot be used; the steps are queued first and
    // find the dialog as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TFmZelvoAccountDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->EUserName->text(), QStringLiteral("clerk"));
        EXPECT_FALSE(d->EUserName->isEnabled());
        EXPECT_TRUE(d->cbContinue->isHidden());
        EXPECT_EQ(d->BtOK->text(), QStringLiteral("修改"));
        // The first right of the first group, ticked with Space in the grid.
        QTest::mouseClick(d->DrawGrid1->viewport(), Qt::LeftButton, {}, d->DrawGrid1->CellRect(2, 1).center());
        ASSERT_EQ(d->DrawGrid1->Col(), 2);
        QTest::keyClick(d->DrawGrid1->Editor(), Qt::Key_Space);
        EXPECT_EQ(d->DrawGrid1->Editor()->EditStyle(), 4);
        // Grid row 1 is row 0 of the row set, and ticking the first right sets bit 0, hence a mask
        // of 1.
        EXPECT_EQ(query<IAuthorityELement>(d->DrawGrid1->RowSet()->GetRow(0))->GetMask(), 1);
        firstGroup = d->DrawGrid1->RowSet()->GetRow(0)->GetCaption();
        // Saves a picture only when the variable names a directory, and does so before OK closes
        // the dialog.
        if (const QString dir = qEnvironmentVariable("ZELVO_SHOT_DIR"); !dir.isEmpty())
            d->grab().save(dir + QStringLiteral("/account-form.png"));
        QTest::mouseClick(d->BtOK, Qt::LeftButton);  // its own name is no duplicate
        if (d->isVisible()) d->reject();
    });
    EXPECT_EQ(edit->Edit(), 0);
    EXPECT_EQ(field(QStringLiteral("UserName"), QStringLiteral("clerk")), QStringLiteral("clerk"));
    // No password was typed during the edit, so the hash from SetUp must survive the save.
    EXPECT_EQ(field(QStringLiteral("MD5PassWrd"), QStringLiteral("clerk")), MD5Hex(QStringLiteral("pw")));
    ComPtr<TAuthoritySet> rights(new TAuthoritySet);
    rights->SetAccountBook(book.get());
    rights->SetXml(field(QStringLiteral("AuthorityXML"), QStringLiteral("clerk")));
    EXPECT_EQ(query<IAuthorityELement>(rights->GetItems()->Get(0))->GetMask(), 1) << firstGroup.toStdString();
    // Starts at 1 because group 0 holds the ticked right; no other group may have gained one.
    for (int i = 1; i < rights->GetItems()->Count(); ++i)
        EXPECT_EQ(query<IAuthorityELement>(rights->GetItems()->Get(i))->GetMask(), 0);
    rights->SetAccountBook(nullptr);
    // The comparison is exact, including the space after the closing tag.
    EXPECT_EQ(field(QStringLiteral("ARangeXML"), QStringLiteral("clerk")), QStringLiteral("<ARangeXML></ARangeXML> "));
}

}  // namespace

}  // namespace FmZelvoAccountTestFile
