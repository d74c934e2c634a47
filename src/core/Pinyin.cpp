#include "core/Pinyin.h"

#include <array>
#include <utility>

#include "core/AnsiCodePage.h"

extern const char kSecondLevelPinyinInitials[];

namespace {

// First-level hanzi are ordered by pronunciation in GB2312, so the first code
// of each initial letter bounds a range; the last range ends at 0xD7F9.
constexpr std::array<std::pair<quint16, char>, 23> kFirstLevelBounds{{
    {0xB0A1, 'a'}, {0xB0C5, 'b'}, {0xB2C1, 'c'}, {0xB4EE, 'd'}, {0xB6EA, 'e'}, {0xB7A2, 'f'},
    {0xB8C1, 'g'}, {0xB9FE, 'h'}, {0xBBF7, 'j'}, {0xBFA6, 'k'}, {0xC0AC, 'l'}, {0xC2E8, 'm'},
    {0xC4C3, 'n'}, {0xC5B6, 'o'}, {0xC5BE, 'p'}, {0xC6DA, 'q'}, {0xC8BB, 'r'}, {0xC8F6, 's'},
    {0xCBFA, 't'}, {0xCDDA, 'w'}, {0xCEF4, 'x'}, {0xD1B9, 'y'}, {0xD4D1, 'z'},
}};
constexpr quint16 kFirstLevelLast = 0xD7F9;

// Second-level hanzi (ordered by radical) need a table: rows 0xD8 to 0xF7,
// 94 cells each (trail bytes 0xA1 to 0xFE).
constexpr int kSecondLevelFirstLead = 0xD8;
constexpr int kSecondLevelLastLead = 0xF7;

}  // namespace

QChar PinyinInitialOf(quint16 code)
{
    if (code >= kFirstLevelBounds.front().first && code <= kFirstLevelLast) {
        char letter = ' ';
        for (const auto& [first, l] : kFirstLevelBounds) {
            if (code < first) break;
            letter = l;
        }
        return QLatin1Char(letter);
    }
    const int lead = code >> 8;
    const int trail = code & 0xFF;
    if (lead >= kSecondLevelFirstLead && lead <= kSecondLevelLastLead && trail >= 0xA1 && trail <= 0xFE)
        return QLatin1Char(kSecondLevelPinyinInitials[(lead - kSecondLevelFirstLead) * 94 + (trail - 0xA1)]);
    return QLatin1Char(' ');
}

QString GetPinyinInitials(const QByteArray& ansiText)
{
    QString result;
    result.reserve(ansiText.size());
    for (qsizetype i = 0; i < ansiText.size(); ++i) {
        const auto b = static_cast<unsigned char>(ansiText[i]);
        // In GBK every byte from 0x81 on leads a two-byte character.
        if (b >= 0x81 && b <= 0xFE && i + 1 < ansiText.size()) {
            const auto trail = static_cast<unsigned char>(ansiText[++i]);
            result.append(PinyinInitialOf(quint16(b << 8 | trail)));
        } else if (b >= 0x80) {
            result.append(QLatin1Char(' '));  // a stray lead byte at the end
        } else {
            result.append(QLatin1Char(char(b)));
        }
    }
    return result;
}

QString GetPinyinInitials(const QString& text)
{
    return GetPinyinInitials(ToAnsiCodePage(text));
}

bool IsPinyinInitials(const QString& text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < u'a' || u > u'z' || u == u'i' || u == u'u' || u == u'v') return false;
    }
    return true;
}
