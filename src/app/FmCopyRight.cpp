/*
 * Builds the start-up window and holds the logo helpers it uses. The constructor lays out the
 * picture, a rule and four text lines, then LoadProgLogo finds an image suited to the screen's
 * scale and ShowLogo fits it into the label. Both helpers accept a missing picture, so the window
 * still opens without one. The frame is painted separately in paintEvent.
 */
#include "app/FmCopyRight.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include "interfaces/Program.h"
#include "resources/ResourceLibrary.h"

TFmCopyRight::TFmCopyRight(QWidget* parent, const QString& logoName)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FmCopyRight"));
    setFixedSize(420, 291);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_progImage = new QLabel(this);
    m_progImage->setObjectName(QStringLiteral("ProgImage"));
    m_progImage->setGeometry(5, 4, 412, 152);
    m_progImage->setAlignment(Qt::AlignCenter);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Bevel1"));
    line->setGeometry(5, 158, 410, 1);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #808080; background: #808080;"));

    IProgram* program = Program();
    // Without a program object the texts are empty, but the list keeps its four entries, so the
    // rows stay where they are.
    const QString product = program ? program->GetProductName() : QString();
    const QString version = program ? program->GetVersionText() : QString();
    const QString company = program ? program->GetCompanyText() : QString();
    const QStringList lines{product, QStringLiteral("版本 ") + version, company,
                            QStringLiteral("正在启动，请稍候...")};
    // Rows start at 170 and step by 28, so the fourth sits at 254 and ends at 278, inside the 291
    // pixel height and clear of the frame.
    int top = 170;
    for (int i = 0; i < lines.size(); ++i) {
        auto* label = new QLabel(lines[i], this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setGeometry(16, top, 388, 24);
        label->setStyleSheet(QStringLiteral("color: #000080;"));
        if (i == 0) {
            QFont f = label->font();
            f.setBold(true);
            f.setPointSize(f.pointSize() + 2);
            label->setFont(f);
        }
        top += 28;
    }

    ShowLogo(m_progImage, LoadProgLogo(logoName, m_progImage->devicePixelRatioF()), m_progImage->size());

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QImage LoadProgLogo(const QString& name, qreal screenScale)
{
    // The resource library's first, the program's own otherwise; above
    // scale 1 the copy drawn at twice the size first, so the logo is sharp.
    IProgram* program = Program();
    const auto load = [program](const QString& n) {
        QImage logo = program ? program->LoadResourceBitmap(n) : QImage();
        return logo.isNull() ? reslib::LoadModuleBitmap(n) : logo;
    };
    const auto twice = [&] {
        QImage logo = load(name + QStringLiteral("@2x"));
        // Marks the picture as two device pixels per logical one, so an 800 pixel wide image
        // counts as 400 wide when ShowLogo measures it.
        if (!logo.isNull()) logo.setDevicePixelRatio(2);
        return logo;
    };
    if (screenScale > 1) {
        const QImage sharp = twice();
        return sharp.isNull() ? load(name) : sharp;
    }
    // The fallback works in both directions: a library with just the double-size copy still gives
    // a logo at scale 1.
    const QImage plain = load(name);
    return plain.isNull() ? twice() : plain;
}

void ShowLogo(QLabel* label, const QImage& logo, const QSize& box)
{
    if (logo.isNull()) {
        label->clear();
        return;
    }
    const QSize natural = logo.deviceIndependentSize().toSize();
    // Scaling to the box may enlarge, so the result is bounded by the natural size. In a 412 x 152
    // box, 200 x 50 would grow to 412 x 103 and is held at 200 x 50, while 824 x 152 shrinks to
    // 412 x 76.
    const QSize shown = natural.boundedTo(natural.scaled(box, Qt::KeepAspectRatio));
    // Device pixels of the screen: at scale 2 the full picture is drawn, not
    // an enlarged copy of a reduced one.
    const qreal dpr = label->devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(
        logo.scaled(shown * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The pixmap was made in device pixels; without this ratio the label would show it too large
    // by the screen's scale.
    pixmap.setDevicePixelRatio(dpr);
    label->setPixmap(pixmap);
}

void TFmCopyRight::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    // A navy frame four pixels wide, inside the window's edge.
    QPen pen(QColor(0, 0, 128), 4);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // The pen reaches two pixels to either side of its path, so an inset of two keeps the whole
    // stroke visible.
    painter.drawRect(rect().adjusted(2, 2, -2, -2));
}
