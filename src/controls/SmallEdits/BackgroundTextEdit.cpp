/*
 * Paints a hint over a line edit without putting it into text(), so a reader of the edit still
 * gets an empty string while the hint shows. Whether it shows depends on the focus, hence the
 * repaint on each focus change.
 */
#include "controls/SmallEdits/BackgroundTextEdit.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFrame>

TBackgroundTextEdit::TBackgroundTextEdit(QWidget* parent) : QLineEdit(parent) {}

void TBackgroundTextEdit::SetBackgroundText(const QString& text)
{
    m_backgroundText = text;
    update();
}

bool TBackgroundTextEdit::ShowsBackgroundText() const { return text().isEmpty() && !hasFocus(); }

void TBackgroundTextEdit::paintEvent(QPaintEvent* event)
{
    // The edit paints first, since its own background would otherwise cover the hint.
    QLineEdit::paintEvent(event);
    if (!ShowsBackgroundText() || m_backgroundText.isEmpty()) return;
    // Drawn over the empty edit, in the grey of disabled text, on one line,
    // vertically centred, 2 pixels in from the sides.
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The sides shrink by 2 while top and bottom grow by 2, which gives the line more height.
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).adjusted(2, -2, -2, 2);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_backgroundText);
}

void TBackgroundTextEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    update();
}

void TBackgroundTextEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    update();
}

void TBackgroundTextEdit::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    // A key held down sends repeated releases; the signal waits for the real one.
    if (!event->isAutoRepeat()) Q_EMIT keyReleased(event->key());
}
