/*
 * Checks services of the program object: cell values turned into text, the page set-up kept in the
 * registry, and pictures and texts taken from the resource library. Each test builds its own
 * program through FreshProgram, which gives it a separate registry root and, on request, another
 * library name. The print option tests save or write values under that root and load them back,
 * partly through the registry directly, so that the key and value names are fixed as well. The
 * library tests contrast an unknown name with a library that cannot be found.
 */
#include <gtest/gtest.h>

#include "TestProgram.h"
#include "platform/Registry.h"
#include "resources/ResourceLibrary.h"

namespace ProgramServicesTestFile {

namespace {

// A program with a registry root of its own, so that stored page set-ups
// never leak between cases.
ComPtr<TTestProgam> FreshProgram(const QString& libName = QStringLiteral("ZelvoUI.Dll"))
{
    // Counts the programs made in this process; it is raised before use, so the roots end in 1, 2,
    // 3 and so on and no two tests share one.
    static int run = 0;
    TProgConst c = TestProgConst();
    c.RegistryRoot = QStringLiteral("SOFTWARE\\ServicesTest\\%1").arg(++run);
    c.ResourceLibName = libName;
    return NewProgram<TTestProgam>(c);
}

}  // namespace

// The flags choose the form, and a value that does not fit it is shown as plain text instead of
// failing. For 0.00005 the percentage is 0.005, which rounds up to 0.01 at two places. Day zero of
// TDateTime is 1899-12-30: it comes out empty with 0x80000000 but as a date with 0x90000000. Null
// gives an empty text.
TEST(FormatValue, ByCellFlags)
{
    ComPtr<TTestProgam> program = FreshProgram();
    struct Case {
        quint32 flags;
        Variant value;
        const char* expected;
    };
    const Case cases[] = {
        {0x40000004, 0.1234, "12.34%"},
        {0x40000004, 0.00005, "0.01%"},  // rounded half away from zero
        {0x40000000, 1234.5, "1,234.5"},
        {0x40000000, 1234567.123456789, "1,234,567.12345679"},
        {0x40000000, 42, "42"},
        {0x40000000, Currency::fromDouble(-0.25), "-0.25"},
        {0x40000000, QStringLiteral("abc"), "abc"},  // not numeric: as it is
        {0x40000000, Variant::Null(), ""},
        {0x20000000, 3, "3.00"},
        {0x20000000, 1234.5678, "1,234.57"},
        {0x20000000, QStringLiteral("n/a"), "n/a"},
        {0x20000000, 1e300, "1E300"},  // beyond the money range: still shown
        {0x80000000, TDateTime(0), ""},
        {0x90000000, TDateTime(0), "1899-12-30"},
        {0x80000000, EncodeDate(2024, 1, 2), "2024-01-02"},
        {0x00000000, EncodeDate(2024, 1, 2), "2024-01-02"},
        {0x80000000, QStringLiteral("text"), "text"},
        {0x00000000, 12.5, "12.5"},
        {0x00000000, true, "True"},
    };
    for (const Case& c : cases) {
        // Names the failing case by its flags, as eight hexadecimal digits, and the expected text.
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.flags, 8, 16, QLatin1Char('0')).arg(c.expected).toStdString());
        EXPECT_EQ(program->FormatValue(c.flags, c.value), QString::fromUtf8(c.expected));
    }
}

TEST(PrintOption, NothingStoredLeavesTheRecordAsItWas)
{
    ComPtr<TTestProgam> program = FreshProgram();
    // The fields hold real, non-zero values, so one reset to a default would fail the comparison.
    TPageSetupRecord setup{pA5, 148, 210, 1, 5, 6, 7, 8};
    const TPageSetupRecord before = setup;
    EXPECT_EQ(program->LoadPrintOption(setup), 0);
    EXPECT_EQ(setup, before);
    EXPECT_EQ(program->PageSetup(setup), 0);  // only loads in this class
    EXPECT_EQ(setup, before);
}

TEST(PrintOption, RoundTripAndACustomPaperReadsAsPortrait)
{
    struct Case {
        TPageSetupRecord saved;
        // Differs from the saved orientation where loading normalises it: a custom paper always
        // reads as 0, and so does a stored value other than 1, such as the 2 of the letter case.
        int32_t orientationRead;
    };
    const Case cases[] = {
        {{pA4, 210, 297, 1, 10, 15, 10, 20}, 1},
        {{pA4, 210, 297, 0, 0, 0, 0, 0}, 0},
        {{pCustom, 241, 140, 1, 3, 4, 5, 6}, 0},
        {{pLetter, 216, 279, 2, 1, 1, 1, 1}, 0},  // only 1 is landscape
    };
    for (const Case& c : cases) {
        ComPtr<TTestProgam> program = FreshProgram();
        EXPECT_EQ(program->SavePrintOption(c.saved), 0);
        // Starts with a paper that none of the cases save, so a load that read nothing could not
        // pass.
        TPageSetupRecord read{pA3, 1, 1, 1, 1, 1, 1, 1};
        EXPECT_EQ(program->LoadPrintOption(read), 0);
        TPageSetupRecord expected = c.saved;
        expected.Orientation = c.orientationRead;
        EXPECT_EQ(read, expected);

        // Looks at the stored values directly, because a save and a load that shared a wrong key
        // name would still agree with each other. A missing value reads as -1, which no case
        // saves.
        plat::Registry reg(plat::RegistryHive::CurrentUser);
        ASSERT_TRUE(reg.openKey(program->GetRegistryRoot() + QStringLiteral("\\PrintOption\\Paper"), false));
        EXPECT_EQ(reg.readInteger(QStringLiteral("PaperType")).value_or(-1), int(c.saved.PaperType));
        // Each openKey starts again from the hive, so the full path is given although another key
        // is open.
        ASSERT_TRUE(reg.openKey(program->GetRegistryRoot() + QStringLiteral("\\PrintOption\\MarginMM"), false));
        EXPECT_EQ(reg.readInteger(QStringLiteral("Bottom")).value_or(-1), c.saved.Bottom);
    }
}

TEST(PrintOption, MarginsAloneLeaveThePaperAndItsOrientation)
{
    ComPtr<TTestProgam> program = FreshProgram();
    plat::Registry reg(plat::RegistryHive::CurrentUser);
    // The true lets the key be created, since nothing has been saved under this fresh root.
    ASSERT_TRUE(reg.openKey(program->GetRegistryRoot() + QStringLiteral("\\PrintOption\\MarginMM"), true));
    reg.writeInteger(QStringLiteral("Left"), 25);
    TPageSetupRecord setup{pB5, 176, 250, 1, 0, 0, 0, 0};
    program->LoadPrintOption(setup);
    // Without a Paper key the paper, its size and its orientation stay as the caller set them;
    // only Left changes, from 0 to 25.
    EXPECT_EQ(setup, (TPageSetupRecord{pB5, 176, 250, 1, 25, 0, 0, 0}));

    // A paper key with a kind out of range reads as a custom size, portrait.
    ASSERT_TRUE(reg.openKey(program->GetRegistryRoot() + QStringLiteral("\\PrintOption\\Paper"), true));
    reg.writeInteger(QStringLiteral("PaperType"), 300);
    // The stored 1 would mean landscape for a known paper, but kind 300 turns into pCustom, which
    // overrides it.
    reg.writeInteger(QStringLiteral("Orientation"), 1);
    program->LoadPrintOption(setup);
    EXPECT_EQ(setup.PaperType, pCustom);
    EXPECT_EQ(setup.Orientation, 0);
}

TEST(ResourceLibrary, PicturesAndTemplatesByNameWithoutCase)
{
    ComPtr<TTestProgam> program = FreshProgram();
    const QImage logo = program->LoadResourceBitmap(QStringLiteral("ProgLogo"));
    ASSERT_FALSE(logo.isNull());
    EXPECT_EQ(logo.size(), QSize(412, 152));
    EXPECT_FALSE(program->LoadResourceBitmap(QStringLiteral("PROGLOGO")).isNull());
    EXPECT_TRUE(program->LoadResourceBitmap(QStringLiteral("NoSuchPicture")).isNull());
    // A missing text throws, whereas a missing picture just above gives a null image; callers have
    // to handle the two differently.
    EXPECT_THROW(program->LoadResourceText(QStringLiteral("NoSuchTemplate.htm")), EResNotFound);

    // Every name ending in "ui.dll" means the one library; "res://" addresses into it.
    EXPECT_TRUE(reslib::IsResourceLibName(QStringLiteral("varnelUI.dll")));
    EXPECT_TRUE(reslib::IsResourceLibName(QStringLiteral("C:\\Program Files\\Zelvo\\ZELVOUI.DLL")));
    EXPECT_FALSE(reslib::IsResourceLibName(QStringLiteral("dspdf.dll")));
    // Scheme, library name and picture name are matched without case, and the next line shows that
    // the extension may be left out. An empty result is the answer for another library, another
    // scheme or an unknown name.
    EXPECT_FALSE(reslib::ResolveResUrl(QStringLiteral("RES://zelvoui.DLL/proglogo.png")).isEmpty());
    EXPECT_FALSE(reslib::ResolveResUrl(QStringLiteral("res://ZelvoUI.dll/ProgLogo")).isEmpty());
    EXPECT_TRUE(reslib::ResolveResUrl(QStringLiteral("res://other.dll/ProgLogo.png")).isEmpty());
    EXPECT_TRUE(reslib::ResolveResUrl(QStringLiteral("http://ZelvoUI.dll/ProgLogo.png")).isEmpty());
    EXPECT_TRUE(reslib::ResolveResUrl(QStringLiteral("res://ZelvoUI.dll/missing.gif")).isEmpty());
}

TEST(ResourceLibrary, AMissingLibraryGivesNothing)
{
    ComPtr<TTestProgam> program = FreshProgram(QStringLiteral("Missing.dll"));
    EXPECT_TRUE(program->LoadResourceBitmap(QStringLiteral("ProgLogo")).isNull());
    // With no library at all the text comes back empty and nothing is thrown, unlike an unknown
    // name in a library that is present.
    EXPECT_EQ(program->LoadResourceText(QStringLiteral("Account.htm")), QString());
    // The program's own resources still hold the logo.
    EXPECT_FALSE(reslib::LoadModuleBitmap(QStringLiteral("ProgLogo")).isNull());
}

}  // namespace ProgramServicesTestFile
