#include "controls/SmallEdits/DateBox.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QVariant>

#include "core/Format.h"
#include "interfaces/Program.h"

namespace {

TTypedDate::Part partOf(QDateTimeEdit::Section s)
{
    if (s == QDateTimeEdit::MonthSection) return TTypedDate::Month;
    if (s == QDateTimeEdit::DaySection) return TTypedDate::Day;
    return TTypedDate::Year;
}

// Leaving the box does not hold the clerk in it: the balloon tells, and
// the form's OK refuses.
bool balloonOnly(QWidget* box, const QString& title, const QString& text)
{
    if (IProgram* program = Program()) program->ShowBalloon(box, title, text);
    return false;
}

}  // namespace

TDateBox::TDateBox(QWidget* parent) : QDateEdit(parent)
{
    // A date the program sets or the calendar gives ends a refusal.
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!m_ownChange && !m_typing) m_refused.clear();
    });
}

QString TDateBox::Caption() const
{
    for (const QFormLayout* form : window()->findChildren<QFormLayout*>())
        if (const QWidget* label = form->labelForField(const_cast<TDateBox*>(this)))
            return label->property("text").toString().remove(u'&');
    return accessibleName().isEmpty() ? objectName() : accessibleName();
}

bool TDateBox::Held(const TRefuseAt& refuse)
{
    if (m_refused.isEmpty()) return true;
    return refuse(this, Format(QStringLiteral("%0:s 不是合法的日期。"), {Caption()}),
                  Format(QStringLiteral("\r\n\r\n%0:s 这一天不存在,请重新录入。"), {m_refused}));
}

void TDateBox::setOwnDate(const QDate& day)
{
    m_ownChange = true;
    setDate(day);
    m_ownChange = false;
}

bool TDateBox::finishTyping(bool atBox)
{
    const TTypedDate typed = *m_typing;
    m_typing.reset();
    m_movedOn = false;
    const QDate day = typed.Date(m_before);
    if (day.isValid()) {
        m_refused.clear();
        if (date() != day) setOwnDate(day);
        return true;
    }
    m_refused = typed.Text();
    setOwnDate(m_before);
    return atBox ? Held() : Held(balloonOnly);
}

// The section stepping of the date edit is skipped: the form's order decides.
bool TDateBox::focusNextPrevChild(bool next)
{
    if (m_typing && !finishTyping(true)) return true;
    return QWidget::focusNextPrevChild(next);
}

void TDateBox::focusInEvent(QFocusEvent* event)
{
    m_movedOn = false;
    m_typing.reset();
    QDateEdit::focusInEvent(event);
}

void TDateBox::focusOutEvent(QFocusEvent* event)
{
    if (m_typing) finishTyping(false);
    QDateEdit::focusOutEvent(event);
}

void TDateBox::hideEvent(QHideEvent* event)
{
    m_typing.reset();
    m_refused.clear();
    QDateEdit::hideEvent(event);
}

void TDateBox::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const QChar c = text.size() == 1 ? NarrowChar(text.front()) : QChar();
    const bool digit = c >= u'0' && c <= u'9';
    const bool mark = c == u'-' || c == u'/' || c == u'.';
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (m_typing && !finishTyping(true)) {
            event->accept();
            return;
        }
        QDateEdit::keyPressEvent(event);
        return;
    }
    if (!digit && !mark) {
        // A key that steers the parts by hand (arrows, Backspace) ends the
        // reading of a typed date: the edit's own stepping goes on.
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta) m_typing.reset();
        QDateEdit::keyPressEvent(event);
        return;
    }
    if (!m_typing) {
        m_typing.emplace(partOf(currentSection()));
        m_before = date();
    }
    m_typing->Type(c);
    // The edit shows the parts as they are typed; the date typed is set
    // once the typing ends.
    m_ownChange = true;
    if (mark) {
        // The mark ends the part typed and steps to the next one, unless
        // the part, filled up, has already moved on.
        if (!m_movedOn && currentSectionIndex() + 1 < sectionCount()) {
            setCurrentSectionIndex(currentSectionIndex() + 1);
            setSelectedSection(currentSection());
        }
        m_movedOn = false;
        event->accept();
    } else {
        const Section before = currentSection();
        if (QString(c) != text) {
            QKeyEvent plain(event->type(), Qt::Key_0 + (c.unicode() - u'0'), event->modifiers(), QString(c),
                            event->isAutoRepeat(), ushort(event->count()));
            QDateEdit::keyPressEvent(&plain);
            event->setAccepted(plain.isAccepted());
        } else {
            QDateEdit::keyPressEvent(event);
        }
        m_movedOn = currentSection() != before;
    }
    m_ownChange = false;
    if (m_typing->Complete()) finishTyping(true);
}

bool DatesHeld(QWidget* form, const TRefuseAt& refuse)
{
    for (TDateBox* box : form->findChildren<TDateBox*>())
        if (!box->Held(refuse)) return false;
    return true;
}
