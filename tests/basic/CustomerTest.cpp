// Customers on both engines: a customer's life, numbering, texts that must
// survive the statements, the folder tree with moves and the user's order,
// the list row, and the customer dialog driven off screen.

#include <functional>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QMimeData>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "app/CtrBalloon.h"
#include "ZelvoKinds.h"
#include "basic/cust/CustFolder.h"
#include "basic/cust/FmCust.h"
#include "controls/SmallEdits/IntEdit.h"
#include "data/opclass/PathFolderOP.h"
#include "framework/opclass/SelectedRange.h"
#include "basic/DialogScript.h"
#include "product/ProductBookFixture.h"

namespace CustomerTestFile {

namespace {

using DialogScript = DialogScriptOf<TFmCust>;

// Gives an empty string when there is no balloon or it is hidden, so a missing refusal shows up as
// an empty entry in the dialog test's list.
QString balloonTitle()
{
    TCtrBalloon* b = TCtrBalloon::GlobalBalloon();
    return b && b->Visible() ? b->Title() : QString();
}

// Runs each test against a customer manager attached to the fixture's book. Tests work with raw
// TCustElement pointers, which stay valid because kept holds a reference to every customer made by
// add().
class Customers : public ProductBook {
protected:
    void SetUp() override
    {
        RegisterZelvoKinds();
        ProductBook::SetUp();
        // A skip or fatal failure inside the base set-up ends just that function, so it has to be
        // asked for here. Otherwise the manager would be attached to a book that may not have been
        // set up.
        if (IsSkipped() || HasFatalFailure()) return;
        manager = new TCustManager;
        manager->SetAccountBook(book.get());
    }
    void TearDown() override
    {
        // The manager lets go of the book before the base class takes it down. It is null when
        // SetUp returned early, as TearDown runs even then.
        if (manager) manager->SetAccountBook(nullptr);
        manager = nullptr;
        ProductBook::TearDown();
    }

    // A new customer filed under the manager, saved.
    TCustElement* add(const QString& name, int type = 0)
    {
        // Type 0 is a person and 1 a company, which decides where the contact's name comes from.
        ComPtr<ICustElement> c = query<ICustElement>(manager->NewElement());
        auto* e = dynamic_cast<TCustElement*>(c.get());
        if (!e) return nullptr;
        // Without this reference the returned pointer would rest on c alone, which ends with the
        // function.
        kept << c;
        e->SetField(QStringLiteral("CustName"), name);
        e->SetField(QStringLiteral("Cust_Type"), type);
        e->SetID(TGUID::create());
        // A failed save is recorded but the customer is still returned, so a caller's null check
        // says nothing about whether it was stored.
        EXPECT_EQ(e->Save(), 0) << qPrintable(name);
        return e;
    }
    // Reads the table directly, so a test sees what was written and not what an element holds in
    // memory. The column name goes into the statement as it is, so pass a plain column name.
    Variant column(const TGUID& id, const char* name)
    {
        return conn->QueryValue(Format(QStringLiteral("select %s from ECust where IID=%s"),
                                       {QString::fromLatin1(name), conn->GuidToSQL(id)}));
    }
    // Loads the customer through the manager, so that assertions compare stored values with those
    // set on the first object. The result is null when nothing loads or it is of another class.
    ComPtr<TCustElement> reload(const TGUID& id)
    {
        ComPtr<IInterface> loaded = manager->LoadElement(id);
        return ComPtr<TCustElement>(dynamic_cast<TCustElement*>(query<ICustElement>(loaded).get()));
    }
    // Counts every row, disabled customers included.
    int rows() { return conn->QueryValue(QStringLiteral("select Count(1) from ECust")).toInt(); }

    ComPtr<TCustManager> manager;
    QList<ComPtr<ICustElement>> kept;
};

TEST_P(Customers, LifeOfACustomer)
{
    // Made as a company, so that the contact checked below is the spokesman and not the customer's
    // own name.
    TCustElement* c = add(QStringLiteral("东风修理厂"), 1);
    ASSERT_TRUE(c);
    c->SetField(QStringLiteral("Spokesman_Name"), QStringLiteral("李四"));
    c->SetField(QStringLiteral("PriceStyle"), 3);
    c->SetField(QStringLiteral("PriceRate"), 115);
    // Read from a decimal string, so the amount does not pass through a floating-point number on
    // its way to the comparison.
    c->SetField(QStringLiteral("InitReceiveAble"), *Currency::fromString(QStringLiteral("1234.56")));
    ASSERT_EQ(c->Save(), 0);
    ComPtr<TCustElement> back = reload(c->GetID());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetCaption(), QStringLiteral("东风修理厂"));
    EXPECT_EQ(back->GetContactName(), QStringLiteral("李四"));
    // Style 3 selects the wholesale price, and the stored rate of 115 is printed as the
    // percentage.
    EXPECT_EQ(back->GetPriceStyleText(), QStringLiteral("单价=批发价*加价率115%"));
    EXPECT_EQ(back->Field(QStringLiteral("InitReceiveAble")).toCurrency(),
              *Currency::fromString(QStringLiteral("1234.56")));
    // A customer filed directly under the manager carries the kind's own IID as its path, not an
    // empty one.
    EXPECT_EQ(back->FieldGuid(QStringLiteral("PathIID")), kCustKindIID);
    // The book finds it by its IID.
    ComPtr<IElement> found = query<IElement>(book->GetCust(c->GetID()));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetCaption(), QStringLiteral("东风修理厂"));

    // Disabled, then enabled again; a disabled row is grey in every column.
    ASSERT_EQ(query<IHideAble>(static_cast<IViewElement*>(c))->Hide(), 0);
    // Disabling changes the row's Status from 0 to -1 and keeps the row. Enabling puts the 0 back.
    EXPECT_EQ(column(c->GetID(), "Status").toInt(), -1);
    back = reload(c->GetID());
    EXPECT_EQ(back->GetRecordStatus(), -1);
    // The flag is tested as a bit, since a column may carry other flags beside it.
    for (int i = 0; i < back->GetColumnCount(); ++i) EXPECT_TRUE(back->GetColumnFlags(i) & kDisabledCellFlag) << i;
    ASSERT_EQ(query<IDisHideAble>(static_cast<IViewElement*>(back.get()))->DisHide(), 0);
    EXPECT_EQ(column(c->GetID(), "Status").toInt(), 0);

    // A quotation names it: not deleted.
    const TGUID q = TGUID::create();
    // The quotation has Status -2, and even so the reference is enough to keep the customer.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_Quotation(IID,SN,Cust_IID,Status) values (%s,'Q1',%s,-2)"),
                                   {conn->GuidToSQL(q), conn->GuidToSQL(c->GetID())})),
              S_OK);
    QString reason;
    EXPECT_FALSE(c->CanDelete(reason));
    EXPECT_EQ(reason, QStringLiteral("被系统引用，建议使用禁用"));
    // Delete has to refuse by itself, not just through a caller that asked CanDelete first. The
    // row count below confirms that nothing was removed.
    EXPECT_NE(c->Delete(true), 0);
    EXPECT_EQ(rows(), 1);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("delete from V_Quotation where IID=%s"), {conn->GuidToSQL(q)})), S_OK);
    // The same object now answers differently, so the references are looked up at each call and
    // not remembered from the refusal.
    EXPECT_TRUE(c->CanDelete(reason));
    EXPECT_EQ(c->Delete(true), 0);
    EXPECT_EQ(rows(), 0);
}

// A customer an earlier build stored with an opening balance beyond what
// the book now stores saves a change of its other fields with the balance
// left as stored; a balance changed to another amount beyond it is still
// refused, and nothing of that save is written.
TEST_P(Customers, ABalanceStoredBeyondTheBookIsKeptWhileOtherFieldsAreSaved)
{
    TCustElement* c = add(QStringLiteral("东风修理厂"));
    ASSERT_TRUE(c);
    // Written by SQL because Save would not accept a new balance this large, as the end of this
    // test shows.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update ECust set InitReceiveAble=600000000000 where IID=%s"),
                                   {conn->GuidToSQL(c->GetID())})),
              S_OK);
    // The object must be loaded after the update. Its balance then counts as the stored one, which
    // is what lets the next save pass.
    ComPtr<TCustElement> back = reload(c->GetID());
    ASSERT_TRUE(back);
    const Currency stored = *Currency::fromString(QStringLiteral("600000000000"));
    EXPECT_EQ(back->Field(QStringLiteral("InitReceiveAble")).toCurrency(), stored);
    back->SetField(QStringLiteral("Phone"), QStringLiteral("13800000000"));
    ASSERT_EQ(back->Save(), 0);
    EXPECT_EQ(column(c->GetID(), "Phone").toString(), QStringLiteral("13800000000"));
    EXPECT_EQ(column(c->GetID(), "InitReceiveAble").toCurrency(), stored);

    back->SetField(QStringLiteral("Phone"), QStringLiteral("010-1"));
    // One unit more than the stored amount is enough to count as a change, so the exception covers
    // exactly the stored value and not large balances in general.
    back->SetField(QStringLiteral("InitReceiveAble"), *Currency::fromString(QStringLiteral("600000000001")));
    EXPECT_NE(back->Save(), 0);
    // The phone was changed in the same save as the balance. Finding the old number shows that the
    // refusal came before any column was written.
    EXPECT_EQ(column(c->GetID(), "Phone").toString(), QStringLiteral("13800000000"));
    EXPECT_EQ(column(c->GetID(), "InitReceiveAble").toCurrency(), stored);
}

TEST_P(Customers, TheCardShowsItsTextsAsTextAndLinksOnlyToListsTheUserMayOpen)
{
    // The name is saved by add(), but the two texts set next are not. The card is built from the
    // fields the object holds now.
    TCustElement* c = add(QStringLiteral("A&B <i>厂</i>"));
    ASSERT_TRUE(c);
    c->SetField(QStringLiteral("Spokesman_Name"), QStringLiteral("\"李\" <script>"));
    c->SetField(QStringLiteral("Comments"), QStringLiteral("--'x'"));
    const QString card = c->GetPageData().toString();
    // The ampersand has to be escaped before the angle brackets. In the other order the &lt; would
    // turn into &amp;lt; and the reader would see the entity itself.
    EXPECT_TRUE(card.contains(QStringLiteral("A&amp;B &lt;i&gt;厂&lt;/i&gt;"))) << qPrintable(card);
    EXPECT_TRUE(card.contains(QStringLiteral("&quot;李&quot; &lt;script&gt;")));
    // Apostrophes and dashes pass unchanged, unlike the double quotes above.
    EXPECT_TRUE(card.contains(QStringLiteral("--'x'")));
    EXPECT_FALSE(card.contains(QStringLiteral("<script>")));

    const TGUID receipts = TGUID::literal("{6DDD594E-7828-47B4-9318-B427B2A308F8}");
    const TGUID outbound = TGUID::literal("{3E165566-9713-429F-A1A0-CC6BB7FDC105}");
    // A link is the scheme followed by the customer's own path, and each list adds its suffix to
    // it. The checks below look for this whole path, so a link to another record would not satisfy
    // them.
    const QString path = QStringLiteral("zizorur:") + c->GetHref();
    struct Case {
        QList<TGUID> without;
        bool statement, goods;
    };
    // The statement survives the loss of either right and disappears when both are gone. The goods
    // list depends on the outbound right alone, so its column turns false from the third case on.
    const Case cases[] = {
        {{}, true, true},
        {{receipts}, true, true},   // the statement link then opens the store-room vouchers
        {{outbound}, true, false},  // the statement of account needs only the receipts
        {{receipts, outbound}, false, false},
    };
    for (const Case& k : cases) {
        // Rights are read again each time the page is built, so the same customer serves all the
        // cases.
        user->noGroups = k.without;
        const QString page = c->GetPageData().toString();
        EXPECT_EQ(page.contains(path + QStringLiteral(".c_a_v\" title=\"往来对账\">往来对账</a>")), k.statement)
            << k.without.size();
        EXPECT_EQ(page.contains(path + QStringLiteral(".c_a_w")), k.goods) << k.without.size();
        // Hiding the link is not enough, since a path can also be resolved without clicking it.
        // The capitals check that the refusal holds whatever the letter case.
        if (!k.statement) { EXPECT_FALSE(c->Resolve(QStringLiteral("C_A_V"))); }
        if (!k.goods) { EXPECT_FALSE(c->Resolve(QStringLiteral("c_a_w"))); }
    }
    user->noGroups.clear();
    // The customer's machines, for a user who may see the intake cards.
    EXPECT_TRUE(c->GetPageData().toString().contains(path + QStringLiteral(".hostlist\" title=\"主机列表\">主机列表</a>")));
    // The counterpart of the refusal below: with the right in place the path leads to a list, so
    // the later null comes from the right and not from an unknown name.
    EXPECT_TRUE(c->Resolve(QStringLiteral("hostlist")));
    user->noGroups = {TGUID::literal("{9AE91A2E-2970-4288-BD7D-2D85DF901EA9}")};
    EXPECT_FALSE(c->GetPageData().toString().contains(QStringLiteral(".hostlist")));
    EXPECT_FALSE(c->Resolve(QStringLiteral("hostlist")));
    user->noGroups.clear();
    // With all rights restored, a name the customer does not know still gives null.
    EXPECT_FALSE(c->Resolve(QStringLiteral("other")));
}

TEST_P(Customers, SalesReceiptsAndSalesEmployeesFromTheVouchersInForce)
{
    TCustElement* c = add(QStringLiteral("买家"));
    TCustElement* other = add(QStringLiteral("别家"));
    ASSERT_TRUE(c && other);
    // The first two catalogs count as sales. The third stands for an outbound voucher of some
    // other sort, which must stay out of the total.
    const QString cashSale = QStringLiteral("{300AA32E-A8B0-498C-885B-5022BA52927E}");
    const QString onAccount = QStringLiteral("{FA7C0096-3B02-4457-B0C3-799D0D128972}");
    const QString notASale = QStringLiteral("{00000000-0000-0000-0000-0000000000AA}");
    struct Out {
        TCustElement* cust;
        const char* kind;
        int amount, status;
        const char* employee;
    };
    // Left out of the sales total are the 50 with Status -1, the 30 of the other catalog and the
    // 999 of the other customer. Each would change the sum by a different amount, so a wrong total
    // points to the row that slipped in.
    const Out outs[] = {{c, "cash", 100, 0, "李 四"},    {c, "account", 25, 1, "x\"y"}, {c, "account", 50, -1, "王五"},
                        {c, "other", 30, 0, "李 四"},    {c, "cash", 7, 0, ""},          {other, "cash", 999, 0, "赵"}};
    for (const Out& o : outs) {
        const QString kind = qstrcmp(o.kind, "cash") == 0      ? cashSale
                             : qstrcmp(o.kind, "account") == 0 ? onAccount
                                                               : notASale;
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_OutStoreRoom(IID,Status,Cust_IID,CatalogIID,"
                                                      "WareAmount,EmployeeName) values (%s,%d,%s,%s,%d,%s)"),
                                       {conn->GuidToSQL(TGUID::create()), o.status, conn->GuidToSQL(o.cust->GetID()),
                                        conn->GuidToSQL(StringToGUID(kind)), o.amount,
                                        conn->StrToSQL(QString::fromUtf8(o.employee))})),
                  S_OK);
    }
    // Status 0 and 1 are in force and give 40 + 5 = 45. The 10 with Status -1 is left out.
    for (const auto& [amount, status] : {std::pair{40, 0}, std::pair{10, -1}, std::pair{5, 1}})
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_WareReceiveMoney(IID,Status,Cust_IID,Amount) "
                                                      "values (%s,%d,%s,%d)"),
                                       {conn->GuidToSQL(TGUID::create()), status, conn->GuidToSQL(c->GetID()), amount})),
                  S_OK);
    // Sales: the two sale kinds in force (100 + 25 + 7); receipts in force.
    EXPECT_EQ(c->GetSaleOutAmount(), Currency::fromInt(132));
    EXPECT_EQ(c->GetSaleReceivedAmount(), Currency::fromInt(45));
    // Nothing bought: 0, as for a customer without a row.
    TCustElement* none = add(QStringLiteral("新客"));
    // An SQL sum over no rows gives null, but callers must get a plain zero amount here.
    EXPECT_EQ(none->GetSaleOutAmount(), Currency());
    EXPECT_EQ(none->GetSaleReceivedAmount(), Currency());
    EXPECT_EQ(none->GetSalesEmployees(), QString());

    // Employees of vouchers in force, named once, empty names left out.
    QStringList names = c->GetSalesEmployees().split(QLatin1Char(','));
    // Sorted because the order of the names is not part of what is checked. Splitting at commas
    // works as long as no employee in the table above has one in the name.
    names.sort();
    // Each name comes in double quotes with inner quotes doubled, so x"y becomes "x""y". 李 四
    // stands on two vouchers and is named once, one of them not a sale. 王五 is missing because his
    // voucher has Status -1.
    EXPECT_EQ(names, (QStringList{QStringLiteral("\"x\"\"y\""), QStringLiteral("\"李 四\"")}));

    // Named by an outbound voucher: kept.
    QString reason;
    // This customer has no quotation, just the one outbound voucher, so that kind of reference
    // must block deletion on its own.
    EXPECT_FALSE(other->CanDelete(reason));
    EXPECT_EQ(reason, QStringLiteral("被系统引用，建议使用禁用"));
    EXPECT_TRUE(none->CanDelete(reason));
}

// The machines a customer brought: live cards counted, the latest card's
// host (a void one too, as the look-up reads every card), and the places of
// its live dispatches once each, sorted, empty ones left out.
TEST_P(Customers, CardsLatestHostAndUsePlacesFromTheServiceVouchers)
{
    TCustElement* c = add(QStringLiteral("车主"));
    TCustElement* other = add(QStringLiteral("别家"));
    ASSERT_TRUE(c && other);
    // Before any card exists the three look-ups give zero, null and an empty list, not an error.
    EXPECT_EQ(c->GetHostCardCount(), 0);
    EXPECT_FALSE(c->GetLatestHost());
    EXPECT_EQ(c->GetUseAddresses(), QStringList());
    // Stores a machine with its serial number and returns its ID. It uses EXPECT because the fatal
    // ASSERT macros return without a value and cannot stand in a function that returns one.
    auto host = [&](const char* number) {
        const TGUID id = TGUID::create();
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into CHostObject(IID,Host_serial_number) values (%s,%s)"),
                                       {conn->GuidToSQL(id), conn->StrToSQL(QString::fromLatin1(number))})),
                  S_OK);
        return id;
    };
    const TGUID m1 = host("M-1"), m2 = host("M-2"), m3 = host("M-3");
    struct Card { TCustElement* cust; TGUID host; int status, day; };
    // The fields are customer, machine, status and day of April 2026. Two of the first customer's
    // four cards are live. The other customer's card is the latest of all, on the 20th, to catch a
    // look-up that forgets to filter by customer.
    for (const Card& k : {Card{c, m1, 0, 3}, Card{c, m2, 1, 9}, Card{c, m3, -5, 5}, Card{c, m3, -1, 1},
                          Card{other, m1, 0, 20}})
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_HostInCard(IID,Status,Cust_IID,Host_IID,VrDate) "
                                                      "values (%s,%d,%s,%s,%s)"),
                                       {conn->GuidToSQL(TGUID::create()), k.status, conn->GuidToSQL(k.cust->GetID()),
                                        conn->GuidToSQL(k.host), conn->DateTimeToSQL(EncodeDate(2026, 4, k.day))})),
                  S_OK);
    // Live: the posted card of the 3rd and the rechecked one of the 9th.
    EXPECT_EQ(c->GetHostCardCount(), 2);
    ComPtr<IHostElement> latest = query<IHostElement>(c->GetLatestHost());
    ASSERT_TRUE(latest);
    // The card of the 9th wins, though it was not inserted last. Getting m1 would mean that the
    // other customer's card was read.
    EXPECT_EQ(latest->GetID(), m2);

    struct Place { TCustElement* cust; int status; const char* place; };
    // B-site is stored twice and before A-yard, so the expected list checks both the removal of
    // duplicates and the sorting. Statuses -5 and -1, the empty place and the other customer's
    // place must all drop out.
    for (const Place& p : {Place{c, 0, "B-site"}, Place{c, 1, "A-yard"}, Place{c, 0, "B-site"}, Place{c, -5, "C-void"},
                           Place{c, -1, "D-draft"}, Place{c, 0, ""}, Place{other, 0, "E-other"}})
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_Assignment(IID,Status,Cust_IID,UseAddess) "
                                                      "values (%s,%d,%s,%s)"),
                                       {conn->GuidToSQL(TGUID::create()), p.status, conn->GuidToSQL(p.cust->GetID()),
                                        conn->StrToSQL(QString::fromLatin1(p.place))})),
                  S_OK);
    EXPECT_EQ(c->GetUseAddresses(), (QStringList{QStringLiteral("A-yard"), QStringLiteral("B-site")}));
    EXPECT_EQ(other->GetHostCardCount(), 1);
}

TEST_P(Customers, TextsSurviveTheStatementsAndAreCutTo50)
{
    // Longer than a name may be, but not too long for the IDCard column, which is expected to keep
    // all 60 characters.
    const QString sixty = QString(60, QLatin1Char('x'));
    // Quotes would end a badly built SQL literal, and the dashes and semicolon would then start a
    // comment or a second statement. The full-width brackets check that text outside ASCII is
    // stored whole.
    const QString names[] = {QStringLiteral("O'Brien \"Mac\""), QStringLiteral("a -- b; drop table ECust"),
                             QStringLiteral("张三（北京）汽修有限公司"), sixty};
    for (const QString& name : names) {
        TCustElement* c = add(name);
        ASSERT_TRUE(c);
        c->SetField(QStringLiteral("IDCard"), sixty);
        ASSERT_EQ(c->Save(), 0);
        // left(50) changes just the last name, from 60 to 50 characters. The shorter ones must
        // come back exactly as entered.
        EXPECT_EQ(column(c->GetID(), "CustName").toString(), name.left(50));
        EXPECT_EQ(column(c->GetID(), "IDCard").toString(), sixty);
    }
    // All four rows being there also shows that the drop statement in the second name was stored
    // as text and not run.
    EXPECT_EQ(rows(), 4);
}

TEST_P(Customers, NewNumbersCountTheRows)
{
    // The proposal is the row count plus one, padded to four digits. Past 9999 it grows to five
    // digits and is not cut or started again.
    const std::pair<int, QString> cases[] = {{0, QStringLiteral("0001")}, {41, QStringLiteral("0042")},
                                             {9999, QStringLiteral("10000")}};
    // Rows stay between the cases and just the difference is added: none, then 41, then 9958. The
    // cases must therefore be listed in rising order.
    int have = 0;
    for (const auto& [count, expected] : cases) {
        QStringList batch;
        for (; have < count; ++have)
            batch << Format(QStringLiteral("insert into ECust(IID,CustName) values (%s,'c%d');"),
                            {conn->GuidToSQL(TGUID::create()), QString::number(have)});
        // One transaction for the whole batch spares thousands of separate commits. The first case
        // needs no rows and must not send an empty statement.
        if (!batch.isEmpty()) { ASSERT_EQ(conn->ExecuteTrans(batch.join(QLatin1Char('\n'))), S_OK); }
        // Not saved, so asking for a number does not itself raise the count for the next case.
        ComPtr<ICustElement> fresh = query<ICustElement>(manager->NewElement());
        QString code;
        ASSERT_TRUE(dynamic_cast<TCustElement*>(fresh.get())->NewSerialCode(QStringLiteral("ECust"), code));
        EXPECT_EQ(code, expected) << count;
    }
}

TEST_P(Customers, FoldersMovesOrderAndPaths)
{
    // A folder under the manager, renamed.
    const TGUID fid = TGUID::create();
    // The folder methods return the statement and leave running it to the caller, here and for the
    // rename below.
    ASSERT_EQ(conn->Execute(manager->GetNewSubFolderSQL(fid, QStringLiteral("老客户"))), S_OK);
    ComPtr<TCustFolder> folder(dynamic_cast<TCustFolder*>(query<ICustFolder>(manager->FindFolder(fid)).get()));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->GetCaption(), QStringLiteral("老客户"));
    ASSERT_EQ(conn->Execute(folder->GetRenameSQL(QStringLiteral("大客户"))), S_OK);
    // Looked up again through the manager, so the new caption is shown to be stored and not just
    // kept by the folder object in hand.
    EXPECT_EQ(query<ICustFolder>(manager->FindFolder(fid)) ? dynamic_cast<TCustFolder*>(
                  query<ICustFolder>(manager->FindFolder(fid)).get())->GetCaption()
                                                             : QString(),
              QStringLiteral("大客户"));

    // Three customers moved in one statement.
    QList<ComPtr<ICustElement>> moving;
    for (const char* n : {"甲", "乙", "丙"}) moving << ComPtr<ICustElement>(add(QString::fromUtf8(n)));
    // Stays under the manager. A move that took every customer would give 4 in the count below.
    add(QStringLiteral("丁"));
    ASSERT_EQ(folder->MoveHere(moving), 0);
    EXPECT_EQ(conn->QueryValue(Format(QStringLiteral("select Count(1) from ECust where PathIID=%s"),
                                      {conn->GuidToSQL(fid)}))
                  .toInt(),
              3);

    // The user's order: the given order comes back, the first row highest.
    QList<ComPtr<ICustElement>> order{moving[2], moving[0], moving[1]};
    // The rank is stored in Frequency, counting down from the number of rows: 3 for the first, 1
    // for the last. The list then reads the highest first.
    ASSERT_EQ(folder->SaveOrder(order), 0);
    EXPECT_EQ(column(moving[2]->GetID(), "Frequency").toInt(), 3);
    EXPECT_EQ(column(moving[1]->GetID(), "Frequency").toInt(), 1);
    QStringList listed;
    // The folder's own statement is run here, so its sort order is tested together with the
    // numbers written by SaveOrder. The given order differs from the order of creation, which
    // therefore cannot pass by chance.
    ASSERT_EQ(conn->QueryStrings(folder->GetElementsSQL(), listed), S_OK);
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(StringToGUID(listed[0]), moving[2]->GetID());
    EXPECT_EQ(StringToGUID(listed[2]), moving[1]->GetID());

    // Paths from the manager in any letter case.
    const QString id = moving[0]->GetID().toString();
    EXPECT_TRUE(query<ICustElement>(manager->Resolve(QStringLiteral("ITEMS[%1]").arg(id.toUpper()))));
    EXPECT_TRUE(query<ICustElement>(manager->Resolve(QStringLiteral("items[%1]").arg(id.toLower()))));
    EXPECT_TRUE(query<ICustFolder>(manager->Resolve(QStringLiteral("Folders[%1]").arg(fid.toString()))));
    // A malformed ID gives null, like a path that leads nowhere.
    EXPECT_FALSE(manager->Resolve(QStringLiteral("items[{not-a-guid}]")));
    // This customer now lies in a folder, yet its path still names the kind and the ID. A link
    // therefore stays good when the customer is moved.
    EXPECT_EQ(dynamic_cast<TCustElement*>(moving[0].get())->GetHref(),
              kCustKindIID.toString() + QStringLiteral(".items[") + id + QStringLiteral("]"));

    // The edit right is asked for a move.
    user->allRights = false;
    // Refused with a result of 1 and one message box to the user.
    EXPECT_EQ(folder->MoveHere({moving[0]}), 1);
    EXPECT_EQ(boxes.count(), 1);
}

// Customers dragged out of a list onto a folder move there; the folder
// refuses other data and, without the edit right, customers too.
TEST_P(Customers, DraggedCustomersDropOnAFolderWhenTheUserMayEditThem)
{
    const TGUID fid = TGUID::create();
    ASSERT_EQ(conn->Execute(manager->GetNewSubFolderSQL(fid, QStringLiteral("大客户"))), S_OK);
    ComPtr<IDropTargetContainer> target = query<IDropTargetContainer>(manager->FindFolder(fid));
    ASSERT_TRUE(target);
    // This local list hides the fixture's rows() for the rest of the test, so the row count cannot
    // be called by that name here.
    ComPtr<IInterfaceList> rows = NewInterfaceList();
    for (const char* n : {"甲", "乙"}) rows->Add(static_cast<ICustElement*>(add(QString::fromUtf8(n))));
    // Packs the items the way a dragged selection does and returns the drag data, owned by the
    // caller. The pointer is null when the selection offers no data object.
    auto dataOf = [](IInterfaceList* items) {
        ComPtr<IDataObject> object = query<IDataObject>(NewSelectedRange(items, nullptr));
        return std::unique_ptr<QMimeData>(object ? object->CreateMimeData() : nullptr);
    };
    std::unique_ptr<QMimeData> customers = dataOf(rows.get());
    ASSERT_TRUE(customers);
    // Asks the database at each call, so it can be used before and after a drop.
    auto inFolder = [&] {
        return conn->QueryValue(Format(QStringLiteral("select Count(1) from ECust where PathIID=%s"),
                                       {conn->GuidToSQL(fid)}))
            .toInt();
    };

    QMimeData text;
    text.setText(QStringLiteral("甲"));
    // One customer that could be moved together with a folder that could not. The whole drag must
    // be refused, not just the folder in it.
    ComPtr<IInterfaceList> mixed = NewInterfaceList();
    mixed->Add(rows->Get(0).get());
    mixed->Add(manager->FindFolder(fid).get());
    std::unique_ptr<QMimeData> withFolder = dataOf(mixed.get());
    const struct {
        const char* name;
        const QMimeData* data;
    } refused[] = {{"plain text", &text}, {"a folder among them", withFolder.get()}};
    for (const auto& c : refused) {
        // The effect is what the pointer shows while hovering, and Drop is the act itself. Both
        // are checked, since a drop must not rely on the effect having been asked for first.
        EXPECT_EQ(target->GetDropEffect(c.data), DROPEFFECT_NONE) << c.name;
        EXPECT_NE(target->Drop(c.data, DROPEFFECT_MOVE), S_OK) << c.name;
    }
    // Zero also shows that the customer in the mixed drag was not moved on its own.
    EXPECT_EQ(inFolder(), 0);

    EXPECT_EQ(target->GetDropEffect(customers.get()), DROPEFFECT_MOVE);
    ASSERT_EQ(target->Drop(customers.get(), DROPEFFECT_MOVE), S_OK);
    EXPECT_EQ(inFolder(), 2);

    user->allRights = false;
    EXPECT_EQ(target->GetDropEffect(customers.get()), DROPEFFECT_NONE);
    // Without the edit right, hovering gives no message box, unlike MoveHere, which shows one.
    // Otherwise a box would pop up while the user is still dragging.
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(Customers, TheDialogRefusesBadInputAndGoesOnEntering)
{
    // Gives the dialog a name to collide with and makes the first proposed number 0002.
    add(QStringLiteral("老王"));
    ComPtr<IFolderChildCollection> documents =
        query<IFolderChildCollection>(manager->SqlPathFolderOp()->GetDocuments());
    ASSERT_TRUE(documents);
    // Filled inside the dialog steps and compared after the dialogs have closed, so it must
    // outlive the script.
    QStringList refusals;
    // Set up before NewItem is called, because that call does not return until the dialogs are
    // done. There is one function for each dialog expected, run in this order.
    DialogScript script({
        [&](TFmCust* f) {
            EXPECT_TRUE(f->cbContinue->isVisible());
            EXPECT_EQ(f->ESerialCode->text(), QStringLiteral("0002"));
            // The name is still empty, so this OK is refused and the dialog stays open for the
            // next attempt.
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            // Read straight after each click, as the next refusal would replace the balloon's
            // text.
            refusals << balloonTitle();
            // Letter case of Latin names is the database's business; a CJK
            // name is plainly the same.
            f->ECust_Name1->insert(QStringLiteral("老王"));
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            refusals << balloonTitle();
            f->ECust_Name1->clear();
            f->ECust_Name1->insert(QStringLiteral("小李"));
            // Return moves on to the next field and must not press OK, which would save the
            // half-filled customer. Up goes back again.
            f->ECust_Name1->setFocus();
            QTest::keyClick(f->ECust_Name1, Qt::Key_Return);
            EXPECT_EQ(f->focusWidget(), f->ECust_Address1);
            QTest::keyClick(f->ECust_Address1, Qt::Key_Up);
            EXPECT_EQ(f->focusWidget(), f->ECust_Name1);
            // The remarks take their line breaks.
            f->EComments->setFocus();
            QTest::keyClick(f->EComments, Qt::Key_Return);
            // The cast gives both sides the same pointer type for the comparison.
            EXPECT_EQ(f->focusWidget(), static_cast<QWidget*>(f->EComments));
            EXPECT_EQ(f->EComments->toPlainText(), QStringLiteral("\n"));
            QTest::keyClicks(f->ECust_ZIP1, QStringLiteral("100001"));
            // Policy and rate are set to values the next dialog can be checked against: cost price
            // with a rate of 150.
            f->EPriceStyle->button(2)->click();
            f->EPriceRate2->SetValue(150);
            f->cbContinue->setChecked(true);
            EXPECT_TRUE(f->BOption->isVisible());
            // With the box ticked, this save leads on to a second dialog instead of ending the
            // entry.
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
        },
        [&](TFmCust* f) {
            // Number proposed, policy and rate kept, the name emptied.
            EXPECT_EQ(f->ESerialCode->text(), QStringLiteral("0003"));
            // The name must not be carried over, unlike the policy and rate below, or the next OK
            // would fail as a duplicate.
            EXPECT_TRUE(f->ECust_Name1->text().isEmpty());
            EXPECT_EQ(f->EPriceStyle->checkedId(), 2);
            EXPECT_EQ(f->EPriceRate2->Value(), 150);
            // Switching to a company brings its own name field into play, so the name goes into
            // ECust_Name2 and not ECust_Name1.
            f->ECust_Type->setCurrentIndex(1);
            f->ECust_Name2->insert(QStringLiteral("兴达公司"));
            QTest::keyClicks(f->EFax, QStringLiteral("010-1"));
            // Unticking ends the series: this save closes the dialog and lets NewItem return.
            f->cbContinue->setChecked(false);
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
        },
    });
    ComPtr<IInterface> made;
    // Returns after the second dialog. As several customers may have been entered, made holds a
    // list of them and not a single one.
    ASSERT_EQ(documents->NewItem(made), 0);
    EXPECT_EQ(script.shown, 2);
    // The empty name is refused first, then the duplicate. An empty entry here would mean that an
    // OK went through or that no balloon was shown.
    EXPECT_EQ(refusals, (QStringList{QStringLiteral("客户名称不能为空。"), QStringLiteral("客户名称 不能重复。")}));
    ComPtr<IInterfaceList> list = query<IInterfaceList>(made);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 2);
    // 老王 and the two entered now. The refused attempts left no rows behind.
    EXPECT_EQ(rows(), 3);
    // The list keeps the order of entry, so the person comes first and the company second.
    auto* li = dynamic_cast<TCustElement*>(query<ICustElement>(list->Get(0)).get());
    auto* xd = dynamic_cast<TCustElement*>(query<ICustElement>(list->Get(1)).get());
    ASSERT_TRUE(li && xd);
    EXPECT_EQ(column(li->GetID(), "ZIP").toString(), QStringLiteral("100001"));
    // Nobody typed a contact. For a person the name itself is stored as the spokesman.
    EXPECT_EQ(column(li->GetID(), "Spokesman_Name").toString(), QStringLiteral("小李"));
    EXPECT_EQ(column(li->GetID(), "PriceRate").toInt(), 150);
    EXPECT_EQ(column(xd->GetID(), "Cust_Type").toInt(), 1);
    EXPECT_EQ(column(xd->GetID(), "Fax").toString(), QStringLiteral("010-1"));
    EXPECT_EQ(column(xd->GetID(), "SerialCode").toString(), QStringLiteral("0003"));

    // Editing the company and pressing OK keeps everything; no continue box.
    DialogScript edit({[&](TFmCust* f) {
        EXPECT_FALSE(f->cbContinue->isVisible());
        EXPECT_EQ(f->ECust_Type->currentIndex(), 1);
        // Pressed without touching a field, so any value the form fails to load or write back
        // would show up as lost below.
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    // Starts as true, so the false expected afterwards must have been set by EditAndSave.
    bool again = true;
    ComPtr<IInterface> form = xd->CreateEditForm();
    EXPECT_EQ(xd->EditAndSave(form.get(), again), 0);
    EXPECT_FALSE(again);
    EXPECT_EQ(column(xd->GetID(), "Fax").toString(), QStringLiteral("010-1"));
    // The rate was never typed for this customer. It was carried over from the first dialog,
    // stored with the second and must outlast the edit.
    EXPECT_EQ(column(xd->GetID(), "PriceRate").toInt(), 150);
}

// The TEST_P cases above need this to be run for each engine. The plain tests below use no
// database and run once.
ZELVO_ON_BOTH_ENGINES(Customers);

TEST(CustomerTexts, PriceStyles)
{
    // Style 0 shows no rate even though 130 is passed. The unknown style 7 falls back to the text
    // of style 0, so a stray value in the column still gives a readable policy.
    const std::tuple<int, int, QString> cases[] = {
        {0, 130, QStringLiteral("单价=对该客户最近销价")},   {1, 90, QStringLiteral("单价=零售价*折扣率90%")},
        {2, 130, QStringLiteral("单价=成本价*加价率130%")}, {3, 110, QStringLiteral("单价=批发价*加价率110%")},
        {7, 130, QStringLiteral("单价=对该客户最近销价")}};
    for (const auto& [style, rate, text] : cases) EXPECT_EQ(PriceStyleText(style, rate), text) << style;
}

TEST(CustomerTexts, ContactOfAPersonIsTheName)
{
    // Lives without a book or a saved row, since these answers come from the fields in memory.
    ComPtr<TCustElement> c(new TCustElement);
    c->SetField(QStringLiteral("CustName"), QStringLiteral("王五"));
    c->SetField(QStringLiteral("Spokesman_Name"), QStringLiteral("别人"));
    EXPECT_EQ(c->GetContactName(), QStringLiteral("王五"));
    // The same two names now give the other answer, because a company's contact is its spokesman.
    c->SetField(QStringLiteral("Cust_Type"), 1);
    EXPECT_EQ(c->GetContactName(), QStringLiteral("别人"));
    c->SetField(QStringLiteral("SerialCode"), QStringLiteral("0007"));
    EXPECT_TRUE(c->MatchesFilter(QStringLiteral("0007")));
    c->SetField(QStringLiteral("CustName"), QStringLiteral("ABC Motors"));
    // Part of the name is enough and letter case does not matter: abc finds ABC Motors.
    EXPECT_TRUE(c->MatchesFilter(QStringLiteral("abc")));
}

}  // namespace

}  // namespace CustomerTestFile
