#include "core/Guid.h"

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
