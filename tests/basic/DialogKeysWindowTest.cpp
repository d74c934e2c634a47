// The basic-data dialogs from the keyboard, in the real main window: 确定
// is the default button; Enter in a box moves on, Enter in the remarks
// breaks the line, Enter on 确定 saves, Escape cancels and saves nothing.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "basic/BasicKinds.h"
#include "basic/DialogScript.h"
#include "basic/FmBaseEdit.h"
#include "basic/cust/CustElement.h"
#include "basic/provider/ProviderElement.h"
#include "basic/storeroom/StoreRoom.h"
#include "basic/ware/WareElement.h"
#include "core/Format.h"
#include "interfaces/DataInterfaces.h"
#include "product/GoodsInterfaces.h"
#include "product/ZelvoInterfaces.h"
#include "ui/MainWindowTestSupport.h"

namespace DialogKeysWindowTestFile {

using namespace uitest;

namespace {

// Typed as a person types, Chinese included.
void typeInto(QWidget* w, const QString& text)
{
    // Goes through the text one UTF-16 unit at a time. ASCII such as "HS-01" is sent as ordinary
    // key clicks; a character such as "一" has no key of its own and travels as the text of an
    // unknown key.
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) QTest::keyClick(w, ch.toLatin1());
        else QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

class DialogKeysWindow : public MainWindowFixture {
protected:
    // Registers the kinds before the test body opens the window, so that the book can resolve each
    // kind's manager by its IID.
    DialogKeysWindow() { RegisterBasicKinds(); }
};

TEST_F(DialogKeysWindow, EnterSavesFromOKEscapeCancelsAndTheRemarksTakeLineBreaks)
{
    // One row per dialog. The box names are Qt object names looked up with findChild, and the
    // command is only the start of the menu caption, because the caption may go on with an
    // accelerator such as "(&N)".
    struct Kind {
        const char* name;
        TGUID manager;
        QString command;
        QString table;
        QList<std::pair<const char*, const char*>> boxes;  // typed in turn
    };
    const Kind kinds[] = {
        {"store room", kStoreRoomKindIID, QStringLiteral("新建 库房"), QStringLiteral("EStoreRoom"),
         {{"EStoreRoomName", "二号库"}}},
        {"customer", kCustKindIID, QStringLiteral("新建 客户"), QStringLiteral("ECust"), {{"ECust_Name1", "赵六"}}},
        {"provider", kProviderKindIID, QStringLiteral("新建 供货商"), QStringLiteral("EProvider"),
         {{"EProviderName", "长城配件厂"}}},
        {"ware", kWaresIID, QStringLiteral("新建 配件"), QStringLiteral("EWare"),
         {{"EWareName", "火花塞"}, {"ESerialCode", "HS-01"}}},
    };
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ISqlDataConn* conn = book->GetDataConn().get();
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const QString count = Format(QStringLiteral("select Count(1) from %s"), {k.table});
        // The starting count is taken for each kind, so the checks below compare with it and do
        // not need an empty table.
        const int before = conn->QueryValue(count).toInt();
        ComPtr<IInterface> manager = book->ResolvePath(k.manager.toString());
        ASSERT_TRUE(manager);
        TMenuItemDynArray items;
        ASSERT_EQ(query<IContextMenuAble>(manager)->GetMenuItems(items, ICellView::IID, nullptr), 0);
        auto it = std::find_if(items.begin(), items.end(), [&k](const TMenuItem& m) { return m.Caption.startsWith(k.command); });
        ASSERT_NE(it, items.end());

        // Escape: nothing saved. Then Enter all the way: saved.
        bool defaultOK = false, remarksBroken = false, okReached = false;
        // The script holds two answers, one for each opening of the dialog: the first cancels, the
        // second saves. The flags are filled by the second answer and start as false, so a step
        // that never ran fails its check afterwards.
        DialogScriptOf<TFmBaseEdit> script({
            [&](TFmBaseEdit* f) {
                (void)QTest::qWaitForWindowActive(f);
                for (const auto& [box, text] : k.boxes)
                    typeInto(f->findChild<QLineEdit*>(QLatin1String(box)), QString::fromUtf8(text));
                // The key goes to the box that has the focus, as it would for a person, and to the
                // dialog itself if nothing has the focus.
                QTest::keyClick(f->focusWidget() ? f->focusWidget() : f, Qt::Key_Escape);
                if (f->isVisible()) {
                    ADD_FAILURE() << "Escape left the dialog open";
                    // Closes a dialog that ignored the key, so the test reports the failure and
                    // goes on instead of waiting on an open dialog.
                    f->done(QDialog::Rejected);
                }
            },
            [&](TFmBaseEdit* f) {
                (void)QTest::qWaitForWindowActive(f);
                defaultOK = f->BtOK->isDefault() && !f->BtCancel->isDefault();
                for (const auto& [box, text] : k.boxes) {
                    auto* edit = f->findChild<QLineEdit*>(QLatin1String(box));
                    // The focus is set for each box, because Enter in the previous one may have
                    // led to a field that is not in the list.
                    edit->setFocus();
                    typeInto(edit, QString::fromUtf8(text));
                    QTest::keyClick(edit, Qt::Key_Return);
                    EXPECT_NE(f->focusWidget(), edit) << box << ": Enter moves on";
                }
                // A dialog without this box leaves remarksBroken false and so fails the check
                // below.
                auto* remarks = f->findChild<QPlainTextEdit*>(QStringLiteral("EComments"));
                if (remarks) {
                    remarks->setFocus();
                    typeInto(remarks, QStringLiteral("一"));
                    QTest::keyClick(remarks, Qt::Key_Return);
                    typeInto(remarks, QStringLiteral("二"));
                    // Both halves matter: the text shows that Enter broke the line, and the focus
                    // shows that it did not move on as well.
                    remarksBroken = remarks->toPlainText() == QStringLiteral("一\n二") && remarks->hasFocus();
                }
                // Tab on to 确定, as a person would, and Enter on it.
                for (int i = 0; i < 80 && f->focusWidget() != f->BtOK; ++i) QTest::keyClick(f->focusWidget(), Qt::Key_Tab);
                // The Tab walk above stops after 80 steps, so a button that cannot be reached ends
                // in this flag being false and not in an endless loop. It starts in the remarks,
                // which must therefore pass Tab on and not take it as text.
                okReached = f->focusWidget() == f->BtOK;
                QTest::keyClick(f->focusWidget(), Qt::Key_Return);
                if (f->isVisible()) {
                    ADD_FAILURE() << "Enter on 确定 did not save";
                    f->done(QDialog::Rejected);
                }
            },
        });
        it->OnClick(*it);
        // The count is read between the two openings; after the second one a row saved by mistake
        // on Escape could no longer be told from the wanted one.
        EXPECT_EQ(conn->QueryValue(count).toInt(), before) << "Escape saves nothing";
        it->OnClick(*it);
        EXPECT_EQ(script.shown, 2);
        EXPECT_TRUE(defaultOK) << "确定 is the default button";
        EXPECT_TRUE(remarksBroken) << "Enter in the remarks breaks the line";
        EXPECT_TRUE(okReached);
        EXPECT_EQ(conn->QueryValue(count).toInt(), before + 1) << "Enter on 确定 saved";
        // The break may be stored as a line feed alone or with a carriage return. One row can
        // match only one of the two forms, so the sum is 1 whichever is used, as 1 + 0 or 0 + 1.
        EXPECT_EQ(conn->QueryValue(Format(QStringLiteral("select Count(1) from %s where Comments=%s"),
                                          {k.table, conn->StrToSQL(QStringLiteral("一\n二"))}))
                      .toInt() +
                      conn->QueryValue(Format(QStringLiteral("select Count(1) from %s where Comments=%s"),
                                              {k.table, conn->StrToSQL(QStringLiteral("一\r\n二"))}))
                          .toInt(),
                  1)
            << "the remarks are kept with their break";
    }
}

// Enter moves between a form's fields and never onto a button: two Enters
// after the provider's name pass 编号>> and the text typed next is the
// representative's, as the clerk meant; no Enter of the whole walk lands
// on a button (customer and provider forms both have a number button).
TEST_F(DialogKeysWindow, EnterMovesBetweenTheFieldsAndNeverOntoAButton)
{
    // One row per form, with the object name of the box where the walk begins.
    struct Kind {
        const char* name;
        TGUID manager;
        QString command;
        const char* first;
    };
    const Kind kinds[] = {
        {"provider", kProviderKindIID, QStringLiteral("新建 供货商"), "EProviderName"},
        {"customer", kCustKindIID, QStringLiteral("新建 客户"), "ECust_Name1"},
    };
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        ComPtr<IInterface> manager = book->ResolvePath(k.manager.toString());
        ASSERT_TRUE(manager);
        TMenuItemDynArray items;
        ASSERT_EQ(query<IContextMenuAble>(manager)->GetMenuItems(items, ICellView::IID, nullptr), 0);
        auto it = std::find_if(items.begin(), items.end(), [&k](const TMenuItem& m) { return m.Caption.startsWith(k.command); });
        ASSERT_NE(it, items.end());
        // Collects the caption of each button that an Enter lands on, so a failure names the
        // buttons and does not just say that there were some.
        QStringList buttonsReached;
        QString representative;
        DialogScriptOf<TFmBaseEdit> script({[&](TFmBaseEdit* f) {
            (void)QTest::qWaitForWindowActive(f);
            auto* first = f->findChild<QLineEdit*>(QLatin1String(k.first));
            first->setFocus();
            typeInto(first, QStringLiteral("长城"));
            if (QString::fromLatin1(k.name) == QStringLiteral("provider")) {
                // The focused widget is asked for again before each key, so the second Enter
                // starts from where the first one led, and the name is typed wherever the second
                // one ended.
                QTest::keyClick(f->focusWidget(), Qt::Key_Return);
                QTest::keyClick(f->focusWidget(), Qt::Key_Return);
                typeInto(f->focusWidget(), QStringLiteral("张三"));
                // The representative's box is read by its own name, whatever has the focus. If the
                // text went elsewhere, the comparison after the dialog fails.
                if (auto* box = f->findChild<QLineEdit*>(QStringLiteral("ESpokesman_Name"))) representative = box->text();
                // Back to the first box, so that the walk below covers the provider's form from
                // the top, just as it does the customer's.
                first->setFocus();
            }
            // The whole walk down the form by Enter, until the remarks.
            for (int i = 0; i < 40 && !qobject_cast<QPlainTextEdit*>(f->focusWidget()); ++i) {
                // The focus is looked at after every Enter. The walk ends at the remarks, where
                // Enter breaks the line and no longer moves on, or after 40 keys.
                QTest::keyClick(f->focusWidget(), Qt::Key_Return);
                if (auto* button = qobject_cast<QPushButton*>(f->focusWidget())) buttonsReached << button->text();
            }
            // Only the movement is of interest here, so the dialog is closed as cancelled.
            f->done(QDialog::Rejected);
        }});
        it->OnClick(*it);
        // Without this check, a dialog that never opened would leave the list of buttons empty and
        // the next expectation would pass for no reason.
        ASSERT_EQ(script.shown, 1);
        EXPECT_TRUE(buttonsReached.isEmpty()) << buttonsReached.join(u'|').toStdString();
        if (QString::fromLatin1(k.name) == QStringLiteral("provider")) {
            EXPECT_EQ(representative, QStringLiteral("张三"));
        }
    }
}

}  // namespace

}  // namespace DialogKeysWindowTestFile
