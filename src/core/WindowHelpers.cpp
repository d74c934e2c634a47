#include "core/WindowHelpers.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPolygon>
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

}  // namespace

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

void DrawWaveLine(QPainter& painter, const QColor& color, const QRect& rect)
{
    const int h = rect.height();
    if (h <= 0) return;
    const int n = rect.width() / h;
    // The rectangle's bottom edge, not its last pixel row.
    const int bottom = rect.top() + h;
    QPolygon points;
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
    const QObjectList children = container->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* child = qobject_cast<QWidget*>(*it);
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
        control->show();
    }
}

TEnumString::TEnumString(const QStringList& strings, int position) : m_strings(strings), m_position(position) {}

HRESULT TEnumString::Next(quint32 count, QStringList& items, quint32* fetched)
{
    items.clear();
    while (quint32(items.size()) < count && m_position < m_strings.size()) items.append(m_strings[m_position++]);
    if (fetched) *fetched = quint32(items.size());
    return quint32(items.size()) == count ? S_OK : S_FALSE;
}

HRESULT TEnumString::Skip(quint32 count)
{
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
    all += batch;

    auto* completer = new QCompleter(new QStringListModel(all, edit), edit);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode((options & ACO_AUTOAPPEND) && !(options & ACO_AUTOSUGGEST)
                                     ? QCompleter::InlineCompletion
                                     : QCompleter::PopupCompletion);
    if (QCompleter* old = edit->completer()) old->deleteLater();
    edit->setCompleter(completer);
    if (options & ACO_UPDOWNKEYDROPSLIST) edit->installEventFilter(new ArrowKeysOpenList(edit, completer));
    return S_OK;
}
