#include "data/ValueRows.h"

namespace {

int fixedSizeOf(TBaseColumnType type)
{
    switch (type) {
    case TBaseColumnType::Text: return int(sizeof(quint16));
    case TBaseColumnType::Guid: return int(sizeof(TGUID));
    case TBaseColumnType::Integer:
    case TBaseColumnType::Bool: return int(sizeof(qint32));
    case TBaseColumnType::Money: return int(sizeof(qint64));
    case TBaseColumnType::DateTime: return int(sizeof(double));
    }
    return 0;
}

int alignmentOf(TBaseColumnType type) { return type == TBaseColumnType::Guid ? 4 : fixedSizeOf(type); }

}  // namespace

TValueRowLayout::TValueRowLayout(const QList<TBaseColumnType>& types) : m_types(types)
{
    int at = 0;
    for (TBaseColumnType type : m_types) {
        const int align = alignmentOf(type);
        at = (at + align - 1) / align * align;
        m_offsets << at;
        at += fixedSizeOf(type);
    }
    // The texts that follow are UTF-16.
    m_fixedSize = (at + 1) / 2 * 2;
}

void TValueRowLayout::putFixed(char* at, TBaseColumnType type, const Variant& v) const
{
    const bool none = v.isNull() || v.isEmpty();
    switch (type) {
    case TBaseColumnType::Text: break;
    case TBaseColumnType::Guid: put(at, ColumnGuid(v)); break;
    case TBaseColumnType::Integer: put(at, qint32(none ? 0 : v.toInt())); break;
    case TBaseColumnType::Bool: put(at, qint32(none ? 0 : v.toBool())); break;
    case TBaseColumnType::Money: put(at, (none ? Currency() : v.toCurrency()).raw()); break;
    case TBaseColumnType::DateTime: put(at, (none ? TDateTime() : v.toDateTime()).value); break;
    }
}

QStringView TValueRowLayout::TextView(const char* block, int k) const
{
    const char* text = block + m_fixedSize;
    for (int j = 0; j < k; ++j)
        if (m_types[j] == TBaseColumnType::Text) text += get<quint16>(block + m_offsets[j]) * 2;
    return QStringView(reinterpret_cast<const QChar*>(text), get<quint16>(block + m_offsets[k]));
}

QString TValueRowLayout::Text(const char* block, int k) const { return TextView(block, k).toString(); }

Variant TValueRowLayout::Value(const char* block, int k) const
{
    switch (m_types[k]) {
    case TBaseColumnType::Text: return Variant(Text(block, k));
    case TBaseColumnType::Guid: return Variant(Guid(block, k).toString());
    case TBaseColumnType::Integer: return Variant(int(Integer(block, k)));
    case TBaseColumnType::Bool: return Variant(Integer(block, k) != 0);
    case TBaseColumnType::Money: return Variant(Money(block, k));
    case TBaseColumnType::DateTime: return Variant(DateTime(block, k));
    }
    return Variant();
}
