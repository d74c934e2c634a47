// The saved order of every kind's list in the real main window: the user
// sorts the page, "保存当前目录顺序(&Q)" from the window's command menu
// stores that order, and the next read of the kind's rows gives it again.

#include <QTest>

#include "ZelvoKinds.h"
#include "basic/provider/ProviderElement.h"
#include "basic/storeroom/StoreRoom.h"
#include "basic/ware/WareFolder.h"
#include "controls/CellView/CellView.h"
#include "core/Format.h"
#include "interfaces/DataInterfaces.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"

namespace OrderWindowTestFile {

using namespace uitest;

namespace {

class OrderWindow : public MainWindowFixture {
protected:
    OrderWindow() { RegisterZelvoKinds(); }
};

// The captions of the rows a page shows, records only.
QStringList shownRecords(TFrmViewPage_CellView* page)
{
    QStringList names;
    for (int i = 0; i < page->LView->GetItemCount(); ++i) {
        ComPtr<IInterface> e = page->LView->GetElementAt(i);
        if (query<IPriorityListItem>(e) && !query<ISqlPathFolder>(e)) names << query<IElement>(e)->GetCaption();
    }
    return names;
}

TEST_F(OrderWindow, TheShownOrderOfEveryKindIsSavedFromTheMenuAndReadBack)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    struct Kind {
        TGUID id;
        const char* insert;  // %s IID, %s path, %s name
        int column;          // the page column sorted on
        const TBaseElementKind* kind;
    };
    const Kind kinds[] = {
        {kWaresIID, "insert into EWare(IID,PathIID,SerialCode,WareName) values (%s,%s,%2:s,%2:s)", 0, WareKind()},
        {kProviderKindIID, "insert into EProvider(IID,PathIID,ProviderName) values (%s,%s,%s)", 0, ProviderKind()},
        {kStoreRoomKindIID, "insert into EStoreRoom(IID,PathIID,StoreRoomName) values (%s,%s,%s)", 0, StoreRoomKind()},
    };
    for (const Kind& k : kinds) {
        for (const char* n : {"a", "b", "c"})
            ASSERT_EQ(conn->Execute(Format(QString::fromLatin1(k.insert),
                                           {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(k.id),
                                            conn->StrToSQL(QString::fromLatin1(n))})),
                      S_OK)
                << k.insert;
        ComPtr<IInterface> list = book->ResolvePath(k.id.toString());
        ASSERT_TRUE(list) << qPrintable(k.id.toString());
        w.ShowElement(list.get());
        auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
        ASSERT_TRUE(page);
        // The user sorts by the first column, last first.
        ComPtr<ICellSet> set = page->LView->GetCellSet();
        ASSERT_TRUE(set->GetCellsetFunc());
        set->GetCellsetFunc()->SortByColumns({k.column}, true, nullptr);
        const QStringList shown = shownRecords(page);
        ASSERT_GE(shown.size(), 3);
        ASSERT_TRUE(shown.indexOf(QStringLiteral("c")) < shown.indexOf(QStringLiteral("a")));
        QAction* save = contextCommand(QStringLiteral("保存当前目录顺序(&Q)"));
        ASSERT_TRUE(save) << qPrintable(k.id.toString());
        save->trigger();
        EXPECT_EQ(boxes.count(), 0);
        // The next read of the kind's rows, in the kind's own order, is the
        // order shown.
        QStringList stored;
        ASSERT_EQ(conn->QueryStrings(Format(QStringLiteral("select %s from %s order by %s"),
                                            {k.kind->CaptionColumn, k.kind->Table, k.kind->ElementOrder}),
                                     stored),
                  S_OK);
        EXPECT_EQ(stored, shown) << qPrintable(k.kind->Table);
    }
}

}  // namespace

}  // namespace OrderWindowTestFile
