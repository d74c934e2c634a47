#include "printing/PaperPreview.h"

#include <QPainter>
#include <QPaintEvent>

TPaperPreview::TPaperPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PaperPreview"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(100, 150);
}

void TPaperPreview::ApplyOptions(const TPaperPreviewOptions& options)
{
    // The paper keeps its size when the frame changes.
    const QSize paper = PaperSize();
    m_paperColor = options.PaperColor;
    m_borderColor = options.BorderColor;
    m_shadowColor = options.ShadowColor;
    m_border = std::max(0, options.BorderWidth);
    m_shadow = std::max(0, options.ShadowWidth);
    setToolTip(options.Hint);
    SetPaperSize(paper);
    InvalidatePage();
}

QSize TPaperPreview::PaperSize() const
{
    return QSize(std::max(0, width() - FrameWidth()), std::max(0, height() - FrameWidth()));
}

void TPaperPreview::SetPaperSize(const QSize& size)
{
    resize(size.width() + FrameWidth(), size.height() + FrameWidth());
}

void TPaperPreview::InvalidatePage()
{
    m_pageValid = false;
    update();
}

void TPaperPreview::resizeEvent(QResizeEvent*)
{
    m_pageValid = false;
}

void TPaperPreview::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect paper = PaperRect();
    // The page is drawn once per size and change and then only copied, so
    // scrolling repaints only what comes into view.
    if (!m_pageValid) {
        const qreal ratio = devicePixelRatioF();
        m_pageCache = QPixmap(paper.size() * ratio);
        m_pageCache.setDevicePixelRatio(ratio);
        m_pageCache.fill(m_paperColor);
        if (OnPaint && !paper.isEmpty()) {
            QPainter pc(&m_pageCache);
            // No antialiasing of lines: the table's hairlines would fade
            // to grey at small zooms.
            pc.setRenderHint(QPainter::TextAntialiasing);
            OnPaint(pc, QRect(QPoint(0, 0), paper.size()));
        }
        m_pageValid = true;
    }
    const QRect clip = event->rect();
    // The corners beside the shadow show what lies behind the sheet.
    p.fillRect(clip, palette().color(backgroundRole()));
    p.drawPixmap(paper.topLeft(), m_pageCache);
    if (m_shadow > 0) {
        p.fillRect(QRect(paper.right() + 1 + m_border, m_shadow, m_shadow, height() - m_shadow), m_shadowColor);
        p.fillRect(QRect(m_shadow, paper.bottom() + 1 + m_border, width() - m_shadow, m_shadow), m_shadowColor);
    }
    if (m_border > 0) {
        QPen pen(m_borderColor, m_border);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const qreal half = m_border / 2.0;
        p.drawRect(QRectF(half, half, paper.width() + m_border, paper.height() + m_border));
    }
}
