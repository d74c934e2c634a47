#pragma once

// What a person does with the main window's navigator and lists, by mouse:
// click a navigator node by its caption, find a list row by a cell's text,
// choose an item of a row's own menu.

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "controls/CellView/CellView.h"
#include "controls/FolderView/FolderView.h"
#include "ui/FmMain.h"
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

inline QPoint RowCell(TCellView* view, int row) { return view->visualRect(view->model()->index(row, 1)).center(); }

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

// The list the window shows now; null (with a failure) when it shows none.
inline TCellView* ShownList(TFmMain& window)
{
    auto* page = dynamic_cast<TFrmViewPage_CellView*>(window.GetCurrentViewPage());
    EXPECT_TRUE(page) << "no list shown";
    return page ? page->LView : nullptr;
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
