// The record cards in the real main window: each kind's card shows its
// stored texts as text with its links, and a card's links, clicked as a
// person would, open the lists made for that record.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include "ZelvoKinds.h"
#include "basic/company/MyCompany.h"
#include "basic/provider/ProviderElement.h"
#include "basic/storeroom/StoreRoom.h"
#include "basic/ware/WareFolder.h"
#include "core/UniqueElement.h"
#include "interfaces/DataInterfaces.h"
#include "product/ZelvoLookups.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_Html.h"

namespace CardWindowTestFile {

using namespace uitest;

namespace {

// Carries both tags and a bare ampersand. A card that put this into its page unescaped would show
// 东风 & 子, with the tags swallowed, so finding the whole string in the plain text proves that it
// was escaped.
const QString kHostileCaption = QStringLiteral("<b>东风</b> & <i>子</i>");

// A list page the book hands out (and loads) for a ware: an HTML page
// naming the ware.
class TWareListPage : public Implements<TUniqueElement, IViewElement, ISynchronizationAble> {
public:
    ZELVO_CLASS(TWareListPage)
    explicit TWareListPage(QString caption) : caption(std::move(caption)) { SetID(NewID()); }
    int LoadData() override { return 0; }
    TGUID GetID() override { return TUniqueElement::GetID(); }
    QString GetCaption() override { return caption; }
    QString GetDescription() override { return caption; }
    QString GetTypeCaption() override { return caption; }
    // The page hands itself out as its own synchronization and reports itself as synchronized
    // below, so nothing has to be fetched before it is shown.
    ComPtr<ISynchronizationAble> GetSynchronization() override { return ComPtr<ISynchronizationAble>(this); }
    int Synchronize(int, IProgressTaskCallback*) override { return 0; }
    int IsSynchronized() override { return 1; }
    void SetSynchronized(int) override {}
    bool NeedsRefresh() override { return false; }
    int GetPageKind() override { return 0; }
    Variant GetPageData() override { return Variant(QStringLiteral("<p>list</p>")); }
    TGUID GetTypeID() override { return TUniqueElement::GetTypeID(); }
    ComPtr<IUIConnectionPoint> GetConnectionPoint() override { return nullptr; }
    QString caption;
};

// The kinds are registered in the constructor, before a test body opens the window whose book has
// to resolve them.
class CardWindow : public MainWindowFixture {
protected:
    CardWindow() { RegisterZelvoKinds(); }

    // A saved record of the kind whose list or folder the book resolves by
    // the kind's GUID, with the hostile text in its caption column.
    template <class Itf>
    ComPtr<IInterface> add(TFmMain& w, const TGUID& kind, const QString& captionColumn)
    {
        // What the path resolves to differs by kind: some give a folder and some a plain list, so
        // both interfaces are tried in turn. With neither, made stays null and the function
        // returns null.
        ComPtr<IInterface> maker = w.GetAccountBook()->ResolvePath(kind.toString());
        ComPtr<IInterface> made;
        if (ComPtr<ISqlPathFolder> folder = query<ISqlPathFolder>(maker)) made = folder->NewElement();
        else if (ComPtr<ISqlCollection> list = query<ISqlCollection>(maker)) made = list->NewItem();
        // SetField and Save are reached through the class behind the interface. The raw pointer
        // stays valid because made still holds the object.
        auto* e = dynamic_cast<TDBBaseElement*>(query<Itf>(made).get());
        if (!e) return nullptr;
        e->SetField(captionColumn, kHostileCaption);
        e->SetID(TGUID::create());
        EXPECT_EQ(e->Save(), 0);
        return made;
    }
};

TEST_F(CardWindow, EveryKindsCardShowsItsTextsAsTextAndItsLinks)
{
    TFmMain& w = open();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile page(dir.filePath(QStringLiteral("MyCompany.htm")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // The own company's card is built from this page file. The label 代表人, which the test looks for
    // later, stands in this template and not in a stored field.
    page.write(QStringLiteral("<h2>%0:s</h2><p>代表人 %1:s</p><p>%2:s %3:s %4:s %5:s</p>").toUtf8());
    page.close();
    TMyCompanyElement::PageFolder = dir.path();
    ComPtr<IInterface> company = w.GetAccountBook()->GetMyCompany();
    ASSERT_TRUE(company);
    // The company is not made through add(), since the book already has one. Its name is set on
    // the object and not saved here.
    dynamic_cast<TMyCompanyElement*>(query<IMyCompanyElement>(company).get())->SetValue(mycompany::CompanyName, kHostileCaption);

    struct Case {
        const char* kind;
        ComPtr<IInterface> element;
        QStringList labels;
    };
    // The three add() calls run while this array is built, so the records are stored before the
    // first card is shown.
    const Case cases[] = {
        {"ware",
         add<IWareElement>(w, kWaresIID, QStringLiteral("WareName")),
         {QStringLiteral("往来明细"), QStringLiteral("价格参考"), QStringLiteral("库存分布")}},
        {"provider",
         add<IProviderElement>(w, kProviderKindIID, QStringLiteral("ProviderName")),
         {QStringLiteral("往来对账"), QStringLiteral("购货清单")}},
        {"store room",
         add<IStoreRoomElement>(w, kStoreRoomKindIID, QStringLiteral("StoreRoomName")),
         {QStringLiteral("库存")}},
        {"own company", company, {QStringLiteral("代表人")}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.element) << c.kind;
        w.ShowElement(c.element.get());
        auto* html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
        ASSERT_TRUE(html) << c.kind;
        // Plain text is what the reader sees after the HTML has been interpreted, so the check
        // does not depend on how the page spells its entities.
        const QString text = html->EmbedWB->toPlainText();
        EXPECT_TRUE(text.contains(kHostileCaption)) << c.kind << qPrintable(text);
        for (const QString& label : c.labels) EXPECT_TRUE(text.contains(label)) << c.kind << qPrintable(label);
        (void)w.grab();
    }
    // The folder is shared by the whole class. Left set, it would go on naming a directory that is
    // deleted when this test returns.
    TMyCompanyElement::PageFolder.clear();
}

TEST_F(CardWindow, ACardsLinksOpenTheListsMadeForItsRecord)
{
    // Each list the book makes is a page naming what it was made for.
    QList<ComPtr<IInterface>> asked;
    static const char* const lists[] = {"TPriceguideCollection", "TWareDistributionCollection", "TStoreRoomStoreWare"};
    // Taken back out however the test ends.
    struct Unregister {
        ~Unregister()
        {
            // The makers below hold a reference to asked, a local of this test, so they must not
            // stay registered after it. Each is cleared first, then the regular registration is
            // run again.
            for (const char* cls : lists) RegisterZelvoListClass(QLatin1String(cls), nullptr);
            RegisterZelvoKinds();
        }
    } unregister;
    // These come after the registration in the fixture's constructor and before the window opens.
    // The name cls is captured by value because it changes with each turn, while asked is shared
    // by reference.
    for (const char* cls : lists)
        RegisterZelvoListClass(QLatin1String(cls), [&asked, cls](const TZelvoListArgs& a) {
            const ComPtr<IInterface> of = a.Ware ? a.Ware : a.StoreRoom;
            asked << of;
            return ComPtr<IInterface>(static_cast<IViewElement*>(
                new TWareListPage(QLatin1String(cls) + QLatin1Char(' ') + query<IElement>(of)->GetCaption())));
        });
    TFmMain& w = open();
    ComPtr<IInterface> ware = add<IWareElement>(w, kWaresIID, QStringLiteral("WareName"));
    ComPtr<IInterface> room = add<IStoreRoomElement>(w, kStoreRoomKindIID, QStringLiteral("StoreRoomName"));
    ASSERT_TRUE(ware && room);
    struct Case {
        ComPtr<IInterface> record;
        QString label;
        const char* list;
    };
    // The label 库存 is also the start of 库存分布, but that one stands on the ware's card, and this
    // case shows the store room's.
    const Case cases[] = {{ware, QStringLiteral("价格参考"), lists[0]},
                          {ware, QStringLiteral("库存分布"), lists[1]},
                          {room, QStringLiteral("库存"), lists[2]}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        w.ShowElement(c.record.get());
        auto* html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
        ASSERT_TRUE(html);
        // Emptied after the card is shown, so the count below covers the click alone.
        asked.clear();
        ClickLink(html->EmbedWB, c.label);
        ASSERT_EQ(asked.size(), 1);
        // Records are compared by ID, as the list may have been given another object for the same
        // record.
        EXPECT_EQ(query<IUniqueObject>(asked[0])->GetID(), query<IUniqueObject>(c.record)->GetID());
        ComPtr<IElement> shown = query<IElement>(w.GetHistory()->GetCurrent());
        ASSERT_TRUE(shown);
        // For the first case this is TPriceguideCollection, a space and the caption with its tags
        // intact.
        EXPECT_EQ(shown->GetCaption(), QLatin1String(c.list) + QLatin1Char(' ') + kHostileCaption);
    }
}

}  // namespace

}  // namespace CardWindowTestFile
