// A user account in the real main window: the user list shows the contact
// person's unit, Enter on a row opens the account's page (every stored text
// shown as text, the store rooms and the rights), and the account's own
// commands run from the window's command menu.

#include <QMenu>
#include <QTest>

#include "ZelvoKinds.h"
#include "controls/CellView/CellView.h"
#include "core/Format.h"
#include "interfaces/DataInterfaces.h"
#include "product/ZelvoAccountList.h"
#include "product/ZelvoLookups.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/ViewPages/FrmViewPage_Html.h"

namespace AccountPageTestFile {

using namespace uitest;

namespace {

// The unit a contact person belongs to. Its name, 维修部, is what the user list is expected to show
// in column 2.
class TTestOrgan : public Implements<TInterfacedObject, IOrganElement> {
public:
    ZELVO_CLASS(TTestOrgan)
    TGUID GetID() override { return m_id; }
    QString GetCaption() override { return GetOrganName(); }
    QString GetDescription() override { return QString(); }
    QString GetTypeCaption() override { return QStringLiteral("部门"); }
    QString GetOrganName() override { return QStringLiteral("维修部"); }
    QString GetOrganPhone() override { return QString(); }
    int GetOrganType() override { return 101; }
    // A fresh ID for each instance. GetOrgan below makes a new unit on every call, so two calls
    // give units with different IDs.
    TGUID m_id = TGUID::create();
};

// A contact person as the book's look-up would hand one out; its name holds
// markup that must show as text.
class TTestLinkMan : public Implements<TInterfacedObject, ILinkManElement, IHrefElement> {
public:
    explicit TTestLinkMan(const TGUID& id = TGUID()) : m_id(id) {}
    ZELVO_CLASS(TTestLinkMan)
    TGUID GetID() override { return m_id; }
    QString GetCaption() override { return QStringLiteral("王<五>"); }
    QString GetDescription() override { return QString(); }
    QString GetTypeCaption() override { return QStringLiteral("联系人"); }
    // For an ID {X} this gives linkmen.items[{X}]. The account page puts zizorur: in front of it,
    // which the first test looks for in the HTML.
    QString GetHref() override { return Format(QStringLiteral("linkmen.items[%s]"), {m_id.toString()}); }
    QString GetIconURL() override { return QString(); }
    ComPtr<IOrganElement> GetOrgan() override { return ComPtr<IOrganElement>(new TTestOrgan); }
    QString GetLinkName() override { return GetCaption(); }
    QString GetMobile() override { return {}; }
    QString GetPhone() override { return {}; }
    QString GetQQ() override { return {}; }
    QString GetEmail() override { return {}; }
    QString GetCatalogKey() override { return {}; }
    QString GetLinkHtml() override { return {}; }
    TGUID m_id;
};

// Runs the main window with the look-up of contact persons replaced: any ID asked for gives a
// TTestLinkMan with that ID, so no contact record has to exist in the book.
class AccountPage : public MainWindowFixture {
protected:
    AccountPage()
    {
        RegisterZelvoKinds();
        // Registering returns the maker that was in force, which the destructor puts back. The
        // cast names ILinkManElement as the way to IInterface, since the class implements two
        // interfaces.
        m_realLinkMan = RegisterZelvoElementClass(QStringLiteral("TLinkManElement"), [](const TGUID& id) {
            return ComPtr<IInterface>(static_cast<ILinkManElement*>(new TTestLinkMan(id)));
        });
    }
    // The program's own class again for the tests that follow.
    ~AccountPage() override { RegisterZelvoElementClass(QStringLiteral("TLinkManElement"), m_realLinkMan); }
    TZelvoElementMaker m_realLinkMan;

    // The row of the list page whose first cell reads name; -1 when none.
    static int rowOf(TFrmViewPage_CellView* page, const QString& name)
    {
        ComPtr<ICellSet> set = page->LView->GetCellSet();
        // Without a cell set the loop does not run and the result is -1, the same as for a name
        // that is not found.
        for (int r = 0; set && r < page->LView->GetItemCount(); ++r) {
            Variant v;
            set->GetCellValue(0, r, v);
            if (v.toString() == name) return r;
        }
        return -1;
    }
};

TEST_F(AccountPage, OpenedFromTheUserListItShowsItsPageAndRunsItsCommands)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    // Only the account is inserted under its ID. The ID of the contact person is written to
    // LinkMan_IID alone and resolved by the maker the fixture registered.
    const TGUID accountID = TGUID::create(), manID = TGUID::create();
    const QString room = conn->QueryValue(QStringLiteral("select IID from EStoreRoom")).toString();
    ASSERT_FALSE(room.isEmpty());
    // The account's range names a single store room, one already in the book. The page must
    // therefore show that room's name, 默认库房, and not the text for all store rooms.
    const QString range = Format(QStringLiteral("<ARangeXML><StoreRoomList><Row IID=\"%s\"/></StoreRoomList></ARangeXML> "),
                                 {StringToGUID(room).toString()});
    // Status starts at 0, the state in which the account counts as enabled. The user name holds
    // markup on purpose, to show that the list and the page treat it as text.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into Audit(IID,Status,UserName,NikeName,MD5PassWrd,AuthorityXML,"
                                                  "ARangeSet,ARangeXML,LinkMan_IID) values (%s,0,%s,%s,%s,%s,4,%s,%s)"),
                                   {conn->GuidToSQL(accountID), conn->StrToSQL(QStringLiteral("<b>li</b>")),
                                    conn->StrToSQL(QStringLiteral("李&四")), conn->StrToSQL(QStringLiteral("x")),
                                    conn->StrToSQL(QString()), conn->StrToSQL(range), conn->GuidToSQL(manID)})),
              S_OK);

    // The user list, with the contact person's unit.
    ComPtr<IInterface> list = book->ResolvePath(kAllZelvoAccountID.toString());
    ASSERT_TRUE(list);
    w.ShowElement(list.get());
    auto* listPage = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(listPage);
    const int row = rowOf(listPage, QStringLiteral("<b>li</b>"));
    ASSERT_GE(row, 0);
    Variant unit;
    // The unit is reached in steps: LinkMan_IID gives the contact person, GetOrgan its unit, and
    // the unit's name fills the cell.
    listPage->LView->GetCellSet()->GetCellValue(2, row, unit);
    EXPECT_EQ(unit.toString(), QStringLiteral("维修部"));

    // Enter on the row opens the account's page.
    listPage->LView->setFocus();
    // The key press acts on the current row, so the row has to be made current before Enter is
    // sent.
    listPage->LView->setCurrentIndex(listPage->LView->model()->index(row, 0));
    QTest::keyClick(listPage->LView, Qt::Key_Return);
    auto* html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(html);
    // The plain text is what the reader sees. Had the name gone into the page unescaped, its tags
    // would be taken as markup and only "li" would be left here.
    const QString text = html->EmbedWB->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("用户 <b>li</b>"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("王<五>"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("默认库房"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("所有库房")));
    // The rights follow the store rooms: the right groups' names.
    EXPECT_TRUE(text.contains(QStringLiteral("用户账户"))) << qPrintable(text);
    // Link targets do not appear in the plain text, so this check needs the HTML.
    EXPECT_TRUE(html->EmbedWB->toHtml().contains(QStringLiteral("zizorur:linkmen.items[")));

    // The account's commands: an enabled account offers disable, not enable.
    QAction* reset = contextCommand(QStringLiteral("重置用户密码(&P)"));
    ASSERT_TRUE(reset);
    EXPECT_TRUE(reset->isEnabled());
    EXPECT_TRUE(contextCommand(QStringLiteral("更改用户权限(&M)")));
    EXPECT_FALSE(contextCommand(QStringLiteral("启用该用户(&A)")));
    QAction* disable = contextCommand(QStringLiteral("禁用该用户(&L)"));
    ASSERT_TRUE(disable);
    // Queued before the trigger, because the command asks its question while trigger() is still
    // running.
    boxes.answer(IDOK);
    disable->trigger();
    // Reads the book's table anew on each call, so the checks prove what was stored and not what
    // the page shows.
    auto status = [&] {
        return conn->QueryValue(Format(QStringLiteral("select Status from Audit where IID=%s"), {conn->GuidToSQL(accountID)}))
            .toInt();
    };
    EXPECT_EQ(status(), -1);
    // Disabled, it offers enable only; enabling brings it back.
    EXPECT_FALSE(contextCommand(QStringLiteral("禁用该用户(&L)")));
    // Looked up again after the change, since the commands on offer depend on the account's
    // status.
    QAction* enable = contextCommand(QStringLiteral("启用该用户(&A)"));
    ASSERT_TRUE(enable);
    boxes.answer(IDOK);
    enable->trigger();
    EXPECT_EQ(status(), 0);
    (void)w.grab();
}

TEST_F(AccountPage, AnAccountOfEveryStoreRoomWithoutContactShowsItsDisplayName)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    // This account is never stored; its page is built straight from the values set here.
    ComPtr<TZelvoAccountElement> account(new TZelvoAccountElement);
    account->SetAccountBook(book.get());
    account->SetUserName(QStringLiteral("wang"));
    account->SetNickName(QStringLiteral("<i>王</i>"));
    // False with an empty list stands for no limit on store rooms, which the page words as 所有库房.
    account->SetStoreRoomRange(false, {});
    const QString page = account->GetDocumentHtml();
    // Here the HTML source is examined, so the escaped form is expected, unlike the plain text in
    // the test above.
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;i&gt;王&lt;/i&gt;"))) << qPrintable(page);
    EXPECT_TRUE(page.contains(QStringLiteral("所有库房")));
    // Holds for the whole page, so the page's own markup may not use this tag either.
    EXPECT_FALSE(page.contains(QStringLiteral("<i>")));
    EXPECT_EQ(account->GetPageData().toString(), page);
    account->SetAccountBook(nullptr);
}

}  // namespace

}  // namespace AccountPageTestFile
