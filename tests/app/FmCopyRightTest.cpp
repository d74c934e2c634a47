#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

#include "TestProgram.h"
#include "app/FmCopyRight.h"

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
    TFmCopyRight splash(nullptr, QStringLiteral("NoSuchLogo"));
    splash.show();
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(splash.ProgImage()->pixmap().isNull());
}

TEST(FmCopyRight, ShowsWithoutAProgramObject)
{
    ASSERT_EQ(Program(), nullptr);
    TFmCopyRight splash;
    splash.show();
    EXPECT_TRUE(splash.isVisible());
    EXPECT_FALSE(splash.ProgImage()->pixmap().isNull());  // the program's own logo
}
