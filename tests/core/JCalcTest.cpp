#include <gtest/gtest.h>

#include "core/JCalc.h"

namespace JCalcTestFile {

namespace {

// A formula and what the calculator answers: its value, or nullptr when it
// refuses the text.
struct Formula {
    const char* text;
    const char* value;
};

TEST(JCalc, FormulasGiveTheirValueOrAreRefused)
{
    const Formula cases[] = {
        // precedence, brackets, division
        {"2+3*4", "14"},
        {"(2+3)*4", "20"},
        {"10/4", "2.5"},
        {"10/0", nullptr},
        {"2*3-4/8", "5.5"},
        {"8-3-2", "3"},
        {"10/3", "3.33333333333333"},
        {"2/3", "0.666666666666667"},
        // decimal, not binary: no 0.30000000000000004, and the comparison holds
        {"0.1+0.2", "0.3"},
        {"0.1+0.2=0.3", "1"},
        {"1.1*1.1", "1.21"},
        {"0.3-0.1", "0.2"},
        // the minus sign
        {"-5*3", "-15"},
        {"3*-5", nullptr},
        // comparisons, and, the conditional
        {"3>2&2>1", "1"},
        {"3>2&2>5", "0"},
        {"1000>500:50", "50"},
        {"0:50", "0"},
        {"2>=2", "1"},
        {"2<=1", "0"},
        {"2<>3", "1"},
        {"2<3", "1"},
        // max( takes any number of arguments, and case does not matter
        {"1+max(2,7,3)", "8"},
        {"MAX(2,3)+0", "3"},
        {"max(1+2,0.5)*2", "6"},
        {"max(2,abc)+1", nullptr},  // not a number inside max(: no value, no exception
        {"(1,2)+1", nullptr},
        // blanks between tokens are allowed
        {" 12 * 3 + 1 ", "37"},
        // what is no formula
        {"(5)", nullptr},
        {"max(2,3)", nullptr},
        {"12", nullptr},
        {"abc+1", nullptr},
        {"(2+3", nullptr},
        {"2+3)", nullptr},
        {"2+", nullptr},
        // An operator with nothing on one side, or figures side by side:
        // "12-" was -12, "5--3" -8, "1 2+3" 5.
        {"12-", nullptr},
        {"5--3", nullptr},
        {"--12", nullptr},
        {"1 2+3", nullptr},
        {"2+)", nullptr},
        {"2(3)", nullptr},
        {"-(2+3)", "-5"},
        {"(-2)*3", "-6"},
        {"*2", nullptr},
        {"", nullptr},
        // beyond what a floating-point number holds
        {"1e300*1e300", nullptr},
        // An exponent past what a whole number holds was read as none:
        // 1e-99999999999 + 1 was 2.
        {"1e-99999999999+1", nullptr},
        {"1e-9999999999*3", nullptr},
        {"99999999999999999*99999999999999999", "1E34"},
    };
    for (const Formula& c : cases) {
        SCOPED_TRACE(c.text);
        QString result;
        const bool ok = EvaluateExpression(QString::fromUtf8(c.text), result);
        EXPECT_EQ(ok, c.value != nullptr);
        if (c.value && ok) {
            EXPECT_EQ(result, QString::fromUtf8(c.value));
        }
    }
}

TEST(JCalc, CalcExpressionTakesFullWidthTextsAndKeepsPlainNumbers)
{
    const Formula cases[] = {
        {"１２０＊３", "360"},
        {"１２．５＋０．５", "13"},
        {"１０／４－１", "1.5"},
        {"１２３。５", "123.5"},
        {"12.50", "12.50"},   // a plain number comes back as typed
        {"１２．５０", "12.50"},
        {"0.1+0.2", "0.3"},
        {"１　＋　２", "3"},   // ideographic spaces
        {"（１＋２）", nullptr},  // full-width brackets stay what they are
        {"abc", nullptr},
    };
    for (const Formula& c : cases) {
        SCOPED_TRACE(c.text);
        QString result;
        const bool ok = CalcExpression(QString::fromUtf8(c.text), result);
        EXPECT_EQ(ok, c.value != nullptr);
        if (c.value && ok) {
            EXPECT_EQ(result, QString::fromUtf8(c.value));
        }
    }
}

TEST(JCalc, TheTokenizerReadsNumbersOperatorsAndMaxAsTokens)
{
    TJExpr expr(QStringLiteral("MAX(12.5,-3)>=4<>x"));
    QStringList tokens;
    for (QString t = expr.NextToken(); !expr.AtEnd(); t = expr.NextToken()) tokens << t;
    EXPECT_EQ(tokens, (QStringList{"max(", "12.5", ",", "-", "3", ")", ">=", "4", "<>", "x", "#"}));
}

TEST(JCalc, AmountTextsAreReadExactlyInTheirUnit)
{
    struct Amount {
        const char* text;
        int power;
        bool read;
        qint64 raw;  // ten-thousandths
    };
    const Amount cases[] = {
        {"12345.6", 0, true, 123456000},
        {"1.23456", 4, true, 123456000},  // ten thousand yuan: five decimals still exact
        // A figure typed finer than the ten-thousandth is not rounded to one
        // nobody typed (0.00005 was 0.0001, 12.34567 was 12.3457).
        {"0.00005", 0, false, 0},
        {"-0.00005", 0, false, 0},
        {"12.34567", 0, false, 0},
        {"１２.３４５６７", 0, false, 0},
        {"1.234567891", 4, false, 0},
        {"12.34560", 0, true, 123456},
        // A formula's result is the program's figure: half a ten-thousandth
        // rounds away from zero.
        {"0.00001*5", 0, true, 1},
        {"10/3", 0, true, 33333},
        {"100+50*2", 0, true, 2000000},
        {"１２３．５", 0, true, 1235000},
        {"0.1+0.2", 4, true, 30000000},
        {"abc", 0, false, 0},
        {"1e30", 0, false, 0},  // beyond the amount range
    };
    for (const Amount& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Currency> v = ReadAmountText(QString::fromUtf8(c.text), c.power);
        ASSERT_EQ(bool(v), c.read);
        if (v) {
            EXPECT_EQ(v->raw(), c.raw);
        }
    }
}

}  // namespace

}  // namespace JCalcTestFile
