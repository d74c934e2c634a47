// An administrator makes a user account from the main window, as a person
// does: the home page's link 用户与密码, the command menu's "新建 账户 (&N)" by
// its key, the form filled by typing and saved with Enter; the account is
// read back from the book, on both engines. The form's rights show every
// caption whole and it fits the screen.

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/AuthoritySet.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/FmZelvoAccount/FmZelvoAccount.h"
#include "framework/opclass/CurrencyViewOption.h"
#include "core/Format.h"
#include "product/ZelvoAccountList.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_Html.h"

namespace NewAccountWindowTestFile {

using namespace uitest;

namespace {

class NewAccountWindow : public LoggedInBookWindow {
protected:
    // The user list by the home page's link, then the command menu's
    // "新建 账户 (&N)" by its key; `step` runs on the form once it is up.
    // Returns the commands the menu offered.
    QStringList openNewAccountForm(TFmMain& w, const std::function<void(TFmZelvoAccountDialog*)>& step)
    {
        auto* home = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
        EXPECT_TRUE(home) << "no home page after log-in";
        if (!home) return {};
        ClickLink(home->EmbedWB, QStringLiteral("用户与密码"));
        ComPtr<IElement> shown = query<IElement>(w.GetHistory()->GetCurrent());
        EXPECT_TRUE(shown && shown->GetCaption() == QStringLiteral("用户与密码"));
        // The list asks whether each user is on line; on either engine the
        // question is answered and the status bar does not cry a lost connection.
        QApplication::processEvents();
        EXPECT_NE(w.UserPanelText(), QStringLiteral("失去服务器连接"));
        QStringList offered;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu) << "no command menu";
            for (QAction* a : menu->actions()) offered << a->text();
            // The command runs once the menu is done with the key; its form
            // is answered once it shows.
            QTest::keyClick(menu, Qt::Key_N);
            QTimer::singleShot(0, [&] {
                auto* form = dynamic_cast<TFmZelvoAccountDialog*>(QApplication::activeModalWidget());
                ASSERT_TRUE(form) << "no account form";
                step(form);
            });
        });
        QTest::mouseClick(w.TbCmd, Qt::LeftButton);
        QApplication::processEvents();
        return offered;
    }
};

TEST_P(NewAccountWindow, TheListsNewCommandMakesAnAccountTypedIntoItsForm)
{
    TFmMain& w = open();
    ASSERT_TRUE(w.GetAccountBook());
    // The form: name and password typed, Enter saves.
    bool filled = false;
    const QStringList offered = openNewAccountForm(w, [&](TFmZelvoAccountDialog* form) {
        QTest::keyClicks(form->EUserName, QStringLiteral("wang"));
        QTest::keyClicks(form->EPassWord, QStringLiteral("Secret-42"));
        QTest::keyClicks(form->EPassWordConfim, QStringLiteral("Secret-42"));
        QTest::keyClick(form->EPassWordConfim, Qt::Key_Return);
        filled = true;
    });
    EXPECT_TRUE(offered.contains(QStringLiteral("新建 账户 (&N)"))) << qPrintable(offered.join(u'|'));
    EXPECT_TRUE(filled);
    EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? qPrintable(boxes.last().text) : "");

    // In the book: the account with its password's digest, not in clear.
    ComPtr<ISqlDataConn> c = w.GetAccountBook()->GetDataConn();
    EXPECT_EQ(c->QueryValue(QStringLiteral("select Count(1) from Audit where UserName='wang' and Status=0")).toInt(), 1);
    const QString digest = c->QueryValue(QStringLiteral("select MD5PassWrd from Audit where UserName='wang'")).toString();
    EXPECT_FALSE(digest.isEmpty());
    EXPECT_NE(digest, QStringLiteral("Secret-42"));
    // The window shows the new account.
    ComPtr<IElement> made = query<IElement>(w.GetHistory()->GetCurrent());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetCaption(), QStringLiteral("wang"));
}

// Each right is a check box with its caption ("编辑(禁启用)", "允许负库存"):
// in the desktop's font none is cut short, and the form still fits the
// screen; Escape leaves it without an account.
TEST_P(NewAccountWindow, TheRightsCaptionsShowWholeInAFormThatFitsTheScreen)
{
    TFmMain& w = open();
    ASSERT_TRUE(w.GetAccountBook());
    QStringList cut;
    QRect frame, screen;
    bool seen = false;
    openNewAccountForm(w, [&](TFmZelvoAccountDialog* form) {
        seen = true;
        QApplication::processEvents();
        TAdvDrawGrid* grid = form->DrawGrid1;
        ComPtr<IRowSet> rights = grid->RowSet();
        ASSERT_TRUE(rights);
        const QFontMetrics fm = grid->fontMetrics();
        // The caption's room as the cell paints it: after a margin and a
        // box as high as the row less its margins.
        const int box = 3 + grid->DefaultRowHeight() - 6;
        for (int r = 0; r < rights->GetItems()->Count(); ++r)
            for (int c = 0; c < rights->GetColumnCount(); ++c) {
                if (!(rights->GetCellFlags(c, r) & GridCellFlags::CheckCaption)) continue;
                const QString caption = rights->GetRow(r)->GetCellCaption(c);
                if (fm.horizontalAdvance(caption) > grid->columnWidth(c) - box) cut << caption;
            }
        // Nor does the grid scroll sideways: the form is as wide as its columns.
        if (grid->horizontalScrollBar()->isVisible()) cut << QStringLiteral("(the columns scroll)");
        frame = form->frameGeometry();
        screen = form->screen()->availableGeometry();
        QTest::keyClick(form->EUserName, Qt::Key_Escape);
    });
    ASSERT_TRUE(seen);
    EXPECT_TRUE(cut.isEmpty()) << qPrintable(cut.join(u'|'));
    EXPECT_TRUE(screen.contains(frame)) << frame.width() << "x" << frame.height();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ComPtr<ISqlDataConn> c = w.GetAccountBook()->GetDataConn();
    EXPECT_EQ(c->QueryValue(QStringLiteral("select Count(1) from Audit")).toInt(), 1);
}

// The rights are ticked with the mouse as with Space: a click on a right's
// box ticks it, a second click unticks it, whether or not the cell had the
// editor; the account saved holds what the boxes showed.
TEST_P(NewAccountWindow, AClickOnARightsBoxTicksAndUnticksIt)
{
    TFmMain& w = open();
    ASSERT_TRUE(w.GetAccountBook());
    // Where each group's mask stood after each click, by the grid's rows.
    QStringList masks;
    int group = -1;
    openNewAccountForm(w, [&](TFmZelvoAccountDialog* form) {
        QApplication::processEvents();
        TAdvDrawGrid* grid = form->DrawGrid1;
        ComPtr<IRowSet> rights = grid->RowSet();
        ASSERT_TRUE(rights);
        // The first group of at least two rights, and the one below it.
        for (int r = 0; r + 1 < rights->GetItems()->Count() && group < 0; ++r)
            if (query<IAuthorityELement>(rights->GetRow(r))->GetRightNames().size() >= 2) group = r;
        ASSERT_GE(group, 0);
        const auto mask = [&](int r) { return query<IAuthorityELement>(rights->GetRow(r))->GetMask(); };
        // The press point on a cell's box: it stands at the cell's left, as
        // high as the row less the margins.
        const auto click = [&](int col, int row) {
            const QRect cell = grid->CellRect(col, row);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + cell.height() / 2, cell.center().y()));
            masks << QStringLiteral("%1,%2").arg(mask(group)).arg(mask(group + 1));
        };
        QTest::keyClicks(form->EUserName, QStringLiteral("wang"));
        click(2, group + 1);      // ticked
        click(3, group + 1);      // the second right ticked
        click(3, group + 1);      // and unticked, the editor on it
        click(2, group + 2);      // a right of the group below
        click(2, group + 1);      // the first one unticked again
        click(2, group + 1);      // and ticked
        QTest::mouseClick(form->BtOK, Qt::LeftButton);
        if (form->isVisible()) {
            ADD_FAILURE() << qPrintable(form->BalloonText);
            form->reject();
        }
    });
    EXPECT_EQ(masks, (QStringList{QStringLiteral("1,0"), QStringLiteral("3,0"), QStringLiteral("1,0"),
                                  QStringLiteral("1,1"), QStringLiteral("0,1"), QStringLiteral("1,1")}))
        << qPrintable(masks.join(u'|'));

    // The book holds the two rights ticked, no other.
    ComPtr<ISqlDataConn> c = w.GetAccountBook()->GetDataConn();
    ComPtr<TAuthoritySet> stored(new TAuthoritySet);
    stored->SetAccountBook(w.GetAccountBook().get());
    stored->SetXml(c->QueryValue(QStringLiteral("select AuthorityXML from Audit where UserName='wang'")).toString());
    ASSERT_GT(stored->GetItems()->Count(), group + 1);
    for (int r = 0; r < stored->GetItems()->Count(); ++r)
        EXPECT_EQ(query<IAuthorityELement>(stored->GetItems()->Get(r))->GetMask(), r == group || r == group + 1 ? 1 : 0) << r;
    stored->SetAccountBook(nullptr);
}

ZELVO_ON_BOTH_ENGINES(NewAccountWindow);

}  // namespace

}  // namespace NewAccountWindowTestFile
