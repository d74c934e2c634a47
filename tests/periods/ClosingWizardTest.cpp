// The closing wizard: the month rule as a table over today's date, and the
// book's closing command driven through the real wizard on both engines -
// the refusals' balloons, the run, the period row, and reopening it.

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include "app/CtrBalloon.h"
#include "basic/DialogScript.h"
#include "periods/Closing.h"
#include "periods/FmPriceLockWizard.h"
#include "ZelvoKinds.h"
#include "product/ProductBookFixture.h"

namespace ClosingWizardTestFile {

namespace {

// The age is counted in whole days from the first of the month, with the time of day dropped: 10
// August 23:59 gives 9 and is refused, 11 August 00:00 gives 10 and passes. The other cases sit
// close to the remaining limits in the same way.
TEST(ClosingMonthRule, TenToSixtyTwoDaysAfterOrFiveBefore)
{
    const TDateTime aug = EncodeDate(2011, 8, 1);
    struct Case { TDateTime now; bool closed; const char* refusal; };
    const char* tooFar = "该月度 时间差异过大。";
    // The last case is 19 days after 1 August, well inside the range, so only its closed flag can
    // bring the refusal.
    for (const Case& c : {Case{EncodeDateTime(2011, 8, 10, 23, 59, 0, 0), false, tooFar},  // 9 whole days
                          Case{EncodeDateTime(2011, 8, 11, 0, 0, 0, 0), false, ""},       // 10
                          Case{EncodeDateTime(2011, 10, 2, 23, 0, 0, 0), false, ""},      // 62
                          Case{EncodeDateTime(2011, 10, 3, 0, 0, 0, 0), false, tooFar},   // 63
                          Case{EncodeDateTime(2011, 8, 1, 0, 0, 0, 0), false, tooFar},    // 0 days after
                          Case{EncodeDateTime(2011, 7, 27, 0, 0, 0, 0), false, ""},       // 5 days before
                          Case{EncodeDateTime(2011, 7, 25, 12, 0, 0, 0), false, tooFar},  // 6 before
                          Case{EncodeDateTime(2011, 8, 20, 0, 0, 0, 0), true, "该月度 已经结帐。"}}) {
        SCOPED_TRACE(DateTimeToStr(c.now).toStdString());
        EXPECT_EQ(ClosingMonthRefusal(c.now, aug, c.closed), QString::fromUtf8(c.refusal));
    }
}

// Gives an empty string when there is no balloon or it is hidden, so a click that raised none
// still leaves an entry in the caller's list and the comparison fails there.
QString balloonTitle()
{
    TCtrBalloon* b = TCtrBalloon::GlobalBalloon();
    return b && b->Visible() ? b->Title() : QString();
}

class ClosingWizard : public ProductBook {
protected:
    void SetUp() override
    {
        ProductBook::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be looked for here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterZelvoKinds();
    }
    void TearDown() override
    {
        // The registrations are undone before the base fixture is torn down, and the wizard is
        // replaced by an empty one, so that later tests do not inherit it.
        UnregisterClosingProcedures();
        RegisterPeriodCloseWizard({});
        ProductBook::TearDown();
    }
};

TEST_P(ClosingWizard, ClosesAndReopensAMonth)
{
    QStringList balloons;
    // The script must exist before ClosePeriod is called: its steps run on the wizard while that
    // call is still in progress, and the checks after the call read what they collected.
    DialogScriptOf<TFmPriceLockWizard> script({[&](TFmPriceLockWizard* f) {
        // The clock is set before the first Next, which proposes the month: 15 September gives
        // August, 45 days after its first day and so inside the range.
        f->Clock = [] { return EncodeDateTime(2011, 9, 15, 10, 0, 0, 0); };
        EXPECT_FALSE(f->BtBack->isEnabled());
        QTest::mouseClick(f->BtNext, Qt::LeftButton);
        EXPECT_EQ(f->NbWizard->currentIndex(), 1);
        EXPECT_EQ(f->ETitle->text(), QStringLiteral("2011 年 8 月 结帐"));
        // The month box counts from 0, so 7 is August.
        EXPECT_EQ(f->EMonth->currentIndex(), 7);
        f->ETitle->clear();
        QTest::mouseClick(f->BtNext, Qt::LeftButton);
        balloons << balloonTitle();
        // The quotes in the title show, when the row is read back below, that it reaches the
        // database unchanged. As typed text it also has to outlast the two month changes that
        // follow.
        QTest::keyClicks(f->ETitle, QStringLiteral("Aug 'x'"));
        f->EMonth->setCurrentIndex(5);  // June: 76 days ago
        QTest::mouseClick(f->BtNext, Qt::LeftButton);
        balloons << balloonTitle();
        // Both refusals leave the wizard on page 1, so going back to August is enough to let the
        // next click through.
        EXPECT_EQ(f->NbWizard->currentIndex(), 1);
        f->EMonth->setCurrentIndex(7);
        QTest::mouseClick(f->BtNext, Qt::LeftButton);
        EXPECT_EQ(f->NbWizard->currentIndex(), 2);
        EXPECT_EQ(f->BtNext->text(), QStringLiteral("完成"));
        // The button that moved between pages now carries out the closing.
        QTest::mouseClick(f->BtNext, Qt::LeftButton);
    }});
    EXPECT_EQ(book->ClosePeriod(), 0);
    EXPECT_EQ(script.shown, 1);
    // The order matters: the empty title is refused first, then the month out of range.
    EXPECT_EQ(balloons, (QStringList{QStringLiteral("必录项"), QStringLiteral("数据无效")}));
    EXPECT_EQ(boxes.last().text, QStringLiteral("结帐成功"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Title from P_Period")).toString(), QStringLiteral("Aug 'x'"));
    EXPECT_TRUE(book->IsDateClosed(EncodeDate(2011, 8, 20)));

    // Reopened: asked, then gone.
    EXPECT_EQ(book->CancelPeriodClose(), 0);
    EXPECT_EQ(boxes.last().text, QStringLiteral("反结帐成功"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from P_Period")).toInt(), 0);
}

// The proposed title follows the month and year chosen, so the closing is
// logged under the month it closes; a title the user typed stays.
TEST_P(ClosingWizard, TheProposedTitleFollowsTheChosenMonth)
{
    QStringList titles;
    DialogScriptOf<TFmPriceLockWizard> script({[&](TFmPriceLockWizard* f) {
        // On 12 September both months used here can be closed: August began 42 days before and
        // September 11.
        f->Clock = [] { return EncodeDateTime(2011, 9, 12, 10, 0, 0, 0); };
        QTest::mouseClick(f->BtNext, Qt::LeftButton);
        titles << f->ETitle->text();
        // The year is stepped, never typed: a typed 1600 (before its range)
        // or 20115 (past it) showed in the box and then went back to the
        // old year without a word. The box shows the year taken throughout.
        for (const char* typed : {"1600", "20115"}) {
            // Focus gained by Tab selects the year, so typed digits would replace it if the box
            // took them.
            f->UpDown1->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(f->UpDown1, QString::fromLatin1(typed));
            const QString shown = f->UpDown1->text();
            QTest::keyClick(f->UpDown1, Qt::Key_Tab);
            // Joins the text shown before leaving the box, the value after leaving it and the
            // title, so an untouched year reads "2011 2011 2011 年 8 月 结帐".
            titles << shown + u' ' + QString::number(f->UpDown1->value()) + u' ' + f->ETitle->text();
        }
        QTest::keyClick(f->UpDown1, Qt::Key_Up);
        titles << f->ETitle->text();
        // Goes back from 2012 to 2011 before the month moves on to September, as the closing below
        // is really carried out.
        QTest::keyClick(f->UpDown1, Qt::Key_Down);
        QTest::keyClick(f->EMonth, Qt::Key_Down);
        titles << f->ETitle->text();
        QTest::mouseClick(f->BtNext, Qt::LeftButton);
        QTest::mouseClick(f->BtNext, Qt::LeftButton);
    }});
    EXPECT_EQ(book->ClosePeriod(), 0);
    EXPECT_EQ(script.shown, 1);
    EXPECT_EQ(titles, (QStringList{"2011 年 8 月 结帐", "2011 2011 2011 年 8 月 结帐", "2011 2011 2011 年 8 月 结帐",
                                   "2012 年 8 月 结帐", "2011 年 9 月 结帐"}))
        << titles.join(u'|').toStdString();
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Title from P_Period")).toString(), QStringLiteral("2011 年 9 月 结帐"));
    EXPECT_TRUE(book->IsDateClosed(EncodeDate(2011, 9, 1)));

    // Typed by the user: kept whatever month is chosen.
    EXPECT_EQ(book->CancelPeriodClose(), 0);
    QString kept;
    // Answers the question that the Cancel click at the end of this script brings up.
    boxes.answer(IDOK);
    DialogScriptOf<TFmPriceLockWizard> again({[&](TFmPriceLockWizard* f) {
        f->Clock = [] { return EncodeDateTime(2011, 9, 12, 10, 0, 0, 0); };
        QTest::mouseClick(f->BtNext, Qt::LeftButton);
        f->ETitle->clear();
        f->ETitle->insert(QStringLiteral("年中"));
        QTest::keyClick(f->EMonth, Qt::Key_Down);
        // Read while the wizard is still open; the month change just before would have turned a
        // proposed title into September's.
        kept = f->ETitle->text();
        QTest::mouseClick(f->BtCancel, Qt::LeftButton);
    }});
    EXPECT_EQ(book->ClosePeriod(), 1);
    EXPECT_EQ(kept, QStringLiteral("年中"));
}

TEST_P(ClosingWizard, CancellingAsksFirst)
{
    // The answers are used in order: the first refuses to cancel and keeps the wizard open, the
    // second confirms and closes it.
    boxes.answer(IDCANCEL);
    boxes.answer(IDOK);
    DialogScriptOf<TFmPriceLockWizard> script({[&](TFmPriceLockWizard* f) {
        QTest::mouseClick(f->BtCancel, Qt::LeftButton);
        EXPECT_TRUE(f->isVisible());
        QTest::mouseClick(f->BtCancel, Qt::LeftButton);
    }});
    // ClosePeriod returns 1 for a cancelled wizard and 0 for a completed closing.
    EXPECT_EQ(book->ClosePeriod(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("确认取消本次结帐操作?"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from P_Period")).toInt(), 0);
}

// The TEST_P bodies run only through this instantiation; the month rule above is a plain TEST and
// needs no book.
ZELVO_ON_BOTH_ENGINES(ClosingWizard);

}  // namespace

}  // namespace ClosingWizardTestFile
