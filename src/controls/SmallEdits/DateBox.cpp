#include "controls/SmallEdits/DateBox.h"

#include <QKeyEvent>

TDateBox::TDateBox(QWidget* parent) : QDateEdit(parent) {}

// The section stepping of the date edit is skipped: the form's order decides.
bool TDateBox::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

void TDateBox::focusInEvent(QFocusEvent* event)
{
    m_movedOn = false;
    QDateEdit::focusInEvent(event);
}

void TDateBox::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    QChar c = text.size() == 1 ? text.front() : QChar();
    // Full-width forms (U+FF01..U+FF5E) are their ASCII characters.
    if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E) c = QChar(c.unicode() - 0xFF01 + 0x21);
    const bool digit = c >= u'0' && c <= u'9';
    const bool mark = c == u'-' || c == u'/' || c == u'.';
    if (mark) {
        // The mark ends the part typed and steps to the next one, unless
        // the part, filled up, has already moved on.
        if (!m_movedOn && currentSectionIndex() + 1 < sectionCount()) {
            setCurrentSectionIndex(currentSectionIndex() + 1);
            setSelectedSection(currentSection());
        }
        m_movedOn = false;
        event->accept();
        return;
    }
    const Section before = currentSection();
    if (digit && QString(c) != text) {
        QKeyEvent plain(event->type(), Qt::Key_0 + (c.unicode() - u'0'), event->modifiers(), QString(c), event->isAutoRepeat(),
                        ushort(event->count()));
        QDateEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
    } else {
        QDateEdit::keyPressEvent(event);
    }
    m_movedOn = digit && currentSection() != before;
}
