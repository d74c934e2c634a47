#pragma once

// A paint device that records what is painted on it instead of drawing:
// texts (with the clip in force), filled rectangles, lines and polylines,
// each with its colour. Painting code is checked by what it asked for.

#include <QFont>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QPolygon>
#include <QRegion>
#include <QTextItem>

namespace painttest {

class TRecordingPaintEngine : public QPaintEngine {
public:
    struct Text {
        QString text;
        QPointF pos;
        QRect clip;  // null when no clip was set
        QColor color;
    };
    struct Fill {
        QRect rect;
        QColor color;
    };
    struct Line {
        QLine line;
        QColor color;
        int width = 0;
    };
    struct Polyline {
        QPolygon points;
        QColor color;
    };

    TRecordingPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}

    void updateState(const QPaintEngineState& state) override
    {
        const DirtyFlags dirty = state.state();
        if (dirty & DirtyPen) m_pen = state.pen();
        if (dirty & DirtyBrush) m_brush = state.brush();
        if (dirty & DirtyClipEnabled) m_clipOn = state.isClipEnabled();
        if (dirty & DirtyClipRegion) {
            m_clip = state.clipRegion().boundingRect();
            m_clipOn = state.clipOperation() != Qt::NoClip;
        }
        if (dirty & DirtyClipPath) {
            m_clip = state.clipPath().boundingRect().toAlignedRect();
            m_clipOn = state.clipOperation() != Qt::NoClip;
        }
    }

    void drawRects(const QRect* rects, int count) override
    {
        if (m_brush.style() == Qt::NoBrush) return;
        for (int i = 0; i < count; ++i) fills << Fill{rects[i], m_brush.color()};
    }
    void drawRects(const QRectF* rects, int count) override
    {
        if (m_brush.style() == Qt::NoBrush) return;
        for (int i = 0; i < count; ++i) fills << Fill{rects[i].toAlignedRect(), m_brush.color()};
    }
    void drawLines(const QLine* items, int count) override
    {
        for (int i = 0; i < count; ++i) lines << Line{items[i], m_pen.color(), m_pen.width()};
    }
    void drawLines(const QLineF* items, int count) override
    {
        for (int i = 0; i < count; ++i) lines << Line{items[i].toLine(), m_pen.color(), m_pen.width()};
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        if (mode != PolylineMode) return;
        QPolygon p;
        for (int i = 0; i < count; ++i) p << points[i];
        polylines << Polyline{p, m_pen.color()};
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        if (mode != PolylineMode) return;
        QPolygon p;
        for (int i = 0; i < count; ++i) p << points[i].toPoint();
        polylines << Polyline{p, m_pen.color()};
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        texts << Text{item.text(), p, m_clipOn ? m_clip : QRect(), m_pen.color()};
    }

    QList<Text> texts;
    QList<Fill> fills;
    QList<Line> lines;
    QList<Polyline> polylines;

private:
    QPen m_pen;
    QBrush m_brush;
    QRect m_clip;
    bool m_clipOn = false;
};

class TRecordingDevice : public QPaintDevice {
public:
    explicit TRecordingDevice(int width = 400, int height = 100) : m_width(width), m_height(height) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    TRecordingPaintEngine& record() { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_width;
        case PdmHeight: return m_height;
        case PdmWidthMM: return m_width * 254 / 960;
        case PdmHeightMM: return m_height * 254 / 960;
        case PdmNumColors: return 0x7FFFFFFF;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    int m_width;
    int m_height;
    mutable TRecordingPaintEngine m_engine;
};

}  // namespace painttest
