#pragma once

// The relation diagram of an element: its source on the left, its companions
// stacked behind it, the elements made from it in a column on the right.
// TClueOp::BuildParts lays the diagram out as a list of parts; the
// trace-to-source page paints them and asks them what lies under the mouse.
//
// Rectangles here are (left, top, width, height) with right and bottom
// exclusive: a part from x 88 to x 308 is QRect(88, 55, 220, 264), and
// x + width is the right edge the layout computes.

#include <QLine>
#include <QList>
#include <QPoint>
#include <QRect>

#include "core/Interfaces.h"

class QColor;
class QPainter;

// One part of the diagram: a box or an arrow.
struct ICluePart : IUniqueObject {
    ZELVO_INTERFACE(IUniqueObject, "{F7D262C3-A8BE-4CBE-ABC4-DD8C3040807B}");
    virtual void Paint(QPainter* canvas, bool highlighted) = 0;
    virtual bool ContainsPoint(const QPoint& point) = 0;
    virtual bool Intersects(const QRect& rect) = 0;
    virtual QRect GetRect() = 0;
    // The element under the point; null for none.
    virtual ComPtr<IElement> ElementAt(const QPoint& point) = 0;
    // What lies under the point: 0 nothing, 1 a related element's box, 2 the
    // target's title band, else the inner part's code.
    virtual int HitCodeAt(const QPoint& point) = 0;
};

// A link between two elements (one generated from the other).
struct IClueLink : IInterface {
    ZELVO_INTERFACE(IInterface, "{19A7220E-5B21-41DA-8EA1-4C5E3F54B2EF}");
    virtual ComPtr<IInterface> GetSource() = 0;
    virtual ComPtr<IInterface> GetDest() = 0;
};

// An element that can show its relations, asked in this order by the layout.
struct IClueElement : IElement {
    ZELVO_INTERFACE(IElement, "{E53AB643-F47A-4630-BA86-BB24539BB73E}");
    // The companion elements; null counts as none.
    virtual ComPtr<IInterfaceList> GetCompanions(IProgressTaskCallback* progress) = 0;
    // The link to the element this one was generated from; null when none.
    virtual ComPtr<IClueLink> GetSourceLink() = 0;
    // Links (IClueLink) to the elements generated from this one.
    virtual ComPtr<IInterfaceList> GetLinkedDestinations(IProgressTaskCallback* progress) = 0;
    // Elements generated from this one without a link object.
    virtual ComPtr<IInterfaceList> GetDestinations(IProgressTaskCallback* progress) = 0;
};

// What a traced element may draw inside its own box, below the title band,
// in place of its description. The element answers it when it has one.
struct IClueInnerPart : IInterface {
    ZELVO_INTERFACE(IInterface, "{F7C00274-FBD4-4122-B12F-557FFEE8F561}");
    virtual void Paint(QPainter* canvas, const QRect& rect) = 0;
    virtual ComPtr<IElement> ElementAt(const QPoint& point) = 0;
    virtual int HitCodeAt(const QPoint& point) = 0;
};

// The base part: a fresh GUID and no drawing, no hits.
class TCluePart : public Implements<TInterfacedObject, ICluePart> {
public:
    ZELVO_CLASS(TCluePart)
    TCluePart();

    TGUID GetID() override { return m_id; }
    void Paint(QPainter*, bool) override {}
    bool ContainsPoint(const QPoint&) override { return false; }
    bool Intersects(const QRect& rect) override;
    QRect GetRect() override { return QRect(); }
    ComPtr<IElement> ElementAt(const QPoint&) override { return nullptr; }
    int HitCodeAt(const QPoint&) override { return 0; }

private:
    TGUID m_id;
};

// What the boxes share: an element shown in a rectangle under a title band.
class TClueBoxPart : public TCluePart {
public:
    TClueBoxPart(IElement* element, const QRect& rect);

    bool ContainsPoint(const QPoint& point) override { return m_rect.contains(point); }
    QRect GetRect() override { return m_rect; }
    // Callers test the point first.
    ComPtr<IElement> ElementAt(const QPoint&) override { return m_element; }
    int HitCodeAt(const QPoint& point) override { return m_rect.contains(point) ? 1 : 0; }

    // From the box top to the line under the caption; known once painted.
    int TitleHeight() const { return m_titleHeight; }

protected:
    // Frames the filled box and writes type caption, caption, the line and
    // the description; inner, when given, is painted instead of the
    // description.
    void PaintBox(QPainter* canvas, const QColor& fill, const QColor& captionColor, IClueInnerPart* inner);

    ComPtr<IElement> m_element;
    QRect m_rect;
    int m_titleHeight = 0;
};

class TCluePart_Target : public TClueBoxPart {
public:
    ZELVO_CLASS(TCluePart_Target)
    TCluePart_Target(IElement* element, IClueInnerPart* inner, const QRect& rect);

    void Paint(QPainter* canvas, bool highlighted) override;
    ComPtr<IElement> ElementAt(const QPoint& point) override;
    int HitCodeAt(const QPoint& point) override;

private:
    bool inTitleBand(const QPoint& point) const;
    ComPtr<IClueInnerPart> m_inner;
};

class TCluePart_Source : public TClueBoxPart {
public:
    ZELVO_CLASS(TCluePart_Source)
    using TClueBoxPart::TClueBoxPart;
    void Paint(QPainter* canvas, bool highlighted) override;
};

class TCluePart_Dest : public TClueBoxPart {
public:
    ZELVO_CLASS(TCluePart_Dest)
    using TClueBoxPart::TClueBoxPart;
    void Paint(QPainter* canvas, bool highlighted) override;
};

class TCluePart_Friend : public TClueBoxPart {
public:
    ZELVO_CLASS(TCluePart_Friend)
    using TClueBoxPart::TClueBoxPart;
    void Paint(QPainter* canvas, bool highlighted) override;
};

// An arrow in the canvas pen: straight when both ends lie level, else over,
// down and over again; a head of size 8 at the end.
class TCluePart_Arr : public TCluePart {
public:
    ZELVO_CLASS(TCluePart_Arr)
    TCluePart_Arr(const QPoint& start, const QPoint& end);

    void Paint(QPainter* canvas, bool highlighted) override;
    // The segments of the arrow, then the two barbs of its head (none when
    // the last segment has no length).
    QList<QLine> Lines() const;
    QPoint Start() const { return m_start; }
    QPoint End() const { return m_end; }

private:
    QPoint m_start;
    QPoint m_end;
};

class TClueOp {
public:
    // Lays out the diagram of element at the given unit (the page uses 110):
    // parts gets the companions, the target, the source arrow and source,
    // each linked destination's arrow and box, then the direct destinations;
    // size is (0, 0, width, height) of the whole diagram.
    static void BuildParts(IClueElement* element, ComPtr<IInterfaceList>& parts, QRect& size, int unit,
                           IProgressTaskCallback* progress);
};
