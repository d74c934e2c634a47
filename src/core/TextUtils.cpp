/*
 * Stateless helpers for text, integer lists and GUIDs. The two parsers answer with a bool and
 * write through a reference: the integer one zeroes what it could not read, the GUID one leaves
 * its target untouched.
 */
#include "core/TextUtils.h"

#include <algorithm>

#include <QRegularExpression>

#include "core/Format.h"

int MaxOfIntegers(const QList<int>& values)
{
    if (values.isEmpty()) return 0;
    return *std::max_element(values.begin(), values.end());
}

QString JoinNonEmptyLines(const QStringList& lines)
{
    QStringList kept;
    for (const QString& line : lines) {
        // Blank: nothing above ' ' (control characters count as blanks).
        const bool blank = std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() <= u' '; });
        if (!blank) kept.append(line);
    }
    return kept.join(QStringLiteral("\r\n"));
}

int HashText(const QString& text)
{
    quint32 h = 0;
    for (const char c : text.toUtf8()) {
        // A plain char may be signed, which would turn bytes from 0x80 up into huge values. For
        // "A" (65) the hash is 65 xor (845 shl 20) = 886046785.
        const quint32 b = static_cast<unsigned char>(c);
        h = h * 25 + b;
        h ^= (b * 13) << 20;
    }
    return int(h);
}

bool LinesToIntegers(const QString& text, QList<int>& values)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    // An empty text splits into one empty line, which the next step drops, so it gives no entries.
    QStringList lines = text.split(lineBreak);
    // A final line break ends the last line; it does not start another.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    values = QList<int>(lines.size(), 0);
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!TryStrToInt(lines[i], values[i])) {
            std::fill(values.begin() + i, values.end(), 0);
            return false;
        }
    return true;
}

bool TryStringToGUID(const QString& text, TGUID& id)
{
    const auto g = TGUID::fromString(text);
    if (!g) return false;
    id = *g;
    return true;
}

TGUID NewGUID() { return TGUID::create(); }

bool IsNullGUID(const TGUID& id) { return id.isNull(); }
