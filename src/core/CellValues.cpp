#include "core/CellValues.h"

#include <algorithm>
#include <cmath>

#include <QCollator>
#include <QRegularExpression>

#include "core/DateTime.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "core/TypedDate.h"

namespace {

// A value that cannot be shown as text (an array, an interface) shows as
// nothing rather than breaking the painting of a list.
QString textOf(const Variant& v)
{
    try {
        return VarToStr(v);
    } catch (const Exception&) {
        return QString();
    }
}

int fromSign(int s)
{
    return s < 0 ? kCompareLess : (s > 0 ? kCompareGreater : kCompareEqual);
}

// Texts in the user's locale, without case: Chinese names sort the way the
// user's system sorts them.
int compareTextLocale(const QString& a, const QString& b)
{
    return fromSign(CellTextCollator().compare(a, b));
}

// The C locale's collator compares the texts themselves (without case) but
// its sort keys are the bytes with case: there the texts are compared.
bool collatorHasKeys()
{
    static const bool keys = CellTextCollator().locale().language() != QLocale::C;
    return keys;
}

int compareTextPlain(const QString& a, const QString& b)
{
    return fromSign(a.compare(b, Qt::CaseInsensitive));
}

bool isEmptyOrNull(const Variant& v) { return v.isEmpty() || v.isNull(); }

bool tryStrToBool(const QString& text, bool& out)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return out = true, true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return out = false, true;
    double d;
    if (TryStrToFloat(t, d)) return out = d != 0, true;
    return false;
}

// A text met by a number, a date or a Boolean is first read as that kind;
// a text that does not read as it cannot be compared as a value, and the
// two are then compared as texts (the case that would make the variant
// comparison fail).
bool textAsKindOf(const QString& text, const Variant& other, Variant& out)
{
    switch (other.type()) {
    case VarType::Boolean: {
        bool b;
        if (!tryStrToBool(text, b)) return false;
        out = Variant(b);
        return true;
    }
    case VarType::Date: {
        TDateTime dt;
        if (TryStrToDateTime(text, dt)) return out = Variant(dt), true;
        double d;
        if (TryStrToFloat(text, d)) return out = Variant(TDateTime(d)), true;
        return false;
    }
    default: {
        qint64 i;
        if (TryStrToInt64(text, i)) return out = Variant(i), true;
        double d;
        if (TryStrToFloat(text, d)) return out = Variant(d), true;
        return false;
    }
    }
}

int compareValues(const Variant& a, const Variant& b)
{
    const VarType ta = a.type(), tb = b.type();
    if (ta == VarType::String && tb == VarType::String) return compareTextLocale(a.toString(), b.toString());
    // Empty and Null equal only their own kind; against anything else they
    // are not comparable as values and compare as (empty) texts.
    if (isEmptyOrNull(a) || isEmptyOrNull(b)) {
        if (ta == tb) return kCompareEqual;
        return compareTextPlain(VarToStr(a), VarToStr(b));
    }
    // Arrays and interfaces have no order; their texts raise below.
    if (ta == VarType::Array || tb == VarType::Array || ta == VarType::Unknown || tb == VarType::Unknown)
        throw EVariantError(QStringLiteral("Invalid variant operation"));
    if (ta == VarType::String || tb == VarType::String) {
        const bool textIsA = ta == VarType::String;
        Variant converted;
        if (!textAsKindOf((textIsA ? a : b).toString(), textIsA ? b : a, converted))
            return compareTextLocale(a.toString(), b.toString());
        return fromSign(textIsA ? VarCompare(converted, b) : VarCompare(a, converted));
    }
    return fromSign(VarCompare(a, b));
}

}  // namespace

Variant DayCellOrNone(TDateTime day) { return day.value == 0 ? Variant(QString()) : Variant(day); }

QString FormatCellValue(quint32 flags, const Variant& value)
{
    try {
        if (flags & CellFlags::Number) {
            if (!value.isNumeric()) return textOf(value);
            if (flags & CellFlags::Percent) {
                // Two decimals, halves away from zero (FormatFloat rounds so).
                return FormatFloat(QStringLiteral("0.00"), value.toDouble() * 100) + QLatin1Char('%');
            }
            return FormatCurr(QStringLiteral(",0.########"), value.toCurrency());
        }
        if (flags & CellFlags::Money) {
            if (!value.isNumeric()) return textOf(value);
            return FormatCurr(QStringLiteral(",0.00"), value.toCurrency());
        }
        if (flags & CellFlags::Concealed) {
            const QString text = textOf(value);
            return text.isEmpty() ? QStringLiteral("***") : text;
        }
    } catch (const Exception&) {
        // A number beyond the money range: show it as it is.
    }
    return textOf(value);
}

Variant TextToCellValue(const QString& text, quint32 flags)
{
    if (flags & CellFlags::Money) {
        Currency c;
        if (TryStrToMoney(text, c)) return Variant(c);
        return Variant(text);
    }
    if (flags & CellFlags::Number) {
        int i;
        if (TryStrToInt(text, i)) return Variant(i);
        double d;
        if (TryStrToFloat(text, d)) return Variant(d);
        return Variant(text);
    }
    if (flags & CellFlags::DateTime) {
        TDateTime dt;
        if (TryStrToDateTime(text, dt)) return Variant(dt);
        // A day as a clerk types it into a date box ("2026.12.18",
        // "20261218", full-width digits); one that does not exist stays text.
        const QDate typed = ReadTypedDate(text);
        if (typed.isValid()) return Variant(fromQDate(typed));
        return Variant(text);
    }
    if (flags & CellFlags::Boolean) {
        bool b;
        if (tryStrToBool(text, b)) return Variant(b);
        return Variant(text);
    }
    return Variant(text);
}

bool TryStrToMoney(const QString& text, Currency& value)
{
    // Commas only where they group thousands: "1,5" or "12,34" is no
    // grouped figure (one and a half? fifteen?) and was read as 15.
    QString plain = text;
    if (GroupsThousands(text)) plain.remove(QLatin1Char(','));
    // A figure finer than the ten-thousandth kept is not rounded to one
    // the text does not say ("1,234.56789" was 1234.5679).
    const std::optional<Currency> read = Currency::fromExactString(plain);
    if (read) value = *read;
    return read.has_value();
}

bool GroupsThousands(const QString& text)
{
    static const QRegularExpression grouped(QStringLiteral("^\\s*[+-]?[0-9]{1,3}(,[0-9]{3})+(\\.[0-9]*)?\\s*$"));
    return grouped.match(text).hasMatch();
}

int CompareVariants(const Variant& a, const Variant& b)
{
    try {
        return compareValues(a, b);
    } catch (const Exception&) {
    }
    try {
        return compareTextLocale(VarToStr(a), VarToStr(b));
    } catch (const Exception&) {
        return kCompareNone;
    }
}

int CompareCellValues(const Variant& a, const Variant& b)
{
    if (a.type() == VarType::String && b.type() == VarType::String) {
        double x, y;
        if (TryStrToFloat(a.toString(), x) && TryStrToFloat(b.toString(), y))
            return x < y ? kCompareLess : (x > y ? kCompareGreater : kCompareEqual);
    }
    return CompareVariants(a, b);
}

const QCollator& CellTextCollator()
{
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

TCellSortKey::TCellSortKey(Variant value) : m_value(std::move(value))
{
    switch (m_value.type()) {
    case VarType::Empty:
    case VarType::Null: m_kind = Kind::Blank; break;
    case VarType::String: {
        m_kind = Kind::Text;
        // The text is read once: a short one is built from the value's own
        // storage, a long one shares the value's string.
        const QString text = m_value.toString();
        m_numericText = TryStrToFloat(text, m_num.d);
        if (text.isEmpty()) break;
        if (collatorHasKeys()) {
            m_collation = CellTextCollator().sortKey(text);
        } else {
            // Code point by code point, as the C collator's comparison
            // without case folds them.
            // Most texts (Chinese, digits, lower case) fold to themselves:
            // those share the text instead of building a copy.
            const bool foldsToItself = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
                return !c.isSurrogate() && QChar::toCaseFolded(c.unicode()) == c.unicode();
            });
            if (foldsToItself) {
                m_folded = text;
                break;
            }
            m_folded.reserve(text.size());
            for (char32_t c : text.toUcs4()) {
                const char32_t f = QChar::toCaseFolded(c);
                if (QChar::requiresSurrogates(f)) {
                    m_folded += QChar(QChar::highSurrogate(f));
                    m_folded += QChar(QChar::lowSurrogate(f));
                } else {
                    m_folded += QChar(char16_t(f));
                }
            }
        }
        break;
    }
    case VarType::Integer:
    case VarType::Int64:
        m_kind = Kind::Integer;
        m_num.i = m_value.toInt64();
        break;
    case VarType::Currency:
        m_kind = Kind::Money;
        m_num.i = m_value.toCurrency().raw();
        break;
    case VarType::Double:
        m_kind = Kind::Float;
        m_num.d = m_value.toDouble();
        break;
    case VarType::Date:
        m_kind = Kind::Date;
        m_num.d = m_value.toDateTime().value;
        break;
    default: m_kind = Kind::Other; break;
    }
}

namespace {

template <class T>
int compareOrdered(const T& a, const T& b)
{
    return a < b ? kCompareLess : (b < a ? kCompareGreater : kCompareEqual);
}

}  // namespace

TCellSortSlot TCellSortKey::Slot() const
{
    TCellSortSlot slot;
    slot.kind = quint8(m_kind);
    slot.num.i = m_num.i;
    if (m_kind == Kind::Text) {
        slot.numericText = m_numericText;
        slot.emptyText = m_value.textView().isEmpty();
        slot.collated = m_collation.has_value();
        if (m_collation) {
            slot.text = &*m_collation;
        } else {
            slot.text = m_folded.constData();
            slot.textSize = qint32(m_folded.size());
            for (qsizetype i = 0; i < 4; ++i)
                slot.prefix = (slot.prefix << 16) | (i < m_folded.size() ? m_folded.at(i).unicode() : 0u);
        }
    }
    return slot;
}

// Two keys of one kind that the slots carry in full compare by their slots;
// anything else by the values themselves.
int CompareCellSortSlotsAll(const TCellSortSlot& a, const TCellSortSlot& b)
{
    using Kind = TCellSortKey::Kind;
    static_assert(quint8(Kind::Text) == TCellSortSlot::kText && quint8(Kind::Integer) == TCellSortSlot::kInteger &&
                  quint8(Kind::Money) == TCellSortSlot::kMoney);
    if (a.kind != b.kind) return kCompareAskKeys;
    switch (Kind(a.kind)) {
    case Kind::Blank: return kCompareEqual;
    case Kind::Text:
        if (a.numericText && b.numericText)
            return a.num.d < b.num.d ? kCompareLess : (a.num.d > b.num.d ? kCompareGreater : kCompareEqual);
        if (a.emptyText || b.emptyText) return compareOrdered(!a.emptyText, !b.emptyText);
        if (a.collated && b.collated)
            return fromSign(static_cast<const QCollatorSortKey*>(a.text)->compare(*static_cast<const QCollatorSortKey*>(b.text)));
        if (!a.collated && !b.collated)
            return fromSign(QtPrivate::compareStrings(QStringView(static_cast<const QChar*>(a.text), a.textSize),
                                                      QStringView(static_cast<const QChar*>(b.text), b.textSize),
                                                      Qt::CaseSensitive));
        return kCompareAskKeys;
    case Kind::Integer:
    case Kind::Money: return compareOrdered(a.num.i, b.num.i);
    case Kind::Float: return compareOrdered(a.num.d, b.num.d);
    case Kind::Date: return compareOrdered(TDateTime(a.num.d), TDateTime(b.num.d));
    case Kind::Other: break;
    }
    return kCompareAskKeys;
}

int CompareCellSortKeys(const TCellSortKey& a, const TCellSortKey& b)
{
    const int r = CompareCellSortSlots(a.Slot(), b.Slot());
    return r != kCompareAskKeys ? r : CompareCellValues(a.m_value, b.m_value);
}
