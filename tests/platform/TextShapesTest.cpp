// Texts shaped once for their measuring and drawing: the widths are the
// font metrics' own, the pixels drawText's own (compared picture against
// picture), whether the shapes are kept or the text goes the plain way,
// and a text measured then drawn is shaped once.

#include <thread>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "platform/TextShapes.h"

namespace TextShapesTestFile {

namespace {

// Latin with kerning pairs, digits and money, Han in a fallback font, Han
// punctuation and full-width forms, mixed; then the texts whose shapes are
// not kept: spaces at an end, letters of other scripts, a control.
const char* const kTexts[] = {"RK-2026-000123",
                              "AVAWATo Ty.",
                              "1,234,567.89",
                              "-12.50",
                              "华东配件有限公司",
                              "（上海）配件，好！",
                              "Acme 配件 (上海) 123",
                              "W",
                              "a  b",
                              "华东配…",
                              "RK-20…",
                              " leading",
                              "trailing ",
                              "Café Zoë",
                              "مرحبا",
                              "tab\there"};

// The list's font, or a typewriter face whose letters overhang their
// advances (a line's natural width is then wider than its advance).
QFont fontWith(bool mono, bool bold, bool underline)
{
    QFont font = QApplication::font();
    if (mono) {
        font = QFont(QStringLiteral("Monospace"));
        font.setStyleHint(QFont::TypeWriter);
        font.setPixelSize(12);
    }
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

// A picture on white at a resolution (dots per metre; 0 leaves QImage's),
// its painter's text direction left to the text as a picture's is, or set
// as a widget's is.
template <class Draw>
QImage painted(const QSize& size, int dotsPerMetre, Qt::LayoutDirection direction, const QFont& font, Draw draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (dotsPerMetre > 0) {
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
    }
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setLayoutDirection(direction);
    painter.setFont(font);
    painter.setPen(QColor(0x20, 0x40, 0xC0));
    draw(painter);
    return image;
}

const int kResolutions[] = {0, 3780};  // QImage's 72 dpi, and 96 dpi as a screen's

}  // namespace

TEST(TextShapes, WidthsAreTheFontMetricsOwn)
{
    for (const bool mono : {false, true})
        for (const bool bold : {false, true}) {
            const QFont font = fontWith(mono, bold, false);
            for (const int dpm : kResolutions) {
                QImage device(4, 4, QImage::Format_ARGB32_Premultiplied);
                if (dpm > 0) {
                    device.setDotsPerMeterX(dpm);
                    device.setDotsPerMeterY(dpm);
                }
                const QFont resolved(font, &device);
                const QFontMetrics metrics(resolved);
                for (const char* utf8 : kTexts) {
                    const QString text = QString::fromUtf8(utf8);
                    // Twice: measured, then from the kept shapes.
                    for (int turn = 0; turn < 2; ++turn)
                        EXPECT_EQ(plat::TextWidth(resolved, text), metrics.horizontalAdvance(text))
                            << utf8 << ", mono " << mono << ", bold " << bold << ", dpm " << dpm << ", turn " << turn;
                    const qreal kept = plat::KeptTextWidth(resolved, text);
                    if (kept >= 0) {
                        EXPECT_EQ(qRound(kept), metrics.horizontalAdvance(text)) << utf8;
                    }
                }
            }
        }
}

TEST(TextShapes, DrawsTheSamePixelsAsDrawText)
{
    const Qt::Alignment aligns[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
                                    Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignTop,
                                    Qt::AlignRight | Qt::AlignBottom};
    for (const bool mono : {false, true})
        for (const bool bold : {false, true})
            for (const bool underline : {false, true}) {
                const QFont font = fontWith(mono, bold, underline);
                const int height = QFontMetrics(font).height();
                for (const int dpm : kResolutions)
                    for (const Qt::LayoutDirection direction :
                         {Qt::LayoutDirectionAuto, Qt::LeftToRight, Qt::RightToLeft})
                        for (const char* utf8 : kTexts) {
                            const QString text = QString::fromUtf8(utf8);
                            const int width = QFontMetrics(font).horizontalAdvance(text);
                            // Rooms: with room to spare, a pixel short (the text
                            // clipped at the rectangle's edge), a line too low (clipped
                            // above and below), at a fraction of a pixel.
                            const QRectF rects[] = {
                                QRectF(4, 2, width + 30, height + 8), QRectF(4, 2, width - 1, height + 8),
                                QRectF(4, 2, width + 10, height - 4), QRectF(4.5, 2.25, width + 7, height + 3)};
                            for (const QRectF& rect : rects)
                                for (const Qt::Alignment align : aligns) {
                                    const QSize size(width + 60, height + 16);
                                    const QImage reference = painted(size, dpm, direction, font, [&](QPainter& p) {
                                        p.drawText(rect, int(align) | Qt::TextSingleLine, text);
                                    });
                                    // Twice: shaped, then drawn from the kept shapes.
                                    for (int turn = 0; turn < 2; ++turn) {
                                        const QImage drawn = painted(size, dpm, direction, font, [&](QPainter& p) {
                                            plat::DrawTextLine(p, rect, align, text);
                                        });
                                        EXPECT_EQ(drawn, reference)
                                            << utf8 << ", mono " << mono << ", bold " << bold << ", underline "
                                            << underline << ", dpm " << dpm << ", direction " << int(direction)
                                            << ", rect " << rect.width() << "x" << rect.height() << ", align "
                                            << int(align) << ", turn " << turn;
                                    }
                                }
                        }
            }
}

TEST(TextShapes, ATextMeasuredThenDrawnIsShapedOnce)
{
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    const QFont font(QApplication::font(), &image);
    const QString text = QStringLiteral("RK-once-%1").arg(quintptr(&image));
    const int before = plat::KeptTextShapes();
    plat::TextWidth(font, text);
    EXPECT_EQ(plat::KeptTextShapes(), before + 1);
    // Drawn on two pictures, each painter's font a copy of its own.
    for (int paint = 0; paint < 2; ++paint) {
        QPainter painter(&image);
        painter.setFont(QApplication::font());
        plat::DrawTextLine(painter, QRectF(0, 0, 200, 40), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    EXPECT_EQ(plat::KeptTextShapes(), before + 1);
    // A text whose shapes are not kept is not kept.
    plat::TextWidth(font, text + QStringLiteral(" "));
    EXPECT_EQ(plat::KeptTextShapes(), before + 1);
}

TEST(TextShapes, TextsAreCutAsElidedTextCutsThem)
{
    for (const bool mono : {false, true})
        for (const bool bold : {false, true}) {
            const QFont font = fontWith(mono, bold, false);
            const QFontMetrics metrics(font);
            for (const char* utf8 : kTexts) {
                const QString text = QString::fromUtf8(utf8);
                const int width = metrics.horizontalAdvance(text);
                for (const int room : {0, 1, width / 3, width - 1, width, width + 5})
                    // Twice: cut, then the cut kept.
                    for (int turn = 0; turn < 2; ++turn)
                        EXPECT_EQ(plat::ElidedTextLine(font, text, room),
                                  metrics.elidedText(text, Qt::ElideRight, room))
                            << utf8 << ", mono " << mono << ", bold " << bold << ", room " << room << ", turn " << turn;
            }
        }
}

// Another thread measures the plain way: the kept shapes are the window
// thread's and are not touched from there.
TEST(TextShapes, AnotherThreadMeasuresWithoutTheKeptShapes)
{
    const QFont font = QApplication::font();
    const QString text = QStringLiteral("RK-elsewhere-%1").arg(quintptr(&font));
    const int before = plat::KeptTextShapes();
    int width = -1;
    std::thread([&] { width = plat::TextWidth(font, text); }).join();
    EXPECT_EQ(width, QFontMetrics(font).horizontalAdvance(text));
    EXPECT_EQ(plat::KeptTextShapes(), before);
}

}  // namespace TextShapesTestFile
