// Store rooms on both engines: the built-in one, the flat list in the
// user's order, a disabled one that stays disabled, the delete test over the
// stock journal, the book's look-ups, and the dialog.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "basic/storeroom/FmStoreRoom.h"
#include "interfaces/DataInterfaces.h"
#include "product/ProductBookFixture.h"

namespace StoreRoomTestFile {

namespace {

// Fixture around one collection of store rooms tied to the test book. add() saves a room through
// it and listed() reads it afresh, so tests compare what was stored with what the list shows. The
// collection is parted from the book before the base takes the book down.
class StoreRooms : public ProductBook {
protected:
    void SetUp() override
    {
        RegisterZelvoKinds();
        ProductBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        all = new TAllStoreRoom;
        // Comes before any use of the collection, which reads and saves through this book.
        all->SetAccountBook(book.get());
    }
    void TearDown() override
    {
        // TearDown also runs after a SetUp that returned early, when there is no collection yet.
        if (all) all->SetAccountBook(nullptr);
        all = nullptr;
        ProductBook::TearDown();
    }
    TStoreRoomElement* add(const QString& name)
    {
        ComPtr<IStoreRoomElement> s = query<IStoreRoomElement>(all->NewItem());
        auto* e = dynamic_cast<TStoreRoomElement*>(s.get());
        if (!e) return nullptr;
        // Keeps the room alive behind the plain pointer that is returned. Rooms lie in kept in the
        // order they were added, and the ordering test picks them by index.
        kept << s;
        e->SetField(QStringLiteral("StoreRoomName"), name);
        e->SetID(TGUID::create());
        // A failed save is reported here, but the room is still returned; null means only that no
        // element of this class was made.
        EXPECT_EQ(e->Save(), 0);
        return e;
    }
    QStringList listed()
    {
        // Synchronized on each call, so saves, deletes and a new order show up; the captions come
        // in the list's own order.
        ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(static_cast<ISqlCollection*>(all.get()));
        EXPECT_EQ(sync->Synchronize(0, nullptr), 0);
        QStringList names;
        ComPtr<IInterfaceList> items = all->GetItems();
        for (int i = 0; i < items->Count(); ++i) names << query<IElement>(items->Get(i))->GetCaption();
        return names;
    }

    ComPtr<TAllStoreRoom> all;
    QList<ComPtr<IStoreRoomElement>> kept;
};

TEST_P(StoreRooms, TheBuiltInOneIsOnlyEdited)
{
    // Nothing was added yet, so this room comes with the book itself.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("默认库房")});
    ComPtr<IStoreRoomElement> builtIn = book->GetStoreRoomElement(kBuiltInStoreRoomIID);
    ASSERT_TRUE(builtIn);
    EXPECT_EQ(builtIn->GetOrganType(), 4);
    EXPECT_EQ(dynamic_cast<TStoreRoomElement*>(builtIn.get())->GetOperationMask(), kBaseMaskEdit);
    // What a room cannot do shows in the interfaces it lacks: the query gives null, to match a
    // mask that allows editing alone.
    EXPECT_FALSE(query<IDelAble>(builtIn));
    EXPECT_FALSE(query<IHideAble>(builtIn));
}

TEST_P(StoreRooms, OrderDisableAndDelete)
{
    TStoreRoomElement* a = add(QStringLiteral("一号库"));
    TStoreRoomElement* b = add(QStringLiteral("二号库"));
    // The quote and the double dash would end a string or start a comment in SQL, so the name
    // tests that it is stored as plain text.
    TStoreRoomElement* c = add(QStringLiteral("O'Neil -- 库"));
    ASSERT_TRUE(a && b && c);
    // The order passed is c, a, b. The built-in room is left out of it and must come after them:
    // four names are listed, and the first three are these.
    ASSERT_EQ(all->SaveOrder({kept[2], kept[0], kept[1]}), 0);
    const QStringList names = listed();
    ASSERT_EQ(names.size(), 4);
    EXPECT_EQ(names.mid(0, 3), (QStringList{QStringLiteral("O'Neil -- 库"), QStringLiteral("一号库"),
                                            QStringLiteral("二号库")}));

    // Disabled stays disabled when read again, and can be enabled.
    ASSERT_EQ(query<IHideAble>(static_cast<IViewElement*>(a))->Hide(), 0);
    // A second collection on the same book, so that the state is read again and not taken from the
    // object just disabled.
    ComPtr<TAllStoreRoom> fresh(new TAllStoreRoom);
    fresh->SetAccountBook(book.get());
    ComPtr<IStoreRoomElement> again =
        query<IStoreRoomElement>(fresh->Resolve(QStringLiteral("ITEMS[%1]").arg(a->GetID().toString())));
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->IsNormalState());
    // A disabled room offers the interface for enabling.
    ASSERT_TRUE(query<IDisHideAble>(again));
    EXPECT_EQ(query<IDisHideAble>(again)->DisHide(), 0);
    EXPECT_EQ(conn->QueryValue(Format(QStringLiteral("select Status from EStoreRoom where IID=%s"),
                                      {conn->GuidToSQL(a->GetID())}))
                  .toInt(),
              0);
    // An id that cannot be read gives null.
    EXPECT_FALSE(all->Resolve(QStringLiteral("items[{nonsense}]")));
    // The room is let go before its collection loses the book, and the collection is parted from
    // the book before it goes out of scope.
    again = nullptr;
    fresh->SetAccountBook(nullptr);

    // A stock-journal row names b: not deleted; c goes.
    const QString row = Format(
        QStringLiteral("insert into RWareOut(IID,WareIID,Amount,PerPrice,StoreRoomIID,OrganIID,OrganType,CatalogIID,"
                       "VrDate,VIID,VTypeIID,VDiscount) values (%s,%s,1,1,%s,%s,0,%s,%s,%s,%s,0)"),
        {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(b->GetID()),
         conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(TGUID::create()), conn->DateTimeToSQL(EncodeDate(2026, 1, 5)),
         conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(TGUID::create())});
    // Only the store room's id matters in this row; the other ids are made up on the spot and
    // refer to nothing.
    ASSERT_EQ(conn->Execute(row), S_OK);
    QString reason;
    EXPECT_FALSE(b->CanDelete(reason));
    EXPECT_EQ(reason, QStringLiteral("被系统引用，建议使用禁用"));
    // Delete refuses by itself too, so a caller that skips CanDelete cannot remove a room in use.
    EXPECT_NE(b->Delete(true), 0);
    EXPECT_EQ(c->Delete(true), 0);
    // Four rooms less c; the refused b is still listed.
    EXPECT_EQ(listed().size(), 3);
}

TEST_P(StoreRooms, TheDialogAsksForTheName)
{
    // Runs inside the Save call below, while the form is open: one try without a name, then a
    // complete one.
    DialogScriptOf<TFmStoreRoom> script({[&](TFmStoreRoom* f) {
        EXPECT_TRUE(f->cbContinue->isVisible());
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        EXPECT_TRUE(f->isVisible());
        QTest::keyClicks(f->ESerialCode, QStringLiteral("K-9"));
        f->EStoreRoomName->insert(QStringLiteral("三号库"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    ComPtr<IInterface> made;
    // The list's new command runs the entry loop.
    ComPtr<IStoreRoomElement> fresh = query<IStoreRoomElement>(all->NewItem());
    ComPtr<IADvEdit> edit = query<IADvEdit>(fresh);
    ASSERT_TRUE(edit);
    ComPtr<IInterface> form = edit->CreateEditForm();
    // Starts as true, so the false expected after Save shows that Save set it.
    bool again = true;
    edit->SetID(TGUID());
    EXPECT_EQ(edit->Save(again, form.get()), 0);
    EXPECT_FALSE(again);
    // One box for the two clicks: the empty name raised it and the second try raised none.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text,
              QStringLiteral("库房名称 不能为空。\r\n\r\n提示:在本系统中,凡带*号的项为必填项"));
    // The code typed by hand is stored as it was entered.
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select SerialCode from EStoreRoom where StoreRoomName='三号库'")).toString(),
              QStringLiteral("K-9"));
    kept << fresh;
}

// Supplies the engines as parameters; the tests above do not run without it.
ZELVO_ON_BOTH_ENGINES(StoreRooms);

}  // namespace

}  // namespace StoreRoomTestFile
