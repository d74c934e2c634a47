// The wares in the real main window beyond entering one (NewEntryWindowTest):
// the stock distribution the ware's list row shows.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "basic/ware/FmWare.h"
#include "basic/storeroom/StoreRoom.h"
#include "basic/ware/WareFolder.h"
#include "core/Format.h"
#include "product/StockJournal.h"
#include "controls/CellView/CellView.h"
#include "interfaces/DataInterfaces.h"
#include "product/ZelvoInterfaces.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"

namespace WareWindowTestFile {

using namespace uitest;

namespace {

class WareWindow : public MainWindowFixture {
protected:
    WareWindow() { RegisterZelvoKinds(); }
};

// The stock distribution of the ware's list row over the store rooms the
// logged-in user may use.
TEST_F(WareWindow, TheDistributionNamesTheStoreRoomsHoldingStock)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    ComPtr<IInterface> manager = book->ResolvePath(kWaresIID.toString());
    ComPtr<IWareElement> made = query<IWareElement>(query<ISqlPathFolder>(manager)->NewElement());
    auto* ware = dynamic_cast<TWareElement*>(made.get());
    ASSERT_TRUE(ware);
    ware->SetField(QStringLiteral("WareName"), QStringLiteral("火花塞"));
    ware->SetID(TGUID::create());
    ASSERT_EQ(ware->Save(), 0);
    auto move = [&](const TGUID& room, int amount) {
        TWareIORec rec;
        rec.WareIID = ware->GetID();
        rec.Amount = Currency::fromInt(amount);
        rec.StoreRoomIID = room;
        rec.VrDate = book->GetBusinessDate();
        rec.VIID = TGUID::create();
        ASSERT_EQ(conn->Execute(WareIORowSQL(conn.get(), QStringLiteral("RWareIn"), rec)), S_OK);
    };
    // The built-in store room alone: the total.
    move(kBuiltInStoreRoomIID, 12);
    EXPECT_EQ(ware->GetStockDistributionText(), QStringLiteral("12"));
    EXPECT_EQ(ware->GetStockDistributionHint(), QStringLiteral("库存=12"));

    // Two more; the built-in one is emptied and left out.
    const TGUID main = TGUID::create(), branch = TGUID::create();
    for (const auto& [id, name] : {std::pair{main, QStringLiteral("总库房")}, std::pair{branch, QStringLiteral("分库房")}})
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EStoreRoom(IID,PathIID,StoreRoomName) values (%s,%s,%s)"),
                                       {conn->GuidToSQL(id), conn->GuidToSQL(TGUID()), conn->StrToSQL(name)})),
                  S_OK);
    ComPtr<ISynchronizationAble> rooms = query<ISynchronizationAble>(book->ResolvePath(kStoreRoomKindIID.toString()));
    ASSERT_TRUE(rooms);
    ASSERT_EQ(rooms->Synchronize(0, nullptr), 0);
    move(kBuiltInStoreRoomIID, -12);
    move(main, 7);
    move(branch, 5);
    // The list row keeps its text until the figures are reset.
    EXPECT_EQ(ware->GetStockDistributionText(), QStringLiteral("12"));
    EXPECT_EQ(ware->ResetCachedFigures(), 0);
    const QString text = ware->GetStockDistributionText();
    EXPECT_TRUE(text == QStringLiteral("总库: 7,分库: 5") || text == QStringLiteral("分库: 5,总库: 7")) << qPrintable(text);
    EXPECT_EQ(ware->GetColumnValue(9).toString(), text);
    const QString hint = ware->GetStockDistributionHint();
    EXPECT_TRUE(hint.contains(QStringLiteral("总库房　= 7"))) << qPrintable(hint);
    EXPECT_TRUE(hint.contains(QStringLiteral("\r\n")));
    // Nothing in stock anywhere: the hint says so.
    move(main, -7);
    move(branch, -5);
    EXPECT_EQ(ware->GetStockDistributionHint(), QStringLiteral("库存*= 0"));
}

}  // namespace

}  // namespace WareWindowTestFile
