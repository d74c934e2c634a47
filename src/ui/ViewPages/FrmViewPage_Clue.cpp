/*
 * Shows an element's relation diagram in a scroll area and turns mouse actions on its parts into
 * navigation. The page's ShowData passes the element to the image widget, which has TClueOp build
 * the parts and sizes itself to their bounds. Painting and hit testing share that one list, walked
 * in opposite directions. A left-button release goes through OnOpen back to the page, which
 * decides what to show.
 */
#include "ui/ViewPages/FrmViewPage_Clue.h"

#include <QApplication>
#include <QClipboard>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

namespace {

// The distance unit of the diagram's layout.
constexpr int kClueUnit = 110;

}  // namespace

TWorkFlowImage::TWorkFlowImage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WorkFlowImage"));
    // Without tracking, move events would arrive only while a button is held, and the highlight
    // could not follow the mouse.
    setMouseTracking(true);
    setAutoFillBackground(true);
}

void TWorkFlowImage::ShowDiagram(IClueElement* element, IProgressTaskCallback* progress)
{
    Clear();
    ComPtr<IInterfaceList> parts;
    QRect bounds;
    TClueOp::BuildParts(element, parts, bounds, kClueUnit, progress);
    m_parts = parts;
    m_bounds = bounds;
    // right() and bottom() are the last pixels inside the rectangle, so a part area from 0 with
    // width 300 has right() 299 and needs a width of 300. A null rectangle gives 0, which is
    // raised to 1.
    resize(qMax(1, bounds.right() + 1), qMax(1, bounds.bottom() + 1));
    update();
}

void TWorkFlowImage::Clear()
{
    m_hovered = nullptr;
    m_parts = nullptr;
    m_bounds = QRect();
    unsetCursor();
    update();
}

// Runs backwards through the order paintParts uses, so the mouse hits the part that is seen. With
// no diagram PartCount is 0 and m_parts is not touched.
ComPtr<ICluePart> TWorkFlowImage::PartAt(const QPoint& point) const
{
    // The topmost part: the last painted.
    for (int i = PartCount() - 1; i >= 0; --i)
        if (ComPtr<ICluePart> part = query<ICluePart>(m_parts->Get(i)); part && part->ContainsPoint(point))
            return part;
    return nullptr;
}

void TWorkFlowImage::paintParts(QPainter& painter)
{
    const TGUID hovered = m_hovered ? m_hovered->GetID() : TGUID();
    // The highlight goes by ID. m_hovered is tested first so that, with nothing hovered, a part
    // with an empty ID is not highlighted.
    for (int i = 0; i < PartCount(); ++i)
        if (ComPtr<ICluePart> part = query<ICluePart>(m_parts->Get(i)))
            part->Paint(&painter, m_hovered && part->GetID() == hovered);
}

void TWorkFlowImage::paintEvent(QPaintEvent*)
{
    // Every part in list order, so a part drawn over another stays on top
    // whichever of them is highlighted.
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    paintParts(painter);
}

QImage TWorkFlowImage::Picture()
{
    QImage image(size(), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    QPainter painter(&image);
    paintParts(painter);
    return image;
}

void TWorkFlowImage::setHovered(const ComPtr<ICluePart>& part)
{
    const bool same = (!part && !m_hovered) || (part && m_hovered && part->GetID() == m_hovered->GetID());
    if (same) return;
    // Both rectangles are repainted, the old part to lose its highlight and the new one to gain
    // it. Moves within one part return above without a repaint.
    QRect dirty;
    if (m_hovered) dirty |= m_hovered->GetRect();
    if (part) dirty |= part->GetRect();
    m_hovered = part;
    update(dirty.adjusted(-2, -2, 2, 2));
}

void TWorkFlowImage::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    ComPtr<ICluePart> part = PartAt(point);
    const int code = part ? part->HitCodeAt(point) : 0;
    if (code == 2 || code == 3) setCursor(Qt::PointingHandCursor);
    else unsetCursor();
    setHovered(part);
}

// No move events arrive once the mouse is outside, so the highlight has to be dropped here.
void TWorkFlowImage::leaveEvent(QEvent*) { setHovered(nullptr); }

void TWorkFlowImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const QPoint point = event->position().toPoint();
    ComPtr<ICluePart> part = PartAt(point);
    if (!part) return;
    const int code = part->HitCodeAt(point);
    // The local pointers keep the part and the element alive while OnOpen runs, even if the
    // handler replaces the diagram.
    ComPtr<IElement> element = part->ElementAt(point);
    if ((code == 1 || code == 2) && element && OnOpen) OnOpen(code, element.get());
}

TFrmViewPage_Clue::TFrmViewPage_Clue(QWidget* owner, IViewWindow* window) : TFrmViewPage(owner, window)
{
    PlClue = new QScrollArea(this);
    PlClue->setObjectName(QStringLiteral("PlClue"));
    PlClue->setFrameShape(QFrame::NoFrame);
    PlClue->setFocusPolicy(Qt::StrongFocus);
    WorkFlowImage = new TWorkFlowImage(PlClue);
    // The scroll area takes ownership but does not resize its widget by default, so the size set
    // in ShowDiagram decides when scroll bars appear.
    PlClue->setWidget(WorkFlowImage);
    layout()->addWidget(PlClue);
    WorkFlowImage->OnOpen = [this](int code, IElement* element) { open(code, element); };
}

QWidget* TFrmViewPage_Clue::MainControl() const { return PlClue; }

void TFrmViewPage_Clue::Clear() { WorkFlowImage->Clear(); }

int TFrmViewPage_Clue::ShowData(const Variant& data)
{
    ComPtr<IClueElement> element = data.type() == VarType::Unknown ? query<IClueElement>(data.toInterface()) : nullptr;
    if (!element) return 0;
    WorkFlowImage->ShowDiagram(element.get(), ViewWindow() ? ViewWindow()->GetProgressCallback().get() : nullptr);
    return 0;
}

QList<TGUID> TFrmViewPage_Clue::Commands() const { return {cmdCopy, cmdSynchronize}; }

int TFrmViewPage_Clue::ExecuteCommand(const TGUID& cmd)
{
    if (cmd == cmdCopy) QApplication::clipboard()->setImage(WorkFlowImage->Picture());
    else if (cmd == cmdSynchronize) WorkFlowImage->update();
    return 0;
}

// Code 2 shows the element itself. Otherwise the book supplies the object to show, and nothing
// happens if the window has no book or the element is no IClueElement.
void TFrmViewPage_Clue::open(int code, IElement* element)
{
    if (code == 2) {
        ShowElement(element);
        return;
    }
    // A related element: its own diagram, from the book's trace service.
    ComPtr<IAccountBookWindow> window = query<IAccountBookWindow>(ViewWindow());
    ComPtr<ISqlAccountBookElement> book = window ? window->GetAccountBook() : nullptr;
    if (book && Supports<IClueElement>(element))
        if (ComPtr<IInterface> diagram = book->GetNilObject(element)) ShowElement(diagram.get());
}
