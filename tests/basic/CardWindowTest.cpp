// The record cards in the real main window: each kind's card shows its
// stored texts as text with its links, and a ware card's link, clicked as a
// person would, opens the list made for that ware.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include "basic/BasicKinds.h"
#include "basic/company/MyCompany.h"
#include "basic/provider/ProviderElement.h"
#include "basic/storeroom/StoreRoom.h"
#include "basic/ware/WareFolder.h"
#include "core/UniqueElement.h"
#include "interfaces/DataInterfaces.h"
#include "product/ZelvoLookups.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_Html.h"

using namespace uitest;

namespace {

const QString kHostile = QStringLiteral("<b>东风</b> & <i>子</i>");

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

void ClickLink(QTextBrowser* browser, const QString& label)
{
    QTextCursor found = browser->document()->find(label);
    ASSERT_FALSE(found.isNull()) << qPrintable(label);
    found.setPosition(found.selectionStart() + 1);
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, browser->cursorRect(found).center());
}

class CardWindow : public MainWindowFixture {
protected:
    CardWindow() { RegisterBasicKinds(); }

    // A saved record of the kind whose list or folder the book resolves by
    // the kind's GUID, with the hostile text in its caption column.
    template <class Itf>
    ComPtr<IInterface> add(TFmMain& w, const TGUID& kind, int captionColumn)
    {
        ComPtr<IInterface> maker = w.GetAccountBook()->ResolvePath(kind.toString());
        ComPtr<IInterface> made;
        if (ComPtr<ISqlPathFolder> folder = query<ISqlPathFolder>(maker)) made = folder->NewElement();
        else if (ComPtr<ISqlCollection> list = query<ISqlCollection>(maker)) made = list->NewItem();
        auto* e = dynamic_cast<TDBBaseElement*>(query<Itf>(made).get());
        if (!e) return nullptr;
        e->SetField(captionColumn, kHostile);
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
    page.write(QStringLiteral("<h2>%0:s</h2><p>代表人 %1:s</p><p>%2:s %3:s %4:s %5:s</p>").toUtf8());
    page.close();
    TMyCompanyElement::PageFolder = dir.path();
    ComPtr<IInterface> company = w.GetAccountBook()->GetMyCompany();
    ASSERT_TRUE(company);
    dynamic_cast<TMyCompanyElement*>(query<IMyCompanyElement>(company).get())->SetValue(mycompany::CompanyName, kHostile);

    struct Case {
        const char* kind;
        ComPtr<IInterface> element;
        QStringList labels;
    };
    const Case cases[] = {
        {"ware", add<IWareElement>(w, kWaresIID, ware::WareName),
         {QStringLiteral("往来明细"), QStringLiteral("价格参考"), QStringLiteral("库存分布")}},
        {"provider", add<IProviderElement>(w, kProviderKindIID, provider::ProviderName),
         {QStringLiteral("往来对账"), QStringLiteral("进货清单")}},
        {"store room", add<IStoreRoomElement>(w, kStoreRoomKindIID, storeroom::StoreRoomName),
         {QStringLiteral("库存")}},
        {"own company", company, {QStringLiteral("代表人")}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.element) << c.kind;
        w.ShowElement(c.element.get());
        auto* html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
        ASSERT_TRUE(html) << c.kind;
        const QString text = html->EmbedWB->toPlainText();
        EXPECT_TRUE(text.contains(kHostile)) << c.kind << qPrintable(text);
        for (const QString& label : c.labels) EXPECT_TRUE(text.contains(label)) << c.kind << qPrintable(label);
        (void)w.grab();
    }
    TMyCompanyElement::PageFolder.clear();
}

TEST_F(CardWindow, AWareCardsPriceGuideLinkOpensTheListMadeForTheWare)
{
    QList<ComPtr<IInterface>> asked;
    RegisterZelvoListClass(QStringLiteral("TPriceguideCollection"), [&asked](const TZelvoListArgs& a) {
        asked << a.Ware;
        ComPtr<IWareElement> ware = query<IWareElement>(a.Ware);
        return ComPtr<IInterface>(
            static_cast<IViewElement*>(new TWareListPage(QStringLiteral("价格参考 ") + ware->GetWareName())));
    });
    TFmMain& w = open();
    ComPtr<IInterface> ware = add<IWareElement>(w, kWaresIID, ware::WareName);
    ASSERT_TRUE(ware);
    w.ShowElement(ware.get());
    auto* html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(html);
    ClickLink(html->EmbedWB, QStringLiteral("价格参考"));
    RegisterZelvoListClass(QStringLiteral("TPriceguideCollection"), nullptr);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(query<IWareElement>(asked[0])->GetID(), query<IWareElement>(ware)->GetID());
    ComPtr<IElement> shown = query<IElement>(w.GetHistory()->GetCurrent());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetCaption(), QStringLiteral("价格参考 ") + kHostile);
}

}  // namespace
