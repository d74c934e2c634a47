/*
 * Drives the column design dialog through its named actions on a list of three columns. Moves,
 * ticks and new captions change the dialog's own copy, and the list's column set follows only when
 * StoreTo runs. Resetting to the system default is the exception and takes effect at once. The
 * tests therefore compare two views: the lines of the list box and the source indexes in the
 * column set.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QListWidget>

#include "ListTestSupport.h"
#include "core/Option.h"
#include "framework/opclass/ColumnsAbleOp.h"
#include "framework/opclass/FmDesignColumns.h"

namespace FmDesignColumnsTestFile {

using namespace listtest;

namespace {

// Builds a single row, as only the columns matter. The options go to the columns in order, and the
// 1 given to the third makes it start unticked.
ComPtr<TFilterCollection> listOf(const QStringList& captions, const QList<int>& options)
{
    auto spec = MakeColumns(captions, {}, options);
    QList<Variant> values;
    for (int i = 0; i < captions.size(); ++i) values << Variant(i);
    return MakeList(MakeRows(spec, {values}).get());
}

class DesignColumns : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = listOf({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}, {0, 0, 1});
        columns = list->GetColumnsAble();
        dialog.LoadFrom(columns.get());
        box = dialog.findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
    }
    // Fires the action by object name, with no menu or button involved.
    void trigger(const char* name) { dialog.findChild<QAction*>(QLatin1String(name))->trigger(); }
    // Each line is its caption followed by + for ticked or - for unticked.
    QStringList lines() const
    {
        QStringList l;
        for (int i = 0; i < box->count(); ++i)
            l << box->item(i)->text() + (box->item(i)->checkState() == Qt::Checked ? "+" : "-");
        return l;
    }
    // Reads the column set and not the dialog, so it shows what has really been stored.
    QList<int> sources() const
    {
        QList<int> s;
        for (const TCellColumn& c : columns->GetColumns()) s << c.SourceIndex;
        return s;
    }

    TScopedOption option;
    ComPtr<TFilterCollection> list;
    ComPtr<IColumnsAble> columns;
    // Declared after the list and the columns, so it is destroyed before them.
    TFmDesignColumns dialog;
    QListWidget* box = nullptr;
};

}  // namespace

TEST_F(DesignColumns, ShowsTheRecordsAndKeepsTheFirstLineTicked)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("自定义显示列"));
    EXPECT_FALSE(dialog.findChild<QCheckBox*>(QStringLiteral("EAsDefault"))->isChecked());
    EXPECT_EQ(lines(), QStringList({"甲+", "乙+", "丙-"}));
    // The first line cannot be unticked: the change is taken back at once, while the third line
    // takes its tick.
    box->item(0)->setCheckState(Qt::Unchecked);
    box->item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(lines(), QStringList({"甲+", "乙+", "丙+"}));
}

TEST_F(DesignColumns, MovesOnlyWhereThereIsALineToExchangeWith)
{
    trigger("AcUp");  // nothing selected
    box->setCurrentRow(0);
    trigger("AcUp");
    box->setCurrentRow(2);
    trigger("AcDown");
    EXPECT_EQ(lines(), QStringList({"甲+", "乙+", "丙-"}));
    // The first line moved down: the second source column leads after OK.
    box->setCurrentRow(0);
    trigger("AcDown");
    EXPECT_EQ(lines(), QStringList({"乙+", "甲+", "丙-"}));
    EXPECT_EQ(sources(), QList<int>({0, 1, 2}));  // nothing reaches the set before OK
    dialog.StoreTo();
    EXPECT_EQ(sources(), QList<int>({1, 0, 2}));
    EXPECT_EQ(columns->GetColumnCaption(0), QStringLiteral("乙"));
}

TEST_F(DesignColumns, RenamesWithThePromptAndAnEmptyAnswerRemovesTheCaption)
{
    QStringList asked;
    QString answer = QStringLiteral("新名");
    // The prompter is shared by all dialogs and this one captures locals, so the previous one is
    // restored at the end.
    auto previous = TFmDesignColumns::SetPrompter([&](const QString& title, const QString& prompt, QString& value) {
        asked << title << prompt << value;
        value = answer;
        return true;
    });
    trigger("AcRenameItem");  // nothing selected: no prompt
    EXPECT_TRUE(asked.isEmpty());
    box->setCurrentRow(1);
    trigger("AcRenameItem");
    EXPECT_EQ(asked, QStringList({"显示名称", "请输入新的显示名称", "乙"}));
    EXPECT_EQ(box->item(1)->text(), QStringLiteral("新名"));
    EXPECT_EQ(dialog.Columns()[1].DisplayCaption, QStringLiteral("新名"));
    // The prompt is still confirmed, only with empty text. That drops the display caption, and the
    // line shows the column's own caption again.
    answer.clear();
    trigger("AcRenameItem");
    EXPECT_EQ(box->item(1)->text(), QStringLiteral("乙"));
    EXPECT_TRUE(dialog.Columns()[1].DisplayCaption.isEmpty());
    TFmDesignColumns::SetPrompter(previous);
}

TEST_F(DesignColumns, ResetDiscardsTheDialogsChanges)
{
    box->setCurrentRow(0);
    trigger("AcDown");
    trigger("AcReLoc");
    EXPECT_EQ(lines(), QStringList({"甲+", "乙+", "丙-"}));
}

TEST_F(DesignColumns, SystemDefaultActsAtOnceEvenWhenCancelled)
{
    // A saved layout with a renamed, reordered first column.
    TCellColumns saved = columns->GetColumns();
    saved[1].DisplayCaption = QStringLiteral("改");
    // Renaming comes first, so the new caption travels with the second column to the front.
    SwapCellColumns(saved, 0, 1);
    columns->SetColumns(saved);
    ASSERT_EQ(static_cast<TColumnsAbleOp*>(columns.get())->SaveAsDefault(), 0);
    // The dialog works on a copy and has to load again to see the changed set.
    dialog.LoadFrom(columns.get());
    EXPECT_EQ(lines(), QStringList({"改+", "甲+", "丙-"}));

    trigger("AcSystemDefault");
    EXPECT_EQ(lines(), QStringList({"甲+", "乙+", "丙-"}));
    // Rejecting does not bring the saved layout back: the source order is already 0, 1, 2 and the
    // stored option is gone.
    dialog.reject();
    EXPECT_EQ(sources(), QList<int>({0, 1, 2}));
    QString text;
    EXPECT_FALSE(Option()->ReadColumnOption(QStringLiteral("TFilterCollection"), text));
}

}  // namespace FmDesignColumnsTestFile
