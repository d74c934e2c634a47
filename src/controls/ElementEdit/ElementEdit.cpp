/*
 * Three controls that bind text on a form to elements. In the one-line edit, Enter or a double
 * click picks through SelectFun and leaving the edit looks up through FindFun; m_lookingUp,
 * m_typed and m_foundNothing keep those two paths from looking the same text up twice. The memo
 * and the drop-down list each own an interface list and derive their text or items from it.
 * Changes therefore go to the list first, and the display follows.
 */
#include "controls/ElementEdit/ElementEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextLayout>

#include "core/InterfaceList.h"
#include "core/WindowHelpers.h"

// --- TElementEdit ---------------------------------------------------------------

const QString TElementEdit::kInvalidHint = QStringLiteral("该输入值无效|该输入值无效");

TElementEdit::TElementEdit(QWidget* parent) : QLineEdit(parent)
{
    setBackground(palette().color(QPalette::Base));
}

TGUID TElementEdit::GetElementID() const { return m_element ? m_element->GetID() : TGUID::null(); }

QColor TElementEdit::BackgroundColor() const { return palette().color(QPalette::Base); }

// An equal colour returns early, so a key press that changes no colour does not set the palette
// again.
void TElementEdit::setBackground(const QColor& colour)
{
    // An unset colour is the window colour of edits.
    const QColor c = colour.isValid() ? colour : QPalette().color(QPalette::Base);
    if (palette().color(QPalette::Base) == c) return;
    QPalette p = palette();
    p.setColor(QPalette::Base, c);
    setPalette(p);
}

// The tooltip takes what stands before the first bar: "a|b" shows "a", and a hint without a bar
// shows whole.
void TElementEdit::setHint(const QString& hint)
{
    m_hint = hint;
    setToolTip(hint.section(QLatin1Char('|'), 0, 0));
}

// setText also resets the edit's modified flag, on which ShowsInvalidMark depends.
void TElementEdit::SetElement(IElement* element)
{
    m_element = element;
    if (element) {
        setText(element->GetCaption());
        setHint(element->GetDescription());
    } else {
        // Must run before the text is emptied, or there would be nothing left to keep.
        m_keptText = text();
        setText(QString());
        setHint(QString());
    }
    update();
}

// Differs from SetElement with null in that the kept text is dropped too.
void TElementEdit::Clear()
{
    m_element = nullptr;
    m_keptText.clear();
    setText(QString());
    setHint(QString());
    update();
}

// A result that yields no IElement leaves the present element, text and hint as they were.
void TElementEdit::bind(const ComPtr<IInterface>& found)
{
    if (ComPtr<IElement> element = query<IElement>(found)) SetElement(element.get());
}

void TElementEdit::SelectElement()
{
    if (!isEnabled() || !SelectFun) return;
    if (ComPtr<IInterface> found = SelectFun(QString())) bind(found);
}

void TElementEdit::focusInEvent(QFocusEvent* event)
{
    // Enter pressed right after arriving looks nothing up; a key other than Enter has to come
    // first.
    m_typed = false;
    QLineEdit::focusInEvent(event);
}

// Every key but Enter counts as typing here, arrow keys included. Enter looks the text up before
// the base class sees the key, so slots on returnPressed already find the new element bound.
void TElementEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter) {
        setBackground(ChangeColor);
        m_typed = true;
        // The text may be about to change, so the failure noted for the old one no longer counts.
        m_foundNothing.reset();
    } else if (m_typed && SelectFun) {
        const ComPtr<IInterface> found = lookUp(SelectFun, text());
        bind(found);
        // Enter moves on: leaving the edit must not look the same text up a
        // second time (and tell the user a second time why it found nothing).
        if (!Supports<IElement>(found)) m_foundNothing = text();
    }
    QLineEdit::keyPressEvent(event);
}

void TElementEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    SelectElement();
}

ComPtr<IInterface> TElementEdit::lookUp(const TElementFun& fun, const QString& text)
{
    // The picking dialog takes the focus from the edit while it runs: that
    // is no leaving of the edit and must not pick a second time.
    const QScopedValueRollback<bool> looking(m_lookingUp, true);
    // Declared after the rollback and so destroyed before it: whatever the keeper does at its end
    // still happens while m_lookingUp is true.
    const TFocusKeeper keeper(this);
    return fun(text);
}

// Settles the binding when the focus really leaves. An empty text unbinds; otherwise FindFun, if
// set, decides, and without it a bound element puts its caption back over whatever was typed. Hint
// and background then follow from whether an element is bound.
void TElementEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Another window taking over (a dialog, another program, a menu) leaves
    // the edit as it is: the focus comes back to it.
    if (m_lookingUp || event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (text().isEmpty()) {
        setBackground(NoElementColor);
        m_element = nullptr;
        setHint(QString());
    } else {
        if (FindFun) {
            // An unset m_foundNothing equals no text, so this holds just for the text Enter failed
            // on. Otherwise FindFun runs when nothing is bound or the text differs from the
            // caption: bound to "Ann", the text "Ann" keeps the element and "Bob" is looked up.
            if (m_foundNothing == text()) m_element = nullptr;
            else if (!m_element || text() != m_element->GetCaption()) m_element = query<IElement>(lookUp(FindFun, text()));
            // What was picked shows as itself, not as the text it was
            // found by; a text that found nothing stays as typed.
            if (m_element) setText(m_element->GetCaption());
        } else if (m_element) {
            setText(m_element->GetCaption());
        }
        if (m_element) {
            setHint(m_element->GetDescription());
            setBackground(HasElementColor);
        } else {
            setHint(kInvalidHint);
            setBackground(QColor());
        }
    }
    m_typed = false;
    m_foundNothing.reset();
    update();
}

// While the user is still editing, an unbound text is not marked yet. A text set by code is
// unmodified, so it is marked even with the focus in the edit.
bool TElementEdit::ShowsInvalidMark() const
{
    return !m_element && !text().isEmpty() && !(hasFocus() && isModified());
}

void TElementEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (!ShowsInvalidMark()) return;
    // A red zigzag under the text: points 2 pixels apart alternating
    // between two lines 2 pixels apart, starting on the upper one.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect client = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const int left = client.left() + 2;
    // With the contents starting at x = 2 and a text 20 pixels wide, left is 4 and right is 28,
    // giving 13 points from 4 to 28. A longer text stops at the right end of the contents.
    const int right = left + fontMetrics().horizontalAdvance(text()) + 4;
    const int upper = client.bottom() - 5, lower = client.bottom() - 3;
    QPolygon zigzag;
    for (int x = left, i = 0; x <= std::min(right, client.right()); x += 2, ++i)
        zigzag << QPoint(x, i % 2 == 0 ? upper : lower);
    QPainter p(this);
    p.setPen(Qt::red);
    p.drawPolyline(zigzag);
}

// --- TElmentListEdit -----------------------------------------------------------

namespace {
// GetListText joins with it and removeAtCaret counts it, so both must use the same string.
const QString kSeparator = QStringLiteral("; ");
}

// The control starts with an empty list of its own, as the methods use Elements without a null
// check. Each text change refits the height, so rewrite needs no call of its own.
TElmentListEdit::TElmentListEdit(QWidget* parent)
    : QPlainTextEdit(parent), Elements(ComPtr<IInterfaceList>(new TInterfaceList))
{
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { fitHeight(); });
    fitHeight();
}

bool TElmentListEdit::contains(const TGUID& id) const
{
    for (int i = 0; i < Elements->Count(); ++i)
        if (ComPtr<IElement> e = query<IElement>(Elements->Get(i)); e && e->GetID() == id) return true;
    return false;
}

void TElmentListEdit::AddElement(IElement* element)
{
    if (element && !contains(element->GetID())) Elements->Add(element);
    rewrite();
}

// contains looks at the growing list, so repeats within the added list are dropped too: IDs 1, 2,
// 1 add two entries. A null list adds nothing.
void TElmentListEdit::AddElements(IInterfaceList* list)
{
    for (int i = 0; list && i < list->Count(); ++i) {
        ComPtr<IElement> e = query<IElement>(list->Get(i));
        if (e && !contains(e->GetID())) Elements->Add(e.get());
    }
    rewrite();
}

void TElmentListEdit::ClearElements()
{
    Elements->Clear();
    rewrite();
}

bool TElmentListEdit::HasElements() const { return Elements->Count() > 0; }

QString TElmentListEdit::GetListText() const
{
    QStringList captions;
    for (int i = 0; i < Elements->Count(); ++i)
        if (ComPtr<IElement> e = query<IElement>(Elements->Get(i))) captions << e->GetCaption();
    return captions.join(kSeparator);
}

void TElmentListEdit::rewrite() { setPlainText(GetListText()); }

// Finds the entry by counting the separators left of the caret. In "A; B; C" with the caret at 4,
// the left part "A; B" holds one separator, so entry 1, B, goes; the text becomes "A; C" and the
// caret lands at 1, behind A. At position 0 nothing is removed.
void TElmentListEdit::removeAtCaret()
{
    const int caret = textCursor().position();
    if (caret <= 0) return;
    const QString left = toPlainText().left(caret);
    const int entry = int(left.count(kSeparator));
    if (entry >= Elements->Count()) return;
    Elements->Delete(entry);
    rewrite();
    // For entry 0 the caret stays at the start, where setPlainText puts it.
    if (entry > 0) {
        // To the separator that ended the entry before the removed one.
        QTextCursor c = textCursor();
        c.setPosition(int(GetListText().split(kSeparator).mid(0, entry).join(kSeparator).size()));
        setTextCursor(c);
    }
}

void TElmentListEdit::keyPressEvent(QKeyEvent* event)
{
    // The list changes only through its operations; Backspace and Delete
    // remove the entry the caret is in.
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        removeAtCaret();
        return;
    }
    // Keys that carry text are swallowed. Paste, cut, undo and redo are tested by themselves
    // because their shortcuts may carry no text; arrow keys pass on and move the caret.
    if (!event->text().isEmpty() || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
        return;
    QPlainTextEdit::keyPressEvent(event);
}

int TElmentListEdit::LineCount() const
{
    int lines = 0;
    // A block that has not been laid out yet reports no lines and counts as one, so an empty memo
    // has one line.
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        lines += b.layout() ? std::max(1, b.layout()->lineCount()) : 1;
    return lines;
}

int TElmentListEdit::FittingHeight() const
{
    const int frame = 2 * frameWidth() + int(2 * document()->documentMargin()) + contentsMargins().top() +
                      contentsMargins().bottom();
    // With a line spacing of 15, two lines give 30 pixels and six lines give 60, each plus the
    // frame and margins.
    return frame + std::min(LineCount(), 4) * fontMetrics().lineSpacing();
}

void TElmentListEdit::fitHeight()
{
    // Setting the scroll bar policy or the height can resize the memo, and resizeEvent calls back
    // here; the flag ends that recursion.
    if (m_fitting) return;
    m_fitting = true;
    setVerticalScrollBarPolicy(LineCount() >= 5 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setFixedHeight(FittingHeight());
    m_fitting = false;
}

void TElmentListEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    // A new width wraps the text anew, which can change the number of lines.
    fitHeight();
}

// --- TElmentListCombo ----------------------------------------------------------

TElmentListCombo::TElmentListCombo(QWidget* parent)
    : QComboBox(parent), Elements(ComPtr<IInterfaceList>(new TInterfaceList))
{
}

// What is no IElement is skipped in both the list and the items, which keeps their indexes equal.
// Unlike the memo, the same ID may be added twice.
void TElmentListCombo::AddElements(IInterfaceList* list)
{
    for (int i = 0; list && i < list->Count(); ++i) {
        ComPtr<IElement> e = query<IElement>(list->Get(i));
        if (!e) continue;
        // Comes before addItem: the first item added becomes current and signals it, and
        // GetSelectedID must find its element by then.
        Elements->Add(e.get());
        addItem(e->GetCaption());
    }
}

void TElmentListCombo::ClearElements()
{
    Elements->Clear();
    clear();
}

void TElmentListCombo::SetElements(IInterfaceList* list)
{
    ClearElements();
    AddElements(list);
}

TGUID TElmentListCombo::GetSelectedID() const
{
    const int i = currentIndex();
    // Covers the index -1 of an empty list or of no selection.
    if (i < 0 || i >= Elements->Count()) return TGUID::null();
    ComPtr<IElement> e = query<IElement>(Elements->Get(i));
    return e ? e->GetID() : TGUID::null();
}

void TElmentListCombo::SelectByID(const TGUID& id)
{
    for (int i = 0; i < Elements->Count(); ++i)
        if (ComPtr<IElement> e = query<IElement>(Elements->Get(i)); e && e->GetID() == id) {
            setCurrentIndex(i);
            return;
        }
}
