/*
 * Drives a shown TPrintPreview as a user would, with zoom calls, keys, wheel and mouse, and reads
 * the result from its zoom, scroll bars and current page. The View fixture composes the pages
 * first, because paging and the thumbnails need a finished document. The last test links a
 * TThumbnailPreview to the preview and checks that selection, current page and deletions pass
 * between the two. Steps within a test depend on the state left by those before.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/QTest>

#include "printing/Preview.h"
#include "printing/ThumbnailPreview.h"

namespace PreviewViewTestFile {

namespace {

// A preview of five pages in a window of the given size.
struct View {
    TPrintPreview preview;
    explicit View(QSize size = QSize(600, 500), int pages = 5)
    {
        preview.resize(size);
        preview.show();
        preview.BeginDoc();
        // BeginDoc has already opened the first page, so the loop starts at 1 to end with the
        // given number.
        for (int i = 1; i < pages; ++i) preview.NewPage();
        preview.EndDoc();
    }
    // The delta is in Qt's angle units, 120 for one usual wheel step; negative turns towards the
    // user, which scrolls down or goes to later pages.
    void wheel(int delta, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const QPointF at(50, 50);
        QWheelEvent e(at, preview.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase,
                      false);
        QApplication::sendEvent(preview.viewport(), &e);  // where the wheel arrives
    }
};

}  // namespace

TEST(PreviewView, ZoomIsClampedAndAnnouncedOnce)
{
    View v;
    int announced = 0;
    v.preview.OnZoomChange = [&] { ++announced; };
    v.preview.SetZoom(1000);
    EXPECT_EQ(v.preview.Zoom(), 500);
    v.preview.SetZoom(5);
    EXPECT_EQ(v.preview.Zoom(), 10);
    EXPECT_EQ(announced, 2);
    v.preview.SetZoom(100);
    announced = 0;
    v.preview.SetZoom(100);  // already 100 and zoomed by hand: nothing
    EXPECT_EQ(announced, 0);
    // The zoom is 100 here, so lowering the maximum to 80 pulls it down to 80.
    v.preview.SetZoomMax(80);  // a zoom outside the new limits moves inside
    EXPECT_EQ(v.preview.Zoom(), 80);
    // The lower limit has a floor of its own: 0 is raised to 10.
    v.preview.SetZoomMin(0);
    EXPECT_EQ(v.preview.ZoomMin(), 10);
}

TEST(PreviewView, FittingAWideViewFitsTheHeight)
{
    View v(QSize(1500, 400));
    v.preview.SetZoomState(zsZoomToFit);
    const QSize paper = v.preview.Paper()->PaperSize();
    // The height is the tight side of a 1500 by 400 window, so sheet and frame together must fit
    // it. The zoom then reported is the sheet's height as a rounded percentage of its full pixel
    // height.
    EXPECT_LE(paper.height() + v.preview.Paper()->FrameWidth(), v.preview.viewport()->height());
    EXPECT_LT(paper.width(), 1500 / 2);
    EXPECT_FALSE(v.preview.CanScroll());
    EXPECT_EQ(v.preview.Zoom(), qRound(paper.height() * 100.0 / v.preview.PaperPixels().height()));
    // Filling the wide window makes the portrait sheet much taller than the view, hence the
    // vertical scrolling.
    v.preview.SetZoomState(zsZoomToWidth);
    EXPECT_TRUE(v.preview.verticalScrollBar()->maximum() > 0);
}

TEST(PreviewView, KeysAndTheWheelMoveZoomAndTurnPages)
{
    View v;
    v.preview.SetZoom(200);
    QScrollBar* h = v.preview.horizontalScrollBar();
    QScrollBar* vbar = v.preview.verticalScrollBar();
    h->setValue(100);
    QTest::keyClick(&v.preview, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(h->value(), 99);
    QTest::keyClick(&v.preview, Qt::Key_End);
    EXPECT_EQ(h->value(), h->maximum());
    QTest::keyClick(&v.preview, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(vbar->value(), 0);
    QTest::keyClick(&v.preview, Qt::Key_PageDown);
    EXPECT_EQ(v.preview.CurrentPage(), 2);
    QTest::keyClick(&v.preview, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(v.preview.CurrentPage(), 5);
    QTest::keyClick(&v.preview, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(v.preview.CurrentPage(), 1);
    QTest::keyClick(&v.preview, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(v.preview.Zoom(), 210);

    // Three notches of 40 make one step; one of 360 makes three.
    for (int i = 0; i < 3; ++i) v.wheel(-40, Qt::ShiftModifier);
    EXPECT_EQ(v.preview.CurrentPage(), 2);
    v.wheel(-360, Qt::ShiftModifier);
    EXPECT_EQ(v.preview.CurrentPage(), 5);
    v.wheel(120, Qt::ControlModifier);
    EXPECT_EQ(v.preview.Zoom(), 220);
    // Read after the zoom step, since zooming may move the scroll bar; the plain wheel is measured
    // from here.
    const int top = vbar->value();
    v.wheel(-120);
    EXPECT_EQ(vbar->value(), top + vbar->singleStep());
}

TEST(PreviewView, DraggingTheSheetMovesTheView)
{
    View v;
    v.preview.SetZoom(300);
    QWidget* sheet = v.preview.Paper();
    QScrollBar* h = v.preview.horizontalScrollBar();
    h->setValue(200);
    const QPoint start(100, 100);
    QTest::mousePress(sheet, Qt::LeftButton, {}, start);
    // Built by hand so that it carries what a real drag does: no button causes the move, but the
    // left one is held. Pulling the sheet 30 pixels right lowers the scroll value from 200 to 170.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(30, 0)), sheet->mapToGlobal(QPointF(start + QPoint(30, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(sheet, &move);
    QTest::mouseRelease(sheet, Qt::LeftButton, {}, start + QPoint(30, 0));
    EXPECT_EQ(h->value(), 170);
}

TEST(PreviewView, ThumbnailsFollowThePagesAndTheCurrentPage)
{
    View v;
    TThumbnailPreview thumbs;
    thumbs.resize(200, 500);
    thumbs.show();
    thumbs.SetPrintPreview(&v.preview);
    EXPECT_EQ(thumbs.count(), 5);
    EXPECT_EQ(thumbs.currentRow(), 0);
    QList<int> selected;
    thumbs.OnPageSelect = [&](int page) { selected << page; };
    // Rows count from 0 and pages from 1, so row 2 is page 3.
    thumbs.setCurrentRow(2);
    EXPECT_EQ(v.preview.CurrentPage(), 3);
    EXPECT_EQ(selected, QList<int>({3}));
    v.preview.SetCurrentPage(5);
    EXPECT_EQ(thumbs.currentRow(), 4);

    // The marker shows the part in view.
    v.preview.SetZoom(300);
    // At 300 percent the window shows only part of the sheet, so the marker must be narrower than
    // the thumbnail of page 5, the current page.
    const QRect marker = thumbs.MarkerRect();
    const QRect paper = thumbs.PaperRectOf(5);
    EXPECT_TRUE(paper.contains(marker.topLeft()));
    EXPECT_LT(marker.width(), paper.width());

    // Deleting the selected pages removes them from the preview.
    thumbs.clearSelection();
    // Rows 0 and 2 stand for pages 1 and 3. Removing page 1 shifts the later numbers down, yet
    // exactly two of the five pages must go, in the preview and in the list.
    thumbs.item(0)->setSelected(true);
    thumbs.item(2)->setSelected(true);
    EXPECT_EQ(thumbs.SelectedPages(), QList<int>({1, 3}));
    thumbs.DeleteSelected();
    EXPECT_EQ(v.preview.PageCount(), 3);
    EXPECT_EQ(thumbs.count(), 3);

    v.preview.ClearPages();
    EXPECT_EQ(v.preview.CurrentPage(), 0);
    EXPECT_TRUE(v.preview.Paper()->isHidden());
    EXPECT_EQ(thumbs.count(), 0);
}

}  // namespace PreviewViewTestFile
