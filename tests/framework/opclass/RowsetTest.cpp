/*
 * Drives the row-set operations through an in-memory owner and compares what they answer with the
 * rows and counters that owner holds. Most tests go through the owner's row set; one asks the
 * owner for its cell set instead and reads the same rows as an ordinary list. The last test needs
 * no owner and checks only the HTML page and style texts. Cell calls take the column first and the
 * row second, which the expected values depend on.
 */
#include <gtest/gtest.h>

#include "ListTestSupport.h"
#include "RowTestSupport.h"
#include "core/CellValues.h"

namespace RowsetTestFile {

using namespace rowtest;

namespace {

// Each test gets a fresh owner without rows. Of its three columns only the last carries Summed,
// which the sum test relies on. The option is declared before the owner, so it is in place before
// the owner is built and outlives the fixture's reference to it.
class Rowset : public ::testing::Test {
protected:
    Rowset()
        : owner(new TRowOwner({"名称", "数量", "金额"},
                              {CellFlags::MultiLine, CellFlags::Number, CellFlags::Money | CellFlags::Summed}))
    {
    }
    listtest::TScopedOption option;
    ComPtr<TRowOwner> owner;
};

}  // namespace

TEST_F(Rowset, ColumnsComeFromOnePrototypeRow)
{
    IRowSet* set = owner->RowSet();
    // No rows yet: the prototype row still describes the columns.
    EXPECT_EQ(set->GetColumnCount(), 3);
    EXPECT_EQ(set->GetColumnCaption(1), QStringLiteral("数量"));
    EXPECT_EQ(set->GetColumnFlags(2), CellFlags::Money | CellFlags::Summed);
    // Three different column questions so far, yet NewRow ran a single time.
    EXPECT_EQ(owner->newRows, 1);
    set->GetColumnCaption(0);
    EXPECT_EQ(owner->newRows, 1);  // made once, kept
    EXPECT_EQ(set->GetCaption(), QStringLiteral("货品"));
    EXPECT_EQ(set->GetDescription(), QStringLiteral("货品行"));
    // Caption, description and ID are the owner's, but the type caption is not passed on: the
    // owner says 行集 and the set still gives an empty text.
    EXPECT_EQ(set->GetTypeCaption(), QString());
    EXPECT_EQ(set->GetID(), owner->GetID());

    // An owner that makes no row: defaults, asked again next time.
    ComPtr<TRowOwner> barren(new TRowOwner({"甲"}, {0}));
    barren->makesRows = false;
    EXPECT_EQ(barren->RowSet()->GetColumnCount(), 0);
    EXPECT_EQ(barren->RowSet()->GetColumnCaption(0), QString());
    // The owner was given flags 0 for its column, so MultiLine can only be the row set's own
    // default.
    EXPECT_EQ(barren->RowSet()->GetColumnFlags(0), CellFlags::MultiLine);
    // Three questions, three calls of NewRow: a null answer is not kept as the prototype.
    EXPECT_EQ(barren->newRows, 3);
}

TEST_F(Rowset, CellsOfRowsAndOfNoRow)
{
    owner->AddRow({"螺丝", 3, Currency::fromInt(6)});
    owner->AddRow({"螺母", 2, Currency::fromInt(4)}, true);
    IRowSet* set = owner->RowSet();

    Variant v;
    // Column 0 of row 1, hence the second row's name; read the other way round it would be the
    // first row's 3.
    set->GetCellValue(0, 1, v);
    EXPECT_EQ(VarToStr(v), QStringLiteral("螺母"));
    set->GetCellHtml(0, 0, v);
    EXPECT_EQ(VarToStr(v), QStringLiteral("<i>螺丝</i>"));
    set->SetCellValue(1, 0, Variant(7));
    set->GetCellValue(1, 0, v);
    EXPECT_EQ(v.toInt(), 7);
    EXPECT_EQ(set->GetCellFlags(1, 0), CellFlags::Number);

    // Row = count is no row.
    set->GetCellValue(0, 2, v);
    // v still held the 7 read above, so a null here shows that the call clears the result and does
    // not just leave it alone.
    EXPECT_TRUE(v.isNull());
    set->GetCellHtml(0, -1, v);
    EXPECT_TRUE(v.isNull());
    EXPECT_EQ(set->GetCellFlags(0, 2), CellFlags::MultiLine);
    set->SetCellValue(0, 5, Variant(1));  // nothing happens
    EXPECT_FALSE(set->GetRow(2));
    EXPECT_FALSE(set->GetRow(-1));
    ASSERT_TRUE(set->GetRow(1));

    // Hints only from rows that give them.
    EXPECT_EQ(set->GetRowErrorText(0, 0), QString());
    // Row 1 was added with hints and names the cell asked for, column 2. Row 0 is a plain row that
    // does not offer IHintRow, hence the empty text before.
    EXPECT_EQ(set->GetRowErrorText(2, 1), QStringLiteral("格2"));
    // Column -1 is handed through to the row, which answers with its hint for a negative cell.
    EXPECT_EQ(set->GetRowErrorText(-1, 1), QStringLiteral("备注"));
    EXPECT_EQ(set->GetRowErrorText(0, 9), QString());
}

TEST_F(Rowset, SumsOnlySummableNumbers)
{
    struct Case {
        const char* name;
        QList<QList<Variant>> rows;
        int col;
        QString expected;
    };
    // In the first case 6 and 4 give 10. Column 1 is a Number without Summed, so 1 and 2 are not
    // added up. 6 and -6 make 0, which comes out as an empty text, the same as for no rows. The
    // text x is passed over and leaves 3.
    const Case cases[] = {
        {"money", {{"a", 1, Currency::fromInt(6)}, {"b", 1, Currency::fromInt(4)}}, 2, "10"},
        {"not summable", {{"a", 1, 0}, {"b", 2, 0}}, 1, ""},
        {"adds up to 0", {{"a", 1, Currency::fromInt(6)}, {"b", 1, Currency::fromInt(-6)}}, 2, ""},
        {"texts skipped", {{"a", 1, "x"}, {"b", 1, Currency::fromInt(3)}}, 2, "3"},
        {"no rows", {}, 2, ""},
    };
    for (const Case& c : cases) {
        ComPtr<TRowOwner> set(new TRowOwner({"名称", "数量", "金额"},
                                            {CellFlags::MultiLine, CellFlags::Number, CellFlags::Money | CellFlags::Summed}));
        for (const auto& r : c.rows) set->AddRow(r);
        // Fresh for each case, so an expected empty text cannot be met or missed because of an
        // earlier sum.
        Variant sum;
        set->RowSet()->SumColumn(c.col, sum);
        EXPECT_EQ(VarToStr(sum), c.expected) << c.name;
    }
}

TEST_F(Rowset, NewRowsAppendOrInsert)
{
    owner->AddRow({"一", 1, 0});
    owner->AddRow({"二", 2, 0});
    IRowSet* set = owner->RowSet();
    struct Case {
        int index;
        int expectedPosition;
    };
    // -1 and count append; inside the rows inserts.
    for (const Case& c : {Case{-1, 2}, Case{3, 3}, Case{0, 0}, Case{99, 5}}) {
        ComPtr<IRow> row = set->InsertNewRow(c.index);
        ASSERT_TRUE(row);
        EXPECT_EQ(owner->GetItems()->IndexOf(row.get()), c.expectedPosition) << c.index;
    }
    ComPtr<IRow> added = set->AddNewRow();
    EXPECT_EQ(owner->GetItems()->IndexOf(added.get()), owner->GetItems()->Count() - 1);

    // A set that makes no rows adds nothing.
    owner->makesRows = false;
    // Counted after the switch is turned off, so both refused calls below must return null and
    // leave the list as long as it was.
    const int before = owner->GetItems()->Count();
    EXPECT_FALSE(set->AddNewRow());
    EXPECT_FALSE(set->InsertNewRow(0));
    EXPECT_EQ(owner->GetItems()->Count(), before);

    // Pasting goes to the owner.
    ComPtr<IInterfaceList> pasted = NewInterfaceList();
    pasted->Add(added.get());
    // The owner only records the index and the number of rows, so this shows the call being handed
    // on, not a change in the list.
    EXPECT_EQ(set->InsertRows(1, pasted.get()), 0);
    EXPECT_EQ(owner->insertedAt, 1);
    EXPECT_EQ(owner->inserted, 1);
}

TEST_F(Rowset, ShownAsAListEveryColumnWithItsHtml)
{
    owner->AddRow({"螺丝", 3, Currency::fromInt(6)});
    // The cast settles which base interface the query starts from; the owner's QueryInterface then
    // passes ICellSet on to its cell set operation.
    ComPtr<ICellSet> cellset = query<ICellSet>(static_cast<IRowCollection*>(owner.get()));
    ASSERT_TRUE(cellset);
    ComPtr<IColumnsAble> columns = cellset->GetColumnsAble();
    columns->EnsureColumns();
    EXPECT_EQ(columns->GetVisibleCount(), 3);
    EXPECT_EQ(columns->GetColumnCaption(2), QStringLiteral("金额"));
    Variant v;
    // The rich value is the row's HTML form with its italic tags, while GetCellValue below gives
    // the plain 3.
    cellset->GetRichCellValue(0, 0, v);
    EXPECT_EQ(VarToStr(v), QStringLiteral("<i>螺丝</i>"));
    cellset->GetCellValue(1, 0, v);
    EXPECT_EQ(v.toInt(), 3);
    EXPECT_EQ(cellset->GetCaption(), QStringLiteral("货品"));

    TRowsetOP* rowset = owner->RowsetOp();
    EXPECT_EQ(rowset->GetID(), owner->GetID());
    EXPECT_EQ(rowset->GetColumnOption(2), 0);
    // -1 stands for no column, as 0 would already name the first one.
    EXPECT_EQ(rowset->GetDefaultSortColumn(), -1);
    EXPECT_EQ(rowset->GetDefaultSortDirection(), 0);
    EXPECT_FALSE(rowset->GetSynchronization());
}

TEST(RowsetHtml, PagesCarryTheRowsetStyle)
{
    QString style;
    TFmtHtml::RowsetHtmlStyle(style);
    EXPECT_TRUE(style.startsWith(QStringLiteral("<!--")));
    EXPECT_TRUE(style.endsWith(QStringLiteral("-->")));
    const QStringList order{"h2", "a ", "table", "pre", ".oo", ".tf", ".th", ".reverse", ".title", ".btn"};
    qsizetype at = 0;
    for (const QString& rule : order) {
        // Each search starts at the previous match, so the rules must stand in this order, each at
        // the start of a line. A missing rule gives -1, which is below at and stops the test.
        const qsizetype found = style.indexOf(QStringLiteral("\r\n") + rule, at);
        ASSERT_GE(found, at) << rule.toStdString();
        at = found;
    }
    QString html;
    TFmtHtml::MakeRowsetHtmlPage(QStringLiteral("<p>体</p>"), html);
    EXPECT_TRUE(html.contains(QStringLiteral("zh-cn")));
    EXPECT_TRUE(html.contains(QStringLiteral("<STYLE>")));
    EXPECT_TRUE(html.contains(QStringLiteral("100%")));
    EXPECT_TRUE(html.contains(QStringLiteral(".btn")));
    // The closing tag is part of the searched text, so the body must stand last in the page, with
    // nothing after it.
    EXPECT_TRUE(html.contains(QStringLiteral("<p>体</p></BODY>")));
    TFmtHtml::FormatRowsetHtmlPage(QStringLiteral("S"), QStringLiteral("B"), html);
    EXPECT_TRUE(html.contains(QStringLiteral("<STYLE>")));
    EXPECT_TRUE(html.contains(QStringLiteral(">B</BODY>")));
}

}  // namespace RowsetTestFile
