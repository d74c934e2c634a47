#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "controls/MoneyEdit/MoneyEdit.h"
#include "controls/support/FocusForm.h"
#include "support/Mouse.h"

namespace MoneyEditTestFile {

namespace {

// Types the text key by key; characters outside ASCII (full-width digits)
// arrive as the input method sends them, as key events that carry the text.
void typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128) QTest::keyClick(w, char(c.unicode()));
        else QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

Currency amount(const char* text) { return *Currency::fromString(QString::fromUtf8(text)); }

// A window with the money edit and a second field to move the focus to.
using Form = FocusForm<TMoneyEdit>;

TEST(MoneyEdit, TypedTextsInEachUnitGiveTheirAmountAndDisplay)
{
    struct Case {
        const char* typed;
        TMoneyUnit unit;
        bool strip;
        const char* value;   // yuan
        const char* shown;   // without the focus
        bool red;            // while typing
    };
    const Case cases[] = {
        {"12345.6", Mu_Default, true, "12345.6", "12,345.60", false},
        {"12345.6", Mu_Default, false, "12345.6", "12,345.60", false},
        {"100+50*2", Mu_Default, true, "200", "200.00", true},
        {"１２３．５", Mu_Default, false, "123.5", "123.50", true},
        {"0.1+0.2", Mu_Default, true, "0.3", "0.30", true},
        {"", Mu_Default, true, "0", "0.00", false},
        {"abc", Mu_Default, true, "0", "0.00", true},
        {"1.2346", Mu_Ten_thousand, true, "12346", "1.2346", false},
        {"1.23456", Mu_Ten_thousand, true, "12345.6", "1.2346", false},  // five decimals kept
        {"1.23456789", Mu_Ten_thousand, true, "12345.6789", "1.2346", false},
        // Finer than the ten-thousandth of a yuan kept: no amount, as a
        // word is (it was rounded to 12.3457, to 0, without a word); a
        // formula's result is the program's figure, rounded.
        {"12.34567", Mu_Default, true, "0", "0.00", true},
        {"0.00001", Mu_Default, false, "0", "0.00", true},
        {"１２.３４５６７", Mu_Default, true, "0", "0.00", true},
        {"1.234567891", Mu_Ten_thousand, true, "0", "0", true},
        {"10/3", Mu_Default, true, "3.3333", "3.33", true},
        {"5", Mu_Ten_thousand, false, "50000", "5", false},
        {"2*3", Mu_Ten_thousand, true, "60000", "6", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Form f;
        ASSERT_TRUE(f.ready);
        f.edit->SetShowMoneyUnit(c.strip);
        f.edit->SetMoneyUnit(c.unit);
        f.edit->setFocus();
        typeText(f.edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(f.edit->palette().color(QPalette::Text) == QColor(Qt::red), c.red);
        f.leave();
        EXPECT_EQ(f.edit->palette().color(QPalette::Text), QColor(Qt::black));
        EXPECT_EQ(f.edit->Value(), amount(c.value));
        EXPECT_EQ(f.edit->DisplayText(), QString::fromUtf8(c.shown));
    }
}

TEST(MoneyEdit, SetValuesShowInTheUnitAndSwitchingKeepsTheExactAmount)
{
    struct Case {
        const char* value;
        TMoneyUnit unit;
        const char* text;
    };
    const Case cases[] = {
        {"12345.6", Mu_Default, "12345.6"},
        {"12345.6", Mu_Ten_thousand, "1.2346"},
        {"0", Mu_Default, ""},
        {"0", Mu_Ten_thousand, ""},
        {"-1500", Mu_Ten_thousand, "-0.15"},
        {"0.0001", Mu_Ten_thousand, "0"},  // too small for the shown decimals, still kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TMoneyEdit edit;
        edit.SetMoneyUnit(c.unit);
        edit.SetValue(amount(c.value));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(edit.Value(), amount(c.value));
        // Back and forth between the units: not a ten-thousandth is lost.
        for (int i = 0; i < 3; ++i) {
            edit.SetMoneyUnit(edit.MoneyUnit() == Mu_Default ? Mu_Ten_thousand : Mu_Default);
            EXPECT_EQ(edit.Value(), amount(c.value));
        }
    }
}

TEST(MoneyEdit, ADoubleClickOnTheStripTogglesTheUnit)
{
    Form f;
    ASSERT_TRUE(f.ready);
    f.edit->SetShowMoneyUnit(true);
    f.edit->resize(160, f.edit->height());
    f.edit->SetValue(amount("50000"));
    EXPECT_EQ(f.edit->UnitCaption(), QStringLiteral("元"));
    const QPoint strip = f.edit->UnitStripRect().center();
    testsupport::doubleClick(f.edit, Qt::LeftButton, Qt::NoModifier, strip);
    EXPECT_EQ(f.edit->MoneyUnit(), Mu_Ten_thousand);
    EXPECT_EQ(f.edit->UnitCaption(), QStringLiteral("万元"));
    EXPECT_EQ(f.edit->text(), QStringLiteral("5"));
    testsupport::doubleClick(f.edit, Qt::LeftButton, Qt::NoModifier, strip);
    EXPECT_EQ(f.edit->MoneyUnit(), Mu_Default);
    EXPECT_EQ(f.edit->text(), QStringLiteral("50000"));
    // A typed text that does not read stays as typed, in its unit: written
    // back in the other unit it became an empty box.
    for (const char* typed : {"12.34567", "abc"}) {
        SCOPED_TRACE(typed);
        f.edit->setFocus();
        f.edit->selectAll();
        typeText(f.edit, QString::fromUtf8(typed));
        testsupport::doubleClick(f.edit, Qt::LeftButton, Qt::NoModifier, strip);
        EXPECT_EQ(f.edit->MoneyUnit(), Mu_Default);
        EXPECT_EQ(f.edit->text(), QString::fromUtf8(typed));
    }
    // A double click on the text itself selects, as in any edit.
    testsupport::doubleClick(f.edit, Qt::LeftButton, Qt::NoModifier, QPoint(10, f.edit->height() / 2));
    EXPECT_EQ(f.edit->MoneyUnit(), Mu_Default);
}

}  // namespace

}  // namespace MoneyEditTestFile
