/*
 * Paints a notice, splits its text into pages and turns mouse input into window drags, cursor
 * changes and clicks. GetAreaRect is the one source of geometry: painting, text layout and the
 * mouse handlers ask it, so what is drawn and what is hit agree. The page state is the stack
 * m_pageStarts, whose top is the current page's first character; CurrentPage lays the text out
 * from there on every call and caches nothing. NextPage pushes the following start and PriorPage
 * pops it. A left release goes on to the owning TFmMSNMsg, which decides what the click does.
 */
#include "app/MsnPaintBox.h"

#include <algorithm>

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include "app/FmMSNMsg.h"
#include "resources/ResourceLibrary.h"

namespace {

// The class library writes colours as $BBGGRR.
QColor bgr(unsigned value) { return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF)); }

const QColor kWindowTop = bgr(0xF8F8F8);
// Read as blue, green, red: 0xF1D4C7 gives red 199, green 212, blue 241, a pale blue.
const QColor kWindowBottom = bgr(0xF1D4C7);
const QColor kTitleTop = bgr(0xF1D4C7);
const QColor kTitleBottom = bgr(0xFF0000);

constexpr int kMargin = 6;
constexpr int kIconSize = 32;

const QChar kEllipsis(0x2026);

QString detailsCaption() { return QStringLiteral("详细..."); }

QFont titleFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    return font;
}

QFont linkFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setUnderline(true);
    return font;
}

QFont detailsFont()
{
    QFont font = linkFont();
    // A font sized in pixels reports a point size of -1, and setPointSizeF needs a value above 0,
    // so such fonts keep their size; 9 points become 8.
    if (font.pointSizeF() > 1) font.setPointSizeF(font.pointSizeF() - 1);
    return font;
}

// CR LF, LF and CR each become one line separator, which the text layout
// breaks at.
QString withLineSeparators(QString text)
{
    // The pair must go first; otherwise "\r\n" would become two separators and show an extra blank
    // line. Since a pair shrinks to one character, page starts index the converted text, not the
    // message's own.
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return text;
}

}  // namespace

TNoticePage LayoutNoticePage(const QString& text, int start, const QFont& font, const QSize& size)
{
    TNoticePage page;
    page.Start = std::clamp(start, 0, int(text.size()));
    const QString rest = text.mid(page.Start);
    if (rest.isEmpty()) return page;
    const QFontMetrics metrics(font);
    // Whole lines only: a height of 100 with a spacing of 16 gives 6. The inner max guards the
    // division.
    const int maxLines = std::max(1, size.height() / std::max(1, metrics.lineSpacing()));
    const int width = std::max(1, size.width());

    struct Line {
        int start;
        int length;
    };
    // Lays out the rest of the text from scratch; lastLineWidth affects only the last line that
    // fits, and shorter texts end before reaching it.
    auto layoutLines = [&](int lastLineWidth) {
        QTextLayout layout(rest, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QList<Line> lines;
        layout.beginLayout();
        for (int i = 0; i < maxLines; ++i) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(i == maxLines - 1 ? lastLineWidth : width);
            lines.append({line.textStart(), line.textLength()});
        }
        layout.endLayout();
        return lines;
    };
    // Characters used up, counted from page.Start rather than from the beginning of the text.
    auto consumed = [](const QList<Line>& lines) { return lines.isEmpty() ? 0 : lines.last().start + lines.last().length; };

    QList<Line> lines = layoutLines(width);
    if (consumed(lines) < rest.size()) {
        // Text follows: the last line makes room for the ellipsis.
        page.More = true;
        // Narrowing the last line can only shorten the page, so More stays true. The minimum of 1
        // keeps the width positive in a box narrower than the ellipsis.
        lines = layoutLines(std::max(1, width - metrics.horizontalAdvance(kEllipsis)));
    }
    // Counts source characters, separators included, and not the ellipsis added below; Start +
    // Length is therefore exactly where the next page begins.
    page.Length = consumed(lines);
    for (const Line& line : lines) {
        QString shown = rest.mid(line.start, line.length);
        shown.remove(QChar::LineSeparator);
        page.Lines.append(shown);
    }
    if (page.More && !page.Lines.isEmpty()) page.Lines.last() += kEllipsis;
    return page;
}

TMSNMSG NoticeOfPicture(const TGIFMSG& msg)
{
    TMSNMSG notice;
    notice.Kind = msg.Kind;
    notice.Title = msg.Title;
    notice.DetailsURL = msg.DetailsURL;
    notice.LinkCount = msg.LinkCount;
    notice.Links = msg.Links;
    return notice;
}

QIcon NoticeIcon(int kind)
{
    QStyle* style = QApplication::style();
    const char* resource = nullptr;
    switch (kind) {
    case 1: return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case 2: return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case 3: return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case 4: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case 5: resource = "ZIcon_Fun"; break;
    case 7: resource = "ZIcon_Broadcast"; break;
    case 8: resource = "ZIcon_Trade"; break;
    case 9: resource = "ZIcon_Vote"; break;
    case 10: resource = "ZIcon_Upgrade"; break;
    default: return QApplication::windowIcon();
    }
    const QImage image = reslib::LoadModuleBitmap(QLatin1String(resource));
    // A picture that can't be loaded gives a null icon, which paints nothing.
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

// --- TMsnPaintBox ------------------------------------------------------------------

TMsnPaintBox::TMsnPaintBox(const TMSNMSG& msg, QSize size) : m_msg(msg), m_text(withLineSeparators(msg.Text))
{
    setObjectName(QStringLiteral("ImgInfo"));
    // Without tracking, move events come only while a button is held, and the hand cursor would
    // not appear over links.
    setMouseTracking(true);
    setFixedSize(size);
}

int TMsnPaintBox::StripHeight() const { return QFontMetrics(font()).height() + 10; }

// The clamp also bounds the index into Links: a message claiming 7 links yields 3.
int TMsnPaintBox::LinkCount() const { return std::clamp(m_msg.LinkCount, 0, 3); }

// An address of a single character counts as none.
bool TMsnPaintBox::HasDetails() const { return m_msg.DetailsURL.size() > 1; }

// With a width of 200 and a strip of 25, the arrows are 12 wide: Back starts at 151, Forward at
// 163 and Close at 175. Areas overlap, as Title covers the arrows and Close, and Body covers Icon,
// Text and Details, so a hit test must try the smaller ones first.
QRect TMsnPaintBox::GetAreaRect(TMsnArea area, int link) const
{
    const int w = width();
    const int h = height();
    const int strip = StripHeight();
    const int arrow = strip / 2;
    const int linkStrip = LinkCount() > 0 ? strip : 0;
    const QRect body(0, strip, w, h - strip - linkStrip);
    switch (area) {
    case TMsnArea::Title: return QRect(0, 0, w, strip);
    case TMsnArea::Close: return QRect(w - strip, 0, strip, strip);
    case TMsnArea::Forward: return QRect(w - strip - arrow, 0, arrow, strip);
    case TMsnArea::Back: return QRect(w - strip - 2 * arrow, 0, arrow, strip);
    case TMsnArea::LinkStrip: return linkStrip ? QRect(0, h - strip, w, strip) : QRect();
    case TMsnArea::Link: {
        const int count = LinkCount();
        if (link < 0 || link >= count) return QRect();
        // Each link ends where the next begins, so rounding leaves no gap: a width of 200 with
        // three links gives lefts 0, 66 and 133 and widths 66, 67 and 67.
        const int left = w * link / count;
        return QRect(left, h - strip, w * (link + 1) / count - left, strip);
    }
    case TMsnArea::Body: return body;
    case TMsnArea::Icon: return QRect(body.left() + kMargin, body.top() + kMargin, kIconSize, kIconSize);
    case TMsnArea::Details: {
        if (!HasDetails()) return QRect();
        const QFontMetrics metrics(detailsFont());
        const int dw = metrics.horizontalAdvance(detailsCaption()) + 2;
        const int dh = metrics.height();
        return QRect(body.left() + body.width() - kMargin - dw, body.top() + body.height() - 2 - dh, dw, dh);
    }
    case TMsnArea::Text: {
        const int left = body.left() + 2 * kMargin + kIconSize;
        // Keeps the text clear of the details caption, at the cost of page height.
        const int bottomReserve = HasDetails() ? QFontMetrics(detailsFont()).height() + 2 : 0;
        return QRect(left, body.top() + kMargin, body.left() + body.width() - kMargin - left,
                     std::max(0, body.height() - 2 * kMargin - bottomReserve));
    }
    case TMsnArea::None: break;
    }
    return QRect();
}

void TMsnPaintBox::ResetPage()
{
    // The list must never be empty, because CurrentPage reads its last entry.
    m_pageStarts = {0};
    update();
}

TNoticePage TMsnPaintBox::CurrentPage() const
{
    return LayoutNoticePage(m_text, m_pageStarts.last(), font(), GetAreaRect(TMsnArea::Text).size());
}

bool TMsnPaintBox::NextPage()
{
    const TNoticePage page = CurrentPage();
    if (!page.More) return false;
    // Page lengths depend on wrapping, so earlier starts can't be computed backwards and are kept
    // instead: a first page of 120 characters turns {0} into {0, 120}.
    m_pageStarts.append(page.Start + page.Length);
    update();
    return true;
}

bool TMsnPaintBox::PriorPage()
{
    if (m_pageStarts.size() < 2) return false;
    m_pageStarts.removeLast();
    update();
    return true;
}

// Hides QWidget::window() within this class. The result is null when the parent is no TFmMSNMsg,
// hence the checks in the callers.
TFmMSNMsg* TMsnPaintBox::window() const { return qobject_cast<TFmMSNMsg*>(parentWidget()); }

bool TMsnPaintBox::sliding() const
{
    TFmMSNMsg* w = window();
    return w && w->IsScrolling();
}

bool TMsnPaintBox::BackShown() const { return !sliding() && m_pageStarts.size() > 1; }

// Once a page has been turned the arrow stays, even on the last page, where paintEvent draws it
// grey.
bool TMsnPaintBox::ForwardShown() const { return !sliding() && (m_pageStarts.size() > 1 || CurrentPage().More); }

void TMsnPaintBox::PaintBody(QPainter& painter)
{
    const QRect textRect = GetAreaRect(TMsnArea::Text);
    painter.setFont(font());
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font());
    int y = textRect.top();
    for (const QString& line : CurrentPage().Lines) {
        // The lines are already wrapped for this width and font; single-line drawing keeps them
        // from being broken again.
        painter.drawText(QRect(textRect.left(), y, textRect.width(), metrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
        y += metrics.lineSpacing();
    }
}

void TMsnPaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient back(0, 0, 0, height());
    back.setColorAt(0, kWindowTop);
    back.setColorAt(1, kWindowBottom);
    painter.fillRect(rect(), back);

    const QRect title = GetAreaRect(TMsnArea::Title);
    QLinearGradient bar(0, title.top(), 0, title.bottom());
    bar.setColorAt(0, kTitleTop);
    bar.setColorAt(1, kTitleBottom);
    painter.fillRect(title, bar);

    const QRect closeRect = GetAreaRect(TMsnArea::Close);
    style()->standardIcon(QStyle::SP_TitleBarCloseButton).paint(&painter, closeRect.adjusted(3, 3, -3, -3));
    const QRect backRect = GetAreaRect(TMsnArea::Back);
    auto triangle = [&](const QRect& r, bool pointsRight, const QColor& colour) {
        const int cy = r.center().y();
        // Half the height of the arrow: a 12-pixel area trimmed to 10 gives 5.
        const int half = std::max(2, r.width() / 2);
        QPolygon shape;
        if (pointsRight) shape << QPoint(r.left(), cy - half) << QPoint(r.right(), cy) << QPoint(r.left(), cy + half);
        else shape << QPoint(r.right(), cy - half) << QPoint(r.left(), cy) << QPoint(r.right(), cy + half);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPolygon(shape);
    };
    if (BackShown()) triangle(backRect.adjusted(1, 0, -1, 0), false, Qt::blue);
    if (ForwardShown())
        triangle(GetAreaRect(TMsnArea::Forward).adjusted(1, 0, -1, 0), true, CurrentPage().More ? Qt::blue : Qt::gray);

    painter.setFont(titleFont());
    // The triangles leave the painter without a pen, so it must be set again before text is drawn.
    painter.setPen(palette().color(QPalette::Window));
    // Ends a margin before the Back area whether or not the arrow shows, so the title doesn't
    // shift while paging.
    const QRect titleText(kMargin, 0, backRect.left() - 2 * kMargin, title.height());
    painter.drawText(titleText, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     QFontMetrics(titleFont()).elidedText(m_msg.Title, Qt::ElideRight, titleText.width()));

    NoticeIcon(m_msg.Kind).paint(&painter, GetAreaRect(TMsnArea::Icon));
    PaintBody(painter);

    if (HasDetails()) {
        painter.setFont(detailsFont());
        painter.setPen(Qt::blue);
        painter.drawText(GetAreaRect(TMsnArea::Details), Qt::AlignCenter, detailsCaption());
    }
    const QRect strip = GetAreaRect(TMsnArea::LinkStrip);
    if (!strip.isEmpty()) {
        QLinearGradient line(0, 0, width(), 0);
        line.setColorAt(0, kTitleTop);
        line.setColorAt(1, kTitleBottom);
        painter.fillRect(QRect(0, strip.top(), width(), 2), line);
        painter.setFont(linkFont());
        painter.setPen(Qt::blue);
        const QFontMetrics metrics(linkFont());
        for (int i = 0; i < LinkCount(); ++i) {
            // The top inset of 2 clears the dividing line just drawn.
            const QRect r = GetAreaRect(TMsnArea::Link, i).adjusted(2, 2, -2, 0);
            painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine,
                             metrics.elidedText(m_msg.Links[size_t(i)].Caption, Qt::ElideRight, r.width()));
        }
    }
}

void TMsnPaintBox::mousePressEvent(QMouseEvent* event)
{
    // The title bar is the window's caption: pressing there drags it.
    m_dragging = event->button() == Qt::LeftButton && GetAreaRect(TMsnArea::Title).contains(event->position().toPoint());
    // The grab point relative to the window: pointer at 500 and window at 400 give 100, so moving
    // the pointer to 530 puts the window at 430.
    if (m_dragging && window()) m_dragOffset = event->globalPosition().toPoint() - window()->pos();
}

void TMsnPaintBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Checking the held button too stops a drag whose release never arrived here.
    if (m_dragging && (event->buttons() & Qt::LeftButton) && window()) {
        window()->move(event->globalPosition().toPoint() - m_dragOffset);
        return;
    }
    // An absent area is an empty rectangle, which contains no point, so HasDetails needs no check.
    bool overLink = GetAreaRect(TMsnArea::Details).contains(p);
    for (int i = 0; i < LinkCount() && !overLink; ++i) overLink = GetAreaRect(TMsnArea::Link, i).contains(p);
    setCursor(overLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TMsnPaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    if (event->button() != Qt::LeftButton) return;
    // The point is in box coordinates, the same as GetAreaRect uses.
    if (TFmMSNMsg* w = window()) w->Click(event->position().toPoint());
}

// --- TGIFPaintBox -------------------------------------------------------------------

TGIFPaintBox::TGIFPaintBox(const TGIFMSG& msg, QSize size) : TMsnPaintBox(NoticeOfPicture(msg), size), m_gif(msg) {}
