#include "core/Guid.h"

#include <bit>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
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

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
namespace {

// Sixteen characters' digit values, each pair of them as 16 times the first
// and the second: a digit's value is its low four bits, and nine more for
// a letter of either case. The places that hold no digit are cleared from
// `valid`.
__attribute__((target("ssse3"))) inline __m128i pairValues(__m128i ch, int& valid)
{
    const __m128i folded = _mm_or_si128(ch, _mm_set1_epi8(0x20));
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(ch, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(ch, _mm_set1_epi8('9' + 1)));
    const __m128i letter =
        _mm_and_si128(_mm_cmpgt_epi8(folded, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(folded, _mm_set1_epi8('f' + 1)));
    valid &= _mm_movemask_epi8(_mm_or_si128(digit, letter));
    const __m128i value = _mm_add_epi8(_mm_and_si128(ch, _mm_set1_epi8(0x0F)), _mm_and_si128(letter, _mm_set1_epi8(9)));
    return _mm_maddubs_epi16(value, _mm_set1_epi16(0x0110));
}

// Every GUID column of every list row read comes here. The 32 digits are
// gathered from three overlapping loads into two vectors in their order
// (the dashes left out), made into their values, joined two by two into
// the 16 bytes as the text gives them, and put in the order the fields lie
// in memory: some 40 instructions where the digits one by one take 200.
__attribute__((target("ssse3"))) std::optional<TGUID> parseDigitsSsse3(const char* s)
{
    if (s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-') return std::nullopt;
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 1));   // characters 1-16
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 17));  // 17-32
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 21));  // 21-36
    constexpr char z = char(0x80);  // a shuffle's zero
    // Digits 0-15: characters 1-8, 10-13, 15-18; digits 16-31: 20-23, 25-36.
    const __m128i first = _mm_or_si128(_mm_shuffle_epi8(a, _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 14, 15, z, z)),
                                       _mm_shuffle_epi8(b, _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, z, z, z, z, 0, 1)));
    const __m128i second = _mm_or_si128(_mm_shuffle_epi8(b, _mm_setr_epi8(3, z, z, z, z, z, z, z, z, z, z, z, z, z, z, z)),
                                        _mm_shuffle_epi8(c, _mm_setr_epi8(z, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)));
    int valid = 0xFFFF;
    const __m128i bytes = _mm_packus_epi16(pairValues(first, valid), pairValues(second, valid));
    if (valid != 0xFFFF) return std::nullopt;
    // D1, D2 and D3 are numbers whose text begins with the highest byte.
    const __m128i laid = _mm_shuffle_epi8(bytes, _mm_setr_epi8(3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15));
    static_assert(sizeof(TGUID) == 16 && std::endian::native == std::endian::little);
    TGUID g;
    std::memcpy(static_cast<void*>(&g), &laid, sizeof g);
    return g;
}

// The processor's instructions asked once, before any GUID is read.
const bool kSsse3 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
}();

}  // namespace
#endif

std::optional<TGUID> TGUID::parseDigits(const char* s)
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (kSsse3) return parseDigitsSsse3(s);
#endif
    return parseDigitsByTable(s);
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
