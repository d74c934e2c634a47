/*
 * Checks how a typed server address is normalised and how the options form shows and stores it.
 * The form tests share one setting, the default UNC in the test program's options, which holds the
 * address behind an SRV: prefix that the edit box leaves out. They start with it empty, then drive
 * the form through LoadOptions or button clicks and check the widgets or the setting.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>
#include <QRadioButton>

#include "TestAdoBook.h"
#include "data/FmOption.h"
#include "platform/MsgBox.h"

namespace FmOptionTestFile {

namespace {

class OptionsForm : public ::testing::Test {
protected:
    void SetUp() override { program->GetOption()->SetDefaultUNC(QString()); }

    // Must stay declared before scoped, which is built from its pointer and is destroyed first.
    ComPtr<TTestAdoProgram> program = NewProgram<TTestAdoProgram>();
    TScopedProgram scoped{program.get()};
};

}  // namespace

TEST(HalfWidthAddress, FullWidthCharactersBecomeASCII)
{
    struct Case {
        const char* typed;
        const char* stored;
    };
    // Full-width digits and listed punctuation convert, and both 。 and ． become a dot; letters and
    // the colon pass through.
    const Case cases[] = {
        {"１９２。１６８．０．１，１４３３|Zelvo12Data", "192.168.0.1,1433|Zelvo12Data"},
        {"ｓｅｒｖｅｒ", "ｓｅｒｖｅｒ"},  // letters stay
        {"a\u3000b＊＋－／", "a b*+-/"},
        {"host：1433", "host：1433"},  // a full-width colon is not converted
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(HalfWidthAddress(QString::fromUtf8(c.typed)), QString::fromUtf8(c.stored)) << c.typed;
}

TEST_F(OptionsForm, ShowsTheServerOfTheDefaultBook)
{
    TFmOption form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("属性"));
    EXPECT_TRUE(form.RbRegistry->isChecked());
    EXPECT_FALSE(form.RbRegistry->isEnabled());
    EXPECT_FALSE(form.RbIni->isEnabled());

    program->GetOption()->SetDefaultUNC(QStringLiteral("SRV:db.example,1433|Books"));
    form.LoadOptions();
    EXPECT_EQ(form.EAddress->text(), QStringLiteral("db.example,1433|Books"));
    // A LITE: book has no server, so reloading must also clear the address shown before.
    program->GetOption()->SetDefaultUNC(QStringLiteral("LITE:/data/book.zelvo"));
    form.LoadOptions();
    EXPECT_EQ(form.EAddress->text(), QString());
}

TEST_F(OptionsForm, OpensWithTheFocusInTheWholeAddress)
{
    for (const char* address : {"192.168.100.200,1433|Zelvo12Data", "accounts-server.branch-office.example,54321|Book"}) {
        SCOPED_TRACE(address);
        program->GetOption()->SetDefaultUNC(QStringLiteral("SRV:") + QLatin1String(address));
        TFmOption form;
        form.LoadOptions();
        form.show();
        QApplication::setActiveWindow(&form);
        // Without an active window focusWidget() may be null, so stop here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        EXPECT_EQ(QApplication::focusWidget(), form.EAddress);
        EXPECT_TRUE(form.BtOk->isDefault());
        const QMargins m = form.EAddress->textMargins();
        // The text area must be at least as wide as the whole address.
        EXPECT_GE(form.EAddress->width() - m.left() - m.right() - 8,
                  form.EAddress->fontMetrics().horizontalAdvance(form.EAddress->text()));
    }
}

TEST_F(OptionsForm, ApplyAndOKStoreTheAddressCancelDoesNot)
{
    TFmOption form;
    form.EAddress->setText(QStringLiteral("１０．０．０．２，５４３２"));
    // Cancel keeps the typed text, so the Apply below stores it, converted and prefixed.
    form.BtCancel->click();
    EXPECT_EQ(program->GetOption()->GetDefaultUNC(), QString());
    form.BtApply->click();
    EXPECT_EQ(program->GetOption()->GetDefaultUNC(), QStringLiteral("SRV:10.0.0.2,5432"));
    form.EAddress->setText(QStringLiteral("other|Books"));
    form.BtOk->click();
    EXPECT_EQ(program->GetOption()->GetDefaultUNC(), QStringLiteral("SRV:other|Books"));
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

}  // namespace FmOptionTestFile
