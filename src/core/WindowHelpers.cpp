/*
 * Places and sizes windows, steers the keyboard focus, swaps a container's child widgets and feeds
 * an edit box's completion list. The functions keep no state of their own between calls. What must
 * outlast a call lives in helper objects that are children of the widget they watch (the place
 * keeper, the arrow key filter) and go when it goes. TFocusKeeper works by scope instead: its
 * constructor notes the window and its focus control, its destructor brings both back.
 * SetAutoComplete drains a TEnumString into one list before it builds the completer.
 */
#include "core/WindowHelpers.h"

#include <optional>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPolygon>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStringListModel>
#include <QTabWidget>

namespace {

bool canFocus(const QWidget* w)
{
    return w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

// The tab widget whose page this widget is, if any (a page sits in the tab
// widget's stack).
QTabWidget* tabWidgetOfPage(QWidget* page)
{
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    if (!stack) return nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
    // A stack can sit in a tab widget without the widget being one of its pages, so indexOf has
    // the last word.
    return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

// Opens the completion list with the arrow keys.
class ArrowKeysOpenList : public QObject {
public:
    ArrowKeysOpenList(QLineEdit* edit, QCompleter* completer) : QObject(edit), m_completer(completer) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Down || key == Qt::Key_Up) && !m_completer->popup()->isVisible()) {
                // The cast holds because the filter is installed on a QLineEdit only. The prefix
                // is set from the present text first, so the list that opens matches what the box
                // shows now. Once the list is visible the arrow keys pass through.
                m_completer->setCompletionPrefix(static_cast<QLineEdit*>(watched)->text());
                m_completer->complete();
                return true;
            }
        }
        return false;
    }

private:
    QCompleter* m_completer;
};

// Asks for the whole content; shrinks to a short strip that scrolls.
class TFittingScrollArea : public QScrollArea {
public:
    TFittingScrollArea(QWidget* parent, int minHeight) : QScrollArea(parent), m_minHeight(minHeight)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // With this as the context object the connection ends with the scroll area, though the
        // application object that sends the signal lives on.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && widget() && widget()->isAncestorOf(now)) ensureWidgetVisible(now, 8, 8);
        });
    }
    QSize sizeHint() const override
    {
        // QScrollArea caps its own hint at a size taken from the font, so the content's hint is
        // handed out directly.
        if (!widget()) return QScrollArea::sizeHint();
        return widget()->sizeHint().expandedTo(widget()->minimumSizeHint());
    }
    QSize minimumSizeHint() const override
    {
        if (!widget()) return QScrollArea::minimumSizeHint();
        const QSize content = widget()->minimumSizeHint();
        // There is no horizontal scroll bar, so the width of the vertical one is added or it would
        // cover content. Content of at least 400 × 900 with a bar of 17 and minHeight 200 gives
        // 417 × 200; content only 120 high gives 120.
        const int bar = verticalScrollBar()->sizeHint().width();
        return QSize(content.width() + bar, std::min(content.height(), m_minHeight));
    }

private:
    int m_minHeight;
};

// What the window manager adds around a window: known once it was shown,
// a title bar and thin borders before.
QSize frameExtent(const QWidget* window)
{
    const QSize known = window->frameGeometry().size() - window->geometry().size();
    return window->testAttribute(Qt::WA_WState_Created) && known.height() > 0 ? known : QSize(16, 48);
}

}  // namespace

QRect ClampToArea(const QRect& wanted, const QRect& area)
{
    // Shrinking comes first: once the size fits, moving one edge in cannot push the opposite one
    // out. In an area of 1920 × 1080 at 0,0 a wanted 400 × 300 at 1800,-20 ends at 1520,0.
    QRect r(wanted.topLeft(), wanted.size().boundedTo(area.size()));
    if (r.right() > area.right()) r.moveRight(area.right());
    if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
    if (r.left() < area.left()) r.moveLeft(area.left());
    if (r.top() < area.top()) r.moveTop(area.top());
    return r;
}

void FitWindowToScreen(QWidget* window, QSize wanted)
{
    if (!window) return;
    if (!wanted.isValid()) wanted = window->sizeHint();
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QSize room = screen->availableGeometry().size() - frameExtent(window);
    const QSize minimum = window->minimumSizeHint().boundedTo(room);
    // A resize never goes below the window's set minimum, so a minimum larger than the room is
    // lowered before it.
    if (window->minimumWidth() > room.width() || window->minimumHeight() > room.height())
        window->setMinimumSize(window->minimumSize().boundedTo(room));
    // The room is applied last and so wins. With a room of 1350 × 680, a wanted 1400 × 600 and a
    // minimum hint of 900 × 700, the minimum becomes 900 × 680 and the window 1350 × 680.
    window->resize(wanted.expandedTo(minimum).boundedTo(room));
}

void FitMachineNumber(QLineEdit* box)
{
    if (!box) return;
    // Wide capitals stand for the letters a number may hold; the margins
    // are the box's frame and text margins.
    const int text = box->fontMetrics().horizontalAdvance(QStringLiteral("WMW0M8W9M0W1M2W3M"));
    const QMargins m = box->textMargins();
    box->setMinimumWidth(text + m.left() + m.right() + 16);
}

QWidget* NewFittingScrollArea(QWidget* content, QWidget* parent, int minHeight)
{
    auto* area = new TFittingScrollArea(parent, minHeight);
    // setWidget makes the scroll area the content's parent and owner.
    area->setWidget(content);
    return area;
}

// Climbs through the parents until a tab page or a widget without a parent is reached, then tests
// each control again on the way back, since showing the page may have made it focusable. One that
// still cannot take the focus is left without it.
void FocusWinControl(QWidget* control)
{
    if (!control) return;
    if (!canFocus(control)) {
        if (QWidget* parent = control->parentWidget()) {
            if (QTabWidget* tabs = tabWidgetOfPage(parent))
                tabs->setCurrentWidget(parent);
            else
                FocusWinControl(parent);
        }
    }
    if (canFocus(control)) control->setFocus(Qt::OtherFocusReason);
}

namespace {
class TPlaceKeeper : public QObject {
public:
    explicit TPlaceKeeper(QWidget* window) : QObject(window), m_window(window) { window->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Spontaneous events come from the window system, as on minimising; only the program's own
        // hide and show count. At the first show no place is noted yet, so the window stays where
        // it was put.
        if (watched != m_window || event->spontaneous()) return false;
        if (event->type() == QEvent::Hide) m_place = m_window->pos();
        else if (event->type() == QEvent::Show && m_place) m_window->move(*m_place);
        return false;
    }

private:
    QWidget* m_window;
    std::optional<QPoint> m_place;
};
}  // namespace

void KeepPlaceBetweenShows(QWidget* window)
{
    if (!window) return;
    // One keeper per window, however often this is called.
    for (QObject* child : window->children())
        if (dynamic_cast<TPlaceKeeper*>(child)) return;
    new TPlaceKeeper(window);
}

// m_focus is read from m_window, so m_window must stay declared first. Both are QPointers and turn
// null if the dialog's work destroys the widget.
TFocusKeeper::TFocusKeeper(QWidget* control)
    : m_window(control ? control->window() : nullptr), m_focus(m_window ? m_window->focusWidget() : nullptr)
{
}

TFocusKeeper::~TFocusKeeper()
{
    if (!m_window || !m_window->isVisible()) return;
    if (m_focus && m_focus->isVisible() && m_focus->isEnabled() && m_window->focusWidget() != m_focus)
        m_focus->setFocus(Qt::OtherFocusReason);
    if (m_window->isActiveWindow()) return;
    m_window->activateWindow();
    // activateWindow only asks the window system; this sets Qt's own active window without waiting
    // for the answer.
    QApplication::setActiveWindow(m_window);
}

void DrawWaveLine(QPainter& painter, const QColor& color, const QRect& rect)
{
    const int h = rect.height();
    if (h <= 0) return;
    const int n = rect.width() / h;
    // The rectangle's bottom edge, not its last pixel row.
    const int bottom = rect.top() + h;
    QPolygon points;
    // A rectangle 30 wide and 4 high at 0,10 gives 7 points: 0,10, then 4,14, then 8,10, up to
    // 24,10. The remainder of the width stays blank.
    for (int i = 0; i < n; ++i) points << QPoint(rect.left() + h * i, i % 2 ? bottom : rect.top());
    const QPen saved = painter.pen();
    QPen pen = saved;
    pen.setColor(color);
    painter.setPen(pen);
    painter.drawPolyline(points);
    painter.setPen(saved);
}

void SetSoleChildControl(QWidget* container, QWidget* control)
{
    if (!container) return;
    bool present = false;
    // A copy, because setParent below changes the container's own list during the loop.
    const QObjectList children = container->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* child = qobject_cast<QWidget*>(*it);
        // Dialogs owned by the container are children too, but windows of their own, and stay.
        if (!child || child->isWindow()) continue;
        if (child == control) {
            present = true;
            continue;
        }
        if (container->layout()) container->layout()->removeWidget(child);
        child->hide();
        child->setParent(nullptr);
    }
    if (control && !present) {
        control->setParent(container);
        if (container->layout()) container->layout()->addWidget(control);
        // setParent leaves a widget hidden, so it has to be shown again.
        control->show();
    }
}

TEnumString::TEnumString(const QStringList& strings, int position) : m_strings(strings), m_position(position) {}

// With 5 strings and a count of 3 the first call hands out 3 and S_OK, the second 2 and S_FALSE.
HRESULT TEnumString::Next(quint32 count, QStringList& items, quint32* fetched)
{
    items.clear();
    while (quint32(items.size()) < count && m_position < m_strings.size()) items.append(m_strings[m_position++]);
    if (fetched) *fetched = quint32(items.size());
    return quint32(items.size()) == count ? S_OK : S_FALSE;
}

HRESULT TEnumString::Skip(quint32 count)
{
    // Added in 64 bits, so a huge count cannot overflow; it ends at the last position with
    // S_FALSE.
    if (qint64(m_position) + count <= m_strings.size()) {
        m_position += int(count);
        return S_OK;
    }
    m_position = int(m_strings.size());
    return S_FALSE;
}

HRESULT TEnumString::Reset()
{
    m_position = 0;
    return S_OK;
}

HRESULT TEnumString::Clone(ComPtr<IEnumString>& out)
{
    // The copy starts at the present position and moves on independently.
    out = new TEnumString(m_strings, m_position);
    return out ? S_OK : E_UNEXPECTED;
}

int SetAutoComplete(QLineEdit* edit, const QStringList& strings, int options)
{
    if (!edit) return 0;
    // The completion reads its strings through the enumerator, as the
    // system's auto-complete object does.
    ComPtr<IEnumString> source(new TEnumString(strings));
    QStringList all;
    QStringList batch;
    source->Reset();
    while (source->Next(64, batch, nullptr) == S_OK) all += batch;
    // The last batch comes with S_FALSE and so misses the loop: 130 strings arrive as 64, 64 and
    // these 2. For 128 it is empty.
    all += batch;

    auto* completer = new QCompleter(new QStringListModel(all, edit), edit);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Inline only when appending is asked for alone; both options together, or neither, give the
    // list.
    completer->setCompletionMode((options & ACO_AUTOAPPEND) && !(options & ACO_AUTOSUGGEST)
                                     ? QCompleter::InlineCompletion
                                     : QCompleter::PopupCompletion);
    if (QCompleter* old = edit->completer()) old->deleteLater();
    edit->setCompleter(completer);
    if (options & ACO_UPDOWNKEYDROPSLIST) edit->installEventFilter(new ArrowKeysOpenList(edit, completer));
    return S_OK;
}
