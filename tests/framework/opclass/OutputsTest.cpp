#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>

#include "ListTestSupport.h"
#include "core/AnsiCodePage.h"
#include "core/HtmlHelpers.h"
#include "framework/opclass/CellsetOP.h"

namespace OutputsTestFile {

using namespace listtest;

namespace {

class Outputs : public ::testing::Test {
protected:
    TScopedOption option;
};

ComPtr<TFilterCollection> goodsList()
{
    auto spec = MakeColumns({"名称", "金额", "成本"},
                            {0, CellFlags::Money | CellFlags::Summed, CellFlags::Concealed | CellFlags::Summed});
    return MakeList(MakeRows(spec, {{"螺丝, M3", 1.5, 9}, {"垫片\t\"大\"\r\n二行", 2, 8}}).get());
}

}  // namespace

// Tab text takes the cells as they are; CSV quotes what would split a field.
TEST_F(Outputs, TabAndCommaSeparatedText)
{
    auto list = goodsList();
    TCellsetOP* op = list->ListOp();
    QString text;
    op->GetText(nullptr, text);
    // The value holding a tab and a line break stays one cell of one line:
    // every row reads back with as many fields as the header.
    EXPECT_EQ(text, QStringLiteral("名称\t金额\t成本\r\n螺丝, M3\t1.5\t***\r\n\"垫片 \"\"大\"\" 二行\"\t2\t***\r\n"));
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    for (const QString& line : lines) EXPECT_EQ(line.split(QLatin1Char('\t')).size(), 3) << qPrintable(line);
    op->GetCSV(nullptr, text);
    EXPECT_EQ(text, QStringLiteral("名称,金额,成本\r\n\"螺丝, M3\",1.5,***\r\n\"垫片\t\"\"大\"\"\r\n二行\",2,***\r\n"));

    auto empty = MakeList(NewInterfaceList().get());
    empty->GetColumnsAble()->SetColumns({TCellColumn{"甲", "", 0, true}, TCellColumn{"乙", "别名", 1, true}});
    empty->ListOp()->GetText(nullptr, text);
    EXPECT_EQ(text, QStringLiteral("甲\t别名\r\n"));
}

TEST_F(Outputs, HtmlTableWithFooterCountAndSums)
{
    auto list = goodsList();
    QString html;
    ComPtr<TTestProgress> progress(new TTestProgress);
    list->ListOp()->GetHtml(progress.get(), html);
    const QString money = FormatExcelHtmlCell(CellFlags::Money | CellFlags::Summed, Variant(3.5));
    const QString expected =
        QStringLiteral("<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" bordercolor=\"#111111\" width=\"98%\">"
                       "<TR class=\"th\"><td>名称</td> <td align=\"right\">金额</td> <td>成本</td> </TR>") +
        QStringLiteral("<TR><td>%1</td> <td>%2</td> <td>%3</td> </TR>")
            .arg(FormatExcelHtmlCell(0, Variant("螺丝, M3")),
                 FormatExcelHtmlCell(CellFlags::Money | CellFlags::Summed, Variant(1.5)),
                 FormatExcelHtmlCell(CellFlags::Concealed | CellFlags::Summed, Variant())) +
        QStringLiteral("<TR><td>%1</td> <td>%2</td> <td>%3</td> </TR>")
            .arg(FormatExcelHtmlCell(0, Variant("垫片\t\"大\"\r\n二行")),
                 FormatExcelHtmlCell(CellFlags::Money | CellFlags::Summed, Variant(2)),
                 FormatExcelHtmlCell(CellFlags::Concealed | CellFlags::Summed, Variant())) +
        QStringLiteral("<TR class=\"th\"><td>计2项</td> <td>%1</td> <td></td> </TR></TABLE>").arg(money);
    EXPECT_EQ(html, expected);
    EXPECT_FALSE(html.contains(QStringLiteral(">9<")));
    EXPECT_EQ(progress->tasks, (QStringList{"读取"}));
    EXPECT_EQ(progress->positions, (QStringList{"1/2:1", "2/2:2"}));

    // Excel flavour: no blank after data and footer cells, progress "构造".
    ComPtr<TTestProgress> excel(new TTestProgress);
    list->ListOp()->GetExcelHtml(excel.get(), html);
    EXPECT_TRUE(html.contains(QStringLiteral("<TR class=\"th\"><td>计2项</td><td>%1</td><td></td></TR>").arg(money)));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>名称</td> ")));
    EXPECT_EQ(excel->tasks, (QStringList{"Excel格式"}));
    EXPECT_EQ(excel->positions.value(0), QStringLiteral("1/2:构造"));
}

TEST_F(Outputs, HtmlOfEmptyStoppedAndRichLists)
{
    auto empty = MakeList(NewInterfaceList().get());
    empty->GetColumnsAble()->SetColumns({TCellColumn{"a<b>", "", 0, true}});
    QString html;
    empty->ListOp()->GetHtml(nullptr, html);
    EXPECT_EQ(html, QStringLiteral("<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" bordercolor=\"#111111\" "
                                   "width=\"98%\"><TR class=\"th\"><td>a&lt;b&gt;</td> </TR></TABLE>"));

    auto spec = MakeColumns({"链接"}, {CellFlags::RichHtml});
    auto list = MakeList(MakeRows(spec, {{"x"}, {"y"}, {"z"}}).get());
    ComPtr<TTestProgress> stop(new TTestProgress(0));
    list->ListOp()->GetHtml(stop.get(), html);
    EXPECT_TRUE(html.contains(QStringLiteral("</TR>中断读取,33%的数据<TR><td><b>x</b></td> </TR><TR class=\"th\"><td>计3项</td> </TR>")))
        << qPrintable(html);
    // The Excel table has no rich values.
    list->ListOp()->GetExcelHtml(nullptr, html);
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
}

// The clipboard's HTML: offsets count UTF-8 bytes, so Chinese text (three
// bytes a character) does not shift them.
TEST_F(Outputs, ClipboardHtmlOffsetsAreUtf8Bytes)
{
    auto list = goodsList();
    std::unique_ptr<QMimeData> data(list->ListOp()->CreateMimeData());
    EXPECT_EQ(data->formats(), (QStringList{"text/plain", "text/html", "HTML Format", "CSV", "interfaceList Format"}));
    const QByteArray bytes = data->data(QStringLiteral("HTML Format"));
    auto offset = [&](const char* name) {
        const QRegularExpression re(QStringLiteral("%1:(\\d{10})\r\n").arg(QLatin1String(name)));
        const auto m = re.match(QString::fromLatin1(bytes.left(200)));
        EXPECT_TRUE(m.hasMatch()) << name;
        return m.captured(1).toInt();
    };
    const int startHtml = offset("StartHTML"), endHtml = offset("EndHTML");
    const int startFragment = offset("StartFragment"), endFragment = offset("EndFragment");
    EXPECT_EQ(endHtml, bytes.size());
    EXPECT_TRUE(bytes.mid(startHtml).startsWith("<HTML>"));
    EXPECT_TRUE(bytes.mid(startFragment - 20).startsWith("<!--StartFragment-->"));
    EXPECT_TRUE(bytes.mid(endFragment).startsWith("<!--EndFragment-->"));
    QString excel;
    list->ListOp()->GetExcelHtml(nullptr, excel);
    EXPECT_EQ(QString::fromUtf8(bytes.mid(startFragment, endFragment - startFragment)), QStringLiteral("\r\n") + excel);

    QString text;
    list->ListOp()->GetText(nullptr, text);
    EXPECT_EQ(data->text(), text);
    list->ListOp()->GetCSV(nullptr, text);
    EXPECT_EQ(data->data(QStringLiteral("CSV")), ToAnsiCodePage(text));
    EXPECT_TRUE(data->html().startsWith(QStringLiteral("<HTML>")));
}

// Elements travel only inside this program: a data object that merely
// names the format carries nothing.
TEST_F(Outputs, ElementListOnlyFromThisProgram)
{
    auto list = goodsList();
    std::unique_ptr<QMimeData> data(list->ListOp()->CreateMimeData());
    ComPtr<IInterfaceList> items = InterfaceListFromMimeData(data.get());
    ASSERT_TRUE(items);
    EXPECT_EQ(items->Count(), 2);
    QMimeData forged;
    forged.setData(QStringLiteral("interfaceList Format"), data->data(QStringLiteral("interfaceList Format")));
    EXPECT_EQ(InterfaceListFromMimeData(&forged), nullptr);
    EXPECT_EQ(InterfaceListFromMimeData(nullptr), nullptr);

    ASSERT_EQ(list->ListOp()->CopyToClipboard(), S_OK);
    items = InterfaceListFromMimeData(QGuiApplication::clipboard()->mimeData());
    ASSERT_TRUE(items);
    EXPECT_EQ(items->Count(), 2);
    QGuiApplication::clipboard()->clear();
}

TEST_F(Outputs, DragSourceDecisions)
{
    auto list = goodsList();
    TCellsetOP* op = list->ListOp();
    struct Case {
        int feedback;
        bool escape;
        int keys;
        HRESULT expected;
    };
    const Case cases[] = {
        {DROPEFFECT_COPY, true, 1, DRAGDROP_S_CANCEL}, {DROPEFFECT_COPY, false, 1, S_OK},
        {DROPEFFECT_MOVE, false, 2, S_OK},             {DROPEFFECT_COPY, false, 0, DRAGDROP_S_DROP},
        {DROPEFFECT_MOVE, false, 0, DRAGDROP_S_DROP},  {DROPEFFECT_NONE, false, 0, DRAGDROP_S_CANCEL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(op->GiveFeedback(c.feedback), DRAGDROP_S_USEDEFAULTCURSORS);
        EXPECT_EQ(op->QueryContinueDrag(c.escape, c.keys), c.expected);
    }
}

TEST_F(Outputs, PrepareCopyReadsEveryCellOnce)
{
    auto list = goodsList();
    EXPECT_FALSE(list->ListOp()->PrepareCopy(nullptr));
    ComPtr<TTestProgress> progress(new TTestProgress);
    EXPECT_FALSE(list->ListOp()->PrepareCopy(progress.get()));
    EXPECT_EQ(progress->tasks, (QStringList{"搜索过滤结果"}));
    // 螺丝, M3 (6) + 1.5 (3) + *** (3); then 垫片\t"大"\r\n二行 (10) + 2 (1) + *** (3).
    EXPECT_EQ(progress->positions, (QStringList{"0/2:读取 12", "1/2:读取 26"}));
    ComPtr<TTestProgress> stop(new TTestProgress(1));
    EXPECT_TRUE(list->ListOp()->PrepareCopy(stop.get()));
    EXPECT_EQ(stop->open, 0);
}

}  // namespace OutputsTestFile
