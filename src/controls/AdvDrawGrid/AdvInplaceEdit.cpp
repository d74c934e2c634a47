/*
 * Edits the current cell of a grid in place, as a line edit whose look, keys and mouse actions
 * branch on the cell's edit style. UpdateContents must run whenever the editor moves to another
 * cell: it reads style, text and caption from the grid and marks the pick list as stale. From then
 * on every write goes to whatever cell the grid reports as current, either as text, as an element,
 * or as a run of elements down the column. The pick list is filled on demand and reports a mouse
 * release through a signal, which ends in CloseUp; accepted lines pass from there to writeChoice.
 */
#include "controls/AdvDrawGrid/AdvInplaceEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>

#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "core/InterfaceList.h"
#include "core/Variant.h"
#include "core/WindowHelpers.h"

// True means the grid has used up the key; on false keyPressEvent lets the line edit have it.
bool handleEditorKey(TAdvDrawGrid* g, QKeyEvent* e);

namespace {

// The text read as a Boolean: nothing when it is none.
std::optional<bool> textAsBool(const QString& text)
{
    // Numbers count as well as words: "-1" and "2.5" read as true, "0" as false. Empty text fails
    // the number conversion and so gives nothing, which paintEvent shows as a third state.
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) return std::nullopt;
    return v != 0;
}

}  // namespace

QStringList textLines(const QString& text)
{
    // Splitting at LF leaves the CR of a CR LF break on the line, so it is cut off afterwards:
    // "a\r\nb\r\n" becomes "a", "b" and an empty last entry, which is dropped. Empty text splits
    // into one empty entry and therefore gives no lines. One trailing entry at most goes, so
    // "a\n\n" keeps an empty second line.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // the break after the last line
    return lines;
}

// ---------------------------------------------------------------------------

TAdvPopupListbox::TAdvPopupListbox(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("pickList"));
    // The list is a window of its own that must not take the focus: the editor closes it without a
    // choice in focusOutEvent, so a list that took the focus would close itself.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setUniformItemSizes(true);
    Clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

void TAdvPopupListbox::SearchKey(const QString& text)
{
    // The pause counts from the last key, not the first, since the time is renewed on each call.
    // Typing "b" and then "e" one second later searches for "be"; three seconds later it searches
    // for "e" alone.
    const qint64 now = Clock();
    if (now - m_searchTime > kSearchPause) m_searchText.clear();
    m_searchTime = now;
    // At the limit further keys are ignored but still renew the time. When no line matches, the
    // current row stays where it was and the typed text is kept.
    if (m_searchText.size() < kSearchMax) m_searchText += text;
    for (int i = 0; i < count(); ++i)
        if (item(i)->text().startsWith(m_searchText, Qt::CaseInsensitive)) {
            setCurrentRow(i);
            return;
        }
}

void TAdvPopupListbox::keyPressEvent(QKeyEvent* event)
{
    // Both keys start a new search, but Backspace ends here while Escape goes on to the base
    // class, its text not being printable.
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Escape) {
        m_searchText.clear();
        if (event->key() == Qt::Key_Backspace) return;
    }
    const QString t = event->text();
    if (!t.isEmpty() && t.at(0).isPrint()) {
        SearchKey(t);
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TAdvPopupListbox::mouseReleaseEvent(QMouseEvent* event)
{
    // The line under the mouse has to be current before the signal goes out, because CloseUp takes
    // its choice from currentRow. A release outside the list or with another button sends false
    // and closes the list without writing.
    const QPoint p = event->position().toPoint();
    if (QListWidgetItem* it = itemAt(p)) setCurrentItem(it);
    QListWidget::mouseReleaseEvent(event);
    Q_EMIT released(event->button() == Qt::LeftButton && rect().contains(p));
}

// ---------------------------------------------------------------------------

TAdvInplaceEdit::TAdvInplaceEdit(TAdvDrawGrid* grid)
    : QLineEdit(grid->viewport()), m_grid(grid), m_buttonWidth(grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent))
{
    setObjectName(QStringLiteral("cellEditor"));
    setFrame(false);
    setMouseTracking(true);
}

TAdvPopupListbox* TAdvInplaceEdit::PickList()
{
    // Created on first use, with the editor as parent, which also deletes it.
    if (!m_list) {
        m_list = new TAdvPopupListbox(this);
        connect(m_list, &TAdvPopupListbox::released, this, [this](bool inside) { CloseUp(inside); });
    }
    return m_list;
}

void TAdvInplaceEdit::UpdateContents()
{
    // The grid already reports the new cell here, so an open list is dropped without accepting;
    // its choice would otherwise be written to the wrong cell.
    if (m_listVisible) CloseUp(false);
    // Makes the next DoGetPickListItems ask again, as the lines belong to the cell just left.
    m_pickListLoaded = false;
    m_editStyle = m_grid->EditStyleOf(m_grid->Col(), m_grid->Row());
    m_checkCaption.clear();
    // Grid rows and columns count from 1 with the headers at 0, those of the row set from 0, hence
    // the - 1 on both.
    if (m_editStyle == 4 && m_grid->RowSet())
        if (ComPtr<IRow> row = m_grid->RowSet()->GetRow(m_grid->Row() - 1))
            m_checkCaption = row->GetCellCaption(m_grid->Col() - 1);
    setText(m_grid->GetEditText(m_grid->Col(), m_grid->Row()));
    setModified(false);
    setToolTip(OnGetHint ? OnGetHint(m_grid->Col(), m_grid->Row()) : QString());
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layoutText();
    setCursor(m_editStyle == 3 || m_editStyle == 4 ? Qt::ArrowCursor : Qt::IBeamCursor);
    selectAll();
    update();
}

void TAdvInplaceEdit::layoutText()
{
    if (m_editStyle == 3 || m_editStyle == 4) {
        // Only the painted check box shows; the text stays out of sight.
        setTextMargins(width() + 100, 0, 0, 0);
        return;
    }
    // Style 5 also keeps the button's width free on the right, though no button is painted there.
    setTextMargins(2, 0, m_editStyle != 0 ? m_buttonWidth + 2 : 2, 0);
}

void TAdvInplaceEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // The margin that hides a check box's text depends on the width, so it is set anew on each
    // resize.
    layoutText();
}

QRect TAdvInplaceEdit::ButtonRect() const
{
    // Both corners belong to the rectangle: with a width of 100 and a button width of 17 it covers
    // x 80 to 97, 18 pixels. Painting and OverButton share it, so the button reacts where it is
    // drawn.
    return QRect(QPoint(width() - m_buttonWidth - 3, 2), QPoint(width() - 3, height() - 2));
}

bool TAdvInplaceEdit::CheckBoxHit(const QPoint& p) const
{
    const QRect area = rect().adjusted(2, 2, -2, -2);
    const int side = std::min(area.width(), area.height());
    if (m_editStyle == 3) {
        // Rounds the side down to an even number, 17 to 16, before centring.
        const int s = (side / 2) * 2;
        QRect box(0, 0, s, s);
        box.moveCenter(area.center());
        return box.contains(p);
    }
    if (m_editStyle == 4) return QRect(area.topLeft(), QSize(side, side)).contains(p);
    return false;
}

// Text that is no Boolean counts as unchecked, so the first toggle of such a cell checks it.
bool TAdvInplaceEdit::GetChecked() const { return textAsBool(text()).value_or(false); }

void TAdvInplaceEdit::SetChecked(bool value)
{
    // Writes to the grid at once, in the forms -1 and 0 whatever the cell held before; a "true"
    // that is toggled twice ends as "-1".
    setText(value ? QStringLiteral("-1") : QStringLiteral("0"));
    m_grid->SetEditText(m_grid->Col(), m_grid->Row(), text());
    setModified(false);
    update();
}

void TAdvInplaceEdit::DoEditButtonClick()
{
    {
        // The inner block ends the keeper's life before the focus is set below.
        const TFocusKeeper keeper(this);
        if (OnEditButtonClick) OnEditButtonClick(m_grid);
        else LookupElements();
    }
    // The look-up may have shown a dialog: the typing goes on in this
    // grid's cell, not wherever the window system put the focus back.
    if (m_grid->EditorShown()) setFocus(Qt::OtherFocusReason);
}

void TAdvInplaceEdit::DoGetPickListItems()
{
    if (m_pickListLoaded) return;
    TAdvPopupListbox* list = PickList();
    QStringList items;
    // The handler comes first; when it is absent or returns false, the cell's look-up source is
    // tried as a string, then as a text object, then as a list of elements.
    if (OnGetPickListItems && OnGetPickListItems(m_grid->Col(), m_grid->Row(), items)) {
        list->clear();
        list->addItems(items);
        // Lines from the handler have no elements behind them; a list left from an earlier cell
        // would make writeChoice store the wrong object.
        m_pickElements = nullptr;
        m_pickListLoaded = list->count() > 0;
        return;
    }
    m_pickElements = nullptr;
    list->clear();
    const Variant source = m_grid->GetCellLookupSource(m_grid->Col(), m_grid->Row());
    if (source.type() == VarType::String) {
        list->addItems(textLines(source.toString()));
    } else if (source.type() == VarType::Unknown) {
        ComPtr<IInterface> intf = source.toInterface();
        if (ComPtr<ITextAble> text = query<ITextAble>(intf)) {
            QString t;
            text->GetText(nullptr, t);
            list->addItems(textLines(t));
        } else if (ComPtr<IInterfaceList> elements = query<IInterfaceList>(intf)) {
            // Lines and elements stay index for index: elements without a
            // caption give no line and are left out of the list behind it.
            m_pickElements = NewInterfaceList();
            for (int i = 0; i < elements->Count(); ++i)
                if (ComPtr<IElement> e = query<IElement>(elements->Get(i))) {
                    list->addItem(e->GetCaption());
                    m_pickElements->Add(e.get());
                }
        }
    }
    // An empty result does not count as loaded, so the next call asks the sources again.
    m_pickListLoaded = list->count() > 0;
}

void TAdvInplaceEdit::DropDown()
{
    if (m_listVisible || m_editStyle != 2) return;
    TAdvPopupListbox* list = PickList();
    DoGetPickListItems();
    list->setFont(font());
    list->setPalette(palette());
    const int lines = list->count();
    // With DropDownRows at 0 all lines show. With 8 and ten lines, 8 show and the height is 8 * 20
    // + 4 = 164.
    const int shown = (DropDownRows > 0 && lines >= DropDownRows) ? DropDownRows : lines;
    const int h = shown * TAdvPopupListbox::kItemHeight + 4;
    for (int i = 0; i < lines; ++i) list->item(i)->setSizeHint(QSize(0, TAdvPopupListbox::kItemHeight));
    int w = width();
    for (int i = 0; i < lines; ++i)
        w = std::max(w, list->fontMetrics().horizontalAdvance(list->item(i)->text() + QStringLiteral("AAA")));
    // Clears the row left from an earlier opening, so that accepting without a choice writes
    // nothing. Among equal lines the last one becomes current.
    list->setCurrentRow(-1);
    if (!text().isEmpty())
        for (int i = 0; i < lines; ++i)
            if (list->item(i)->text() == text()) list->setCurrentRow(i);
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    // A list wider than the editor grows to the left: at x 200 with editor width 100 and list
    // width 150 it starts at 147. If it would pass the bottom of the screen, it opens above the
    // cell instead.
    int left = w > width() ? origin.x() + width() - w - 3 : origin.x() - 3;
    int top = origin.y() + height();
    QScreen* screen = this->screen();
    if (screen && top + h > screen->geometry().bottom()) top = origin.y() - h;
    list->setGeometry(left, top, w, h);
    list->show();
    list->raise();
    m_listVisible = true;
    update();
}

void TAdvInplaceEdit::writeChoice(int line)
{
    if (!m_list || line < 0 || line >= m_list->count()) return;
    const QString whole = m_list->item(line)->text();
    // The first equals sign divides the line, so "a=b=c" writes "b=c". A value equal to the
    // editor's text is not written again.
    const int eq = int(whole.indexOf(QLatin1Char('=')));
    const QString value = eq >= 0 ? whole.mid(eq + 1) : whole;
    if (value == text()) return;
    ComPtr<IInterface> element = m_pickElements && line < m_pickElements->Count() ? m_pickElements->Get(line) : nullptr;
    setText(value);
    // An element is stored as the object itself, not as its caption; the text is then read back
    // because the grid decides how the stored value reads.
    if (element) {
        m_grid->SetCellVariant(m_grid->Col(), m_grid->Row(), Variant(element));
        setText(m_grid->GetEditText(m_grid->Col(), m_grid->Row()));
    } else {
        m_grid->SetEditText(m_grid->Col(), m_grid->Row(), value);
    }
    setModified(false);
}

void TAdvInplaceEdit::CloseUp(bool accept)
{
    if (!m_listVisible || !m_list) return;
    // The row is read and the list marked as closed before anything is written, so a further
    // CloseUp during the write returns at the guard above.
    const int line = m_list->currentRow();
    m_list->hide();
    m_listVisible = false;
    update();
    if (accept && line >= 0) writeChoice(line);
}

void TAdvInplaceEdit::cycleNext()
{
    // Works without showing the list. The text is compared with the value part as well as the
    // whole line, since the editor holds just the value after a choice.
    DoGetPickListItems();
    TAdvPopupListbox* list = PickList();
    if (list->count() == 0) return;
    int current = -1;
    for (int i = 0; i < list->count(); ++i) {
        const QString whole = list->item(i)->text();
        const int eq = int(whole.indexOf(QLatin1Char('=')));
        if ((eq >= 0 ? whole.mid(eq + 1) : whole) == text() || whole == text()) current = i;
    }
    const int next = (current + 1) % list->count();
    list->setCurrentRow(next);
    writeChoice(next);
    selectAll();
}

void TAdvInplaceEdit::LookupElements()
{
    ComPtr<IRowSet> set = m_grid->RowSet();
    if (!set) return;
    const Variant source = m_grid->GetCellLookupSource(m_grid->Col(), m_grid->Row());
    // Only an object can serve as the source here; a string source, good enough for the pick list,
    // opens no look-up.
    if (source.type() != VarType::Unknown || !source.toInterface()) return;
    PutElements(set->SelectElements(source.toInterface().get(), text()).get());
}

void TAdvInplaceEdit::PutElements(IInterfaceList* elements)
{
    ComPtr<IRowSet> set = m_grid->RowSet();
    if (!set || !elements) return;
    const int r = m_grid->Row() - 1;
    const int c = m_grid->Col() - 1;
    const int count = elements->Count();
    if (count < 2) {
        if (count == 1) {
            // The current row may lie past the end of the set, so a row is added before the value
            // is written.
            if (set->GetItems()->Count() < r + 1) set->AddNewRow();
            set->SetCellValue(c, r, Variant(elements->Get(0)));
        }
    } else {
        ComPtr<IProgressTaskCallback> progress = set->CreateProgressCallback();
        if (progress) progress->BeginTask(QStringLiteral("开始导入数据"));
        // Rows are added just ahead of each write: with five rows, current row index 4 and three
        // elements, one row is added for the second and one for the third. Existing values further
        // down the column are overwritten.
        for (int i = 0; i < count; ++i) {
            while (set->GetItems()->Count() < r + i + 1) set->AddNewRow();
            set->SetCellValue(c, r + i, Variant(elements->Get(i)));
            if (progress) {
                progress->SetProgress(i, count - 1, QStringLiteral("正在填充数据"));
                // Stopping keeps the rows written so far; the task is still ended and the grid
                // still told of the change.
                if (progress->IsStopped()) break;
            }
        }
        if (progress) progress->EndTask();
    }
    m_grid->RowsChanged();
}

bool TAdvInplaceEdit::doDropDownKeys(QKeyEvent* e)
{
    const bool alt = e->modifiers() & Qt::AltModifier;
    // Alt with Up or Down opens the list and, when it is open, closes it with the current line
    // accepted.
    if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && alt) {
        if (m_listVisible) CloseUp(true);
        else DropDown();
        return true;
    }
    // With the list closed these keys are left alone, so that Enter and Escape keep their meaning
    // for the grid.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) && !alt && m_listVisible) {
        CloseUp(e->key() != Qt::Key_Escape);
        return true;
    }
    return false;
}

void TAdvInplaceEdit::keyPressEvent(QKeyEvent* e)
{
    // The order matters: the keys that close the list are taken out first, then an open list gets
    // all others, so arrows move through its lines and letters search instead of changing the
    // text.
    if (m_editStyle == 2) {
        if (doDropDownKeys(e)) return;
        if (m_listVisible) {
            QApplication::sendEvent(m_list, e);
            return;
        }
    }
    if (m_editStyle == 3 || m_editStyle == 4) {
        switch (e->key()) {
        case Qt::Key_Space: SetChecked(!GetChecked()); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Left:
        // Keys that move or end the editing go to the grid; its answer is not needed, as the line
        // edit gets no key in these styles.
        case Qt::Key_Right: handleEditorKey(m_grid, e); return;
        default: return;  // swallowed: a check box takes no text
        }
    }
    if (m_editStyle == 1 && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        DoEditButtonClick();
        return;
    }
    // Caught before the grid and the line edit see it, since the line edit's own paste would
    // squeeze several lines into this one cell.
    if (e->matches(QKeySequence::Paste)) {
        pasteText();
        return;
    }
    if (handleEditorKey(m_grid, e)) return;
    QLineEdit::keyPressEvent(e);
}

void TAdvInplaceEdit::pasteText()
{
    const QString t = QApplication::clipboard()->text();
    // Several lines fill the column; several cells in a line are the
    // grid's to refuse, not one text for this cell.
    if (t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\t'))) m_grid->PasteText(t);
    else paste();
}

bool TAdvInplaceEdit::event(QEvent* e)
{
    // Tab belongs to the grid, not to the focus chain.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            // Called directly because the base class would use Tab to move the focus before
            // keyPressEvent is reached.
            keyPressEvent(k);
            return true;
        }
    }
    return QLineEdit::event(e);
}

void TAdvInplaceEdit::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    // The check box's cell toggles wherever it is pressed.
    if (m_editStyle == 3 || m_editStyle == 4) {
        if (e->button() == Qt::LeftButton) SetChecked(!GetChecked());
        return;
    }
    if (e->button() == Qt::LeftButton && OverButton(p)) {
        // A press on the button while the list is open closes it and leaves the cell as it was.
        if (m_listVisible) CloseUp(false);
        else if (m_editStyle == 2) DropDown();
        else if (m_editStyle == 1) DoEditButtonClick();
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void TAdvInplaceEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The first press of a double click has already worked the button; acting again would undo or
    // repeat it.
    if (m_editStyle != 0 && OverButton(e->position().toPoint())) return;
    if (m_editStyle == 2) {
        cycleNext();
        return;
    }
    if (m_editStyle == 1) {
        DoEditButtonClick();
        return;
    }
    QLineEdit::mouseDoubleClickEvent(e);
}

void TAdvInplaceEdit::focusOutEvent(QFocusEvent* e)
{
    // Losing the focus counts as cancelling: an open list goes away and the cell keeps its value.
    CloseUp(false);
    QLineEdit::focusOutEvent(e);
}

void TAdvInplaceEdit::paintEvent(QPaintEvent* e)
{
    QLineEdit::paintEvent(e);
    QPainter p(this);
    if (m_editStyle == 0 || m_editStyle == 5) return;
    if (m_editStyle == 1 || m_editStyle == 2) {
        QStyleOptionButton b;
        b.initFrom(this);
        // Set after initFrom, which fills in the whole widget's rectangle.
        b.rect = ButtonRect();
        b.state |= m_listVisible ? QStyle::State_Sunken : QStyle::State_Raised;
        p.fillRect(b.rect, palette().color(QPalette::Button));
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &b, &p, this);
        if (m_editStyle == 1) {
            // The dots scale with the button: a width of 17 gives dots of 2 pixels, placed 4
            // pixels apart from start to start.
            const int w = m_buttonWidth > 7 ? m_buttonWidth / 8 : 1;
            const QPoint c = b.rect.center();
            for (int dx : {-2 * w, 0, 2 * w}) p.fillRect(QRect(c.x() + dx - w / 2, c.y(), w, w), Qt::black);
        } else {
            QStyleOption a;
            a.initFrom(this);
            a.rect = b.rect.adjusted(3, 3, -3, -3);
            style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &a, &p, this);
        }
        return;
    }
    const QRect area = rect().adjusted(3, 3, -3, -3);
    const int side = std::min(area.width(), area.height());
    QRect box = m_editStyle == 3 ? QRect(0, 0, side, side) : QRect(area.topLeft(), QSize(side, side));
    if (m_editStyle == 3) box.moveCenter(area.center());
    // Paints over what the line edit has drawn, leaving just the box and, in style 4, the caption.
    p.fillRect(rect(), palette().color(QPalette::Base));
    QStyleOptionButton o;
    o.initFrom(this);
    o.rect = box;
    const std::optional<bool> b = textAsBool(text());
    // Text that is neither true nor false, such as an empty cell, shows the undetermined state
    // rather than an unchecked box.
    o.state |= !b ? QStyle::State_NoChange : (*b ? QStyle::State_On : QStyle::State_Off);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &o, &p, this);
    if (m_editStyle == 4) {
        // The caption gets what is left of the cell to the right of the box and is cut with an
        // ellipsis when too long.
        const QRect t(box.right() + 4, area.top(), area.right() - box.right() - 4, area.height());
        p.setPen(palette().color(QPalette::Text));
        p.drawText(t, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   fontMetrics().elidedText(m_checkCaption, Qt::ElideRight, t.width()));
    }
}
