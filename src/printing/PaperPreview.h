#pragma once

// The sheet the preview shows a page on: paper with a border and a shadow,
// and the look of that sheet as the preview and the thumbnails set it.

#include <functional>

#include <QColor>
#include <QCursor>
#include <QPixmap>
#include <QWidget>

class QMenu;

struct TPaperPreviewOptions {
    QColor PaperColor = Qt::white;
    QColor BorderColor = Qt::black;
    int BorderWidth = 1;
    QColor ShadowColor = QColor(0xA0, 0xA0, 0xA0);
    int ShadowWidth = 3;
    Qt::CursorShape Cursor = Qt::ArrowCursor;
    Qt::CursorShape DragCursor = Qt::OpenHandCursor;
    Qt::CursorShape GrabCursor = Qt::ClosedHandCursor;
    QString Hint;
    QMenu* PopupMenu = nullptr;
};

class TPaperPreview : public QWidget {
public:
    explicit TPaperPreview(QWidget* parent = nullptr);

    void ApplyOptions(const TPaperPreviewOptions& options);
    // The paper area, in pixels; the control adds its frame.
    QSize PaperSize() const;
    void SetPaperSize(const QSize& size);
    QRect PaperRect() const { return QRect(m_border, m_border, PaperSize().width(), PaperSize().height()); }
    int FrameWidth() const { return 2 * m_border + m_shadow; }
    // The page changed: the cached page is painted again.
    void InvalidatePage();

    // Paints the page into the paper area of a cached picture.
    std::function<void(QPainter& canvas, const QRect& paperRect)> OnPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor m_paperColor = Qt::white;
    QColor m_borderColor = Qt::black;
    QColor m_shadowColor = Qt::gray;
    int m_border = 1;
    int m_shadow = 3;
    QPixmap m_pageCache;
    bool m_pageValid = false;
};
