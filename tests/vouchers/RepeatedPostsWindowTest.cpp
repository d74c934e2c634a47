// One user posting inbound vouchers one after the other in the real main
// window, on both engines: each typed voucher is saved with a number of its
// own, its goods lines in the stock journal and its quantities in stock -
// also from the second save on, where the session's book connection sends
// writes it has met before as prepared statements with their values apart.

#include <QPushButton>
#include <QTest>

#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "core/Format.h"
#include "product/GoodsInterfaces.h"
#include "product/ZelvoInterfaces.h"
#include "ui/GridKeys.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "vouchers/goods/inbound/FmInStoreRoom.h"
#include "vouchers/SavedProvider.h"

namespace RepeatedPostsWindowTestFile {

using namespace uitest;

class RepeatedPosts : public LoggedInBookWindow {};

TEST_P(RepeatedPosts, EachTypedVoucherIsPostedWithItsOwnNumberAndStock)
{
    const TGUID ware = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,SerialCode,BarCode,WareName) values (%s,'A-1','',%s);"),
                                   {conn->GuidToSQL(ware), conn->StrToSQL(QStringLiteral("滤清器"))})),
              S_OK);
    TFmMain& w = open(Admin());
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<IProviderElement> provider = SaveProvider(book.get(), QStringLiteral("东风配件"));
    ASSERT_TRUE(provider);
    ComPtr<IWareElement> found = query<IZelvoAccountBookElement>(book)->FindWareBySerialCode(QStringLiteral("A-1"));
    ASSERT_TRUE(found);

    w.ShowTaskBar(2);
    auto* button = w.findChild<QPushButton*>(QStringLiteral("acInStoreRoom"));
    ASSERT_TRUE(button);
    // Quantities 1, 2, 3, 4: the stock adds up to 10.
    QStringList numbers;
    for (const char* quantity : {"1", "2", "3", "4"}) {
        SCOPED_TRACE(quantity);
        boxes.answer(IDOK);  // the posting question
        DialogScriptOf<TFmInStoreRoom> script({[&](TFmInStoreRoom* f) {
            numbers << f->ESN->text();
            f->EProviderElement->SetElement(query<IElement>(provider).get());
            ComPtr<IWareRow> line = query<IWareRow>(f->DrawGrid1->RowSet()->GetRow(0));
            ASSERT_TRUE(line);
            line->SetWare(found.get());
            f->DrawGrid1->setFocus();
            TypeIntoCell(f->DrawGrid1, 5, 1, QString::fromLatin1(quantity));
            TypeIntoCell(f->DrawGrid1, 6, 1, QStringLiteral("12.5"));
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            EXPECT_FALSE(f->isVisible()) << qPrintable(f->LastBalloonText);
        }});
        button->click();
        ASSERT_EQ(script.shown, 1);
    }

    // The book, read by another session.
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from V_InStoreRoom where Status=0")).toInt(), 4);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(distinct SN) from V_InStoreRoom")).toInt(), 4);
    QStringList stored;
    ASSERT_EQ(conn->QueryStrings(QStringLiteral("select SN from V_InStoreRoom order by SN"), stored), S_OK);
    numbers.sort();
    EXPECT_EQ(stored, numbers);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from RWareIn r join V_InStoreRoom v on v.IID=r.VIID and v.SN=r.VSN"))
                  .toInt(),
              4);
    EXPECT_EQ(conn->QueryValue(Format(QStringLiteral("select Sum(Amount) from R_WareStorageByStoreRoom where WareIID=%s"),
                                      {conn->GuidToSQL(ware)}))
                  .toDouble(),
              10.0);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Sum(WareAmount) from V_InStoreRoom")).toDouble(), 125.0);
    if (postgres()) {  // the window's session kept its writes prepared
        EXPECT_GE(book->GetDataConn()
                      ->QueryValue(QStringLiteral("select Count(1) from pg_prepared_statements where statement like 'insert into RWareIn%'"))
                      .toInt(),
                  1);
    }
}

ZELVO_ON_BOTH_ENGINES(RepeatedPosts);

}  // namespace RepeatedPostsWindowTestFile
