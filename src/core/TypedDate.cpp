/*
 * Reads a date one character at a time, sorting digits into year, month and day as they arrive.
 * Type moves m_part on when a part fills or a mark ends it; Date later joins the collected digits
 * with a base date and checks the result. Nothing is judged while typing: excess input only sets
 * m_beyond, which makes Date answer invalid.
 */
#include "core/TypedDate.h"

namespace {

bool isMark(QChar c) { return c == u'-' || c == u'/' || c == u'.'; }

// The part holds all it can: another digit would make it no year, month
// or day.
bool full(int part, const QString& digits)
{
    if (digits.isEmpty()) return false;
    if (part == TTypedDate::Year) return digits.size() >= 4;
    if (digits.size() >= 2) return true;
    // A first digit that no two-digit month or day can start with fills the part alone: 2 for a
    // month, 4 for a day.
    return digits.front() > (part == TTypedDate::Month ? u'1' : u'3');
}

}  // namespace

QChar NarrowChar(QChar c)
{
    return c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E ? QChar(c.unicode() - 0xFF01 + 0x21) : c;
}

TTypedDate::TTypedDate(Part first) : m_part(first) {}

bool TTypedDate::Type(QChar typed)
{
    const QChar c = NarrowChar(typed);
    const bool digit = c >= u'0' && c <= u'9';
    if (!digit && !isMark(c)) return false;
    m_text += c;
    if (isMark(c)) {
        // The mark ends the part typed, unless the part filled up and the
        // step is taken already.
        if (!m_justFilled) ++m_part;
        // Cleared so that a second mark does step: in "2026--5" the month is skipped and 5 is the
        // day.
        m_justFilled = false;
        if (m_part > Day) m_beyond = true;
        return true;
    }
    if (m_part > Day) {
        m_beyond = true;
        return true;
    }
    m_parts[m_part] += c;
    m_justFilled = full(m_part, m_parts[m_part]);
    if (m_justFilled) ++m_part;
    return true;
}

bool TTypedDate::Complete() const { return m_part > Day; }

QDate TTypedDate::Date(const QDate& base) const
{
    if (m_beyond) return {};
    auto value = [&](int part, int fallback) { return m_parts[part].isEmpty() ? fallback : m_parts[part].toInt(); };
    // Without a valid base there is nothing to fill an untyped part from.
    if (!base.isValid() && (m_parts[Year].isEmpty() || m_parts[Month].isEmpty() || m_parts[Day].isEmpty())) return {};
    int year = value(Year, base.year());
    const qsizetype yearDigits = m_parts[Year].size();
    if (yearDigits == 1 || yearDigits == 3) return {};
    if (yearDigits == 2) year += 2000;
    const int month = value(Month, base.month());
    const int day = value(Day, base.day());
    if (!QDate::isValid(year, month, day)) return {};
    const QDate date(year, month, day);
    if (date == QDate(1899, 12, 30)) return {};
    return date;
}

QDate ReadTypedDate(const QString& text)
{
    TTypedDate typed;
    for (const QChar c : text.trimmed())
        if (!typed.Type(c)) return {};
    return typed.Date(QDate());
}
