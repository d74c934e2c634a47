// A goods voucher is stored only with lines that read back whole: a text
// that does not parse, or parses only in part, or a quantity that is not an
// exact number is refused with a clear message, as a draft and as a
// posting; a posted voucher naming a ware the book does not have too.
// Nothing of a refused voucher is written and no journal row names a
// missing ware. Quantities the book keeps exactly
// come back unchanged on both engines.

#include "vouchers/InStoreRoomFixture.h"

namespace GoodsLinesStoredWholeTestFile {

namespace {

class GoodsLinesStoredWhole : public InStoreRoom {
protected:
    int stored(const TGUID& id) { return count("select Count(1) From V_InStoreRoom where IID=" + conn->GuidToSQL(id)); }
};
ZELVO_ON_BOTH_ENGINES(GoodsLinesStoredWhole);

}  // namespace

TEST_P(GoodsLinesStoredWhole, LinesThatDoNotReadWholeAreRefused)
{
    const TGUID a = addWare("A-1");
    const QString good = linesXml({{a, "1", "2"}});
    const QString row = QStringLiteral("<WareRow WareIID=\"%1\" Number=\"1\" PerPrice=\"2\"/>").arg(a.toString());
    QString deep = QStringLiteral("<Wareset>") + row.chopped(2) + QLatin1Char('>');
    for (int i = 0; i < 2000; ++i) deep += QStringLiteral("<n>");
    for (int i = 0; i < 2000; ++i) deep += QStringLiteral("</n>");
    deep += QStringLiteral("</WareRow></Wareset>");
    const QString line1 = QStringLiteral("第 1 行配件清单无效");
    const QString whole = QStringLiteral("配件清单无法完整读取");
    const struct {
        const char* what;
        QString xml;
        QString reason;       // empty: stored
        bool draftToo = true;  // false: a draft of it is stored
    } cases[] = {
        {"truncated", good.chopped(4), whole},
        {"garbage after the rows", good + QStringLiteral("<WareRow/>"), whole},
        {"text after the rows", good + QStringLiteral("x"), whole},
        {"two documents", good + good, whole},
        {"control character", QString(good).replace(QStringLiteral("Number=\"1\""), QStringLiteral("Number=\"1\x01\"")), whole},
        {"control character reference",
         QString(good).replace(QStringLiteral("Number=\"1\""), QStringLiteral("Number=\"&#1;\"")), whole},
        {"entity declaration",
         QStringLiteral("<!DOCTYPE Wareset [<!ENTITY q \"5\">]>") +
             QString(good).replace(QStringLiteral("Number=\"1\""), QStringLiteral("Number=\"&q;\"")),
         whole},
        {"deep nesting", deep, whole},
        {"ware that is no GUID", QString(good).replace(a.toString(), QStringLiteral("{NOT-A-GUID}")), line1},
        {"second line", linesXml({{a, "1", "2"}, {a, "abc", "2"}}), QStringLiteral("第 2 行配件清单无效")},
        {"unknown ware", linesXml({{TGUID::create(), "1", "2"}}), line1, false},
        // A line without a ware moves nothing: no journal row names none.
        {"no ware", linesXml({{a, "1", "2"}, {TGUID(), "1", "2"}}), QString()},
        {"no document element", QStringLiteral("   "), QString()},
    };
    for (const auto& c : cases) {
        for (int status : {kVoucherPosted, kVoucherDraft}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(status));
            ComPtr<TInStoreRoomElement> v = fresh({{a, "1", "2"}}, status);
            v->SetField(QStringLiteral("WareSetXML"), c.xml);
            boxes.clear();
            const int result = v->SqlOp()->Save(false);
            if (c.reason.isEmpty() || (status == kVoucherDraft && !c.draftToo)) {
                EXPECT_EQ(result, S_OK);
                EXPECT_EQ(stored(v->GetID()), 1);
                EXPECT_EQ(boxes.count(), 0);
                continue;
            }
            EXPECT_EQ(result, 1);
            EXPECT_EQ(stored(v->GetID()), 0);
            EXPECT_EQ(rows(v->GetID()), 0);
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().text, Format(QStringLiteral("无法保存%s:%s"), {v->GetCaption(), c.reason}));
        }
    }
    EXPECT_EQ(count(QStringLiteral("select Count(1) From RWareIn where WareIID is NULL or WareIID=") +
                    conn->GuidToSQL(TGUID())),
              0);
}


// Quantities take the exact-or-refuse path of money: what the book keeps
// exactly comes back to the last digit on both engines (the journal row
// too); anything else is refused at the save and nothing is written.
TEST_P(GoodsLinesStoredWhole, QuantitiesAreStoredExactlyOrRefused)
{
    const TGUID a = addWare("A-1");
    for (const char* q : {"549755813888", "-549755813888", "549755813887.9999", "0.0001", "1234.5678"}) {
        SCOPED_TRACE(q);
        ComPtr<TInStoreRoomElement> v = fresh({{a, q, "0"}}, kVoucherPosted);
        ASSERT_EQ(v->SqlOp()->Save(true), S_OK);
        const Variant amount = conn->QueryValue("select Amount From RWareIn where VIID=" + conn->GuidToSQL(v->GetID()));
        EXPECT_EQ(amount.toCurrency(), cur(q));
    }
    for (const char* q : {"922337203685477.5807", "549755813888.0001", "900719925474.0992", "1e309", "NaN", "inf", "1e18", "0x10", "abc",
                          "1.2.3", "1,5", ""}) {
        SCOPED_TRACE(q);
        ComPtr<TInStoreRoomElement> v = fresh({{a, "1", "0"}}, kVoucherPosted);
        v->SetField(QStringLiteral("WareSetXML"), QString(linesXml({{a, "1", "0"}})).replace(
                                                      QStringLiteral("Number=\"1\""), QStringLiteral("Number=\"%1\"").arg(QLatin1String(q))));
        EXPECT_EQ(v->SqlOp()->Save(true), 1);
        EXPECT_EQ(stored(v->GetID()), 0);
        EXPECT_EQ(rows(v->GetID()), 0);
    }
}

}  // namespace GoodsLinesStoredWholeTestFile
