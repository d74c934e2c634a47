/*
 * Fills stock movement records, lets the account book turn each into an insert statement, and
 * checks both the statement text and the row it leaves behind. The first test runs the statement
 * and compares the row with its record column by column; the second compares text alone and stores
 * nothing. The book and the connection come from the shared fixture, and both tests run once per
 * database engine.
 */
#include "ProductBookFixture.h"
#include "data/ColumnValues.h"
#include "product/StockJournal.h"

namespace StockJournalTestFile {

namespace {

using StockJournal = ProductBook;
ZELVO_ON_BOTH_ENGINES(StockJournal);

// Compared as literal text right after IID, so a changed order or spelling in the statement fails
// even where the database would accept it. PeriodIID is not among them and therefore stays NULL.
const QString kColumns = QStringLiteral(
    "WareIID,Frequency,Amount,PerPrice,StoreRoomIID,OrganIID,OrganType,CatalogIID,VrDate,Comments,VIID,VTypeIID,"
    "VDiscount,VSN,VSummyXML");

// One line as each writer fills it.
struct Line {
    const char* what;
    // Picks the writer and the table, not the sign of the amount: the stock-count loss is an
    // inbound line of -1.5.
    bool inbound;
    Currency amount;
    Currency price;
    int organType;
    bool organ;  // false: no counterpart
    const char* catalog;
    QString comments;
    Currency discount;
};

}  // namespace

// One line of each sign and kind becomes a row of its journal table that
// reads back as it was filled.
TEST_P(StockJournal, EveryKindOfLineReadsBackAsItWasFilled)
{
    const Currency one = Currency::fromInt(1);
    // Raw amounts are ten-thousandths: 125000 is 12.5 and 34567 is 3.4567. The comments carry
    // quotes, a semicolon, dashes and backslashes, which must come back unchanged from either
    // engine. The closing row counts rely on three inbound and three outbound lines here.
    const Line lines[] = {
        {"inbound from a provider", true, Currency::fromRaw(125000), Currency::fromRaw(34567), kOrganProvider, true,
         "{876300FE-615E-491B-ABA7-C73306ECF289}", QStringLiteral("到货 O'Brien"), one},
        {"outbound to a customer", false, Currency::fromInt(3), Currency::fromRaw(99999), kOrganCustomer, true,
         "{FA7C0096-3B02-4457-B0C3-799D0D128972}", QStringLiteral("销售; -- 'x'"), Currency::fromRaw(9500)},
        {"transfer in", true, Currency::fromInt(2), Currency::fromInt(10), kOrganStoreRoom, true,
         "{424B1BFD-9B70-4657-8502-9732CC910804}", QString(), one},
        {"transfer out", false, Currency::fromInt(2), Currency::fromInt(10), kOrganStoreRoom, true,
         "{DED2AEF7-FA57-463C-A385-DDB318125826}", QString(), one},
        {"stock-count loss", true, Currency::fromRaw(-15000), Currency::fromInt(7), kOrganProvider, false,
         "{8EF9C974-16BD-4BD8-B8E9-B9DB218F50CF}", QStringLiteral("盘亏"), one},
        {"nothing moved", false, Currency(), Currency(), kOrganDepartment, true,
         "{78A39CB6-159A-4F79-8C25-5187BF1FAA89}", QStringLiteral("\\ back\\slash"), one},
    };
    int n = 0;
    for (const Line& l : lines) {
        SCOPED_TRACE(l.what);
        TWareIORec r;
        r.WareIID = TGUID::create();
        // n grows only when the VSN is built, so the first line has frequency 40, 1 August and
        // number 1, the second 41, 2 August and number 2.
        r.Frequency = 40 + n;
        r.Amount = l.amount;
        r.PerPrice = l.price;
        r.StoreRoomIID = TGUID::create();
        r.OrganIID = l.organ ? TGUID::create() : TGUID();
        r.OrganType = l.organType;
        r.CatalogIID = StringToGUID(QString::fromLatin1(l.catalog));
        r.VrDate = EncodeDateTime(2011, 8, 1 + n, 9, 30, 15, 250);
        r.Comments = l.comments;
        r.VIID = TGUID::create();
        r.VTypeIID = TGUID::create();
        r.VDiscount = l.discount;
        r.VSN = QStringLiteral("RK2011-8-1-%1").arg(++n);
        r.VSummyXML = QStringLiteral("<InStoreRoom EmployeeName=\"李'四\"/>");
        QString sql;
        if (l.inbound) book->GetWareInRowSQL(r, sql);
        else book->GetWareOutRowSQL(r, sql);
        const QString table = l.inbound ? QStringLiteral("RWareIn") : QStringLiteral("RWareOut");
        EXPECT_TRUE(sql.startsWith("insert into " + table + "(IID," + kColumns + ") values ("));
        ASSERT_EQ(conn->ExecuteTrans(sql), S_OK);

        // The row's own IID is made inside the writer and is unknown here, so the row is found by
        // its VIID, which is new for each line.
        const QString where = " From " + table + " where VIID=" + conn->GuidToSQL(r.VIID);
        ASSERT_EQ(count("select Count(1)" + where), 1);
        auto value = [&](const char* column) { return conn->QueryValue(QString("select %1").arg(column) + where); };
        auto guid = [&](const char* column) { return ColumnGuid(value(column)); };
        auto money = [&](const char* column) { return Currency::fromDouble(value(column).toDouble()); };
        EXPECT_EQ(guid("WareIID"), r.WareIID);
        EXPECT_EQ(value("Frequency").toInt(), r.Frequency);
        EXPECT_EQ(money("Amount"), r.Amount);
        EXPECT_EQ(money("PerPrice"), r.PerPrice);
        EXPECT_EQ(guid("StoreRoomIID"), r.StoreRoomIID);
        // No counterpart is the null GUID, not NULL.
        EXPECT_FALSE(value("OrganIID").isNull());
        EXPECT_EQ(guid("OrganIID"), r.OrganIID);
        EXPECT_EQ(value("OrganType").toInt(), r.OrganType);
        EXPECT_EQ(guid("CatalogIID"), r.CatalogIID);
        EXPECT_EQ(value("VrDate").toDateTime().value, r.VrDate.value);
        EXPECT_EQ(value("Comments").toString(), r.Comments);
        EXPECT_EQ(guid("VTypeIID"), r.VTypeIID);
        EXPECT_EQ(money("VDiscount"), r.VDiscount);
        EXPECT_EQ(value("VSN").toString(), r.VSN);
        EXPECT_EQ(value("VSummyXML").toString(), r.VSummyXML);
        EXPECT_TRUE(value("PeriodIID").isNull());
    }
    EXPECT_EQ(count("select Count(1) From RWareIn"), 3);
    EXPECT_EQ(count("select Count(1) From RWareOut"), 3);
}

// Quantities and prices are plain decimal text; two statements of one
// record differ only in the row's IID.
TEST_P(StockJournal, TheStatementWritesPlainDecimalsAndAFreshIID)
{
    TWareIORec r;
    r.Amount = Currency::fromRaw(125000);
    r.PerPrice = Currency::fromInt(3);
    r.VDiscount = Currency::fromRaw(-5);
    QString first, second;
    book->GetWareInRowSQL(r, first);
    book->GetWareInRowSQL(r, second);
    const QString zero = conn->GuidToSQL(TGUID());
    // Unset fields are written as the null GUID or 0. The text runs from WareIID to CatalogIID:
    // null GUID, frequency 0, amount 12.5, price 3, null GUIDs for store room and counterpart,
    // type 0, null catalog.
    const QString tail = Format(QStringLiteral(",%0:s,0,12.5,3,%0:s,%0:s,0,%0:s,"), {zero});
    EXPECT_TRUE(first.contains(tail)) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral(",-0.0005,'',"))) << first.toStdString();
    EXPECT_NE(first, second);
    // The search for the comma starts at the values, past the commas of the column list. The piece
    // before it holds the IID and must differ; everything from the comma on must be equal.
    const qsizetype values = first.indexOf(QStringLiteral("values ("));
    const qsizetype afterIID = first.indexOf(u',', values);
    EXPECT_EQ(first.mid(afterIID), second.mid(afterIID));
    EXPECT_NE(first.mid(values, afterIID - values), second.mid(values, afterIID - values));
    QString out;
    book->GetWareOutRowSQL(r, out);
    EXPECT_TRUE(out.startsWith(QStringLiteral("insert into RWareOut(")));
}

}  // namespace StockJournalTestFile
