/*
 * Runs list collections through deleting, searching, summing, writing HTML and giving cells and
 * menus, and checks the free routines that load and look up items. A test builds rows with the
 * helpers of ListTestSupport.h, wraps them with MakeList or CreateWithItems, and calls the result
 * through CollectionOp() or an interface it supports. The small classes defined here play rows,
 * folders, loaders and managers with fixed or recorded answers, so a check can tell what was asked
 * as well as what came back. Tests that replace the tick source capture a local clock by
 * reference, so they put the default back before that clock goes out of scope.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include "ListTestSupport.h"
#include "core/Clock.h"
#include "framework/opclass/CollectionRoutines.h"
#include "framework/opclass/CollectoinOp.h"
#include "framework/opclass/ListSupport.h"
#include "platform/MsgBox.h"

namespace CollectionTestFile {

using namespace listtest;

namespace {

// The framework builds a new fixture object for each TEST_F, so the option lasts for one test. The
// plain TEST cases that need it declare their own.
class Collections : public ::testing::Test {
protected:
    TScopedOption option;
};

// Rows that can be asked to delete themselves, in a list they leave when deleted.
struct DelFixture {
    // Rows are held twice: by the list, which they leave when deleted, and by the member `rows`,
    // so a test can still read the flags of a row that is gone from the list.
    explicit DelFixture(int n)
    {
        auto spec = MakeColumns({"名称"});
        // This local hides the member of the same name, hence `this->rows` below for the fixture's
        // own references.
        ComPtr<IInterfaceList> rows = NewInterfaceList();
        for (int i = 0; i < n; ++i) {
            auto* row = new TDelRow(spec, {QStringLiteral("行%1").arg(i + 1)});
            rows->Add(static_cast<IRichListItem*>(row));
            this->rows << ComPtr<TDelRow>(row);
        }
        list = MakeList(rows.get());
        // The owner is the item list the collection itself gives out, so it can be set only after
        // MakeList has run. Without it a row would have no list to leave.
        for (auto& r : this->rows) r->owner = list->GetItems().get();
    }
    QList<ComPtr<TDelRow>> rows;
    ComPtr<TFilterCollection> list;
};

}  // namespace

TEST_F(Collections, CanDeleteNeedsOneDeletableItem)
{
    // A text that no call gives: the checks then show that `reason` is written both ways, with the
    // message for the empty list and with an empty string on success.
    QString reason = QStringLiteral("x");
    auto empty = MakeList(NewInterfaceList().get());
    EXPECT_FALSE(empty->CollectionOp()->CanDelete(reason));
    EXPECT_EQ(reason, QStringLiteral("无可删除的数据"));
    // A list that has an item, but one that does not offer deletion: having rows is not enough.
    auto plain = MakeList(MakeRows(MakeColumns({"a"}), {{1}}).get());
    EXPECT_FALSE(plain->CollectionOp()->CanDelete(reason));
    DelFixture f(2);
    EXPECT_TRUE(f.list->CollectionOp()->CanDelete(reason));
    EXPECT_EQ(reason, QString());
}

// One confirmation; from the last item back; the first refusal stops the
// loop and is shown once.
TEST_F(Collections, DeleteAllStopsAtTheFirstRefusal)
{
    DelFixture f(3);
    f.rows[1]->refusal = QStringLiteral("该单据已复核");
    // One answer is enough for the two boxes that follow, since only the first asks a question;
    // the second just reports why the loop ended.
    plat::ScriptedMessageBoxes boxes({IDYES});
    // The result is 0 although the loop was cut short: it tells that the user agreed, not that the
    // rows are gone. A declined question gives 1, as DeleteAllDeclinedOrSilent shows.
    EXPECT_EQ(f.list->CollectionOp()->Delete(false), 0);
    EXPECT_TRUE(f.rows[2]->deleted);
    // The user has confirmed once for the whole list, so the row is told to delete itself silently
    // even though the list was called with false.
    EXPECT_TRUE(f.rows[2]->deletedSilently);
    EXPECT_FALSE(f.rows[1]->deleted);
    EXPECT_EQ(f.rows[0]->asked, 0);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.asked()[0].text, QStringLiteral("确认要删除这 3 项\r\n警告:该操作不可恢复!"));
    EXPECT_EQ(boxes.asked()[0].caption, QStringLiteral("确认删除多项"));
    EXPECT_EQ(boxes.asked()[0].flags, 0x34);
    EXPECT_EQ(boxes.asked()[1].text, QStringLiteral("删除中断:该单据已复核"));
    EXPECT_EQ(boxes.asked()[1].caption, QStringLiteral("删除提示"));
    EXPECT_EQ(boxes.asked()[1].flags, 0x10);
    // Of the three rows only 行3 went; 行2 refused and 行1 was not reached.
    EXPECT_EQ(f.list->GetItems()->Count(), 2);
}

// A delete that fails stops the loop too and is reported like a refusal.
TEST_F(Collections, DeleteAllStopsAtAFailureAndSaysSo)
{
    DelFixture f(3);
    // This row does not refuse when asked, so the loop gets as far as deleting it and fails there.
    // Being last in the list, it is the first one tried, and nothing is deleted.
    f.rows[2]->result = E_FAIL;
    plat::ScriptedMessageBoxes boxes({IDYES});
    EXPECT_EQ(f.list->CollectionOp()->Delete(false), 0);
    EXPECT_FALSE(f.rows[2]->deleted);
    EXPECT_EQ(f.rows[1]->asked, 0);
    ASSERT_EQ(boxes.count(), 2);
    // The failing row gives no reason of its own, so the message is made from its caption: index 2
    // was named 行3 by the fixture.
    EXPECT_EQ(boxes.last().text, QStringLiteral("删除中断:行3 删除失败"));
    EXPECT_EQ(f.list->GetItems()->Count(), 3);
}

// Each block has its own rows and its own script of boxes, so that the counts of one case do not
// run into the next.
TEST_F(Collections, DeleteAllDeclinedOrSilent)
{
    {
        DelFixture f(2);
        plat::ScriptedMessageBoxes boxes({IDNO});
        EXPECT_EQ(f.list->CollectionOp()->Delete(false), 1);
        EXPECT_EQ(f.list->GetItems()->Count(), 2);
        EXPECT_EQ(f.rows[1]->asked, 0);
    }
    {
        DelFixture f(3);
        f.rows[0]->refusal = QStringLiteral("no");
        // No answers are scripted: a silent delete must neither ask nor report, and the count of 0
        // below checks both.
        plat::ScriptedMessageBoxes boxes;
        // Rows 2 and 1 go, row 0 refuses, and the result is still 0. A silent caller has to look
        // at the remaining items to learn of the refusal.
        EXPECT_EQ(f.list->CollectionOp()->Delete(true), 0);
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_TRUE(f.rows[2]->deleted && f.rows[1]->deleted);
        EXPECT_FALSE(f.rows[0]->deleted);
    }
    {
        DelFixture f(2);
        f.rows[1]->result = E_FAIL;
        plat::ScriptedMessageBoxes boxes;
        EXPECT_EQ(f.list->CollectionOp()->Delete(true), 0);
        EXPECT_EQ(boxes.count(), 0);
        // Silence hides the message but not the stop: after the failure of row 1, row 0 is not
        // even asked.
        EXPECT_EQ(f.rows[0]->asked, 0);
    }
}

// Words are cut at every single blank; all must match, tested in order up
// to the first that does not.
TEST_F(Collections, FilterByTextSplitsOnSingleBlanks)
{
    auto spec = MakeColumns({"名称"});
    ComPtr<IInterfaceList> rows = MakeRows(spec, {{"abcd"}, {"abxx"}, {"zz"}});
    rows->Add(NewInterfaceList().get());  // an item that cannot be searched
    auto list = MakeList(rows.get());
    auto r = RowsOf(rows.get());
    ComPtr<IInterface> result;
    // The blanks at both ends give no words, while the double blank inside gives an empty one:
    // "ab", "", "cd". The empty word matches, so "abcd" passes all three, "abxx" fails on "cd",
    // and "zz" fails on "ab" and is asked nothing more.
    ASSERT_EQ(list->CollectionOp()->FilterByText(QStringLiteral("  ab  cd "), result, nullptr), 0);
    auto found = query<IInterfaceList>(result);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Count(), 1);
    EXPECT_EQ(r[0]->askedWords, (QStringList{"ab", "", "cd"}));
    EXPECT_EQ(r[1]->askedWords, (QStringList{"ab", "", "cd"}));
    EXPECT_EQ(r[2]->askedWords, (QStringList{"ab"}));

    // An empty text lets through what can be searched, which is not the whole list: three of the
    // four items, without the one added last.
    list->CollectionOp()->FilterByText(QString(), result, nullptr);
    EXPECT_EQ(query<IInterfaceList>(result)->Count(), 3);
}

TEST_F(Collections, FilterByStateFindAndSum)
{
    auto spec = MakeColumns({"名称"});
    const TGUID shared = TGUID::create();
    const TGUID state = TGUID::create();
    ComPtr<IInterfaceList> rows = NewInterfaceList();
    QList<ComPtr<TSumRow>> sums;
    for (int i = 0; i < 3; ++i) {
        auto* row = new TSumRow(spec, {i}, Currency::fromInt(10 * (i + 1)));
        // Rows 1 and 2 share an ID while rows 0 and 2 share a state. The two sets differ, so a
        // lookup by the wrong property would give a different row or count.
        if (i > 0) row->SetID(shared);
        if (i != 1) row->SetState(state);
        rows->Add(static_cast<IRichListItem*>(row));
        sums << ComPtr<TSumRow>(row);
    }
    auto list = MakeList(rows.get());
    ComPtr<IInterface> result;
    list->CollectionOp()->FilterByState(state, result, nullptr);
    EXPECT_EQ(query<IInterfaceList>(result)->Count(), 2);
    ASSERT_EQ(list->CollectionOp()->FindByID(shared, result), 0);
    // Two rows carry this ID; the one that stands first in the list is the answer.
    EXPECT_TRUE(SameObject(result.get(), static_cast<IRichListItem*>(sums[1].get())));
    EXPECT_EQ(list->CollectionOp()->GetItemByID(TGUID::create(), result), 1);
    // `result` still held the row found just before. A miss has to clear it, or the caller would
    // go on with the wrong item.
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(list->CollectionOp()->GetSum(), Currency::fromInt(60));
    // The list sums only while its first row does.
    EXPECT_TRUE(Supports<ISumAble>(list.get()));
    auto plain = MakeList(MakeRows(spec, {{1}}).get());
    EXPECT_FALSE(Supports<ISumAble>(plain.get()));
    // With no first row there is nothing to sum by, so the interface is refused, yet GetSum called
    // directly still gives a zero amount.
    auto empty = MakeList(NewInterfaceList().get());
    EXPECT_FALSE(Supports<ISumAble>(empty.get()));
    EXPECT_EQ(empty->CollectionOp()->GetSum(), Currency());
}

namespace {

// A row whose amount takes a millisecond to find, by a manual clock; the
// first one asked tells that the adding-up began.
class TSlowSumRow : public TSumRow {
public:
    // The row keeps references to the clock and the flag, so both must outlive it. The test
    // declares them before the lists that hold the rows.
    TSlowSumRow(TColumnsSpecPtr columns, Currency amount, plat::ManualClock& clock, bool& adding)
        : TSumRow(std::move(columns), {0}, amount), m_clock(clock), m_adding(adding)
    {
    }
    Currency GetSum() override
    {
        // Set before the amount is handed out, so the timer in the test can tell the holding of
        // rows from the adding-up that follows it.
        m_adding = true;
        m_clock.advance(1);
        return TSumRow::GetSum();
    }

private:
    plat::ManualClock& m_clock;
    bool& m_adding;
};

}  // namespace

// The total of a long list (the status bar's, once its last rows are read)
// lets the window take its events as it holds the rows and as it adds them
// up, never waiting more than 30 ms (the clock moves a millisecond at
// each look and each row added, and is looked at every 16 rows; a loaded
// machine makes each wait several times as long), and is the total of the rows as they
// stood once all were held: a sort meanwhile changes nothing, a new read
// while they are added up neither, and a new read while they are held is
// held and added up in their place.
TEST_F(Collections, TheSumOfALongListAnswersTheWindowAsItGoes)
{
    struct TCase {
        const char* name;
        bool whileAdding;  // else while the rows are held
        bool readAnew;     // else sorted (turned round)
        Currency sum;
    };
    // 2000 rows of 0..6 add up to 5995; the new read's 300 rows of 2, to 600.
    const TCase cases[] = {
        {"sorted while held", false, false, Currency::fromInt(5995)},
        {"sorted while added up", true, false, Currency::fromInt(5995)},
        {"read anew while held", false, true, Currency::fromInt(600)},
        {"read anew while added up", true, true, Currency::fromInt(5995)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        plat::ManualClock clock;
        // A look through the tick source moves the clock. The test's own calls to clock.now() go
        // past it and cost no time, so measuring does not change what is measured.
        plat::setTickSource([&] {
            clock.advance(1);
            return clock.now();
        });
        bool adding = false;
        auto spec = MakeColumns({"名称"});
        ComPtr<IInterfaceList> rows = NewInterfaceList();
        for (int i = 0; i < 2000; ++i)
            rows->Add(static_cast<IRichListItem*>(new TSlowSumRow(spec, Currency::fromInt(i % 7), clock, adding)));
        auto list = MakeList(rows.get());
        // `last` is when the window was last served and `longest` the widest gap so far. Both are
        // in clock time, so the speed of the machine plays no part.
        uint32_t last = clock.now(), longest = 0;
        bool changed = false, heldAnswered = false;
        QTimer events;
        // A timer of interval 0 fires each time events are taken. No event loop runs in this test,
        // so it fires only if GetSum takes events itself.
        QObject::connect(&events, &QTimer::timeout, [&] {
            longest = std::max(longest, clock.now() - last);
            last = clock.now();
            heldAnswered = heldAnswered || !adding;
            // The list is changed once, at the first event of the phase the case names: before any
            // row was asked for its amount, or after.
            if (changed || adding != c.whileAdding) return;
            changed = true;
            ComPtr<IInterfaceList> items = list->GetItems();
            if (c.readAnew) {
                // In the case that adds up already, the total must stay 5995 although the list is
                // emptied here, so the sum has to work from rows it holds itself and not from this
                // list.
                items->Clear();
                for (int i = 0; i < 300; ++i)
                    items->Add(static_cast<IRichListItem*>(new TSlowSumRow(spec, Currency::fromInt(2), clock, adding)));
            } else {
                // Swapping the ends inwards turns the list round. A loop that simply went on by
                // index would then meet some rows twice and miss others, and the total would be
                // off.
                for (int i = 0, j = items->Count() - 1; i < j; ++i, --j) items->Exchange(i, j);
            }
        });
        events.start(0);
        const uint32_t start = clock.now();
        const Currency sum = list->CollectionOp()->GetSum();
        events.stop();
        // The stretch from the last event to the end counts too; otherwise a sum that stopped
        // taking events halfway would pass.
        longest = std::max(longest, clock.now() - last);
        // The lambda refers to this round's clock, so it must be taken out before the round ends.
        plat::setTickSource({});
        EXPECT_TRUE(changed);
        EXPECT_TRUE(heldAnswered) << "the window took no events while the rows were held";
        // Guards against a run too short to prove anything. Even the case with 300 rows takes 300
        // ms, one for each row added.
        EXPECT_GE(clock.now() - start, 100u);
        EXPECT_LE(longest, 30u);
        EXPECT_EQ(sum, c.sum);
    }
}

namespace {

// A document with a link.
class TDocRow : public Implements<TTestRow, IDoc, IHrefElement> {
public:
    // The caption holds angle brackets on purpose, to show that GetHtml escapes it, while the
    // document's own markup goes in as it is.
    TDocRow(TColumnsSpecPtr spec, QString html, QString href)
        : Implements(std::move(spec), {QStringLiteral("单据<1>")}), m_html(std::move(html)), m_href(std::move(href))
    {
    }
    ZELVO_CLASS(TDocRow)
    TGUID GetID() override { return TTestRow::GetID(); }
    // The row's answers are passed on unchanged, so the document side of the object gives the same
    // caption and description as the list row.
    QString GetCaption() override { return TTestRow::GetCaption(); }
    QString GetDescription() override { return TTestRow::GetDescription(); }
    QString GetTypeCaption() override { return TTestRow::GetTypeCaption(); }
    QString GetDocumentHtml() override { return m_html; }
    QString GetHref() override { return m_href; }
    QString GetIconURL() override { return QString(); }

private:
    QString m_html, m_href;
};

}  // namespace

TEST_F(Collections, HtmlOfTheItemsDocuments)
{
    auto spec = MakeColumns({"名称"});
    ComPtr<IInterfaceList> rows = NewInterfaceList();
    rows->Add(static_cast<IRichListItem*>(new TDocRow(spec, "<p>1</p>", "{A}")));
    // A row without a document between two that have one: it leaves no trace in the text, not even
    // a link with its caption.
    rows->Add(static_cast<IRichListItem*>(new TTestRow(spec, {"no document"})));
    rows->Add(static_cast<IRichListItem*>(new TDocRow(spec, "<p>2</p>", "{B}")));
    auto list = MakeList(rows.get());
    QString html;
    ComPtr<TTestProgress> progress(new TTestProgress);
    ASSERT_EQ(list->CollectionOp()->GetHtml(progress.get(), html), 0);
    EXPECT_EQ(html, QStringLiteral("<A title=\"desc\" href=\"zizorur:{A}\">单据&lt;1&gt;</A><p>1</p>"
                                   "<A title=\"desc\" href=\"zizorur:{B}\">单据&lt;1&gt;</A><p>2</p>"));
    EXPECT_EQ(progress->tasks, (QStringList{"文本"}));
    EXPECT_EQ(progress->open, 0);

    // A stop keeps what was built, after the note.
    plat::ManualClock clock;
    plat::setTickSource([&] {
        // With 60 ms gone at each look, reports fall due within the three rows, and the first
        // report ends the work.
        clock.advance(60);
        return clock.now();
    });
    ComPtr<TTestProgress> stopping(new TTestProgress(0));
    // `html` still holds the full text from above; the call replaces it rather than adding to it.
    list->CollectionOp()->GetHtml(stopping.get(), html);
    plat::setTickSource({});
    // 66 is two thirds of the list cut to a whole number. The text has the first document alone.
    EXPECT_EQ(html, QStringLiteral("中断读取,66%的数据<A title=\"desc\" href=\"zizorur:{A}\">单据&lt;1&gt;</A><p>1</p>"));
}

// --- the cellset models of collections ----------------------------------------------------

namespace {

// An element holding items, with a cellset model of either kind.
template <class Model>
class TOwner : public Implements<TAggregateParentUniqueElement, ICollection> {
public:
    // The model gets the owner while it is still being built and asks it for items later, through
    // GetItems. That is why rows added after construction show up in the model.
    TOwner() : items(NewInterfaceList()), model(static_cast<ICollection*>(this)) {}
    ZELVO_CLASS(TOwner)
    HRESULT QueryInterface(const TGUID& iid, void** out) override
    {
        // The one interface the model answers for the owner; the rest are looked up on the owner
        // itself.
        if (iid == IDesignAbleCellset::IID) return model.LocalQuery(iid, out);
        return LocalQuery(iid, out);
    }
    TGUID GetID() override { return TAggregateParentUniqueElement::GetID(); }
    QString GetCaption() override { return QStringLiteral("所有者"); }
    QString GetDescription() override { return QString(); }
    QString GetTypeCaption() override { return QString(); }
    ComPtr<IInterfaceList> GetItems() override { return items; }
    ComPtr<IInterfaceList> items;
    Model model;
};

// A folder whose answers carry the column number, so that a check can tell which column was read.
// Its five columns differ in number from the two-column rows it is mixed with.
class TTestFolder : public Implements<TAggregateParentUniqueElement, IFolder> {
public:
    ZELVO_CLASS(TTestFolder)
    TGUID GetID() override { return TAggregateParentUniqueElement::GetID(); }
    QString GetCaption() override { return QStringLiteral("文件夹"); }
    QString GetDescription() override { return QString(); }
    QString GetTypeCaption() override { return QString(); }
    ComPtr<IFolder> GetParentFolder() override { return nullptr; }
    ComPtr<ISynchronizationAble> GetSynchronization() override { return nullptr; }
    int Rename(const QString&) override { return 0; }
    int RenameWithPrompt() override { return 0; }
    int Delete(bool) override { return 0; }
    ComPtr<IFolderChildCollection> GetSubFolders() override { return nullptr; }
    ComPtr<IFolderChildCollection> GetDocuments() override { return nullptr; }
    int GetColumnCount() override { return 5; }
    QString GetColumnCaption(int col) override { return QStringLiteral("F%1").arg(col); }
    Variant GetColumnValue(int col) override { return Variant(QStringLiteral("值%1").arg(col)); }
    // Column 4 is the odd one out, so the -1 in ChildFolderModelReadsTheFolders can only have come
    // from here.
    int GetColumnImageIndex(int col) override { return col == 4 ? -1 : 0; }
};

}  // namespace

TEST_F(Collections, ListItemModelTakesItsColumnsFromTheFirstRow)
{
    ComPtr<TOwner<TLIstItemCollectionOP>> owner(new TOwner<TLIstItemCollectionOP>);
    IDesignAbleCellset* model = &owner->model;
    // Without rows there are no columns, and asking for a caption anyway gives a placeholder
    // instead of failing.
    EXPECT_EQ(model->GetColumnCount(), 0);
    EXPECT_EQ(model->GetColumnCaption(0), QStringLiteral("未知"));
    owner->items->Add(static_cast<IFolder*>(new TTestFolder));
    owner->items->Add(NewInterfaceList().get());
    auto rows = MakeRows(MakeColumns({"甲", "乙"}, {CellFlags::Money, 0}, {0, 1}), {{1, 2}});
    owner->items->Add(rows->Get(0).get());
    // The folder stands first and has five columns, yet the count is 2: the model passes over
    // items that are not list rows until it finds one.
    EXPECT_EQ(model->GetColumnCount(), 2);
    EXPECT_EQ(model->GetColumnCaption(1), QStringLiteral("乙"));
    EXPECT_EQ(model->GetColumnOption(1), 1);
    EXPECT_EQ(model->GetCaption(), QStringLiteral("所有者"));
    Variant v;
    // Arguments are column, then row. Column 1 is read from each kind of item in turn: the folder
    // gives its own value, the plain list a placeholder, the row its cell.
    model->GetCellValue(1, 0, v);
    EXPECT_EQ(VarToStr(v), QStringLiteral("值1"));
    model->GetCellValue(1, 1, v);
    EXPECT_EQ(VarToStr(v), QStringLiteral("未知"));
    model->GetCellValue(1, 2, v);
    EXPECT_EQ(VarToStr(v), QStringLiteral("2"));
    v = Variant(QStringLiteral("keep"));
    // Row 3 is one past the end, and the caller's value is left alone, so a caller that reuses a
    // variable keeps the old content.
    model->GetCellValue(0, 3, v);
    EXPECT_EQ(VarToStr(v), QStringLiteral("keep"));
    EXPECT_EQ(model->GetCellFlags(0, 2), CellFlags::Money);
    // The folder has no flags to give and is shown as multi-line text; a row outside the list gets
    // 0.
    EXPECT_EQ(model->GetCellFlags(0, 0), CellFlags::MultiLine);
    EXPECT_EQ(model->GetCellFlags(0, 9), 0u);
    EXPECT_EQ(model->GetDefaultSortColumn(), -1);
    owner->model.SetDefaultSort(1, 2);
    EXPECT_EQ(model->GetDefaultSortDirection(), 2);
    EXPECT_EQ(model->GetSynchronization(), nullptr);
}

TEST_F(Collections, ChildFolderModelReadsTheFolders)
{
    ComPtr<TOwner<TChildFolderCollectionOP>> owner(new TOwner<TChildFolderCollectionOP>);
    IDesignAbleCellset* model = &owner->model;
    owner->items->Add(NewInterfaceList().get());
    owner->items->Add(static_cast<IFolder*>(new TTestFolder));
    // The first item is no folder, so the count comes from the one behind it; column 4's option is
    // that folder's image index.
    EXPECT_EQ(model->GetColumnCount(), 5);
    EXPECT_EQ(model->GetColumnOption(4), -1);
    Variant v;
    model->GetCellValue(2, 0, v);
    EXPECT_EQ(VarToStr(v), QStringLiteral("未知"));
    model->GetCellValue(2, 1, v);
    EXPECT_EQ(VarToStr(v), QStringLiteral("值2"));
    model->GetRichCellValue(2, 1, v);
    // The rich value of the same cell is empty and overwrites the plain one, so the two calls are
    // not interchangeable for folders.
    EXPECT_EQ(VarToStr(v), QString());
    EXPECT_EQ(model->GetCellFlags(2, 1), CellFlags::MultiLine);
}

// --- routines ------------------------------------------------------------------------------------

namespace {
class TLoader : public Implements<TInterfacedObject, ISynchronizationAble> {
public:
    TLoader(int state, bool changed) : state(state), changed(changed) {}
    ZELVO_CLASS(TLoader)
    int Synchronize(int direction, IProgressTaskCallback*) override
    {
        ++loads;
        // The answer 7 is given for direction 0 alone, so finding it in the table shows both that
        // the loader ran and which direction it was given.
        return direction == 0 ? 7 : 1;
    }
    int IsSynchronized() override { return state; }
    void SetSynchronized(int) override {}
    bool NeedsRefresh() override { return changed; }
    int state;
    bool changed;
    int loads = 0;
};
}  // namespace

TEST(CollectionRoutines, LoaderRoutinesByState)
{
    struct Case {
        int state;
        bool changed;
        int ifNeeded, refresh, always;
    };
    // 7 is the loader's own answer: it ran.
    const Case cases[] = {
        {0, false, 7, 7, 7}, {2, false, 7, 7, 7}, {1, false, 0, 0, 7},
        {1, true, 0, 7, 7},  {4, false, 1, 1, 7}, {3, true, 1, 1, 7},
    };
    for (const Case& c : cases) {
        // One loader serves all three calls. Its SetSynchronized does nothing, so a run does not
        // alter the state the next call sees.
        ComPtr<TLoader> loader(new TLoader(c.state, c.changed));
        EXPECT_EQ(SynchronizeIfNeeded(loader.get(), nullptr), c.ifNeeded) << c.state;
        EXPECT_EQ(RefreshIfNeeded(loader.get(), nullptr), c.refresh) << c.state;
        EXPECT_EQ(SynchronizeAlways(loader.get(), nullptr), c.always) << c.state;
    }
    // An object that cannot be loaded gives 1, as does a null passed to RefreshIfNeeded, but
    // SynchronizeElementIfNeeded takes null as nothing to do and gives 0.
    ComPtr<IInterfaceList> noLoader = NewInterfaceList();
    EXPECT_EQ(SynchronizeIfNeeded(noLoader.get(), nullptr), 1);
    EXPECT_EQ(SynchronizeAlways(noLoader.get(), nullptr), 1);
    EXPECT_EQ(RefreshIfNeeded(nullptr, nullptr), 1);
    EXPECT_EQ(SynchronizeElementIfNeeded(nullptr, nullptr), 0);
}

TEST(CollectionRoutines, IdentityLookupsAndCaptions)
{
    TScopedOption option;
    auto spec = MakeColumns({"名称"});
    ComPtr<IInterfaceList> rows = MakeRows(spec, {{"甲"}, {"乙"}});
    // An item without an ID goes in front and takes index 0. RowsOf keeps its place, so r[1] is 甲
    // and r[2] is 乙, matching the indices in the list.
    rows->Insert(0, NewInterfaceList().get());
    auto r = RowsOf(rows.get());
    auto* twin = new TTestRow(spec, {"丙"});
    // A second object with the ID of 甲: identity goes by the ID, not by the pointer, and an item
    // that has none matches nothing.
    twin->SetID(r[1]->GetID());
    ComPtr<IRichListItem> twinRef(twin);
    EXPECT_TRUE(SameIdentity(twinRef.get(), static_cast<IRichListItem*>(r[1].get())));
    EXPECT_FALSE(SameIdentity(twinRef.get(), static_cast<IRichListItem*>(r[2].get())));
    EXPECT_FALSE(SameIdentity(twinRef.get(), rows->Get(0).get()));
    EXPECT_EQ(IndexOfID(r[2]->GetID(), rows.get()), 2);
    EXPECT_EQ(IndexOfID(TGUID::create(), rows.get()), -1);
    EXPECT_EQ(IndexOfID(r[2]->GetID(), nullptr), -1);
    ComPtr<IUniqueObject> found;
    FindByID(r[1]->GetID(), rows.get(), found);
    EXPECT_TRUE(SameObject(found.get(), static_cast<IRichListItem*>(r[1].get())));

    auto list = MakeList(rows.get());
    TObjectStrings strings;
    // The old entry must be gone afterwards, which shows that the strings are refilled and not
    // added to. An item without a caption still gets a line, so string and item indices stay in
    // step.
    strings.AddObject("old", nullptr);
    ListToStrings(list.get(), strings);
    EXPECT_EQ(strings.Strings, (QStringList{"未知", "甲", "乙"}));
    EXPECT_TRUE(SameObject(strings.Objects[1].get(), static_cast<IRichListItem*>(r[1].get())));
}

namespace {
class TManager : public Implements<TInterfacedObject, IVSearchAble> {
public:
    TManager(QString caption, ComPtr<IInterface> found) : m_caption(std::move(caption)), m_found(std::move(found)) {}
    ZELVO_CLASS(TManager)
    QString GetSearchCaption() override { return m_caption; }
    int Search(const QString& text, int fuzzy, ComPtr<IInterface>& result, IProgressTaskCallback*) override
    {
        // Text and mode are noted together; the test's true arrives here as 1.
        asked = QStringLiteral("%1/%2").arg(text).arg(fuzzy);
        result = m_found;
        return 0;
    }
    QString asked;

private:
    QString m_caption;
    ComPtr<IInterface> m_found;
};
}  // namespace

TEST(CollectionRoutines, SearchVouchersCollectsWhatTheManagersFind)
{
    TScopedOption option;
    auto spec = MakeColumns({"单号"});
    auto listA = MakeList(MakeRows(spec, {{"A1"}, {"A2"}}).get());
    auto listB = MakeList(MakeRows(spec, {{"B1"}}).get());
    ComPtr<TManager> a(new TManager("报价单", ComPtr<IInterface>(static_cast<ICollection*>(listA.get()))));
    ComPtr<TManager> none(new TManager("空", nullptr));
    ComPtr<TManager> b(new TManager("入库单", ComPtr<IInterface>(static_cast<ICollection*>(listB.get()))));
    ComPtr<IInterfaceList> managers = NewInterfaceList();
    // Between the two managers that find something stand an object that cannot be searched and a
    // manager that succeeds with a null result. Neither may end the search or add a row.
    managers->Add(a.get());
    managers->Add(NewInterfaceList().get());
    managers->Add(none.get());
    managers->Add(b.get());
    ComPtr<IInterfaceList> result;
    ComPtr<TTestProgress> progress(new TTestProgress);
    EXPECT_EQ(SearchVouchers(managers.get(), QStringLiteral("A"), true, progress.get(), result), 0);
    QStringList found;
    for (const auto& row : RowsOf(result.get())) found << row->GetCaption();
    // B1 does not contain the text searched for: what a manager returns is taken as it is, in the
    // order of the managers.
    EXPECT_EQ(found, (QStringList{"A1", "A2", "B1"}));
    EXPECT_EQ(a->asked, QStringLiteral("A/1"));
    EXPECT_EQ(progress->tasks, (QStringList{"搜索单据"}));
    EXPECT_EQ(progress->open, 0);
}

// --- the in-memory list classes ------------------------------------------------------------------

TEST_F(Collections, CaptionsKindsAndPagesOfTheListClasses)
{
    // The lists stay empty, so the captions and page kinds checked below come from the classes and
    // not from their rows.
    ComPtr<IInterfaceList> none = NewInterfaceList();
    auto filter = TLIstItemCollection::CreateWithItems<TFilterCollection>(none.get());
    auto grid = TLIstItemCollection::CreateWithItems<TFilterViewByGridViewCollection>(none.get());
    auto recent = TRecentElementList::Create();
    auto vouchers = TLIstItemCollection::CreateWithItems<TFilterVoucherElementList>(none.get());
    struct Case {
        TLIstItemCollection* list;
        QString caption, description, kind;
        int page;
    };
    const Case cases[] = {
        {filter.get(), "搜索过滤结果", "", "数据过滤", 1},
        {grid.get(), "搜索过滤结果", "", "", 2},
        {recent.get(), "当前录入列表", "", "单据集合", 0},
        {vouchers.get(), "单据查询列表", "", "单据集合", 1},
    };
    for (const Case& c : cases) {
        auto view = query<IViewElement>(c.list);
        ASSERT_TRUE(view) << qPrintable(c.caption);
        EXPECT_EQ(view->GetCaption(), c.caption);
        EXPECT_EQ(view->GetDescription(), c.description);
        EXPECT_EQ(view->GetTypeCaption(), c.kind);
        EXPECT_EQ(view->GetPageKind(), c.page);
        EXPECT_EQ(view->GetTypeID(), TGUID::literal("{202BF6BB-CA50-43A2-9FAB-E5A5DE8CC7CB}"));
        EXPECT_TRUE(Supports<IDesignAbleCellset>(c.list));
        EXPECT_TRUE(Supports<IUIConnectionPoint>(c.list));
        EXPECT_EQ(view->GetSynchronization(), nullptr);
    }
    // The same setter lands in different places: the filter list shows the text as its caption,
    // the grid list as its description.
    filter->SetCaptionText(QStringLiteral("客户"));
    grid->SetCaptionText(QStringLiteral("入库"));
    EXPECT_EQ(filter->GetCaption(), QStringLiteral("客户"));
    EXPECT_EQ(grid->GetDescription(), QStringLiteral("入库"));
}

TEST_F(Collections, ViewStylesOfTheVoucherLists)
{
    auto recent = TRecentElementList::Create();
    auto again = TRecentElementList::Create();
    EXPECT_NE(recent->GetID(), again->GetID());
    ComPtr<IInterfaceList> none = NewInterfaceList();
    auto vouchers = TLIstItemCollection::CreateWithItems<TFilterVoucherElementList>(none.get());
    auto styles = query<IViewStyles>(recent.get());
    ASSERT_TRUE(styles);
    // The position in this text is the style number, so 0 means documents for the recent list but
    // the plain list for the voucher list.
    EXPECT_EQ(styles->GetStyleNames(), QStringLiteral("单据模式\r\n列表模式"));
    EXPECT_EQ(query<IViewStyles>(vouchers.get())->GetStyleNames(), QStringLiteral("列表模式\r\n单据模式"));
    EXPECT_FALSE(Supports<IViewStyles>(TLIstItemCollection::CreateWithItems<TFilterCollection>(none.get()).get()));
    struct Case {
        int style, recentPage, voucherPage;
    };
    // Page 0 shows documents and page 1 the list, so styles 0 and 1 give opposite pages for the
    // two classes. Style 5 has no name; it is kept as set, and both fall back to page 1.
    for (const Case& c : {Case{0, 0, 1}, Case{1, 1, 0}, Case{5, 1, 1}}) {
        EXPECT_EQ(styles->SetStyle(c.style), 0);
        query<IViewStyles>(vouchers.get())->SetStyle(c.style);
        EXPECT_EQ(styles->GetStyle(), c.style);
        EXPECT_EQ(query<IViewElement>(recent.get())->GetPageKind(), c.recentPage);
        EXPECT_EQ(query<IViewElement>(vouchers.get())->GetPageKind(), c.voucherPage);
    }
    // Document mode shows the documents as HTML; list mode the list itself.
    auto spec = MakeColumns({"单号"});
    recent->GetItems()->Add(static_cast<IRichListItem*>(new TDocRow(spec, "<p>x</p>", "{X}")));
    styles->SetStyle(0);
    EXPECT_TRUE(VarToStr(query<IViewElement>(recent.get())->GetPageData()).endsWith(QStringLiteral("<p>x</p>")));
    styles->SetStyle(1);
    const Variant data = query<IViewElement>(recent.get())->GetPageData();
    // In list mode the page data is the very collection, wrapped as an interface, not a copy of
    // its rows.
    EXPECT_TRUE(SameObject(data.toInterface().get(), static_cast<ICollection*>(recent.get())));
}

TEST_F(Collections, CellsOfTheListsItems)
{
    ComPtr<IInterfaceList> none = NewInterfaceList();
    auto empty = TLIstItemCollection::CreateWithItems<TFilterCollection>(none.get());
    EXPECT_EQ(empty->GetColumnCount(), 0);
    EXPECT_EQ(empty->GetColumnCaption(0), QStringLiteral("未知"));
    EXPECT_EQ(empty->GetColumnOption(0), 0);

    ComPtr<IInterfaceList> items = NewInterfaceList();
    items->Add(static_cast<IFolder*>(new TTestFolder));
    items->Add(NewInterfaceList().get());
    auto rows = MakeRows(MakeColumns({"名称", "金额"}, {0, CellFlags::Money}), {{"甲", 5}});
    items->Add(rows->Get(0).get());
    auto list = TLIstItemCollection::CreateWithItems<TFilterCollection>(items.get());
    EXPECT_EQ(list->GetColumnCount(), 2);
    Variant v;
    // Here a folder gives its caption in column 0 and nothing in the others, unlike the model in
    // ListItemModelTakesItsColumnsFromTheFirstRow, which reads the folder's own columns. An item
    // of neither kind gives an empty text.
    list->GetCellValue(0, 0, v);
    EXPECT_EQ(VarToStr(v), QStringLiteral("文件夹"));
    list->GetCellValue(1, 0, v);
    EXPECT_EQ(VarToStr(v), QString());
    list->GetCellValue(0, 1, v);
    EXPECT_EQ(VarToStr(v), QString());
    EXPECT_EQ(list->GetCellFlags(1, 1), CellFlags::MultiLine);
    EXPECT_EQ(list->GetCellFlags(1, 2), CellFlags::Money);
    list->GetRichCellValue(1, 2, v);
    EXPECT_EQ(VarToStr(v), QStringLiteral("<b>5</b>"));
}

TEST_F(Collections, MenusByTheAskingView)
{
    auto list = MakeList(MakeRows(MakeColumns({"a", "b"}), {{1, 2}}).get());
    auto captions = [](const TMenuItemDynArray& items) {
        QStringList c;
        for (const TMenuItem& m : items) c << m.Caption;
        return c;
    };
    TMenuItemDynArray items;
    EXPECT_EQ(list->GetMenuItems(items, ICellView::IID, {}), 0);
    EXPECT_EQ(captions(items), (QStringList{"显示所有列(&A)", "重置显示列(&D)", "-", "用电子表格程序分析(&E)",
                                            "保存为Excel Xml电子表格(&S)"}));
    // Emptied before the next question, so the captions compared are those of one view.
    items.clear();
    list->GetMenuItems(items, IPrintAble::IID, {});
    EXPECT_EQ(captions(items), (QStringList{"显示列", "-", "复制(&C)", "-", "显示所有列(&A)", "重置显示列(&D)", "-",
                                            "用电子表格程序分析(&E)", "保存为Excel Xml电子表格(&S)"}));
    EXPECT_EQ(items[0].Items.size(), 2 + 6);
    items.clear();
    EXPECT_EQ(list->GetMenuItems(items, IHtmlAble::IID, {}), 0);
    EXPECT_TRUE(items.isEmpty());

    // Show all, then notify.
    int changes = 0;
    // The array is empty here, as just checked, so items[0] below is the entry that shows all
    // columns.
    list->GetMenuItems(items, ICellView::IID, [&] { ++changes; });
    // The column is hidden after the menu was built: the click has to act on the columns as they
    // are then, not as they were when the entries were made.
    list->GetColumnsAble()->SetColumnVisible(1, false);
    items[0].OnClick(items[0]);
    EXPECT_TRUE(list->GetColumnsAble()->GetColumnVisible(1));
    EXPECT_EQ(changes, 1);
}

TEST_F(Collections, FilterCollectionsAsTheProgramMakesThem)
{
    auto rows = MakeRows(MakeColumns({"a", "b"}, {}, {0, 1}), {{1, 2}});
    ComPtr<IInterface> made = NewFilterCollection(QStringLiteral("查找"), rows.get(), nullptr, false);
    auto cellset = query<ICellSet>(made);
    ASSERT_TRUE(cellset);
    EXPECT_EQ(cellset->GetCaption(), QStringLiteral("查找"));
    // Without columns passed in, the collection takes them from its rows, where b starts hidden,
    // so one of the two is visible.
    EXPECT_EQ(cellset->GetColumnsAble()->GetVisibleCount(), 1);

    auto source = MakeList(rows.get());
    ComPtr<IColumnsAble> columns = source->GetColumnsAble();
    columns->ShowAllColumns();
    columns->SortByDisplayColumn(1);
    // The second call on the same column turns the direction round, giving the 2 checked below.
    // With both columns shown and this sort set, the source differs from what the rows alone would
    // give.
    columns->SortByDisplayColumn(1);
    ComPtr<IInterface> grid = NewFilterCollection(QString(), rows.get(), columns.get(), true);
    EXPECT_EQ(ClassNameOf(grid.get()), QStringLiteral("TFilterViewByGridViewCollection"));
    // Visible count, sort column and direction all match the source, so the passed columns were
    // taken over and not those of the rows.
    ComPtr<IColumnsAble> copied = query<ICellSet>(grid)->GetColumnsAble();
    EXPECT_EQ(copied->GetVisibleCount(), 2);
    EXPECT_EQ(copied->GetSortColumn(), 1);
    EXPECT_EQ(copied->GetSortDirection(), 2);
}

}  // namespace CollectionTestFile
