#pragma once

// The columns of a list whose rows are no kind's records (reports, logs,
// statements, the account list): one table a list, a row per column, read
// by the four column functions of IPriorityListItem. A column is one row of
// its list's table; no code counts positions, and a column behind a right
// is masked ("***") by the table, not by each report.

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <utility>

#include <QList>
#include <QString>
#include <QStringList>

#include "core/CellValues.h"
#include "core/Guid.h"
#include "core/Variant.h"
#include "interfaces/AppInterfaces.h"
#include "interfaces/UserRights.h"

// The cell flags a column row names, built from the cell view's bits
// (CellFlags) so that no list keeps its own copy of the raw numbers.
namespace ListCell {
inline constexpr quint32 Text = CellFlags::MultiLine;
inline constexpr quint32 Number = CellFlags::Number;
inline constexpr quint32 Money = CellFlags::Money;
inline constexpr quint32 DateTime = CellFlags::DateTime;
inline constexpr quint32 Check = CellFlags::Boolean;
inline constexpr quint32 Summed = CellFlags::Summed;
// Money summed in the totals line.
inline constexpr quint32 SummedMoney = Money | Summed;
inline constexpr quint32 Link = CellFlags::Link;
inline constexpr quint32 Right = CellFlags::RightAligned;
inline constexpr quint32 Narrow = CellFlags::Narrow;
// A fraction shown as a percentage; a ratio shown as a percentage.
inline constexpr quint32 Percent = Number | CellFlags::PercentExcel;
inline constexpr quint32 Ratio = Number | 0x00000008u;
// Colours and weight of a cell's text.
inline constexpr quint32 Grey = 0x00000400u;
inline constexpr quint32 Red = 0x00000200u;
inline constexpr quint32 Violet = 0x00000010u;
inline constexpr quint32 Bold = 0x00000001u;
// A value the user may not see: empty, shown as "***" at the right.
inline constexpr quint32 Masked = CellFlags::Concealed | CellFlags::RightAligned;
// The same where the list shows "***" where the text starts.
inline constexpr quint32 Concealed = CellFlags::Concealed;
}  // namespace ListCell

// The option of a column left out of the default column set.
inline constexpr int ListColumnHidden = -1;

// The right that masks a column: right number Right of the group that
// guards Group. A null group: the column is seen by everyone.
struct TColumnRight {
    TGUID Group{};
    int Right = -1;
    // What a user without the right is shown: the flags and the value.
    quint32 MaskedFlags = ListCell::Masked;
    Variant MaskedValue = Variant(QString());
    bool IsNull() const { return Group.isNull(); }
};

// Whether the book's session user sees a column behind the right.
inline bool SeesColumn(ISqlAccountBookElement* book, const TColumnRight& right)
{
    return right.IsNull() || UserMay(book ? book->GetCurrentUser() : nullptr, right.Group, right.Right);
}

// One column of a list whose rows are of class Row.
template <class Row>
struct TListColumn {
    QString Caption{};
    quint32 Flags = ListCell::Text;
    // 0: in the list's default column set; any other: hidden until the user
    // asks for it (ListColumnHidden).
    int Option = 0;
    // The cell's value.
    std::function<Variant(Row& row)> Value{};
    // A user without this right sees the cell masked: empty, flags Masked.
    TColumnRight Mask{};
    // The cell's flags when they depend on the row; null: Flags.
    std::function<quint32(Row& row)> FlagsOf{};
    // The column header's title when it is not the caption (a link, a
    // caption of several lines); null: the caption.
    std::function<Variant(Row& row)> Title{};
    // The right that masks the cell when it depends on the row (a sale
    // price on an outbound line, a purchase price on the others); null: Mask.
    std::function<TColumnRight(Row& row)> MaskOf{};
};

// The columns of one list, in the order the list shows them.
template <class Row>
class TListColumnTable {
public:
    TListColumnTable() = default;
    TListColumnTable(std::initializer_list<TListColumn<Row>> columns) : m_columns(columns) {}
    // rowFlags: flags every cell of a row takes as well (a disabled
    // record's row in grey).
    explicit TListColumnTable(QList<TListColumn<Row>> columns, std::function<quint32(Row& row)> rowFlags = {})
        : m_columns(std::move(columns)), m_rowFlags(std::move(rowFlags))
    {
    }

    int Count() const { return int(m_columns.size()); }
    const TListColumn<Row>* At(int column) const
    {
        return column >= 0 && column < m_columns.size() ? &m_columns[column] : nullptr;
    }
    const QList<TListColumn<Row>>& Columns() const { return m_columns; }
    // The place of the column of that caption; -1 for none.
    int IndexOf(const QString& caption) const
    {
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_columns[i].Caption == caption) return i;
        return -1;
    }
    QStringList Captions() const
    {
        QStringList captions;
        for (const TListColumn<Row>& c : m_columns) captions << c.Caption;
        return captions;
    }

    QString Caption(int column) const
    {
        const TListColumn<Row>* c = At(column);
        return c ? c->Caption : QString();
    }
    int Option(int column) const
    {
        const TListColumn<Row>* c = At(column);
        return c ? c->Option : -1;
    }
    // The right that masks the row's cell of the column (null: none).
    TColumnRight Mask(Row& row, int column) const
    {
        const TListColumn<Row>* c = At(column);
        if (!c) return {};
        return c->MaskOf ? c->MaskOf(row) : c->Mask;
    }
    // book: whose session user the masks ask.
    quint32 Flags(Row& row, int column, ISqlAccountBookElement* book) const
    {
        const TListColumn<Row>* c = At(column);
        if (!c) return 0;
        const quint32 all = m_rowFlags ? m_rowFlags(row) : 0;
        const TColumnRight mask = Mask(row, column);
        if (!SeesColumn(book, mask)) return mask.MaskedFlags | all;
        return (c->FlagsOf ? c->FlagsOf(row) : c->Flags) | all;
    }
    Variant Value(Row& row, int column, ISqlAccountBookElement* book) const
    {
        const TListColumn<Row>* c = At(column);
        if (!c || !c->Value) return Variant();
        const TColumnRight mask = Mask(row, column);
        if (!SeesColumn(book, mask)) return mask.MaskedValue;
        return c->Value(row);
    }
    Variant Title(Row& row, int column) const
    {
        const TListColumn<Row>* c = At(column);
        if (!c) return Variant();
        return c->Title ? c->Title(row) : Variant(c->Caption);
    }

private:
    QList<TListColumn<Row>> m_columns;
    std::function<quint32(Row& row)> m_rowFlags;
};

// The column functions of IPriorityListItem answered from a table: the
// class declares `const TListColumnTable<Row>& columnTable()` (its list's
// table) and `ISqlAccountBookElement* columnBook()` (whose user the masks
// ask).
#define ZELVO_LIST_COLUMNS()                                                                                      \
    int GetColumnCount() override { return columnTable().Count(); }                                               \
    QString GetColumnCaption(int column) override { return columnTable().Caption(column); }                       \
    int GetColumnOption(int column) override { return columnTable().Option(column); }                             \
    Variant GetColumnValue(int column) override { return columnTable().Value(*this, column, columnBook()); }      \
    quint32 GetColumnFlags(int column) override { return columnTable().Flags(*this, column, columnBook()); }

// The fields a row takes from its statement, by name: the select list is
// written from the same table, so the value at a place is always the field
// that place names, and a field added or moved is one row here.
template <class Row>
struct TRowField {
    QString Name;
    // Takes the field's value (never called for Null or empty).
    std::function<void(Row& row, const Variant& value)> Set;
};

template <class Row>
class TRowFieldTable {
public:
    // keepEmpty: an empty value (not Null) is taken as well.
    TRowFieldTable(std::initializer_list<TRowField<Row>> fields, bool keepEmpty = false)
        : m_fields(fields), m_keepEmpty(keepEmpty)
    {
    }

    QStringList Names() const
    {
        QStringList names;
        for (const TRowField<Row>& f : m_fields) names << f.Name;
        return names;
    }
    // "A,B,C": the select list of the row's statement.
    QString SelectList() const { return Names().join(QLatin1Char(',')); }
    // The value at `place` of a row read with SelectList(); a Null (or,
    // unless kept, empty) value leaves the row's field as it was.
    void Set(Row& row, int place, const Variant& value) const
    {
        if (place < 0 || place >= m_fields.size() || value.isNull() || (!m_keepEmpty && value.isEmpty())) return;
        if (m_fields[place].Set) m_fields[place].Set(row, value);
    }
    // The fields of these names, in this order: a statement that selects
    // some of a row's fields. A name the table does not hold is a fault of
    // the list's code.
    TRowFieldTable Pick(const QStringList& names) const
    {
        TRowFieldTable picked({}, m_keepEmpty);
        for (const QString& name : names) {
            const auto it = std::find_if(m_fields.begin(), m_fields.end(),
                                         [&name](const TRowField<Row>& f) { return f.Name == name; });
            Q_ASSERT_X(it != m_fields.end(), "TRowFieldTable::Pick", "a field the table does not hold");
            if (it != m_fields.end()) picked.m_fields << *it;
        }
        return picked;
    }
    // Every value of a row read with SelectList().
    void SetAll(Row& row, const QList<Variant>& values) const
    {
        for (int i = 0; i < values.size(); ++i) Set(row, i, values[i]);
    }

private:
    QList<TRowField<Row>> m_fields;
    bool m_keepEmpty;
};

// The same for a row with column titles (IRichListItem).
#define ZELVO_RICH_LIST_COLUMNS() \
    ZELVO_LIST_COLUMNS()          \
    Variant GetColumnTitle(int column) override { return columnTable().Title(*this, column); }
