// Every registered voucher kind's statements on a fresh book, on both
// engines and in both statement dialects: a kind is a description, so a
// description that does not fit its table shows here, not in the field.

#include "data/VoucherFixture.h"
#include "data/opclass/SQLVoucherOP.h"

namespace VoucherKindsTestFile {

namespace {

// A kind that moves stock and numbers by month: a description of its table
// and nothing more.
inline TVoucherKind MakeStockTestKind()
{
    TVoucherKind k;
    k.Table = QStringLiteral("V_TestStockVoucher");
    k.TypeCaption = QStringLiteral("测试出库单");
    k.KindIID = TGUID::literal("{B3C1E04F-2A7D-4C58-9E16-84D0F52A7B39}");
    k.StockTables = {QStringLiteral("R_TestStock")};
    k.MonthlyNumbers = true;
    TVoucherColumn quantity{QStringLiteral("Quantity"), TBaseColumnType::Money};
    quantity.NegatedOnRed = true;
    TVoucherColumn note{QStringLiteral("Note"), TBaseColumnType::Text};
    note.Width = 6;
    k.Columns << quantity << note << TVoucherColumn{QStringLiteral("WareIID"), TBaseColumnType::Guid}
              << TVoucherColumn{QStringLiteral("Lines"), TBaseColumnType::Integer};
    k.ListColumns = {{QStringLiteral("单据号"), QStringLiteral("SN")},
                     {QStringLiteral("数量"), QStringLiteral("Quantity"), 0x20000000}};
    return k;
}
const TVoucherKind kStockTestKind = MakeStockTestKind();

const TVoucherKind* const kRegistered[] = {RegisterVoucherKind(&kTestVoucher), RegisterVoucherKind(&kStockTestKind)};

QString columnType(const TVoucherColumn& c)
{
    switch (c.Role) {
    case TVoucherColumnRole::Status: return QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    case TVoucherColumnRole::EstablishTime:
    case TVoucherColumnRole::ModifiedTime: return QStringLiteral("${DATETIME} NOT NULL DEFAULT ${NOW}");
    default: break;
    }
    switch (c.Type) {
    case TBaseColumnType::Guid: return QStringLiteral("${GUID}");
    case TBaseColumnType::Money: return QStringLiteral("${MONEY}");
    case TBaseColumnType::DateTime: return QStringLiteral("${DATETIME}");
    case TBaseColumnType::Integer:
    case TBaseColumnType::Bool: return QStringLiteral("INTEGER");
    case TBaseColumnType::Text: return QStringLiteral("TEXT");
    }
    return {};
}

// A value of the column's type that shows a fault in writing it: a quote
// in a text longer than most widths, a fractional amount, a GUID.
Variant sample(const TVoucherColumn& c)
{
    switch (c.Type) {
    case TBaseColumnType::Text: return QStringLiteral("it's a long note");
    case TBaseColumnType::Guid: return TGUID::literal("{0F3A9C1E-6B2D-4E87-A5D0-1C7E93B4F256}").toString();
    case TBaseColumnType::Integer: return 7;
    case TBaseColumnType::Bool: return true;
    case TBaseColumnType::Money: return Currency::fromDouble(12.5);
    case TBaseColumnType::DateTime: return EncodeDateTime(2011, 8, 1, 9, 30, 0, 0);
    }
    return Variant();
}

class RegisteredVoucherKinds : public VoucherBook {
protected:
    // The kind's tables as a book has them: the schema's, else made from
    // the description (the test kinds' own tables).
    void ensureTables(const TVoucherKind& kind)
    {
        Variant ignored;
        if (conn->TryQueryValue(Format(QStringLiteral("select Count(1) from %s;"), {kind.Table}), ignored) != S_OK) {
            QStringList columns{QStringLiteral("IID ${GUID} NOT NULL PRIMARY KEY")};
            for (const TVoucherColumn& c : kind.Columns) columns << c.Name + QLatin1Char(' ') + columnType(c);
            ASSERT_EQ(conn->Execute(tableSQL(Format(QStringLiteral("create table %s (%s);"),
                                                    {kind.Table, columns.join(QStringLiteral(", "))}))),
                      S_OK);
        }
        for (const QString& stock : kind.StockTables)
            if (conn->TryQueryValue(Format(QStringLiteral("select Count(1) from %s;"), {stock}), ignored) != S_OK) {
                ASSERT_EQ(conn->Execute(tableSQL(Format(QStringLiteral("create table %s (VIID ${GUID} NOT NULL, Quantity ${MONEY});"),
                                                        {stock}))),
                          S_OK);
            }
    }
    int status(const TVoucherKind& kind, const TGUID& id)
    {
        const Variant v = conn->QueryValue(
            Format(QStringLiteral("select Status from %s where IID=%s;"), {kind.Table, conn->GuidToSQL(id)}));
        return v.isNumeric() ? v.toInt() : 99;  // 99: no row
    }
    ComPtr<TDBVoucher> voucher(const TVoucherKind& kind, const TGUID& id = TGUID())
    {
        ComPtr<TDBVoucher> v(new TDBVoucher(&kind));
        v->SetAccountBook(book.get());
        if (!id.isNull()) {
            v->SetID(id);
            EXPECT_EQ(v->GetSynchronization()->Synchronize(0, nullptr), 0);
        }
        return v;
    }
    // A new draft with a drawn number and a sample in every own column, saved.
    ComPtr<TDBVoucher> savedDraft(const TVoucherKind& kind)
    {
        ComPtr<TDBVoucher> v = voucher(kind);
        v->Reset();
        v->SetStatus(kVoucherDraft);
        QString sn;
        EXPECT_EQ(v->NewSN(sn), S_OK);
        v->Prem().SN = sn;
        v->Prem().Comments = QStringLiteral("备注");
        for (const TVoucherColumn& c : kind.Columns)
            if (c.Role == TVoucherColumnRole::Own) v->SetField(c.Name, sample(c));
        EXPECT_EQ(v->SqlOp()->Save(true), 0);
        return v;
    }
};
ZELVO_ON_BOTH_ENGINES(RegisteredVoucherKinds);

TEST_P(RegisteredVoucherKinds, EveryKindsStatementsRunOnAFreshBook)
{
    ASSERT_GE(VoucherKinds().size(), 2);
    for (int dialect : {2, 1}) {
        book->dialect = dialect;
        for (const TVoucherKind* kind : VoucherKinds()) {
            SCOPED_TRACE(testing::Message() << kind->Table.toStdString() << " dialect " << dialect);
            ensureTables(*kind);
            ASSERT_FALSE(HasFatalFailure());

            // Saved and read back: every written column by its name.
            ComPtr<TDBVoucher> draft = savedDraft(*kind);
            ComPtr<TDBVoucher> read = voucher(*kind, draft->GetID());
            EXPECT_EQ(read->GetStatus(), kVoucherDraft);
            EXPECT_EQ(read->GetSN(), draft->GetSN());
            EXPECT_EQ(read->GetComments(), QStringLiteral("备注"));
            for (const TVoucherColumn& c : kind->Columns) {
                if (c.Role != TVoucherColumnRole::Own) continue;
                const Variant expected = ColumnValue(c.Type, sample(c));
                const Variant kept = c.Width > 0 ? Variant(expected.toString().left(c.Width)) : expected;
                EXPECT_EQ(VarToStr(read->Field(c.Name)), VarToStr(kept)) << c.Name.toStdString();
            }
            EXPECT_EQ(logRows("LNewLog", draft->GetID()), 1);

            // Post, recheck, undo the recheck, invalidate: each a guarded
            // status change of the kind's table.
            TSQLVoucherOP* op = read->SqlOp();
            EXPECT_EQ(op->Post(true), 0);
            EXPECT_EQ(status(*kind, read->GetID()), kVoucherPosted);
            EXPECT_EQ(op->Recheck(true), 0);
            EXPECT_EQ(status(*kind, read->GetID()), kVoucherRechecked);
            EXPECT_EQ(op->UnCheck(true), 0);
            EXPECT_EQ(status(*kind, read->GetID()), kVoucherPosted);
            for (const QString& stock : kind->StockTables) {
                ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into %s(VIID,Quantity) values (%s,1);"),
                                               {stock, conn->GuidToSQL(read->GetID())})),
                          S_OK);
            }
            EXPECT_EQ(op->Invalidate(true), 0);
            EXPECT_EQ(status(*kind, read->GetID()), kVoucherVoidPosted);
            for (const QString& stock : kind->StockTables) {
                EXPECT_EQ(count(Format(QStringLiteral("select Count(1) from %s where VIID=%s;"),
                                       {stock, conn->GuidToSQL(read->GetID())})),
                          0);
            }

            // Red reversal: the source -3, a copy with its number and its
            // amounts negated.
            ComPtr<TDBVoucher> posted = savedDraft(*kind);
            EXPECT_EQ(posted->SqlOp()->Post(true), 0);
            EXPECT_EQ(posted->SqlOp()->RedReverse(true), 0);
            EXPECT_EQ(status(*kind, posted->GetID()), kVoucherRedSource);
            const Variant copy = conn->QueryValue(Format(QStringLiteral("select IID from %s where SN=%s and Status=-4;"),
                                                         {kind->Table, conn->StrToSQL(posted->GetSN())}));
            ASSERT_FALSE(copy.isNull());
            ComPtr<TDBVoucher> red = voucher(*kind, TGUID::fromString(copy.toString()).value_or(TGUID()));
            for (const TVoucherColumn& c : kind->Columns) {
                if (c.NegatedOnRed) {
                    EXPECT_EQ(red->Field(c.Name).toCurrency(), -ColumnValue(c.Type, sample(c)).toCurrency());
                }
            }

            // Delete: a draft goes; the posted copy stays.
            ComPtr<TDBVoucher> gone = savedDraft(*kind);
            EXPECT_EQ(gone->SqlOp()->Delete(true), 0);
            EXPECT_EQ(status(*kind, gone->GetID()), 99);
            EXPECT_EQ(red->SqlOp()->Delete(true), 1);
        }
    }
}

TEST_F(RegisteredVoucherKinds, NumbersFollowTheKindsForm)
{
    for (const TVoucherKind* kind : kRegistered) {
        ensureTables(*kind);
        ComPtr<TDBVoucher> v = voucher(*kind);
        QString sn;
        EXPECT_EQ(v->NewSN(sn), S_OK);
        EXPECT_EQ(sn, kind->MonthlyNumbers ? QStringLiteral("201108-01") : QStringLiteral("2011-08-01-1"));
    }
}

// One session draws for days and months in turn (the statements that draw
// are made once per table, prefix and form and kept): each draw counts its
// own day's or month's numbers, also on going back to a date drawn before.
TEST_P(RegisteredVoucherKinds, EachDayAndMonthDrawsItsOwnNextNumber)
{
    for (const TVoucherKind* kind : kRegistered) ensureTables(*kind);
    const struct {
        int month, day;
        const char* monthly;
        const char* daily;
    } draws[] = {
        {8, 1, "201108-01", "2011-08-01-1"},
        {9, 15, "201109-01", "2011-09-15-1"},
        {8, 1, "201108-02", "2011-08-01-2"},
        {8, 2, "201108-03", "2011-08-02-1"},
        {9, 15, "201109-02", "2011-09-15-2"},
    };
    for (const auto& d : draws) {
        book->SetBusinessDate(EncodeDate(2011, d.month, d.day));
        for (const TVoucherKind* kind : kRegistered) {
            ComPtr<TDBVoucher> v = savedDraft(*kind);
            EXPECT_EQ(v->Prem().SN.toStdString(), kind->MonthlyNumbers ? d.monthly : d.daily)
                << d.month << "-" << d.day << " " << kind->Table.toStdString();
        }
    }
}

}  // namespace

}  // namespace VoucherKindsTestFile
