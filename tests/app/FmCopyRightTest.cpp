/*
 * Covers the splash window and the logo loading behind it. A test that needs a program builds one
 * with a chosen resource library name, installs it for a scope and then creates the splash, which
 * takes its picture from that library or else from the program's own resources. The last test runs
 * with no program installed at all.
 */
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

#include "TestProgram.h"
#include "app/FmCopyRight.h"
#include "resources/ResourceLibrary.h"

namespace FmCopyRightTestFile {

namespace {
ComPtr<TTestProgam> ProgramWithLibrary(const QString& libName)
{
    TProgConst c = TestProgConst();
    c.ResourceLibName = libName;
    return NewProgram<TTestProgam>(c);
}
}  // namespace

TEST(FmCopyRight, ShowsTheLogoOfTheResourceLibrary)
{
    ComPtr<TTestProgam> program = ProgramWithLibrary(QStringLiteral("ZelvoUI.Dll"));
    // Declared after the program, so it is destroyed first and the program outlives its
    // installation.
    TScopedProgram installed(program.get());
    TFmCopyRight splash;
    splash.show();
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.size(), QSize(420, 291));
    QLabel* image = splash.findChild<QLabel*>(QStringLiteral("ProgImage"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->geometry(), QRect(5, 4, 412, 152));
    EXPECT_FALSE(image->pixmap().isNull());
    EXPECT_TRUE(splash.grab().size().isValid());  // paints
}

TEST(FmCopyRight, WithoutTheLibraryTheProgramsOwnLogoAndWithoutEitherNoPicture)
{
    ComPtr<TTestProgam> program = ProgramWithLibrary(QStringLiteral("Missing.dll"));
    TScopedProgram installed(program.get());
    {
        TFmCopyRight splash;
        EXPECT_FALSE(splash.ProgImage()->pixmap().isNull());
    }
    // A logo name found in neither place leaves the label without a pixmap, but the window must
    // still show.
    TFmCopyRight splash(nullptr, QStringLiteral("NoSuchLogo"));
    splash.show();
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(splash.ProgImage()->pixmap().isNull());
}

TEST(FmCopyRight, LogoAndIconAreDrawnAtTwiceTheirSize)
{
    for (const char* lib : {"ZelvoUI.Dll", "Missing.dll"}) {
        SCOPED_TRACE(lib);
        ComPtr<TTestProgam> program = ProgramWithLibrary(QLatin1String(lib));
        TScopedProgram installed(program.get());
        const QImage logo = LoadProgLogo(QStringLiteral("ProgLogo"));
        // A ratio of 2 with a logical size of 412 x 152 means 824 x 304 real pixels.
        EXPECT_EQ(logo.devicePixelRatio(), 2.0);
        EXPECT_EQ(logo.deviceIndependentSize(), QSizeF(412, 152));
        // Shown in its box at the screen's ratio from the full picture.
        QLabel label;
        // The width is the limit here: 412 shrinks to 206, so 152 becomes 76 and the box's height
        // of 200 is not filled.
        ShowLogo(&label, logo, QSize(206, 200));
        EXPECT_EQ(label.pixmap().deviceIndependentSize(), QSizeF(206, 76));
        // A screen at scale 1 gets the plain copy, of the same logical size;
        // the sharp one above that.
        for (const qreal scale : {1.0, 1.25, 2.0}) {
            const QImage shown = LoadProgLogo(QStringLiteral("ProgLogo"), scale);
            EXPECT_EQ(shown.devicePixelRatio(), scale > 1 ? 2.0 : 1.0) << scale;
            EXPECT_EQ(shown.deviceIndependentSize(), QSizeF(412, 152)) << scale;
        }
    }
    const QList<QSize> sizes = reslib::ProgramIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(64, 64)));
}

TEST(FmCopyRight, ShowsWithoutAProgramObject)
{
    // Stops the test if an earlier one left its program installed, since the picture would then
    // not prove the fallback.
    ASSERT_EQ(Program(), nullptr);
    TFmCopyRight splash;
    splash.show();
    EXPECT_TRUE(splash.isVisible());
    EXPECT_FALSE(splash.ProgImage()->pixmap().isNull());  // the program's own logo
}

}  // namespace FmCopyRightTestFile
