/*
 * Checks the page setup dialogs in two ways. Some tests build the dialog and read or set its
 * widgets without running it; others queue a step that acts inside the modal loop while the
 * blocking call, ShowCommPageSetup or the preview's ShowPageSetup, waits for an answer. Results
 * are then read from the return value, 0 after OK and 1 after a cancel or reject, and from the
 * record or preview the call was given. Paper sizes and margins are whole millimetres in the
 * record but centimetres in the dialog's fields, so most expected values differ by a factor of
 * ten.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include "platform/MsgBox.h"
#include "printing/PageSetupDialogs.h"
#include "printing/Preview.h"

namespace PageSetupDialogTestFile {

namespace {

// Runs `step` on the modal dialog once it is shown.
void onDialog(std::function<void(TFmPageSetupBase*)> step)
{
    // The zero timer must be queued before the blocking call: it fires once an event loop runs,
    // which here is the dialog's own. The step has to end by closing the dialog, because the call
    // under test returns only then. A failed ASSERT_TRUE leaves this lambda, not the test.
    QTimer::singleShot(0, [step] {
        auto* dialog = dynamic_cast<TFmPageSetupBase*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        step(dialog);
    });
}

// Goes through the real button, so the dialog's checks run before it closes and a refused entry
// keeps it open.
void clickOk(TFmPageSetupBase* d) { QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("BtOk")), Qt::LeftButton); }

// Sizes are millimetres. A listed paper such as pB5 can be given 0 by 0, since the dialog shows
// that paper's own size.
TPageSetupRecord record(TPaperType type, int w, int h, int orientation = 0)
{
    TPageSetupRecord r;
    r.PaperType = type;
    r.PaperWidthMM = w;
    r.PaperHeightMM = h;
    r.Orientation = orientation;
    r.Left = r.Top = r.Right = r.Bottom = 15;
    return r;
}

}  // namespace

TEST(PageSetupDialog, ShowsPapersAsTheirSizesAndTools)
{
    struct Case {
        TPageSetupRecord setup;
        QString entry, width, height;
        bool enabled;
        QString tool1, tool2;
    };
    // Three kinds of paper: one in the list, a custom size, and one the list lacks. pLetter with
    // 200 by 250 falls under the custom entry with the record's size, not Letter's own, yet its
    // size fields stay disabled and its tools are the folding ones. So the fields and tools follow
    // the paper type, not the entry shown.
    const Case cases[] = {
        {record(pB5, 0, 0), "B5", "18.2 厘米", "25.7 厘米", false, "对折 (1/2 原高)", "对折 (1/3 原高)"},
        {record(pCustom, 241, 140), "自定义大小", "24.1 厘米", "14 厘米", true, "A4", "A3"},
        {record(pLetter, 200, 250), "自定义大小", "20 厘米", "25 厘米", false, "对折 (1/2 原高)", "对折 (1/3 原高)"},
    };
    for (const Case& c : cases) {
        TFmCommPageSetup dialog;
        dialog.SetPageSetup(c.setup);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("页面设置"));
        EXPECT_EQ(dialog.EPageSize->currentText(), c.entry);
        EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("EPaperWidth"))->text(), c.width);
        EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("EPaperHight"))->text(), c.height);
        EXPECT_EQ(dialog.EPaperWidth->isEnabled(), c.enabled);
        EXPECT_EQ(dialog.findChild<QToolButton*>(QStringLiteral("BtTool1"))->text(), c.tool1);
        EXPECT_EQ(dialog.findChild<QToolButton*>(QStringLiteral("BtTool2"))->text(), c.tool2);
        EXPECT_FALSE(dialog.findChild<QCheckBox*>(QStringLiteral("EAsDefault"))->isChecked());
    }
}

TEST(PageSetupDialog, ToolsHalveTheHeightOrPickAPaper)
{
    TFmCommPageSetup dialog;
    dialog.SetPageSetup(record(pA3, 0, 0));
    // A3 is 297 by 420 mm, so half the height is 210 mm, shown as 21 厘米. The width stays, and the
    // result no longer is a listed paper, which turns the entry to the custom one.
    dialog.findChild<QToolButton*>(QStringLiteral("BtTool1"))->click();
    EXPECT_EQ(dialog.EPageSize->currentText(), QStringLiteral("自定义大小"));
    EXPECT_EQ(dialog.EPaperHight->text(), QStringLiteral("21 厘米"));
    EXPECT_EQ(dialog.EPaperWidth->text(), QStringLiteral("29.7 厘米"));
    dialog.ShowPaperType(pA4);
    // A third of A4's 297 mm is 99 mm. The size becomes custom again, which is why the same first
    // tool button picks A4 in the next step.
    dialog.AcDiv3->trigger();
    EXPECT_EQ(dialog.EPaperHight->text(), QStringLiteral("9.9 厘米"));
    dialog.findChild<QToolButton*>(QStringLiteral("BtTool1"))->click();  // now "A4"
    EXPECT_EQ(dialog.EPageSize->currentText(), QStringLiteral("A4"));
    // Choosing an entry in the list shows its paper.
    dialog.EPageSize->setCurrentIndex(2);
    // Setting the index from code does not emit activated, which Qt keeps for a user's choice, so
    // the test emits it by hand.
    emit dialog.EPageSize->activated(2);
    EXPECT_EQ(dialog.EPaperWidth->text(), QStringLiteral("25 厘米"));
    dialog.EPaperWidth->setText(QStringLiteral("abc"));
    // Text that is no figure reads as 0, which can't be mistaken for a size because a size must be
    // above 0.
    EXPECT_EQ(dialog.ReadSizeMM(dialog.EPaperWidth), 0);
}

TEST(PageSetupDialog, TheProgramsDialogReadsTheChoicesBack)
{
    TPageSetupRecord setup = record(pLetter, 200, 250);
    // The wish to be the default goes in through the record and comes out through the separate
    // argument, which starts false so that a change shows.
    setup.AsDefault = true;
    bool asDefault = false;
    onDialog([](TFmPageSetupBase* d) {
        EXPECT_EQ(d->focusWidget(), d->EPageSize);
        d->findChild<QRadioButton*>(QStringLiteral("EOrientation1"))->setChecked(true);
        // 2.5 cm comes back as 25 mm, while the untouched top margin keeps its 15.
        d->findChild<QLineEdit*>(QStringLiteral("EMarginLeft"))->setText(QStringLiteral("2.5"));
        clickOk(d);
    });
    EXPECT_EQ(ShowCommPageSetup(setup, asDefault), 0);
    EXPECT_TRUE(asDefault);
    EXPECT_EQ(setup.PaperType, pCustom);  // a paper outside the list comes back as a size
    EXPECT_EQ(setup.PaperWidthMM, 200);
    EXPECT_EQ(setup.PaperHeightMM, 250);
    EXPECT_EQ(setup.Orientation, 1);
    EXPECT_EQ(setup.Left, 25);
    EXPECT_EQ(setup.Top, 15);

    // Cancelling must leave the whole record as it was, so it is compared with a copy taken
    // beforehand.
    const TPageSetupRecord before = setup;
    onDialog([](TFmPageSetupBase* d) { QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("BtCancel")), Qt::LeftButton); });
    EXPECT_EQ(ShowCommPageSetup(setup, asDefault), 1);
    EXPECT_EQ(setup, before);
}

TEST(PageSetupDialog, SizesThatDoNotReadAndMarginsWithoutRoomAreRefused)
{
    struct Case {
        std::function<void(TFmPageSetupBase*)> spoil;
        QString field, refusal;
    };
    // The limits are strict: 11 and 10 cm add up to exactly A4's 21 cm and are refused. A top
    // margin of 30 cm already exceeds the 29.7 cm height. Each case names the field that must get
    // the focus.
    const Case cases[] = {
        {[](TFmPageSetupBase* d) {
             d->ShowPaperType(pCustom);
             d->EPaperWidth->setText(QStringLiteral("abc"));
         },
         "EPaperWidth", QStringLiteral("宽度 不是合法的数值。\r\n\r\n提示:在本系统中,宽度 需为大于 0 的厘米数,如 21 或 21 厘米")},
        {[](TFmPageSetupBase* d) { d->EMarginLeft->setText(QStringLiteral("11")); d->EMarginRight->setText(QStringLiteral("10")); }, "EMarginLeft",
         QStringLiteral("数据无效\r\n\r\n提示:左右页边距之和需小于纸张的宽度")},
        {[](TFmPageSetupBase* d) { d->EMarginTop->setText(QStringLiteral("30")); }, "EMarginTop",
         QStringLiteral("数据无效\r\n\r\n提示:上下页边距之和需小于纸张的高度")},
        // A margin finer than the millimetres kept, negative or no figure
        // is refused naming it: 1.25 was kept as 1.2.
        {[](TFmPageSetupBase* d) { d->EMarginRight->setText(QStringLiteral("1.25")); }, "EMarginRight",
         QStringLiteral("右边距 不是合法的数值。\r\n\r\n提示:在本系统中,右边距 需为 0 至 1000 之间的厘米数,小数最多 1 位")},
        {[](TFmPageSetupBase* d) { d->EMarginBottom->setText(QStringLiteral("-1")); }, "EMarginBottom",
         QStringLiteral("下边距 不是合法的数值。\r\n\r\n提示:在本系统中,下边距 需为 0 至 1000 之间的厘米数,小数最多 1 位")},
    };
    for (const Case& c : cases) {
        TPageSetupRecord setup = record(pA4, 0, 0);
        bool asDefault = false;
        // Must exist before the dialog runs, as it answers the refusal's message box with OK;
        // otherwise clickOk would wait on that box.
        plat::ScriptedMessageBoxes boxes({IDOK});
        onDialog([&](TFmPageSetupBase* d) {
            c.spoil(d);
            clickOk(d);
            EXPECT_TRUE(d->isVisible());  // refused: the dialog stays
            EXPECT_EQ(d->focusWidget()->objectName(), c.field);
            // The refused dialog is still open, so the step closes it itself and the call returns
            // 1.
            d->reject();
        });
        EXPECT_EQ(ShowCommPageSetup(setup, asDefault), 1);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, c.refusal);
    }
}

TEST(PageSetupDialog, ThePreviewsOwnSetupAppliesToThePreview)
{
    TPrintPreview preview;
    onDialog([](TFmPageSetupBase* d) { d->reject(); });
    EXPECT_EQ(preview.ShowPageSetup(), 1);
    EXPECT_EQ(preview.PaperType(), pA4);

    preview.SetOrientation(poLandscape);
    onDialog([](TFmPageSetupBase* d) {
        EXPECT_TRUE(d->ELandscape->isChecked());
        EXPECT_EQ(d->EPageSize->currentText(), QStringLiteral("A4"));
        d->ShowPaperType(pCustom);
        // WriteSizeMM takes millimetres, whereas the margin typed below is in centimetres.
        d->WriteSizeMM(d->EPaperWidth, 241);
        d->WriteSizeMM(d->EPaperHight, 140);
        d->EPortrait->setChecked(true);
        d->EMarginTop->setText(QStringLiteral("1"));
        clickOk(d);
    });
    EXPECT_EQ(preview.ShowPageSetup(), 0);
    EXPECT_EQ(preview.PaperType(), pCustom);
    EXPECT_EQ(preview.Orientation(), poPortrait);
    // The preview's paper size is in tenths of a millimetre, so 241 mm reads 2410, but its margin
    // is in whole millimetres: 1 cm gives 10.
    EXPECT_EQ(preview.PaperWidth(), 2410);
    EXPECT_EQ(preview.PaperHeight(), 1400);
    EXPECT_EQ(preview.MarginTop, 10);
}

}  // namespace PageSetupDialogTestFile
