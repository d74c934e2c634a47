#pragma once

#include <optional>

#include <QCollatorSortKey>
#include <QString>
#include <QtGlobal>

#include "core/Currency.h"
#include "core/Variant.h"

// Cell flags: the 32-bit kind set every cellset gives per column (and per
// cell). The value-kind bits decide how a cell is shown, read back and
// compared; the display bits are read by the cell view.
namespace CellFlags {
inline constexpr quint32 DateTime = 0x80000000u;
inline constexpr quint32 Number = 0x40000000u;
inline constexpr quint32 Money = 0x20000000u;
inline constexpr quint32 MultiLine = 0x10000000u;
// The cell's rich (HTML) value goes unchanged into HTML outputs.
inline constexpr quint32 RichHtml = 0x08000000u;
// The column's values are summed in footers.
inline constexpr quint32 Summed = 0x04000000u;
// The user may not see this column's values (set instead of Money when the
// user lacks the right).
inline constexpr quint32 Concealed = 0x02000000u;
inline constexpr quint32 Boolean = 0x01000000u;
// A link: the cell's rich value is a list the views open in its place.
inline constexpr quint32 Link = 0x00100000u;
// A narrow column in the column-width estimate.
inline constexpr quint32 Narrow = 0x00080000u;
// Alignment of the text (left when neither).
inline constexpr quint32 Centred = 0x00008000u;
inline constexpr quint32 RightAligned = 0x00000100u;
// The list operations format the value through IProgram.FormatValue.
inline constexpr quint32 ProgramFormat = 0x00002000u;
// With Number: the value is a fraction shown as a percentage (either bit).
inline constexpr quint32 Percent = 0x00000008u | 0x00000004u;
inline constexpr quint32 PercentExcel = 0x00000004u;  // the bit the Excel cells read
}  // namespace CellFlags

// The display text of a cell value under its column's flags.
QString FormatCellValue(quint32 flags, const Variant& value);
// A day for a list cell: an empty cell for the zero date (a field never
// set, or NULL in a row written outside the program), which would read
// 1899-12-30.
Variant DayCellOrNone(TDateTime day);
// Reads a text back into a value of the kind the flags name; a text that
// does not read as that kind stays a string.
Variant TextToCellValue(const QString& text, quint32 flags);
// Money from a text, also with thousands separators ("1,234.50"); a comma
// anywhere else ("1,5"), or decimals beyond the four kept ("12.34567"),
// does not read.
bool TryStrToMoney(const QString& text, Currency& value);
// True when the text is a figure whose commas group its whole part in
// thousands ("1,234", "-12,345.5").
bool GroupsThousands(const QString& text);

// Results of the cell comparisons.
inline constexpr int kCompareEqual = 0;
inline constexpr int kCompareLess = 1;     // A sorts first
inline constexpr int kCompareGreater = 2;
inline constexpr int kCompareNone = 3;     // not comparable

// Two strings compare as texts without case in the user's locale; other
// values by the variant rules (numbers numerically, dates by time).
int CompareVariants(const Variant& a, const Variant& b);
// As CompareVariants, except that two numeric texts compare as numbers, so
// list columns of numeric texts sort by value ("9" before "10").
int CompareCellValues(const Variant& a, const Variant& b);

// The collator list texts are compared with (the user's locale, no case).
const QCollator& CellTextCollator();

// The part of a sort key a comparison reads first, small enough to be kept
// next to the row in the sort's own array: comparing two slots touches no
// other memory for numbers and one collation key per side for texts.
struct TCellSortSlot {
    // The kinds, in TCellSortKey's order.
    enum : quint8 { kBlank, kText, kInteger, kMoney, kFloat, kDate, kOther };
    union {
        qint64 i;
        double d;
    } num{};
    // The collation key, or the folded text's characters (textSize of them).
    const void* text = nullptr;
    // The folded text's first four code units, the first one highest (0 for
    // none): two texts whose prefixes differ are ordered by them alone,
    // without reading the characters from memory elsewhere.
    quint64 prefix = 0;
    qint32 textSize = 0;
    quint8 kind = 0;
    bool numericText = false;
    bool emptyText = false;
    bool collated = false;
};
// CompareCellSortSlots' answer when the two slots alone cannot tell (mixed
// or rare kinds): CompareCellSortKeys on the keys decides.
inline constexpr int kCompareAskKeys = 4;


// A cell value read once for sorting: classified as a number, a text (with
// its collation key, or a numeric reading) or a rarer kind, so that comparing
// two keys copies no text and parses nothing. CompareCellSortKeys gives what
// CompareCellValues gives for the two values, pair by pair, so a sort over
// keys orders a list exactly as a sort over the values would.
class TCellSortKey {
public:
    explicit TCellSortKey(Variant value = Variant());
    const Variant& Value() const { return m_value; }
    // Points into this key: valid while the key is neither moved nor freed.
    TCellSortSlot Slot() const;
    friend int CompareCellSortKeys(const TCellSortKey& a, const TCellSortKey& b);
    friend int CompareCellSortSlotsAll(const TCellSortSlot& a, const TCellSortSlot& b);

private:
    enum class Kind : quint8 { Blank, Text, Integer, Money, Float, Date, Other };
    Variant m_value;
    Kind m_kind = Kind::Other;
    bool m_numericText = false;
    union {
        qint64 i;
        double d;
    } m_num{};
    // Texts only: the collator's key where it has keys of its own, else
    // the text folded as the collator folds it before comparing.
    std::optional<QCollatorSortKey> m_collation;
    QString m_folded;
};
int CompareCellSortKeys(const TCellSortKey& a, const TCellSortKey& b);
// The result of CompareCellSortKeys for the slots' keys, or kCompareAskKeys.
int CompareCellSortSlotsAll(const TCellSortSlot& a, const TCellSortSlot& b);
// The same, with the kinds a list sort meets most (money and integers, texts
// compared by their folded characters) answered without a call.
inline int CompareCellSortSlots(const TCellSortSlot& a, const TCellSortSlot& b)
{
    if (a.kind == b.kind) {
        if (a.kind == TCellSortSlot::kMoney || a.kind == TCellSortSlot::kInteger)
            return a.num.i < b.num.i ? kCompareLess : (b.num.i < a.num.i ? kCompareGreater : kCompareEqual);
        if (a.kind == TCellSortSlot::kText && !a.collated && !b.collated && !a.emptyText && !b.emptyText &&
            !(a.numericText && b.numericText)) {
            // By UTF-16 code unit, then by length: QString::compare's order
            // with case, without its call for texts of a few characters.
            if (a.prefix != b.prefix) return a.prefix < b.prefix ? kCompareLess : kCompareGreater;
            const auto* x = static_cast<const char16_t*>(a.text);
            const auto* y = static_cast<const char16_t*>(b.text);
            const qint32 n = qMin(a.textSize, b.textSize);
            for (qint32 i = 0; i < n; ++i)
                if (x[i] != y[i]) return x[i] < y[i] ? kCompareLess : kCompareGreater;
            return a.textSize < b.textSize ? kCompareLess : (a.textSize > b.textSize ? kCompareGreater : kCompareEqual);
        }
    }
    return CompareCellSortSlotsAll(a, b);
}
