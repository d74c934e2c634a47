#include "core/Guid.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <QHash>
#include <QRandomGenerator>

#include "core/Errors.h"

std::optional<TGUID> TGUID::fromString(const QString& text)
{
    if (text.size() != 38) return std::nullopt;
    // On the stack: every GUID column of every list row read comes here.
    char ascii[38];
    const QChar* in = text.constData();
    for (int i = 0; i < 38; ++i) {
        if (in[i].unicode() > 0x7f) return std::nullopt;
        ascii[i] = char(in[i].unicode());
    }
    return parseAscii(ascii, sizeof ascii);
}

std::optional<TGUID> TGUID::parseDigits(const char* s)
{
#if defined(__SSE2__)
    // Every GUID column of every list row read comes here. The characters
    // 1-16 and 20-35 are read as two vectors, 17, 18 and 36 by the table;
    // a digit's value is its low four bits, and nine for a letter; two
    // digits make a byte where the earlier one starts an even place of its
    // vector, a place further where it starts an odd one.
    if (s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-') return std::nullopt;
    auto digits = [](__m128i c, __m128i& value) {
        const auto byte = [](char b) { return _mm_set1_epi8(b); };
        const __m128i folded = _mm_or_si128(c, byte(0x20));
        const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(c, byte('0' - 1)), _mm_cmplt_epi8(c, byte('9' + 1)));
        const __m128i letter =
            _mm_and_si128(_mm_cmpgt_epi8(folded, byte('a' - 1)), _mm_cmplt_epi8(folded, byte('f' + 1)));
        value = _mm_add_epi8(_mm_and_si128(c, byte(0x0F)), _mm_and_si128(letter, byte(9)));
        return _mm_movemask_epi8(_mm_or_si128(digit, letter));
    };
    // Byte k: the digits at 2k and 2k+1 of value.
    auto pairs = [](__m128i value) {
        const __m128i high = _mm_and_si128(_mm_slli_epi16(value, 4), _mm_set1_epi16(0x00F0));
        const __m128i both = _mm_or_si128(high, _mm_srli_epi16(value, 8));
        alignas(16) uint8_t out[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(both, both));
        uint64_t bytes;
        std::memcpy(&bytes, out, sizeof bytes);
        return bytes;
    };
    __m128i first, second;
    const int firstDigits = digits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 1)), first);
    const int secondDigits = digits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 20)), second);
    const int d17 = kHexDigit[uint8_t(s[17])], d18 = kHexDigit[uint8_t(s[18])], d36 = kHexDigit[uint8_t(s[36])];
    // Digits at 0-7, 9-12 and 14-15 of the first; at 0-3 and 5-15 of the second.
    if ((firstDigits & 0xDEFF) != 0xDEFF || (secondDigits & 0xFFEF) != 0xFFEF || (d17 | d18 | d36) < 0)
        return std::nullopt;
    const uint64_t a = pairs(first), a1 = pairs(_mm_srli_si128(first, 1));
    const uint64_t b = pairs(second), b1 = pairs(_mm_srli_si128(second, 1));
    auto at = [](uint64_t bytes, int k) { return uint8_t(bytes >> (8 * k)); };
    TGUID g;
    g.D1 = uint32_t(at(a, 0)) << 24 | uint32_t(at(a, 1)) << 16 | uint32_t(at(a, 2)) << 8 | at(a, 3);
    g.D2 = uint16_t(at(a1, 4) << 8 | at(a1, 5));
    g.D3 = uint16_t(at(a, 7) << 8 | d17 << 4 | d18);
    g.D4[0] = at(b, 0);
    g.D4[1] = at(b, 1);
    for (int i = 0; i < 5; ++i) g.D4[2 + i] = at(b1, 2 + i);
    g.D4[7] = uint8_t(uint8_t(_mm_cvtsi128_si32(_mm_srli_si128(second, 15))) << 4 | d36);
    return g;
#else
    return parseDigitsByTable(s);
#endif
}

QString TGUID::toString() const
{
    QString text(kTextLength, Qt::Uninitialized);
    writeText(text.data());
    return text;
}

void TGUID::writeText(QChar* out) const
{
    // Written digit by digit: GUID literals go into every statement, and a
    // format string costs more than the text it makes.
    static constexpr char kHex[] = "0123456789ABCDEF";
    auto put = [&out](quint32 value, int digits) {
        for (int i = digits - 1; i >= 0; --i) *out++ = QLatin1Char(kHex[(value >> (4 * i)) & 0xF]);
    };
    *out++ = QLatin1Char('{');
    put(D1, 8);
    *out++ = QLatin1Char('-');
    put(D2, 4);
    *out++ = QLatin1Char('-');
    put(D3, 4);
    *out++ = QLatin1Char('-');
    put(D4[0], 2);
    put(D4[1], 2);
    *out++ = QLatin1Char('-');
    for (int i = 2; i < 8; ++i) put(D4[i], 2);
    *out++ = QLatin1Char('}');
}

TGUID TGUID::create()
{
    // A version-4 GUID from the program's securely seeded generator: the
    // system source asks the processor or the kernel for every one, and
    // GUIDs are made for every row written.
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    TGUID g;
    g.D1 = words[0];
    g.D2 = quint16(words[1]);
    g.D3 = quint16((words[1] >> 16 & 0x0FFF) | 0x4000);
    for (int i = 0; i < 4; ++i) g.D4[i] = quint8(words[2] >> (8 * i));
    for (int i = 0; i < 4; ++i) g.D4[4 + i] = quint8(words[3] >> (8 * i));
    g.D4[0] = quint8((g.D4[0] & 0x3F) | 0x80);
    return g;
}

QUuid TGUID::toQUuid() const
{
    return QUuid(D1, D2, D3, D4[0], D4[1], D4[2], D4[3], D4[4], D4[5], D4[6], D4[7]);
}

TGUID TGUID::fromQUuid(const QUuid& u)
{
    return TGUID(u.data1, u.data2, u.data3,
                 {u.data4[0], u.data4[1], u.data4[2], u.data4[3], u.data4[4], u.data4[5], u.data4[6], u.data4[7]});
}

QString GUIDToString(const TGUID& g) { return g.toString(); }

TGUID StringToGUID(const QString& text)
{
    auto g = TGUID::fromString(text);
    if (!g) throw EConvertError(QStringLiteral("'%1' is not a valid GUID value").arg(text));
    return *g;
}

size_t qHash(const TGUID& g, size_t seed) noexcept
{
    return qHashMulti(seed, g.D1, g.D2, g.D3,
                      QByteArrayView(reinterpret_cast<const char*>(g.D4.data()), 8));
}
