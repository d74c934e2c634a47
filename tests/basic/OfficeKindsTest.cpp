// Account headings, contact persons and departments on both engines: each
// kind's own checks and refusal texts, its trees and lists, its card with
// stored values shown as text, and its dialog driven off screen.

#include <memory>

#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "ZelvoKinds.h"
#include "app/CtrBalloon.h"
#include "basic/DialogScript.h"
#include "basic/cust/CustFolder.h"
#include "basic/department/Department.h"
#include "basic/department/FmDepartment.h"
#include "basic/heading/AccountHeading.h"
#include "basic/heading/FmAccountHeading.h"
#include "basic/linkman/FmLinkMan.h"
#include "basic/linkman/LinkManElement.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "data/opclass/PathFolderOP.h"
#include "framework/opclass/SelectedRange.h"
#include "platform/MsgBox.h"
#include "product/ProductBookFixture.h"
#include "product/ZelvoInterfaces.h"

namespace OfficeKindsTestFile {

namespace {

// Reads the shared balloon's title and text. With no balloon showing it gives two empty strings,
// so a refusal that never came fails the comparison instead of following a null pointer.
std::pair<QString, QString> balloon()
{
    TCtrBalloon* b = TCtrBalloon::GlobalBalloon();
    return b && b->Visible() ? std::make_pair(b->Title(), b->Text()) : std::make_pair(QString(), QString());
}

// Packs the rows into a selection and asks it for its drag data, ready to hand to a drop target.
// The caller owns the result, which is null when the selection offers no IDataObject.
std::unique_ptr<QMimeData> dragged(const QList<IInterface*>& rows)
{
    ComPtr<IInterfaceList> items = NewInterfaceList();
    for (IInterface* r : rows) items->Add(r);
    ComPtr<IDataObject> object = query<IDataObject>(NewSelectedRange(items.get(), nullptr));
    return std::unique_ptr<QMimeData>(object ? object->CreateMimeData() : nullptr);
}

// Its helpers hand out raw pointers to folders and records; kept holds the references behind them,
// so a test can use the pointers to its end.
class OfficeKinds : public ProductBook {
protected:
    void SetUp() override
    {
        RegisterZelvoKinds();
        ProductBook::SetUp();
    }
    // The book's top object of a kind, as the navigator reaches it.
    template <class T>
    T* top(TKind kind)
    {
        ComPtr<IInterface> found = book->ResolvePath(KindID(kind).toString());
        // Without this the reference would go with the local variable, and the pointer returned
        // below could outlive its object.
        kept << found;
        return dynamic_cast<T*>(query<ISqlPathFolder>(found).get());
    }
    // A record made by the folder and saved with the given values.
    template <class T>
    T* add(TSpecificDBPathFolder* folder, const QList<std::pair<QString, Variant>>& values)
    {
        ComPtr<IInterface> made = folder->NewElement();
        kept << made;
        auto* e = dynamic_cast<T*>(query<IADvEdit>(made).get());
        // A record of another class gives null, so callers assert on the result before using it.
        if (!e) return nullptr;
        for (const auto& [name, value] : values) e->SetField(name, value);
        e->SetID(TGUID::create());
        // EXPECT rather than ASSERT, because a fatal assertion cannot stand in a function that
        // returns a value. A failed save is reported, yet the pointer is still returned.
        EXPECT_EQ(e->Save(), 0);
        return e;
    }
    Variant value(const QString& sql) { return conn->QueryValue(sql); }
    QString guid(const TGUID& id) { return conn->GuidToSQL(id); }
    // What the user's delete command decides: empty when it may go.
    QString deleteRefusal(TDBBaseElement* e)
    {
        QString reason;
        return e->CanDo(kBaseCanDelete, reason) ? QString() : reason;
    }
    int listed(TSpecificDBPathFolder* folder)
    {
        // Runs the folder's own list statement, so the count is of rows in the database and not of
        // rows the folder has already loaded.
        QStringList rows;
        EXPECT_EQ(conn->QueryStrings(folder->GetElementsSQL(), rows), S_OK);
        return int(rows.size());
    }

    QList<ComPtr<IInterface>> kept;
};

// The steps build on one another: two income headings and one expense heading are saved, one
// income heading is deleted, and the drops at the end work with the two that are left.
TEST_P(OfficeKinds, HeadingsLiveInTwoTreesByDirectionAndAVoucherInForceKeepsThem)
{
    auto* income = top<TIncomeHeadingFolder>(TKind::IncomeHeadings);
    auto* charge = top<TChargeHeadingFolder>(TKind::ChargeHeadings);
    ASSERT_TRUE(income && charge);
    EXPECT_EQ(income->GetCaption(), QStringLiteral("收入科目"));
    EXPECT_EQ(charge->GetCaption(), QStringLiteral("支出科目"));
    // The node "资金科目" holds both trees.
    ComPtr<IInterface> node = book->ResolvePath(KindID(TKind::AccountHeadings).toString());
    ComPtr<ISimpleFolder> both = query<ISimpleFolder>(node);
    ASSERT_TRUE(both);
    // The node is synchronised first, so that its children are up to date when they are counted.
    both->GetSynchronization()->Synchronize(0, nullptr);
    ASSERT_EQ(both->GetChildren()->Count(), 2);
    EXPECT_EQ(query<IElement>(both->GetChildren()->Get(1))->GetCaption(), QStringLiteral("支出科目"));

    // With no expense heading the first expense number is 00001; income
    // headings are counted apart.
    auto* rent = add<TAccountHeadingElement>(income, {{QStringLiteral("HeadingName"), QStringLiteral("房租收入")}});
    auto* other = add<TAccountHeadingElement>(income, {{QStringLiteral("HeadingName"), QStringLiteral("<i>杂项</i>")}});
    ASSERT_TRUE(rent && other);
    // Made by hand and not with add, since its number is asked for before it is saved.
    ComPtr<IInterface> fresh = charge->NewElement();
    kept << fresh;
    auto* expense = dynamic_cast<TAccountHeadingElement*>(query<IAccountHeadingElement>(fresh).get());
    ASSERT_TRUE(expense);
    QString code;
    ASSERT_TRUE(expense->NextSerialCode(code));
    EXPECT_EQ(code, QStringLiteral("00001"));
    // The two saved income headings put the next income number at 00003, while the expense side,
    // with nothing saved yet, gave 00001.
    ASSERT_TRUE(rent->NextSerialCode(code));
    EXPECT_EQ(code, QStringLiteral("00003"));
    expense->SetField(QStringLiteral("HeadingName"), QStringLiteral("水电费"));
    expense->SetID(TGUID::create());
    ASSERT_EQ(expense->Save(), 0);
    EXPECT_EQ(rent->GetCaption(), QStringLiteral("收入 - 房租收入"));
    EXPECT_EQ(expense->GetCaption(), QStringLiteral("支出 - 水电费"));
    EXPECT_EQ(expense->GetTypedStatus(), 1);
    EXPECT_EQ(listed(income), 2);
    EXPECT_EQ(listed(charge), 1);
    // The card shows a stored name as text.
    const QString card = other->GetPageData().toString();
    EXPECT_TRUE(card.contains(QStringLiteral("&lt;i&gt;杂项&lt;/i&gt;"))) << qPrintable(card);
    // Search by name and by its spelling's initials.
    for (const QString& text : {QStringLiteral("房租"), QStringLiteral("fzsr")}) EXPECT_TRUE(rent->MatchesFilter(text));

    // A live general money voucher keeps a heading; a void one does not.
    const TGUID voucher = TGUID::create();
    // The voucher is written straight to the table with Status 0, which makes it live, and its
    // AccountHeadIID names the heading.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_CommJournalAccount(IID,Status,SN,AccountHeadIID) "
                                                  "values (%s,0,'J1',%s)"),
                                   {guid(voucher), guid(rent->GetID())})),
              S_OK);
    EXPECT_EQ(deleteRefusal(rent), QStringLiteral("被系统引用，建议使用禁用"));
    // Only Status changes; the row still names the heading, so the new answer comes from the
    // status and not from a missing reference.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update V_CommJournalAccount set Status=-1 where IID=%s"),
                                   {guid(voucher)})),
              S_OK);
    EXPECT_EQ(deleteRefusal(rent), QString());
    ASSERT_EQ(rent->Delete(true), 0);
    // Direction 1 is income: of the two saved headings only the one with markup in its name
    // remains.
    EXPECT_EQ(value(QStringLiteral("select Count(1) from EAccountHeading where Direction=1")).toInt(), 1);

    // An expense heading dropped on an income folder is refused with a
    // word: it stays where it was, in the expense tree.
    const TGUID fid = TGUID::create();
    // The id is chosen here so that FindFolder can fetch the new folder by it.
    ASSERT_EQ(conn->Execute(income->GetNewSubFolderSQL(fid, QStringLiteral("其他收入"))), S_OK);
    ComPtr<IInterface> folder = income->FindFolder(fid);
    ComPtr<IDropTargetContainer> target = query<IDropTargetContainer>(folder);
    ASSERT_TRUE(target);
    // PathIID is the stored place of the heading; it is noted now and compared after the refused
    // drop.
    const QString before = value(Format(QStringLiteral("select PathIID from EAccountHeading where IID=%s"),
                                        {guid(expense->GetID())})).toString();
    {
        // A recorder for this block, so the count below is of this drop's boxes alone.
        plat::ScriptedMessageBoxes boxes;
        const std::unique_ptr<QMimeData> data = dragged({static_cast<IAccountHeadingElement*>(expense)});
        // The drag is still offered as a move; the refusal comes only from Drop, which returns
        // E_FAIL.
        ASSERT_EQ(target->GetDropEffect(data.get()), DROPEFFECT_MOVE);
        EXPECT_EQ(target->Drop(data.get(), DROPEFFECT_MOVE), E_FAIL);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("支出 - 水电费 不能移到收入科目的文件夹中,移动取消。"));
        EXPECT_EQ(boxes.last().caption, QStringLiteral("移动收入科目"));
    }
    EXPECT_EQ(value(Format(QStringLiteral("select PathIID from EAccountHeading where IID=%s"), {guid(expense->GetID())}))
                  .toString(),
              before);
    // Both ends are counted: nothing arrived in the income folder, and nothing left the expense
    // tree.
    EXPECT_EQ(listed(dynamic_cast<TSpecificDBPathFolder*>(query<IIncomeHeadingFolder>(folder).get())), 0);
    EXPECT_EQ(listed(charge), 1);
    // An income heading moves into the income folder.
    {
        // The target is the same, but this heading has the folder's direction, so the drop
        // succeeds and the folder's count goes from 0 to 1.
        const std::unique_ptr<QMimeData> data = dragged({static_cast<IAccountHeadingElement*>(other)});
        ASSERT_EQ(target->Drop(data.get(), DROPEFFECT_MOVE), S_OK);
        EXPECT_EQ(listed(dynamic_cast<TSpecificDBPathFolder*>(query<IIncomeHeadingFolder>(folder).get())), 1);
    }
    // No order of the user's on heading folders.
    TMenuItemDynArray items;
    ASSERT_EQ(query<IContextMenuAble>(folder)->GetMenuItems(items, ICellView::IID, nullptr), 0);
    for (const TMenuItem& item : items) EXPECT_NE(item.Caption, QStringLiteral("保存当前目录顺序(&Q)"));
}

// The script is set up first and runs inside NewItem further down, which opens the form. It tries
// OK with no name, fetches a number, then saves.
TEST_P(OfficeKinds, TheHeadingDialogRefusesAnEmptyNameAndNumbersByDirection)
{
    auto* charge = top<TChargeHeadingFolder>(TKind::ChargeHeadings);
    ASSERT_TRUE(charge);
    ComPtr<IFolderChildCollection> documents = query<IFolderChildCollection>(charge->SqlPathFolderOp()->GetDocuments());
    ASSERT_TRUE(documents);
    std::pair<QString, QString> refusal;
    DialogScriptOf<TFmAccountHeading> script({[&](TFmAccountHeading* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("会计科目"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        refusal = balloon();
        // A click on the label fills in the next number: 00001, as no expense heading is saved
        // yet.
        QTest::mouseClick(f->LCustSN, Qt::LeftButton);
        EXPECT_EQ(f->ESerialCode->text(), QStringLiteral("00001"));
        f->EHeadingName->insert(QStringLiteral("差旅费"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    ComPtr<IInterface> made;
    ASSERT_EQ(documents->NewItem(made), 0);
    // Shown once: the refused OK left the same form open.
    EXPECT_EQ(script.shown, 1);
    EXPECT_EQ(refusal, std::make_pair(QStringLiteral("费用类型不能为空。"), QStringLiteral("提示:在本系统中,该项为必填项")));
    // Nothing in the script sets the direction; Direction=0 has to come from the expense folder
    // the record was made in.
    EXPECT_EQ(value(QStringLiteral("select SerialCode from EAccountHeading where HeadingName='差旅费' and Direction=0"))
                  .toString(),
              QStringLiteral("00001"));
}

// One contact is tied to the customer and the other stays loose, so the list, search and delete
// checks each have a contact that fits and one that does not.
TEST_P(OfficeKinds, AContactBelongsToItsOrganisationAndAReferencedOneIsKept)
{
    auto* contacts = top<TLinkManManager>(TKind::LinkMen);
    auto* departments = top<TDepartmentManager>(TKind::Departments);
    auto* customers = top<TCustManager>(TKind::Customers);
    ASSERT_TRUE(contacts && departments && customers);
    EXPECT_EQ(contacts->GetCaption(), QStringLiteral("通讯录"));
    auto* cust = add<TCustElement>(customers, {{QStringLiteral("CustName"), QStringLiteral("<b>东风</b>")}});
    ASSERT_TRUE(cust);
    // Both texts are 60 characters long. The name is expected back cut to 50, the QQ number whole.
    const QString longName = QString(60, QChar(0x5F20));
    const QString longQQ = QString(60, QLatin1Char('7'));
    auto* zhang = add<TLinkManElement>(contacts, {{QStringLiteral("SN"), QStringLiteral("0001")},
                                                  {QStringLiteral("LinkName"), longName},
                                                  {QStringLiteral("QQ"), longQQ},
                                                  {QStringLiteral("Mobile"), QStringLiteral("13912345678")}});
    auto* li = add<TLinkManElement>(contacts, {{QStringLiteral("LinkName"), QStringLiteral("李四")},
                                               {QStringLiteral("Mobile"), QStringLiteral("12345678")}});
    ASSERT_TRUE(zhang && li);
    // The contact was already saved by add; the organisation is set afterwards and needs a second
    // Save to reach the row.
    zhang->SetOrgan(cust);
    ASSERT_EQ(zhang->Save(), 0);
    EXPECT_EQ(value(Format(QStringLiteral("select LinkName from ELinkMan where IID=%s"), {guid(zhang->GetID())}))
                  .toString(),
              longName.left(50));
    EXPECT_EQ(value(Format(QStringLiteral("select QQ from ELinkMan where IID=%s"), {guid(zhang->GetID())})).toString(),
              longQQ);
    // OrganType 0 goes with a customer; a department's contacts carry 101 in a later test.
    EXPECT_EQ(value(Format(QStringLiteral("select OrganType from ELinkMan where IID=%s"), {guid(zhang->GetID())}))
                  .toInt(),
              0);
    // The picture state follows the mobile number's length.
    EXPECT_EQ(zhang->GetTypedStatus(), 1);
    EXPECT_EQ(li->GetTypedStatus(), 0);
    // The organisation's name in the list; its link on the card, escaped.
    EXPECT_EQ(zhang->GetColumnValue(2).toString(), QStringLiteral("<b>东风</b>"));
    const QString card = zhang->GetPageData().toString();
    EXPECT_TRUE(card.contains(QStringLiteral("&lt;b&gt;东风&lt;/b&gt;"))) << qPrintable(card);
    // The raw tag must be absent as well, since a card could show the name once escaped and once
    // not.
    EXPECT_FALSE(card.contains(QStringLiteral("<b>东风"))) << qPrintable(card);
    // The customer's address book lists its own contacts only.
    ComPtr<IZelvoAccountBookElement> zbook = query<IZelvoAccountBookElement>(book);
    ComPtr<ICollection> own = query<ICollection>(zbook->GetAddressBookDetail(cust));
    ASSERT_TRUE(own);
    // The second contact is in the database too but has no organisation, so 2 here would mean the
    // list is not limited to the customer.
    ASSERT_EQ(own->GetItems()->Count(), 1);
    EXPECT_EQ(query<IUniqueObject>(own->GetItems()->Get(0))->GetID(), zhang->GetID());
    // The organisations a contact is picked among, all five kinds: the
    // customer is found by its name there.
    ComPtr<IInterface> organs = book->ResolvePath(KindID(TKind::OrgansWithStoreRooms).toString());
    ASSERT_TRUE(organs);
    query<ISynchronizationAble>(organs)->Synchronize(0, nullptr);
    EXPECT_EQ(query<ICollection>(organs)->GetItems()->Count(), 5);
    ComPtr<IInterface> organHits;
    query<IFilterAble>(organs)->FilterByText(QStringLiteral("东风"), organHits, nullptr);
    // The hits may come as a plain list or as a collection; whichever it is ends up in organList.
    ComPtr<IInterfaceList> organList = query<IInterfaceList>(organHits);
    if (!organList)
        if (ComPtr<ICollection> c = query<ICollection>(organHits)) organList = c->GetItems();
    ASSERT_TRUE(organList);
    ASSERT_EQ(organList->Count(), 1);
    EXPECT_EQ(query<IUniqueObject>(organList->Get(0))->GetID(), cust->GetID());
    // Search by the spelling's initials and by the mobile number.
    ComPtr<IInterface> hits;
    // The letters are the initials of 李四. The other name is one character repeated, so it cannot
    // match and one hit is left.
    ASSERT_EQ(query<IFilterAble>(static_cast<ISqlPathFolder*>(contacts))->FilterByText(QStringLiteral("ls"), hits, nullptr),
              0);
    ComPtr<IInterfaceList> found = query<IInterfaceList>(hits);
    if (!found)
        if (ComPtr<ICollection> c = query<ICollection>(hits)) found = c->GetItems();
    ASSERT_TRUE(found);
    ASSERT_EQ(found->Count(), 1);
    EXPECT_EQ(query<IUniqueObject>(found->Get(0))->GetID(), li->GetID());

    // A department that names a contact as its manager keeps it; one used
    // nowhere goes.
    auto* sales = add<TDepartmentElement>(departments, {{QStringLiteral("DepartmentName"), QStringLiteral("销售部")},
                                                        {QStringLiteral("ManagerIID"), zhang->GetID().toString()}});
    ASSERT_TRUE(sales);
    // Its id stands in the department's ManagerIID, which is enough to refuse the delete; nothing
    // saved here names the other contact.
    EXPECT_EQ(deleteRefusal(zhang), QStringLiteral("被系统引用，建议使用禁用"));
    EXPECT_EQ(deleteRefusal(li), QString());
    ASSERT_EQ(li->Delete(true), 0);
    EXPECT_EQ(value(QStringLiteral("select Count(1) from ELinkMan")).toInt(), 1);
}

// Each OK is clicked with one more field filled in than the last, so the balloon shows which field
// is checked next. A changed order of checks changes the sequence of refusals.
TEST_P(OfficeKinds, TheContactDialogAsksForNumberNameMobileAndOrganisationInThatOrder)
{
    auto* contacts = top<TLinkManManager>(TKind::LinkMen);
    auto* customers = top<TCustManager>(TKind::Customers);
    ASSERT_TRUE(contacts && customers);
    auto* cust = add<TCustElement>(customers, {{QStringLiteral("CustName"), QStringLiteral("东风")}});
    ASSERT_TRUE(cust);
    ComPtr<IFolderChildCollection> documents =
        query<IFolderChildCollection>(contacts->SqlPathFolderOp()->GetDocuments());
    ASSERT_TRUE(documents);
    QList<std::pair<QString, QString>> refusals;
    DialogScriptOf<TFmLinkMan> script({[&](TFmLinkMan* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("联系人"));
        // "自动编号" is held by default.
        EXPECT_EQ(f->ESN->text(), QStringLiteral("0001"));
        // The form opens with a number filled in, so it has to be emptied before the first refusal
        // can appear.
        f->ESN->clear();
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        // Read before the next click, because the balloon is shared and a later refusal replaces
        // its text.
        refusals << balloon();
        f->ESN->insert(QStringLiteral("0001"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        refusals << balloon();
        f->ELinkName->insert(QStringLiteral("王五"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        refusals << balloon();
        f->EMobile->insert(QStringLiteral("13800000000"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        refusals << balloon();
        f->EOrganElement->SetElement(static_cast<ICustElement*>(cust));
        f->EQQ->insert(QStringLiteral("10001"));
        f->EZIP->insert(QStringLiteral("100000"));
        // Index 5 is the sixth menu entry, and the query below expects it to be stored as 财务, so
        // the index depends on the menu's order.
        f->ECatalogKey->Menu()->actions().at(5)->setChecked(true);
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    ComPtr<IInterface> made;
    ASSERT_EQ(documents->NewItem(made), 0);
    EXPECT_EQ(script.shown, 1);
    const QString title = QStringLiteral("必录项");
    ASSERT_EQ(refusals.size(), 4);
    EXPECT_EQ(refusals[0], std::make_pair(title, QStringLiteral("[单据编号]不能为空。\n点击 单据编号>> 标签按钮可自动生成编号。")));
    EXPECT_EQ(refusals[1], std::make_pair(title, QStringLiteral("[姓名]不能为空。")));
    EXPECT_EQ(refusals[2], std::make_pair(title, QStringLiteral("[移动电话]不能为空。")));
    EXPECT_EQ(refusals[3], std::make_pair(title, QStringLiteral("[所属单位]不能为空。\n点击 所属单位... 标签按钮可进行选择输入。")));
    QStringList row;
    // Mobile, QQ, ZIP and CatalogKey are all in the condition, so the one name coming back shows
    // that each was stored.
    ASSERT_EQ(conn->QueryStrings(QStringLiteral("select LinkName from ELinkMan where Mobile='13800000000' and "
                                                "QQ='10001' and ZIP='100000' and CatalogKey='财务'"),
                                 row),
              S_OK);
    EXPECT_EQ(row, QStringList{QStringLiteral("王五")});
    EXPECT_EQ(value(Format(QStringLiteral("select Count(1) from ELinkMan where Organ_IID=%s and OrganType=0"),
                           {guid(cust->GetID())}))
                  .toInt(),
              1);
}

// Two departments, one with three contacts and one with none, go through counting, naming,
// deleting and the dialog in turn.
TEST_P(OfficeKinds, DepartmentsCountTheirContactsKeepTheirNamesApartAndBuiltInOnesStay)
{
    auto* departments = top<TDepartmentManager>(TKind::Departments);
    auto* contacts = top<TLinkManManager>(TKind::LinkMen);
    ASSERT_TRUE(departments && contacts);
    EXPECT_EQ(departments->GetCaption(), QStringLiteral("部门档案"));
    // The 25 is a stored field and differs from the three contacts added below, which keeps the
    // two numbers apart in the checks.
    auto* repair = add<TDepartmentElement>(departments, {{QStringLiteral("DepartmentName"), QStringLiteral("维修部")},
                                                         {QStringLiteral("EmployeeNum"), 25}});
    auto* idle = add<TDepartmentElement>(departments, {{QStringLiteral("DepartmentName"), QStringLiteral("库管部")}});
    ASSERT_TRUE(repair && idle);
    for (const char* name : {"甲", "乙", "丙"}) {
        auto* c = add<TLinkManElement>(contacts, {{QStringLiteral("LinkName"), QString::fromUtf8(name)}});
        ASSERT_TRUE(c);
        c->SetOrgan(repair);
        ASSERT_EQ(c->Save(), 0);
    }
    // The rows as the folder lists them afresh.
    ComPtr<IInterface> r1 = departments->LoadElement(repair->GetID());
    ComPtr<IInterface> r2 = departments->LoadElement(idle->GetID());
    auto* row1 = dynamic_cast<TAdvDepartmentElement*>(query<IDepartmentElement>(r1).get());
    auto* row2 = dynamic_cast<TAdvDepartmentElement*>(query<IDepartmentElement>(r2).get());
    ASSERT_TRUE(row1 && row2);
    EXPECT_EQ(row1->GetColumnCaption(3), QStringLiteral("人员"));
    // The column is a count of contacts, not EmployeeNum: 3 here against 25 in the field. Two
    // blanks stand before the unit.
    EXPECT_EQ(row1->GetColumnValue(3).toString(), QStringLiteral("3  人"));
    EXPECT_EQ(row2->GetColumnValue(3).toString(), QStringLiteral("0  人"));
    EXPECT_EQ(row1->Field(QStringLiteral("EmployeeNum")).toInt(), 25);
    // A contact of the department shows its name.
    EXPECT_EQ(value(QStringLiteral("select Count(1) from ELinkMan where OrganType=101")).toInt(), 3);

    // A second department of the same name is refused by the save itself;
    // renaming a department to its own name passes.
    ComPtr<IInterface> twin = departments->NewElement();
    // The helper add expects its Save to succeed, so the twin is built by hand to let the save
    // fail.
    auto* t = dynamic_cast<TDepartmentElement*>(query<IDepartmentElement>(twin).get());
    ASSERT_TRUE(t);
    t->SetField(QStringLiteral("DepartmentName"), QStringLiteral("维修部"));
    t->SetID(TGUID::create());
    EXPECT_NE(t->Save(), 0);
    // For the twin the name belongs to another row, for row1 it is its own, so the same question
    // gets opposite answers.
    EXPECT_TRUE(t->IsNameUsed(QStringLiteral("维修部")));
    EXPECT_FALSE(row1->IsNameUsed(QStringLiteral("维修部")));
    EXPECT_EQ(row1->Save(), 0);
    // Still 1: the refused save wrote no row, and saving row1 again made no second one.
    EXPECT_EQ(value(QStringLiteral("select Count(1) from EDepartment where DepartmentName='维修部'")).toInt(), 1);

    // A built-in department is refused; any other goes, contacts or not.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update EDepartment set Inherited=1 where IID=%s"), {guid(idle->GetID())})),
              S_OK);
    // Loaded again, because idle was filled before the update and the flag was set directly in the
    // table.
    ComPtr<IInterface> builtIn = departments->LoadElement(idle->GetID());
    auto* b = dynamic_cast<TDepartmentElement*>(query<IDepartmentElement>(builtIn).get());
    ASSERT_TRUE(b);
    EXPECT_EQ(deleteRefusal(b), QStringLiteral("系统内置数据"));
    // Three contacts still belong to this department, and they do not hold it.
    EXPECT_EQ(deleteRefusal(row1), QString());

    // The dialog: empty and duplicate names in balloons.
    ComPtr<IFolderChildCollection> documents =
        query<IFolderChildCollection>(departments->SqlPathFolderOp()->GetDocuments());
    QList<std::pair<QString, QString>> refusals;
    DialogScriptOf<TFmDepartment> script({[&](TFmDepartment* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("职能部门"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        refusals << balloon();
        f->EDepartmentName->insert(QStringLiteral("维修部"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        refusals << balloon();
        // A call to insert adds to the text already in the box, so the refused name must be
        // cleared first.
        f->EDepartmentName->clear();
        f->EDepartmentName->insert(QStringLiteral("<财务部>"));
        f->EEmployeeNum->insert(QStringLiteral("12"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    ComPtr<IInterface> made;
    ASSERT_EQ(documents->NewItem(made), 0);
    ASSERT_EQ(refusals.size(), 2);
    EXPECT_EQ(refusals[0], std::make_pair(QStringLiteral("部门名称 不能为空。"),
                                          QStringLiteral("提示:在本系统中,凡带*号的项为必填项")));
    EXPECT_EQ(refusals[1].first, QStringLiteral("部门名称 不能重复。"));
    EXPECT_EQ(value(QStringLiteral("select EmployeeNum from EDepartment where DepartmentName='<财务部>'")).toInt(), 12);
    // The saved record is looked up by its name and loaded by id, so the card is drawn from stored
    // values.
    ComPtr<IInterface> finance = departments->LoadElement(
        StringToGUID(value(QStringLiteral("select IID from EDepartment where DepartmentName='<财务部>'")).toString()));
    auto* fin = dynamic_cast<TDepartmentElement*>(query<IDepartmentElement>(finance).get());
    ASSERT_TRUE(fin);
    const QString card = fin->GetPageData().toString();
    EXPECT_TRUE(card.contains(QStringLiteral("&lt;财务部&gt;"))) << qPrintable(card);
}

}  // namespace

// Instantiates the TEST_P cases above for both engines; without an instantiation they would not
// run.
ZELVO_ON_BOTH_ENGINES(OfficeKinds);

}  // namespace OfficeKindsTestFile
