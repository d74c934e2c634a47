// Draws the program's own pictures at one and two times their size into
// src/resources/bitmaps: the logo's 2x copy, the program icon and the
// reset-password picture. Build and run once after a change:
//   g++ -std=c++20 -fPIC scripts/draw-pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw-pictures
//   QT_QPA_PLATFORM=offscreen /tmp/draw-pictures src/resources/bitmaps
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {
// The turtle takes the two greens in both the logo and the icon; navy and teal are the two ends of
// the logo's gradient.
const QColor kShell(0x5f, 0xc0, 0x90), kShellDark(0x3f, 0x9a, 0x70), kNavy(0x12, 0x2a, 0x5c), kTeal(0x1f, 0x7a, 0x8a);

QPainterPath hexagon(QPointF centre, qreal r)
{
    QPainterPath p;
    for (int i = 0; i < 6; ++i) {
        // The 30 degrees stand the hexagon on a corner: y grows downwards, so i = 1 gives 90
        // degrees and the bottom point (x, y + r).
        const qreal a = qDegreesToRadians(60.0 * i + 30);
        const QPointF pt(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0) p.moveTo(pt);
        else p.lineTo(pt);
    }
    p.closeSubpath();
    return p;
}

// The turtle: a shell of hexagons and a head, in a box of the given size.
void drawTurtle(QPainter& p, const QRectF& box)
{
    // Every measure comes from the box's height, not its width. The head ends 1.2 heights right of
    // the box's left edge: a 32-pixel icon has a height of 24.32 and a left edge of 0.64, so the
    // head ends near 29.8.
    const qreal s = box.height();
    const QRectF shell(box.left(), box.top() + s * 0.04, s * 1.0, s * 0.92);
    p.setPen(QPen(QColor(255, 255, 255, 200), s * 0.02));
    p.setBrush(kShell);
    // The head goes first, so that the shell covers the edge where they overlap.
    p.drawEllipse(QRectF(shell.right() - s * 0.06, shell.center().y() - s * 0.2, s * 0.26, s * 0.22));
    p.drawEllipse(shell);
    const qreal r = s * 0.12;
    const QPointF c = shell.center();
    p.setPen(QPen(QColor(255, 255, 255, 220), s * 0.018));
    for (int i = -1; i <= 1; ++i) {
        p.setBrush(i == 0 ? kShellDark : kShell);
        // A step of 1.75r is just over a hexagon's width, so neighbours in the row barely miss
        // each other.
        p.drawPath(hexagon(c + QPointF(i * r * 1.75, 0), r));
    }
    for (int i : {-1, 1})
        for (int j : {-1, 1}) {
            p.setBrush(kShell);
            // Half a step sideways and 1.5r up or down sets these four into the gaps of the middle
            // row, as in a honeycomb.
            p.drawPath(hexagon(c + QPointF(i * r * 0.88, j * r * 1.5), r));
        }
}

void logo(const QString& file, int scale)
{
    QImage img(412 * scale, 152 * scale, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // All that follows is in units of the 412 by 152 logo; scale 2 gives 824 by 304 pixels.
    p.scale(scale, scale);
    QLinearGradient g(0, 0, 412, 0);
    g.setColorAt(0, kNavy);
    g.setColorAt(1, kTeal);
    // A new QImage holds undefined pixels; this fill covers them all.
    p.fillRect(QRect(0, 0, 412, 152), g);
    drawTurtle(p, QRectF(28, 24, 120, 104));
    QFont big(QStringLiteral("DejaVu Sans"));
    big.setBold(true);
    big.setPixelSize(50);
    p.setFont(big);
    p.setPen(Qt::white);
    p.drawText(QPointF(170, 80), QStringLiteral("Zelvo"));
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(18);
    p.setFont(small);
    p.setPen(QColor(0xe0, 0xf0, 0xf4));
    p.drawText(QPointF(172, 108), QStringLiteral("Brightloom  12.35"));
    p.end();
    img.save(file);
}

void icon(const QString& file, int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawTurtle(p, QRectF(size * 0.02, size * 0.12, size * 0.78, size * 0.76));
    p.end();
    img.save(file);
}

// A key across a padlock: a password set anew.
void resetPass(const QString& file, int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The picture is laid out on a 48-unit grid, pen widths included: at size 96 the 3.5 pen draws
    // 7 pixels wide.
    p.scale(size / 48.0, size / 48.0);
    // The padlock.
    p.setPen(QPen(QColor(0x55, 0x60, 0x70), 3.5));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: this is
    // the upper half, ending at y = 15 where the two lines go on.
    p.drawArc(QRectF(9, 5, 18, 20), 0, 180 * 16);
    p.drawLine(QPointF(9, 15), QPointF(9, 20));
    p.drawLine(QPointF(27, 15), QPointF(27, 20));
    p.setPen(QPen(QColor(0x8a, 0x5a, 0x00), 1));
    p.setBrush(QColor(0xf0, 0xb4, 0x28));
    // Drawn after the shackle, to cover its ends at y = 20.
    p.drawRoundedRect(QRectF(5, 19, 26, 21), 3, 3);
    p.setBrush(QColor(0x6a, 0x44, 0x00));
    p.drawEllipse(QRectF(16, 25, 4, 4));
    p.drawRect(QRectF(17.2, 28, 1.6, 6));
    // The key.
    p.setPen(QPen(QColor(0x1f, 0x4f, 0x8f), 1));
    p.setBrush(QColor(0x4a, 0x90, 0xd9));
    p.drawEllipse(QRectF(28, 22, 14, 14));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(33, 27, 4, 4));
    p.setBrush(QColor(0x4a, 0x90, 0xd9));
    QPainterPath shaft;
    shaft.addRect(QRectF(30, 34, 4, 12));
    shaft.addRect(QRectF(26, 40, 4, 3));
    shaft.addRect(QRectF(26, 44, 4, 2));
    // Merging the rectangles keeps the pen from outlining the edges where they meet.
    p.drawPath(shaft.simplified());
    p.end();
    img.save(file);
}
}  // namespace

int main(int argc, char** argv)
{
    // Qt needs the application object before fonts can be used.
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    logo(dir + QStringLiteral("/ProgLogo@2x.png"), 2);
    icon(dir + QStringLiteral("/ZelvoIcon.png"), 32);
    icon(dir + QStringLiteral("/ZelvoIcon@2x.png"), 64);
    resetPass(dir + QStringLiteral("/ResetPass.png"), 48);
    resetPass(dir + QStringLiteral("/ResetPass@2x.png"), 96);
    return 0;
}
