// The task panel in the real main window: the navigator tree per the user's
// rights and following the shown element, the make-voucher buttons of the
// kinds the user may create, the bars' state over a log-out, on both
// engines; the short messages against a local HTTPS gateway.

#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

#include "app/WebSVRConnection.h"
#include "app/WebTestServers.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "controls/FolderView/FolderView.h"
#include "core/Format.h"
#include "core/MD5.h"
#include "core/Option.h"
#include "platform/Registry.h"
#include "data/TestBook.h"
#include "framework/opclass/LIstItemCollection.h"
#include "core/InterfaceList.h"
#include "interfaces/ElementInterfaces.h"
#include "product/GoodsInterfaces.h"
#include "product/Navigator.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/TypeKeys.h"
#include "ZelvoKinds.h"
#include "ui/TaskBars/TaskBars.h"

namespace TaskPanelTestFile {

using namespace uitest;

namespace {

// A registered manager of one kind: guarded by the kind's right group, shown
// as an HTML page, and able to make a new voucher.
class TStandInManager : public Implements<TInterfacedObject, IHrefElement, IAuthorityAble, IViewElement, INewable> {
public:
    ZELVO_CLASS(TStandInManager)
    TStandInManager(const TGUID& kind, QString caption) : m_kind(kind), m_caption(std::move(caption)) {}
    TGUID GetID() override { return m_kind; }
    QString GetCaption() override { return m_caption; }
    QString GetDescription() override { return m_caption; }
    QString GetTypeCaption() override { return {}; }
    QString GetHref() override { return m_kind.toString(); }
    QString GetIconURL() override { return {}; }
    TGUID GetAuthorityIID() override { return m_kind; }
    int GetRightIndex(uint8_t) override { return 0; }
    int GetPageKind() override { return 0; }
    Variant GetPageData() override { return Variant(QStringLiteral("<p>%1</p>").arg(m_caption)); }
    TGUID GetTypeID() override { return m_kind; }
    ComPtr<IUIConnectionPoint> GetConnectionPoint() override { return nullptr; }
    ComPtr<ISynchronizationAble> GetSynchronization() override { return nullptr; }
    int New(ComPtr<IInterface>& made) override
    {
        ++made_count;
        made = ComPtr<IInterface>(static_cast<IHrefElement*>(new TStandInManager(TGUID::create(), m_caption + "#new")));
        return 0;
    }
    QString GetItemKindCaption() override { return m_caption; }
    int made_count = 0;

private:
    TGUID m_kind;
    QString m_caption;
};

// A voucher manager whose search by number finds itself, so the result list
// tells which managers were searched.
class TStandInVoucherManager : public Implements<TInterfacedObject, IHrefElement, IVoucherManager, IVSearchAble> {
public:
    ZELVO_CLASS(TStandInVoucherManager)
    explicit TStandInVoucherManager(QString caption) : m_caption(std::move(caption)) {}
    TGUID GetID() override { return m_id; }
    QString GetCaption() override { return m_caption; }
    QString GetDescription() override { return m_caption; }
    QString GetTypeCaption() override { return {}; }
    QString GetHref() override { return {}; }
    QString GetIconURL() override { return {}; }
    ComPtr<ISrchSqlCollection> GetSearchCollection() override { return nullptr; }
    QString GetSearchCaption() override { return m_caption; }
    int Search(const QString& text, int fuzzy, ComPtr<IInterface>& result, IProgressTaskCallback*) override
    {
        asked << QStringLiteral("%1/%2").arg(text).arg(fuzzy);
        ComPtr<TFilterCollection> list(new TFilterCollection);
        ComPtr<IInterfaceList> items = NewInterfaceList();
        items->Add(static_cast<IHrefElement*>(this));
        list->AddItems(items.get());
        result = ComPtr<IInterface>(static_cast<ICollection*>(list.get()));
        return 0;
    }
    QStringList asked;

private:
    TGUID m_id = TGUID::create();
    QString m_caption;
};

// The product's program with the balloons recorded as "control|title|text".
class TBalloonProgram : public TZelvoProgam {
public:
    ZELVO_CLASS(TBalloonProgram)
    bool ShowBalloon(QWidget* control, const QString& title, const QString& text) override
    {
        balloons << (control ? control->objectName() : QString()) + "|" + title + "|" + text;
        return true;
    }
    // The user's pick: what is handed back, and from where it was asked.
    ComPtr<IInterfaceList> SelectElements(IInterface* source, const QString&) override
    {
        pickedFrom = query<IUniqueObject>(source) ? query<IUniqueObject>(source)->GetID() : TGUID();
        return picks;
    }
    ComPtr<IInterface> SelectElement(IInterface* source, const QString& text) override
    {
        pickedFrom = query<IUniqueObject>(source) ? query<IUniqueObject>(source)->GetID() : TGUID();
        pickText = text;
        return pick;
    }
    // The notes at a point of the screen, as "title|text|icon", and where.
    int ShowBalloonAt(int x, int y, const QString& title, const QString& text, int iconKind) override
    {
        notes << title + "|" + text + "|" + QString::number(iconKind);
        noteAt = QPoint(x, y);
        return 0;
    }
    // A web client that trusts the test server, on line or not; or one
    // that trusts only the system's authorities.
    ComPtr<IWebSVRConnection> GetWebConnection() override
    {
        if (untrusting) {
            TWebEnvironment env;
            env.IsConnected = [] { return true; };
            if (!m_untrustingWeb) m_untrustingWeb = new TWebSVRConnection(env);
            return m_untrustingWeb;
        }
        if (offLine) {
            TWebEnvironment env = webtest::OnLineTrustingTestServers();
            env.IsConnected = [] { return false; };
            if (!m_offLineWeb) m_offLineWeb = new TWebSVRConnection(env);
            return m_offLineWeb;
        }
        if (!m_web) m_web = new TWebSVRConnection(webtest::OnLineTrustingTestServers());
        return m_web;
    }
    bool offLine = false;
    bool untrusting = false;
    QStringList notes;
    QPoint noteAt;
    QStringList balloons;
    ComPtr<IInterfaceList> picks;
    ComPtr<IInterface> pick;
    QString pickText;
    TGUID pickedFrom;

private:
    ComPtr<IWebSVRConnection> m_web, m_offLineWeb, m_untrustingWeb;
};

// A host model as the selection hands it back.
class TStandInModel : public Implements<TInterfacedObject, IModelElement> {
public:
    ZELVO_CLASS(TStandInModel)
    TGUID GetID() override { return m_id; }
    QString GetCaption() override { return QStringLiteral("PC200-8"); }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    QString GetModelName() override { return GetCaption(); }
    QString GetProductName() override { return {}; }
    QStringList GetEngineModelList() override { return {}; }
    Currency GetStandPrice() override { return {}; }
    QString GetDisposeList() override { return {}; }

private:
    TGUID m_id = TGUID::create();
};

// A contact person as the selection hands it back.
class TStandInContact : public Implements<TInterfacedObject, ILinkManElement> {
public:
    ZELVO_CLASS(TStandInContact)
    explicit TStandInContact(QString caption, QString mobile = {}) : m_caption(std::move(caption)), m_mobile(std::move(mobile)) {}
    TGUID GetID() override { return m_id; }
    QString GetCaption() override { return m_caption; }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    ComPtr<IOrganElement> GetOrgan() override { return nullptr; }
    QString GetLinkName() override { return GetCaption(); }
    QString GetMobile() override { return m_mobile; }
    QString GetPhone() override { return {}; }
    QString GetQQ() override { return {}; }
    QString GetEmail() override { return {}; }
    QString GetCatalogKey() override { return {}; }
    QString GetLinkHtml() override { return {}; }

private:
    TGUID m_id = TGUID::create();
    QString m_caption;
    QString m_mobile;
};

const TGUID kQuotations = TGUID::literal("{51FE8166-FCFC-4198-A87C-BD6F10BD250C}");
const TGUID kOrders = TGUID::literal("{C172A9BC-9B4C-44CE-9423-3C9DCF3B5B5A}");
const TGUID kInbound = TGUID::literal("{C6C32A03-EA36-4382-A774-CB1975CA4CED}");
const TGUID kMoney = TGUID::literal("{C95B2E89-5EA4-4991-9D31-9112DD31B182}");
const TGUID kCapital = TGUID::literal("{5F174869-4891-48DE-BFF9-D505D6EC8EF7}");
const TGUID kContacts = TGUID::literal("{D4D86409-889D-4272-AB7D-59ADDC6DF5D9}");
const TGUID kServiceReceipts = TGUID::literal("{178A9386-F70C-4749-B332-63945CD5D1D4}");

class TaskPanel : public TestBook {
protected:
    void SetUp() override
    {
        // As the program starts, every kind registered: what the clerk sees
        // does not hang on which test ran first.
        RegisterZelvoKinds();
        TestBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // What a test before stored for its users (the message gateway's
        // settings, the panels' pages) is gone: each starts as on a machine
        // the program never ran on, whichever ran first.
        plat::Registry(plat::RegistryHive::CurrentUser).deleteKey(program->GetRegistryRoot());
        useTestServerLogin(program->GetRegistryRoot());
        InstallZelvoServices();
        QDir(program->GetDataDir()).removeRecursively();
        SetOption(std::make_unique<TOption>(program->GetRegistryRoot()));
        // A clerk with rights to three groups: quotations (view and create),
        // inbound vouchers (view only) and service receipts (view and
        // create, a kind the book does not make).
        const QString rights =
            QStringLiteral("<__AuthorityElements><%1>3</%1><%2>1</%2><%3>3</%3></__AuthorityElements>")
                .arg(kQuotations.toString().toUpper(), kInbound.toString().toUpper(), kServiceReceipts.toString().toUpper());
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into Audit(IID,UserName,NikeName,MD5PassWrd,Status,AuthorityXML) "
                                                      "values (%s,%s,%s,%s,0,%s);"),
                                       {conn->GuidToSQL(TGUID::create()), conn->StrToSQL(QStringLiteral("clerk")),
                                        conn->StrToSQL(QStringLiteral("店员")), conn->StrToSQL(MD5Hex(QStringLiteral("pw"))),
                                        conn->StrToSQL(rights)})),
                  S_OK);
    }
    void TearDown() override
    {
        window.reset();
        program->EndRun();
        SetOption(nullptr);
        TestBook::TearDown();
    }

    TFmMain& open(const QString& user, const QString& password)
    {
        window = std::make_unique<TFmMain>();
        window->resize(1000, 680);
        window->show();
        window->SetStartUp(nullptr, {address});
        LoginAnswers answers({LoginAnswers::Answer({user, password})});
        QCoreApplication::postEvent(window.get(), new QEvent(kZelvoStartEvent));
        QCoreApplication::sendPostedEvents(window.get());
        QApplication::processEvents();
        EXPECT_TRUE(logInEnded(*window)) << "the log-in row's end was not known";
        EXPECT_TRUE(window->GetAccountBook()) << answers.shown << " log-ins; " << boxes.count() << " boxes "
                                              << (boxes.count() ? qPrintable(boxes.last().text) : "");
        return *window;
    }
    // The stand-in managers among the book's top objects (in place of the
    // book's own of their kinds), then the tree
    // built again as after a new log-in.
    void registerManagers(TFmMain& w)
    {
        ComPtr<IInterfaceList> top = w.GetAccountBook()->GetTopObjects();
        const std::pair<TGUID, const char*> kinds[] = {{kQuotations, "报价"}, {kOrders, "订购"},   {kInbound, "入库"},
                                                       {kMoney, "资金"},      {kCapital, "账户"}, {kContacts, "联系人"}};
        for (const auto& [kind, caption] : kinds) {
            // A stand-in takes the place of the book's own manager of the kind.
            for (int i = top->Count() - 1; i >= 0; --i)
                if (ComPtr<IUniqueObject> own = query<IUniqueObject>(top->Get(i)); own && own->GetID() == kind) top->Delete(i);
            auto* manager = new TStandInManager(kind, QString::fromUtf8(caption));
            top->Add(static_cast<IHrefElement*>(manager));
            if (kind == kQuotations) quotations = manager;
        }
        ComPtr<ISimpleFolder> root =
            query<ISimpleFolder>(w.GetAccountBook()->ResolvePath(kNavigatorRootID.toString().toUpper()));
        ASSERT_TRUE(root);
        root->GetSynchronization()->Synchronize(0, nullptr);
        w.ShowTaskBar(0);
        ASSERT_TRUE(tree());
        tree()->SetRootFolder(root.get());
    }
    TFolderView* tree() { return window->findChild<TFolderView*>(); }
    // Opens bar `index` of the window as the user does, by its tab.
    void clickTab(TFmMain& w, int index, const char* caption)
    {
        auto* tabs = w.findChild<QTabBar*>(QStringLiteral("ETabs"));
        ASSERT_TRUE(tabs);
        ASSERT_EQ(tabs->tabText(index), QString::fromUtf8(caption));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        ASSERT_EQ(tabs->currentIndex(), index);
    }
    // The frame of the short-message panel, opened by its tab.
    TFrmTaskPanel* openShortMessages(TFmMain& w)
    {
        clickTab(w, 4, "短信");
        auto* panel = w.findChild<QWidget*>(QStringLiteral("PlSMS"));
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TFrmTaskPanel*>(top); f && panel && f->PlSMS == panel) return f;
        return nullptr;
    }
    // Every node as "depth:caption", in display order, collapsed ones too.
    QStringList nodes()
    {
        QStringList out;
        for (QTreeWidgetItemIterator it(tree()); *it; ++it) {
            int depth = 0;
            for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++depth;
            out << QStringLiteral("%1:%2").arg(depth).arg((*it)->text(0));
        }
        return out;
    }

    ComPtr<TBalloonProgram> program = NewProgram<TBalloonProgram>();
    TScopedProgram scoped{program.get()};
    plat::ScriptedMessageBoxes boxes;
    std::unique_ptr<TFmMain> window;
    TStandInManager* quotations = nullptr;
};

TEST_P(TaskPanel, TheClerkSeesTheNodesOfHisTwoGroupsAndTheAlwaysShownOnes)
{
    TFmMain& w = open(QStringLiteral("clerk"), QStringLiteral("pw"));
    ASSERT_TRUE(w.GetAccountBook());
    auto* tabs = w.findChild<QTabBar*>(QStringLiteral("ETabs"));
    ASSERT_EQ(tabs->count(), 5);
    QApplication::processEvents();
    EXPECT_TRUE(tabs->isVisible());
    EXPECT_GT(tabs->height(), 0) << tabs->geometry().x() << "," << tabs->geometry().y() << " " << tabs->width();
    EXPECT_EQ(QStringList({tabs->tabText(0), tabs->tabText(1), tabs->tabText(2), tabs->tabText(3), tabs->tabText(4)}),
              QStringList({QStringLiteral("导航"), QStringLiteral("搜索"), QStringLiteral("制单"), QStringLiteral("反馈"),
                           QStringLiteral("短信")}));
    registerManagers(w);
    ASSERT_TRUE(tree());
    tree()->FindNode(static_cast<IHrefElement*>(quotations));  // lists the loaded sections
    // Orders, money vouchers, capital accounts and contact persons are
    // registered but not the clerk's; the inbound manager shows as the merged
    // node; his service receipts stand under repairs; the user list is not
    // his either; the drafts folder is open to all, and so are the product
    // catalogue, which lists neither host models nor wares for him, and the
    // organisation root, which holds none of the parties for him.
    EXPECT_EQ(nodes(), QStringList({QStringLiteral("0:我的办公室"), QStringLiteral("1:凭证管理"), QStringLiteral("2:销售管理"),
                                    QStringLiteral("3:报价"), QStringLiteral("2:维修管理"), QStringLiteral("3:维修收款单"),
                                    QStringLiteral("2:进货管理"), QStringLiteral("3:配件入库单"),
                                    QStringLiteral("1:凭证草稿"), QStringLiteral("1:基本信息"), QStringLiteral("2:产品目录"),
                                    QStringLiteral("2:组织机构")}))
        << qPrintable(nodes().join(' '));

    // The administrator of the same book sees every registered kind.
    w.close();
    TFmMain& admin = open(QStringLiteral("Administrator"), QString());
    ASSERT_TRUE(admin.GetAccountBook());
    registerManagers(admin);
    tree()->FindNode(static_cast<IHrefElement*>(quotations));
    const QStringList all = nodes();
    for (const char* caption : {"订购", "资金", "账户", "系统管理", "用户与密码"})
        EXPECT_TRUE(all.join(' ').contains(QString::fromUtf8(caption))) << caption << " in " << qPrintable(all.join(' '));
    // With the kinds registered the book holds the real address book in the
    // contacts' place, else the stand-in.
    EXPECT_TRUE(all.join(' ').contains(QStringLiteral("联系人")) || all.join(' ').contains(QStringLiteral("通讯录")))
        << qPrintable(all.join(' '));
}

TEST_P(TaskPanel, TheTreeFollowsTheShownElementAndAClickShowsTheNode)
{
    TFmMain& w = open(QStringLiteral("clerk"), QStringLiteral("pw"));
    ASSERT_TRUE(w.GetAccountBook());
    registerManagers(w);
    // The inbound voucher manager shown: its merged node is selected.
    ComPtr<IInterface> inbound = w.GetAccountBook()->ResolvePath(kInbound.toString().toUpper());
    ASSERT_TRUE(inbound);
    const int before = w.GetHistory()->GetCurrent() ? 1 : 0;
    w.GetHistory()->Add(inbound.get());
    ASSERT_TRUE(tree()->currentItem());
    EXPECT_EQ(tree()->currentItem()->text(0), QStringLiteral("配件入库单"));
    // Following never opens anything: the shown element is still the manager.
    EXPECT_TRUE(SameObject(w.GetHistory()->GetCurrent().get(), inbound.get()));
    (void)before;

    // Choosing the quotations node shows it; the tree keeps it selected.
    QTreeWidgetItem* node = tree()->FindNode(static_cast<IHrefElement*>(quotations));
    ASSERT_TRUE(node);
    tree()->setCurrentItem(node);
    EXPECT_TRUE(SameIdentity(w.GetHistory()->GetCurrent().get(), static_cast<IHrefElement*>(quotations)));
    // An element the tree does not hold leaves no node marked; back on the
    // quotations, their node is marked again.
    ComPtr<IInterface> other(static_cast<IHrefElement*>(new TStandInManager(TGUID::create(), QStringLiteral("别的"))));
    w.GetHistory()->Add(other.get());
    EXPECT_EQ(tree()->currentItem(), nullptr);
    EXPECT_TRUE(tree()->selectedItems().isEmpty());
    EXPECT_TRUE(SameObject(w.GetHistory()->GetCurrent().get(), other.get()));
    w.Action(QStringLiteral("acprior"))->trigger();
    EXPECT_EQ(tree()->currentItem(), tree()->FindNode(static_cast<IHrefElement*>(quotations)));
}

TEST_P(TaskPanel, TheMakeVoucherBarOffersOnlyTheKindsTheUserMayCreate)
{
    TFmMain& w = open(QStringLiteral("clerk"), QStringLiteral("pw"));
    ASSERT_TRUE(w.GetAccountBook());
    registerManagers(w);
    w.ShowTaskBar(2);
    auto* buttons = w.findChild<QScrollArea*>(QStringLiteral("CategoryButtons1"));
    ASSERT_TRUE(buttons);
    QStringList captions;
    for (QPushButton* b : buttons->findChildren<QPushButton*>()) captions << b->text();
    // Quotations and service receipts carry the create right; inbound
    // vouchers only the right to look.
    EXPECT_EQ(captions, QStringList({QStringLiteral("维修收款单"), QStringLiteral("销售报价单")}));
    auto* quote = buttons->findChild<QPushButton*>(QStringLiteral("AcQuotation"));
    ASSERT_TRUE(quote);
    EXPECT_EQ(quote->toolTip(), QStringLiteral("对用户快速报价,该单据不参与销售数据统计 (%1)")
                                    .arg(QKeySequence(Qt::CTRL | Qt::Key_7).toString(QKeySequence::NativeText)));
    EXPECT_EQ(quote->statusTip(), QStringLiteral("对用户快速报价,该单据不参与销售数据统计"));
    QTest::mouseClick(quote, Qt::LeftButton);
    EXPECT_EQ(quotations->made_count, 1);
    ComPtr<IElement> shown = query<IElement>(w.GetHistory()->GetCurrent());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetCaption(), QStringLiteral("报价#new"));

    // Its key works with another bar showing; a key of a kind without a
    // button does nothing.
    w.ShowTaskBar(0);
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    QApplication::processEvents();
    QTest::keyClick(&w, Qt::Key_7, Qt::ControlModifier);
    EXPECT_EQ(quotations->made_count, 2);
    QTest::keyClick(&w, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(quotations->made_count, 2);
}

// The make-voucher keys work from the log-in, before the bar was ever
// shown (its buttons not made yet), and only for the kinds this user may
// create: the clerk may make quotations, not inbound vouchers.
TEST_P(TaskPanel, TheMakeVoucherKeysOfTheUsersKindsWorkBeforeTheBarWasShown)
{
    TFmMain& w = open(QStringLiteral("clerk"), QStringLiteral("pw"));
    ASSERT_TRUE(w.GetAccountBook());
    registerManagers(w);
    // The bar's frame waits beside the window until the bar shows.
    QScrollArea* buttons = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* frame = top->findChild<QScrollArea*>(QStringLiteral("CategoryButtons1"))) buttons = frame;
    ASSERT_TRUE(buttons);
    EXPECT_TRUE(buttons->findChildren<QPushButton*>().isEmpty()) << "buttons made before the bar showed";
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    QApplication::processEvents();
    QTest::keyClick(&w, Qt::Key_7, Qt::ControlModifier);
    EXPECT_EQ(quotations->made_count, 1);
    ComPtr<IElement> shown = query<IElement>(w.GetHistory()->GetCurrent());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetCaption(), QStringLiteral("报价#new"));
    QTest::keyClick(&w, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(quotations->made_count, 1);
    EXPECT_TRUE(SameIdentity(w.GetHistory()->GetCurrent().get(), shown.get())) << "a key of a kind the clerk may not make opened something";
}

TEST_P(TaskPanel, TheChosenBarAndTheSearchPageAreKeptOverALogOut)
{
    TFmMain& w = open(QStringLiteral("clerk"), QStringLiteral("pw"));
    ASSERT_TRUE(w.GetAccountBook());
    w.ShowTaskBar(1);
    auto* combo = w.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    ASSERT_TRUE(combo);
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    EXPECT_EQ(w.findChild<QStackedWidget*>(QStringLiteral("Notebook2"))->currentIndex(), 2);
    w.CloseAccountBook();
    EXPECT_EQ(Option()->GetCurrentPageIndex(), 1);
    EXPECT_EQ(Option()->GetCurrentSearchPageIndex(), 2);

    w.close();
    TFmMain& again = open(QStringLiteral("clerk"), QStringLiteral("pw"));
    ASSERT_TRUE(again.GetAccountBook());
    auto* tabs = again.findChild<QTabBar*>(QStringLiteral("ETabs"));
    EXPECT_EQ(tabs->currentIndex(), 1);
    auto* search = again.findChild<QWidget*>(QStringLiteral("PlSearch"));
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->isVisible());
    // The saved page is read, but the panel opens on its first page.
    auto* againCombo = again.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    EXPECT_EQ(againCombo->currentText(), QStringLiteral("搜索基本信息"));
    EXPECT_EQ(again.findChild<QPushButton*>(QStringLiteral("btBeginSearch"))->property("command").toString(),
              QStringLiteral("AcSearchBaseInfo"));
}

TEST_P(TaskPanel, TheShortMessagePanelCountsAndRefusesBeforeAnythingGoesOut)
{
    TFmMain& w = open(QStringLiteral("Administrator"), QString());
    ASSERT_TRUE(w.GetAccountBook());
    TFrmTaskPanel* frame = openShortMessages(w);
    ASSERT_TRUE(frame);
    struct Count {
        int length;
        const char* chars;
        const char* messages;
    };
    for (const Count& c : {Count{0, "0 个字符", "1 条短信"}, Count{63, "63 个字符", "1 条短信"},
                           Count{64, "64 个字符", "2 条短信"}, Count{800, "700 个字符", "11 条短信"}}) {
        SCOPED_TRACE(c.length);
        frame->EGSMTxt->setPlainText(QString(c.length, QLatin1Char('x')));
        EXPECT_EQ(frame->LNum->text(), QString::fromUtf8(c.chars));
        EXPECT_EQ(frame->LSpite->text(), QString::fromUtf8(c.messages));
    }
    // No contact, then no text, then the options: the message kind is in no
    // right group, so it is not restricted, and the options panel opens for
    // the first missing setting.
    frame->EGSMTxt->clear();
    EXPECT_FALSE(frame->SendGSMM());
    ComPtr<IElement> contact(static_cast<IHrefElement*>(new TStandInManager(TGUID::create(), QStringLiteral("张三"))));
    frame->ELinkManList->AddElement(contact.get());
    EXPECT_FALSE(frame->SendGSMM());
    frame->EGSMTxt->setPlainText(QStringLiteral("到货了"));
    EXPECT_FALSE(frame->SendGSMM());
    EXPECT_FALSE(frame->PlSMSOption->isHidden());
    EXPECT_EQ(program->balloons,
              QStringList({QStringLiteral("ELinkManList|必录项|[联系人]不能为空。\r\n点击 联系人+... 标签按钮可进行选择输入。"),
                           QStringLiteral("EGSMTxt|必录项|请输入短信内容"), QStringLiteral("ECorpID|数据无效|请输入短信企业ID")}));
}

// The search, feedback and short-message panels and the make-voucher
// buttons are made when their bar is first opened, not at the log-in, and
// then show what they showed made at the log-in: the search on its first
// page with the book's voucher managers as its range, the form signed with
// the user's name, the gateway settings the user stored before the panel was
// ever opened, a button for each kind the user may make with its key in its
// hint. The make-voucher keys work from the log-in on. A panel is made once:
// what was typed into it is there when its bar is opened again.
TEST_P(TaskPanel, TheHiddenPanelsAreMadeAtTheirFirstOpeningAndShowWhatTheyShowed)
{
    Option()->SetCurrentPageIndex(0);
    TFmMain& w = open(QStringLiteral("Administrator"), QString());
    ASSERT_TRUE(w.GetAccountBook());
    auto made = [](const char* name) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->findChild<QWidget*>(QString::fromLatin1(name))) return true;
        return false;
    };
    for (const char* name : {"PlSearch", "PlFeedBack", "PlSMS"}) EXPECT_FALSE(made(name)) << name << " made at the log-in";
    // The bar's (empty) frame waits beside the window until the bar shows.
    QScrollArea* voucherButtons = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* frame = top->findChild<QScrollArea*>(QStringLiteral("CategoryButtons1"))) voucherButtons = frame;
    ASSERT_TRUE(voucherButtons);
    EXPECT_TRUE(voucherButtons->findChildren<QPushButton*>().isEmpty()) << "make-voucher buttons made at the log-in";
    // The keys, on the window from the log-in on: each by its kind's action.
    const auto keys = [&w] {
        QMap<QString, QString> named;
        for (QShortcut* key : w.findChildren<QShortcut*>())
            if (!key->objectName().isEmpty()) named[key->objectName()] = key->key().toString(QKeySequence::NativeText);
        return named;
    };
    const QMap<QString, QString> atLogIn = keys();
    ASSERT_FALSE(atLogIn.isEmpty()) << "the administrator has no make-voucher key";

    // Stored for this user after the log-in, before the panel was opened.
    const QString user = query<IUniqueObject>(w.GetAccountBook()->GetCurrentUser())->GetID().toString().toUpper();
    Option()->WriteSmsOption(user, {QStringLiteral("sms.example:8443"), QStringLiteral("corp9"), QStringLiteral("shop9"), {}});

    clickTab(w, 1, "搜索");
    auto* search = w.findChild<QWidget*>(QStringLiteral("PlSearch"));
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->isVisible());
    EXPECT_EQ(w.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->currentText(), QStringLiteral("搜索基本信息"));
    EXPECT_EQ(w.findChild<QPushButton*>(QStringLiteral("btBeginSearch"))->property("command").toString(),
              QStringLiteral("AcSearchBaseInfo"));
    QStringList managers;
    ComPtr<IInterfaceList> top = w.GetAccountBook()->GetTopObjects();
    for (int i = 0; i < top->Count(); ++i)
        if (query<IVoucherManager>(top->Get(i))) managers << query<IElement>(top->Get(i))->GetCaption();
    QStringList range;
    auto* rangeList = w.findChild<QListWidget*>(QStringLiteral("clSearchRangeDesign"));
    for (int i = 0; i < rangeList->count(); ++i) range << rangeList->item(i)->text();
    EXPECT_FALSE(managers.isEmpty());
    EXPECT_EQ(range, managers);

    clickTab(w, 2, "制单");
    EXPECT_TRUE(voucherButtons->isVisible());
    QMap<QString, QString> keyed;
    for (QPushButton* button : voucherButtons->findChildren<QPushButton*>()) {
        EXPECT_TRUE(button->isVisible()) << qPrintable(button->objectName());
        if (atLogIn.contains(button->objectName())) keyed[button->objectName()] = button->toolTip();
    }
    // Every key has its button, which names the key; the keys are those of
    // the log-in.
    EXPECT_EQ(keyed.keys(), atLogIn.keys());
    for (auto it = keyed.cbegin(); it != keyed.cend(); ++it)
        EXPECT_TRUE(it.value().endsWith(QStringLiteral(" (%1)").arg(atLogIn.value(it.key())))) << qPrintable(it.value());
    EXPECT_EQ(keys(), atLogIn);

    clickTab(w, 3, "反馈");
    auto* feedback = w.findChild<QWidget*>(QStringLiteral("PlFeedBack"));
    ASSERT_TRUE(feedback);
    EXPECT_TRUE(feedback->isVisible());
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("ESignName_FreedBack"))->text(),
              w.GetAccountBook()->GetCurrentUser()->GetDisplayName());

    TFrmTaskPanel* frame = openShortMessages(w);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->PlSMS->isVisible());
    EXPECT_EQ(frame->EServer->text(), QStringLiteral("sms.example:8443"));
    EXPECT_EQ(frame->ECorpID->text(), QStringLiteral("corp9"));
    EXPECT_EQ(frame->EUserName->text(), QStringLiteral("shop9"));
    EXPECT_EQ(frame->LNum->text(), QStringLiteral("0 个字符"));
    TypeInto(frame->EGSMTxt, QStringLiteral("到货了"));
    EXPECT_EQ(frame->LNum->text(), QStringLiteral("3 个字符"));

    // Away and back: the same panels, what was typed still there.
    clickTab(w, 0, "导航");
    clickTab(w, 4, "短信");
    EXPECT_EQ(w.findChild<QWidget*>(QStringLiteral("PlSMS")), static_cast<QWidget*>(frame->PlSMS));
    EXPECT_EQ(frame->EGSMTxt->toPlainText(), QStringLiteral("到货了"));
    clickTab(w, 1, "搜索");
    EXPECT_EQ(w.findChild<QWidget*>(QStringLiteral("PlSearch")), search);
}

// The message goes to the gateway of the user's settings over https, the
// contacts' numbers in list order; each reply of the gateway (or none) is
// told at the window's lower right. The settings are the user's own and
// come back at the next log-in, the password not stored as typed.
TEST_P(TaskPanel, AShortMessageGoesToTheGatewayAndItsReplyIsTold)
{
    webtest::THttpServer gateway{webtest::THttpServer::TScheme::Https};
    TFmMain& w = open(QStringLiteral("Administrator"), QString());
    ASSERT_TRUE(w.GetAccountBook());
    auto* tabs = w.findChild<QTabBar*>(QStringLiteral("ETabs"));
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->tabText(4), QStringLiteral("短信"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(4).center());
    auto* panel = w.findChild<QWidget*>(QStringLiteral("PlSMS"));
    ASSERT_TRUE(panel && panel->isVisible());
    auto button = [&](const char* name) { return panel->findChild<QPushButton*>(QString::fromLatin1(name)); };
    auto edit = [&](const char* name) { return panel->findChild<QLineEdit*>(QString::fromLatin1(name)); };
    auto* text = panel->findChild<QPlainTextEdit*>(QStringLiteral("EGSMTxt"));
    ASSERT_TRUE(text && button("AcAddLinkMan") && button("AcSendGSMM") && button("AcViewSmsOption") && edit("ESmsServer"));

    // Three contacts, the second without a number.
    program->picks = NewInterfaceList();
    for (const auto& [name, mobile] : {std::pair{"张三", "13800000001"}, std::pair{"李四", ""}, std::pair{"王五", "13900000003"}})
        program->picks->Add(static_cast<ILinkManElement*>(new TStandInContact(QString::fromUtf8(name), QString::fromUtf8(mobile))));
    QTest::mouseClick(button("AcAddLinkMan"), Qt::LeftButton);
    TypeInto(text, QStringLiteral("到货了 A&B"));
    QTest::mouseClick(button("AcViewSmsOption"), Qt::LeftButton);
    ASSERT_TRUE(edit("ECorpID")->isVisible());
    // In a low window the opened settings scroll rather than squeeze the
    // boxes below the height their text needs.
    const QSize size = w.size();
    w.resize(size.width(), 400);
    QApplication::processEvents();
    for (QWidget* box : std::initializer_list<QWidget*>{edit("ESmsServer"), edit("ECorpID"), button("SbSaveSmsOption"),
                                                        button("AcSendGSMM")})
        EXPECT_GE(box->height(), box->sizeHint().height()) << qPrintable(box->objectName());
    w.resize(size);
    QApplication::processEvents();
    const std::pair<const char*, QString> typed[] = {{"ESmsServer", QString::fromStdString(gateway.Host())},
                                                    {"ECorpID", QStringLiteral("corp7")},
                                                    {"EUserName", QStringLiteral("shop")},
                                                    {"EPassWrd", QStringLiteral("p@ss 1")}};
    for (const auto& [name, value] : typed) TypeInto(edit(name), value);

    struct Reply {
        const char* name;
        int status;       // 0: no server behind the address; -1: off line
        const char* note;  // title|text|icon
    };
    const Reply replies[] = {
        {"200", 200, "OK:3|数据发送成功|1"},
        {"301", 301, "发送失败|远程服务器错误\r\n错误号 301|2"},
        {"500", 500, "发送失败|远程服务器错误\r\n 请联系远程系统维护人员,确定系统运行正常|2"},
        {"512", 512, "发送失败|该单据已被其他人发送至远程服务器\r\n如你已通过其他计算机将该单据发送|2"},
        {"no server at the address", 0, "发送失败|远程服务器地址错误\r\n 请检查该供货商的远程地址是否正确|2"},
        {"off line", -1, "发送失败|请检查你的网络连接是否正常\r\n如是否有网卡等|2"},
    };
    for (const Reply& r : replies) {
        SCOPED_TRACE(r.name);
        if (r.status > 0) gateway.SetRoute("/SDK/Sms_Send.asp", r.status, "text/plain", "OK:3");
        if (r.status == 0) {
            // A port nothing listens on.
            TypeInto(edit("ESmsServer"), QStringLiteral("127.0.0.1:1"));
        }
        program->offLine = r.status < 0;
        const int before = program->notes.size();
        QTest::mouseClick(button("AcSendGSMM"), Qt::LeftButton);
        ASSERT_TRUE(webtest::WaitUntil([&] { return program->notes.size() > before; }))
            << qPrintable(program->balloons.join(u'\n'));
        EXPECT_EQ(program->notes.last(), QString::fromUtf8(r.note));
        const QRect frame(w.mapToGlobal(QPoint(w.width() / 2, w.height() / 2)), w.size() / 2);
        EXPECT_TRUE(frame.contains(program->noteAt)) << program->noteAt.x() << "," << program->noteAt.y();
    }
    EXPECT_TRUE(program->balloons.isEmpty()) << qPrintable(program->balloons.join(u'\n'));
    const std::vector<webtest::TRecordedRequest> requests = gateway.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests.front().Method, "POST");
    EXPECT_EQ(requests.front().Path, "/SDK/Sms_Send.asp");
    EXPECT_EQ(requests.front().Body, "CorpID=corp7&LoginName=shop&passwd=p%40ss%201&send_no=13800000001%3B%3B13900000003"
                                     "&msg=%B5%BD%BB%F5%C1%CB%20A%26B&RetMsg=0");

    // Saved for this user; the password only sealed.
    TypeInto(edit("ESmsServer"), QString::fromStdString(gateway.Host()));
    QTest::mouseClick(button("SbSaveSmsOption"), Qt::LeftButton);
    const QString user = query<IUniqueObject>(w.GetAccountBook()->GetCurrentUser())->GetID().toString().toUpper();
    TSmsOption stored;
    ASSERT_TRUE(Option()->ReadSmsOption(user, stored));
    EXPECT_EQ(stored.Server, QString::fromStdString(gateway.Host()));
    EXPECT_EQ(stored.CorpID, QStringLiteral("corp7"));
    EXPECT_EQ(stored.UserName, QStringLiteral("shop"));
    EXPECT_FALSE(stored.SealedPassword.isEmpty());
    EXPECT_FALSE(stored.SealedPassword.contains(QStringLiteral("p@ss")));
    EXPECT_FALSE(QByteArray::fromBase64(stored.SealedPassword.toLatin1()).contains("p@ss"));

    // The next log-in finds them again.
    window.reset();
    TFmMain& again = open(QStringLiteral("Administrator"), QString());
    auto* againTabs = again.findChild<QTabBar*>(QStringLiteral("ETabs"));
    QTest::mouseClick(againTabs, Qt::LeftButton, {}, againTabs->tabRect(4).center());
    for (const auto& [name, value] : typed)
        EXPECT_EQ(again.findChild<QLineEdit*>(QString::fromLatin1(name))->text(), value) << name;
}

// A port that takes connections and never says a word: the kernel
// completes them, nobody reads them.
class TSilentPort {
public:
    TSilentPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(at);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&at), size) != 0 || ::listen(m_fd, 8) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&at), &size) != 0)
            return;
        m_port = ntohs(at.sin_port);
    }
    ~TSilentPort()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// Whatever goes wrong with the gateway, the clerk is told within a few
// seconds: a gateway that does not answer gets the network text once
// connecting took too long, one whose certificate is not trusted a text
// that says so and names it. The address may be typed as an https one.
// The whole post's limit is set far beyond what the test waits: a text
// that comes was brought by the connect limit.
TEST_P(TaskPanel, EveryGatewayFailureIsToldWithinAFewSeconds)
{
    struct WholeLimit {
        uint32_t kept = std::exchange(TFrmTaskPanel::SmsLimitMs, 3600 * 1000);
        ~WholeLimit() { TFrmTaskPanel::SmsLimitMs = kept; }
    } wholeLimit;
    webtest::THttpServer gateway{webtest::THttpServer::TScheme::Https};
    gateway.SetRoute("/SDK/Sms_Send.asp", 200, "text/plain", "OK:1");
    TSilentPort silent;
    ASSERT_GT(silent.Port(), 0);
    TFmMain& w = open(QStringLiteral("Administrator"), QString());
    ASSERT_TRUE(w.GetAccountBook());
    auto* tabs = w.findChild<QTabBar*>(QStringLiteral("ETabs"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(4).center());
    auto* panel = w.findChild<QWidget*>(QStringLiteral("PlSMS"));
    ASSERT_TRUE(panel && panel->isVisible());
    auto button = [&](const char* name) { return panel->findChild<QPushButton*>(QString::fromLatin1(name)); };
    auto edit = [&](const char* name) { return panel->findChild<QLineEdit*>(QString::fromLatin1(name)); };
    program->picks = NewInterfaceList();
    program->picks->Add(static_cast<ILinkManElement*>(new TStandInContact(QStringLiteral("张三"), QStringLiteral("13800000001"))));
    QTest::mouseClick(button("AcAddLinkMan"), Qt::LeftButton);
    TypeInto(panel->findChild<QPlainTextEdit*>(QStringLiteral("EGSMTxt")), QStringLiteral("到货了"));
    QTest::mouseClick(button("AcViewSmsOption"), Qt::LeftButton);
    for (const auto& [name, value] : {std::pair{"ECorpID", "corp7"}, std::pair{"EUserName", "shop"}, std::pair{"EPassWrd", "pw"}})
        TypeInto(edit(name), QString::fromLatin1(value));

    const QString network = QStringLiteral("发送失败|请检查你的网络连接是否正常\r\n如是否有网卡等|2");
    const QString gatewayHost = QString::fromStdString(gateway.Host());
    struct Case {
        const char* name;
        QString typed;
        bool untrusting;
        QString note;  // title|text|icon; empty: refused before anything is sent
    };
    const Case cases[] = {
        {"typed as an https address", QStringLiteral("https://") + gatewayHost + QStringLiteral("/"), false,
         QStringLiteral("OK:1|数据发送成功|1")},
        {"nothing listens", QStringLiteral("https://127.0.0.1:1"), false,
         QStringLiteral("发送失败|远程服务器地址错误\r\n 请检查该供货商的远程地址是否正确|2")},
        {"takes the connection, never answers", QStringLiteral("127.0.0.1:%1").arg(silent.Port()), false, network},
        {"certificate not trusted", gatewayHost, true,
         QStringLiteral("发送失败|短信网关 %1 的证书不受信任,没有发送\r\n请检查网关地址是否正确|2").arg(gatewayHost)},
        {"another scheme", QStringLiteral("http://") + gatewayHost, false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypeInto(edit("ESmsServer"), c.typed);
        program->untrusting = c.untrusting;
        program->balloons.clear();
        const int before = program->notes.size();
        QTest::mouseClick(button("AcSendGSMM"), Qt::LeftButton);
        if (c.note.isEmpty()) {
            EXPECT_EQ(program->balloons, QStringList({QStringLiteral("ESmsServer|数据无效|请输入短信网关地址")}));
            continue;
        }
        ASSERT_TRUE(webtest::WaitUntil([&] { return program->notes.size() > before; })) << "no text for the clerk";
        EXPECT_EQ(program->notes.last(), c.note);
    }
    EXPECT_EQ(gateway.Requests().size(), 1u) << "only the trusted gateway got the message";
}

TEST_P(TaskPanel, TheCustomRangeLimitsTheSearchByNumberToTheTickedManagersByPosition)
{
    // The search bar must first be shown after the managers arrived.
    Option()->SetCurrentPageIndex(0);
    TFmMain& w = open(QStringLiteral("Administrator"), QString());
    ASSERT_TRUE(w.GetAccountBook());
    ComPtr<IInterfaceList> top = w.GetAccountBook()->GetTopObjects();
    QList<ComPtr<TStandInVoucherManager>> managers;
    for (const char* caption : {"甲单", "乙单", "丙单"}) {
        managers << ComPtr<TStandInVoucherManager>(new TStandInVoucherManager(QString::fromUtf8(caption)));
        top->Add(static_cast<IHrefElement*>(managers.last().get()));
    }
    w.ShowTaskBar(1);
    auto* range = w.findChild<QListWidget*>(QStringLiteral("clSearchRangeDesign"));
    auto* toggle = w.findChild<QPushButton*>(QStringLiteral("LbSearchRange"));
    ASSERT_TRUE(range && toggle);
    EXPECT_TRUE(range->isHidden());
    auto row = [&](const char* caption) {
        const QList<QListWidgetItem*> found = range->findItems(QString::fromUtf8(caption), Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    };
    ASSERT_TRUE(row("甲单") && row("乙单") && row("丙单"));
    // A fourth manager arrives after the list was filled: beyond its end,
    // a custom search leaves it out.
    managers << ComPtr<TStandInVoucherManager>(new TStandInVoucherManager(QStringLiteral("丁单")));
    top->Add(static_cast<IHrefElement*>(managers.last().get()));

    auto* combo = w.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    w.findChild<QLineEdit*>(QStringLiteral("EVoucherSN"))->setText(QStringLiteral("Q-7"));
    w.findChild<QComboBox*>(QStringLiteral("CbOP"))->setCurrentIndex(0);  // 等于

    struct Case {
        const char* name;
        bool custom;
        QStringList ticked;
        QStringList searched;
    };
    const Case cases[] = {
        {"range off: every manager", false, {QStringLiteral("乙单")}, {"甲单", "乙单", "丙单", "丁单"}},
        {"range on, nothing ticked: nothing, an empty list opens", true, {}, {}},
        {"range on, one ticked", true, {QStringLiteral("乙单")}, {"乙单"}},
        {"range on, all ticked: the late one stays out", true, {"甲单", "乙单", "丙单"}, {"甲单", "乙单", "丙单"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < range->count(); ++i)
            range->item(i)->setCheckState(c.ticked.contains(range->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
        if (toggle->isChecked() != c.custom) toggle->click();
        EXPECT_EQ(range->isVisible(), c.custom);
        EXPECT_EQ(toggle->text(), c.custom ? QStringLiteral("自定义搜索范围 <<") : QStringLiteral("自定义搜索范围 >>"));
        for (auto& m : managers) m->asked.clear();
        w.findChild<QPushButton*>(QStringLiteral("btBeginSearch"))->click();
        QStringList searched;
        for (auto& m : managers)
            if (!m->asked.isEmpty()) {
                searched << m->GetCaption();
                EXPECT_EQ(m->asked, QStringList({QStringLiteral("Q-7/0")}));
            }
        EXPECT_EQ(searched, c.searched);
        ComPtr<ICollection> shown = query<ICollection>(w.GetHistory()->GetCurrent());
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->GetItems()->Count(), c.searched.size());
    }
}

TEST_P(TaskPanel, ContactsArePickedFromTheContactPersonsAddedOrReplacing)
{
    TFmMain& w = open(QStringLiteral("Administrator"), QString());
    ASSERT_TRUE(w.GetAccountBook());
    registerManagers(w);
    TFrmTaskPanel* frame = openShortMessages(w);
    ASSERT_TRUE(frame);
    auto contact = [](const char* caption) {
        return ComPtr<IInterface>(static_cast<ILinkManElement*>(new TStandInContact(QString::fromUtf8(caption))));
    };
    ComPtr<IInterface> zhang = contact("张三"), li = contact("李四"), wang = contact("王五");
    auto* add = frame->PlSMS->findChild<QPushButton*>(QStringLiteral("AcAddLinkMan"));
    auto* replace = frame->PlSMS->findChild<QPushButton*>(QStringLiteral("AcSelectLinkMan"));
    ASSERT_TRUE(add && replace);
    struct Step {
        QPushButton* button;
        std::vector<IInterface*> picked;  // empty with cancelled = true: no pick came back
        bool cancelled;
        const char* listed;
    };
    ComPtr<IInterface> notAContact(static_cast<IHrefElement*>(new TStandInManager(TGUID::create(), QStringLiteral("报价"))));
    const Step steps[] = {
        {add, {zhang.get(), notAContact.get()}, false, "张三"},  // what is not a contact stays out
        {add, {zhang.get(), li.get()}, false, "张三; 李四"},      // one already listed is not added twice
        {add, {}, true, "张三; 李四"},                             // cancelled: the list stays
        {replace, {}, true, "张三; 李四"},
        {replace, {wang.get()}, false, "王五"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.listed);
        program->picks = nullptr;
        if (!s.cancelled) {
            program->picks = NewInterfaceList();
            for (IInterface* e : s.picked) program->picks->Add(e);
        }
        program->pickedFrom = TGUID();
        s.button->click();
        EXPECT_EQ(program->pickedFrom, kContacts);
        EXPECT_EQ(frame->ELinkManList->GetListText(), QString::fromUtf8(s.listed));
    }
}

TEST_P(TaskPanel, TheHostPageAsksForModelAndNumberAndSaysWhenNoSuchHostIsStored)
{
    TFmMain& w = open(QStringLiteral("Administrator"), QString());
    ASSERT_TRUE(w.GetAccountBook());
    const TGUID modelKind = TGUID::literal("{9AA366A9-6B25-4FFB-8C14-29D28B19F8D1}");
    w.GetAccountBook()->GetTopObjects()->Add(static_cast<IHrefElement*>(new TStandInManager(modelKind, QStringLiteral("主机型号"))));
    w.ShowTaskBar(1);
    auto* combo = w.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    auto* model = w.findChild<TElementEdit*>(QStringLiteral("EModelElement"));
    auto* serial = w.findChild<QLineEdit*>(QStringLiteral("EHost_serial_number"));
    auto* more = w.findChild<QPlainTextEdit*>(QStringLiteral("EHostMorinfo"));
    auto* search = w.findChild<QPushButton*>(QStringLiteral("btBeginSearch"));
    ASSERT_TRUE(model && serial && more && search);
    EXPECT_EQ(search->property("command").toString(), QStringLiteral("AcSearchVoucherByHost"));

    search->click();  // no model
    // A cancelled pick binds nothing; a picked model is bound.
    w.findChild<QPushButton*>(QStringLiteral("AcSelectHotModel"))->click();
    EXPECT_FALSE(model->HasElement());
    EXPECT_EQ(program->pickedFrom, modelKind);
    program->pick = ComPtr<IInterface>(static_cast<IModelElement*>(new TStandInModel));
    w.findChild<QPushButton*>(QStringLiteral("AcSelectHotModel"))->click();
    ASSERT_TRUE(model->HasElement());
    EXPECT_EQ(model->text(), QStringLiteral("PC200-8"));
    search->click();  // no serial number
    serial->setText(QStringLiteral("K-1'; drop table CHostObject;--"));
    search->click();  // no such host
    w.findChild<QPushButton*>(QStringLiteral("AcMoreHostInfo"))->click();
    EXPECT_EQ(program->balloons,
              QStringList({QStringLiteral("EModelElement|请选择主机型号。|请选择主机型号。"),
                           QStringLiteral("EHost_serial_number|请填写主机号。|请填写主机号。"),
                           QStringLiteral("btBeginSearch|请确认该主机已经入库|系统没有发现 PC200-8 K-1'; drop table CHostObject;-- 的主机信息"),
                           QStringLiteral("btBeginSearch|请确认该主机已经入库|系统没有发现 PC200-8 K-1'; drop table CHostObject;-- 的主机信息")}));
    EXPECT_EQ(more->toPlainText(),
              QStringLiteral("系统没有发现 PC200-8 K-1'; drop table CHostObject;-- 的主机信息，请确认该主机已经入库"));
    EXPECT_TRUE(more->isHidden());
    EXPECT_FALSE(serial->isModified());
    // The number reached the look-up as a value: the hosts' table is still there.
    EXPECT_EQ(conn->Execute(QStringLiteral("select count(*) from CHostObject;")), S_OK);
}

ZELVO_ON_BOTH_ENGINES(TaskPanel);

}  // namespace

}  // namespace TaskPanelTestFile
