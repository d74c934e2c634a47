// A basic-data folder read whole, in the real main window, on both engines:
// its list keeps light rows, not a record object per row; a header click
// sorts them, the row opened after the sort is that row's record, a
// record edited from its row shows the change in the row, and a figure
// worked out for a row is that row's own.

#include <QDeadlineTimer>
#include <QHeaderView>
#include <QTest>

#include "basic/DialogScript.h"
#include "basic/department/Department.h"
#include "basic/ware/FmWare.h"
#include "basic/ware/WareElement.h"
#include "controls/CellView/CellView.h"
#include "core/Format.h"
#include "data/BaseListRow.h"
#include "data/DBBaseElement.h"
#include "interfaces/StepwiseRead.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/WindowClicks.h"

namespace FolderRowsWindowTestFile {

using namespace uitest;

constexpr int kRecords = 1200;

class FolderRows : public LoggedInBookWindow {
protected:
    // Wares 配件-0001.. in the top of the catalogue, written last name first.
    void fill()
    {
        for (int first = 0; first < kRecords; first += 200) {
            QStringList rows;
            for (int i = first; i < qMin(first + 200, kRecords); ++i) {
                const int n = kRecords - i;
                rows << Format(QStringLiteral("(%s,%s,%s,%s)"),
                               {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(kWaresIID),
                                conn->StrToSQL(QStringLiteral("配件-%1").arg(n, 4, 10, QChar(u'0'))),
                                conn->StrToSQL(QStringLiteral("S-%1").arg(n))});
            }
            ASSERT_EQ(conn->Execute(QStringLiteral("insert into EWare(IID,PathIID,WareName,SerialCode) values ") +
                                    rows.join(u',')),
                      S_OK);
        }
    }
    static void readWhole(TCellView* view)
    {
        ComPtr<ICellSet> set = view->GetCellSet();
        ComPtr<IStepwiseRead> reading = query<IStepwiseRead>(set ? set->GetSynchronization() : nullptr);
        ASSERT_TRUE(reading);
        QDeadlineTimer limit(60000);
        while (reading->ReadingOn() && !limit.hasExpired()) QApplication::processEvents();
        ASSERT_FALSE(reading->ReadingOn()) << "the folder was not read within a minute";
    }
    static void clickHeader(TCellView* view, int column)
    {
        QHeaderView* header = view->horizontalHeader();
        view->scrollTo(view->model()->index(0, column));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                 header->height() / 2));
    }
};

TEST_P(FolderRows, AFolderReadWholeHoldsRowsTheRowOpenedIsItsRecordAndAnEditShowsInItsRow)
{
    fill();
    if (HasFatalFailure()) return;
    TFmMain& w = open(Admin());
    ASSERT_TRUE(ClickNavigatorNode(w, QStringLiteral("配件目录")));
    TCellView* view = ShownList(w);
    ASSERT_TRUE(view);
    readWhole(view);
    if (HasFatalFailure()) return;
    ASSERT_EQ(view->GetItemCount(), kRecords);

    // No record object a row: only the rows painted or asked for a link's
    // list made theirs.
    ComPtr<IInterfaceList> items = view->GetCellSet()->GetItems();
    int rows = 0, opened = 0;
    for (int i = 0; i < items->Count(); ++i) {
        EXPECT_FALSE(dynamic_cast<TDBBaseElement*>(items->Get(i).get())) << "row " << i << " is a record object";
        if (auto* row = dynamic_cast<TBaseListRow*>(items->Get(i).get())) {
            ++rows;
            if (row->Opened()) ++opened;
        }
    }
    EXPECT_EQ(rows, kRecords);
    EXPECT_LT(opened, 100) << "the read made a record for each row";

    // Sorted by name: the first row is 配件-0001, the row of 配件-0002
    // opened by F2 edits that ware, and its row shows the new name.
    const int name = ColumnWithCaption(view, QStringLiteral("配件名称"));
    ASSERT_GE(name, 0);
    clickHeader(view, name);
    EXPECT_EQ(view->model()->index(0, name).data().toString(), QStringLiteral("配件-0001"));
    EXPECT_EQ(view->model()->index(kRecords - 1, name).data().toString(),
              QStringLiteral("配件-%1").arg(kRecords, 4, 10, QChar(u'0')));
    const int second = RowWithText(view, QStringLiteral("配件-0002"));
    ASSERT_EQ(second, 1);
    DialogScriptOf<TFmWare> edit({[](TFmWare* f) {
        EXPECT_EQ(f->EWareName->text(), QStringLiteral("配件-0002"));
        EXPECT_EQ(f->ESerialCode->text(), QStringLiteral("S-2"));
        // The name typed in as a Chinese input method enters it.
        QTest::keyClick(f->EWareName, Qt::Key_A, Qt::ControlModifier);
        f->EWareName->insert(QStringLiteral("改过的配件"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    // The row clicked, then F2.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(second, name)).center());
    ASSERT_EQ(view->currentIndex().row(), second);
    QTest::keyClick(view, Qt::Key_F2);
    EXPECT_EQ(edit.shown, 1);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from EWare where WareName='改过的配件' and SerialCode='S-2'")).toInt(), 1);
    EXPECT_EQ(view->model()->index(second, name).data().toString(), QStringLiteral("改过的配件"));

    // Enter on the first row shows the card of 配件-0001.
    const QString card = CardOfRow(w, view, 0);
    EXPECT_TRUE(card.contains(QStringLiteral("配件-0001"))) << qPrintable(card);
    EXPECT_TRUE(card.contains(QStringLiteral("S-1"))) << qPrintable(card);
}

// The rows of a read work out their cells on one record of the kind loaded
// with each row in turn: a figure such a record keeps (a department's head
// count) must be the row's own, not that of the row shown before it.
TEST_P(FolderRows, EachRowShowsItsOwnKeptFigure)
{
    const struct {
        const char* name;
        int contacts;
    } departments[] = {{"维修部", 3}, {"库管部", 0}, {"销售部", 1}};
    int sn = 0;
    for (const auto& d : departments) {
        const TGUID id = TGUID::create();
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EDepartment(IID,PathIID,DepartmentSN,DepartmentName) "
                                                      "values (%s,%s,%s,%s)"),
                                       {conn->GuidToSQL(id), conn->GuidToSQL(kDepartmentKindIID),
                                        conn->StrToSQL(QString::number(++sn)), conn->StrToSQL(QString::fromUtf8(d.name))})),
                  S_OK);
        for (int c = 0; c < d.contacts; ++c)
            ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ELinkMan(IID,SN,LinkName,Organ_IID,OrganType) "
                                                          "values (%s,%s,%s,%s,101)"),
                                           {conn->GuidToSQL(TGUID::create()), conn->StrToSQL(QStringLiteral("L%1-%2").arg(sn).arg(c)),
                                            conn->StrToSQL(QStringLiteral("联系人%1").arg(c)), conn->GuidToSQL(id)})),
                      S_OK);
    }
    TFmMain& w = open(Admin());
    ASSERT_TRUE(ClickNavigatorNode(w, QStringLiteral("部门档案")));
    TCellView* view = ShownList(w);
    ASSERT_TRUE(view);
    readWhole(view);
    if (HasFatalFailure()) return;
    const int people = ColumnWithCaption(view, QStringLiteral("人员"));
    for (const auto& d : departments) {
        const int row = RowWithText(view, QString::fromUtf8(d.name));
        ASSERT_GE(row, 0) << d.name;
        EXPECT_EQ(view->model()->index(row, people).data().toString().toStdString(),
                  QStringLiteral("%1  人").arg(d.contacts).toStdString())
            << d.name;
    }
}

ZELVO_ON_BOTH_ENGINES(FolderRows);

}  // namespace FolderRowsWindowTestFile
