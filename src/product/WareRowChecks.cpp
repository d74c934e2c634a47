// The hints and cell marks of goods lines by voucher kind: one table of
// rules per kind of check, read by one routine for the hints and one for the
// flags. The checks only warn; what a set needs before saving is its
// Validate.

#include "core/Format.h"
#include "product/WareRow.h"

namespace {
// Warns about values in a goods line that look wrong, once as hint text and once as bits in the
// cell flags. Both routines take the rule row of the line kind, turn the column into a TWareCell
// through cellAt, and compare the line's fields with its ware, cost price and stock. They share
// the rule rows and the two band helpers but test separately, so a changed limit has to be changed
// in both. The line's own values are not written here. kWrong and kDoubtful are ORed onto a cell's
// base flags.
constexpr quint32 kWrong = 0x40, kDoubtful = 0x20;

enum class RowHint { None, RemarksNoted, RemarksOrDescription };
enum class CodeRule { Base, Marked };
enum class ModelRule { HintOnly, Marked };
enum class UnitRule { Plain, Doubtful, Wrong };
enum class QuantityHint { BelowOne, Zero, Stock };
enum class QuantityMark { Base, Zero, ZeroOrShort };
enum class PriceHint { NotPositive, AverageBand, OutboundBand };
// OutboundDoubtful and OutboundWrong use the same limits and differ in the mark for a price that
// is too high.
enum class PriceMark { Base, AverageBand, OutboundDoubtful, OutboundWrong, NoList };

// Hint and mark of a cell are separate fields because a kind may explain a value without marking
// it. The rows below fill the fields by position, so a new or moved field has to be carried into
// all six.
struct Rules {
    RowHint row;
    CodeRule code;
    ModelRule model;
    UnitRule unit;
    QuantityHint quantityHint;
    QuantityMark quantityMark;
    PriceHint priceHint;
    PriceMark priceMark;
    // 0: the layout's base flags.
    quint32 total;
};

const Rules& rulesOf(TWareChecks checks)
{
    using C = TWareChecks;
    static const Rules plain{RowHint::None,        CodeRule::Base,        ModelRule::HintOnly,
                             UnitRule::Plain,      QuantityHint::BelowOne, QuantityMark::Base,
                             PriceHint::NotPositive, PriceMark::Base,     0};
    static const Rules inbound{RowHint::RemarksNoted, CodeRule::Marked,      ModelRule::Marked,
                               UnitRule::Doubtful,    QuantityHint::Zero,    QuantityMark::Zero,
                               PriceHint::AverageBand, PriceMark::AverageBand, 0x24001002};
    static const Rules outbound{RowHint::RemarksOrDescription, CodeRule::Marked,      ModelRule::Marked,
                                UnitRule::Wrong,              QuantityHint::Stock,   QuantityMark::ZeroOrShort,
                                PriceHint::OutboundBand,      PriceMark::OutboundDoubtful, 0x24000002};
    // Hints are the same as for outbound lines. The marks differ: a quantity above stock gets no
    // mark, and a price that is too high is wrong, not doubtful.
    static const Rules quotation{RowHint::RemarksOrDescription, CodeRule::Marked,    ModelRule::Marked,
                                 UnitRule::Wrong,              QuantityHint::Stock, QuantityMark::Zero,
                                 PriceHint::OutboundBand,      PriceMark::OutboundWrong, 0x24000002};
    static const Rules transfer{RowHint::RemarksOrDescription, CodeRule::Marked,   ModelRule::Marked,
                                UnitRule::Wrong,              QuantityHint::Zero, QuantityMark::Zero,
                                PriceHint::AverageBand,       PriceMark::AverageBand, 0x24000002};
    // Shortage and price band are told in hints alone: the quantity is marked for zero, the price
    // not at all.
    static const Rules order{RowHint::RemarksOrDescription, CodeRule::Marked,    ModelRule::Marked,
                             UnitRule::Wrong,              QuantityHint::Stock, QuantityMark::Zero,
                             PriceHint::OutboundBand,      PriceMark::NoList,   0};
    switch (checks) {
    case C::Plain: return plain;
    case C::Inbound: return inbound;
    case C::Outbound: return outbound;
    case C::Quotation: return quotation;
    case C::Transfer: return transfer;
    case C::Order: return order;
    }
    return plain;
}

// The bands compare the exact price with a floating product on the raw
// values, as 1.1 × C would be taken.
bool above(Currency price, double factor, Currency base) { return double(price.raw()) > factor * double(base.raw()); }
// Both raw values carry the same scale, so the factor applies directly. The comparison is strict:
// with a base of 10 and a factor of 0.8, a price of 8 is not below, 7.99 is.
bool below(Currency price, double factor, Currency base) { return double(price.raw()) < factor * double(base.raw()); }

QString money(const QString& fmt, Currency value) { return Format(fmt, {Variant(value)}); }
}  // namespace

// An empty string means there is nothing to say about the cell.
QString TWareRow::GetCellHint(int cell)
{
    const Rules& r = rulesOf(m_kind->Checks);
    ComPtr<IWareElement> ware = GetWare();
    // -1 asks about the line as a whole and is answered before cellAt, which takes real columns.
    if (cell == -1) {
        switch (r.row) {
        case RowHint::None: return QString();
        case RowHint::RemarksNoted:
            return m_remarks.isEmpty() ? QString() : Format(QStringLiteral("该行备注:\r\n%s"), {m_remarks});
        case RowHint::RemarksOrDescription:
            if (!m_remarks.isEmpty()) return m_remarks;
            return ware ? ware->GetDescription() : QString();
        }
    }
    bool exists;
    // The result counts only when exists comes back true; layouts differ in their columns.
    const TWareCell c = cellAt(cell, exists);
    if (!exists) return QString();
    switch (c) {
    case TWareCell::Code:
        if (r.code == CodeRule::Marked && !ware)
            return Format(QStringLiteral("无效的配件编号 %0:s "), {m_typedCode});
        return QString();
    case TWareCell::Model:
        return ware && ware->GetApplyFor() != m_model ? QStringLiteral("使用车型错误") : QString();
    case TWareCell::Unit:
        if (!ware || ware->GetUnitName() == m_unit) return QString();
        // Doubtful and Wrong share one text; the difference between them shows in the flags.
        return r.unit == UnitRule::Plain ? QStringLiteral("单位错误") : QStringLiteral("单位不正确");
    case TWareCell::Quantity:
        if (!ware) return QString();
        switch (r.quantityHint) {
        case QuantityHint::BelowOne:
            return m_quantity < Currency::fromInt(1) ? QStringLiteral("数量小于1") : QString();
        case QuantityHint::Zero: return m_quantity.isZero() ? QStringLiteral("数量不能为0") : QString();
        case QuantityHint::Stock:
            // Tested before the stock, so the stock is looked up for quantities of 1 or more.
            if (m_quantity < Currency::fromInt(1)) return QStringLiteral("出库数量不能为负数或零");
            // A quantity equal to the stock passes: with 3 in stock, 3 gives no hint and 4 does.
            if (m_quantity > GetStockAmount()) return money(QStringLiteral("现有库存量%m不足以出库"), GetStockAmount());
            return QString();
        }
        return QString();
    case TWareCell::Price: {
        if (!ware) return QString();
        switch (r.priceHint) {
        case PriceHint::NotPositive: return m_price <= Currency() ? QStringLiteral("价格不正确") : QString();
        case PriceHint::AverageBand: {
            const Currency cost = GetCostPrice();
            // Comes first because a negative price would otherwise be reported as below the band
            // whenever the cost is positive.
            if (m_price < Currency()) return QStringLiteral("价格不能为负数");
            // With a cost of 100, prices from 80 to 110 pass, both ends included. With a cost of
            // 0, any positive price is over the band.
            if (above(m_price, 1.1, cost))
                return money(QStringLiteral("价格超过平均订货价格(%m)10%%\r\n请核实价格"), cost);
            if (below(m_price, 0.8, cost))
                return money(QStringLiteral("价格低于平均订货价格(%m)80%%\r\n请核实价格"), cost);
            return QString();
        }
        case PriceHint::OutboundBand: {
            const Currency cost = GetCostPrice();
            // The floor is the higher of the ware's in-price and its cost, the ceiling five times
            // the higher of cost and out-price. With 12, 10 and 15, prices from 12 to 75 pass.
            if (m_price < std::max(ware->GetInPrice(), cost)) return QStringLiteral("价格过低");
            if (above(m_price, 5, std::max(cost, ware->GetOutPrice()))) return QStringLiteral("价格过高");
            return QString();
        }
        }
        return QString();
    }
    case TWareCell::Name:
    case TWareCell::Total:
    case TWareCell::Remarks: return QString();
    }
    return QString();
}

// Each branch starts from the base flags of its cell and adds at most one of the two marks.
quint32 TWareRow::GetCellFlags(int cell)
{
    const Rules& r = rulesOf(m_kind->Checks);
    bool exists;
    const TWareCell c = cellAt(cell, exists);
    if (!exists) return 0x10000000;
    const bool marked = r.code == CodeRule::Marked;
    switch (c) {
    case TWareCell::Code:
    case TWareCell::Name: {
        if (!marked) return 0x10800000;
        if (GetWare()) return 0x10000000;
        // A blank code is left unmarked, so an empty line does not look faulty; text that led to
        // no ware is marked.
        return c == TWareCell::Code && !m_typedCode.isEmpty() ? 0x10800000 | kWrong : 0x10800000;
    }
    case TWareCell::Model:
        return r.model == ModelRule::Marked && GetWare() && GetWare()->GetApplyFor() != m_model ? 0x10000000 | kWrong
                                                                                                : 0x10000000;
    case TWareCell::Unit: {
        if (r.unit == UnitRule::Plain) return 0x10000000;
        ComPtr<IWareElement> ware = GetWare();
        if (!ware || ware->GetUnitName() == m_unit) return 0x10000000;
        return 0x10000000 | (r.unit == UnitRule::Doubtful ? kDoubtful : kWrong);
    }
    case TWareCell::Quantity: {
        if (r.quantityMark == QuantityMark::Base) return 0x40010000;
        // Without a ware there is no stock to compare with, so this returns before the quantity is
        // judged.
        if (!GetWare()) return 0x44000000;
        // The order of the tests keeps the stock from being read for a zero quantity or for kinds
        // that do not mark a shortage.
        const bool wrong = m_quantity.isZero() || (r.quantityMark == QuantityMark::ZeroOrShort && m_quantity > GetStockAmount());
        return wrong ? 0x44010000 | kWrong : 0x44010000;
    }
    case TWareCell::Price: {
        if (r.priceMark == PriceMark::Base) return 0x20010000;
        if (r.priceMark == PriceMark::NoList) return 0x20000000;
        ComPtr<IWareElement> ware = GetWare();
        if (!ware) return 0x20000000;
        const Currency cost = GetCostPrice();
        if (r.priceMark == PriceMark::AverageBand) {
            // Negative or over the band is wrong, under it merely doubtful: at a cost of 100, 111
            // is wrong and 79 doubtful.
            if (m_price < Currency() || above(m_price, 1.1, cost)) return 0x20010000 | kWrong;
            return below(m_price, 0.8, cost) ? 0x20010000 | kDoubtful : 0x20010000;
        }
        // The test against zero matters when in-price and cost are both 0, where the other two
        // would let a price of 0 through.
        const bool low = m_price <= Currency() || m_price < ware->GetInPrice() || m_price < cost;
        const bool high = above(m_price, 5, std::max(cost, ware->GetOutPrice()));
        // Low is wrong for both outbound marks; high is wrong for one and falls through to
        // doubtful for the other.
        if (low || (high && r.priceMark == PriceMark::OutboundWrong)) return 0x20010000 | kWrong;
        return high ? 0x20010000 | kDoubtful : 0x20010000;
    }
    case TWareCell::Total:
        // A rule row with 0 here leaves the choice to the layout.
        if (r.total) return r.total;
        return m_kind->Layout == TWareLayout::Plain ? 0x20000002 : 0x20001002;
    case TWareCell::Remarks: return 0x10000000;
    }
    return 0x10000000;
}
