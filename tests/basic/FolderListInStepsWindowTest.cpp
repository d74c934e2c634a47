// A big basic-data folder in the real main window, on both engines: the
// folder's node clicked shows its first records before the rest are read,
// the rest come while the window stays in use, a header click sorts every
// record, and a folder left while it is read reads no further.

#include <optional>

#include <QDeadlineTimer>
#include <QHeaderView>
#include <QTest>

#include "basic/provider/ProviderElement.h"
#include "basic/ware/WareElement.h"
#include "controls/CellView/CellView.h"
#include "core/Format.h"
#include "interfaces/StepwiseRead.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/WindowClicks.h"
#include "support/Waiting.h"

namespace FolderListInStepsWindowTestFile {

using namespace uitest;

constexpr int kRecords = 1500;

struct TFolderCase {
    const char* node;
    const char* table;
    const char* nameColumn;
    TGUID root;
    const char* caption;  // the name column's header
};

const TFolderCase kFolders[] = {
    {"配件目录", "EWare", "WareName", kWaresIID, "配件名称"},
    {"供货商", "EProvider", "ProviderName", kProviderKindIID, "供货商名称"},
};

class FolderListInSteps : public LoggedInBookWindow {
protected:
    // Records named 记录-0001.. in the folder's top, written newest name first.
    void fill(const TFolderCase& folder)
    {
        for (int first = 0; first < kRecords; first += 250) {
            QStringList rows;
            for (int i = first; i < qMin(first + 250, kRecords); ++i)
                rows << Format(QStringLiteral("(%s,%s,%s)"), {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(folder.root),
                                                              conn->StrToSQL(QStringLiteral("记录-%1").arg(kRecords - i, 4, 10, QChar(u'0')))});
            ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into %s(IID,PathIID,%s) values "),
                                           {QString::fromLatin1(folder.table), QString::fromLatin1(folder.nameColumn)}) +
                                    rows.join(u',')),
                      S_OK);
        }
    }
    static ComPtr<IStepwiseRead> reader(TCellView* view)
    {
        ComPtr<ICellSet> set = view->GetCellSet();
        return query<IStepwiseRead>(set ? set->GetSynchronization() : nullptr);
    }
    TCellView* openFolder(const TFolderCase& folder)
    {
        if (!ClickNavigatorNode(*window, QString::fromUtf8(folder.node))) return nullptr;
        auto* page = dynamic_cast<TFrmViewPage_CellView*>(window->GetCurrentViewPage());
        EXPECT_TRUE(page) << "the folder shows no list";
        return page ? page->LView : nullptr;
    }
    // The ware folder filled and shown with its first screen of records,
    // the rest still to read; null after a failure.
    TCellView* openWaresHalfRead()
    {
        fill(kFolders[0]);
        if (HasFatalFailure()) return nullptr;
        firstScreenOnly.emplace();
        open(Admin());
        TCellView* view = openFolder(kFolders[0]);
        if (!view) return nullptr;
        EXPECT_TRUE(reader(view) && reader(view)->ReadingOn()) << "the folder was read whole before it showed";
        return reader(view) && reader(view)->ReadingOn() ? view : nullptr;
    }

    std::optional<FirstStepReadsFirstScreenOnly> firstScreenOnly;
};

TEST_P(FolderListInSteps, AFolderShowsItsFirstRecordsAtOnceAndTheRestWhileTheWindowIsInUse)
{
    for (const TFolderCase& folder : kFolders) {
        SCOPED_TRACE(folder.node);
        fill(folder);
        if (HasFatalFailure()) return;
    }
    firstScreenOnly.emplace();
    TFmMain& w = open(Admin());
    for (const TFolderCase& folder : kFolders) {
        SCOPED_TRACE(folder.node);
        TCellView* view = openFolder(folder);
        ASSERT_TRUE(view);
        ASSERT_TRUE(reader(view));
        EXPECT_GT(view->GetItemCount(), 0);
        EXPECT_LT(view->GetItemCount(), kRecords) << "the whole folder was read before it showed";
        EXPECT_TRUE(reader(view)->ReadingOn());
        EXPECT_TRUE(w.SumText().startsWith(QStringLiteral("读取中|"))) << qPrintable(w.SumText());
        // Keys go down the records read so far while the rest is read.
        view->setFocus();
        int last = view->GetItemCount(), steps = 0;
        QDeadlineTimer limit(testsupport::kWaitLimitMs);
        for (int round = 0; !limit.hasExpired() && reader(view)->ReadingOn(); ++round) {
            QApplication::processEvents();
            if (round % 64 == 0) QTest::keyClick(view, Qt::Key_PageDown);
            if (view->GetItemCount() != last) ++steps, last = view->GetItemCount();
        }
        EXPECT_FALSE(reader(view)->ReadingOn());
        EXPECT_GE(steps, 1);
        EXPECT_EQ(view->GetItemCount(), kRecords);
        EXPECT_EQ(w.SumText(), Format(QStringLiteral("共 %0:d 条"), {kRecords}));
    }
}

// A folder's screen, full with its first records, is not painted again for
// the records read below it, nor when the last of them are, nor for the
// list's own layout of its columns and rows after its first paint.
TEST_P(FolderListInSteps, RecordsReadBelowAFullScreenAreNotPaintedAtTheReadsEnd)
{
    TCellView* view = openWaresHalfRead();
    ASSERT_TRUE(view);
    const TPaintsOfTheRead read = ReadToItsEndCountingPaints(view, reader(view).get());
    EXPECT_TRUE(read.full) << "the first records did not fill the screen";
    EXPECT_GE(read.steps, 1);
    EXPECT_LE(read.paints, read.allowed) << "the screen was painted again for records read below it";
    EXPECT_EQ(view->GetItemCount(), kRecords);
    EXPECT_EQ(window->SumText(), Format(QStringLiteral("共 %0:d 条"), {kRecords}));
}

// A header click on a folder still being read sorts all its records; a
// folder left for another page is read no further.
TEST_P(FolderListInSteps, ASortActsOnEveryRecordAndAFolderLeftStopsReading)
{
    const TFolderCase& wares = kFolders[0];
    TCellView* view = openWaresHalfRead();
    ASSERT_TRUE(view);
    TFmMain& w = *window;
    const int name = ColumnWithCaption(view, QString::fromUtf8(wares.caption));
    QHeaderView* header = view->horizontalHeader();
    view->scrollTo(view->model()->index(0, name));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(name) + header->sectionSize(name) / 2, header->height() / 2));
    EXPECT_FALSE(reader(view)->ReadingOn());
    ASSERT_EQ(view->GetItemCount(), kRecords);
    EXPECT_EQ(view->model()->index(0, name).data().toString(), QStringLiteral("记录-0001"));
    EXPECT_EQ(view->model()->index(kRecords - 1, name).data().toString(), QStringLiteral("记录-1500"));
    EXPECT_TRUE(w.SumText().endsWith(Format(QStringLiteral("共%d条"), {kRecords})) ||
                w.SumText().endsWith(Format(QStringLiteral("共 %0:d 条"), {kRecords})))
        << qPrintable(w.SumText());

    // Read again by 刷新, then left for the providers while it is read: no
    // events between, or a fast machine reads the rest in the first step.
    ASSERT_TRUE(ClickToolButton(w, "acRefresh", false));
    view = ShownList(w);
    ASSERT_TRUE(view);
    ComPtr<IStepwiseRead> reading = reader(view);
    ComPtr<ICellSet> set = view->GetCellSet();
    if (reading && reading->ReadingOn()) {
        ASSERT_TRUE(ClickNavigatorNode(w, QString::fromUtf8(kFolders[1].node)));
        // The page stays for the other folder: the read stops at its next
        // step, which a folder no longer painted takes at its latest time.
        for (QDeadlineTimer limit(testsupport::kWaitLimitMs); !limit.hasExpired() && reading->ReadingOn();)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_FALSE(reading->ReadingOn());
        EXPECT_LT(set->GetItems()->Count(), kRecords);
        EXPECT_NE(set->GetSynchronization()->IsSynchronized(), 1) << "a folder read in part passes for read";
    } else {
        ADD_FAILURE() << "the folder shown again was not read from its first rows";
    }
}

ZELVO_ON_BOTH_ENGINES(FolderListInSteps);

}  // namespace FolderListInStepsWindowTestFile
