// Amounts a workbook holds that the book cannot store, imported in the real
// main window on both engines, for every import that takes an amount: a
// customer's opening receivable, a provider's opening payable, a ware's
// price and a ware's opening stock. The user even lets the cells that are
// no number go in as 0; a number beyond what the book stores is no such
// cell: its row stays out, the summary names it, and nothing of it is
// written, while the good row goes in.

#include <functional>

#include <QCheckBox>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "basic/DialogScript.h"
#include "basic/FmBatchImportWizard.h"
#include "basic/ImportWizardScript.h"
#include "controls/CellView/CellView.h"
#include "core/Format.h"
#include "stock/WareImport.h"
#include "support/XlsxWriter.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/WindowClicks.h"

namespace ImportLimitWindowTestFile {

using namespace uitest;

namespace {

class ImportLimitWindow : public LoggedInBookWindow {
public:
    int rows(const QString& sql) { return count(sql); }

    // Every import that takes an amount, with the caption of its amount
    // column, the rows it wrote of the quoted codes given and the amount it
    // stored of one code (%1).
    struct Kind {
        const char* what;
        QString node, name, caption;
        std::function<int(ImportLimitWindow&, const QString& codes)> written;
        QString amount;
    };
    static QList<Kind> amountKinds(ISqlAccountBookElement* book)
    {
        const QList<TImportCell> wareCells = WareImportKind()->Cells(book);
        if (wareCells.size() <= 12) return {};
        return {
        {"customer", QStringLiteral("客户"), QStringLiteral("客户名称"), QStringLiteral("期初应收"),
         [](ImportLimitWindow& t, const QString& codes) {
             return t.rows(QStringLiteral("select Count(1) from ECust where SerialCode in (%1)").arg(codes));
         },
         QStringLiteral("select InitReceiveAble from ECust where SerialCode='%1'")},
        {"provider", QStringLiteral("供货商"), QStringLiteral("供货商名称"), QStringLiteral("期初应付"),
         [](ImportLimitWindow& t, const QString& codes) {
             return t.rows(QStringLiteral("select Count(1) from EProvider where SerialCode in (%1)").arg(codes));
         },
         QStringLiteral("select PayAble from EProvider where SerialCode='%1'")},
        {"ware's price", QStringLiteral("配件目录"), QStringLiteral("配件名称"), QStringLiteral("零售价"),
         [](ImportLimitWindow& t, const QString& codes) {
             return t.rows(QStringLiteral("select Count(1) from EWare where SerialCode in (%1)").arg(codes));
         },
         QStringLiteral("select OutPrice from EWare where SerialCode='%1'")},
        {"ware's opening stock", QStringLiteral("配件目录"), QStringLiteral("配件名称"), wareCells[12].Caption,
         [](ImportLimitWindow& t, const QString& codes) {
             return t.rows(QStringLiteral("select Count(1) from EWare where SerialCode in (%1)").arg(codes)) +
                    t.rows(QStringLiteral("select Count(1) from RWareIn where VSN='期初导入' and WareIID in "
                                           "(select IID from EWare where SerialCode in (%1))")
                                .arg(codes));
         },
         QStringLiteral("select Sum(Amount) from RWareIn where VSN='期初导入' and WareIID in "
                        "(select IID from EWare where SerialCode='%1')")},
        };
    }

protected:
    static QStringList results(TFmBatchImportWizard* f) { return ImportPreviewTexts(f); }
    static void next(TFmBatchImportWizard* f) { QTest::mouseClick(f->BtNext, Qt::LeftButton); }

    // The workbook imported from the folder's command menu as a person
    // does: its first sheet, the columns matched by caption, and the cells
    // that are no number let in as 0. The preview's row results before and
    // after that choice.
    void importFile(const QString& node, const QString& file, QStringList& before, QStringList& after)
    {
        DialogScriptOf<TFmBatchImportWizard> wizard({[&](TFmBatchImportWizard* f) {
            next(f);
            f->EFileName->setFocus();
            QTest::keyClicks(f->EFileName, file);
            next(f);
            ASSERT_EQ(f->CurrentPage(), TFmBatchImportWizard::kAnasysExcel);
            QTest::mouseClick(f->LbSheets->viewport(), Qt::LeftButton, {},
                              f->LbSheets->visualItemRect(f->LbSheets->item(0)).center());
            next(f);
            ASSERT_EQ(f->CurrentPage(), TFmBatchImportWizard::kFdAlign);
            next(f);
            ASSERT_EQ(f->CurrentPage(), TFmBatchImportWizard::kRsToCellset);
            before = results(f);
            QTest::mouseClick(f->CbAcceptBadNumbers, Qt::LeftButton, {}, QPoint(5, f->CbAcceptBadNumbers->height() / 2));
            EXPECT_TRUE(f->CbAcceptBadNumbers->isChecked());
            after = results(f);
            next(f);
        }});
        ASSERT_TRUE(ClickNavigatorNode(*window, node));
        boxes.clear();
        ASSERT_TRUE(ChooseFromCommandMenu(*window, QStringLiteral("批量数据导入...(&I)")));
        ASSERT_EQ(wizard.shown, 1);
    }
};

TEST_P(ImportLimitWindow, AnAmountTheBookCannotStoreKeepsItsRowOutAndIsNamed)
{
    open(Admin());
    ComPtr<ISqlAccountBookElement> book = window->GetAccountBook();
    ASSERT_TRUE(book);
    const QList<Kind> kinds = amountKinds(book.get());
    ASSERT_EQ(kinds.size(), 4u);
    QTemporaryDir dir;
    int n = 0;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        ++n;
        const QString code = QStringLiteral("K%1-").arg(n);
        const QString file = dir.filePath(QStringLiteral("import%1.xlsx").arg(n));
        ASSERT_TRUE(testsupport::WriteXlsx(file, {{QStringLiteral("清单"),
                                                   {{QStringLiteral("编号"), kind.name, kind.caption},
                                                    {code + u'1', QStringLiteral("甲%1").arg(n), 10.5},
                                                    {code + u'2', QStringLiteral("乙%1").arg(n), 600000000000.0},
                                                    {code + u'3', QStringLiteral("丙%1").arg(n), QStringLiteral("12345678901234567")}}}}));
        QStringList before, after;
        ASSERT_NO_FATAL_FAILURE(importFile(kind.node, file, before, after));
        const QStringList expected{QStringLiteral("新增"), QStringLiteral("不导入"), QStringLiteral("不导入")};
        EXPECT_EQ(before, expected);
        EXPECT_EQ(after, expected);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text.toStdString(),
                  Format(QStringLiteral("导入完成：新增 1 行，更新 0 行，拒绝 2 行。\r\n\r\n未导入的行：\r\n"
                                        "第 3 行 乙%0:d: %1:s 超出金额范围: 600000000000\r\n"
                                        "第 4 行 丙%0:d: %1:s 超出金额范围: 12345678901234567"),
                         {n, kind.caption})
                      .toStdString());
        const QString good = u'\'' + code + QStringLiteral("1'"),
                      refused = u'\'' + code + QStringLiteral("2','") + code + QStringLiteral("3'");
        EXPECT_EQ(kind.written(*this, refused), 0);
        EXPECT_GE(kind.written(*this, good), 1);
    }
}

// A figure finer than the four decimals every amount (and every opening
// quantity) keeps was rounded on its way in: 12.34567 went in as 12.3457,
// "0.00001" as 0, without a word. Its row stays out, named in the summary
// with the reason, even with the cells that are no number let in as 0.
// A sum the sheet computed (0.1 + 0.2, written with the binary noise past
// the fifteenth digit) is the 0.3 the sheet shows, and goes in; so does a
// figure the sheet keeps as text grouped in thousands ("1,234.50" was no
// number, and went in as 0 with those let in).
TEST_P(ImportLimitWindow, AFigureGoesInAsTheSheetShowsItOrItsRowStaysOutNamed)
{
    open(Admin());
    ComPtr<ISqlAccountBookElement> book = window->GetAccountBook();
    ASSERT_TRUE(book);
    const QList<Kind> kinds = amountKinds(book.get());
    ASSERT_EQ(kinds.size(), 4u);
    const struct {
        QVariant cell;
        const char* stored;  // empty: refused
    } figures[] = {
        {12.3456, "12.3456"},
        {12.34567, ""},
        {QStringLiteral("1.23456"), ""},
        {0.1 + 0.2, "0.3"},
        {QStringLiteral("0.00001"), ""},
        {QStringLiteral("7.50000"), "7.5"},
        // Kept by the sheet as text, in thousands: was no number, and
        // with those let in went in as 0.
        {QStringLiteral("1,234.50"), "1234.5"},
        {QStringLiteral("1,234.56789"), ""},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        ++n;
        const QString code = QStringLiteral("D%1-").arg(n);
        QList<QList<QVariant>> sheet{{QStringLiteral("编号"), kind.name, kind.caption}};
        QStringList expected, refused;
        int row = 0;
        for (const auto& f : figures) {
            ++row;
            sheet << QList<QVariant>{code + QString::number(row), QStringLiteral("细%1-%2").arg(n).arg(row), f.cell};
            expected << (*f.stored ? QStringLiteral("新增") : QStringLiteral("不导入"));
            if (!*f.stored)
                refused << Format(QStringLiteral("第 %d 行 细%d-%d: %s 小数最多 4 位: %s"),
                                  {row + 1, n, row, kind.caption, f.cell.toString()});
        }
        const QString file = dir.filePath(QStringLiteral("fine%1.xlsx").arg(n));
        ASSERT_TRUE(testsupport::WriteXlsx(file, {{QStringLiteral("清单"), sheet}}));
        QStringList before, after;
        ASSERT_NO_FATAL_FAILURE(importFile(kind.node, file, before, after));
        EXPECT_EQ(before, expected);
        EXPECT_EQ(after, expected);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text.toStdString(),
                  Format(QStringLiteral("导入完成：新增 %d 行，更新 0 行，拒绝 %d 行。\r\n\r\n未导入的行：\r\n%s"),
                         {int(expected.count(QStringLiteral("新增"))), int(refused.size()), refused.join(QStringLiteral("\r\n"))})
                      .toStdString());
        row = 0;
        for (const auto& f : figures) {
            const QString c = code + QString::number(++row);
            SCOPED_TRACE(c.toStdString());
            EXPECT_EQ(kind.written(*this, u'\'' + c + u'\''), *f.stored ? 1 + (n == 4) : 0);
            if (*f.stored) {
                EXPECT_EQ(conn->QueryValue(kind.amount.arg(c)).toCurrency(), *Currency::fromString(QString::fromLatin1(f.stored)));
            }
        }
    }
}

}  // namespace

ZELVO_ON_BOTH_ENGINES(ImportLimitWindow);

}  // namespace ImportLimitWindowTestFile
