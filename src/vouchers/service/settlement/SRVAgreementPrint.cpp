// The settlement on paper: a header, the parts table over as many pages as
// it needs, and the totals and comments on the last page. Its options,
// their frame and the page setup are the goods vouchers' print state.

#include <QPainter>

#include "core/Format.h"
#include "core/MoneyText.h"
#include "interfaces/PrintInterfaces.h"
#include "vouchers/service/settlement/SRVAgreement.h"

// --- options ----------------------------------------------------------------------------------

int TSRVAgreementElement::FontPoints(int index) { return GoodsGridFontPoints(*SRVAgreementKind()->Print, index); }

// A stored caption wins outright. Otherwise the title is the company's caption followed by the
// fixed suffix, and with no book or no company the suffix stands alone.
QString TSRVAgreementElement::GetPrintTitle()
{
    if (!PrintOptions().PrintCaption.isEmpty()) return PrintOptions().PrintCaption;
    ComPtr<IElement> company = m_book ? m_book->GetMyCompany() : nullptr;
    return (company ? company->GetCaption() : QString()) + QStringLiteral("维修结算单");
}

// --- the pages --------------------------------------------------------------------------------

int TSRVAgreementElement::PrintTo(IPrinter* dest)
{
    // Refused before BeginDoc, so no document is left open on this path.
    if (!dest) return E_FAIL;
    AssignPageSettings(dest);
    // The options are copied once, so all the pages are laid out by the same settings.
    const TSettlementPrintLayer layer = PrintOptions();
    ComPtr<ICellSet> table = query<ICellSet>(GetWareSet());
    // Without a table or item list the row count is 0; the loop then ends after one page, which
    // still carries the header and the totals.
    ComPtr<IInterfaceList> items = table ? table->GetItems() : nullptr;
    const int rowCount = items ? items->Count() : 0;
    const QString title = GetPrintTitle();
    QString custName = GetCustName();
    // Without a customer element the contact's name takes the customer's place.
    if (!GetCust()) custName = Text("Cust_Linkman_Name");
    const Currency fee = Money("HoursFee"), parts = Money("WareAmount"), total = fee + parts;
    auto money = [](Currency c) { return Format(QStringLiteral("%.2f"), {c.toDouble()}); };

    dest->BeginDoc();
    ComPtr<IPagePaper> paper;
    QRectF area;
    int first = 0;
    // One turn prints one page. first is the index of the row the page starts with, and area is
    // the space still free: each block is drawn at its top, which then moves down.
    for (;;) {
        dest->GetPagePaper(paper);
        // Leaving here keeps paper null, which also skips the totals below, while EndDoc still
        // runs.
        if (!paper) break;
        paper->SetBaseFontSize(FontPoints(layer.GrideFontSize));
        paper->GetMarginRectMM(area);
        area.setTop(area.top() + 2);
        QRectF titleRect = area;
        paper->DrawStyledText(title, titleRect, 1, 1);
        area.setTop(area.top() + 10);
        paper->SetTextStyle(2);
        // Measured after the font size and text style are set, so the spacing of the header lines
        // follows the chosen body size.
        const double line = paper->TextHeightMM(QStringLiteral("Aa"));
        auto tabbed = [&](const QStringList& pieces) {
            QList<int> flags;
            // Pieces alternate between label and value: four pieces get the flags 4, 2, 4, 2.
            for (int i = 0; i < pieces.size(); ++i) flags << (i % 2 == 0 ? 4 : 2);
            paper->DrawTabbedLine(area, pieces, flags);
        };
        auto rule = [&] {
            if (QPainter* canvas = paper->GetCanvas()) {
                QRect units;
                paper->RectMMToUnits(QRectF(area.left(), area.top(), area.width(), 0), units);
                canvas->drawLine(units.left(), units.top(), units.right(), units.top());
            }
        };
        tabbed({QStringLiteral("用户(单位):"), custName});
        // A copy one line high, so date and number share the customer's line, at its right end,
        // without moving area.
        QRectF dateRect = area;
        dateRect.setHeight(line);
        paper->DrawTextInRect(Format(QStringLiteral("日期: %s  单号: %s"), {DateToStr(GetVrDate()), GetSN()}), dateRect, DT_RIGHT);
        area.setTop(area.top() + line + 2);
        rule();
        area.setTop(area.top() + 2);
        tabbed({QStringLiteral("联系人:"), Text("Cust_Linkman_Name"), QStringLiteral("  联系电话:"), Text("Cust_Linkman_Phone")});
        area.setTop(area.top() + line + 3);
        tabbed({QStringLiteral("产品型号:"), GetHostModelName(), QStringLiteral("  产品编号:"), GetHostSerialNo()});
        area.setTop(area.top() + line + 3);
        tabbed({QStringLiteral("工时费:"), money(fee)});
        area.setTop(area.top() + line + 3);
        rule();
        area.setTop(area.top() + 2);

        QRectF tableArea = area;
        const int footHeight = layer.bPrintFoot && m_book ? m_book->GetPageFootHeight(paper.get()) : 0;
        // The table stops 5 mm above the foot: with a foot height of 12 it ends 17 mm above the
        // bottom margin.
        if (layer.bPrintFoot && m_book) tableArea.setBottom(tableArea.bottom() - (footHeight + 5));
        // A height of 0 makes bottom() equal first - 1, so if DrawTable reports no row, last is
        // below first and the loop ends.
        QRect rows(0, first, 1, 0);
        if (table)
            paper->DrawTable(table.get(), tableArea, layer.bPrintSumPerPage ? 0x3111 : 0x3101, rows);
        area.setTop(tableArea.bottom() + 3);
        if (layer.bPrintFoot && m_book) {
            QRectF foot;
            paper->GetMarginRectMM(foot);
            foot.setTop(foot.bottom() - footHeight);
            m_book->PrintPageFoot(paper.get(), foot);
        }
        const int last = rows.bottom();
        // The last row printed, or a page that held no row at all (which
        // would be followed by the same page for ever): the pages end.
        if (!table || last + 1 >= rowCount || last < first) break;
        // With 50 rows and rows 0 to 29 on the first page, last is 29 and the next page starts at
        // 30; once last is 49, 49 + 1 reaches the count and the loop ends before NewPage.
        first = last + 1;
        dest->NewPage();
    }
    // paper still holds the page the loop ended on, so the totals follow the last table rows.
    if (paper) {
        const QString sum = Format(QStringLiteral("%0:s=工时费:%1:s+配件金额:%2:s"),
                                   {money(total), fee.toString(), parts.toString()});
        QRectF r = area;
        paper->DrawText(sum, r, 1);
        area.setTop(area.top() + paper->TextHeightMM(sum) + 3);
        const QString upper = Format(QStringLiteral("合计(金额大写):%s  合计(金额小写):%s元  "),
                                     {MoneyToChineseUpper(total), money(total)});
        r = area;
        paper->DrawText(upper, r, 1);
        area.setTop(area.top() + paper->TextHeightMM(upper) + 3);
        if (!GetComments().isEmpty() && layer.bPrintComments) {
            // Two copies of area: the bottom of the first gives the height the comments take, and
            // the second keeps the drawing at the original place whatever the first call did to
            // its rectangle.
            QRectF measured = area;
            paper->DrawStyledText(GetComments(), measured, 0x410, 2);
            QRectF drawn = area;
            paper->DrawStyledText(GetComments(), drawn, 0x10, 2);
            area.setTop(measured.bottom() + 3);
        }
    }
    dest->EndDoc();
    return 0;
}
