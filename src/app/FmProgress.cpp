/*
 * Shows a translucent, rounded progress window with a text, a bar, a time label and a stop button.
 * The button only records the request in Stopped and pauses the bar's look; the running work has
 * to read the flag and end itself. The window mask and the painted border are built from the same
 * outline, so they must change together.
 */
#include "app/FmProgress.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace {
const QColor kBackground(0xE0, 0xE0, 0xE0);
constexpr int kCorner = 26;  // the corner ellipse's width and height

QPainterPath roundedOutline(const QSize& size)
{
    QPainterPath path;
    // The radius is half the ellipse, 13 pixels. The rectangle starts at 1 and reaches the full
    // width and height, as its size is reduced by that same 1.
    path.addRoundedRect(QRectF(1, 1, size.width() - 1, size.height() - 1), kCorner / 2.0, kCorner / 2.0);
    return path;
}
}  // namespace

TFmProgress::TFmProgress(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FmProgress"));
    setFixedSize(373, 120);
    // 160 of 255 is about 63 percent opaque.
    setWindowOpacity(160 / 255.0);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);
    setAutoFillBackground(false);

    Linfo = new QLabel(this);
    Linfo->setObjectName(QStringLiteral("Linfo"));
    Linfo->setGeometry(16, 14, 341, 18);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(16, 38, 341, 16);
    ProgressBar1->setTextVisible(false);

    LTime = new QLabel(QStringLiteral("时间："), this);
    LTime->setObjectName(QStringLiteral("LTime"));
    LTime->setGeometry(16, 62, 240, 18);

    Estop = new QPushButton(QStringLiteral("中止(&T)"), this);
    Estop->setObjectName(QStringLiteral("Estop"));
    Estop->setGeometry(272, 84, 85, 25);
    connect(Estop, &QPushButton::clicked, this, [this] { EstopClick(); });

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFmProgress::EstopClick()
{
    Stopped = true;
    SetPaused(true);
}

void TFmProgress::SetPaused(bool paused)
{
    // Skips setting the same style sheet again, which would make Qt restyle the bar for nothing.
    if (m_paused == paused) return;
    m_paused = paused;
    // The bar turns yellow while paused, as the platform's paused bar does.
    ProgressBar1->setStyleSheet(paused ? QStringLiteral("QProgressBar::chunk { background-color: #E8C000; }")
                                       : QString());
}

void TFmProgress::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Cuts the corners off the window itself, so they are neither drawn nor clickable. The mask
    // depends on the size and is rebuilt with it.
    setMask(QRegion(roundedOutline(size()).toFillPolygon().toPolygon()));
}

void TFmProgress::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, kBackground);
    p.fillRect(rect(), gradient);
    // The stroke is centred on the outline, so the mask cuts away roughly its outer half and a
    // thinner border remains.
    p.setPen(QPen(kBackground.darker(130), 4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(roundedOutline(size()));
}
