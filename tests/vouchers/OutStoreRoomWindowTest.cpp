// The outbound voucher in the real main window: after goods came in, the
// make-voucher bar opens the entry form, its checks refuse in their order
// (the store-room right, the stock and negative-quantity rules on every way
// of posting), a ware typed by its number into the grid is taken, the
// voucher is posted after the question, and the ware's stock falls by what
// left.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QTest>

#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "basic/storeroom/StoreRoom.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/AdvDrawGrid/AdvInplaceEdit.h"
#include "ui/GridKeys.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "core/Format.h"
#include "data/opclass/SQLVoucherOP.h"
#include "product/GoodsInterfaces.h"
#include "product/ZelvoAccount.h"
#include "product/ZelvoInterfaces.h"
#include "product/ZelvoRights.h"
#include "ui/MainWindowTestSupport.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/GoodsBook.h"
#include "vouchers/goods/outbound/FmOutStoreRoom.h"

namespace OutStoreRoomWindowTestFile {

using namespace uitest;

namespace {

class OutStoreRoomWindow : public MainWindowFixture {
protected:
    OutStoreRoomWindow()
    {
        RegisterZelvoKinds();
    }
};

TEST_F(OutStoreRoomWindow, PartOfTheStockGoesOutThroughTheForm)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    auto* account = dynamic_cast<TZelvoAccountElement*>(book->GetCurrentUser().get());
    ASSERT_TRUE(account);
    account->SetFieldValue(11, goodsbook::rightsWithoutOutboundRules());
    ASSERT_TRUE(account->ReadAuthorityXml());

    const TGUID ware = TGUID::create(), cust = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,SerialCode,BarCode,WareName,OutPrice) "
                                                  "values (%s,'A-1','',%s,12);"),
                                   {conn->GuidToSQL(ware), conn->StrToSQL(QStringLiteral("滤清器"))})),
              S_OK);
    // Retail price times 90%.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,Status,CustName,PriceStyle,PriceRate) "
                                                  "values (%s,%s,0,'O''Brien 机械',1,90);"),
                                   {conn->GuidToSQL(cust), conn->GuidToSQL(TGUID())})),
              S_OK);
    // A voided voucher holds a number: it is not given again.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_OutStoreRoom(IID,SN,Status) values (%s,'OLD-1',-5);"),
                                   {conn->GuidToSQL(TGUID::create())})),
              S_OK);
    // Five came in.
    ComPtr<TInStoreRoomElement> in(new TInStoreRoomElement);
    in->SetAccountBook(book.get());
    in->Reset();
    in->SetField(QStringLiteral("SN"), QStringLiteral("IN-1"));
    in->SetField(QStringLiteral("Status"), kVoucherPosted);
    in->SetField(QStringLiteral("StoreRoomIID"), kBuiltInStoreRoomIID.toString());
    in->SetField(QStringLiteral("WareSetXML"),
                 QStringLiteral("<Wareset><WareRow WareIID=\"%1\" Number=\"5\" PerPrice=\"2\"/></Wareset>").arg(ware.toString()));
    ASSERT_EQ(in->SqlOp()->Save(true), 0);
    in->SetAccountBook(nullptr);
    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
    ComPtr<IWareElement> theWare = zelvo->GetWare(ware);
    ASSERT_TRUE(theWare);
    ASSERT_EQ(theWare->GetStockAmountByStoreRoom(kBuiltInStoreRoomIID), Currency::fromInt(5));

    w.ShowTaskBar(2);
    auto* button = w.findChild<QPushButton*>(QStringLiteral("acOutStoreRoom"));
    ASSERT_TRUE(button);

    QStringList refusals;
    QList<QWidget*> controls;
    boxes.answer(IDCANCEL);  // the first question is declined: the form stays
    boxes.answer(IDOK);
    Currency typedPrice;
    DialogScriptOf<TFmOutStoreRoom> script({[&](TFmOutStoreRoom* f) {
        auto refused = [&](const std::function<void()>& save) {
            f->LastBalloonTitle.clear();
            f->LastBalloonText.clear();
            f->LastBalloonControl = nullptr;
            save();
            refusals << f->LastBalloonTitle + QLatin1Char('|') + f->LastBalloonText.section(QLatin1Char('\r'), 0, 0);
            controls << f->LastBalloonControl;
        };
        auto ok = [&] { refused([&] { QTest::mouseClick(f->BtOK, Qt::LeftButton); }); };
        // Its year is the session's business date's, set at the log-in: the
        // clock's may have turned to a new year since.
        int year = 0, month = 0, day = 0;
        DecodeDate(book->GetBusinessDate(), year, month, day);
        EXPECT_TRUE(f->ESN->text().startsWith(QString::number(year))) << "a new voucher draws its number";
        EXPECT_EQ(f->LbPriceRate->text(), QStringLiteral("单价=参考销售"));
        // The hold options as nothing is stored yet: all but the customer.
        EXPECT_EQ(f->HoldMask(), 0x1Bu);
        // The continue box's own menu names what the form once kept, greyed:
        // the options that act are the ones above, under ">>".
        QStringList continueMenu;
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions()) continueMenu << a->text() + (a->isEnabled() ? "" : "~");
                menu->close();
            }
        });
        const QPoint at = f->cbContinue->rect().center();
        QContextMenuEvent menuKey(QContextMenuEvent::Mouse, at, f->cbContinue->mapToGlobal(at));
        QApplication::sendEvent(f->cbContinue, &menuKey);
        EXPECT_EQ(continueMenu.join(u'|'), QStringLiteral("自动编号~|保持客户信息~|保持出库日期~|保持库房信息~|保持经办人信息~|"
                                                          "保持清单数据~|保持折扣数~|保存当前设置~"));
        EXPECT_GT(f->EStoreRoomElement->count(), 0) << "the user's store rooms right after log-in";
        f->ESN->clear();
        ok();
        f->ESN->setText(QStringLiteral("OLD-1"));
        ok();
        QTest::mouseClick(f->lSn, Qt::LeftButton);
        EXPECT_NE(f->ESN->text(), QStringLiteral("OLD-1"));
        ok();
        f->ECustElement->SetElement(query<IElement>(zelvo->GetCust(cust)).get());
        ok();
        // The ware typed by its number into the ware cell, then Enter.
        TypeWareNumber(f->DrawGrid1, 1, QStringLiteral("A-1"));
        ComPtr<IWareRow> line = query<IWareRow>(f->DrawGrid1->RowSet()->GetRow(0));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->GetWareIID(), ware);
        typedPrice = line->GetPrice();
        EXPECT_EQ(f->DrawGrid1->Col(), 5) << "on to the quantity";
        auto quantity = [&](const char* text) { TypeIntoCell(f->DrawGrid1, 5, 1, QString::fromLatin1(text)); };
        quantity("7");
        ok();
        // The save menu's posting meets the same rules.
        refused([&] { f->SaveAsPosted(); });
        quantity("-1");
        ok();
        quantity("3");
        // Limited to another store room, the user may not enter this one's.
        const int rangeSet = 12, rangeXml = 13;
        account->SetFieldValue(rangeSet, 4);
        account->SetFieldValue(rangeXml, QStringLiteral("<ARangeXML><StoreRoomList><Row IID=\"%1\"/></StoreRoomList>"
                                                        "</ARangeXML>").arg(TGUID::create().toString()));
        ok();
        account->SetFieldValue(rangeSet, 1);
        // No store room chosen: the built-in one.
        f->EStoreRoomElement->setCurrentIndex(-1);
        ok();  // the question declined: still open
        EXPECT_TRUE(f->isVisible());
        EXPECT_FALSE(f->EIsDraft->isChecked());
        ok();  // asked again, confirmed
    }});
    button->click();
    ASSERT_EQ(script.shown, 1);

    const QStringList expected = {
        QStringLiteral("必录项|[单据编号]不能为空。"),
        QStringLiteral("单据编号 不能为重复。|提示:在本系统中,已经存在该单据编号"),
        QStringLiteral("必录项|客户 不能为空。"),
        QStringLiteral("数据无效|配件清单无条目或配件数量为0"),
        QStringLiteral("数据无效|无权限负库存出库"),
        QStringLiteral("数据无效|无权限负库存出库"),
        QStringLiteral("数据无效|无权限负数出库"),
        QStringLiteral("权限不足|无权录入 '默认库房' 的相关单据。"),
        QStringLiteral("|"),
        QStringLiteral("|"),
    };
    EXPECT_EQ(refusals, expected);
    ASSERT_EQ(controls.size(), expected.size());
    EXPECT_EQ(controls[4], controls[6]) << "the quantity cell's grid";
    EXPECT_EQ(typedPrice, Currency::fromDouble(10.8)) << "the customer's price policy";
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("出库录入"));
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("确认过账出库单。")));

    // The book: one posted voucher of the customer from the built-in store
    // room, its one stock row, and two of the five left.
    QStringList vouchers;
    ASSERT_EQ(conn->QueryStrings(Format(QStringLiteral("select Status From V_OutStoreRoom where Cust_IID=%s"),
                                        {conn->GuidToSQL(cust)}),
                                 vouchers),
              S_OK);
    ASSERT_EQ(vouchers, QStringList{QStringLiteral("0")});
    EXPECT_EQ(ColumnGuid(conn->QueryValue(Format(QStringLiteral("select StoreRoomIID From V_OutStoreRoom where Cust_IID=%s"),
                                                 {conn->GuidToSQL(cust)}))),
              kBuiltInStoreRoomIID);
    QStringList rows;
    ASSERT_EQ(conn->QueryStrings(Format(QStringLiteral("select Amount From RWareOut where WareIID=%s"), {conn->GuidToSQL(ware)}),
                                 rows),
              S_OK);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toDouble(), 3.0);
    EXPECT_EQ(theWare->GetStockAmountByStoreRoom(kBuiltInStoreRoomIID), Currency::fromInt(2));
}

}  // namespace

}  // namespace OutStoreRoomWindowTestFile
