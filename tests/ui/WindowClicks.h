#pragma once

// What a person does with the main window's navigator and lists, by mouse:
// click a navigator node by its caption, find a list row by a cell's text,
// choose an item of a row's own menu or of the window's command menu, click
// a tool bar's button.

#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "controls/CellView/CellView.h"
#include "controls/CellView/CellViewPainter.h"
#include "core/CellValues.h"
#include "controls/FolderView/FolderView.h"
#include "data/opclass/CollectionOP.h"
#include "interfaces/StepwiseRead.h"
#include "support/Waiting.h"
#include "ui/FmMain.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/ViewPages/FrmViewPage_Html.h"

namespace uitest {

// The navigator's node of that caption, clicked; false (with a failure
// naming the nodes there are) when there is none.
inline bool ClickNavigatorNode(TFmMain& window, const QString& caption)
{
    // The navigator's tab, whichever tab the last run left open.
    window.ShowTaskBar(0);
    auto* tree = window.findChild<TFolderView*>();
    EXPECT_TRUE(tree) << "no navigator";
    if (!tree) return false;
    tree->expandAll();
    QList<QTreeWidgetItem*> found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    QStringList nodes;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) nodes << (*it)->text(0);
    EXPECT_FALSE(found.isEmpty()) << qPrintable(caption) << " among " << qPrintable(nodes.join(u'|'));
    if (found.isEmpty()) return false;
    tree->scrollToItem(found.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
    return true;
}

// The navigator's node of that caption clicked; false when the navigator
// does not offer it (a user without its right, a folder deleted).
inline bool ClickNavigatorNodeIfShown(TFmMain& window, const QString& caption)
{
    window.ShowTaskBar(0);
    auto* tree = window.findChild<TFolderView*>();
    if (!tree) return false;
    tree->expandAll();
    const QList<QTreeWidgetItem*> found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty()) return false;
    tree->scrollToItem(found.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
    return true;
}

// The row one of whose first four cells reads text; -1 when none does.
inline int RowWithText(TCellView* view, const QString& text)
{
    ComPtr<ICellSet> set = view->GetCellSet();
    for (int r = 0; r < view->GetItemCount(); ++r)
        for (int c = 0; c < 4; ++c) {
            Variant v;
            set->GetCellValue(c, r, v);
            if (VarToStr(v) == text) return r;
        }
    return -1;
}

// While it lives, a list's first read step stops after the first screen,
// however fast the machine: a few thousand rows would otherwise come in one
// step, and a test could not see the rest read while the window is in use.
class FirstStepReadsFirstScreenOnly {
public:
    FirstStepReadsFirstScreenOnly() : m_saved(TSqlListOPBase::FirstRowsBudgetMs) { TSqlListOPBase::FirstRowsBudgetMs = 0; }
    ~FirstStepReadsFirstScreenOnly() { TSqlListOPBase::FirstRowsBudgetMs = m_saved; }
    FirstStepReadsFirstScreenOnly(const FirstStepReadsFirstScreenOnly&) = delete;
    FirstStepReadsFirstScreenOnly& operator=(const FirstStepReadsFirstScreenOnly&) = delete;

private:
    int m_saved;
};

// A list shown with its first screen read to its end, the window taking its
// events: how many steps added rows, how often its screen was painted from
// the first screen's paint to the last paint due after the read's end, and
// how many of those paints the rows read may ask for: none when the first
// screen was full (neither the rows below it nor the view's own layout of
// its columns and rows after that paint change anything on it); else the
// step's rows that fill it and the scroll bar's arrival, which narrows it.
struct TPaintsOfTheRead {
    int steps = 0;
    int paints = 0;
    bool full = false;  // the first screen
    int allowed = 0;
};
inline TPaintsOfTheRead ReadToItsEndCountingPaints(TCellView* view, IStepwiseRead* reader)
{
    struct Counter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    TPaintsOfTheRead read;
    // The first screen painted, with the events posted before it, as the
    // window's turn delivers them; no step read on, and no timer run yet.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    read.full = view->verticalScrollBar()->isVisible();
    read.allowed = read.full ? 0 : 2;
    view->viewport()->installEventFilter(&counter);
    int last = view->GetItemCount();
    for (QDeadlineTimer limit(testsupport::kWaitLimitMs); !limit.hasExpired() && reader->ReadingOn();) {
        QApplication::processEvents();
        if (view->GetItemCount() != last) ++read.steps, last = view->GetItemCount();
    }
    EXPECT_FALSE(reader->ReadingOn()) << "the read did not end";
    // Whatever the read's end left due is painted before the count is taken.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    view->viewport()->removeEventFilter(&counter);
    read.paints = counter.paints;
    return read;
}

// The list's column of that header caption; a test failure when it has none.
inline int ColumnWithCaption(TCellView* view, const QString& caption)
{
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (view->model()->headerData(c, Qt::Horizontal).toString().trimmed() == caption) return c;
    ADD_FAILURE() << "no column " << qPrintable(caption);
    return 0;
}

// A press and release on the text of the list's cell, the pointer moved
// there first, as the window system delivers them: a link cell opens only
// where its text is.
inline void ClickCellText(TCellView* view, int column, int row)
{
    ComPtr<ICellSet> set = view->GetCellSet();
    Variant value;
    set->GetCellValue(column, row, value);
    const quint32 flags = set->GetCellFlags(column, row);
    const QModelIndex index = view->model()->index(row, column);
    view->scrollTo(index);
    const QRect text = CellTextRect(view->fontMetrics(), view->visualRect(index), FormatCellValue(flags, value), flags);
    const QPoint at = view->viewport()->mapTo(view->window(), text.center());
    QTest::mouseMove(view->window()->windowHandle(), at);
    QTest::mouseClick(view->window()->windowHandle(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

inline QPoint RowCell(TCellView* view, int row) { return view->visualRect(view->model()->index(row, 1)).center(); }

// The list header's column menu by a right click, and its item of that
// caption clicked (a failure when it offers none).
inline void ChooseFromHeaderMenu(TCellView* view, const QString& caption)
{
    bool chosen = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions())
            if (a->text() == caption) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                chosen = true;
                return;
            }
        menu->close();
    });
    QWidget* header = view->horizontalHeader()->viewport();
    const QPoint at(view->horizontalHeader()->sectionViewportPosition(0) + 5, header->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, header->mapToGlobal(at));
    QApplication::sendEvent(header, &event);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(chosen) << "the header menu offers no " << qPrintable(caption);
}

// The row's menu by a right click on its second cell; the item of that
// caption clicked, or the menu closed when there is none. The captions shown.
inline QStringList ChooseFromRowMenu(TCellView* view, int row, const QString& caption)
{
    QStringList shown;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowCell(view, row));
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            shown << a->text();
            if (a->text() == caption) chosen = a;
        }
        if (chosen) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        else menu->close();
    });
    const QPoint at = RowCell(view, row);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    QApplication::processEvents();
    // The chosen command runs once the menu is done with the click.
    QApplication::processEvents();
    return shown;
}

// The enabled item of that caption of a menu popped up, clicked; false (the
// menu closed) when it offers none.
inline bool ClickMenuItem(QMenu* menu, const QString& caption)
{
    (void)QTest::qWaitForWindowExposed(menu);
    for (QAction* a : menu->actions())
        if (a->text() == caption && a->isEnabled()) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            // The command runs once the menu is done with the click.
            QApplication::processEvents();
            return true;
        }
    menu->close();
    return false;
}

// The window's command menu popped up for what it shows, and its enabled
// item of that caption clicked; false (the menu closed) when it offers none.
inline bool ChooseFromCommandMenu(TFmMain& window, const QString& caption)
{
    QMenu* menu = window.ppmCmd;
    emit menu->aboutToShow();
    menu->popup(window.mapToGlobal(QPoint(40, 40)));
    return ClickMenuItem(menu, caption);
}

// The visible tool bar button of the window's action clicked; false when no
// tool bar shows one. Without the events after it, a list the click reads
// again is caught before its first step, however fast the machine.
inline bool ClickToolButton(TFmMain& window, const char* action, bool thenEvents = true)
{
    QAction* a = window.Action(QString::fromLatin1(action));
    window.UpdateActions();
    for (QToolBar* bar : window.findChildren<QToolBar*>())
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a)); button && button->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton);
            if (thenEvents) QApplication::processEvents();
            return true;
        }
    return false;
}

// The task bar's button of the action, on whichever bar shows it, clicked;
// false (with a failure) when no bar shows one.
inline bool ClickTaskButton(TFmMain& window, const char* action)
{
    for (int bar = 0; bar < window.PlTaskPanel->count(); ++bar) {
        window.ShowTaskBar(bar);
        for (QPushButton* b : window.findChildren<QPushButton*>(QLatin1String(action)))
            if (b->isVisible()) {
                QTest::mouseClick(b, Qt::LeftButton);
                return true;
            }
    }
    ADD_FAILURE() << "no task button " << action;
    return false;
}

// The list the window shows now; null (with a failure) when it shows none.
inline TCellView* ShownList(TFmMain& window)
{
    auto* page = dynamic_cast<TFrmViewPage_CellView*>(window.GetCurrentViewPage());
    EXPECT_TRUE(page) << "no list shown";
    return page ? page->LView : nullptr;
}

// The navigator's node of that caption clicked, then the link of the other
// caption on the page it shows; the list the link opened, or null (with a
// failure) when it opened none.
inline TCellView* OpenNodeLink(TFmMain& window, const QString& node, const QString& link)
{
    if (!ClickNavigatorNode(window, node)) return nullptr;
    auto* html = dynamic_cast<TFrmViewPage_Html*>(window.GetCurrentViewPage());
    EXPECT_TRUE(html) << "the node shows no page";
    if (!html) return nullptr;
    ClickLink(html->EmbedWB, link);
    return ShownList(window);
}

// The window's command of that caption for what it shows, chosen; false
// (with a failure) when it offers none.
inline bool ChooseCommand(TFmMain& window, const QString& caption)
{
    emit window.ppmCmd->aboutToShow();
    for (QAction* a : window.ppmCmd->actions())
        if (a->text() == caption) {
            a->trigger();
            return true;
        }
    ADD_FAILURE() << "no command " << qPrintable(caption);
    return false;
}

// The row's card, opened by Enter on the row; its text.
inline QString CardOfRow(TFmMain& window, TCellView* view, int row)
{
    view->setFocus();
    view->setCurrentIndex(view->model()->index(row, 0));
    QTest::keyClick(view, Qt::Key_Return);
    auto* html = dynamic_cast<TFrmViewPage_Html*>(window.GetCurrentViewPage());
    EXPECT_TRUE(html) << "no card shown";
    return html ? html->EmbedWB->toPlainText() : QString();
}

}  // namespace uitest
