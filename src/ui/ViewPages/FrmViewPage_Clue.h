#pragma once

// Page kind 7: the trace-to-source page. The relation diagram of an element
// (its source, companions and the elements made from it) drawn as boxes and
// arrows; the part under the mouse is highlighted, a click on a title line
// opens the element, a click on a related box traces that one instead.

#include <QWidget>

#include "app/RelationDiagram.h"
#include "ui/ViewPages/FrmViewPage.h"

class QScrollArea;

// The picture of the diagram: paints its parts in list order (later parts
// over earlier ones), the hovered one highlighted.
class TWorkFlowImage : public QWidget {
    Q_OBJECT
public:
    explicit TWorkFlowImage(QWidget* parent);

    // Lays out element's diagram (unit 110) and shows it.
    void ShowDiagram(IClueElement* element, IProgressTaskCallback* progress);
    void Clear();
    int PartCount() const { return m_parts ? m_parts->Count() : 0; }
    ComPtr<ICluePart> PartAt(const QPoint& point) const;
    ComPtr<ICluePart> Hovered() const { return m_hovered; }
    // The whole diagram as a picture.
    QImage Picture();

    // What a left-button release over a part asks for: code 1 traces the
    // element, code 2 opens it.
    std::function<void(int code, IElement* element)> OnOpen;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(const ComPtr<ICluePart>& part);
    void paintParts(QPainter& painter);

    ComPtr<IInterfaceList> m_parts;
    ComPtr<ICluePart> m_hovered;
    QRect m_bounds;
};

class TFrmViewPage_Clue : public TFrmViewPage {
    Q_OBJECT
public:
    TFrmViewPage_Clue(QWidget* owner, IViewWindow* window);

    QWidget* MainControl() const override;
    void Clear() override;
    int ShowData(const Variant& data) override;
    QList<TGUID> Commands() const override;
    int ExecuteCommand(const TGUID& cmd) override;

    QScrollArea* PlClue;
    TWorkFlowImage* WorkFlowImage;

private:
    void open(int code, IElement* element);
};
