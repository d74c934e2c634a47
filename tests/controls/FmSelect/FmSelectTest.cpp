/*
 * Tests choosing elements from a list or a folder, through the program's SelectElement and
 * SelectElements and on a TFmSelect dialog built directly. A call through the program searches by
 * the given text first: one usable hit comes back at once, otherwise the dialog opens, and
 * TScriptedDialog puts a script in place of its modal run. Tests that build the dialog set its
 * program and then add a source to the selection history, which shows that list; sub-lists, filter
 * results and links are left again through acPrior or AcToSelectModel. Many tests address rows by
 * number and rely on the order in which the fixture fills its list. The selection service and the
 * dialog runner are set outside the fixture, so whatever replaces them must put them back.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QHeaderView>
#include <QTest>

#include "app/LifeManager.h"
#include "app/TestProgram.h"
#include "controls/CellView/CellView.h"
#include "controls/SmallEdits/BackgroundTextEdit.h"
#include "framework/opclass/SelectedRange.h"
#include "controls/FmSelect/FmSelect.h"
#include "controls/FmSelect/SelectionServiceMakers.h"
#include "interfaces/SelectionService.h"
#include "framework/opclass/FolderTestSupport.h"
#include "controls/FmSelect/SelectTestSupport.h"
#include "platform/MsgBox.h"

namespace FmSelectTestFile {

using namespace seltest;

namespace {

// A program whose progress goes to a recorder instead of a window.
class TSelectProgram : public TTestProgam {
public:
    ZELVO_CLASS(TSelectProgram)
    ComPtr<IProgressTaskCallback> CreateProgressCallback() override { return progress; }
    // One recorder for the program's whole life: each callback request gets this same object, so
    // its task names and open count cover all calls made in a test.
    ComPtr<TRecordingProgress> progress{new TRecordingProgress};
};

// Drives the dialog in place of its modal run: the script acts on the dialog
// and answers its result; the run is counted.
class TScriptedDialog {
public:
    // Installs the script as the dialog runner until this object is destroyed. The runner keeps a
    // pointer to this object, so it has to stay where it was built.
    explicit TScriptedDialog(std::function<int(TFmSelect&)> script)
    {
        m_previous = SetSelectDialogRunner([this, script](TFmSelect& dialog) {
            // Counted before the script runs, so runs tells whether a dialog opened at all,
            // whatever the script answers.
            ++runs;
            int r = script(dialog);
            // An action that closed the dialog decides the result.
            if (dialog.result() == QDialog::Accepted) r = QDialog::Accepted;
            return r;
        });
    }
    // Puts back the runner found at construction. Two drivers alive at once must therefore end in
    // reverse order, as local variables do.
    ~TScriptedDialog() { SetSelectDialogRunner(m_previous); }
    // Number of dialogs run; zero shows that a selection was settled, or refused, without one.
    int runs = 0;

private:
    TSelectDialogRunner m_previous;
};

// Captions in row order, as the view shows them at the moment of the call, filter included.
QStringList shownCaptions(TFmSelect& dialog)
{
    QStringList captions;
    for (int r = 0; r < dialog.LView()->GetItemCount(); ++r) {
        ComPtr<IElement> e = query<IElement>(dialog.LView()->GetElementAt(r));
        // A row that is no element adds an empty string, so positions in the result stay equal to
        // row numbers.
        captions << (e ? e->GetCaption() : QString());
    }
    return captions;
}

// Selects exactly the given rows and makes the first of them current. An empty list only clears
// the selection.
void selectRows(TCellView* view, const QList<int>& rows)
{
    view->ClearSelection();
    for (int r : rows)
        view->selectionModel()->select(view->model()->index(r, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the current row without touching the selection built above. The guard is
    // needed because first() must not be called on an empty list.
    if (!rows.isEmpty())
        view->selectionModel()->setCurrentIndex(view->model()->index(rows.first(), 0), QItemSelectionModel::NoUpdate);
}

// Gives each test a new program and a list of four rows: apple 0, apricot 1, banana 2, cherry 3. A
// row that a test adds itself becomes number 4.
class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registers the selection before the tests ask the program for one; without a registered
        // service SelectElement returns null.
        InstallSelectionServices();
        program = NewProgram<TSelectProgram>();
        apple = new TSelRow(QStringLiteral("apple"), 3);
        apricot = new TSelRow(QStringLiteral("apricot"), 5);
        banana = new TSelRow(QStringLiteral("banana"), 7);
        cherry = new TSelRow(QStringLiteral("cherry"), 1, -1);  // disabled
        list = MakeList(QStringLiteral("水果"), {X(apple), X(apricot), X(banana), X(cherry)});
    }

    // A borrowed pointer into list, valid while the fixture holds that list.
    IInterface* source() { return AsIntf(list.get()); }

    ComPtr<TSelectProgram> program;
    // The very objects put in the list, kept so that tests can check by identity which one was
    // chosen.
    ComPtr<TSelRow> apple, apricot, banana, cherry;
    ComPtr<TFilterCollection> list;
};

TEST_F(SelectionTest, ASingleClearHitIsTakenWithoutADialog)
{
    // Answers Rejected, so banana could not come back through a dialog; it has to come from the
    // search itself.
    TScriptedDialog dialog([](TFmSelect&) { return QDialog::Rejected; });
    ComPtr<IInterface> chosen = program->SelectElement(source(), QStringLiteral("ban"));
    EXPECT_TRUE(SameObject(chosen.get(), X(banana)));
    EXPECT_EQ(dialog.runs, 0);
    EXPECT_EQ(program->progress->tasks, QStringList{QStringLiteral("初始化")});
    // Every progress task that was begun has been ended, on this path without a dialog too.
    EXPECT_EQ(program->progress->open, 0);

    // Several elements: the one hit comes back as a list of one.
    ComPtr<IInterfaceList> many = program->SelectElements(source(), QStringLiteral("ban"));
    ASSERT_TRUE(many);
    ASSERT_EQ(many->Count(), 1);
    EXPECT_TRUE(SameObject(many->Get(0).get(), X(banana)));
    EXPECT_EQ(dialog.runs, 0);
}

// A basic-data row that is also a collection.
class TCollectionRow : public Implements<TSelRow, ICollection> {
public:
    using Implements::Implements;
    ZELVO_CLASS(TCollectionRow)
    ComPtr<IInterfaceList> GetItems() override { return NewInterfaceList(); }
    // This and the next three answer with the TSelRow base, so the row keeps the ID and texts of a
    // plain row and differs only in having items.
    TGUID GetID() override { return TSelRow::GetID(); }
    QString GetCaption() override { return TSelRow::GetCaption(); }
    QString GetDescription() override { return TSelRow::GetDescription(); }
    QString GetTypeCaption() override { return TSelRow::GetTypeCaption(); }
};

// Each case searches with one text and rejects the dialog that opens. What the dialog shows is
// copied out in the script.
TEST_F(SelectionTest, SearchesThatDoNotGiveOneUsableHitOpenTheDialog)
{
    ComPtr<TCollectionRow> nested(new TCollectionRow(QStringLiteral("nested box")));
    // Goes in as the fifth row, so the cases that show the whole list end with it.
    list->GetItems()->Add(X(nested));
    struct Case {
        const char* text;
        // Whether the dialog opens on a filter result. It is true for one or more hits, but false
        // for zzz: with no hit the whole list shows.
        bool filterShown;
        QStringList shown;
    } cases[] = {
        // Two hits: both shown first, as a filter result.
        {"ap", true, {QStringLiteral("apple"), QStringLiteral("apricot")}},
        // A disabled single hit is shown, not taken.
        {"cherry", true, {QStringLiteral("cherry")}},
        // A single hit that is a list is shown, not taken.
        {"nested", true, {QStringLiteral("nested box")}},
        // No text: the whole list, nothing filtered.
        {"", false, {QStringLiteral("apple"), QStringLiteral("apricot"), QStringLiteral("banana"),
                     QStringLiteral("cherry"), QStringLiteral("nested box")}},
        // Nothing found: the dialog opens on an empty filter result.
        {"zzz", false, {QStringLiteral("apple"), QStringLiteral("apricot"), QStringLiteral("banana"),
                        QStringLiteral("cherry"), QStringLiteral("nested box")}},
    };
    for (const Case& c : cases) {
        bool filterShown = false;
        QStringList shown;
        QString searchText;
        TScriptedDialog dialog([&](TFmSelect& d) {
            filterShown = d.FilterShown();
            shown = shownCaptions(d);
            searchText = d.ESearch()->text();
            return QDialog::Rejected;
        });
        ComPtr<IInterface> chosen = program->SelectElement(source(), QString::fromUtf8(c.text));
        // Even a text with exactly one hit gives null here, since cherry and nested box are only
        // shown and the script then rejects.
        EXPECT_EQ(chosen, nullptr) << c.text;
        EXPECT_EQ(dialog.runs, 1) << c.text;
        EXPECT_EQ(filterShown, c.filterShown) << c.text;
        EXPECT_EQ(shown, c.shown) << c.text;
        // The text searched by is carried into the search box, also when it found nothing.
        EXPECT_EQ(searchText, QString::fromUtf8(c.text));
    }
}

TEST_F(SelectionTest, NeitherFolderNorCollectionSelectsNothing)
{
    // Would accept any dialog, so the null results below come from the refused source and not from
    // a cancelled run.
    TScriptedDialog dialog([](TFmSelect&) { return QDialog::Accepted; });
    EXPECT_EQ(program->SelectElement(X(apple), QStringLiteral("apple")), nullptr);
    // A null source is taken like an unsuitable one: the answer is a null list, not an empty one.
    EXPECT_EQ(program->SelectElements(nullptr, QString()), nullptr);
    EXPECT_EQ(dialog.runs, 0);
}

TEST_F(SelectionTest, OneOrSeveralElementsComeBackOnOk)
{
    {
        // The script answers Rejected, but acSelect has accepted the dialog by then, and
        // TScriptedDialog lets that decide.
        TScriptedDialog dialog([](TFmSelect& d) {
            EXPECT_FALSE(d.LView()->MultiSelect());
            EXPECT_FALSE(d.Action(QStringLiteral("acSelectAll"))->isVisible());
            // Row 1 is apricot, the element expected back.
            selectRows(d.LView(), {1});
            d.UpdateActions();
            d.Action(QStringLiteral("acSelect"))->trigger();
            return QDialog::Rejected;
        });
        ComPtr<IInterface> chosen = program->SelectElement(source(), QString());
        EXPECT_TRUE(SameObject(chosen.get(), X(apricot)));
    }
    {
        TScriptedDialog dialog([](TFmSelect& d) {
            EXPECT_TRUE(d.LView()->MultiSelect());
            // Rows 0 and 2 are apple and banana; they come back in that order.
            selectRows(d.LView(), {0, 2});
            d.Action(QStringLiteral("acSelect"))->trigger();
            return QDialog::Rejected;
        });
        ComPtr<IInterfaceList> chosen = program->SelectElements(source(), QString());
        ASSERT_TRUE(chosen);
        ASSERT_EQ(chosen->Count(), 2);
        EXPECT_TRUE(SameObject(chosen->Get(0).get(), X(apple)));
        EXPECT_TRUE(SameObject(chosen->Get(1).get(), X(banana)));
    }
    {
        // OK without a selected row chooses nothing.
        TScriptedDialog dialog([](TFmSelect&) { return QDialog::Accepted; });
        // Accepted with no row selected gives null in both forms, so callers need not expect an
        // empty list.
        EXPECT_EQ(program->SelectElement(source(), QString()), nullptr);
        EXPECT_EQ(program->SelectElements(source(), QString()), nullptr);
    }
}

// Row 3 is cherry, the disabled one. In the second case selectRows makes row 0 current, so looking
// at the current row alone would let cherry through; the whole selection has to be checked.
TEST_F(SelectionTest, DisabledBasicDataIsRefusedAndTheDialogStays)
{
    struct Case {
        QList<int> rows;
        bool many;
    } cases[] = {
        {{3}, false},        // the disabled row alone
        {{0, 3}, true},      // among several, the focused one enabled
    };
    for (const Case& c : cases) {
        // Created anew for each case, so the count of one message is that case's own.
        plat::ScriptedMessageBoxes boxes;
        int result = -1;
        TScriptedDialog dialog([&](TFmSelect& d) {
            selectRows(d.LView(), c.rows);
            d.Action(QStringLiteral("acSelect"))->trigger();
            // Read inside the script, right after the action, to show that the refused choice did
            // not close the dialog as accepted.
            result = d.result();
            return QDialog::Rejected;
        });
        if (c.many) { EXPECT_EQ(program->SelectElements(source(), QString()), nullptr); }
        else { EXPECT_EQ(program->SelectElement(source(), QString()), nullptr); }
        EXPECT_NE(result, QDialog::Accepted);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("不能选择已禁用的数据"));
        EXPECT_EQ(boxes.last().caption, QStringLiteral("选择提醒"));
        EXPECT_EQ(boxes.last().flags, MB_ICONINFORMATION);
    }
}

TEST_F(SelectionTest, ASubListOpensInPlaceAndBackAndForwardMoveBetweenLists)
{
    ComPtr<TFilterCollection> nested = MakeList(QStringLiteral("盒子"), {X(banana)});
    list->GetItems()->Add(AsIntf(nested.get()));
    // Built directly and never run modally, so the test can step through it and check after each
    // action.
    TFmSelect d;
    d.SetProgram(program.get());
    d.Action(QStringLiteral("acSingleSelect"))->trigger();
    // Adding to the history shows the list at once. As the first entry it has nothing before it,
    // so acPrior stays disabled.
    d.SelectionHistory()->Add(source());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("选择 - 水果"));
    EXPECT_FALSE(d.Action(QStringLiteral("acPrior"))->isEnabled());

    selectRows(d.LView(), {4});
    // On a row that is itself a list the select action goes into it instead of accepting the
    // dialog.
    d.Action(QStringLiteral("acSelect"))->trigger();
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(shownCaptions(d), QStringList{QStringLiteral("banana")});
    EXPECT_EQ(d.windowTitle(), QStringLiteral("选择 - 盒子"));
    EXPECT_TRUE(d.Action(QStringLiteral("acPrior"))->isEnabled());

    d.Action(QStringLiteral("acPrior"))->trigger();
    // The four rows of the fixture and the nested list.
    EXPECT_EQ(shownCaptions(d).size(), 5);
    // Coming back, the list shows the row it was left at.
    EXPECT_TRUE(SameObject(d.LView()->GetFocusedElement().get(), AsIntf(nested.get())));
    ASSERT_TRUE(d.Action(QStringLiteral("acNext"))->isEnabled());
    d.Action(QStringLiteral("acNext"))->trigger();
    EXPECT_EQ(shownCaptions(d), QStringList{QStringLiteral("banana")});
}

TEST_F(SelectionTest, TypingFiltersOnKeyReleaseAndClearingOrBackLeavesTheFilter)
{
    TFmSelect d;
    d.SetProgram(program.get());
    d.SelectionHistory()->Add(source());
    d.show();
    d.ESearch()->setFocus();

    // Each click is a press and a release, and the filter follows the release; after the second
    // one the search is for ap.
    QTest::keyClicks(d.ESearch(), QStringLiteral("ap"));
    EXPECT_TRUE(d.FilterShown());
    EXPECT_EQ(shownCaptions(d), (QStringList{QStringLiteral("apple"), QStringLiteral("apricot")}));

    // Back leaves the filter result.
    d.Action(QStringLiteral("acPrior"))->trigger();
    EXPECT_FALSE(d.FilterShown());
    EXPECT_EQ(shownCaptions(d).size(), 4);

    // Cherry has an r as well, yet only apricot is left: the box still holds ap from before, so
    // the search is for apr.
    QTest::keyClicks(d.ESearch(), QStringLiteral("r"));
    EXPECT_EQ(shownCaptions(d), QStringList{QStringLiteral("apricot")});
    d.ESearch()->clear();
    // clear() sends no key event, so a release is sent by hand to make the dialog notice the empty
    // box.
    QTest::keyRelease(d.ESearch(), Qt::Key_Backspace);
    EXPECT_FALSE(d.FilterShown());
    EXPECT_EQ(shownCaptions(d).size(), 4);
}

TEST_F(SelectionTest, ChangingTheSearchTextMakesTheFirstMatchingRowCurrent)
{
    TFmSelect d;
    d.SetProgram(program.get());
    d.SelectionHistory()->Add(source());
    // Called directly, without keys: the current row moves to the first match, here from the top
    // of the list to banana.
    d.SearchTextChanged(QStringLiteral("ban"));
    EXPECT_TRUE(SameObject(d.LView()->GetFocusedElement().get(), X(banana)));
    // A text that matches no row leaves the current row where it was.
    d.SearchTextChanged(QStringLiteral("nothing like it"));
    EXPECT_TRUE(SameObject(d.LView()->GetFocusedElement().get(), X(banana)));
}

TEST_F(SelectionTest, ALinkCellOpensItsListForViewingUntilReturn)
{
    ComPtr<TFilterCollection> linked = MakeList(QStringLiteral("明细"), {X(cherry)});
    // Gives apple alone a linked list; the other rows keep none.
    apple->SetLink(AsIntf(linked.get()));
    TFmSelect d;
    d.SetProgram(program.get());
    d.SelectionHistory()->Add(source());

    // The second argument is the row: 1 is apricot, and without a link the call changes nothing.
    d.OpenLinkCell(0, 1);  // apricot has no link
    EXPECT_FALSE(d.Viewing());
    d.OpenLinkCell(0, 0);
    EXPECT_TRUE(d.Viewing());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("查看 - 明细"));
    // A list opened through a link is only for looking at: selecting is off, and the action that
    // returns to selection is on.
    EXPECT_FALSE(d.Action(QStringLiteral("acSelect"))->isEnabled());
    EXPECT_TRUE(d.Action(QStringLiteral("AcToSelectModel"))->isEnabled());

    d.Action(QStringLiteral("AcToSelectModel"))->trigger();
    EXPECT_FALSE(d.Viewing());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("选择 - 水果"));
    // Forward goes back to the list viewed last.
    ASSERT_TRUE(d.Action(QStringLiteral("acNext"))->isEnabled());
    // The dialog goes back into viewing mode along with the list, not just to its rows.
    d.Action(QStringLiteral("acNext"))->trigger();
    EXPECT_TRUE(d.Viewing());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("查看 - 明细"));
}

TEST_F(SelectionTest, StatusPanelShowsTasksAndProgress)
{
    TFmSelect d;
    IProgressTaskCallback* p = d.Progress();
    d.SetStatusText(QStringLiteral("就绪"));
    EXPECT_EQ(d.StatusPanelText(), QStringLiteral("就绪"));
    // Tasks nest, and the panel joins the names of the open ones with backslashes, the outer
    // first.
    p->BeginTask(QStringLiteral("外"));
    p->BeginTask(QStringLiteral("内"));
    EXPECT_TRUE(d.Action(QStringLiteral("acStop"))->isEnabled());
    EXPECT_FALSE(p->IsStopped());
    // 3 of 10 is shown as the count with 30% behind it.
    p->SetProgress(3, 10, QStringLiteral("行"));
    EXPECT_EQ(d.StatusPanelText(), QStringLiteral("外\\内\\ 行 3(30%)"));
    // A step has no total, so the panel shows the count alone and no percentage.
    p->StepText(7, QStringLiteral("读"));
    EXPECT_EQ(d.StatusPanelText(), QStringLiteral("外\\内\\ 读 7"));
    d.Action(QStringLiteral("acStop"))->trigger();
    // Stopping only raises a flag for the running work to read; the tasks stay open until each is
    // ended.
    EXPECT_TRUE(p->IsStopped());
    p->EndTask();
    // The inner task has ended but the outer still runs, so it can still be stopped.
    EXPECT_TRUE(d.Action(QStringLiteral("acStop"))->isEnabled());
    p->EndTask();
    EXPECT_FALSE(d.Action(QStringLiteral("acStop"))->isEnabled());
    // With the last task gone the panel is empty; the text 就绪 set before the tasks does not come
    // back.
    EXPECT_EQ(d.StatusPanelText(), QString());
}

TEST_F(SelectionTest, AFolderIsSearchedAndItsTreeLoadedBeforeTheDialog)
{
    using namespace foldertest;
    ComPtr<TTestFolder> root(new TTestFolder(QStringLiteral("根")));
    ComPtr<TTestFolder> sub(new TTestFolder(QStringLiteral("子")));
    root->AddSubFolder(sub.get());
    root->AddDocument(X(apple));
    root->AddDocument(X(banana));
    sub->SubFolders()->state = 0;  // not read yet

    TScriptedDialog none([](TFmSelect&) { return QDialog::Rejected; });
    // The search goes through the folder's documents and, as with a plain list, takes a single hit
    // without a dialog.
    EXPECT_TRUE(SameObject(program->SelectElement(AsFolder(root.get()), QStringLiteral("ban")).get(), X(banana)));
    EXPECT_EQ(none.runs, 0);
    // Without a search (empty text) only the tree loading reads the lists.
    sub->SubFolders()->state = 0;
    // Marks the root's list unread as well, so that reading it again shows in the counters taken
    // below.
    root->Loader()->state = 0;
    const int subLoads = sub->SubFolders()->loads;
    const int rootLoads = root->Loader()->loads;

    // Kept only to be compared after the run; root holds the folder itself.
    IInterface* source = nullptr;
    QStringList shown;
    bool filterEnabled = false;
    // Replaces the runner set by none above, which gets it back when this one is destroyed.
    TScriptedDialog dialog([&](TFmSelect& d) {
        source = d.Source().get();
        shown = shownCaptions(d);
        d.ESearch()->setText(QStringLiteral("a"));
        // Noted before triggering: a text in the search box of a folder makes the filter action
        // available.
        filterEnabled = d.Action(QStringLiteral("acFilter"))->isEnabled();
        // "过滤" searches the whole folder tree.
        d.Action(QStringLiteral("acFilter"))->trigger();
        // Both hits are documents; the sub-folder row is filtered out.
        EXPECT_TRUE(d.FilterShown());
        EXPECT_EQ(shownCaptions(d), (QStringList{QStringLiteral("apple"), QStringLiteral("banana")}));
        d.Action(QStringLiteral("acPrior"))->trigger();
        // The sub-folder row opens the sub-folder.
        selectRows(d.LView(), {0});
        // Row 0 is the sub-folder again only because the step back left the filter result; within
        // it row 0 was apple.
        d.Action(QStringLiteral("acSelect"))->trigger();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("选择 - 子"));
        return QDialog::Rejected;
    });
    EXPECT_EQ(program->SelectElement(AsFolder(root.get()), QString()), nullptr);
    EXPECT_EQ(dialog.runs, 1);
    EXPECT_TRUE(SameObject(source, AsFolder(root.get())));
    // Sub-folders are listed ahead of documents, in one list.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("子"), QStringLiteral("apple"), QStringLiteral("banana")}));
    EXPECT_TRUE(filterEnabled);
    // The folder's list and the sub-folder lists below it were read.
    EXPECT_GT(root->Loader()->loads, rootLoads);
    EXPECT_GT(sub->SubFolders()->loads, subLoads);
}

// --- list factories ---------------------------------------------------------------------

TEST_F(SelectionTest, ListFactoriesMakeListsThatEndWithTheProgram)
{
    ComPtr<IInterfaceList> rows = Rows({X(apple), X(banana)});
    ComPtr<IColumnsAble> columns = CellSetOf(list.get())->GetColumnsAble();
    // Gives the source columns a sort, so the checks below can tell that the new range takes over
    // its column and direction.
    columns->SortByDisplayColumn(1);
    auto* manager = static_cast<TLifeManager*>(program->GetLifeManager().get());
    // Baseline for the program's own entries; the three lists made below must raise it by exactly
    // three.
    const int before = manager->Count();

    ComPtr<IInterface> range = program->CreateSelectedRange(rows.get(), columns.get());
    ComPtr<ICellSet> rangeSet = query<ICellSet>(range);
    ASSERT_TRUE(rangeSet);
    EXPECT_EQ(rangeSet->GetItems()->Count(), 2);
    // The range follows the column source passed in, and so is sorted like the list it was taken
    // from.
    EXPECT_EQ(rangeSet->GetColumnsAble()->GetSortColumn(), columns->GetSortColumn());
    EXPECT_EQ(rangeSet->GetColumnsAble()->GetSortDirection(), columns->GetSortDirection());

    ComPtr<IInterface> filter = program->CreateFilterCollection(QStringLiteral("找到的"), rows.get(), nullptr);
    ComPtr<IElement> filterElement = query<IElement>(filter);
    ASSERT_TRUE(filterElement);
    EXPECT_EQ(filterElement->GetCaption(), QStringLiteral("找到的"));
    // Without a column source the list loads its own columns.
    EXPECT_EQ(query<ICellSet>(filter)->GetColumnsAble()->GetVisibleCount(), 2);
    EXPECT_EQ(query<IViewElement>(filter)->GetPageKind(), 1);

    ComPtr<IInterface> grid = program->CreateFilterViewByGridView(QStringLiteral("表格"), rows.get(), columns.get());
    ASSERT_TRUE(query<IViewElement>(grid));
    // The grid form answers page kind 2, the plain filter collection above 1; that is how the two
    // kinds are told apart.
    EXPECT_EQ(query<IViewElement>(grid)->GetPageKind(), 2);
    EXPECT_EQ(query<IElement>(grid)->GetDescription(), QStringLiteral("表格"));

    // The range, the filter and the grid are each registered with the life manager by the factory
    // that makes them.
    EXPECT_EQ(manager->Count(), before + 3);
    // The program's end ends the range: it lets go of its elements.
    manager->EndAll();
    // rangeSet still holds the object, so it can be asked after its end, but its items have been
    // let go.
    EXPECT_EQ(rangeSet->GetItems()->Count(), 0);
}

TEST_F(SelectionTest, WithoutARegisteredSelectionNothingIsSelectedAndNoDialogShows)
{
    TScriptedDialog dialog([](TFmSelect&) { return QDialog::Accepted; });
    // Holds the service while it is unregistered, so it can be put back at the end of the test.
    const ComPtr<ISelectionService> saved = RegisteredSelectionService();
    // Null takes the registration away; both forms of selection then answer null before any dialog
    // opens.
    RegisterSelectionService(nullptr);
    EXPECT_EQ(program->SelectElement(source(), QStringLiteral("ban")), nullptr);
    EXPECT_EQ(program->SelectElements(source(), QString()), nullptr);
    EXPECT_EQ(dialog.runs, 0);
    // Registering again (twice changes nothing) brings the selection back.
    InstallSelectionServices();
    InstallSelectionServices();
    EXPECT_TRUE(SameObject(program->SelectElement(source(), QStringLiteral("ban")).get(), X(banana)));
    // The registration outlives the fixture, so the service found at the start is put back for the
    // tests that follow.
    RegisterSelectionService(saved.get());
}

}  // namespace

namespace {

TEST_F(SelectionTest, OpensOnTheListWithACurrentRowAndRoomForItsColumns)
{
    TFmSelect d;
    d.SetProgram(program.get());
    d.SelectionHistory()->Add(source());
    // Narrower than the columns: showing widens it.
    d.resize(120, 300);
    d.show();
    QApplication::setActiveWindow(&d);
    // The checks on focus below hold only in an active window, so the test stops here if the
    // window does not become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    EXPECT_TRUE(d.LView()->hasFocus());
    EXPECT_EQ(d.LView()->ItemIndex(), 0);
    EXPECT_TRUE(d.Action(QStringLiteral("acSelect"))->isEnabled());
    // The columns fit in the visible width, so there is nothing to scroll sideways.
    EXPECT_GE(d.LView()->viewport()->width(), d.LView()->horizontalHeader()->length());
    // No row was selected by hand: the row made current on opening is enough for Enter to accept
    // apple.
    QTest::keyClick(d.LView(), Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(SameObject(d.GetSelectedElement().get(), X(apple)));
}

TEST_F(SelectionTest, KeysMoveBetweenTheSearchBoxAndTheList)
{
    TFmSelect d;
    d.SetProgram(program.get());
    d.SelectionHistory()->Add(source());
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));

    // Down in the search box: to the list, on its first row.
    d.ESearch()->setFocus();
    QTest::keyClick(d.ESearch(), Qt::Key_Down);
    EXPECT_TRUE(d.LView()->hasFocus());
    EXPECT_EQ(d.LView()->ItemIndex(), 0);

    // A letter typed in the list goes on in the search box.
    QTest::keyClick(d.LView(), Qt::Key_B);
    // The key is not lost on the way: the focus moves and the letter arrives in the box as its
    // text.
    EXPECT_TRUE(d.ESearch()->hasFocus());
    EXPECT_EQ(d.ESearch()->text(), QStringLiteral("b"));

    // Enter in the list selects the current row: the row the search found.
    d.ESearch()->clear();
    // The release makes the dialog notice the emptied box and leave the filter; clear() alone
    // sends no key event.
    QTest::keyRelease(d.ESearch(), Qt::Key_Backspace);
    QTest::keyClick(d.ESearch(), Qt::Key_Return);
    // Enter in the search box only moves to the list. The next key is meant for the list, so the
    // test stops if the focus is elsewhere.
    ASSERT_TRUE(d.LView()->hasFocus());
    QTest::keyClick(d.LView(), Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Banana is current since the search for b and stays so once the filter is gone; otherwise
    // Enter would have taken apple, the first row.
    EXPECT_TRUE(SameObject(d.GetSelectedElement().get(), X(banana)));
}

// Enter on a row that is a list opens it with its first row current, so
// the next Enter picks from it: from the keyboard alone, down to a ware in
// a folder.
TEST_F(SelectionTest, EnterOnAFolderOpensItOnItsFirstRowAndTheNextEnterPicks)
{
    ComPtr<TFilterCollection> nested = MakeList(QStringLiteral("盒子"), {X(banana)});
    list->GetItems()->Add(AsIntf(nested.get()));
    TFmSelect d;
    d.SetProgram(program.get());
    // Single selection, the mode in which one Enter is to pick one element.
    d.Action(QStringLiteral("acSingleSelect"))->trigger();
    d.SelectionHistory()->Add(source());
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    ASSERT_EQ(d.LView()->ItemIndex(), 0);
    selectRows(d.LView(), {4});
    // Makes sure Enter goes to the list, with the nested list in row 4 as the current row.
    d.LView()->setFocus();
    ASSERT_TRUE(SameObject(d.LView()->GetFocusedElement().get(), AsIntf(nested.get())));
    QTest::keyClick(d.LView(), Qt::Key_Return);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("选择 - 盒子"));
    EXPECT_TRUE(d.LView()->hasFocus());
    // Without a current row in the newly opened list the second Enter would have nothing to pick.
    EXPECT_EQ(d.LView()->ItemIndex(), 0);
    QTest::keyClick(d.LView(), Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(SameObject(d.GetSelectedElement().get(), X(banana)));
}

}  // namespace

namespace {

TEST_F(SelectionTest, AFolderTreeThatLeadsBackToItselfIsLoadedOnce)
{
    using namespace foldertest;
    ComPtr<TTestFolder> root(new TTestFolder(QStringLiteral("根")));
    ComPtr<TTestFolder> sub(new TTestFolder(QStringLiteral("子")));
    root->AddSubFolder(sub.get());
    // Closes the loop: root holds sub and sub holds root. Loading has to recognise a folder it has
    // already read, or it would go round without end.
    sub->AddSubFolder(root.get());
    TScriptedDialog dialog([](TFmSelect&) { return QDialog::Rejected; });
    EXPECT_EQ(program->SelectElement(AsFolder(root.get()), QString()), nullptr);
    // Getting here with one run shows that the loading ended and the dialog opened once.
    EXPECT_EQ(dialog.runs, 1);
    // Undo the loop so that both folders can go.
    sub->SubFolders()->GetItems()->Clear();
    sub->Op()->Synchronize(0, nullptr);
}

}  // namespace

}  // namespace FmSelectTestFile
