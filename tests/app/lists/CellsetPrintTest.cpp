/*
 * Checks how a list prints itself page by page, using a fake printer that writes its calls down as
 * text lines. A test builds a list, queries its print interface, prints to TRecordingPrinter and
 * picks the recorded lines by their start. Options are changed through the list's own frame:
 * Synchronize(0) fills the widgets, the test sets them by object name, and Synchronize(1) takes
 * them over before PrintTo. The page splits come from the fake's fixed millimetre sizes, so the
 * expected numbers can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "framework/opclass/ListTestSupport.h"
#include "app/StandInAccountBook.h"
#include "interfaces/Syntax.h"
#include "framework/opclass/CellsetPrint.h"
#include "interfaces/PrintInterfaces.h"
#include "platform/MsgBox.h"
#include "support/PagePaperStubs.h"

namespace CellsetPrintTestFile {

using namespace listtest;

namespace {

// A printer whose pages record every call with its millimetre coordinates.
// A page is 100 mm of margin area; the title takes 8 mm, a table row 10 mm
// and the header row 10 mm (rowMM may be set larger than a page).
class TRecordingPrinter : public TPagePaperStubs<Implements<TInterfacedObject, IPrinter, IPagePaper>> {
public:
    ZELVO_CLASS(TRecordingPrinter)
    QStringList calls;
    double rowMM = 10;
    // Counts the pages ended by NewPage. The last page is ended by EndDoc and is not in it.
    int finished = 0;

    void SetPageSetup(const TPageSetupRecord& s) override { calls << QStringLiteral("setup %1").arg(s.Left); }
    void BeginDoc() override { calls << "begin"; }
    void NewPage() override
    {
        ++finished;
        calls << "newpage";
    }
    void EndDoc() override { calls << "end"; }
    // The printer is its own page, so document calls and page calls land in one list in the order
    // they were made.
    void GetPagePaper(ComPtr<IPagePaper>& paper) override { paper = ComPtr<IPagePaper>(static_cast<IPagePaper*>(this)); }
    int GetTotalPages() override { return finished; }

    void GetMarginRectMM(QRectF& rect) override { rect = QRectF(QPointF(0, 0), QPointF(100, 100)); }
    void RectMMToUnits(const QRectF&, QRect&) override {}
    // There is nothing to paint on; the tests see only what goes through the recorded calls.
    QPainter* GetCanvas() override { return nullptr; }
    void SetBaseFontSize(int points) override { calls << QStringLiteral("base %1").arg(points); }
    void SetTextStyle(int style) override { calls << QStringLiteral("style %1").arg(style); }
    void DrawText(const QString& text, QRectF& rect, int format) override
    {
        // Written down before the rectangle changes, so the line shows the top the caller asked
        // for. Calls that only measure are recorded as well.
        calls << QStringLiteral("text %1 @%2 fmt%3").arg(text).arg(rect.top()).arg(format, 0, 16);
        // Measured text is 7 mm high here, while TextHeightMM answers 8.
        if (format & DT_CALCRECT) rect.setBottom(rect.top() + 7);
    }
    double TextHeightMM(const QString&) override { return 8; }
    void DrawTabbedLine(const QRectF&, const QStringList&, const QList<int>&) override {}
    // What the list printing does not use.
    int CmToUnits(float cm) override { return int(cm * 100); }
    float UnitsToCm(int units) override { return units / 100.0f; }
    void DoPrintSummary(int) override {}
    // On entry rows.top() is the first row to print and area the space offered; on return
    // rows.bottom() is the last row printed and area.bottom() the table's end. With 14 to 100 mm
    // the header ends at 24 and seven rows end at 94; an eighth would need 104.
    void DrawTable(ICellSet* cellset, QRectF& area, int options, QRect& rows) override
    {
        const int count = cellset->GetItems()->Count();
        double y = area.top() + 10;  // header
        // Starts one before the first row, so a page that takes no row returns a last row smaller
        // than the first.
        int last = rows.top() - 1;
        while (last + 1 < count && y + rowMM <= area.bottom()) {
            y += rowMM;
            ++last;
        }
        // Recorded before area is changed, so the line shows the space offered and not the space
        // used.
        calls << QStringLiteral("table %1..%2 @%3-%4 opt%5").arg(rows.top()).arg(last).arg(area.top()).arg(area.bottom())
                     .arg(options, 0, 16);
        area.setBottom(y);
        rows.setBottom(last);
    }
};

// Row i holds "r<i>" and the number i. money changes only the flag word of the second column.
ComPtr<TFilterCollection> listOfRows(int n, bool money)
{
    auto spec = MakeColumns({QStringLiteral("名称"), QStringLiteral("金额")},
                            {0, money ? quint32(0x4000000) : 0u});
    QList<QList<Variant>> rows;
    for (int i = 0; i < n; ++i) rows << QList<Variant>{Variant(QStringLiteral("r%1").arg(i)), Variant(i)};
    return MakeList(MakeRows(spec, rows).get());
}

// Keeps the calls that begin with start, in their recorded order, so the result can be compared
// with a list or just counted.
QStringList matching(const QStringList& calls, const QString& start)
{
    QStringList out;
    for (const QString& c : calls)
        if (c.startsWith(start)) out << c;
    return out;
}

}  // namespace

// With 7 rows to a page, 15 rows split into 7, 7 and 1.
TEST(CellsetPrint, TitleOnEveryPageAndRowsSplitOverPages)
{
    auto list = listOfRows(15, false);
    ComPtr<IPrintAble2> printable = query<IPrintAble2>(list.get());
    ASSERT_TRUE(printable);
    ComPtr<TRecordingPrinter> printer(new TRecordingPrinter);
    EXPECT_EQ(printable->PrintTo(printer.get()), 0);
    const QString title = list->GetCaption();
    // Title at 2 mm, table from 14 mm; 7 rows per page of 100 mm.
    EXPECT_EQ(matching(printer->calls, "table"),
              QStringList({"table 0..6 @14-100 opt3101", "table 7..13 @14-100 opt3101", "table 14..14 @14-100 opt3101"}));
    EXPECT_EQ(matching(printer->calls, "text " + title).size(), 3);
    // Three pages need two NewPage calls, because EndDoc closes the third.
    EXPECT_EQ(matching(printer->calls, "newpage").size(), 2);
    EXPECT_EQ(printer->calls.first(), "setup 15");
    EXPECT_EQ(printer->calls.last(), "end");
    EXPECT_TRUE(printer->calls.contains("base 11"));
    // The total line under the last table (bottom 34 + 3).
    EXPECT_EQ(printer->calls[printer->calls.size() - 2].section(" @", 1), "37 fmt1");
}

// The two cases differ in the table's option word (0x3111 against 0x3101) and in the text count.
// With page sums ticked the title is the only text; without them a total line follows the table.
TEST(CellsetPrint, PageSumsDecideTheTotalLineOfAOnePageList)
{
    struct Case {
        bool pageSums;
        int option;
        bool total;
    };
    for (const Case& c : {Case{true, 0x3111, false}, Case{false, 0x3101, true}}) {
        auto list = listOfRows(2, true);
        ComPtr<IPrintAble2> printable = query<IPrintAble2>(list.get());
        ComPtr<ISynchronizationAble> layer;
        ASSERT_TRUE(printable->GetPrintLayer(layer));
        // Fills the frame first, so that writing it back changes just the box the test sets.
        layer->Synchronize(0, nullptr);
        printable->GetPrintLayerFrame()->findChild<QCheckBox*>("EbPrintSumPerPage")->setChecked(c.pageSums);
        layer->Synchronize(1, nullptr);
        ComPtr<TRecordingPrinter> printer(new TRecordingPrinter);
        printable->PrintTo(printer.get());
        // value(0) gives an empty string if no table was drawn; that converts to 0 and fails the
        // comparison instead of reading past the end of the list.
        EXPECT_EQ(matching(printer->calls, "table").value(0).section("opt", 1).toInt(nullptr, 16), c.option);
        const int texts = int(matching(printer->calls, "text").size());
        EXPECT_EQ(texts, c.total ? 2 : 1) << c.pageSums;
    }
}

// With no rows the fake's last row stays at 0 - 1, hence "0..-1". The table is still drawn once
// for its header, and the two texts are the title and the total line.
TEST(CellsetPrint, EmptyListPrintsOnePageWithTheTotalLine)
{
    auto list = listOfRows(0, true);
    ComPtr<TRecordingPrinter> printer(new TRecordingPrinter);
    EXPECT_EQ(query<IPrintAble>(list.get())->PrintTo(printer.get()), 0);
    EXPECT_EQ(matching(printer->calls, "table"), QStringList({"table 0..-1 @14-100 opt3101"}));
    EXPECT_TRUE(matching(printer->calls, "newpage").isEmpty());
    EXPECT_EQ(matching(printer->calls, "text").size(), 2);
}

// The header ends at 24 mm and a row of 500 would end at 524, so no row ever fits and the fake
// reports no progress. The list has to notice this, or it would ask for new pages forever.
TEST(CellsetPrint, ARowTallerThanAPageStopsWithAMessage)
{
    auto list = listOfRows(3, false);
    ComPtr<TRecordingPrinter> printer(new TRecordingPrinter);
    printer->rowMM = 500;
    // Answers the expected message box with IDOK, so that no real dialog blocks the test; count()
    // then proves that just one was shown.
    plat::ScriptedMessageBoxes boxes({IDOK});
    EXPECT_EQ(query<IPrintAble>(list.get())->PrintTo(printer.get()), 0);
    EXPECT_EQ(matching(printer->calls, "table").size(), 1);
    EXPECT_EQ(boxes.count(), 1);
    // The document is closed properly even though printing stopped early.
    EXPECT_EQ(printer->calls.last(), "end");
}

TEST(CellsetPrint, FrameSynchronisesBothWaysAndTheUsersTitleIsPrinted)
{
    // Nine rows make two pages (7 and 2), which is why the title is expected twice below.
    auto list = listOfRows(9, false);
    ComPtr<IPrintAble2> printable = query<IPrintAble2>(list.get());
    QWidget* frame = printable->GetPrintLayerFrame();
    ComPtr<ISynchronizationAble> layer;
    printable->GetPrintLayer(layer);
    EXPECT_EQ(layer->Synchronize(0, nullptr), 0);
    EXPECT_TRUE(frame->findChild<QRadioButton*>("EIsDefaultCaption")->isChecked());
    EXPECT_TRUE(frame->findChild<QRadioButton*>("EGridFontSize2")->isChecked());
    EXPECT_TRUE(frame->findChild<QCheckBox*>("EbPrintFoot")->isChecked());
    // isHidden() is asked and not isVisible(), because the frame is never shown here and
    // isVisible() would be false for each widget in it.
    EXPECT_TRUE(frame->findChild<QPlainTextEdit*>("EExtComments")->isHidden());

    frame->findChild<QRadioButton*>("EIsCustCaption")->setChecked(true);
    frame->findChild<QLineEdit*>("EPrintCaption")->setText(QStringLiteral("我的标题"));
    // click() also sends the clicked signal, as a user's click would; setChecked() sends only
    // toggled. The sample label must take the new size at once, before any Synchronize.
    frame->findChild<QRadioButton*>("EGridFontSize4")->click();
    EXPECT_EQ(frame->findChild<QLabel*>("LSample")->font().pointSize(), 9);
    frame->findChild<QCheckBox*>("EbPrintExtComments")->setChecked(true);
    EXPECT_FALSE(frame->findChild<QPlainTextEdit*>("EExtComments")->isHidden());
    frame->findChild<QPlainTextEdit*>("EExtComments")->setPlainText(QStringLiteral("备注"));
    EXPECT_EQ(layer->Synchronize(1, nullptr), 0);
    EXPECT_EQ(layer->Synchronize(2, nullptr), 1);

    ComPtr<TRecordingPrinter> printer(new TRecordingPrinter);
    printable->PrintTo(printer.get());
    EXPECT_EQ(matching(printer->calls, QStringLiteral("text 我的标题")).size(), 2);
    EXPECT_TRUE(printer->calls.contains("base 9"));
    // The user's title goes on the paper only; the list still gives its own caption as the print
    // title.
    EXPECT_EQ(printable->GetPrintTitle(), list->GetCaption());
    EXPECT_EQ(matching(printer->calls, QStringLiteral("text 备注")).size(), 2);

    // Unticked again: the comment stays in the record but is not printed.
    frame->findChild<QCheckBox*>("EbPrintExtComments")->setChecked(false);
    // Writing back and then filling the frame again shows that the comment text came through the
    // record and did not just stay in the widget.
    layer->Synchronize(1, nullptr);
    layer->Synchronize(0, nullptr);
    EXPECT_EQ(frame->findChild<QPlainTextEdit*>("EExtComments")->toPlainText(), QStringLiteral("备注"));
    // A fresh printer, because the first one still holds the comment lines of the earlier print.
    ComPtr<TRecordingPrinter> again(new TRecordingPrinter);
    printable->PrintTo(again.get());
    EXPECT_TRUE(matching(again->calls, QStringLiteral("text 备注")).isEmpty());
    EXPECT_EQ(printable->SavePrintLayer(), E_NOTIMPL);
}

namespace {

// A book that records where it is asked to print its page foot.
class TFootBook : public TStandInAccountBook {
public:
    ZELVO_CLASS(TFootBook)
    void PrintPageFoot(IPagePaper*, const QRectF& area) override { feet << area; }
    // In millimetres; together with the 100 mm page this fixes where the foot must begin.
    int GetPageFootHeight(IPagePaper*) override { return 12; }
    // One entry per foot printed, in page order.
    QList<QRectF> feet;
};

// A row bound to a book: the list prints the foot of its first row's book.
class TBookRow : public Implements<TTestRow, IAccountBookSyntax> {
public:
    TBookRow(TColumnsSpecPtr columns, QList<Variant> values, ISqlAccountBookElement* book)
        : Implements(std::move(columns), std::move(values)), m_book(book)
    {
    }
    ZELVO_CLASS(TBookRow)
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return m_book; }
    void SetAccountBook(ISqlAccountBookElement* book) override { m_book = book; }

private:
    // A counted reference, so the book stays alive as long as a row points to it.
    ComPtr<ISqlAccountBookElement> m_book;
};

}  // namespace

// With the foot, the table's area ends at 100 - 12 - 5 = 83. The header ends at 24 and five rows
// end at 74; a sixth would need 84. So 16 rows split into 5, 5, 5 and 1, against 7, 7 and 2
// without the foot.
TEST(CellsetPrint, PageFootOfTheRowsBookOnEveryPageBelowAShorterTable)
{
    struct Case {
        bool foot;
        QStringList tables;
        int feet;
    };
    // The foot takes its 12 mm and 5 mm of space from the table's area, so
    // 16 rows need four pages of 5 rows instead of three of 7.
    const Case cases[] = {
        {true,
         {"table 0..4 @14-83 opt3101", "table 5..9 @14-83 opt3101", "table 10..14 @14-83 opt3101",
          "table 15..15 @14-83 opt3101"},
         4},
        {false, {"table 0..6 @14-100 opt3101", "table 7..13 @14-100 opt3101", "table 14..15 @14-100 opt3101"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.foot);
        // Made anew for each case, so the feet counted belong to that case alone.
        ComPtr<TFootBook> book(new TFootBook);
        auto spec = MakeColumns({QStringLiteral("名称"), QStringLiteral("金额")});
        ComPtr<IInterfaceList> rows = NewInterfaceList();
        for (int i = 0; i < 16; ++i) {
            ComPtr<TBookRow> row(new TBookRow(spec, {Variant(QStringLiteral("r%1").arg(i)), Variant(i)}, book.get()));
            // A row has several interface bases; the cast picks the one the list works with. The
            // list takes its reference before row goes out of scope.
            rows->Add(static_cast<IRichListItem*>(row.get()));
        }
        auto list = MakeList(rows.get());
        ComPtr<IPrintAble2> printable = query<IPrintAble2>(list.get());
        ComPtr<ISynchronizationAble> layer;
        ASSERT_TRUE(printable->GetPrintLayer(layer));
        layer->Synchronize(0, nullptr);
        // The box starts ticked, so the first case keeps the default and the second one changes
        // it.
        printable->GetPrintLayerFrame()->findChild<QCheckBox*>("EbPrintFoot")->setChecked(c.foot);
        layer->Synchronize(1, nullptr);

        ComPtr<TRecordingPrinter> printer(new TRecordingPrinter);
        EXPECT_EQ(printable->PrintTo(printer.get()), 0);
        EXPECT_EQ(matching(printer->calls, "table"), c.tables);
        // Checked before the loop below, which would pass without a single comparison if no foot
        // had been printed. The strip begins at 100 - 12 = 88.
        ASSERT_EQ(book->feet.size(), c.feet);
        // The foot is the bottom strip of the margin area, its height the book's.
        for (const QRectF& foot : book->feet) EXPECT_EQ(foot, QRectF(QPointF(0, 88), QPointF(100, 100)));
    }
}

}  // namespace CellsetPrintTestFile
