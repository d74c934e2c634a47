#include <gtest/gtest.h>

#include "BareAccountBook.h"
#include "app/AccountBook.h"
#include "core/Clock.h"
#include "core/InterfaceList.h"
#include "interfaces/ListInterfaces.h"

namespace AccountBookServicesTestFile {

namespace {

// A book without a database whose top objects the test chooses.
class TSearchBook : public TBareBook {
public:
    ZELVO_CLASS(TSearchBook)
    ComPtr<IInterfaceList> GetTopObjects() override { return top; }

    ComPtr<IInterfaceList> top;
};

// What a manager finds: a list of hits.
class TFound : public Implements<TInterfacedObject, ICollection> {
public:
    ZELVO_CLASS(TFound)
    TGUID GetID() override { return {}; }
    QString GetCaption() override { return {}; }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    ComPtr<IInterfaceList> GetItems() override { return items; }
    ComPtr<IInterfaceList> items = NewInterfaceList();
};

// A voucher manager: its search takes `ms` on the test clock and finds
// `hits`; it notes what it was asked.
class TManager : public Implements<TInterfacedObject, IVSearchAble> {
public:
    ZELVO_CLASS(TManager)
    TManager(QString caption, uint32_t ms, QList<ComPtr<IInterface>> hits, plat::ManualClock& clock)
        : m_caption(std::move(caption)), m_ms(ms), m_hits(std::move(hits)), m_clock(clock)
    {
    }
    QString GetSearchCaption() override { return m_caption; }
    int Search(const QString& text, int fuzzyMatch, ComPtr<IInterface>& result, IProgressTaskCallback*) override
    {
        asked << QStringLiteral("%1/%2").arg(text).arg(fuzzyMatch);
        m_clock.advance(m_ms);
        ComPtr<TFound> found(new TFound);
        for (const auto& h : m_hits) found->items->Add(h.get());
        result = found.get();
        return unreadable ? E_FAIL : 0;
    }
    QStringList asked;
    bool unreadable = false;

private:
    QString m_caption;
    uint32_t m_ms;
    QList<ComPtr<IInterface>> m_hits;
    plat::ManualClock& m_clock;
};

// Something on the top level that is no voucher manager.
class TFolder : public Implements<TInterfacedObject, IUniqueObject> {
public:
    ZELVO_CLASS(TFolder)
    TGUID GetID() override { return {}; }
};

class TProgress : public Implements<TInterfacedObject, IProgressTaskCallback> {
public:
    ZELVO_CLASS(TProgress)
    HRESULT BeginTask(const QString& caption) override
    {
        calls << "begin " + caption;
        return S_OK;
    }
    HRESULT SetProgress(int position, int maximum, const QString& text) override
    {
        calls << QStringLiteral("progress %1/%2 %3").arg(position).arg(maximum).arg(text);
        return S_OK;
    }
    HRESULT StepText(int, const QString&) override { return S_OK; }
    HRESULT Step(const QString&) override { return S_OK; }
    bool IsStopped() override { return stop; }
    bool IsEnabled() override { return true; }
    void EndTask() override { calls << QStringLiteral("end"); }
    QStringList calls;
    bool stop = false;
};

class SearchAll : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first search takes long enough that the second manager is
        // reported; the third follows too soon after that report.
        a = new TManager(QStringLiteral("报价单"), 150, {hit(), hit()}, clock);
        b = new TManager(QStringLiteral("入库单"), 50, {hit()}, clock);
        c = new TManager(QStringLiteral("出库单"), 0, {hit()}, clock);
        book->top = NewInterfaceList();
        for (IInterface* o : {a->AsInterface(), (new TFolder)->AsInterface(), b->AsInterface(), c->AsInterface()})
            book->top->Add(o);
    }
    ComPtr<IInterface> hit()
    {
        ComPtr<IInterface> h((new TFolder)->AsInterface());
        hits << h;
        return h;
    }
    QList<ComPtr<IInterface>> found(IInterfaceList* list)
    {
        QList<ComPtr<IInterface>> r;
        for (int i = 0; list && i < list->Count(); ++i) r << list->Get(i);
        return r;
    }

    plat::ManualClock clock;
    ComPtr<TSearchBook> book{new TSearchBook};
    ComPtr<TManager> a, b, c;
    QList<ComPtr<IInterface>> hits;
};

}  // namespace

TEST_F(SearchAll, CollectsTheHitsOfEveryManagerInOrderReportingAtMostEvery100Ms)
{
    ComPtr<TProgress> progress(new TProgress);
    ComPtr<IInterface> unread;
    ComPtr<IInterfaceList> result = book->SearchAll(QStringLiteral("SN-1"), progress.get(), unread);
    EXPECT_EQ(found(result.get()), hits);
    EXPECT_FALSE(unread);
    // Positions count from 1 over all top objects, the folder included.
    EXPECT_EQ(progress->calls,
              (QStringList{QStringLiteral("begin 搜索单据"), QStringLiteral("progress 3/4 入库单"), QStringLiteral("end")}));
    for (TManager* m : {a.get(), b.get(), c.get()}) EXPECT_EQ(m->asked, QStringList{QStringLiteral("SN-1/0")});

    // Without a progress callback nothing is reported and everything found.
    EXPECT_EQ(found(book->SearchAll(QStringLiteral("SN-1"), nullptr, unread).get()), hits);
    EXPECT_FALSE(unread);
}

TEST_F(SearchAll, AListThatCannotBeReadEndsTheSearchAndIsHandedBack)
{
    // What the second manager found before failing is not added: the caller
    // names the list that failed instead of showing a part as the whole.
    b->unreadable = true;
    ComPtr<IInterface> unread(c->AsInterface());  // cleared, not kept from before
    ComPtr<IInterfaceList> result = book->SearchAll(QStringLiteral("SN-1"), nullptr, unread);
    EXPECT_EQ(found(result.get()), hits.mid(0, 2));
    ASSERT_TRUE(unread);
    EXPECT_EQ(query<ICollection>(unread)->GetItems()->Count(), 1);
    EXPECT_TRUE(c->asked.isEmpty());
}

TEST_F(SearchAll, AStopSeenAtAReportEndsTheSearchWithTheHitsSoFar)
{
    ComPtr<TProgress> progress(new TProgress);
    progress->stop = true;
    ComPtr<IInterface> unread;
    ComPtr<IInterfaceList> result = book->SearchAll(QStringLiteral("SN-1"), progress.get(), unread);
    EXPECT_EQ(found(result.get()), hits.mid(0, 2));  // the first manager's only
    EXPECT_FALSE(unread);
    EXPECT_TRUE(b->asked.isEmpty());
    EXPECT_TRUE(c->asked.isEmpty());
    EXPECT_EQ(progress->calls.last(), QStringLiteral("end"));
}

TEST_F(SearchAll, WithoutTopObjectsTheResultIsEmptyAndNothingIsReported)
{
    book->top = nullptr;
    ComPtr<TProgress> progress(new TProgress);
    ComPtr<IInterface> unread;
    ComPtr<IInterfaceList> result = book->SearchAll(QStringLiteral("x"), progress.get(), unread);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Count(), 0);
    EXPECT_TRUE(progress->calls.isEmpty());
}

}  // namespace AccountBookServicesTestFile
