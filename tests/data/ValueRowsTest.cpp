// The blocks the rows of long lists keep their values in: what a block
// gives back is what the book's row holds, for every type of value, read
// from the engine's fields as the lists read them and from general values
// as a voucher's row is made, on both engines.

#include <vector>

#include "AdoBookFixture.h"
#include "core/Format.h"
#include "data/ValueRows.h"

namespace ValueRowsTestFile {

namespace {

class ValueRows : public AdoBook {};

ZELVO_ON_BOTH_ENGINES(ValueRows);

using T = TBaseColumnType;

// The row's columns after the IID, as the statement below selects them.
const QList<TBaseColumnType> kTypes{T::Integer, T::Bool,  T::Text, T::Text, T::DateTime, T::Guid,
                                    T::Guid,    T::Money, T::Guid, T::Guid, T::Text};
enum { kStatus, kFlag, kComments, kSN, kDate, kProvider, kRoom, kAmount, kCatalog, kPeriod, kEmployee };
const QString kSelect = QStringLiteral("select IID,Status,Status,Comments,SN,VrDate,Provider_IID,StoreRoomIID,WareAmount,"
                                       "CatalogIID,PeriodIID,EmployeeName from V_InStoreRoom order by SN");

struct Made {
    int status;
    QString comments, sn;
    TDateTime date;
    TGUID provider, room;
    Currency amount;
    TGUID catalog, period;
    QString employee;
};

}  // namespace

// GUIDs a block keeps by their place in the layout's table: rows that name
// the same, alternating, null after a value and a value after null, one
// named by two columns, and new ones after many; beside them every other
// type, NULL and empty included.
TEST_P(ValueRows, ABlockGivesBackEveryValueOfTheBooksRow)
{
    const TGUID a = TGUID::create(), b = TGUID::create(), c = TGUID::create();
    const TDateTime day = EncodeDate(2026, 8, 3), stamp(day.value + EncodeTime(13, 45, 7, 250).value);
    QList<Made> made = {
        {0, QStringLiteral("到货"), QStringLiteral("01"), day, a, b, Currency::fromDouble(750.3), c, {}, QStringLiteral("李四")},
        {1, QStringLiteral("到货"), QStringLiteral("02"), day, a, b, Currency::fromDouble(750.3), c, {}, QStringLiteral("李四")},
        {0, {}, QStringLiteral("03"), stamp, b, a, Currency::fromDouble(-0.0001), {}, a, {}},
        {2, QStringLiteral("x"), QStringLiteral("04"), stamp, a, b, Currency(), c, {}, QStringLiteral("王五")},
        {0, QStringLiteral("一段很长的备注,比一个短文本长得多"), QStringLiteral("05"), {}, {}, {}, Currency::fromDouble(1e9), {}, {}, {}},
        {0, {}, QStringLiteral("06"), day, a, a, Currency::fromDouble(12.5), a, a, QStringLiteral("it's")},
    };
    for (int i = 0; i < 40; ++i)
        made << Made{i % 3, {}, QStringLiteral("1%1").arg(i, 2, 10, QLatin1Char('0')), day, TGUID::create(),
                     i % 2 ? a : TGUID::create(), Currency::fromDouble(i), c, i % 5 ? TGUID() : TGUID::create(), {}};
    auto sqlOf = [this](const TGUID& id) { return id.isNull() ? QStringLiteral("NULL") : conn->GuidToSQL(id); };
    for (const Made& m : made)
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_InStoreRoom(IID,Status,Comments,SN,VrDate,Provider_IID,"
                                                      "StoreRoomIID,WareAmount,CatalogIID,PeriodIID,EmployeeName) "
                                                      "values (%s,%d,%s,%s,%s,%s,%s,%s,%s,%s,%s);"),
                                       {conn->GuidToSQL(TGUID::create()), m.status,
                                        m.comments.isNull() ? QStringLiteral("NULL") : conn->StrToSQL(m.comments),
                                        conn->StrToSQL(m.sn),
                                        m.date.value == 0 ? QStringLiteral("NULL") : conn->DateTimeToSQL(m.date),
                                        sqlOf(m.provider), sqlOf(m.room), CurrToStr(m.amount), sqlOf(m.catalog),
                                        sqlOf(m.period),
                                        m.employee.isNull() ? QStringLiteral("NULL") : conn->StrToSQL(m.employee)})),
                  S_OK);

    // GUIDs by place, and the provider (a new one on most rows) kept whole.
    for (const QList<int>& whole : {QList<int>{}, QList<int>{kProvider}}) {
        SCOPED_TRACE(whole.isEmpty() ? "every GUID by place" : "the provider kept whole");
        // One layout reads the rows as a list does; a copy of it makes each row
        // again from the row's general values, as a row made from a voucher.
        TValueRowLayout layout(kTypes, whole);
        const TValueRowLayout copy = layout;
        TValueArena arena;
        QList<const char*> fromFields;
        std::vector<std::unique_ptr<char[]>> fromValues;
        std::unique_ptr<TADORecordset> rows = conn->OpenRecordset(kSelect);
        ASSERT_TRUE(rows);
        for (; !rows->eof(); rows->moveNext()) {
            fromFields << layout.EncodeFields(rows->fields(), [](int k) { return k + 1; }, arena);
            const QList<Variant> values = rows->fields().values();
            fromValues.push_back(copy.Encode([&values](int k) -> const Variant& { return values[k + 1]; }));
        }
        ASSERT_EQ(fromFields.size(), made.size());

        for (int r = 0; r < made.size(); ++r) {
            const Made& m = made[r];
            SCOPED_TRACE(m.sn.toStdString());
            for (const char* block : {fromFields[r], static_cast<const char*>(fromValues[std::size_t(r)].get())}) {
                EXPECT_EQ(layout.Integer(block, kStatus), m.status);
                EXPECT_EQ(layout.Value(block, kFlag).toBool(), m.status != 0);
                EXPECT_EQ(layout.Text(block, kComments), m.comments);
                EXPECT_EQ(layout.Text(block, kSN), m.sn);
                EXPECT_EQ(layout.DateTime(block, kDate).value, m.date.value);
                EXPECT_EQ(layout.Money(block, kAmount), m.amount);
                EXPECT_EQ(layout.Text(block, kEmployee), m.employee);
                const struct {
                    int k;
                    TGUID id;
                } guids[] = {{kProvider, m.provider}, {kRoom, m.room}, {kCatalog, m.catalog}, {kPeriod, m.period}};
                for (const auto& g : guids) {
                    EXPECT_EQ(layout.Guid(block, g.k), g.id) << "column " << g.k;
                    EXPECT_EQ(copy.Guid(block, g.k), g.id) << "column " << g.k;
                    EXPECT_EQ(layout.Value(block, g.k).toString(), g.id.toString());
                }
            }
            // Both ways make the same values, and a GUID is the same as the
            // row before's exactly when the book's are.
            for (int k = 0; k < kTypes.size(); ++k)
                EXPECT_TRUE(layout.Same(fromFields[r], fromValues[std::size_t(r)].get(), k)) << "column " << k;
            if (r == 0) continue;
            const Made& before = made[r - 1];
            const struct {
                int k;
                bool same;
            } guids[] = {{kProvider, m.provider == before.provider},
                         {kRoom, m.room == before.room},
                         {kCatalog, m.catalog == before.catalog},
                         {kPeriod, m.period == before.period}};
            for (const auto& g : guids)
                EXPECT_EQ(layout.Same(fromFields[r], fromFields[r - 1], g.k), g.same) << "column " << g.k;
        }
    }
}

// The table of GUIDs gives each GUID one place and back the GUID of a
// place, however the GUIDs are alike: counted up in their last bytes (as
// a bulk fill numbers them), in their first ones, differing in one byte
// only, or random; each asked again after the table has grown many times.
TEST(GuidTable, EachGuidHasOnePlaceThatGivesItBack)
{
    auto counted = [](int i, bool last) {
        TGUID g = TGUID::literal("{C2000000-0000-4000-8000-000000000000}");
        auto* bytes = reinterpret_cast<unsigned char*>(&g);
        for (int b = 0; b < 4; ++b) bytes[last ? 15 - b : b] = static_cast<unsigned char>(i >> (8 * b));
        return g;
    };
    QList<TGUID> ids;
    for (int i = 1; i <= 5000; ++i) ids << counted(i, true) << counted(i, false);
    for (int byte = 0; byte < 16; ++byte) {
        TGUID g = TGUID::literal("{D7000000-0000-4000-8000-000000000000}");
        reinterpret_cast<unsigned char*>(&g)[byte] ^= 0x5A;
        ids << g;
    }
    for (int i = 0; i < 2000; ++i) ids << TGUID::create();
    TGuidTable table;
    EXPECT_EQ(table.PlaceOf(TGUID()), 0u);
    QList<quint32> places;
    for (const TGUID& id : ids) places << table.PlaceOf(id);
    ASSERT_EQ(table.Count(), ids.size() + 1);
    for (int i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(places[i], quint32(i + 1)) << ids[i].toString().toStdString();
        EXPECT_EQ(table.PlaceOf(ids[i]), places[i]) << ids[i].toString().toStdString();
        EXPECT_EQ(table.At(places[i]), ids[i]);
    }
    EXPECT_EQ(table.Count(), ids.size() + 1);
    EXPECT_EQ(table.PlaceOf(TGUID()), 0u);
}

// GUIDs alike but for a count in any two neighbouring bytes (the last two
// as a bulk fill or another program numbers them) spread over the table:
// no look-up passes more than a few dozen slots on its way to its own.
TEST(GuidTable, GuidsCountedUpInAnyTwoBytesSpreadOverTheTable)
{
    for (int byte = 0; byte < 15; ++byte) {
        TGuidTable table;
        for (int i = 1; i <= 4000; ++i) {
            TGUID g = TGUID::literal("{C5000000-0000-4000-8000-000000000000}");
            auto* bytes = reinterpret_cast<unsigned char*>(&g);
            bytes[byte] ^= static_cast<unsigned char>(i);
            bytes[byte + 1] ^= static_cast<unsigned char>(i >> 8);
            table.PlaceOf(g);
        }
        ASSERT_EQ(table.Count(), 4001) << "counted in bytes " << byte << " and " << byte + 1;
        EXPECT_LE(table.LongestSearch(), 64) << "counted in bytes " << byte << " and " << byte + 1;
    }
}

}  // namespace ValueRowsTestFile
