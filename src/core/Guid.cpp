#include "core/Guid.h"

#include <QHash>

#include "core/Errors.h"

std::optional<TGUID> TGUID::fromString(const QString& text)
{
    if (text.size() != 38) return std::nullopt;
    QByteArray ascii;
    ascii.reserve(38);
    for (QChar ch : text) {
        if (ch.unicode() > 0x7f) return std::nullopt;
        ascii.append(char(ch.unicode()));
    }
    return parseAscii(ascii.constData(), std::size_t(ascii.size()));
}

QString TGUID::toString() const
{
    // Written by hand: stored lines write two GUIDs each, thousands at a time.
    static constexpr char kHex[] = "0123456789ABCDEF";
    QChar text[38];
    int at = 0;
    auto put = [&](quint64 value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value >>= 4) text[at + i] = QLatin1Char(kHex[value & 15]);
        at += digits;
    };
    text[at++] = u'{';
    put(D1, 8);
    text[at++] = u'-';
    put(D2, 4);
    text[at++] = u'-';
    put(D3, 4);
    text[at++] = u'-';
    put(D4[0], 2);
    put(D4[1], 2);
    text[at++] = u'-';
    for (int i = 2; i < 8; ++i) put(D4[i], 2);
    text[at++] = u'}';
    return QString(text, at);
}

TGUID TGUID::create() { return fromQUuid(QUuid::createUuid()); }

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
