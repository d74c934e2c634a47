#pragma once

// A strip of small page pictures beside the preview: it follows the current
// page, marks the part of the page in view (drag the marker to move it, its
// corner to zoom to a part), and lets the user reorder, delete and print
// pages.

#include <functional>

#include <QListWidget>
#include <QPointer>

#include "printing/MetafileList.h"
#include "printing/PaperPreview.h"
#include "printing/Preview.h"

enum TThumbnailGrayscale { tgsPreview, tgsNever, tgsAlways };

class TThumbnailPreview : public QListWidget {
public:
    explicit TThumbnailPreview(QWidget* parent = nullptr);
    ~TThumbnailPreview() override;

    TPrintPreview* PrintPreview() const { return m_preview; }
    void SetPrintPreview(TPrintPreview* preview);
    int Zoom() const { return m_zoom; }
    void SetZoom(int zoom);
    int SpacingHorizontal = 8;
    int SpacingVertical = 8;
    QColor MarkerColor = Qt::blue;
    TThumbnailGrayscale Grayscale = tgsPreview;
    bool AllowReorder() const { return m_allowReorder; }
    void SetAllowReorder(bool allow);
    TPaperPreviewOptions& PaperView() { return m_paperView; }

    void DeleteSelected();
    void PrintSelected();
    TIntegerList SelectedPages() const;
    // The thumbnail's box (frame included) and the marker of the part in
    // view on the current page's item, in viewport pixels.
    QSize BoxSize() const;
    QRect PaperRectOf(int pageNo) const;
    QRect MarkerRect() const;

    std::function<void(int page)> OnPageClick, OnPageDblClick, OnPageSelect, OnPageUnselect;

    // Called by the preview.
    void Rebuild();
    void UpdatePages(int first, int last);
    void CurrentPageChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class TThumbnailDelegate;
    void paintItem(QPainter& painter, const QRect& itemRect, int pageNo, bool current);
    void selectionChangedTo();
    int pageAt(const QPoint& pos) const;

    QPointer<TPrintPreview> m_preview;
    int m_zoom = 10;
    bool m_allowReorder = false;
    TPaperPreviewOptions m_paperView;
    bool m_rebuilding = false;
    int m_selectedPage = 0;
    enum { dmNone, dmMove, dmResize } m_dragMode = dmNone;
    QPoint m_lastMouse;
    QRect m_resizeRect;
};
