#pragma once

// The goods-line inquiries: single lines of the stock journal instead of
// whole vouchers, in three families (what went out, what transfers moved in,
// what came in), each with its navigator node of date, period and all lists
// and, for customers and providers, the lines of one counterpart. The
// families differ only in their data (view, words, list IDs, columns); one
// row class, one list class and one node class serve all three. A row opens
// the voucher its line belongs to.
// A list of a million lines keeps each as a light row of plain values
// (data/ValueRows.h); its cells are worked out by one line element of the
// family (TGoodsLineRow, the cursor) loaded with the row's values.

#include <memory>

#include "core/DateRanges.h"
#include "data/DBCollection.h"
#include "data/DBManagers.h"
#include "data/opclass/CollectionOP.h"
#include "stock/WareLedger.h"

struct TGoodsLineFamily;
class TGoodsLineRows;
const TGoodsLineFamily& OutWareFamily();
const TGoodsLineFamily& MWareFamily();
const TGoodsLineFamily& InWareFamily();

class TGoodsLineRow : public Implements<TC_AWareElement, IShortCutElement> {
public:
    explicit TGoodsLineRow(const TGoodsLineFamily& family) : m_family(family) {}
    ZELVO_CLASS(TGoodsLineRow)
    TGUID GetID() override { return TC_AWareElement::GetID(); }
    QString GetCaption() override { return {}; }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    // The voucher the line belongs to.
    ComPtr<IInterface> GetTarget() override;

    // The value at a place of RowFields()' select list; NULL leaves the field.
    void SetFieldValue(int index, const Variant& value) override;
    // The fields of a goods line by name.
    static const TRowFieldTable<TC_AWareElement>& RowFields();

    int GetColumnCount() override;
    QString GetColumnCaption(int column) override;
    Variant GetColumnValue(int column) override;
    int GetColumnOption(int column) override;
    quint32 GetColumnFlags(int column) override;
    // Quantity × price, without the discount.
    Currency GetSum() override { return SumOf(Amount, PerPrice); }
    // The line's amount as its voucher stored it among the lines' total:
    // quantity × price to the ten-thousandth, a half to the even one, as
    // the money type multiplies. Beyond what the program counts in raises
    // EConvertError.
    static Currency SumOf(const Currency& amount, const Currency& perPrice);
    // The line's total after its voucher's discount: its amount (SumOf) ×
    // the discount, taken the same way; with no discount the amount itself.
    // Worked out in exact decimals, never in floating point: a double
    // loses the ten-thousandth of a total from some 10^11 on and turns a
    // half (0.5 × 0.0001) the wrong way.
    static Currency TotalOf(const Currency& amount, const Currency& perPrice, const Currency& discount);
    // The "合计" cell: TotalOf, or SumOf for a moved line, which has no discount.
    Currency Total();

    // The line's cost price: the ware's in the line's period (the moving
    // average while the month is open), for moved lines the ware's current
    // one; asked once per ware and period of the list's read (Rows).
    Currency RowCostPrice();

    // The cursor of a list's rows: now the line of the ID, its values set
    // next; the cost asked for the line before is forgotten.
    void BeginLine(const TGUID& id);
    // The rows of the read whose lines the cursor shows: they keep the
    // records the lines name and their cost prices, asked once a read and a
    // step of lines at a time. None: each line asks the book for its own.
    TGoodsLineRows* Rows = nullptr;

private:
    bool granted(int column);
    // The price after the discount (a moved line's own price).
    Currency sold() const;
    // The line's ware, its store room and the counterpart or sending store
    // room (OrganIID) of the column's cell, as the read's rows keep them.
    ComPtr<IWareElement> ware();
    ComPtr<IInterface> named(int cell);
    const TGoodsLineFamily& m_family;
};

// Which lines a list holds.
enum class TGoodsLineFolder { Today, ThisWeek, ThisMonth, PriorMonth, ThisYear, PriorYear, All, NoPeriod, Period, Organ };

class TGoodsLineList : public TDBReadAbleCollection, public TFieldsItemSource {
public:
    TGoodsLineList(const TGoodsLineFamily& family, TGoodsLineFolder folder, ComPtr<IPeriodElement> period = nullptr,
                   ComPtr<IOrganElement> organ = nullptr);
    ~TGoodsLineList() override;
    ZELVO_CLASS(TGoodsLineList)

    QString GetCaption() override;
    QString GetDescription() override;
    QString GetTypeCaption() override { return QStringLiteral("台帐"); }
    QString GetIconURL() override { return QStringLiteral("res://ZelvoUI.dll/FOLDER_REPORT.BMP"); }
    QString GetHref() override;
    QString GetListSQL() override;
    QString GetListCountSQL() override;
    // A light row of the line's shown values.
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override;
    // The same row read from the engine's fields.
    ComPtr<IInterface> ItemFromFields(const TFields& fields) override;
    bool LastItemIsLightRow() const override { return true; }
    // Leaving the book, the rows read so far let it go too.
    void SetAccountBook(ISqlAccountBookElement* book) override;

    TGoodsLineFolder Folder() const { return m_folder; }
    // The dates of a date list, from the book's business date now.
    TDateRange CalcDateRange();

private:
    // What follows "where": one condition for the whole list (`apart`
    // false, the count), or a condition per part of the list's statement
    // (a date list's years), each part read newest first off an index.
    QStringList conditions(bool apart);

    const TGoodsLineFamily& m_family;
    TGoodsLineFolder m_folder;
    ComPtr<IPeriodElement> m_period;
    ComPtr<IOrganElement> m_organ;
    // What the rows of the last read share (the cursor, the costs).
    ComPtr<TGoodsLineRows> m_rows;
};

class TGoodsLineManager : public TDBSimpleFolder {
public:
    explicit TGoodsLineManager(const TGoodsLineFamily& family);
    ZELVO_CLASS(TGoodsLineManager)
    QString GetCaption() override;
    QString GetDescription() override { return GetCaption(); }
    TGUID GetTypeIID() override;
    // Today; with closed months the open lines, the newest closed month and
    // the one before it, else this week, this month and last month; then
    // this year, last year and all.
    int LoadData() override;

private:
    const TGoodsLineFamily& m_family;
};

void RegisterGoodsLineKinds();
