#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <optional>

#include <QString>
#include <QUuid>

// A GUID with the Windows layout and text form. Interface identities are
// compile-time constants, so the parser of the braced text is constexpr; a
// malformed literal fails to compile.
struct TGUID {
    uint32_t D1 = 0;
    uint16_t D2 = 0;
    uint16_t D3 = 0;
    std::array<uint8_t, 8> D4{};

    constexpr TGUID() = default;
    constexpr TGUID(uint32_t d1, uint16_t d2, uint16_t d3, std::array<uint8_t, 8> d4)
        : D1(d1), D2(d2), D3(d3), D4(d4) {}

    // Compile-time construction from "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
    static consteval TGUID literal(const char* text)
    {
        auto r = parseAscii(text, length(text));
        if (!r) throw "malformed GUID literal";
        return *r;
    }

    // Strict parser: exactly the braced 38-character form (any case).
    // Returns nothing for anything else, including the unbraced form.
    static std::optional<TGUID> fromString(const QString& text);
    // The braced upper-case text form, as stored and shown everywhere.
    QString toString() const;
    // The same kTextLength characters written at `out`, for a text that
    // holds the form among others (an SQL literal).
    static constexpr int kTextLength = 38;
    void writeText(QChar* out) const;

    static TGUID create();  // a fresh random GUID
    static constexpr TGUID null() { return TGUID(); }
    constexpr bool isNull() const { return *this == TGUID(); }

    QUuid toQUuid() const;
    static TGUID fromQUuid(const QUuid& u);

    // Two words compared in line at run time: interface queries compare
    // GUIDs along every chain they pass, and a list's read compares its
    // rows' with the row before's.
    friend constexpr bool operator==(const TGUID& a, const TGUID& b)
    {
        if (std::is_constant_evaluated()) return a.D1 == b.D1 && a.D2 == b.D2 && a.D3 == b.D3 && a.D4 == b.D4;
        static_assert(sizeof(TGUID) == 16);
        uint64_t x[2], y[2];
        std::memcpy(x, &a, sizeof x);
        std::memcpy(y, &b, sizeof y);
        return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
    }
    friend constexpr auto operator<=>(const TGUID&, const TGUID&) = default;

    static constexpr std::optional<TGUID> parseAscii(const char* s, std::size_t n)
    {
        if (n != 38 || s[0] != '{' || s[37] != '}') return std::nullopt;
        // At run time the digits are read sixteen at a time where the
        // processor can.
        if (!std::is_constant_evaluated()) return parseDigits(s);
        return parseDigitsByTable(s);
    }

private:
    // The braced form whose braces are checked: its dashes and digits.
    static std::optional<TGUID> parseDigits(const char* s);
    static constexpr std::optional<TGUID> parseDigitsByTable(const char* s)
    {
        if (s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-') return std::nullopt;
        // A table, and one test for a bad digit at the end.
        int bad = 0;
        auto field = [&](std::size_t pos, std::size_t digits) -> uint64_t {
            uint64_t out = 0;
            for (std::size_t i = 0; i < digits; ++i) {
                const int v = kHexDigit[static_cast<unsigned char>(s[pos + i])];
                bad |= v;
                out = out * 16 + uint64_t(v & 15);
            }
            return out;
        };
        const uint64_t a = field(1, 8), b = field(10, 4), c = field(15, 4), d = field(20, 4), e = field(25, 12);
        if (bad < 0) return std::nullopt;
        TGUID g;
        g.D1 = uint32_t(a);
        g.D2 = uint16_t(b);
        g.D3 = uint16_t(c);
        g.D4[0] = uint8_t(d >> 8);
        g.D4[1] = uint8_t(d);
        for (int i = 0; i < 6; ++i) g.D4[2 + i] = uint8_t(e >> (8 * (5 - i)));
        return g;
    }

    // A hexadecimal digit's value by its character; -1 for any other.
    static constexpr std::array<signed char, 256> kHexDigit = [] {
        std::array<signed char, 256> t{};
        for (auto& v : t) v = -1;
        for (int c = 0; c < 10; ++c) t[std::size_t('0' + c)] = static_cast<signed char>(c);
        for (int c = 0; c < 6; ++c) {
            t[std::size_t('a' + c)] = static_cast<signed char>(10 + c);
            t[std::size_t('A' + c)] = static_cast<signed char>(10 + c);
        }
        return t;
    }();
    static constexpr std::size_t length(const char* s)
    {
        std::size_t n = 0;
        while (s[n]) ++n;
        return n;
    }
};

// The text form, for messages and SQL; same as TGUID::toString.
QString GUIDToString(const TGUID& g);
// Strict parse of the braced form; throws EConvertError on anything else.
TGUID StringToGUID(const QString& text);

size_t qHash(const TGUID& g, size_t seed = 0) noexcept;
