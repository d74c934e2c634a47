// The main window's status bar and its progress display.

#include <QAction>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>

#include "interfaces/Program.h"
#include "core/DateTime.h"
#include "platform/EventPump.h"
#include "ui/FmMain.h"
#include "ui/FmMainIntf.h"
#include "ui/StatusBarFoot.h"
#include "ui/ViewPages/FrmViewPage.h"

// Draws the main window's five status panels and shows how far a running task has come. The text
// setters only store their text and ask for a repaint; PaintStatusPanel draws it later, by panel
// number in the order PanelWidths returns. A task runs from BeginTask through SetProgress,
// StepText or Step to EndTask, and each BeginTask needs its own EndTask because captions and
// nesting are kept per level. Every report stores its values, marks the first panel for repaint
// and handles one waiting message, so other window code can run inside a report.
void TFmMain::SetStatusText(const QString& text)
{
    m_statusText = text;
    SBarFoot->update();
}

void TFmMain::SetSumText(const QString& text)
{
    m_sumText = text;
    SBarFoot->update();
}

QList<int> TFmMain::PanelWidths() const
{
    // The designed widths, widened where the desktop font needs more room
    // (a Chinese face at 11 pt or a scale of 2 would cut the texts off).
    const QFontMetrics fm(SBarFoot->font());
    const int user = qMax(100, fm.horizontalAdvance(UserPanelText()) + 24);
    const int sum = qMax(180, fm.horizontalAdvance(m_sumText) + 12);
    const int date = qMax(100, fm.horizontalAdvance(DatePanelText()) + 10);
    // The first panel gets what the other four and 34 pixels leave over: a bar 1000 wide with
    // panels at their minimum gives 1000 - 416 - 34 = 550. On a narrow window it stops at 0
    // instead of going negative.
    return {qMax(0, SBarFoot->width() - (user + sum + 36 + date) - 34), user, sum, 36, date};
}

QString TFmMain::UserPanelText() const
{
    ComPtr<IAccountElement> user = m_book ? m_book->GetCurrentUser() : nullptr;
    // A missing user is tested before a lost connection, the same order in which PaintStatusPanel
    // picks the dot's colour, so text and dot agree.
    if (!user) return QStringLiteral("未登录");
    if (m_connectionLost) return QStringLiteral("失去服务器连接");
    ComPtr<IElement> element = query<IElement>(user);
    return element ? element->GetDescription() : user->GetDisplayName();
}

QString TFmMain::DatePanelText() const
{
    if (!m_book) return QString();
    return QStringLiteral("业务日期:") + FormatDateTime(QStringLiteral("yyyy-mm-dd"), m_book->GetBusinessDate());
}

namespace {
// The status pictures: a dot in the state's colour.
void drawStateDot(QPainter& painter, const QRect& rect, const QColor& colour)
{
    // The dot keeps 4 pixels less than the panel's height, up to 10: a panel 12 high gets a dot of
    // 8.
    const int d = qMin(10, rect.height() - 4);
    const QRect dot(rect.left() + 3, rect.center().y() - d / 2, d, d);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(140));
    painter.setBrush(colour);
    painter.drawEllipse(dot);
    painter.restore();
}

void drawGradient(QPainter& painter, const QRect& rect)
{
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, QColor(221, 238, 255));
    g.setColorAt(1, QColor(94, 174, 255));
    painter.fillRect(rect, g);
    painter.setPen(QColor(94, 174, 255).darker(120));
    // Qt draws a rectangle's outline one pixel beyond its width and height, so it is shrunk by one
    // to stay on the filled area.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}
}  // namespace

void TFmMain::PaintStatusPanel(QPainter& painter, int panel, const QRect& rect)
{
    painter.setPen(palette().color(QPalette::WindowText));
    switch (panel) {
    case 0:
        if (IsBusy()) PaintProgress(painter, rect);
        else painter.drawText(rect.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, m_statusText);
        break;
    case 1: {
        const bool user = m_book && m_book->GetCurrentUser();
        drawStateDot(painter, rect, !user ? QColor(160, 160, 160) : m_connectionLost ? QColor(220, 60, 40)
                                                                                    : QColor(60, 170, 80));
        painter.setPen(palette().color(QPalette::WindowText));
        // The dot starts at 3 and is at most 10 wide, so text from 16 on clears it.
        painter.drawText(rect.adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, UserPanelText());
        break;
    }
    case 2: painter.drawText(rect, Qt::AlignCenter, m_sumText); break;
    case 3: {
        // Best column widths: two columns with a double arrow between them,
        // coloured while a list is shown.
        const bool list = m_book && GetCurrentViewPage() && GetCurrentViewPage()->HasRows();
        painter.setPen(list ? QColor(30, 100, 200) : palette().color(QPalette::Mid));
        const QRect box(rect.left() + 10, rect.center().y() - 5, 14, 10);
        painter.drawRect(box);
        painter.drawLine(box.center().x(), box.top(), box.center().x(), box.bottom());
        break;
    }
    case 4:
        painter.drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, DatePanelText());
        break;
    default: break;
    }
}

void TFmMain::StatusPanelDoubleClicked(int panel)
{
    // Without a book only the user panel answers, by opening one. With a book, double clicks are
    // ignored while a task runs.
    if (!m_book) {
        if (panel == 1) Action(QStringLiteral("acOpenAccountBook"))->trigger();
        return;
    }
    if (IsBusy()) return;
    switch (panel) {
    case 1:
        m_book->KeepAlive();
        SBarFoot->update();
        break;
    case 3:
        if (TFrmViewPage* page = GetCurrentViewPage(); page && page->Commands().contains(cmdReload))
            page->ExecuteCommand(cmdReload);
        break;
    case 4:
        m_book->ChangeBusinessDate();
        SBarFoot->update();
        break;
    default: break;
    }
}

// --- progress ----------------------------------------------------------------------------------

HRESULT TFmMain::BeginTask(const QString& caption)
{
    m_stopped = false;
    m_busy = true;
    m_captions.append(caption);
    ++m_nesting;
    m_marquee = 0;
    m_lastRepaint.restart();
    m_lastMarquee.restart();
    m_position = 0;
    m_total = 0;
    // Nested tasks show their captions from the outermost in, as "Read|Sum".
    m_progressText = m_captions.join(QLatin1Char('|'));
    m_statusText = caption;
    // Kept so that EndTask can tell whether the status text is still this caption or was replaced
    // meanwhile.
    m_taskStatus = caption;
    // A task runs: the book's commands wait, Stop is offered.
    UpdateActions();
    return S_OK;
}

// The total also chooses the display: above 0 gives a percentage and a filled bar, -1 a bare count
// beside a moving block, and other values the text alone with that block.
HRESULT TFmMain::SetProgress(int position, int total, const QString& text)
{
    m_position = position;
    m_total = total;
    m_progressText = m_captions.join(QLatin1Char('|')) + QLatin1Char(':') + text;
    repaintProgress();
    return S_OK;
}

HRESULT TFmMain::StepText(int count, const QString& text) { return SetProgress(count, -1, text); }

// Counts on from the last stored position, which stays hidden because a total of -2 shows no
// number.
HRESULT TFmMain::Step(const QString& text) { return SetProgress(m_position + 1, -2, text); }

void TFmMain::EndTask()
{
    m_busy = false;
    if (m_nesting > 0) --m_nesting;
    if (!m_captions.isEmpty()) m_captions.removeLast();
    // An inner task ends here; the texts are cleared and the actions updated only when the
    // outermost one ends.
    if (m_nesting > 0) return;
    // The task's caption goes with the task; what the task itself said
    // (how many rows a selection took) stays for the clerk to read.
    if (m_statusText == m_taskStatus) m_statusText.clear();
    m_taskStatus.clear();
    m_progressText.clear();
    m_marquee = 0;
    SBarFoot->update();
    UpdateActions();
    if (m_closeWhenStopped) {
        m_closeWhenStopped = false;
        // The zero timer closes the window from the event loop, after EndTask has returned, not in
        // the middle of the task's last call.
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

QString TFmMain::ProgressText() const
{
    if (m_total > 0) {
        const QString numbers =
            m_position < 1 ? QString() : QString::asprintf("%d(%2.0f%%)", m_position, m_position * 100.0 / m_total);
        return m_progressText + QLatin1Char(' ') + numbers;
    }
    if (m_total == -1) return m_progressText + QLatin1Char(' ') + QString::number(m_position);
    return m_progressText;
}

// Gives the bar's length in thousandths, or -1 when no total is known, which makes PaintProgress
// draw the moving block. A position past the total starts the bar over: 25 of 20 counts as 5 and
// gives 250. The product is taken in 64 bits because a position above about two million times 1000
// overflows an int.
int TFmMain::ProgressPermille() const
{
    if (m_total <= 0) return -1;
    return int((qint64(m_position % m_total) * 1000) / m_total);
}

void TFmMain::PaintProgress(QPainter& painter, const QRect& rect)
{
    painter.fillRect(rect, palette().window());
    const int permille = ProgressPermille();
    if (permille >= 0) {
        const int w = qRound(permille * (rect.width() - 2) / 1000.0);
        if (w > 0) drawGradient(painter, QRect(rect.left() + 1, rect.top() + 1, w, rect.height() - 2));
    } else {
        const int block = qMin(120, rect.width() / 3);
        // The block travels only the width it does not cover itself: in a panel 300 wide it is 100
        // wide, and at 500 thousandths it starts at 100.
        const int left = qRound((rect.width() - block) * m_marquee / 1000.0);
        drawGradient(painter, QRect(rect.left() + left, rect.top() + 1, block, rect.height() - 2));
    }
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, ProgressText());
}

void TFmMain::repaintProgress()
{
    // The marquee moves a thousandth per 4 ms gone.
    m_marquee = int((m_marquee + m_lastMarquee.elapsed() / 4) % 1000);
    m_lastMarquee.restart();
    SBarFoot->update(SBarFoot->PanelRect(0));
    const qint64 periods = m_lastRepaint.elapsed() / 80;
    if (periods >= 1 && m_logoImages.size() > 1) {
        const int n = int(m_logoImages.size()) - 1;
        // Picture 0 is the resting one, so the turning skips it and runs through 1 to n, one step
        // per 80 ms. With n = 8, picture 7 after 240 ms becomes 1 + (6 + 3) % 8 = 2. UpdateActions
        // puts picture 0 back once nothing runs.
        m_logoIndex = 1 + int((qMax(0, m_logoIndex - 1) + periods) % n);
        ImgLogo->setPixmap(QPixmap::fromImage(m_logoImages.at(m_logoIndex)));
        m_lastRepaint.restart();
    }
    // Lets painting and the Stop button through while the task runs.
    plat::processOneMessage();
}

QList<QImage> TFmMain::MakeLogoImages(int size)
{
    // Drawn at twice the size so they stay sharp at a scale of 2.
    QList<QImage> images;
    for (int i = 0; i < 9; ++i) {
        QImage image(size * 2, size * 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Must be set before the painter is opened, so that the drawing below can use plain
        // coordinates from 0 to size.
        image.setDevicePixelRatio(2);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(2, 2, size - 4, size - 4);
        p.setPen(QPen(QColor(60, 120, 200), 2));
        if (i == 0) {
            p.setBrush(QColor(221, 238, 255));
            p.drawEllipse(r);
            QFont f = p.font();
            f.setPixelSize(size / 2);
            f.setBold(true);
            p.setFont(f);
            p.drawText(r, Qt::AlignCenter, QStringLiteral("Z"));
        } else {
            p.setPen(QPen(QColor(200, 220, 240), 3));
            p.drawEllipse(r.adjusted(1, 1, -1, -1));
            p.setPen(QPen(QColor(60, 120, 200), 3, Qt::SolidLine, Qt::RoundCap));
            // Qt counts angles in sixteenths of a degree, with 90 at the top and negative spans
            // clockwise. Picture 1 starts at 90 and picture 3 at 0; eight steps of 45 make a full
            // turn, so picture 8 leads smoothly back to 1.
            p.drawArc(r.adjusted(1, 1, -1, -1), (90 - (i - 1) * 45) * 16, -120 * 16);
        }
        images.append(image);
    }
    return images;
}
