// A capital account in the real main window: the accounts' list page, Enter
// on the cash account opens its card, the window's "编辑(&E)" command opens
// the edit dialog, and what is typed there reaches the book and the card.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "basic/capital/CapitalAccount.h"
#include "basic/capital/FmCapitalAccount.h"
#include "controls/CellView/CellView.h"
#include "core/Format.h"
#include "interfaces/DataInterfaces.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/ViewPages/FrmViewPage_Html.h"

namespace CapitalAccountWindowTestFile {

using namespace uitest;

namespace {

// Follows one account through the main window: from the list page to its card, from the card to
// the edit dialog, and from there to the database and a newly opened card. The dialog is answered
// by a script that has to be in place before the command is triggered. The current page is asked
// from the window again after each change of page, because the earlier pointer belongs to the page
// shown before.
class CapitalAccountWindow : public MainWindowFixture {
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so the kinds are registered before
    // the base fixture's SetUp begins.
    CapitalAccountWindow() { RegisterZelvoKinds(); }
};

TEST_F(CapitalAccountWindow, TheDialogEditsTheAccountShownInTheWindow)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();

    ComPtr<IInterface> list = book->ResolvePath(kCapitalAccountKindIID.toString());
    ASSERT_TRUE(list);
    w.ShowElement(list.get());
    auto* listPage = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(listPage);
    // The cash account is the single row, which is why row 0 can be opened below without
    // searching.
    ASSERT_EQ(listPage->LView->GetItemCount(), 1);

    // Enter on the row: the account's card.
    listPage->LView->setFocus();
    // Return acts on the current row, so the row has to be chosen before the key is sent.
    listPage->LView->setCurrentIndex(listPage->LView->model()->index(0, 0));
    QTest::keyClick(listPage->LView, Qt::Key_Return);
    auto* html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(html);
    EXPECT_TRUE(html->EmbedWB->toPlainText().contains(QStringLiteral("现金")));

    QAction* edit = contextCommand(QStringLiteral("编辑(&E)"));
    ASSERT_TRUE(edit);
    ASSERT_TRUE(edit->isEnabled());
    DialogScriptOf<TFmCapitalAccount> script({[&](TFmCapitalAccount* f) {
        EXPECT_EQ(f->ECapitalAccountName->text(), QStringLiteral("现金"));
        EXPECT_FALSE(f->cbContinue->isVisible());
        // With the name cleared, OK must leave the dialog open; the second click, with a name
        // filled in, ends it.
        f->ECapitalAccountName->clear();
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        EXPECT_TRUE(f->isVisible());
        f->ECapitalAccountName->insert(QStringLiteral("现金<柜台>"));
        f->EBankofdeposit->insert(QStringLiteral("本店"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    edit->trigger();
    // The dialog runs inside trigger, so its showing is already counted here.
    EXPECT_EQ(script.shown, 1);
    // One box for two clicks on OK: the refusal of the empty name, and none for the accepted one.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("账户名称 不能为空。\r\n\r\n提示:在本系统中,凡带*号的项为必填项"));
    const QString where =
        Format(QStringLiteral(" from ECapitalAccount where IID=%s"), {conn->GuidToSQL(kCashCapitalAccountIID)});
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select CapitalAccountName") + where).toString(), QStringLiteral("现金<柜台>"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Bankofdeposit") + where).toString(), QStringLiteral("本店"));

    // The card shown again has the new name, as text.
    html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(html);
    // Going back to the list and pressing Return again opens the card anew from the edited
    // account.
    w.ShowElement(list.get());
    listPage = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(listPage);
    listPage->LView->setFocus();
    listPage->LView->setCurrentIndex(listPage->LView->model()->index(0, 0));
    QTest::keyClick(listPage->LView, Qt::Key_Return);
    html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(html);
    const QString text = html->EmbedWB->toPlainText();
    // The brackets must be readable in the plain text, which holds only if the card gave them as
    // text and not as markup.
    EXPECT_TRUE(text.contains(QStringLiteral("现金<柜台>"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("本店"))) << qPrintable(text);
    (void)w.grab();
}

}  // namespace

}  // namespace CapitalAccountWindowTestFile
