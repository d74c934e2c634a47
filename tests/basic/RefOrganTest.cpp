// Cooperating units on both engines: their folder tree, codes, list rows,
// card and organisation look-up; the entry form's balloons, hold option and
// the description it resets; two sessions taking one name; the organisation
// roots that gather the parties' managers.

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "ZelvoKinds.h"
#include "app/CtrBalloon.h"
#include "basic/DialogScript.h"
#include "basic/RecordTestSupport.h"
#include "basic/reforgan/FmRefOrgan.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/HtmlHelpers.h"
#include "data/opclass/PathFolderOP.h"
#include "product/ProductBookFixture.h"
#include "product/ZelvoInterfaces.h"

namespace RefOrganTestFile {

namespace {

// The title and text of the shared balloon, or two empty strings when there is no balloon or it is
// hidden. A caller has to read it straight after the click that raised it, since a later message
// would take its place.
std::pair<QString, QString> balloon()
{
    TCtrBalloon* b = TCtrBalloon::GlobalBalloon();
    return b && b->Visible() ? std::make_pair(b->Title(), b->Text()) : std::make_pair(QString(), QString());
}

// The parse result is dereferenced unchecked, so the text must be a number Currency can read, such
// as "0.0001".
Currency cur(const char* text) { return *Currency::fromString(QString::fromLatin1(text)); }

// Fixture for the unit tests, run once per engine. SetUp finds the kind's manager in the logged-in
// book; the helpers then make, find and reload folders and units through it. They hand out plain
// pointers, and what keeps these valid is the reference each helper leaves in kept. TearDown goes
// the other way: units lose their book, references are dropped, and only then does the base take
// the book down.
class RefOrgans : public ProductBook {
protected:
    void SetUp() override
    {
        // Done before the base set-up, because managerOf below looks the node up in the book by
        // its kind's id.
        RegisterZelvoKinds();
        ProductBook::SetUp();
        // A skip or fatal failure inside the base SetUp ends only that function, so it is asked
        // for here before the book is touched.
        if (IsSkipped() || HasFatalFailure()) return;
        manager = managerOf(book.get());
    }
    void TearDown() override
    {
        // kept holds folders and managers as well as units. For those the query or the cast gives
        // null and they are passed over; only units are parted from the book here.
        for (auto& e : kept)
            if (auto* r = dynamic_cast<TRefOrganElement*>(query<IRefOrganElement>(e).get())) r->SetAccountBook(nullptr);
        // The last references held by the fixture go while the base still has its book and
        // connection; manager pointed into this list, so it is cleared with it.
        kept.clear();
        manager = nullptr;
        ProductBook::TearDown();
    }
    // The kind's node as the navigator reaches it.
    TRefOrganManager* managerOf(ISqlAccountBookElement* b)
    {
        // The path is just the kind's id as text. The pointer returned below owns nothing, so the
        // found node is put into kept first. A second session's book can be passed too, as the
        // test with two sessions does.
        ComPtr<IInterface> found = b->ResolvePath(KindID(TKind::RefOrgans).toString());
        kept << found;
        return dynamic_cast<TRefOrganManager*>(query<ISqlPathFolder>(found).get());
    }
    TGUID newFolder(TSpecificDBPathFolder* parent, const QString& name)
    {
        // The id is chosen here rather than read back, so the caller can pass it to folder() at
        // once. The row is written with the parent's own statement; a failure is reported, yet the
        // id is still returned.
        const TGUID id = TGUID::create();
        EXPECT_EQ(conn->Execute(parent->GetNewSubFolderSQL(id, name)), S_OK);
        return id;
    }
    TSpecificDBPathFolder* folder(const TGUID& id)
    {
        // The search starts at the manager whatever the depth: a folder inside another one is
        // found by its id alone. An unknown id, or a node of another class, gives null.
        ComPtr<IInterface> found = manager->FindFolder(id);
        kept << found;
        return dynamic_cast<TRefOrganFolder*>(query<IRefOrganFolder>(found).get());
    }
    // A unit made by the folder and saved; null when refused.
    TRefOrganElement* add(TSpecificDBPathFolder* in, const QString& name, const Currency& opening = Currency())
    {
        ComPtr<IInterface> made = in->NewElement();
        // Kept before the save is tried, so a refused unit is also parted from the book in
        // TearDown.
        kept << made;
        auto* e = dynamic_cast<TRefOrganElement*>(query<IRefOrganElement>(made).get());
        if (!e) return nullptr;
        e->SetField(QStringLiteral("RefOrganName"), name);
        e->SetField(QStringLiteral("OpeningReceivePayAble"), opening);
        // The id is set before saving, so that tests can use GetID() to find the row afterwards.
        e->SetID(TGUID::create());
        return e->Save() == 0 ? e : nullptr;
    }
    TRefOrganElement* reload(TSpecificDBPathFolder* in, const TGUID& id)
    {
        // Gives an object apart from the one add() returned, filled from the row. Tests need it
        // after changing a row by SQL, which the earlier object knows nothing of.
        ComPtr<IInterface> loaded = in->LoadElement(id);
        kept << loaded;
        return dynamic_cast<TRefOrganElement*>(query<IRefOrganElement>(loaded).get());
    }
    Variant value(const QString& sql) { return conn->QueryValue(sql); }
    Variant column(const TGUID& id, const char* name)
    {
        // The column name goes into the statement as it stands, so it must be a real column of
        // ERefOrgan; the id is written in the form the engine expects.
        return value(Format(QStringLiteral("select %s from ERefOrgan where IID=%s"),
                            {QString::fromLatin1(name), conn->GuidToSQL(id)}));
    }

    // Not an owner: it is valid only as long as kept holds the node, and stays null when SetUp
    // stops early, which is why tests assert it first.
    TRefOrganManager* manager = nullptr;
    // Owns whatever the helpers found or made, for the length of one test.
    QList<ComPtr<IInterface>> kept;
};

// Follows one unit from its creation in a nested folder through the code, the list row, the card
// and the organisation look-up to a drag into another folder. The steps build on each other: the
// codes depend on how many rows exist by then, and the last part moves the unit made at the start.
TEST_P(RefOrgans, UnitsLiveInTheirFoldersWithCodesListRowsCardAndOrganLookUp)
{
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->GetCaption(), QStringLiteral("协作单位"));
    EXPECT_EQ(manager->GetTypeCaption(), QStringLiteral("管理器"));
    const TGUID east = newFolder(manager, QStringLiteral("华东"));
    TSpecificDBPathFolder* eastFolder = folder(east);
    ASSERT_TRUE(eastFolder);
    const TGUID shanghai = newFolder(eastFolder, QStringLiteral("上海"));
    TSpecificDBPathFolder* sh = folder(shanghai);
    ASSERT_TRUE(sh);
    // The link names the folder directly under the kind, though it lies inside 华东: folder links do
    // not spell out their parents.
    EXPECT_EQ(query<IHrefElement>(ComPtr<IInterface>(manager->FindFolder(shanghai)))->GetHref(),
              KindID(TKind::RefOrgans).toString() + QStringLiteral(".folders[") + shanghai.toString() +
                  QStringLiteral("]"));

    // Nine rows make the next code "0010".
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(add(manager, QStringLiteral("单位%1").arg(i)));
    // The tenth row. The markup characters in its name are there for the card check further down,
    // and the amount uses all four decimals.
    auto* unit = add(sh, QStringLiteral("<甲&乙>"), cur("12345678.1234"));
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->NewSerialCode(), QStringLiteral("0011"));
    ASSERT_EQ(conn->Execute(QStringLiteral("delete from ERefOrgan where RefOrganName='单位0'")), S_OK);
    // With ten rows the next code was 0011; one row deleted leaves nine and gives 0010 again. The
    // code follows the number of rows, not the highest code given out.
    EXPECT_EQ(unit->NewSerialCode(), QStringLiteral("0010"));
    EXPECT_EQ(column(unit->GetID(), "OpeningReceivePayAble").toCurrency(), cur("12345678.1234"));
    EXPECT_EQ(ColumnGuid(column(unit->GetID(), "PathIID")), shanghai);

    // The row as the folder lists it.
    QStringList listed;
    // Nine units are left in the table, eight of them directly under the manager besides this one,
    // so a single hit shows that the folder lists only its own rows.
    ASSERT_EQ(conn->QueryStrings(sh->GetElementsSQL(), listed), S_OK);
    EXPECT_EQ(listed.size(), 1);
    TRefOrganElement* row = reload(sh, unit->GetID());
    ASSERT_TRUE(row);
    ASSERT_EQ(row->GetColumnCount(), 8);
    const QStringList captions{QStringLiteral("名称"), QStringLiteral("编号"),    QStringLiteral("期初应收"),
                               QStringLiteral("内容"), QStringLiteral("备注"),    QStringLiteral("类型"),
                               QStringLiteral("建立时间"), QStringLiteral("修改时间")};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(row->GetColumnCaption(c), captions[c]) << c;
    EXPECT_EQ(row->GetColumnValue(0).toString(), QStringLiteral("<甲&乙>"));
    EXPECT_EQ(row->GetColumnValue(2).toCurrency(), cur("12345678.1234"));
    // The mask keeps the top eight bits of the flags; the lower ones are left out of the
    // comparison.
    EXPECT_EQ(row->GetColumnFlags(2) & 0xFF000000u, 0x24000000u);
    EXPECT_EQ(row->GetColumnValue(5).toString(), QStringLiteral("往来目录"));
    // The two loops together cover all eight columns, so a column added or moved has to be placed
    // in one of them.
    for (int c : {0, 1, 2, 4}) EXPECT_EQ(row->GetColumnOption(c), 0) << c;
    for (int c : {3, 5, 6, 7}) EXPECT_EQ(row->GetColumnOption(c), -1) << c;
    EXPECT_EQ(row->GetTypeCaption(), QStringLiteral("往来目录"));

    // The card: stored values as text, the folder path outermost first.
    const QString card = row->GetPageData().toString();
    // The card is HTML, so the name must arrive escaped; unescaped, its first character would open
    // a tag.
    EXPECT_TRUE(card.contains(QStringLiteral("&lt;甲&amp;乙&gt;"))) << qPrintable(card);
    EXPECT_FALSE(card.contains(QStringLiteral("<甲"))) << qPrintable(card);
    // The doubled backslash is a single one in the text: 华东\上海, the outer folder in front.
    EXPECT_TRUE(card.contains(QStringLiteral("华东\\上海"))) << qPrintable(card);

    // The book finds it as an organisation of type 3.
    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
    ComPtr<IOrganElement> organ = zelvo->GetOrgan(unit->GetID(), 3);
    ASSERT_TRUE(organ);
    EXPECT_EQ(organ->GetOrganType(), 3);
    EXPECT_EQ(organ->GetOrganName(), QStringLiteral("<甲&乙>"));
    // An item's link holds the kind and the unit's id but no folder, so it does not depend on
    // where the unit lies.
    EXPECT_EQ(query<IHrefElement>(organ)->GetHref(), FormatItemPath(KindID(TKind::RefOrgans), unit->GetID()));

    // Units dragged onto a folder move there.
    auto* other = add(manager, QStringLiteral("丙"));
    ASSERT_TRUE(other);
    ComPtr<IDropTargetContainer> target = query<IDropTargetContainer>(ComPtr<IInterface>(manager->FindFolder(east)));
    ASSERT_TRUE(target);
    // The two rows come from different folders, row from 上海 and other from the top level, so one
    // drag gathers units from several places. row is a second object for the same record as unit.
    const std::unique_ptr<QMimeData> units =
        DraggedRows({static_cast<IRefOrganElement*>(row), static_cast<IRefOrganElement*>(other)});
    ASSERT_EQ(target->GetDropEffect(units.get()), DROPEFFECT_MOVE);
    ASSERT_EQ(target->Drop(units.get(), DROPEFFECT_MOVE), S_OK);
    // Read from the table instead of the objects, which shows that the move was stored.
    EXPECT_EQ(ColumnGuid(column(other->GetID(), "PathIID")), east);
    EXPECT_EQ(ColumnGuid(column(unit->GetID(), "PathIID")), east);
}

// First the name check on the element itself, then the same rule in the form, and last an edit of
// the first unit through the form. The order counts: the code expected in the form rests on
// exactly one unit being stored when it opens.
TEST_P(RefOrgans, TheNameIsCheckedAgainstEveryOtherUnitAndTheFormResetsTheDescription)
{
    ASSERT_TRUE(manager);
    auto* first = add(manager, QStringLiteral("协作甲"));
    ASSERT_TRUE(first);
    // Gives the description fields values that differ from what the form writes, so the reset at
    // the end can be seen. This goes past the object first, hence the reload below.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update ERefOrgan set Status=-1,RefOrganType=5,RefOrganInfoVersion=2,"
                                                  "RefOrganInfoIndexword='idx',RefOrganInfoXML='<x/>' where IID=%s"),
                                   {conn->GuidToSQL(first->GetID())})),
              S_OK);
    // A disabled unit holds its name; the unit itself does not count.
    TRefOrganElement* loaded = reload(manager, first->GetID());
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->IsNameUsed(QStringLiteral("协作甲")));
    EXPECT_EQ(loaded->GetDescription(), QStringLiteral("协作甲\r\nidx"));
    // The answer is laid ready beforehand, because the box comes up inside Save, where the test
    // cannot step in.
    boxes.answer(IDOK);
    EXPECT_FALSE(add(manager, QStringLiteral("协作甲")));

    // The form: empty and taken names in balloons; auto numbering on.
    ComPtr<IFolderChildCollection> documents = query<IFolderChildCollection>(manager->SqlPathFolderOp()->GetDocuments());
    // Filled by the script while the form is open and checked after NewItem has returned.
    QList<std::pair<QString, QString>> refusals;
    QString code;
    // Set up before NewItem, which shows the form and lets the script run inside that call. The
    // lambda writes to locals by reference, so they have to outlive it.
    DialogScriptOf<TFmRefOrgan> script({[&](TFmRefOrgan* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("业务单位"));
        EXPECT_TRUE(f->cbContinue->isVisible());
        code = f->ESerialCode->text();
        // The name is still empty here. The refusal leaves the form open, so the same script can
        // go on to the next try.
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        refusals << balloon();
        f->EOrganName->insert(QStringLiteral("协作甲"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        refusals << balloon();
        // insert() adds at the cursor, so without clearing the name would become 协作甲协作乙 and pass
        // as a new one for the wrong reason.
        f->EOrganName->clear();
        f->EOrganName->insert(QStringLiteral("协作乙"));
        f->EOpeningReceivePayAble->setFocus();
        // Typed by keys to pass through the edit's own input handling; the fourth decimal must
        // still be there in the row.
        QTest::keyClicks(f->EOpeningReceivePayAble, QStringLiteral("0.0001"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    ComPtr<IInterface> made;
    ASSERT_EQ(documents->NewItem(made), 0);
    // One unit is stored, the disabled one, and it counts. The unit refused above left no row and
    // used up no number.
    EXPECT_EQ(code, QStringLiteral("0002"));
    ASSERT_EQ(refusals.size(), 2);
    EXPECT_EQ(refusals[0], std::make_pair(QStringLiteral("单位名称 不能为空。"),
                                          QStringLiteral("提示:在本系统中,凡带*号的项为必填项")));
    EXPECT_EQ(refusals[1], std::make_pair(QStringLiteral("单位名称 不能重复。"),
                                          QStringLiteral("提示:系统发现该供货商名称(协作甲)已存在")));
    EXPECT_EQ(value(QStringLiteral("select OpeningReceivePayAble from ERefOrgan where RefOrganName='协作乙'")).toCurrency(),
              cur("0.0001"));
    // The number proposed on opening is the one stored; the two refused clicks did not move it on.
    EXPECT_EQ(value(QStringLiteral("select SerialCode from ERefOrgan where RefOrganName='协作乙'")).toString(),
              QStringLiteral("0002"));

    // Saving through the form writes the description empty again, whatever
    // the row held; renaming to its own name passes.
    TFmRefOrgan form(book.get());
    // Three steps in a fixed order: the form takes its fields from the element, puts them back
    // into it, and only Save writes the row. loaded still carries 5, 2 and 'idx' at this point.
    ASSERT_EQ(form.SetEditElement(static_cast<IRefOrganElement*>(loaded)), S_OK);
    EXPECT_EQ(form.EOrganName->text(), QStringLiteral("协作甲"));
    ASSERT_EQ(form.SaveToElement(static_cast<IRefOrganElement*>(loaded)), S_OK);
    ASSERT_EQ(loaded->Save(), 0);
    EXPECT_EQ(column(first->GetID(), "RefOrganType").toInt(), 0);
    EXPECT_EQ(column(first->GetID(), "RefOrganInfoVersion").toInt(), 0);
    EXPECT_EQ(column(first->GetID(), "RefOrganInfoIndexword").toString(), QString());
    EXPECT_EQ(column(first->GetID(), "RefOrganInfoXML").toString(), QString());
    // Unlike the description fields, the status keeps its -1: editing a disabled unit does not
    // enable it.
    EXPECT_EQ(column(first->GetID(), "Status").toInt(), -1);
}

// Two users each type a new unit of the same name: the one who saves
// second is refused, whatever the form's check found before.
TEST_P(RefOrgans, TwoSessionsTakingOneNameLeaveOneUnit)
{
    ASSERT_TRUE(manager);
    // The second session has its own connection, user, book and window. The connection is attached
    // before the login.
    ComPtr<ISqlAdoConn> conn2 = connect();
    ComPtr<TProductTestUser> user2(new TProductTestUser);
    ComPtr<TProductTestBook> book2(new TProductTestBook);
    book2->AttachDataConn(conn2.get());
    ComPtr<TProductTestWindow> window2(new TProductTestWindow);
    ASSERT_EQ(book2->Login(user2.get(), window2.get()), 0);
    TRefOrganManager* theirs = managerOf(book2.get());
    ASSERT_TRUE(theirs);

    // Both units exist before either is saved, so neither session can see the other's name yet.
    ComPtr<IInterface> a = manager->NewElement(), b = theirs->NewElement();
    kept << a << b;
    auto* mine = dynamic_cast<TRefOrganElement*>(query<IRefOrganElement>(a).get());
    auto* their = dynamic_cast<TRefOrganElement*>(query<IRefOrganElement>(b).get());
    ASSERT_TRUE(mine && their);
    for (TRefOrganElement* e : {mine, their}) {
        e->SetField(QStringLiteral("RefOrganName"), QStringLiteral("同名单位"));
        e->SetID(TGUID::create());
        // Holds for both units, which shows that the early check alone cannot decide this case;
        // the refusal has to come from Save.
        EXPECT_FALSE(e->IsNameUsed(QStringLiteral("同名单位")));
    }
    ASSERT_EQ(mine->Save(), 0);
    boxes.answer(IDOK);
    EXPECT_NE(their->Save(), 0);
    EXPECT_EQ(value(QStringLiteral("select Count(1) from ERefOrgan where RefOrganName='同名单位'")).toInt(), 1);
    // book2 is local to this test while kept lives on until TearDown. Whatever belongs to that
    // book is therefore parted from it before it logs out and goes away; units of the first book
    // are left to TearDown.
    for (auto& e : kept)
        if (auto* r = dynamic_cast<TRefOrganElement*>(query<IRefOrganElement>(e).get());
            r && r->GetAccountBook().get() == static_cast<ISqlAccountBookElement*>(book2.get()))
            r->SetAccountBook(nullptr);
    // The loop above handles units only, so the second session's manager is parted from its book
    // separately.
    if (auto* f = dynamic_cast<TSpecificDBPathFolder*>(theirs)) f->SetAccountBook(nullptr);
    book2->Logout();
}

// The organisation root among the basic data holds the managers of the four
// kinds of parties the user holds some right of, in its order; the root the
// contact dialog picks in holds all five, store rooms too.
TEST_P(RefOrgans, TheOrganisationRootsGatherTheManagersTheUserMaySee)
{
    // Resolves the root and synchronizes it on each call, so a change of the user's rights shows
    // in the next list. The captions keep the order of the items.
    auto children = [this](TKind root) {
        ComPtr<IInterface> node = book->ResolvePath(KindID(root).toString());
        kept << node;
        QStringList captions;
        ComPtr<ICollection> c = query<ICollection>(node);
        EXPECT_TRUE(c);
        // The lambda returns a value, so ASSERT_TRUE cannot be used in it; the missing collection
        // is reported above and the list stays empty.
        if (!c) return captions;
        query<ISynchronizationAble>(node)->Synchronize(0, nullptr);
        for (int i = 0; i < c->GetItems()->Count(); ++i) captions << query<IElement>(c->GetItems()->Get(i))->GetCaption();
        return captions;
    };
    ComPtr<IInterface> root = book->ResolvePath(KindID(TKind::Organs).toString());
    kept << root;
    ASSERT_TRUE(query<IElement>(root));
    EXPECT_EQ(query<IElement>(root)->GetCaption(), QStringLiteral("组织机构"));
    EXPECT_EQ(query<IElement>(root)->GetDescription(), QStringLiteral("包括：\r\n"));
    const QStringList four{QStringLiteral("部门档案"), QStringLiteral("供货商"), QStringLiteral("客户"),
                           QStringLiteral("协作单位")};
    // Lists are compared with their order, so a manager in the wrong place fails as well as a
    // missing one.
    EXPECT_EQ(children(TKind::Organs), four);
    EXPECT_EQ(children(TKind::OrgansWithStoreRooms), four + QStringList{QStringLiteral("库房目录")});

    // Rights on customers only.
    for (TKind k : {TKind::Departments, TKind::Providers, TKind::RefOrgans}) user->noGroups << KindID(k);
    EXPECT_EQ(children(TKind::Organs), QStringList{QStringLiteral("客户")});
    // The same user, denied three kinds, still gets all five here: this root does not go by these
    // rights.
    EXPECT_EQ(children(TKind::OrgansWithStoreRooms).size(), 5);
    user->noGroups << KindID(TKind::Customers);
    EXPECT_TRUE(children(TKind::Organs).isEmpty());

    // The root's search covers every child: a unit and a customer alike.
    user->noGroups.clear();
    ASSERT_TRUE(add(manager, QStringLiteral("东方协作")));
    // Written by SQL straight into the top level of the customers, whose PathIID is the kind's own
    // id.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,CustName) values (%s,%s,'东方客户')"),
                                   {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(KindID(TKind::Customers))})),
              S_OK);
    // Called for its synchronizing alone. The call before, with all four kinds denied, had found
    // no children to search in.
    children(TKind::Organs);
    // One unit and one customer. A search without a list would give -1, so it cannot pass for a
    // small count.
    EXPECT_EQ(FoundCount(root.get(), QStringLiteral("东方")), 2);
}

}  // namespace

// TEST_P only defines the tests; they run once the suite is given its parameters, which happens
// here.
ZELVO_ON_BOTH_ENGINES(RefOrgans);

}  // namespace RefOrganTestFile
