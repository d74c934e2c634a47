/*
 * Runs the document side of TPrintPreview: units and paper settings, composing pages between
 * BeginDoc and EndDoc, cancelling, and editing the stored pages. A test takes a fresh preview
 * through a sequence of calls, so its later expectations build on the earlier ones. Where the
 * callbacks matter, an Events recorder is hooked up before the first call and its list is compared
 * or counted afterwards. Page numbers start at 1.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "printing/Preview.h"

namespace PreviewDocumentTestFile {

namespace {

// Events of the preview, in order.
struct Events {
    QStringList seen;
    // The handlers capture this, so the Events object must keep its address while the preview can
    // still call them.
    void watch(TPrintPreview& p)
    {
        p.OnBeginDoc = [this] { seen << "begin"; };
        p.OnNewPage = [this] { seen << "new"; };
        p.OnEndPage = [this] { seen << "endpage"; };
        p.OnEndDoc = [this] { seen << "end"; };
        p.OnAbort = [this] { seen << "abort"; };
        p.OnPaperChange = [this] { seen << "paper"; };
    }
};

}  // namespace

TEST(PreviewDocument, DefaultsAndTheMarginArea)
{
    TPrintPreview preview;
    EXPECT_EQ(preview.Units(), mmLoMetric);
    EXPECT_EQ(preview.PaperType(), pA4);
    EXPECT_EQ(preview.PaperWidth(), 2100);
    EXPECT_EQ(preview.PaperHeight(), 2970);
    EXPECT_EQ(preview.CacheSize(), 10);
    QRectF mm;
    preview.GetMarginRectMM(mm);
    EXPECT_EQ(mm, QRectF(QPointF(15, 15), QPointF(195, 282)));
    QRect units;
    preview.GetMarginRect(units);
    // The QRect is made of two corner points, so right() is the far edge itself: 195 mm gives
    // 1950, while width() would be one more.
    EXPECT_EQ(units.left(), 150);
    EXPECT_EQ(units.right(), 1950);
    EXPECT_EQ(units.bottom(), 2820);
}

TEST(PreviewDocument, MillimetreConversions)
{
    TPrintPreview preview;
    // Halves go to the even neighbour: 1.5 and 2.5 mm both become 2, and 3.5 becomes 4. Adding a
    // half and cutting off would give 3 for the second.
    EXPECT_EQ(preview.UnitsToMM(15), 2);
    EXPECT_EQ(preview.UnitsToMM(25), 2);
    EXPECT_EQ(preview.UnitsToMM(35), 4);
    EXPECT_EQ(preview.MMToUnits(-3), -30);
    EXPECT_EQ(preview.MMToUnitsF(2.46), 25);
    EXPECT_EQ(preview.CmToUnits(1.234f), 123);
    EXPECT_FLOAT_EQ(preview.UnitsToCm(123), 1.23f);
    QRect units;
    preview.RectMMToUnits(QRectF(QPointF(20, 30), QPointF(40, 50)), units);
    EXPECT_EQ(units, QRect(QPoint(200, 300), QPoint(400, 500)));
    preview.SetUnits(mmHiEnglish);
    // 254 mm are 10 inches, so one unit is a thousandth of an inch here.
    EXPECT_EQ(preview.MMToUnits(254), 10000);
    EXPECT_EQ(preview.PaperWidth(), 8268);  // A4 keeps its table size in the new unit
}

TEST(PreviewDocument, PaperSettersFollowTheirRules)
{
    TPrintPreview preview;
    Events events;
    events.watch(preview);
    preview.SetOrientation(poLandscape);
    EXPECT_EQ(preview.PaperWidth(), 2970);
    EXPECT_EQ(preview.PaperHeight(), 2100);
    EXPECT_EQ(preview.PaperType(), pA4);
    preview.SetPaperType(pCustom);  // the size stays
    EXPECT_EQ(preview.PaperWidth(), 2970);
    preview.SetPaperType(pA3);
    EXPECT_EQ(preview.PaperWidth(), 4200);
    preview.SetPaperWidth(0);  // raised to one unit
    EXPECT_EQ(preview.PaperWidth(), 1);
    EXPECT_EQ(preview.PaperType(), pCustom);
    preview.SetOrientation(poPortrait);
    preview.SetPaperSizeMM(210, 297);
    EXPECT_EQ(preview.PaperType(), pA4);
    // Six setter calls came before this, so the callback does not match the calls one to one.
    EXPECT_EQ(events.seen.count("paper"), 5);

    // Custom sizes are always portrait; a size of a table paper becomes it.
    TPageSetupRecord setup;
    setup.PaperType = pCustom;
    setup.PaperWidthMM = 210;
    setup.PaperHeightMM = 297;
    setup.Orientation = 1;
    setup.Left = 20;
    // Starts from landscape, and the record asks for Orientation 1 as well, so the portrait
    // expected below can only come from the rule for custom sizes.
    preview.SetOrientation(poLandscape);
    preview.SetPageSetup(setup);
    EXPECT_EQ(preview.PaperType(), pA4);
    EXPECT_EQ(preview.Orientation(), poPortrait);
    EXPECT_EQ(preview.MarginLeft, 20);
    // With a table paper the same Orientation 1 counts: B5 lies across and its long side, 257 mm,
    // is the width.
    setup.PaperType = pB5;
    preview.SetPageSetup(setup);
    EXPECT_EQ(preview.Orientation(), poLandscape);
    EXPECT_EQ(preview.PaperWidth(), 2570);
}

TEST(PreviewDocument, ComposingPagesAndTheStateRules)
{
    TPrintPreview preview;
    Events events;
    events.watch(preview);
    preview.BeginDoc();
    EXPECT_EQ(preview.State(), psComposing);
    EXPECT_EQ(preview.GetTotalPages(), 0);
    preview.GetCanvas()->drawLine(0, 0, 100, 100);
    preview.BeginDoc();  // ignored while composing
    preview.SetOrientation(poLandscape);  // ignored too
    EXPECT_EQ(preview.Orientation(), poPortrait);
    preview.NewPage();
    EXPECT_EQ(preview.GetTotalPages(), 1);  // closed pages only
    preview.NewPage();
    preview.EndDoc();
    EXPECT_EQ(preview.State(), psIdle);
    EXPECT_EQ(preview.GetTotalPages(), 3);
    // BeginDoc gives "begin" and "new", each of the two effective NewPage calls "endpage" and
    // "new", and EndDoc "endpage" and "end". The ignored calls leave no trace, not even a "paper".
    EXPECT_EQ(events.seen, QStringList({"begin", "new", "endpage", "new", "endpage", "new", "endpage", "end"}));
    EXPECT_EQ(preview.CurrentPage(), 1);
    ASSERT_TRUE(preview.GetPage(1));
    // The bounds are the whole sheet, though only a line of 100 units was drawn.
    EXPECT_EQ(preview.GetPage(1)->boundingRect(), QRect(0, 0, 2100, 2970));
    EXPECT_FALSE(preview.GetPage(0));
    EXPECT_FALSE(preview.GetPage(4));
    preview.NewPage();  // outside a document: nothing
    EXPECT_EQ(preview.PageCount(), 3);

    // An empty document is one empty page.
    preview.BeginDoc();
    preview.EndDoc();
    EXPECT_EQ(preview.PageCount(), 1);
}

TEST(PreviewDocument, CancelDropsTheDocumentAndLaterCallsLandNowhere)
{
    TPrintPreview preview;
    Events events;
    events.watch(preview);
    preview.BeginDoc();
    preview.NewPage();
    preview.CancelDoc();
    preview.CancelDoc();  // once per run
    EXPECT_EQ(preview.State(), psIdle);
    EXPECT_EQ(preview.PageCount(), 0);
    EXPECT_EQ(events.seen.count("abort"), 1);
    // The run ended with the cancel, so these calls neither add a page nor report an end.
    preview.NewPage();
    preview.EndDoc();
    EXPECT_EQ(preview.PageCount(), 0);
    EXPECT_EQ(events.seen.count("end"), 0);
}

TEST(PreviewDocument, RemovingAndMovingPagesKeepTheCurrentPageSensible)
{
    TPrintPreview preview;
    preview.BeginDoc();
    for (int i = 0; i < 4; ++i) preview.NewPage();
    preview.EndDoc();
    ASSERT_EQ(preview.PageCount(), 5);
    preview.SetCurrentPage(0);
    EXPECT_EQ(preview.CurrentPage(), 1);
    preview.SetCurrentPage(9);
    EXPECT_EQ(preview.CurrentPage(), 5);

    EXPECT_FALSE(preview.RemovePage(0));
    EXPECT_FALSE(preview.RemovePage(6));
    EXPECT_TRUE(preview.RemovePage(5));  // the current and last page: back one
    EXPECT_EQ(preview.CurrentPage(), 4);
    EXPECT_TRUE(preview.RemovePage(1));  // before the current page: back one
    EXPECT_EQ(preview.CurrentPage(), 3);
    EXPECT_FALSE(preview.MovePage(2, 2));
    // Three pages are left by now, so 4 is no valid target.
    EXPECT_FALSE(preview.MovePage(1, 4));
    EXPECT_TRUE(preview.MovePage(3, 1));  // moving the current page takes it along
    EXPECT_EQ(preview.CurrentPage(), 1);
    preview.ClearPages();
    EXPECT_EQ(preview.CurrentPage(), 0);
    EXPECT_TRUE(preview.Paper()->isHidden());
}

}  // namespace PreviewDocumentTestFile
