#pragma once

#include <algorithm>
#include <concepts>
#include <memory>
#include <type_traits>

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include "core/ComObject.h"
#include "core/Currency.h"
#include "core/DateTime.h"

enum class VarType { Empty, Null, Boolean, Integer, Int64, Double, Currency, Date, String, Array, Unknown };

// The one dynamic value of the system, with Delphi's variant rules:
// Unassigned (Empty) and Null are different things; Empty reads as 0, "" or
// false, while Null refuses to become a number or a text (EVariantError),
// except through VarToStr. Failed conversions raise EVariantError.
// Database rows arrive as arrays of these, one value per column.
class Variant {
public:
    Variant() = default;  // Unassigned
    Variant(const Variant& o) : m_type(o.m_type) { copyFrom(o); }
    Variant(Variant&& o) noexcept { takeFrom(o); }
    ~Variant() { destroy(); }
    // The old payload is let go last: the source may live inside it (an
    // element of this value's own array).
    Variant& operator=(const Variant& o)
    {
        if (this != &o) {
            Variant old(std::move(*this));
            m_type = o.m_type;
            copyFrom(o);
        }
        return *this;
    }
    Variant& operator=(Variant&& o) noexcept
    {
        if (this != &o) {
            Variant old(std::move(*this));
            takeFrom(o);
        }
        return *this;
    }
    static Variant Null();

    Variant(bool v);
    Variant(int v);
    Variant(qint64 v);
    Variant(double v);
    Variant(Currency v);
    Variant(TDateTime v);
    Variant(const QString& v);
    Variant(const char* utf8);
    Variant(const QList<Variant>& items);  // a variant array
    Variant(const ComPtr<IInterface>& intf);
    template <class I>
        requires std::is_base_of_v<IInterface, I> && (!std::is_same_v<I, IInterface>)
    Variant(const ComPtr<I>& intf) : Variant(ComPtr<IInterface>(intf.get())) {}
    template <class I>
        requires std::is_base_of_v<IInterface, I>
    Variant(I* intf) : Variant(ComPtr<IInterface>(intf)) {}
    // Other integer types: Integer when the value fits 32 bits, else Int64.
    template <std::integral T>
        requires(!std::is_same_v<T, bool> && !std::is_same_v<T, int> && !std::is_same_v<T, qint64>)
    Variant(T v) : Variant(fromIntegral(v)) {}
    // Any other pointer would silently become a Boolean.
    template <class T>
        requires(!std::is_base_of_v<IInterface, T> && !std::is_same_v<std::remove_cv_t<T>, char>)
    Variant(T*) = delete;

    VarType type() const { return m_type; }
    bool isEmpty() const { return m_type == VarType::Empty; }
    bool isNull() const { return m_type == VarType::Null; }
    // Boolean, Integer, Int64, Double or Currency, as Delphi's VarIsNumeric
    // (a Date is not numeric).
    bool isNumeric() const;
    bool isArray() const { return m_type == VarType::Array; }

    // Booleans are -1 (True) and 0 as numbers; "True"/"False" (any case) and
    // numeric texts become Booleans. Doubles become integers by rounding
    // halves to even, as Delphi's Round does; out of range raises.
    bool toBool() const;
    int toInt() const;
    qint64 toInt64() const;
    double toDouble() const;
    Currency toCurrency() const;
    TDateTime toDateTime() const;
    // Boolean "True"/"False", Double as FloatToStr, Currency as CurrToStr,
    // Date as DateTimeToStr. Null, arrays and interfaces raise.
    QString toString() const;
    // The text of a String value without a copy; an empty text for others.
    // It lives as long as this value is neither changed nor destroyed.
    QStringView textView() const
    {
        if (m_type != VarType::String) return {};
        return m_short ? QStringView(m_u.shortText, m_short) : QStringView(m_u.str);
    }
    QList<Variant> toArray() const;        // raises for anything but an array
    ComPtr<IInterface> toInterface() const;  // Empty gives null

    // Qt model boundary: Empty is an invalid QVariant, Null a QVariant
    // holding nullptr, Currency a double, Date a QDateTime, an array a
    // QVariantList; an interface travels as the Variant itself.
    QVariant toQVariant() const;
    static Variant fromQVariant(const QVariant& v);

    // Delphi's loose comparison: Null equals Null and is less than anything
    // else; Empty compares as 0 or ""; numbers against numeric texts compare
    // numerically; texts compare case-sensitively by code unit (CompareStr).
    // Where Delphi would raise (a number against a non-numeric text) the two
    // are compared as texts, so sorting mixed lists never throws.
    friend bool operator==(const Variant& a, const Variant& b);
    // Texts concatenate; numbers add (Integer overflow promotes to Int64,
    // Int64 overflow to Double); a text meeting a number becomes a Double;
    // Date plus a number stays a Date; Null plus anything is Null; Empty is
    // 0 or "".
    friend Variant operator+(const Variant& a, const Variant& b);

private:
    template <class T>
    static Variant fromIntegral(T v)
    {
        if constexpr (std::is_signed_v<T>) {
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) return Variant(int(v));
            return Variant(qint64(v));
        } else {
            if (v <= unsigned(std::numeric_limits<int>::max())) return Variant(int(v));
            if (v <= quint64(std::numeric_limits<qint64>::max())) return Variant(qint64(v));
            return Variant(double(v));
        }
    }

    // A value holds one of its kinds at a time: the payloads share their
    // storage, so a cell of a large list costs 32 bytes, not the sum of them.
    // A text of up to kShortText code units is kept in that storage itself
    // (m_short counts them): most cells of a list are short texts, and each
    // would otherwise be an allocation of its own beside the cell.
    static constexpr qsizetype kShortText = 12;
    void setText(QStringView text);
    QString text() const { return m_short ? QStringView(m_u.shortText, m_short).toString() : m_u.str; }

    void copyFrom(const Variant& o)
    {
        switch (m_type) {
        case VarType::String:
            if (o.m_short) {
                m_short = o.m_short;
                std::copy_n(o.m_u.shortText, kShortText, m_u.shortText);
            } else {
                new (&m_u.str) QString(o.m_u.str);
            }
            break;
        case VarType::Array: new (&m_u.array) std::shared_ptr<const QList<Variant>>(o.m_u.array); break;
        case VarType::Unknown: new (&m_u.intf) ComPtr<IInterface>(o.m_u.intf); break;
        default: m_u.i64 = o.m_u.i64; break;
        }
    }
    // Leaves o Empty.
    void takeFrom(Variant& o) noexcept
    {
        m_type = o.m_type;
        switch (m_type) {
        case VarType::String:
            if (o.m_short) {
                m_short = o.m_short;
                std::copy_n(o.m_u.shortText, kShortText, m_u.shortText);
            } else {
                new (&m_u.str) QString(std::move(o.m_u.str));
            }
            break;
        case VarType::Array: new (&m_u.array) std::shared_ptr<const QList<Variant>>(std::move(o.m_u.array)); break;
        case VarType::Unknown: new (&m_u.intf) ComPtr<IInterface>(std::move(o.m_u.intf)); break;
        default: m_u.i64 = o.m_u.i64; break;
        }
        o.destroy();
    }
    void destroy() noexcept
    {
        switch (m_type) {
        case VarType::String:
            if (!m_short) m_u.str.~QString();
            break;
        case VarType::Array: m_u.array.~shared_ptr(); break;
        case VarType::Unknown: m_u.intf.~ComPtr(); break;
        default: break;
        }
        m_type = VarType::Empty;
        m_short = 0;
        m_u.i64 = 0;
    }

    VarType m_type = VarType::Empty;
    quint8 m_short = 0;  // code units in shortText; 0: a String's text is str
    union Payload {
        // All of it zero, not just the number: a value moved out of a plain
        // number keeps the rest of the words, which the optimiser otherwise
        // takes for an unset string or array when it checks the destructor.
        Payload() : words{} {}
        ~Payload() {}
        quint64 words[sizeof(QString) / sizeof(quint64)];
        bool b;
        int i;
        qint64 i64;
        double d;
        QString str;
        char16_t shortText[kShortText];
        std::shared_ptr<const QList<Variant>> array;
        ComPtr<IInterface> intf;
    } m_u;
};

Q_DECLARE_METATYPE(Variant)

int VarCompare(const Variant& a, const Variant& b);  // -1, 0 or 1, rules as operator==
QString VarToStr(const Variant& v);                  // "" for Null and Empty
bool VarIsNull(const Variant& v);
bool VarIsEmpty(const Variant& v);  // Unassigned
bool VarIsClear(const Variant& v);  // Unassigned, or an interface value holding null
Variant VarArrayOf(const QList<Variant>& items);
int VarArrayHighBound(const Variant& v);  // count - 1; raises for a non-array
QString VarTypeName(VarType t);           // "Empty", "Null", "String", ... for messages
