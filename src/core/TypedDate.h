#pragma once

// A date as a clerk types it, read part by part as the date boxes take it:
// year, month and day, each ended by a dash, slash or dot, or by filling
// up (a year of four digits, a month of two or one above 1, a day of two
// or one above 3), a mark typed right after a part filled up being the
// step already taken. Full-width digits and marks are the digits and marks
// they are. "2026-12-18", "2026/12/18", "2026.12.18", "20261218" and
// "2026-2-3" are days; a two-digit year is of this century ("26-12-18" is
// 2026-12-18). A day the month does not have ("2026-02-30", "2026-02-29",
// "2026-13-01") is no date: it is never read as another day.

#include <QDate>
#include <QString>

class TTypedDate {
public:
    enum Part { Year = 0, Month = 1, Day = 2 };
    // Typing starts at `first` (a box whose month the clerk went to).
    explicit TTypedDate(Part first = Year);

    // One typed character; false (and nothing read) for one that is no
    // digit or mark.
    bool Type(QChar c);
    // The day's part is full: nothing typed further belongs to this date.
    bool Complete() const;
    // Nothing has been typed.
    bool Empty() const { return m_text.isEmpty(); }
    // What was typed, in ASCII ("2026-2-30").
    QString Text() const { return m_text; }
    // The date typed, its parts not typed those of `base`; invalid for a
    // day that does not exist, a part typed beyond the day, a year of one
    // or three digits, and the zero day (1899-12-30), which a book reads as
    // no date at all.
    QDate Date(const QDate& base) const;

private:
    QString m_parts[3];
    int m_part;
    bool m_justFilled = false;
    bool m_beyond = false;
    QString m_text;
};

// The ASCII character of a full-width one (U+FF01..U+FF5E), else c.
QChar NarrowChar(QChar c);
// The date of a typed text, as TTypedDate reads it with every part typed;
// invalid when the text is no date (blanks around it aside).
QDate ReadTypedDate(const QString& text);
