// The record cards of every kind on both engines: stored texts shown as text
// (never as markup), the links each card offers by the user's rights, and
// the lists those links resolve to; the own company's page from its file.

#include <QFile>
#include <QTemporaryDir>

#include "ZelvoKinds.h"
#include "basic/company/MyCompany.h"
#include "basic/provider/ProviderElement.h"
#include "basic/storeroom/StoreRoom.h"
#include "basic/ware/WareFolder.h"
#include "product/GoodsStandIns.h"
#include "product/ProductBookFixture.h"

namespace CardTestFile {

namespace {

const QString kHostile = QStringLiteral("<b>\"东风\"</b> & <script>x</script>");
// The hostile text escaped exactly once. Escaping it twice would turn "&lt;" into "&amp;lt;" and
// no longer match.
const QString kEscaped = QStringLiteral("&lt;b&gt;&quot;东风&quot;&lt;/b&gt; &amp; &lt;script&gt;x&lt;/script&gt;");

// These IDs name what the test user may do: noGroups takes them bare, as groups withheld, and
// rights takes them paired with a number.
const TGUID kOutbound = TGUID::literal("{3E165566-9713-429F-A1A0-CC6BB7FDC105}");
const TGUID kInbound = TGUID::literal("{C6C32A03-EA36-4382-A774-CB1975CA4CED}");
const TGUID kMoveWare = TGUID::literal("{B1A89666-FB75-4804-A405-1D70A556A902}");
const TGUID kPayments = TGUID::literal("{71B5A958-94B2-4236-B7F5-AE04AF2A1D85}");
const TGUID kInPrices = TGUID::literal("{BBA351FF-E435-4BB4-B9B5-D74FCD715724}");
const TGUID kStock = TGUID::literal("{9DE2F942-884A-4E94-8F48-1894F10FEFBB}");

class Cards : public ProductBook {
protected:
    void SetUp() override
    {
        RegisterZelvoKinds();
        ProductBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const char* cls : kLists)
            RegisterZelvoListClass(QLatin1String(cls), [cls](const TZelvoListArgs& a) {
                return ComPtr<IInterface>(static_cast<IUniqueObject*>(new TTestList(QLatin1String(cls), a)));
            });
    }
    void TearDown() override
    {
        for (const char* cls : kLists) RegisterZelvoListClass(QLatin1String(cls), nullptr);
        // The program's own lists come back for the next test.
        RegisterZelvoKinds();
        // Unbinding needs the references, so it comes before kept is cleared. Objects without
        // IAccountBookSyntax are passed over.
        for (auto& keep : kept)
            if (ComPtr<IAccountBookSyntax> s = query<IAccountBookSyntax>(keep)) s->SetAccountBook(nullptr);
        kept.clear();
        ProductBook::TearDown();
    }

    // A new record of the kind whose folder or list makes it, saved with
    // the hostile text in its caption column.
    template <class Record, class Itf>
    Record* add(IInterface* maker, const QString& captionColumn)
    {
        // Both the maker and the record go into kept, so the raw pointer returned stays usable
        // until TearDown. The result is null if the record is of another class.
        kept << maker;
        ComPtr<IInterface> made;
        // Folders make records through NewElement and plain lists through NewItem; asking for the
        // folder interface tells them apart.
        if (ComPtr<ISqlPathFolder> folder = query<ISqlPathFolder>(maker)) made = folder->NewElement();
        else made = query<ISqlCollection>(maker)->NewItem();
        auto* e = dynamic_cast<Record*>(query<Itf>(made).get());
        if (!e) return nullptr;
        kept << made;
        e->SetField(captionColumn, kHostile);
        e->SetID(TGUID::create());
        EXPECT_EQ(e->Save(), 0);
        return e;
    }
    // Takes a folder fresh from new, binds it to the book and returns a counted reference. The
    // caller has to hold on to it, as add does.
    template <class Folder>
    ComPtr<IInterface> bound(Folder* f)
    {
        f->SetAccountBook(book.get());
        return ComPtr<IInterface>(static_cast<ISqlPathFolder*>(f));
    }
    QString listClass(const ComPtr<IInterface>& list)
    {
        TTestList* l = asTestList(list);
        return l ? l->className : QString();
    }

    // SetUp and TearDown both walk this table; a class has to be in it for the tests to recognise
    // its lists.
    static constexpr const char* kLists[] = {"TPriceguideCollection", "TWareDistributionCollection",
                                             "TC_AWareCollection",    "TC_AOutWareCollection",
                                             "TProviderInStoreRoom",  "TProviderInWare",
                                             "TProviderCACollection"};
    QList<ComPtr<IInterface>> kept;
};

TEST_P(Cards, StoreRoomAndProviderCardsShowTextsAsTextAndTheirLinks)
{
    auto* all = new TAllStoreRoom;
    all->SetAccountBook(book.get());
    TStoreRoomElement* room =
        add<TStoreRoomElement, IStoreRoomElement>(static_cast<ISqlCollection*>(all), QStringLiteral("StoreRoomName"));
    ASSERT_TRUE(room);
    // Set after the record was saved and not saved again, so the card has to show the value the
    // element holds now.
    room->SetField(QStringLiteral("Comments"), QStringLiteral("--'x'"));
    auto* providers = new TProviderManager;
    TProviderElement* provider =
        add<TProviderElement, IProviderElement>(bound(providers).get(), QStringLiteral("ProviderName"));
    ASSERT_TRUE(provider);

    struct Case {
        TBasicElement* record;
        QString href;
        QStringList views;
    };
    const Case cases[] = {{room, room->GetHref(), {QStringLiteral("storage")}},
                          {provider, provider->GetHref(), {QStringLiteral("c_a_v"), QStringLiteral("c_a_w")}}};
    for (const Case& c : cases) {
        const QString card = c.record->GetPageData().toString();
        EXPECT_TRUE(card.contains(kEscaped)) << qPrintable(card);
        EXPECT_FALSE(card.contains(QStringLiteral("<script>")));
        for (const QString& view : c.views)
            EXPECT_TRUE(card.contains(QStringLiteral("href=\"zizorur:") + c.href + QLatin1Char('.') + view))
                << qPrintable(view);
        // A word that is not one of the record's views resolves to nothing.
        EXPECT_FALSE(query<ISyntax>(c.record)->Resolve(QStringLiteral("other")));
    }
    EXPECT_TRUE(room->GetPageData().toString().contains(QStringLiteral("--'x'")));

    // The provider's lists by the user's rights: the statement lists the
    // purchases beside the payments, so it needs a right of both kinds.
    struct Rights {
        QList<TGUID> without;
        QString statement, goods;
    };
    // Withholding payments changes the statement to TProviderInStoreRoom and leaves the goods list
    // alone. Withholding inbound removes both lists, even while payments are still allowed.
    const Rights rights[] = {
        {{}, QStringLiteral("TProviderCACollection"), QStringLiteral("TProviderInWare")},
        {{kPayments}, QStringLiteral("TProviderInStoreRoom"), QStringLiteral("TProviderInWare")},
        {{kInbound}, QString(), QString()},
        {{kPayments, kInbound}, QString(), QString()},
    };
    for (const Rights& r : rights) {
        user->noGroups = r.without;
        // The card writes this link as "c_a_v"; the upper case here shows that the look-up ignores
        // case.
        EXPECT_EQ(listClass(provider->Resolve(QStringLiteral("C_A_V"))), r.statement) << r.without.size();
        EXPECT_EQ(listClass(provider->Resolve(QStringLiteral("c_a_w"))), r.goods) << r.without.size();
    }
    user->noGroups.clear();
    all->SetAccountBook(nullptr);
}

TEST_P(Cards, TheWareCardShowsThePricesAndLinksTheUserMayUse)
{
    auto* wares = new TWareManager;
    TWareElement* w = add<TWareElement, IWareElement>(bound(wares).get(), QStringLiteral("WareName"));
    ASSERT_TRUE(w);
    w->SetField(QStringLiteral("SerialCode"), QStringLiteral("W&1"));
    w->SetField(QStringLiteral("ApplyFor"), QStringLiteral("<i>解放</i>"));
    w->SetField(QStringLiteral("OutPrice"), *Currency::fromString(QStringLiteral("12.5")));
    w->SetField(QStringLiteral("InPrice"), *Currency::fromString(QStringLiteral("8")));
    const QString path = QStringLiteral("zizorur:") + w->GetHref();

    // Prices and the ledger link by right.
    struct Case {
        QList<std::pair<TGUID, int>> rights;
        QString prices;
        bool ledgerLink;
        QString ledger;  // the list the ledger link gives
    };
    const std::pair<TGUID, int> sale{kOutPriceRightsIID, 1}, purchase{kInPrices, 1}, out{kOutbound, 0},
        in{kInbound, 0}, move{kMoveWare, 0}, stock{kStock, 0};
    // With all six rights the ledger is TC_AWareCollection. Outbound with a price right, and even
    // with inbound added, gives TC_AOutWareCollection. With no rights at all, both prices, the
    // ledger link and the ledger itself disappear.
    const Case cases[] = {
        {{sale, purchase, out, in, move, stock}, QStringLiteral("参考销价:12.5参考进价:8"), true,
         QStringLiteral("TC_AWareCollection")},
        {{sale, out}, QStringLiteral("参考销价:12.5"), true, QStringLiteral("TC_AOutWareCollection")},
        {{purchase, out, in}, QStringLiteral("参考进价:8"), true, QStringLiteral("TC_AOutWareCollection")},
        {{}, QString(), false, QString()},
    };
    for (const Case& c : cases) {
        // The blanket right has to be off, or the list of single rights would make no difference.
        user->allRights = false;
        user->rights = c.rights;
        const QString card = w->GetPageData().toString();
        EXPECT_TRUE(card.contains(kEscaped)) << qPrintable(card);
        EXPECT_TRUE(card.contains(QStringLiteral("W&amp;1")));
        EXPECT_TRUE(card.contains(QStringLiteral("&lt;i&gt;解放&lt;/i&gt;")));
        EXPECT_FALSE(card.contains(QStringLiteral("<script>")));
        // The match runs from cell start to cell end, so with the sale right alone, a purchase
        // price following 12.5 would make it fail.
        EXPECT_TRUE(card.contains(QStringLiteral("<td>") + c.prices + QStringLiteral("</td>"))) << qPrintable(card);
        EXPECT_EQ(card.contains(path + QStringLiteral(".C_A\" title=\"往来明细\">往来明细</a>")), c.ledgerLink);
        // This link and the next are expected in every case, even for a user without rights.
        EXPECT_TRUE(card.contains(path + QStringLiteral(".PRICEGUIDE\" title=\"价格参考\">价格参考</a>")));
        EXPECT_TRUE(card.contains(path + QStringLiteral(".Distribution\" title=\"库存分布\">库存分布</a>")));
        // "OutC_A" is a ledger part as well.
        for (const QString& part : {QStringLiteral("C_A"), QStringLiteral("outc_a")}) {
            ComPtr<IInterface> ledger = w->Resolve(part);
            EXPECT_EQ(listClass(ledger), c.ledger) << qPrintable(part);
            // In the case without rights there is no ledger, so there are no arguments to compare.
            if (TTestList* l = asTestList(ledger)) {
                // Pointers are compared through the same interface, which proves that the list was
                // made for this very object and not for a copy.
                EXPECT_EQ(query<IWareElement>(l->args.Ware).get(), static_cast<IWareElement*>(w));
            }
        }
    }
    user->allRights = true;
    user->rights.clear();

    // The view words in any case; each list is made for this ware.
    for (const auto& [part, cls] : {std::pair{QStringLiteral("priceguide"), QStringLiteral("TPriceguideCollection")},
                                    std::pair{QStringLiteral("DISTRIBUTION"), QStringLiteral("TWareDistributionCollection")}}) {
        ComPtr<IInterface> list = w->Resolve(part);
        ASSERT_EQ(listClass(list), cls);
        EXPECT_EQ(query<IWareElement>(asTestList(list)->args.Ware).get(), static_cast<IWareElement*>(w));
    }
    EXPECT_FALSE(w->Resolve(QStringLiteral("hostlist")));
}

TEST_P(Cards, TheOwnCompanysPageComesFromItsFileWithTextsAsText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder is a static member shared by all company objects, so it is cleared at the end of
    // the test, when the temporary directory goes away.
    TMyCompanyElement::PageFolder = dir.path();
    ComPtr<TMyCompanyElement> company(new TMyCompanyElement);
    company->SetValue(mycompany::CompanyName, kHostile);
    company->SetValue(mycompany::MailCode, QStringLiteral("100011"));
    // Without the file the page is empty.
    EXPECT_TRUE(company->GetPageData().toString().isEmpty());
    QFile file(dir.filePath(QStringLiteral("MyCompany.htm")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Places count from 0: the name fills %0 and the mail code %5. Places 1 to 4 have no value and
    // leave just their four bars.
    file.write(QStringLiteral("<h1>%0:s</h1>%1:s|%2:s|%3:s|%4:s|<i>%5:s</i>").toUtf8());
    // Closing writes the buffered text out, so that the page can read it from the file.
    file.close();
    // The same object gave an empty page before, so the file must be looked up at each call and
    // not remembered as absent.
    EXPECT_EQ(company->GetPageData().toString(), QStringLiteral("<h1>") + kEscaped + QStringLiteral("</h1>||||<i>100011</i>"));
    EXPECT_EQ(company->GetDocumentHtml(), company->GetPageData().toString());
    EXPECT_EQ(company->GetPageKind(), 0);
    // A file that asks for more places than there are gives an empty page.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // %6 is one past %5, the highest place the first template used.
    file.write("%6:s");
    file.close();
    EXPECT_TRUE(company->GetPageData().toString().isEmpty());
    TMyCompanyElement::PageFolder.clear();
}

ZELVO_ON_BOTH_ENGINES(Cards);

}  // namespace

}  // namespace CardTestFile
