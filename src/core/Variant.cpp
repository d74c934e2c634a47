/*
 * Implements a value that carries its own type, with Delphi-like rules for converting, comparing
 * and adding. A type tag says which union member is live, and each conversion switches on it,
 * throwing EVariantError where the type has no such reading. Comparison and addition first settle
 * Null, Empty, arrays and interfaces, then pick the most exact arithmetic both operands allow. The
 * order of those tests matters, because the conversions used further down throw on the types ruled
 * out above.
 */
#include "core/Variant.h"

#include <cmath>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "core/Errors.h"
#include "core/ExportText.h"
#include "core/Format.h"

namespace {

// Being noreturn, this and its neighbours let a converting function end in a call to them without
// a return value.
[[noreturn]] void cannotConvert(VarType from, const char* to)
{
    throw EVariantError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                            .arg(VarTypeName(from), QLatin1String(to)));
}

[[noreturn]] void overflow(VarType from, const char* to)
{
    throw EVariantError(QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
                            .arg(VarTypeName(from), QLatin1String(to)));
}

[[noreturn]] void invalidOperation()
{
    throw EVariantError(QStringLiteral("Invalid variant operation"));
}

// Delphi's Round: halves go to the even neighbour.
bool roundEven(double d, qint64& out)
{
    if (!std::isfinite(d)) return false;
    double r = std::round(d);
    // Halving first makes the tie fall on an even number: 2.5 gives 2 * round(1.25) = 2, and 3.5
    // gives 2 * round(1.75) = 4.
    if (std::fabs(d - std::trunc(d)) == 0.5) r = 2.0 * std::round(d / 2.0);
    // The upper bound is exclusive: 2^63 itself does not fit a qint64, and the largest qint64 has
    // no exact double.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return false;
    out = qint64(r);
    return true;
}

qint64 roundEvenCurrency(Currency c)
{
    const qint64 raw = c.raw();
    qint64 q = raw / Currency::kScale;
    const qint64 r = raw % Currency::kScale;
    const qint64 ar = r < 0 ? -r : r;
    // The sign comes from raw, as q may be 0: -0.75 has q = 0 and must become -1. On a tie only an
    // odd q moves, so 2.5 stays 2 and 3.5 becomes 4.
    if (ar > Currency::kScale / 2 || (ar == Currency::kScale / 2 && (q % 2) != 0)) q += raw < 0 ? -1 : 1;
    return q;
}

bool isIntegral(VarType t)
{
    return t == VarType::Boolean || t == VarType::Integer || t == VarType::Int64;
}

// Uses only operator<, so it also serves types such as TDateTime, and it reduces a string
// comparison's result to -1, 0 or 1.
template <class T>
int sign3(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

Variant Variant::Null()
{
    Variant v;
    v.m_type = VarType::Null;
    return v;
}

Variant::Variant(bool v) : m_type(VarType::Boolean) { m_u.b = v; }
Variant::Variant(int v) : m_type(VarType::Integer) { m_u.i = v; }
Variant::Variant(qint64 v) : m_type(VarType::Int64) { m_u.i64 = v; }
Variant::Variant(double v) : m_type(VarType::Double) { m_u.d = v; }
Variant::Variant(Currency v) : m_type(VarType::Currency) { m_u.i64 = v.raw(); }
Variant::Variant(TDateTime v) : m_type(VarType::Date) { m_u.d = v.value; }
Variant::Variant(const QString& v) : m_type(VarType::String)
{
    // A longer text shares the caller's string; a null or empty one stays
    // a QString, so the difference between the two survives.
    if (v.size() > 0 && v.size() <= kShortText) setText(v);
    else new (&m_u.str) QString(v);
}
// Needed for string literals: without this overload a const char pointer would convert to bool
// before QString and make a Boolean.
Variant::Variant(const char* utf8) : Variant(QString::fromUtf8(utf8)) {}

// The caller guarantees a length of 1 to kShortText; a longer text would run past the buffer. The
// tail is zeroed so that no code unit is left undefined.
void Variant::setText(QStringView text)
{
    m_short = quint8(text.size());
    std::copy_n(text.utf16(), text.size(), m_u.shortText);
    std::fill(m_u.shortText + text.size(), m_u.shortText + kShortText, u'\0');
}
Variant::Variant(const QList<Variant>& items) : m_type(VarType::Array)
{
    // The union does not construct its members, so the shared pointer is built in place. The list
    // behind it is const and cannot be changed through the pointer.
    new (&m_u.array) std::shared_ptr<const QList<Variant>>(std::make_shared<const QList<Variant>>(items));
}
Variant::Variant(const ComPtr<IInterface>& intf) : m_type(VarType::Unknown)
{
    new (&m_u.intf) ComPtr<IInterface>(intf);
}

bool Variant::isNumeric() const
{
    // As Delphi's VarIsNumeric: ordinal types (Boolean among them) and floats.
    switch (m_type) {
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Int64:
    case VarType::Double:
    case VarType::Currency:
        return true;
    default:
        return false;
    }
}

// Tests for nonzero without rounding, so a Double of 0.4 is true although toInt64 makes it 0.
// Null, arrays and interfaces throw.
bool Variant::toBool() const
{
    switch (m_type) {
    case VarType::Empty:
        return false;
    case VarType::Boolean:
        return m_u.b;
    case VarType::Integer:
        return m_u.i != 0;
    case VarType::Int64:
    case VarType::Currency:
        // Currency is tested on its raw scaled value, so even 0.0001 counts as true.
        return m_u.i64 != 0;
    case VarType::Double:
    case VarType::Date:
        return m_u.d != 0;
    case VarType::String: {
        const QString t = text().trimmed();
        if (t.compare(u"True", Qt::CaseInsensitive) == 0) return true;
        if (t.compare(u"False", Qt::CaseInsensitive) == 0) return false;
        double d;
        // Any other text must be a number: "0" is false, "2.5" is true, and "yes" throws.
        if (TryStrToFloat(text(), d)) return d != 0;
        break;
    }
    default:
        break;
    }
    cannotConvert(m_type, "Boolean");
}

int Variant::toInt() const
{
    // All types go through the 64-bit reading, so rounding and text rules are the same for both
    // widths; only the range check is added. A text "3000000000" passes there and overflows here.
    const qint64 v = toInt64();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) overflow(m_type, "Integer");
    return int(v);
}

qint64 Variant::toInt64() const
{
    qint64 out = 0;
    switch (m_type) {
    case VarType::Empty:
        return 0;
    case VarType::Boolean:
        return m_u.b ? -1 : 0;
    case VarType::Integer:
        return m_u.i;
    case VarType::Int64:
        return m_u.i64;
    case VarType::Currency:
        return roundEvenCurrency(Currency::fromRaw(m_u.i64));
    case VarType::Double:
    case VarType::Date:
        if (!roundEven(m_u.d, out)) overflow(m_type, "Int64");
        return out;
    case VarType::String: {
        // The integer reading comes first because a double cannot hold every integer beyond 2^53.
        // Only a text such as "2.5" takes the second way and is rounded to even, here 2.
        if (TryStrToInt64(text(), out)) return out;
        double d;
        if (TryStrToFloat(text(), d)) {
            if (!roundEven(d, out)) overflow(m_type, "Int64");
            return out;
        }
        break;
    }
    default:
        break;
    }
    cannotConvert(m_type, "Int64");
}

double Variant::toDouble() const
{
    switch (m_type) {
    case VarType::Empty:
        return 0;
    case VarType::Boolean:
        return m_u.b ? -1 : 0;
    case VarType::Integer:
        return m_u.i;
    case VarType::Int64:
        // Beyond 2^53 this may round: 9007199254740993 becomes 9007199254740992. Exact comparisons
        // therefore avoid this path.
        return double(m_u.i64);
    case VarType::Currency:
        return Currency::fromRaw(m_u.i64).toDouble();
    case VarType::Double:
    case VarType::Date:
        return m_u.d;
    case VarType::String: {
        double d;
        if (TryStrToFloat(text(), d)) return d;
        break;
    }
    default:
        break;
    }
    cannotConvert(m_type, "Double");
}

Currency Variant::toCurrency() const
{
    try {
        switch (m_type) {
        case VarType::Empty:
            return Currency();
        case VarType::Boolean:
            return Currency::fromInt(m_u.b ? -1 : 0);
        case VarType::Integer:
            return Currency::fromInt(m_u.i);
        case VarType::Int64:
            return Currency::fromInt(m_u.i64);
        case VarType::Currency:
            return Currency::fromRaw(m_u.i64);
        case VarType::Double:
        case VarType::Date:
            return Currency::fromDouble(m_u.d);
        case VarType::String:
            if (const auto c = Currency::fromString(text())) return *c;
            break;
        default:
            break;
        }
    } catch (const EConvertError&) {
        // The value is named: an amount read from a book that lies beyond
        // what the program counts in reaches the clerk with these words.
        throw EVariantError(AmountBeyondText(QStringLiteral("金额"), toString()));
    }
    // Kept outside the try block, so a text or type that is no amount gets the plain conversion
    // error and not the words about an amount out of range.
    cannotConvert(m_type, "Currency");
}

TDateTime Variant::toDateTime() const
{
    switch (m_type) {
    case VarType::Empty:
        return TDateTime();
    case VarType::Date:
        return TDateTime(m_u.d);
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Int64:
    case VarType::Double:
    case VarType::Currency:
        // A number is taken as a count of days with the time as its fraction, so 1.5 is noon on
        // 1899-12-31.
        return TDateTime(toDouble());
    case VarType::String: {
        TDateTime dt;
        // The date reading has precedence; a text is tried as a day count only when it is no date.
        if (TryStrToDateTime(text(), dt)) return dt;
        double d;
        if (TryStrToFloat(text(), d)) return TDateTime(d);
        break;
    }
    default:
        break;
    }
    cannotConvert(m_type, "Date");
}

// Empty gives a null string, but Null throws, as do arrays and interfaces. VarToStr and VarToText
// are the milder ways in.
QString Variant::toString() const
{
    switch (m_type) {
    case VarType::Empty:
        return QString();
    case VarType::Boolean:
        return m_u.b ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Integer:
        return QString::number(m_u.i);
    case VarType::Int64:
        return QString::number(m_u.i64);
    case VarType::Double:
        return FloatToStr(m_u.d);
    case VarType::Currency:
        return Currency::fromRaw(m_u.i64).toString();
    case VarType::Date:
        return DateTimeToStr(TDateTime(m_u.d));
    case VarType::String:
        return text();
    default:
        break;
    }
    cannotConvert(m_type, "String");
}

QList<Variant> Variant::toArray() const
{
    if (m_type != VarType::Array) throw EVariantError(QStringLiteral("Variant is not an array"));
    return *m_u.array;
}

// Empty counts as no interface and gives a null pointer; Null, like the other types, throws.
ComPtr<IInterface> Variant::toInterface() const
{
    if (m_type == VarType::Empty) return {};
    if (m_type != VarType::Unknown) cannotConvert(m_type, "Unknown");
    return m_u.intf;
}

QVariant Variant::toQVariant() const
{
    switch (m_type) {
    case VarType::Empty:
        return QVariant();
    case VarType::Null:
        // Kept apart from the invalid QVariant used for Empty, so fromQVariant can restore either
        // one.
        return QVariant::fromValue(nullptr);
    case VarType::Boolean:
        return QVariant(m_u.b);
    case VarType::Integer:
        return QVariant(m_u.i);
    case VarType::Int64:
        return QVariant(qlonglong(m_u.i64));
    case VarType::Double:
        return QVariant(m_u.d);
    case VarType::Currency:
        // QVariant has no Currency of its own, so the amount leaves as a double and comes back
        // through fromQVariant as a Double.
        return QVariant(Currency::fromRaw(m_u.i64).toDouble());
    case VarType::Date:
        return QVariant(toQDateTime(TDateTime(m_u.d)));
    case VarType::String:
        return QVariant(text());
    case VarType::Array: {
        QVariantList list;
        list.reserve(m_u.array->size());
        for (const Variant& v : *m_u.array) list.append(v.toQVariant());
        return list;
    }
    case VarType::Unknown:
        // The whole Variant is wrapped, which keeps the interface reference held; fromQVariant
        // unwraps it again.
        return QVariant::fromValue(*this);
    }
    return QVariant();
}

Variant Variant::fromQVariant(const QVariant& v)
{
    if (!v.isValid()) return Variant();
    const int id = v.typeId();
    // Asked before the null test, so that a wrapped Variant comes back as it is, with its own
    // type.
    if (id == qMetaTypeId<Variant>()) return v.value<Variant>();
    if (id == QMetaType::Nullptr || v.isNull()) return Null();
    switch (id) {
    case QMetaType::Bool:
        return Variant(v.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Variant(v.toInt());
    // An unsigned 32-bit value may exceed an int, so it is widened to Int64.
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return Variant(qint64(v.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        // Above the qint64 range a Double keeps the magnitude but loses the last digits; a cast
        // would turn the value negative.
        if (u > qulonglong(std::numeric_limits<qint64>::max())) return Variant(double(u));
        return Variant(qint64(u));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return Variant(v.toDouble());
    case QMetaType::QDateTime:
        return Variant(fromQDateTime(v.toDateTime()));
    case QMetaType::QDate:
        return Variant(fromQDate(v.toDate()));
    case QMetaType::QTime:
        return Variant(TDateTime(v.toTime().msecsSinceStartOfDay() / kMSecsPerDay));
    case QMetaType::QByteArray:
        return Variant(QString::fromUtf8(v.toByteArray()));
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QList<Variant> items;
        // Converted item by item, so nested lists become nested arrays.
        for (const QVariant& item : v.toList()) items.append(fromQVariant(item));
        return Variant(items);
    }
    default:
        break;
    }
    // Texts arrive here as well. A type that QVariant cannot turn into text gives an empty String,
    // not an error.
    return Variant(v.toString());
}

// ---------------------------------------------------------------------------
// Comparison

namespace {

int compareNumbers(const Variant& a, const Variant& b)
{
    const VarType ta = a.type(), tb = b.type();
    if (isIntegral(ta) && isIntegral(tb)) return sign3(a.toInt64(), b.toInt64());
    const bool exactA = isIntegral(ta) || ta == VarType::Currency;
    const bool exactB = isIntegral(tb) || tb == VarType::Currency;
    if (exactA && exactB) {
        // Whole numbers scaled to ten-thousandths; __int128 so none overflow.
        auto scaled = [](const Variant& v) -> __int128 {
            return v.type() == VarType::Currency ? __int128(v.toCurrency().raw())
                                                 : __int128(v.toInt64()) * Currency::kScale;
        };
        return sign3(scaled(a), scaled(b));
    }
    return sign3(a.toDouble(), b.toDouble());
}

// A text met by a number: its numeric value, when it has one. Decimal
// texts become doubles; against a Currency that still compares equal for
// the same decimal value, both sides being the nearest double to it.
bool numericText(const QString& s, Variant& out)
{
    qint64 i;
    // Whole numbers stay Int64, so long digit strings compare exactly with integers. When the text
    // is no number, out is left alone.
    if (TryStrToInt64(s, i)) {
        out = Variant(i);
        return true;
    }
    double d;
    if (TryStrToFloat(s, d)) {
        out = Variant(d);
        return true;
    }
    return false;
}

int compareTextWith(const Variant& text, const Variant& other)
{
    // Text against a number or a date: numerically when the text is a number
    // (or a date text against a date), else as texts.
    if (other.type() == VarType::Date) {
        TDateTime dt;
        if (TryStrToDateTime(text.toString(), dt)) return sign3(dt, other.toDateTime());
    }
    Variant num;
    // Text "10" is greater than Integer 9 here, though as text it would sort before it. "abc"
    // against 5 falls through and is compared with "5" by characters.
    if (numericText(text.toString(), num)) {
        if (other.type() == VarType::Date) return sign3(num.toDouble(), other.toDouble());
        return compareNumbers(num, other);
    }
    return sign3(text.toString().compare(other.toString(), Qt::CaseSensitive), 0);
}

}  // namespace

int VarCompare(const Variant& a, const Variant& b)
{
    const VarType ta = a.type(), tb = b.type();
    // Null equals Null and sorts before everything else. It must be settled first, as the
    // conversions below throw on it.
    if (ta == VarType::Null || tb == VarType::Null) {
        if (ta == tb) return 0;
        return ta == VarType::Null ? -1 : 1;
    }
    // Empty takes the neutral value of the other side's type: it equals 0 and an empty text, and
    // is greater than -3.
    if (ta == VarType::Empty || tb == VarType::Empty) {
        if (ta == tb) return 0;
        const bool aEmpty = ta == VarType::Empty;
        const Variant& other = aEmpty ? b : a;
        int r;
        switch (other.type()) {
        case VarType::String:
            r = sign3(QStringView().compare(other.textView(), Qt::CaseSensitive), 0);
            break;
        case VarType::Array:
            r = -1;  // nothing comes before an array's elements
            break;
        case VarType::Unknown:
            r = other.toInterface() ? -1 : 0;
            break;
        default:
            r = compareNumbers(Variant(0), other);
            break;
        }
        // r was worked out with Empty on the left, so it is turned round when Empty is on the
        // right.
        return aEmpty ? r : -r;
    }
    if (ta == VarType::Array || tb == VarType::Array) {
        // An array ranks above any value that is not one; interfaces, handled next, rank above all
        // that remain.
        if (ta != tb) return ta == VarType::Array ? 1 : -1;
        const QList<Variant> xa = a.toArray(), xb = b.toArray();
        // The first differing element decides, so [2] is greater than [1, 9]. If one array is the
        // start of the other, the shorter comes first.
        for (qsizetype i = 0; i < std::min(xa.size(), xb.size()); ++i)
            if (const int r = VarCompare(xa[i], xb[i])) return r;
        return sign3(xa.size(), xb.size());
    }
    if (ta == VarType::Unknown || tb == VarType::Unknown) {
        if (ta != tb) return ta == VarType::Unknown ? 1 : -1;
        // The temporary reference ends with this statement, but the pointer stays valid because a
        // still holds the object; the same goes for b.
        IInterface* pa = a.toInterface().get();
        IInterface* pb = b.toInterface().get();
        if (SameObject(pa, pb)) return 0;
        // Address order means nothing beyond giving different objects a consistent order while
        // they live.
        return sign3(reinterpret_cast<quintptr>(pa), reinterpret_cast<quintptr>(pb));
    }
    if (ta == VarType::String && tb == VarType::String)
        return sign3(a.textView().compare(b.textView(), Qt::CaseSensitive), 0);
    if (ta == VarType::String) return compareTextWith(a, b);
    if (tb == VarType::String) return -compareTextWith(b, a);
    // Compared as bools, so false comes before true; the numeric route would reverse them, true
    // being -1.
    if (ta == VarType::Boolean && tb == VarType::Boolean) return sign3(a.toBool(), b.toBool());
    if (ta == VarType::Date && tb == VarType::Date) return sign3(a.toDateTime(), b.toDateTime());
    return compareNumbers(a, b);
}

bool operator==(const Variant& a, const Variant& b)
{
    // Equality follows VarCompare, so different types can be equal: Integer 1, Double 1.0 and text
    // "1" all match one another.
    return VarCompare(a, b) == 0;
}

// ---------------------------------------------------------------------------
// Addition

Variant operator+(const Variant& a, const Variant& b)
{
    const VarType ta = a.type(), tb = b.type();
    // Stands before the Null test, so Null plus an array is an error and not Null.
    if (ta == VarType::Array || tb == VarType::Array || ta == VarType::Unknown || tb == VarType::Unknown)
        invalidOperation();
    // Null swallows the other operand, whereas Empty adds nothing and hands the other back with
    // its type unchanged.
    if (ta == VarType::Null || tb == VarType::Null) return Variant::Null();
    if (ta == VarType::Empty) return b;
    if (tb == VarType::Empty) return a;
    // Only two texts are joined: "1" + "2" is "12", while "1" + Integer 2 is the Double 3.
    if (ta == VarType::String && tb == VarType::String) return Variant(a.toString() + b.toString());
    // A text among numbers is read as a Double (EVariantError if it is none).
    if (ta == VarType::Date || tb == VarType::Date) return Variant(TDateTime(a.toDouble() + b.toDouble()));
    if (ta == VarType::String || tb == VarType::String || ta == VarType::Double || tb == VarType::Double)
        return Variant(a.toDouble() + b.toDouble());
    // Reached only when the other side is a Currency or a whole number, so the sum stays in
    // Currency; a Double operand has already made it a Double.
    if (ta == VarType::Currency || tb == VarType::Currency) {
        try {
            return Variant(a.toCurrency() + b.toCurrency());
        } catch (const EConvertError&) {
            throw EVariantError(AmountBeyondText(QStringLiteral("金额")));
        }
    }
    const qint64 x = a.toInt64(), y = b.toInt64();
    qint64 sum;
    // A sum beyond 64 bits goes on as a Double, giving up the last digits instead of wrapping
    // round.
    if (__builtin_add_overflow(x, y, &sum)) return Variant(double(x) + double(y));
    if (ta == VarType::Int64 || tb == VarType::Int64) return Variant(sum);
    // Two ints may outgrow their type: 2147483647 + 1 becomes the Int64 2147483648. An Int64
    // operand keeps the result Int64 even when it would fit an int.
    if (sum < std::numeric_limits<int>::min() || sum > std::numeric_limits<int>::max()) return Variant(sum);
    return Variant(int(sum));
}

// ---------------------------------------------------------------------------

QString VarToStr(const Variant& v)
{
    // Null has to be caught here because toString throws on it.
    if (v.isNull() || v.isEmpty()) return QString();
    return v.toString();
}

QString VarToText(const Variant& v)
{
    try {
        return VarToStr(v);
    } catch (const Exception&) {
        // An array or an interface has no text of its own.
        return QString();
    }
}

bool VarIsNull(const Variant& v) { return v.isNull(); }
bool VarIsEmpty(const Variant& v) { return v.isEmpty(); }
bool VarIsClear(const Variant& v)
{
    // An interface variant with a null pointer counts as clear; Null does not.
    return v.isEmpty() || (v.type() == VarType::Unknown && !v.toInterface());
}

Variant VarArrayOf(const QList<Variant>& items) { return Variant(items); }

int VarArrayHighBound(const Variant& v)
{
    // An empty array gives -1, so a loop from 0 to the bound does not run. A value that is no
    // array throws.
    return int(v.toArray().size()) - 1;
}

QString VarTypeName(VarType t)
{
    switch (t) {
    case VarType::Empty: return QStringLiteral("Empty");
    case VarType::Null: return QStringLiteral("Null");
    case VarType::Boolean: return QStringLiteral("Boolean");
    case VarType::Integer: return QStringLiteral("Integer");
    case VarType::Int64: return QStringLiteral("Int64");
    case VarType::Double: return QStringLiteral("Double");
    case VarType::Currency: return QStringLiteral("Currency");
    case VarType::Date: return QStringLiteral("Date");
    case VarType::String: return QStringLiteral("String");
    case VarType::Array: return QStringLiteral("Array");
    case VarType::Unknown: return QStringLiteral("Unknown");
    }
    // Reached only by a value outside the enumeration, since the switch names each type.
    return QString();
}
