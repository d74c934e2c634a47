#include "db/Engine.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include <QList>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat::db {

void TextUnits::grow(qsizetype least)
{
    const qsizetype capacity = std::max<qsizetype>({least, 2 * m_capacity, 256});
    std::unique_ptr<char16_t[]> units(new char16_t[std::size_t(capacity)]);
    if (m_size > 0) std::memcpy(units.get(), m_units.get(), std::size_t(m_size) * sizeof(char16_t));
    m_units = std::move(units);
    m_capacity = capacity;
}

qsizetype TextUnits::append(QStringView text)
{
    char16_t* at = room(text.size());
    if (!text.isEmpty()) std::memcpy(at, text.utf16(), std::size_t(text.size()) * sizeof(char16_t));
    took(text.size());
    return text.size();
}

qsizetype TextUnits::appendUtf8(std::string_view utf8)
{
    // Well-formed UTF-8 decoded here, straight into the buffer (UTF-16
    // takes no more units than UTF-8 takes bytes); anything else, and a
    // text that starts with a byte-order mark (which QString::fromUtf8
    // drops), goes through QString::fromUtf8 itself, so that a malformed
    // text reads as it always did.
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const unsigned char* const end = p + utf8.size();
    char16_t* const first = room(qsizetype(utf8.size()));
    char16_t* out = first;
    auto continuation = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    if (utf8.size() >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) p = nullptr;
    while (p && p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            // An ASCII run in loops of its own: eight bytes at a time while
            // there are, then byte by byte to the run's end (looked for
            // only at an ASCII byte, not at each character of a Chinese
            // text). A code, a phone number or a number after a word is
            // such a run; through the loop of all forms a byte cost twice.
            while (end - p >= 8) {
                quint64 word;
                std::memcpy(&word, p, 8);
                if ((word & 0x8080808080808080ull) != 0) break;
#if defined(__SSE2__)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                                 _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128()));
#else
                for (int i = 0; i < 8; ++i) out[i] = char16_t(p[i]);
#endif
                out += 8;
                p += 8;
            }
            while (p < end && *p < 0x80) *out++ = char16_t(*p++);
        } else if (c >= 0xC2 && c < 0xE0 && end - p >= 2 && continuation(p[1])) {
            *out++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (c >= 0xE0 && c < 0xF0 && end - p >= 3 && continuation(p[1]) && continuation(p[2])) {
            const unsigned u = ((c & 0x0F) << 12) | (unsigned(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            // Overlong forms and surrogates are malformed.
            if (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF)) p = nullptr;
            else {
                *out++ = char16_t(u);
                p += 3;
            }
        } else if (c >= 0xF0 && c < 0xF5 && end - p >= 4 && continuation(p[1]) && continuation(p[2]) &&
                   continuation(p[3])) {
            const unsigned u = ((c & 0x07) << 18) | (unsigned(p[1] & 0x3F) << 12) | (unsigned(p[2] & 0x3F) << 6) |
                               (p[3] & 0x3F);
            if (u < 0x10000 || u > 0x10FFFF) p = nullptr;
            else {
                *out++ = char16_t(0xD800 + ((u - 0x10000) >> 10));
                *out++ = char16_t(0xDC00 + ((u - 0x10000) & 0x3FF));
                p += 4;
            }
        } else {
            p = nullptr;
        }
    }
    if (p) {
        took(out - first);
        return out - first;
    }
    return append(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

namespace {
struct EngineKindRegistry {
    std::mutex lock;
    QList<const EngineKind*> kinds;
};
EngineKindRegistry& engineKindRegistry()
{
    static EngineKindRegistry r;
    return r;
}
}  // namespace

void registerEngineKind(const EngineKind* kind)
{
    EngineKindRegistry& r = engineKindRegistry();
    std::lock_guard g(r.lock);
    if (kind && !r.kinds.contains(kind)) r.kinds.prepend(kind);
}

void unregisterEngineKind(const EngineKind* kind)
{
    EngineKindRegistry& r = engineKindRegistry();
    std::lock_guard g(r.lock);
    r.kinds.removeAll(kind);
}

const EngineKind* findEngineKind(const QString& connectionString)
{
    EngineKindRegistry& r = engineKindRegistry();
    std::lock_guard g(r.lock);
    for (const EngineKind* k : r.kinds)
        if (k->target(connectionString)) return k;
    for (const EngineKind* k : {&sqliteEngineKind(), &postgresEngineKind()})
        if (k->target(connectionString)) return k;
    return nullptr;
}

}  // namespace plat::db
