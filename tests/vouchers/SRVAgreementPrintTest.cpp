// A settlement printed over several pages, read back from the PDF: the
// header on every page, the parts once each in order, the totals in figures
// and in capitals and the comments on the last page only; the title as
// the sheet shows it.

#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "../printing/PdfSupport.h"
#include "core/MoneyText.h"
#include "data/opclass/SQLVoucherOP.h"
#include "printing/Preview.h"
#include "product/GoodsStandIns.h"
#include "product/ProductBookFixture.h"
#include "vouchers/service/settlement/SRVAgreement.h"

namespace SRVAgreementPrintTestFile {

using namespace pdftest;

namespace {

// Printing reads goods data as well as the settlement, so the fixture builds on ProductBook, and
// the test body fills in the wares itself.
class SRVAgreementPrint : public ProductBook {
protected:
    Registrations registrations;
};

ZELVO_ON_BOTH_ENGINES(SRVAgreementPrint);

}  // namespace

TEST_P(SRVAgreementPrint, APrintoutOfThreePages)
{
    // The count is tied to figures further down: 70 parts at 1 x 2 make the 140 set as WareAmount,
    // and 70 rows fill exactly three pages. Change it and those have to follow.
    const int parts = 70;
    QString xml = QStringLiteral("<Wareset>");
    for (int i = 1; i <= parts; ++i) {
        // Padding to three digits and the closing X make each serial a distinct search text: part
        // 7 is P007X, which cannot be found inside another part's serial.
        const QString serial = QStringLiteral("P%1X").arg(i, 3, 10, QLatin1Char('0'));
        const TGUID id = addTestWare({serial, serial, QStringLiteral("个"), QString(), QString(), {}, {}, {}, {}, {}});
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,SerialCode,WareName) values (%s,%s,%s);"),
                                       {conn->GuidToSQL(id), conn->StrToSQL(serial), conn->StrToSQL(serial)})),
                  S_OK);
        xml += QStringLiteral("<WareRow WareIID=\"%1\" Number=\"1\" PerPrice=\"2\"/>").arg(id.toString());
    }
    ComPtr<TSRVAgreementElement> v(new TSRVAgreementElement);
    v->SetAccountBook(book.get());
    v->Reset();
    v->SetField(QStringLiteral("SN"), QStringLiteral("2026-08-03-5"));
    v->SetField(QStringLiteral("Status"), kVoucherPosted);
    v->SetField(QStringLiteral("Cust_Linkman_Name"), QStringLiteral("王五"));
    v->SetField(QStringLiteral("Cust_Linkman_Phone"), QStringLiteral("13900001111"));
    v->SetField(QStringLiteral("Comments"), QStringLiteral("下次保养 3000 小时"));
    v->SetField(QStringLiteral("HoursFee"), *Currency::fromString(QStringLiteral("80")));
    v->SetField(QStringLiteral("WareSetXML"), xml + QStringLiteral("</Wareset>"));
    // The total is set by hand, as the entry form would do it; with the fee of 80 it gives the 220
    // expected on the last page.
    v->SetField(QStringLiteral("WareAmount"), *Currency::fromString(QStringLiteral("140")));
    ASSERT_EQ(v->SqlOp()->Save(true), 0);
    // The word search below compares whole words with this caption, while the default title is
    // only known to end with it.
    v->PrintLayer().PrintCaption = QStringLiteral("维修结算单");

    TPrintPreview preview;
    ASSERT_EQ(v->PrintTo(&preview), 0);
    ASSERT_EQ(preview.PageCount(), 3);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settlement.pdf"));
    // The .pdf suffix makes QPrinter write a PDF, so the name has to be set before Print().
    preview.Printer().setOutputFileName(file);
    preview.Print();
    ASSERT_EQ(PageCount(file), 3);

    // Carries over from page to page: if page one ends with P030X, page two is searched from P031X
    // on. A part missing where it is due stops the count there.
    int next = 1;
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const QString text = PageText(file, page);
        for (const char* piece : {"维修结算单", "用户(单位):", "王五", "联系电话:", "13900001111", "产品型号:", "工时费:", "80.00",
                                  "2026-08-03-5"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(piece))) << piece << "\n" << qPrintable(text.left(600));
        // The parts continue where the last page stopped.
        const int first = next;
        while (next <= parts && text.contains(QStringLiteral("P%1X").arg(next, 3, 10, QLatin1Char('0')))) ++next;
        // A page that carries totals but no further part fails here.
        EXPECT_GT(next, first);
        const bool last = page == 3;
        // Comparing with last checks two things at once: the text is on page three and is absent
        // from pages one and two.
        EXPECT_EQ(text.contains(QStringLiteral("合计(金额大写):")), last);
        EXPECT_EQ(text.contains(MoneyToChineseUpper(*Currency::fromString(QStringLiteral("220")))), last);
        EXPECT_EQ(text.contains(QStringLiteral("220.00=工时费:80+配件金额:140")), last) << qPrintable(text.right(600));
        EXPECT_EQ(text.contains(QStringLiteral("下次保养")), last);
    }
    EXPECT_EQ(next, parts + 1) << "every part printed once, in order";
    // The title shows on the printed sheet, not only in the text.
    int titles = 0;
    for (const Word& w : Words(file)) {
        if (w.text != QStringLiteral("维修结算单")) continue;
        SCOPED_TRACE(w.page);
        ++titles;
        // The word's box comes in points and the pixel count wants millimetres. A negative count
        // means the page could not be rendered; the test is then skipped, after the text checks
        // have already run.
        const int dark = DarkPixels(file, w.page, QRectF(PointsToMM(w.xMin), PointsToMM(w.yMin),
                                                         PointsToMM(w.xMax - w.xMin), PointsToMM(w.yMax - w.yMin)));
        if (dark < 0) GTEST_SKIP() << "pdftoppm is not installed";
        EXPECT_GT(dark, 10);
    }
    EXPECT_EQ(titles, 3);
}

}  // namespace SRVAgreementPrintTestFile
