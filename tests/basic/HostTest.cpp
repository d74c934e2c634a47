// Hosts on both engines: the book's look-ups by IID and by model and machine
// number, the host's texts and list row, with and without a model, and the
// answers about live settlements while the book keeps none.

#include "ZelvoKinds.h"
#include "basic/host/HostElement.h"
#include "basic/host/HostModel.h"
#include "data/opclass/PathFolderOP.h"
#include "interfaces/DataInterfaces.h"
#include "product/ProductBookFixture.h"

namespace HostTestFile {

namespace {

// Checks how hosts and models stored in the book's tables come back through its look-ups. The
// fixture writes rows straight into EModel and CHostObject by SQL, so the expected texts follow
// from literals in the two insert helpers. Each test then asks the book for an element and reads
// it through the concrete class that element() casts to. The IID returned by addModel links the
// two tables, and a null IID in its place makes a host without a model.
class Hosts : public ProductBook {
protected:
    void SetUp() override
    {
        RegisterZelvoKinds();
        ProductBook::SetUp();
    }
    // Files the model under the model kind's own path. The engines text holds one engine model per
    // line. The helper returns a value, so it cannot use a fatal ASSERT: a failed insert is
    // recorded and the test runs on with an IID that has no row.
    TGUID addModel(const QString& name, const QString& engines)
    {
        const TGUID id = TGUID::create();
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into EModel(IID,PathIID,ModelName,ProductName,EngineModelList) "
                                                      "values (%s,%s,%s,'挖掘机',%s)"),
                                       {conn->GuidToSQL(id), conn->GuidToSQL(kModelKindIID), conn->StrToSQL(name),
                                        conn->StrToSQL(engines)})),
                  S_OK);
        return id;
    }
    // Only the model, the number and the completion day vary; the other columns are fixed texts
    // that the tests compare against. The number goes through StrToSQL, so quotes in it are
    // escaped.
    TGUID addHost(const TGUID& model, const QString& number, TDateTime completed = EncodeDate(2026, 3, 5))
    {
        const TGUID id = TGUID::create();
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into CHostObject(IID,Host_model_IID,Host_serial_number,"
                                                      "Engine_model_Name,Engine_serial_number,Disposition,"
                                                      "EngineGuaranteSn,HostGuaranteSn,Comments,CompleteDate) values "
                                                      "(%s,%s,%s,'6BT','E-1','<加长臂>','EG','HG-9','备注',%s)"),
                                       {conn->GuidToSQL(id), conn->GuidToSQL(model), conn->StrToSQL(number),
                                        conn->DateTimeToSQL(completed)})),
                  S_OK);
        return id;
    }
    // Gives a borrowed pointer, so the caller must keep its own ComPtr for as long as it uses the
    // result. An object of another class yields null, which is why the tests assert the result
    // before reading from it.
    static THostElement* element(const ComPtr<IInterface>& i)
    {
        return dynamic_cast<THostElement*>(query<IHostElement>(i).get());
    }
};

TEST_P(Hosts, LookUpByIIDAndByMachine)
{
    const TGUID model = addModel(QStringLiteral("PC200"), QStringLiteral("6BT\r\n6CT\r\n"));
    const TGUID id = addHost(model, QStringLiteral("M-1"));
    // A second host on the same model, so that the model alone cannot pick out M-1.
    addHost(model, QStringLiteral("M-2"));

    EXPECT_FALSE(book->GetHost(TGUID()));
    EXPECT_FALSE(book->GetHost(TGUID::create()));
    EXPECT_FALSE(book->FindHost(model, QStringLiteral("M-3")));
    // The number exists, but under another model: both parts of the key must match.
    EXPECT_FALSE(book->FindHost(TGUID::create(), QStringLiteral("M-1")));
    // A quote in the number is a literal, not SQL.
    EXPECT_FALSE(book->FindHost(model, QStringLiteral("M-1' or '1'='1")));

    ComPtr<IInterface> found = book->FindHost(model, QStringLiteral("M-1"));
    ASSERT_TRUE(element(found));
    EXPECT_EQ(element(found)->GetID(), id);

    // Not cached: two look-ups give two elements with the same data.
    ComPtr<IInterface> again = book->GetHost(id);
    THostElement* a = element(found);
    THostElement* b = element(again);
    ASSERT_TRUE(b);
    EXPECT_NE(a, b);
    for (THostElement* h : {a, b}) {
        EXPECT_EQ(h->GetCaption(), QStringLiteral("PC200(M-1)"));
        EXPECT_EQ(h->GetDescription(), QStringLiteral("M-1"));
        EXPECT_EQ(h->GetTypeCaption(), QStringLiteral("主机"));
        EXPECT_EQ(h->GetEngineModel(), QStringLiteral("6BT"));
        EXPECT_EQ(h->GetEngineNo(), QStringLiteral("E-1"));
        EXPECT_EQ(h->GetHostConfiguration(), QStringLiteral("<加长臂>"));
        EXPECT_EQ(h->GetGuaranteSn(), QStringLiteral("HG-9"));
        EXPECT_EQ(h->GetEngineGuaranteSn(), QStringLiteral("EG"));
        EXPECT_EQ(h->GetHostComments(), QStringLiteral("备注"));
        EXPECT_EQ(DateToStr(h->GetCompleteDate()), QStringLiteral("2026-03-05"));
        ASSERT_TRUE(h->GetModel());
        // The stored text ends in a line break, yet the list has two entries and no empty third
        // one.
        EXPECT_EQ(h->GetModel()->GetEngineModelList(), (QStringList{QStringLiteral("6BT"), QStringLiteral("6CT")}));
        EXPECT_EQ(h->GetOperationMask(), 0);
        EXPECT_FALSE(query<IEditable>(found));
        EXPECT_FALSE(query<IDelAble>(found));
    }
    QString text;
    ASSERT_EQ(a->GetText(nullptr, text), 0);
    // The two delivery labels stay in the text with nothing after the colon.
    EXPECT_EQ(text, QStringLiteral("主机型号:PC200\r\n主机号:M-1\r\n发动机型号:6BT\r\n配置:<加长臂>\r\n完工日:2026-03-05\r\n"
                                   "交车省区:\r\n交车日期:\r\n"));
    ASSERT_EQ(a->GetHtml(nullptr, text), 0);
    // The HTML ends at the completion day, without the delivery lines that close the plain text.
    EXPECT_TRUE(text.endsWith(QStringLiteral("完工日:2026-03-05\r\n")));
}

TEST_P(Hosts, ListRow)
{
    const TGUID model = addModel(QStringLiteral("PC200"), QString());
    ComPtr<IInterface> found = book->GetHost(addHost(model, QStringLiteral("M-1")));
    THostElement* h = element(found);
    ASSERT_TRUE(h);
    // A null value marks a date column, which is compared as a formatted day instead of as text.
    struct Col { int n; const char* caption; const char* value; bool shown; quint32 flags; };
    for (const Col& c : {Col{0, "主机型号", "PC200", true, 0x10000000}, Col{1, "主机号", "M-1", true, 0x10000000},
                         Col{2, "保修单号", "HG-9", false, 0x10000000}, Col{3, "发动机型号", "6BT", true, 0x10000000},
                         Col{4, "发动机号", "E-1", true, 0x10000000}, Col{5, "配置", "<加长臂>", true, 0x10000000},
                         Col{6, "完工日期", nullptr, true, 0x80000000}, Col{7, "交车日期", nullptr, false, 0x80000000}}) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(h->GetColumnCaption(c.n), QString::fromUtf8(c.caption));
        // Option 0 means the column is shown.
        EXPECT_EQ(h->GetColumnOption(c.n) == 0, c.shown);
        EXPECT_EQ(h->GetColumnFlags(c.n), c.flags);
        if (c.value) { EXPECT_EQ(h->GetColumnValue(c.n).toString(), QString::fromUtf8(c.value)); }
        else { EXPECT_EQ(DateToStr(h->GetColumnValue(c.n).toDateTime()), QStringLiteral("2026-03-05")); }
    }
    EXPECT_EQ(h->GetColumnCount(), 8);
    // Columns run from 0 to 7, so 8 is the first index past the end: it answers an empty caption
    // and option -1 instead of failing.
    EXPECT_EQ(h->GetColumnCaption(8), QString());
    EXPECT_EQ(h->GetColumnOption(8), -1);
}

TEST_P(Hosts, WithoutModel)
{
    ComPtr<IInterface> found = book->GetHost(addHost(TGUID(), QStringLiteral("M-9")));
    THostElement* h = element(found);
    ASSERT_TRUE(h);
    EXPECT_FALSE(h->GetModel());
    EXPECT_FALSE(h->GetHostModel());
    // Without a model the whole caption is empty, not "(M-9)"; the description still carries the
    // number.
    EXPECT_EQ(h->GetCaption(), QString());
    EXPECT_EQ(h->GetDescription(), QStringLiteral("M-9"));
    EXPECT_EQ(h->GetColumnValue(0).toString(), QString());
    QString text;
    h->GetText(nullptr, text);
    EXPECT_TRUE(text.startsWith(QStringLiteral("主机型号:\r\n主机号:M-9\r\n")));
}

TEST_P(Hosts, NoSettlementsNoCardsAnswerEmpty)
{
    ComPtr<IInterface> found = book->GetHost(addHost(TGUID(), QStringLiteral("M-9")));
    THostElement* h = element(found);
    ASSERT_TRUE(h);
    EXPECT_FALSE(h->HasSrvAgreement());
    EXPECT_FALSE(h->GetCurrentInCard());
    EXPECT_FALSE(h->GetTarget());
    // The book still answers after the failed settlement query.
    EXPECT_TRUE(book->GetHost(h->GetID()));
}

// Reaches the same model by two routes: listed in the folder's collection, then fetched by IID
// from the book.
TEST_P(Hosts, ModelsAreListedAndResolvedThroughTheBook)
{
    const TGUID model = addModel(QStringLiteral("PC200"), QString());
    auto* manager = dynamic_cast<TModelManager*>(query<IModelFolder>(book->ResolvePath(kModelKindIID.toString())).get());
    ASSERT_TRUE(manager);
    ComPtr<ICollection> all = query<ICollection>(manager->SqlPathFolderOp()->GetDocuments());
    ASSERT_TRUE(all);
    ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(all);
    ASSERT_TRUE(sync);
    // The collection is synchronised before its items are counted, so the one item expected is the
    // row inserted above.
    ASSERT_EQ(sync->Synchronize(0, nullptr), 0);
    ASSERT_EQ(all->GetItems()->Count(), 1);
    ComPtr<IModelElement> m = query<IModelElement>(all->GetItems()->Get(0));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetID(), model);
    EXPECT_EQ(m->GetModelName(), QStringLiteral("PC200"));
    ASSERT_TRUE(book->GetModel(model));
    EXPECT_EQ(book->GetModel(model)->GetCaption(), QStringLiteral("PC200"));
}

// TEST_P cases run only once their suite is instantiated, so each test above depends on this line.
ZELVO_ON_BOTH_ENGINES(Hosts);

}  // namespace

}  // namespace HostTestFile
