// The ware import on both engines: the store rooms' cells, the ware's
// check, the opening stock booked with the new ware in one transaction (and
// never for an update), storage positions; the catalogue's XML, refused when
// it could make the reader expand entities; the catalogue asked over https
// from a local server.

#include "app/WebSVRConnection.h"
#include "app/WebTestServers.h"
#include "basic/ware/WareFolder.h"
#include "core/HtmlHelpers.h"
#include "stock/StockCount.h"
#include "stock/StockFigures.h"
#include "stock/WareImport.h"
#include "vouchers/goods/MovementKinds.h"

namespace WareImportTestFile {

using namespace stockfixture;

namespace {

// Drives the ware import without a window: rows enter a TImportCollection from a sheet, from
// catalogue XML or from a catalogue server, and the tests read each row's action or reasons for
// refusal. Only the sheet test goes on to SaveAll and checks the database; the other two stop at
// the loaded rows. The fixture builds the collection on a TWareManager attached to the test's
// book, so the book has to be set up first and the collection released before the manager. Input
// that must be refused as a whole gets a new collection each time, so that an empty one proves
// nothing was kept.
QString q(const std::string& s) { return QString::fromStdString(s); }

class WareImports : public StockBook {
protected:
    void SetUp() override
    {
        StockBook::SetUp();
        // When the base set-up skips or fails there may be no book to attach, so the manager and
        // the rows stay null and TearDown has to cope with that.
        if (IsSkipped() || HasFatalFailure()) return;
        manager = new TWareManager;
        manager->SetAccountBook(book.get());
        rows = new TImportCollection(WareImportKind(), static_cast<ISqlPathFolder*>(manager.get()));
    }
    void TearDown() override
    {
        // Released in reverse order of creation: the collection was built on the manager, and the
        // manager is detached before the base class takes the book down.
        rows = nullptr;
        if (manager) manager->SetAccountBook(nullptr);
        manager = nullptr;
        StockBook::TearDown();
    }
    // The captions are asked of the live book because the last columns depend on its store rooms.
    QStringList captions()
    {
        QStringList c;
        for (const TImportCell& cell : WareImportKind()->Cells(book.get())) c << cell.Caption;
        return c;
    }
    int count(const QString& sql) { return conn->QueryValue(sql).toInt(); }

    ComPtr<TWareManager> manager;
    ComPtr<TImportCollection> rows;
};

TEST_P(WareImports, OpeningStockIsBookedWithTheNewWareOnly)
{
    const QStringList cells = captions();
    // Twelve of the ware's, then quantity and position per store room.
    ASSERT_EQ(cells.size(), 16);
    // Cells 12 and 13 belong to the first room, 14 and 15 to the second, which with the twelve
    // before them makes 16. Chopping the two characters 库存 off a quantity caption leaves the
    // room's name.
    const QString home = cells[12].chopped(2), north = cells[14].chopped(2);
    EXPECT_EQ(cells[13], home + QStringLiteral("仓位"));
    EXPECT_EQ(cells[15], QStringLiteral("北库仓位"));

    const QVariant none;
    // One header line and five rows: a new ware, a code used twice, an update that names its ware
    // by IID, a row with only a quantity, and a price that is no number. The position A<01> holds
    // characters that XML has to escape.
    const QList<QList<QVariant>> sheet{
        {"编号", "配件名称", "参考购价", home + "库存", home + "仓位", "北库库存", "IID"},
        {"BP-01", "刹车片", 12.5, 5, "A<01>", 0, none},
        {"HS-01", "火花塞二", none, 3, none, none, none},
        {"HS-01", "火花塞新名", none, 8, "B-02", none, kPlug.toString()},
        {none, none, none, none, none, 2, none},
        {"BP-02", "刹车盘", "abc", 1, none, none, none},
    };
    const QStringList names = SheetCaptions(sheet);
    // Columns are matched by caption, not by place, so the sheet may leave some out; the IID
    // column is found separately. The header line gives no row, hence five rows from six lines.
    rows->LoadRows(sheet, MatchColumns(WareImportKind()->Cells(book.get()), names), MatchGuidColumn(names));
    const QList<TImportRow*> r = rows->Rows();
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(r[0]->ActionText(), QStringLiteral("新增"));
    // Two rows carry HS-01. The one without an IID is refused as a duplicate, while the next,
    // which has the IID of kPlug, counts as an update.
    EXPECT_EQ(r[1]->Reasons(), QStringList{"配件编号重复"});
    EXPECT_EQ(r[2]->ActionText(), QStringLiteral("更新"));
    // Both missing values are reported, so the check does not end at the first reason.
    EXPECT_EQ(r[3]->Reasons(), (QStringList{"配件名称不能为空", "配件编号为空"}));
    EXPECT_EQ(r[4]->Reasons(), QStringList{"参考购价 不是数字: abc"});

    // Counted before saving, so that the last check can measure what the import alone added to the
    // journal.
    const int journal = count(QStringLiteral("select Count(1) from RWareIn"));
    const TImportCollection::TSummary s = rows->SaveAll();
    // Refused rows do not hold back the good ones: 1 added, 1 updated and 3 refused account for
    // all five.
    EXPECT_EQ(s.Added, 1);
    EXPECT_EQ(s.Updated, 1);
    EXPECT_EQ(s.Refused, 3);

    const QString ware = conn->QueryValue(QStringLiteral("select IID from EWare where SerialCode='BP-01'")).toString();
    // Without the new ware's id the queries below would filter on an empty value, so the test
    // stops here.
    ASSERT_FALSE(ware.isEmpty());
    const QString where = Format(QStringLiteral(" from RWareIn where WareIID='%s'"), {ware});
    // The row gave 5 for the first room and 0 for the north room, and a quantity of 0 books no
    // movement, so there is one row and not two.
    EXPECT_EQ(count(QStringLiteral("select Count(1)") + where), 1);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Amount") + where).toCurrency(), Currency::fromInt(5));
    // The opening movement takes its price from the ware's 参考购价 column.
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select PerPrice") + where).toCurrency(), *Currency::fromString("12.5"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select VSN") + where).toString(), QStringLiteral("期初导入"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Comments") + where).toString(), QStringLiteral("批量导入生成期初库存"));
    EXPECT_EQ(stock::GuidValue(conn->QueryValue(QStringLiteral("select CatalogIID") + where)), movement::kOpeningStock);
    EXPECT_EQ(stock::GuidValue(conn->QueryValue(QStringLiteral("select StoreRoomIID") + where)), kDefaultRoom);
    const QString positions =
        conn->QueryValue(QStringLiteral("select StockPostionXml from EWare where SerialCode='BP-01'")).toString();
    // Reading the position back through the stored XML shows that the angle brackets survived the
    // round trip.
    EXPECT_EQ(StockPositionOf(positions, kDefaultRoom), QStringLiteral("A<01>"));
    // The update renames the ware and books nothing.
    EXPECT_EQ(conn->QueryValue(Format(QStringLiteral("select WareName from EWare where IID=%s"), {g(kPlug)})).toString(),
              QStringLiteral("火花塞新名"));
    // The update asked for 8 and the refused rows for 3, 2 and 1, yet the journal grows by one
    // row, the 5 of BP-01.
    EXPECT_EQ(count(QStringLiteral("select Count(1) from RWareIn")), journal + 1);
}

TEST_P(WareImports, TheCatalogueIsReadByAttributeAndRefusedWhenItCouldExpandEntities)
{
    // The first ware has a good id and one bad price, the second an invalid id, and the third no
    // id but a child element that must not disturb the reading.
    const QByteArray three =
        "<WareList><Ware IID=\"C9000000-0000-4000-8000-000000000001\" SerialCode=\"K-1\" WareName=\"滤芯\" "
        "InPrice=\"3.5\" OutPrice=\"x\" BarCode=\"6901\" Comments=\"a&amp;b\"/>"
        "<Ware IID=\"not-a-guid\" SerialCode=\"K-2\" WareName=\"皮带\"/>"
        "<Ware SerialCode=\"K-3\" WareName=\"油封\"><Detail/></Ware></WareList>";
    QString error;
    ASSERT_TRUE(LoadWareCatalogueXml(rows.get(), three, error)) << error.toStdString();
    const QList<TImportRow*> r = rows->Rows();
    ASSERT_EQ(r.size(), 3);
    // The id stands without braces in the XML and is still read as the same GUID.
    EXPECT_EQ(r[0]->Record()->GetID(), TGUID::literal("{C9000000-0000-4000-8000-000000000001}"));
    EXPECT_EQ(r[0]->Record()->Field(QStringLiteral("InPrice")).toCurrency(), *Currency::fromString("3.5"));
    EXPECT_EQ(r[0]->Record()->FieldText(QStringLiteral("BarCode")), QStringLiteral("6901"));
    EXPECT_EQ(r[0]->Record()->FieldText(QStringLiteral("Comments")), QStringLiteral("a&b"));
    // A bad OutPrice marks the row but does not empty it: the fields checked above were still
    // filled.
    EXPECT_EQ(r[0]->Reasons(), QStringList{"零售价 不是数字: x"});
    EXPECT_EQ(r[1]->Reasons(), QStringList{"全球识别码(GUID)无效: not-a-guid"});
    // A missing id is no error, unlike an invalid one; the row is simply a new ware.
    EXPECT_EQ(r[2]->ActionText(), QStringLiteral("新增"));

    // In the first body &b; would grow to four times ten characters, 40 in all, inside an
    // attribute. The second names an external DTD. The rest are plain text, a tag cut short and an
    // empty body.
    const struct {
        const char* Body;
    } refused[] = {
        {"<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
         "<WareList><Ware SerialCode=\"&b;\" WareName=\"x\"/></WareList>"},
        {"<!DOCTYPE w SYSTEM \"file:///etc/passwd\"><WareList/>"},
        {"not xml at all"},
        {"<WareList><Ware SerialCode=\"1\""},
        {""},
    };
    for (const auto& c : refused) {
        // A new collection for each body, because rows already holds three wares and could not
        // show that nothing was added.
        ComPtr<TImportCollection> other(new TImportCollection(WareImportKind(), static_cast<ISqlPathFolder*>(manager.get())));
        EXPECT_FALSE(LoadWareCatalogueXml(other.get(), QByteArray(c.Body), error)) << c.Body;
        EXPECT_TRUE(other->Rows().isEmpty()) << c.Body;
    }
}

TEST_P(WareImports, TheCatalogueIsAskedOverHttpsForTheFolder)
{
    webtest::THttpServer server(webtest::THttpServer::TScheme::Https);
    // Three routes: a good catalogue, a 404, and a 200 whose body is not XML. The last one shows
    // that a successful status is not enough.
    server.SetRoute("/WareList/WareList.Xml", 200, "text/xml; charset=utf-8",
                    "<WareList><Ware SerialCode=\"K-1\" WareName=\"滤芯\"/><Ware SerialCode=\"K-2\" WareName=\"皮带\"/>"
                    "<Ware SerialCode=\"K-3\" WareName=\"油封\"/></WareList>");
    server.SetRoute("/missing/WareList/WareList.Xml", 404, "text/plain", "no");
    server.SetRoute("/text/WareList/WareList.Xml", 200, "text/plain", "<<<");
    ComPtr<TWebSVRConnection> web(new TWebSVRConnection(webtest::OnLineTrustingTestServers()));

    QString error;
    ASSERT_TRUE(ReadWareCatalogue(web.get(), rows.get(), q(server.Host()), error)) << error.toStdString();
    EXPECT_EQ(rows->Rows().size(), 3);
    const std::vector<webtest::TRecordedRequest> asked = server.Requests();
    // One read makes one request. The size is asserted before element 0 is used.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Method, "POST");
    // The request names the folder whose wares are wanted, URL-encoded in the body.
    EXPECT_EQ(q(asked[0].Body), QStringLiteral("PathIID=") + UrlEncodeAnsi(kWaresIID.toString()));

    // The first two addresses reach the server and bring its requests from 1 to 3. The plain-http
    // and the empty address add none.
    for (const QString& address : {q(server.Host()) + "/missing", q(server.Host()) + "/text",
                                   QStringLiteral("http://") + q(server.Host()), QString()}) {
        ComPtr<TImportCollection> other(new TImportCollection(WareImportKind(), static_cast<ISqlPathFolder*>(manager.get())));
        EXPECT_FALSE(ReadWareCatalogue(web.get(), other.get(), address, error)) << address.toStdString();
        EXPECT_TRUE(other->Rows().isEmpty());
    }
    // The plain-http address was refused before anything was sent.
    EXPECT_EQ(server.Requests().size(), 3u);
}

}  // namespace

// Instantiates the three TEST_P bodies above, which would otherwise not run.
ZELVO_ON_BOTH_ENGINES(WareImports);

}  // namespace WareImportTestFile
