/*
 * Tests three controls that show elements: an edit bound to one element, a text box that lists
 * several, and a combo box that picks one by ID. The single edit is mostly driven through
 * FocusForm: keys are typed into it, then leave() takes the focus away, and that is when typed
 * text is settled. FindFun answers the look-up made on leaving, SelectFun the pick made by Enter
 * or a double click; both are lambdas here, so a test decides what is found. Results are compared
 * by pointer with elements the tests hold in ComPtr variables.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QTest>
#include <QVBoxLayout>

#include "controls/ElementEdit/ElementEdit.h"
#include "controls/support/FocusForm.h"
#include "core/InterfaceList.h"
#include "controls/support/NamedElement.h"
#include "support/Mouse.h"

namespace ElementEditTestFile {

namespace {

// The background expected once an element is bound; the cases that end without one expect any
// other colour.
const QColor kSkyBlue(0xA6, 0xCA, 0xF0);

ComPtr<IElement> element(const char* caption, const char* description = "")
{
    // Captions come in as UTF-8 bytes of plain literals, so they are decoded explicitly.
    return ComPtr<IElement>(new TNamedElement(QString::fromUtf8(caption), QString::fromUtf8(description)));
}

using Form = FocusForm<TElementEdit>;

TEST(ElementEdit, BindingShowsCaptionAndDescriptionUnbindingKeepsTheText)
{
    TElementEdit edit;
    ComPtr<IElement> customer = element("华通机电", "北京 010-1234");
    edit.SetElement(customer.get());
    EXPECT_TRUE(edit.HasElement());
    EXPECT_EQ(edit.GetElementID(), customer->GetID());
    EXPECT_EQ(edit.text(), QStringLiteral("华通机电"));
    EXPECT_EQ(edit.toolTip(), QStringLiteral("北京 010-1234"));
    // Unbinding empties what is shown, but the old caption stays readable through KeptText().
    edit.SetElement(nullptr);
    EXPECT_FALSE(edit.HasElement());
    EXPECT_TRUE(edit.GetElementID().isNull());
    EXPECT_EQ(edit.KeptText(), QStringLiteral("华通机电"));
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_TRUE(edit.toolTip().isEmpty());
    // KeptText() still holds the caption at this point, so Clear() has two texts to empty: the
    // typed one and the kept one.
    edit.setText("x");
    edit.Clear();
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_TRUE(edit.KeptText().isEmpty());
}

// Each row sets up an edit, types over its text or not, leaves it and compares the outcome.
// Example: over the bound 华通机电, typing 华通 without a look-up brings the caption back, while typing
// 无此 with a look-up that fails drops the element, leaves 无此 standing and shows the invalid mark.
TEST(ElementEdit, LeavingTheEditSettlesElementColourAndHint)
{
    ComPtr<IElement> bound = element("华通机电", "北京");
    ComPtr<IElement> found = element("远航贸易", "上海");
    struct Case {
        const char* name;
        bool startBound;
        bool withFind;
        const char* typed;  // replaces the text; nullptr leaves it
        const char* text;   // afterwards
        // Expected element after leaving, a borrowed pointer; bound and found above own the
        // objects for the whole test.
        IElement* element;
        const char* hint;
        bool zigzag;
        bool skyBlue;
    };
    const Case cases[] = {
        {"cleared text unbinds", true, false, "", "", nullptr, "", false, false},
        {"typed name, caption put back", true, false, "华通", "华通机电", bound.get(), "北京", false, true},
        {"typed name, nothing bound", false, false, "无此客户", "无此客户", nullptr,
         "该输入值无效|该输入值无效", true, false},
        {"found by the look-up shows what was found", false, true, "远航", "远航贸易", found.get(), "上海", false, true},
        {"look-up finds nothing", true, true, "无此", "无此", nullptr, "该输入值无效|该输入值无效", true, false},
        {"caption unchanged keeps the element", true, true, nullptr, "华通机电", bound.get(), "北京", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new form for each case, so no binding, hook or typed state carries over from the row
        // before.
        Form f;
        ASSERT_TRUE(f.ready);
        if (c.startBound) f.edit->SetElement(bound.get());
        if (c.withFind)
            f.edit->FindFun = [&](const QString& text) {
                // Only the exact text 远航 is found; any other text gets an empty pointer, which
                // means no hit.
                return text == u"远航" ? ComPtr<IInterface>(found.get()) : ComPtr<IInterface>();
            };
        f.edit->setFocus();
        // Tests the pointer, not the length: the row with "" still deletes the old text and then
        // types nothing, while nullptr skips typing altogether.
        if (c.typed) {
            f.edit->selectAll();
            QTest::keyClick(f.edit, Qt::Key_Delete);
            // Chinese characters have no key code of their own, so each goes out as an unknown key
            // that carries its text.
            for (const QChar ch : QString::fromUtf8(c.typed))
                QTest::sendKeyEvent(QTest::Click, f.edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            EXPECT_FALSE(f.edit->ShowsInvalidMark());  // not while typing
        }
        // Settling happens here; the checks below would see the raw typed text without it.
        f.leave();
        EXPECT_EQ(f.edit->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(f.edit->Element().get(), c.element);
        EXPECT_EQ(f.edit->Hint(), QString::fromUtf8(c.hint));
        EXPECT_EQ(f.edit->ShowsInvalidMark(), c.zigzag);
        // Compares two truth values, so the colour showing where it is not expected fails as well.
        EXPECT_EQ(f.edit->BackgroundColor() == kSkyBlue, c.skyBlue);
    }
}

TEST(ElementEdit, EnterAfterTypingAndDoubleClickPickThroughTheSelection)
{
    Form f;
    ASSERT_TRUE(f.ready);
    ComPtr<IElement> picked = element("远航贸易");
    QStringList asked;
    // Records the text of each request, so the test sees both how often a selection was asked for
    // and with what.
    f.edit->SelectFun = [&](const QString& text) {
        asked << text;
        return ComPtr<IInterface>(picked.get());
    };
    f.edit->setFocus();
    QTest::keyClick(f.edit, Qt::Key_Return);  // nothing typed: no selection
    EXPECT_TRUE(asked.isEmpty());
    QTest::keyClicks(f.edit, "yh");
    QTest::keyClick(f.edit, Qt::Key_Return);
    EXPECT_EQ(asked, QStringList{"yh"});
    EXPECT_EQ(f.edit->Element().get(), picked.get());
    EXPECT_EQ(f.edit->text(), QStringLiteral("远航贸易"));

    // Empties the edit first, which is why the double click asks with an empty text.
    f.edit->Clear();
    testsupport::doubleClick(f.edit, Qt::LeftButton);
    EXPECT_EQ(asked, (QStringList{"yh", ""}));
    EXPECT_TRUE(f.edit->HasElement());
    f.edit->Clear();
    f.edit->setEnabled(false);
    // On a disabled edit the call must end before SelectFun: the count stays at the two requests
    // made so far.
    f.edit->SelectElement();
    EXPECT_EQ(asked.size(), 2);
}

// The picking dialog takes the focus from the edit: that is no leaving, so
// nothing is looked up a second time behind the dialog, and the edit shows
// the pick, not the text it was searched by. A text that Enter found nothing
// for is not looked up again as the edit is left: the user who was told why
// once is not told twice.
TEST(ElementEdit, APickInADialogLooksUpOnceAndShowsThePick)
{
    ComPtr<IElement> picked = element("张三", "车主");
    struct Case {
        const char* name;
        bool enter;  // Enter picks, else Tab leaves the edit
        bool found;  // the dialog picks, else it is left with nothing
    };
    const Case cases[] = {{"enter", true, true}, {"tab", false, true}, {"enter, nothing", true, false},
                          {"tab, nothing", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form f;
        ASSERT_TRUE(f.ready);
        int dialogs = 0;
        QStringList searched;
        // Serves as both hooks, so dialogs counts every request, whichever of the two the edit
        // makes.
        auto pick = [&](const QString& text) {
            ++dialogs;
            searched << text;
            QDialog dialog(&f.window);
            auto* box = new QLineEdit(&dialog);
            // Queued before exec(), which blocks: the timer fires inside the dialog's own event
            // loop, moves the focus into the dialog's box and then closes it.
            QTimer::singleShot(0, &dialog, [&] {
                box->setFocus();
                dialog.accept();
            });
            dialog.exec();
            return c.found ? ComPtr<IInterface>(picked.get()) : ComPtr<IInterface>();
        };
        f.edit->SelectFun = pick;
        f.edit->FindFun = pick;
        f.edit->setFocus();
        QTest::sendKeyEvent(QTest::Click, f.edit, Qt::Key_unknown, QStringLiteral("张"), Qt::NoModifier);
        // Enter goes through the selection; Tab leaves the edit and so goes through the look-up.
        if (c.enter) QTest::keyClick(f.edit, Qt::Key_Return);
        else QTest::keyClick(f.edit, Qt::Key_Tab);
        // Lets focus changes and other queued events arrive before counting, so a late second
        // look-up would be seen.
        QApplication::processEvents();
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(searched, QStringList{QStringLiteral("张")});
        EXPECT_EQ(f.edit->Element().get(), c.found ? picked.get() : nullptr);
        const QString shown = c.found ? QStringLiteral("张三") : QStringLiteral("张");
        EXPECT_EQ(f.edit->text(), shown);
        // The second leaving finds a text already dealt with. In the cases without a hit 张 stays,
        // unbound, and the count must stay at one.
        f.leave();
        EXPECT_EQ(dialogs, 1) << "the text is looked up again";
        EXPECT_EQ(f.edit->text(), shown);
        EXPECT_EQ(f.edit->HasElement(), c.found);
    }
}

TEST(ElmentListEdit, ListsEachElementOnceAndRemovesTheOneAtTheCaret)
{
    TElmentListEdit edit;
    ComPtr<IElement> a = element("甲"), b = element("乙乙"), c = element("丙");
    EXPECT_FALSE(edit.HasElements());
    EXPECT_TRUE(edit.GetListText().isEmpty());
    edit.AddElement(a.get());
    edit.AddElement(a.get());
    // Holds 乙乙, 甲, a non-element and 丙. 甲 is already listed and the non-element is passed over, so
    // the count goes from 1 to 3.
    ComPtr<IInterfaceList> more(new TInterfaceList);
    more->Add(b.get());
    more->Add(a.get());
    more->Add(ComPtr<IInterface>(new TInterfaceList).get());  // no element: skipped
    more->Add(c.get());
    edit.AddElements(more.get());
    EXPECT_EQ(edit.Elements->Count(), 3);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("甲; 乙乙; 丙"));

    // Typing changes nothing.
    edit.setFocus();
    QTest::keyClicks(&edit, "xyz");
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("甲; 乙乙; 丙"));

    // Backspace inside the second entry removes it; the caret goes to the end of the first.
    QTextCursor cursor = edit.textCursor();
    // In 甲; 乙乙; 丙 the second entry starts at position 3, after the separator of two characters, so
    // 4 lies between its two characters.
    cursor.setPosition(4);
    // textCursor() returns a copy; moving it has no effect on the edit until it is set back.
    edit.setTextCursor(cursor);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("甲; 丙"));
    EXPECT_EQ(edit.textCursor().position(), 1);
    // At the very start nothing goes; Delete works like Backspace.
    cursor.setPosition(0);
    edit.setTextCursor(cursor);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.Elements->Count(), 2);
    // Position 1 is just behind 甲. Delete removes that whole entry with its separator, not the
    // character that follows the caret.
    cursor.setPosition(1);
    edit.setTextCursor(cursor);
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("丙"));
    edit.ClearElements();
    EXPECT_FALSE(edit.HasElements());
}

TEST(ElmentListEdit, GrowsToFourLinesThenScrolls)
{
    TElmentListEdit edit;
    edit.resize(120, edit.height());
    // Measured while the list is empty, as the height of one line.
    const int oneLine = edit.FittingHeight();
    for (int i = 0; i < 40; ++i) edit.AddElement(element("一个很长的名字").get());
    edit.show();
    edit.resize(120, edit.height());
    // Proves the names wrap to more lines than the limit of four; otherwise the height check below
    // would say nothing about the limit.
    EXPECT_GE(edit.LineCount(), 5);
    EXPECT_EQ(edit.height(), edit.FittingHeight());
    // Four lines are three more than the one measured at the start, however many entries there
    // are.
    EXPECT_EQ(edit.FittingHeight() - oneLine, 3 * edit.fontMetrics().lineSpacing());
    EXPECT_EQ(edit.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST(ElmentListCombo, SelectsByIDAndAnswersTheSelectedID)
{
    TElmentListCombo combo;
    ComPtr<IElement> a = element("一号库"), b = element("二号库");
    ComPtr<IInterfaceList> list(new TInterfaceList);
    list->Add(a.get());
    // An interface list is not an element and gets no item, so 二号库 moves up to index 1.
    list->Add(ComPtr<IInterface>(new TInterfaceList).get());
    list->Add(b.get());
    combo.SetElements(list.get());
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(1), QStringLiteral("二号库"));
    combo.SelectByID(b->GetID());
    EXPECT_EQ(combo.GetSelectedID(), b->GetID());
    combo.SelectByID(TGUID::create());  // unknown: the selection stays
    EXPECT_EQ(combo.GetSelectedID(), b->GetID());
    // With no current item the answer is a null ID, not the last one selected.
    combo.setCurrentIndex(-1);
    EXPECT_TRUE(combo.GetSelectedID().isNull());
    combo.SetElements(list.get());  // set again: not doubled
    EXPECT_EQ(combo.count(), 2);
}

}  // namespace

}  // namespace ElementEditTestFile
