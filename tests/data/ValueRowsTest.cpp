// The blocks the rows of long lists keep their values in: what a block
// gives back is what the book's row holds, for every type of value, read
// from the engine's fields as the lists read them and from general values
// as a voucher's row is made, on both engines.

#include <optional>
#include <string>
#include <vector>

#include <QStringDecoder>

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

// A block's texts, read from the engine's row into the row's buffer, are the
// stored texts as the typed text read has always decoded them (the stored
// bytes through QString::fromUtf8): empty and NULL, ASCII past the eight
// bytes read at a time and runs of it ending anywhere, CJK, four-byte
// characters, a byte-order mark at the start (which that decoding drops) and
// inside; on SQLite, which keeps whatever bytes it is given, an embedded NUL
// and malformed UTF-8 too. A text longer than a block keeps is cut, the texts
// after it in their places; one as long as a block keeps is not, though the
// row's texts are longer.
TEST_P(ValueRows, ABlocksTextsReadAsTheStoredTextsAlwaysDecoded)
{
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // none: NULL
        bool sqliteOnly = false;
    };
    const std::string longText = std::string(70000, 'x') + "配件";
    const Case cases[] = {
        {"empty", std::string()},
        {"null", std::nullopt},
        {"ASCII", std::string("W-120003 Sp")},
        {"ASCII of eight bytes and more", std::string("0371-12345678 it's a remark")},
        {"CJK", std::string("配件 9")},
        {"CJK and ASCII in turn", std::string("规格 96 只 abcdefgh 供货商 客户")},
        {"ASCII runs of eight and sixteen bytes, one ending the text", std::string("配12345678件abcdefghijklmnop")},
        {"as long as a block keeps, another text after it", std::string(0xFFFF, 'y')},
        {"two-byte characters", std::string("é ü ñ Ω")},
        {"four-byte characters", std::string("😀 𠀋 x 😀")},
        {"a byte-order mark first", std::string("\xEF\xBB\xBF" "配件")},
        {"a byte-order mark inside", std::string("配\xEF\xBB\xBF件")},
        {"the last code point", std::string("\xF4\x8F\xBF\xBF")},
        {"non-characters", std::string("\xEF\xBF\xBE \xEF\xB7\x90")},
        {"too long for a block", longText},
        {"an embedded NUL", std::string("a\0b 配件", 10), true},
        {"an embedded NUL in a run of eight ASCII bytes", std::string("abcd\0efghijkl", 13), true},
        {"an ASCII run cut by a malformed byte", std::string("abcdefghij\xFFxyz"), true},
        {"an overlong form", std::string("\xC0\x80 x"), true},
        {"an overlong three-byte form", std::string("\xE0\x80\x80"), true},
        {"a lone continuation byte", std::string("x\x80y"), true},
        {"a surrogate", std::string("\xED\xA0\x80 z"), true},
        {"beyond the last code point", std::string("\xF4\x90\x80\x80"), true},
        {"a lead byte that leads nothing", std::string("\xF8\x88\x80\x80\x80"), true},
        {"a sequence cut at the end", std::string("配件\xE4\xB8"), true},
        {"a sequence cut by ASCII", std::string("\xE4\xB8x配"), true},
        {"a byte-order mark cut short", std::string("\xEF\xBBx"), true},
        {"Latin-1", std::string("caf\xE9 cr\xE8me br\xFBl\xE9" "e"), true},
    };
    const QList<TBaseColumnType> types{T::Text, T::Bool, T::Text};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.sqliteOnly && postgres()) continue;
        QString expression = QStringLiteral("NULL");
        if (k.bytes && !postgres()) {
            // The bytes stored as they are.
            expression = QStringLiteral("cast(0x%1 as varchar(200))")
                             .arg(QString::fromLatin1(QByteArray::fromStdString(*k.bytes).toHex()));
        } else if (k.bytes) {
            // A byte-order mark at the start kept in the text stored.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
            expression = conn->StrToSQL(utf8(QByteArrayView(k.bytes->data(), qsizetype(k.bytes->size()))));
        }
        std::unique_ptr<TADORecordset> rows =
            conn->OpenRecordset(QStringLiteral("select %1, 1, %2").arg(expression, conn->StrToSQL(QStringLiteral("后 after"))));
        ASSERT_TRUE(rows);
        ASSERT_FALSE(rows->eof());
        // The decoding the stored bytes have always had, cut as a block
        // keeps a text.
        const QString old = k.bytes ? QString::fromUtf8(k.bytes->data(), qsizetype(k.bytes->size())).left(0xFFFF) : QString();
        EXPECT_EQ(rows->fields().text(0).left(0xFFFF), old);
        TValueRowLayout layout(types);
        TValueArena arena;
        // Twice: the second row read into the buffer the first one left.
        for (int pass = 0; pass < 2; ++pass) {
            const char* block = layout.EncodeFields(rows->fields(), [](int k) { return k; }, arena);
            EXPECT_EQ(layout.Text(block, 0), old);
            EXPECT_EQ(layout.Integer(block, 1), 1);
            EXPECT_EQ(layout.Text(block, 2), QStringLiteral("后 after"));
            EXPECT_EQ(layout.Size(block), layout.Size(layout.Encode([&](int i) {
                return i == 0 ? Variant(old) : i == 1 ? Variant(true) : Variant(QStringLiteral("后 after"));
            }).get()));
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
