// The two commands of a stock row's menu with their dialogs on both engines:
// the stock count (toggle resets the count to the stock on hand; the counted
// room's correction is written) and the storage positions (a position with
// markup is stored escaped and reads back as typed), and the rights each asks
// before any dialog shows.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "basic/DialogScript.h"
#include "stock/StockFigures.h"
#include "stock/StockReport.h"

namespace StockCountDialogTestFile {

using namespace stockfixture;

namespace {

// Works on the book of StockBook, where the spark plug stands at 5 in the default room and 4 in
// the north room. A test sets up its dialog script first and then calls run(), because the dialog
// opens and closes inside the menu item's click.
class StockCountDialogs : public StockBook {
protected:
    // The default room's stock row of the spark plug and its menu.
    TMenuItemDynArray menu()
    {
        list = new TStoreRoomStoreWare(zelvo->GetStoreRoomElement(kDefaultRoom).get());
        list->SetAccountBook(book.get());
        EXPECT_EQ(query<ISynchronizationAble>(static_cast<ISqlReadAbleCollection*>(list.get()))->Synchronize(0, nullptr), 0);
        // Item 0 is the spark plug: the oil filter came into this room once and went out once, so
        // its stock of 0 keeps it off the list.
        row = query<IContextMenuAble>(list->GetItems()->Get(0));
        TMenuItemDynArray items;
        // The callback counts reported changes, so a test can tell a saved dialog from a cancelled
        // or refused one. Without a row the menu stays empty and run() reports the missing
        // caption.
        if (row) row->GetMenuItems(items, TGUID(), [this] { ++changed; });
        return items;
    }
    void run(const QString& caption)
    {
        TMenuItemDynArray items = menu();
        // The menu is built anew on each run, so the click acts on a freshly read row.
        for (TMenuItem& item : items)
            if (item.Caption == caption) return item.OnClick(item);
        ADD_FAILURE() << "no " << caption.toStdString();
    }
    void TearDown() override
    {
        // The list lets go of the book before the base class tears the book down.
        if (list) list->SetAccountBook(nullptr);
        list = nullptr;
        row = nullptr;
        StockBook::TearDown();
    }
    Currency stockHere()
    {
        // Asks the ware's own figures, not the list, so the result does not depend on the row read
        // for the menu.
        return stock::Figures(zelvo->GetWare(kPlug).get())->GetStockAmountByStoreRoom(kDefaultRoom);
    }

    ComPtr<TStoreRoomStoreWare> list;
    ComPtr<IContextMenuAble> row;
    int changed = 0;
};

TEST_P(StockCountDialogs, TheCountWritesTheCountedRoomsCorrection)
{
    // 10 in, 3 out and a counted loss of 2 leave 5.
    ASSERT_EQ(stockHere(), Currency::fromInt(5));
    QStringList captions;
    for (const TMenuItem& m : menu()) captions << m.Caption;
    EXPECT_EQ(captions, (QStringList{"编辑配件属性(&E)", "-", "设置仓位(&L)", "调整库存数量(&A)"}));
    DialogScriptOf<TFmWareInventory> script({[](TFmWareInventory* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("火花塞盘盈盘亏"));
        EXPECT_EQ(f->LbTitle->text(), QStringLiteral("火花塞库存盘点"));
        auto* home = f->findChild<TFrmWareInventory*>(QStringLiteral("FrmWareInventory0"));
        auto* north = f->findChild<TFrmWareInventory*>(QStringLiteral("FrmWareInventory1"));
        ASSERT_TRUE(home && north);
        EXPECT_EQ(north->EStock->text(), QStringLiteral("4"));
        // Each press resets the count to the stock on hand.
        for (int press = 0; press < 2; ++press) {
            // 99 differs from the stock of 5, so the check below passes only if the press
            // overwrote it.
            home->ECount->setText(QStringLiteral("99"));
            home->BtAdjust->click();
            EXPECT_EQ(home->ECount->text(), QStringLiteral("5"));
        }
        // Two presses switch adjusting on and off again, so a third is needed before the dialog is
        // accepted.
        EXPECT_FALSE(home->Adjusting());
        EXPECT_EQ(home->BtAdjust->text(), QStringLiteral("调整库存>>"));
        home->BtAdjust->click();
        EXPECT_EQ(home->BtAdjust->text(), QStringLiteral("调整库存为<<"));
        // Typed after the press, which would otherwise put the count back to 5. The north room is
        // never switched on and writes nothing.
        home->ECount->setText(QStringLiteral("3"));
        f->BtOK->click();
    }});
    run(QStringLiteral("调整库存数量(&A)"));
    EXPECT_EQ(script.shown, 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(stockHere(), Currency::fromInt(3));
    // One row is the fixture's own count and the other is this correction from 5 to 3.
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from RWareIn_ByInventory")).toInt(), 2);
}

TEST_P(StockCountDialogs, PositionsAreStoredEscapedAndReadBackAsTyped)
{
    DialogScriptOf<TFmWareAbjustStockPos> script({[](TFmWareAbjustStockPos* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("火花塞仓位设置"));
        auto* home = f->findChild<TFrmWareAbjustStockPostion*>(QStringLiteral("FrmWareAbjustStockPostion0"));
        ASSERT_TRUE(home);
        // The bare < would open a tag if it were stored as typed.
        home->EPosition->setText(QStringLiteral("A<01"));
        f->BtOK->click();
    }});
    run(QStringLiteral("设置仓位(&L)"));
    EXPECT_EQ(script.shown, 1);
    const QString stored = conn->QueryValue(Format(QStringLiteral("select StockPostionXml from EWare where IID=%s"),
                                                   {g(kPlug)})).toString();
    EXPECT_TRUE(stored.contains(QStringLiteral("A&lt;01"))) << stored.toStdString();
    EXPECT_EQ(StockPositionOf(stored, kDefaultRoom), QStringLiteral("A<01"));
    // The row was read before the dialog opened, yet it shows the new position without another
    // read.
    EXPECT_EQ(cell(query<IPriorityListItem>(row).get(), 19), QStringLiteral("A<01"));
}

TEST_P(StockCountDialogs, EachCommandAsksItsRightBeforeItsDialog)
{
    DialogScriptOf<TFmWareInventory> counts({[](TFmWareInventory* f) { f->BtCancel->click(); }});
    DialogScriptOf<TFmWareAbjustStockPos> positions({[](TFmWareAbjustStockPos* f) { f->BtCancel->click(); }});
    user->allRights = false;
    // The right to the stock node alone, at 0, opens neither command.
    user->rights = {{stock::kStockRightsIID, 0}};
    run(QStringLiteral("调整库存数量(&A)"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("调整库存数量(盘盈亏)")));
    run(QStringLiteral("设置仓位(&L)"));
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(counts.shown + positions.shown, 0);
    // With the rights the dialogs show; cancelled, nothing is written.
    user->allRights = true;
    // Taken after the fixture's movements, so equality below means the cancelled dialogs added no
    // row.
    const int journal = conn->QueryValue(QStringLiteral("select Count(1) from RWareIn")).toInt();
    run(QStringLiteral("调整库存数量(&A)"));
    run(QStringLiteral("设置仓位(&L)"));
    EXPECT_EQ(counts.shown + positions.shown, 2);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from RWareIn")).toInt(), journal);
}

TEST_P(StockCountDialogs, TheWaresOwnMenuEndsWithBothCommands)
{
    ComPtr<IContextMenuAble> ware = query<IContextMenuAble>(zelvo->GetWare(kPlug));
    ASSERT_TRUE(ware);
    TMenuItemDynArray items;
    // No change callback is passed here, so saving has to work without one.
    ware->GetMenuItems(items, TGUID(), nullptr);
    QStringList captions;
    for (const TMenuItem& m : items) captions << m.Caption;
    ASSERT_GE(captions.size(), 4);
    EXPECT_EQ(captions.mid(captions.size() - 4), (QStringList{"-", "-", "设置仓位(&L)", "调整库存数量(&A)"}));
    DialogScriptOf<TFmWareInventory> script({[](TFmWareInventory* f) {
        auto* north = f->findChild<TFrmWareInventory*>(QStringLiteral("FrmWareInventory1"));
        ASSERT_TRUE(north);
        // Switched on before typing, as the press resets the count to 4; the 6 then makes a gain
        // of 2.
        north->BtAdjust->click();
        north->ECount->setText(QStringLiteral("6"));
        f->BtOK->click();
    }});
    // The last item is the stock count, by the order checked above.
    items.last().OnClick(items.last());
    EXPECT_EQ(script.shown, 1);
    EXPECT_EQ(stock::Figures(zelvo->GetWare(kPlug).get())->GetStockAmountByStoreRoom(kNorthRoom), Currency::fromInt(6));
}

ZELVO_ON_BOTH_ENGINES(StockCountDialogs);

}  // namespace

}  // namespace StockCountDialogTestFile
