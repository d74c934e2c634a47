/*
 * Puts a hint box on the screen with its stem at a given point and decides when it goes away. Both
 * public show calls end in showAtPoint, which closes a balloon still up, copies the current
 * settings into one reused window, measures and places it, then starts the close timer. The timer,
 * a click, a focus change or watched input all end in Hide, which undoes whatever the show had set
 * up. In acAction mode the timer does not close the balloon; it only starts the watch for the
 * user's next action.
 */
#include "app/CtrBalloon.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QMouseEvent>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Clock.h"
#include "platform/AppTitle.h"

namespace {
// Room kept for the stem above or below the box, and also the width of the stem's base.
constexpr int kStemHeight = 12;
constexpr int kStemOffset = 20;  // from the box's left edge to the stem's tip
constexpr int kMaxText = 255;
// Not owned: the constructor sets it and the destructor of the same balloon clears it.
TCtrBalloon* g_globalBalloon = nullptr;
}  // namespace

// The balloon's own window: title with icon, text, and a stem pointing at
// the target, from the top left or, near the screen's foot, from the bottom.
// Its shape is a window mask, not a translucent window: a desktop without a
// compositor paints the translucent parts black. A click on it closes it.
class TBalloonWindow : public QWidget {
public:
    explicit TBalloonWindow(TCtrBalloon* owner)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_owner(owner)
    {
        setObjectName(QStringLiteral("CtrBalloon"));
        // Keeps the keyboard focus in the field the user is working in.
        setAttribute(Qt::WA_ShowWithoutActivating);
        m_outer = new QVBoxLayout(this);
        auto* head = new QHBoxLayout;
        icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("BalloonIcon"));
        title = new QLabel(this);
        title->setObjectName(QStringLiteral("BalloonTitle"));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        head->addWidget(icon);
        head->addWidget(title, 1);
        m_outer->addLayout(head);
        text = new QLabel(this);
        text->setObjectName(QStringLiteral("BalloonText"));
        text->setTextFormat(Qt::PlainText);
        m_outer->addWidget(text);
        for (QLabel* l : {title, text}) l->setTextFormat(Qt::PlainText);
        // Needs m_outer, whose margins it sets, so it comes after the layout is made.
        setStem(kStemOffset, false);
    }

    // The stem's tip, from the window's left edge; below the box or above.
    void setStem(int x, bool below)
    {
        m_stemX = x;
        m_stemBelow = below;
        // The side with the stem gets 20 pixels and the other 8, so the height is the same either
        // way and showAtPoint can flip the stem after measuring.
        m_outer->setContentsMargins(10, below ? 8 : kStemHeight + 8, 10, below ? kStemHeight + 8 : 8);
        updateShape();
    }
    int stemX() const { return m_stemX; }
    bool stemBelow() const { return m_stemBelow; }

    QLabel* icon;
    QLabel* title;
    QLabel* text;
    QColor background;

protected:
    QPainterPath shape() const
    {
        // The box and the stem's base overlap by half a pixel, so that united gives one outline.
        // At height 60 with the stem on top, the box starts at 12.5 and the base lies at 13.
        const qreal top = m_stemBelow ? 0.5 : kStemHeight + 0.5;
        QPainterPath path;
        path.addRoundedRect(QRectF(0.5, top, width() - 1, height() - kStemHeight - 1), 6, 6);
        QPainterPath stem;
        const qreal tip = m_stemBelow ? height() - 0.5 : 0.5;
        const qreal base = m_stemBelow ? height() - kStemHeight - 1 : kStemHeight + 1;
        stem.moveTo(m_stemX, tip);
        stem.lineTo(m_stemX, base);
        // The base runs to the right of the tip unless it would reach the rounded corner. At width
        // 200 and stem 185, 197 is not below 194, so it runs left to 173.
        stem.lineTo(m_stemX + (m_stemX + kStemHeight < width() - 6 ? kStemHeight : -kStemHeight), base);
        stem.closeSubpath();
        return path.united(stem);
    }
    void updateShape()
    {
        if (width() > 0 && height() > 0) setMask(QRegion(shape().toFillPolygon().toPolygon()));
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        updateShape();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor back = background.isValid() ? background : palette().color(QPalette::ToolTipBase);
        p.fillRect(rect(), back);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(back);
        p.setPen(palette().color(QPalette::ToolTipText));
        p.drawPath(shape());
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton || !m_owner->Visible()) return;
        // Sent before Hide, so a handler still finds the balloon visible.
        Q_EMIT m_owner->clicked();
        m_owner->Hide();
    }

private:
    TCtrBalloon* m_owner;
    QVBoxLayout* m_outer;
    int m_stemX = kStemOffset;
    bool m_stemBelow = false;
};

TCtrBalloon::TCtrBalloon(QObject* owner) : QObject(owner), m_closeTimer(new QTimer(this))
{
    m_title = plat::AppTitle();
    m_prompt = QStringList{QStringLiteral("Corvane Ltd")};
    Font = QFont(QStringLiteral("Tahoma"), 8);
    m_closeTimer->setInterval(2000);
    m_closeTimer->setSingleShot(true);
    connect(m_closeTimer, &QTimer::timeout, this, [this] { CheckCloseTimer(); });
    g_globalBalloon = this;
}

TCtrBalloon* TCtrBalloon::GlobalBalloon() { return g_globalBalloon; }

TCtrBalloon::~TCtrBalloon()
{
    // A newer balloon may have taken the place, and then it must stay.
    if (g_globalBalloon == this) g_globalBalloon = nullptr;
    watchInput(false);
    disconnect(m_focusWindowWatch);
    disconnect(m_focusWidgetWatch);
    // The window has no parent widget, so it is deleted here; the QPointer is null if it was never
    // made.
    delete m_window.data();
}

void TCtrBalloon::SetTitle(const QString& title)
{
    if (!title.isEmpty()) m_title = title;
}

void TCtrBalloon::SetPrompt(const QStringList& lines)
{
    if (!lines.join(QLatin1Char('\n')).trimmed().isEmpty()) m_prompt = lines;
}

QString TCtrBalloon::Text() const { return m_prompt.join(QLatin1Char('\n')).trimmed().left(kMaxText); }

int TCtrBalloon::CloseInterval() const
{
    switch (AutoCloseMode) {
    case acNone: return 0;
    case acAction: return 2000;
    case acTimeOut: return TimeOut <= 500 ? 500 : TimeOut;
    case acAutoCalc: {
        // Title of 5, lines of 10 and 20 characters: 5 + 12 + 22 = 39, so 3900 ms. The whole
        // prompt counts, even what Text cuts off.
        qsizetype chars = m_title.size();
        for (const QString& line : m_prompt) chars += line.size() + 2;
        return int(std::max<qsizetype>(2000, 100 * chars));
    }
    }
    return 0;
}

QWidget* TCtrBalloon::Window() const { return m_window.data(); }

void TCtrBalloon::ShowAtControl(QWidget* control)
{
    if (!control) return;
    showAtPoint(control->mapToGlobal(control->rect().center()));
}

void TCtrBalloon::ShowAt(int x, int y) { showAtPoint(QPoint(x, y)); }

void TCtrBalloon::showAtPoint(const QPoint& point)
{
    // Comes before any setting is read, so a handler can still change the text or the colours for
    // this show.
    Q_EMIT beforeShow();
    // Drops the previous show's connections and input watch; the handles are overwritten below,
    // and an old connection would otherwise live on.
    if (m_visible) Hide();
    if (!m_window) m_window = new TBalloonWindow(this);
    TBalloonWindow* w = m_window;
    w->background = BackGroundColor;
    QFont titleFont = Font;
    titleFont.setBold(true);
    w->title->setFont(titleFont);
    w->text->setFont(Font);
    // Starts from the window's palette, not the label's, so a colour from an earlier show does not
    // linger.
    QPalette pal = w->palette();
    if (FontColor.isValid()) pal.setColor(QPalette::WindowText, FontColor);
    w->title->setPalette(pal);
    w->text->setPalette(pal);
    // The text wraps rather than running off the screen.
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) screen = QGuiApplication::primaryScreen();
    // Without any screen, an 800 by 600 area around the point stands in.
    const QRect area = screen ? screen->availableGeometry() : QRect(point - QPoint(400, 300), QSize(800, 600));
    const int widest = std::max(120, area.width() * 2 / 3);
    const int textWidth = MaxTipWidth > 0 ? std::min(MaxTipWidth, widest) : widest;
    w->text->setWordWrap(MaxTipWidth > 0 || QFontMetrics(Font).horizontalAdvance(Text()) > textWidth);
    w->text->setMaximumWidth(textWidth);
    // Indexed by TBalloonFlags, so the order must match that enum; the first entry only fills the
    // place of bfNone.
    const QStyle::StandardPixmap pixmaps[] = {QStyle::SP_CustomBase, QStyle::SP_MessageBoxInformation,
                                              QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical};
    if (BalloonIcon == bfNone) {
        w->icon->clear();
        w->icon->hide();
    } else {
        w->icon->setPixmap(w->style()->standardIcon(pixmaps[BalloonIcon]).pixmap(16, 16));
        w->icon->show();
    }
    w->title->setText(m_title);
    w->text->setText(Text());
    w->setStem(kStemOffset, false);
    w->adjustSize();
    m_stem = point;
    // Whole on the screen: moved left at the right edge (the stem still at
    // the point), above the point near the foot.
    const int left = std::clamp(point.x() - kStemOffset, area.left(), std::max(area.left(), area.right() - w->width() + 1));
    // Flips only when the box does not fit below but does fit above. With an area from 0 to 1079,
    // height 80 and y 1050, 1130 passes 1080, so the box moves up to 970.
    const bool above = point.y() + w->height() > area.bottom() + 1 && point.y() - w->height() >= area.top();
    // With an area from 0 to 1919, width 300 and x 1900, left becomes 1620 and the stem sits at
    // 280.
    w->setStem(std::clamp(point.x() - left, 6, std::max(6, w->width() - 7)), above);
    w->move(left, above ? point.y() - w->height() : point.y());
    w->show();
    m_visible = true;

    if (const int interval = CloseInterval()) {
        // Timed on the tick clock, so that a test's clock decides it.
        m_timerRunning = true;
        m_timerStart = GetTickCount();
        m_timerInterval = interval;
        m_closeTimer->start(interval);
    }
    if (AutoCloseMode == acAction) {
        // Switching to another window closes an action balloon at once.
        m_focusWindowWatch = connect(qApp, &QGuiApplication::focusWindowChanged, this,
                                     [this] { activeWindowChanged(); });
    }
    Q_EMIT afterShow();
}

void TCtrBalloon::CheckCloseTimer()
{
    if (!m_timerRunning) return;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 gives
    // 512 ms.
    const uint32_t elapsed = GetTickCount() - m_timerStart;
    if (elapsed < uint32_t(m_timerInterval)) {
        // Fired early by the tick clock, so it waits for the rest: 1990 of 2000 ms leaves 10.
        m_closeTimer->start(int(uint32_t(m_timerInterval) - elapsed));
        return;
    }
    CloseTimerTimer();
}

void TCtrBalloon::activeWindowChanged()
{
    // Focus on the balloon's own window does not count as switching away.
    if (m_window && QGuiApplication::focusWindow() == m_window->windowHandle()) return;
    Hide();
}

void TCtrBalloon::CloseTimerTimer()
{
    m_closeTimer->stop();
    m_timerRunning = false;
    if (!m_visible) return;
    if (AutoCloseMode != acAction) {
        Hide();
        return;
    }
    // From now on the user's next action closes it: a fresh key press, a
    // click, a wheel turn, a mouse move, or the focus moving to another control.
    watchInput(true);
    m_focusWidgetWatch = connect(qApp, &QApplication::focusChanged, this, [this] { Hide(); });
}

void TCtrBalloon::watchInput(bool on)
{
    // Keeps installing and removing the filter in pairs, and does nothing once the application
    // object is gone.
    if (on == m_watchingInput || !qApp) return;
    m_watchingInput = on;
    if (on) qApp->installEventFilter(this);
    else qApp->removeEventFilter(this);
}

bool TCtrBalloon::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // A key held down since before the balloon came up must not close it.
        if (static_cast<QKeyEvent*>(event)->isAutoRepeat()) break;
        [[fallthrough]];
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        // The event itself still goes where the user meant it.
        Hide();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TCtrBalloon::Hide()
{
    if (!m_visible) return;
    // Cleared first, so a nested call returns at once and afterClose goes out once for each show.
    m_visible = false;
    m_closeTimer->stop();
    m_timerRunning = false;
    watchInput(false);
    disconnect(m_focusWindowWatch);
    disconnect(m_focusWidgetWatch);
    if (m_window) m_window->hide();
    // Last, when all is undone, so a handler may show the balloon again.
    Q_EMIT afterClose();
}
