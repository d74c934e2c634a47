// The saved order of every kind's list in the real main window: the user
// sorts the page, "保存当前目录顺序(&Q)" from the window's command menu
// stores that order (the progress window telling which kind's), and the
// next read of the kind's rows gives it again.

#include <QTest>

#include "ZelvoKinds.h"
#include "basic/capital/CapitalAccount.h"
#include "basic/cust/CustElement.h"
#include "basic/linkman/LinkManElement.h"
#include "basic/provider/ProviderElement.h"
#include "basic/storeroom/StoreRoom.h"
#include "basic/ware/WareFolder.h"
#include "controls/CellView/CellView.h"
#include "core/Format.h"
#include "interfaces/DataInterfaces.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"

namespace OrderWindowTestFile {

using namespace uitest;

namespace {

// A progress window that records its task and steps.
class TRecordedProgress : public Implements<TInterfacedObject, IProgressTaskCallback> {
public:
    ZELVO_CLASS(TRecordedProgress)
    explicit TRecordedProgress(QStringList* said) : m_said(said) {}
    HRESULT BeginTask(const QString& caption) override
    {
        *m_said << caption;
        return S_OK;
    }
    HRESULT SetProgress(int, int, const QString& text) override
    {
        if (!m_said->contains(text)) *m_said << text;
        return S_OK;
    }
    HRESULT StepText(int, const QString&) override { return S_OK; }
    HRESULT Step(const QString&) override { return S_OK; }
    bool IsStopped() override { return false; }
    bool IsEnabled() override { return true; }
    void EndTask() override {}

private:
    QStringList* m_said;
};

class TProgressProgram : public TZelvoProgam {
public:
    ZELVO_CLASS(TProgressProgram)
    ComPtr<IProgressTaskCallback> CreateProgressCallback() override
    {
        return ComPtr<IProgressTaskCallback>(new TRecordedProgress(&said));
    }
    QStringList said;
};

class OrderWindow : public MainWindowFixture {
protected:
    OrderWindow() : MainWindowFixture(NewProgram<TProgressProgram>())
    {
        RegisterZelvoKinds();
        recording = dynamic_cast<TProgressProgram*>(program.get());
    }
    TProgressProgram* recording = nullptr;
};

// The captions of the rows a page shows, records only.
QStringList shownRecords(TFrmViewPage_CellView* page)
{
    QStringList names;
    for (int i = 0; i < page->LView->GetItemCount(); ++i) {
        ComPtr<IInterface> e = page->LView->GetElementAt(i);
        if (query<IPriorityListItem>(e) && !query<ISqlPathFolder>(e)) names << query<IElement>(e)->GetCaption();
    }
    return names;
}

TEST_F(OrderWindow, TheShownOrderOfEveryKindIsSavedFromTheMenuAndReadBack)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    struct Kind {
        TGUID id;
        const char* insert;  // %s IID, %s path, %s name
        int column;          // the page column sorted on
        const TBaseElementKind* kind;
        const char* progress;  // the task and its step, as the progress window shows them
    };
    const Kind kinds[] = {
        {kWaresIID, "insert into EWare(IID,PathIID,SerialCode,WareName) values (%s,%s,%2:s,%2:s)", 0, WareKind(),
         "开始保存配件目录顺序|正在设置配件顺序..."},
        {kProviderKindIID, "insert into EProvider(IID,PathIID,ProviderName) values (%s,%s,%s)", 0, ProviderKind(),
         "开始保存供货商目录顺序|正在设置供货商顺序..."},
        {kStoreRoomKindIID, "insert into EStoreRoom(IID,PathIID,StoreRoomName) values (%s,%s,%s)", 0, StoreRoomKind(),
         "开始保存库房目录顺序|正在设置库房顺序..."},
        {kCustKindIID, "insert into ECust(IID,PathIID,CustName) values (%s,%s,%s)", 0, CustKind(),
         "开始保存客户目录顺序|正在设置客户顺序..."},
        {kCapitalAccountKindIID, "insert into ECapitalAccount(IID,PathIID,CapitalAccountName) values (%s,%s,%s)", 1,
         CapitalAccountKind(), "开始保存资金账户目录顺序|正在设置资金账户顺序..."},
        {kLinkManKindIID, "insert into ELinkMan(IID,PathIID,LinkName) values (%s,%s,%s)", 1, LinkManKind(),
         "开始保存联系人目录顺序|正在设置联系人顺序..."},
    };
    for (const Kind& k : kinds) {
        for (const char* n : {"a", "b", "c"})
            ASSERT_EQ(conn->Execute(Format(QString::fromLatin1(k.insert),
                                           {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(k.id),
                                            conn->StrToSQL(QString::fromLatin1(n))})),
                      S_OK)
                << k.insert;
        ComPtr<IInterface> list = book->ResolvePath(k.id.toString());
        ASSERT_TRUE(list) << qPrintable(k.id.toString());
        w.ShowElement(list.get());
        auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
        ASSERT_TRUE(page);
        // The user sorts by the first column, last first.
        ComPtr<ICellSet> set = page->LView->GetCellSet();
        ASSERT_TRUE(set->GetCellsetFunc());
        set->GetCellsetFunc()->SortByColumns({k.column}, true, nullptr);
        const QStringList shown = shownRecords(page);
        ASSERT_GE(shown.size(), 3);
        ASSERT_TRUE(shown.indexOf(QStringLiteral("c")) < shown.indexOf(QStringLiteral("a")))
            << qPrintable(k.kind->Table) << " " << qPrintable(shown.join(u','));
        QAction* save = contextCommand(QStringLiteral("保存当前目录顺序(&Q)"));
        ASSERT_TRUE(save) << qPrintable(k.id.toString());
        recording->said.clear();
        save->trigger();
        EXPECT_EQ(boxes.count(), 0);
        // The next read of the kind's rows, in the kind's own order, is the
        // order shown.
        QStringList stored;
        ASSERT_EQ(conn->QueryStrings(Format(QStringLiteral("select %s from %s order by %s"),
                                            {k.kind->CaptionColumn, k.kind->Table, k.kind->ElementOrder}),
                                     stored),
                  S_OK);
        EXPECT_EQ(stored, shown) << qPrintable(k.kind->Table);
        EXPECT_EQ(recording->said.join(u'|'), QString::fromUtf8(k.progress)) << qPrintable(k.kind->Table);
    }
}

}  // namespace

}  // namespace OrderWindowTestFile
