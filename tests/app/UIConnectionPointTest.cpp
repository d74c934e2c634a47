/*
 * Tests the sink list of TUIConnectionPoint and the drag and drop behaviour of
 * TTreeViewControlDropTarget. The drop tests share a fixture with a visible tree, a table from
 * node text to element and a clock that moves when the test advances it. A drag position leads to
 * a node, the lookup function gives the node's element, and a drop container among these decides
 * the effect and receives the drop. Targets register themselves with their tree, so tests end the
 * registration with Revoke or by destroying the tree.
 */
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>

#include <gtest/gtest.h>

#include "app/TreeViewControlDropTarget.h"
#include "framework/opclass/UIConnectionPoint.h"
#include "core/Clock.h"

namespace UIConnectionPointTestFile {

namespace {

constexpr TGUID kCellView = TGUID::literal("{0D3C5B48-6E2A-4F10-9B7E-2C8A51F4D601}");
constexpr TGUID kFolderView = TGUID::literal("{0D3C5B48-6E2A-4F10-9B7E-2C8A51F4D602}");

// Implements neither of the two view kinds the point is built with, so advising it shows that
// Advise does not ask SupportsSink.
class TView : public Implements<TInterfacedObject, IUniqueObject> {
public:
    ZELVO_CLASS(TView)
    TGUID GetID() override { return {}; }
};

TEST(UIConnectionPoint, AdvisesWithoutTestsAndUnadvisesOneOccurrence)
{
    ComPtr<TUIConnectionPoint> point(new TUIConnectionPoint({kCellView, kFolderView}));
    EXPECT_TRUE(point->SupportsSink(kFolderView));
    EXPECT_FALSE(point->SupportsSink(TGUID::create()));
    ComPtr<IUniqueObject> view(new TView);
    EXPECT_EQ(point->Advise(view.get()), 0);
    // The same view is taken a second time. The answers 0 and 1 match the positions of the two
    // entries.
    EXPECT_EQ(point->Advise(view.get()), 1);
    EXPECT_EQ(point->GetSinks()->Count(), 2);
    // Takes away one of the two entries, so the view is still advised once.
    EXPECT_EQ(point->Unadvise(view.get()), 0);
    EXPECT_EQ(point->GetSinks()->Count(), 1);
    EXPECT_EQ(point->Unadvise(ComPtr<IUniqueObject>(new TView).get()), 0);  // not there: nothing happens
    EXPECT_EQ(point->GetSinks()->Count(), 1);
}

// A node element that takes drops.
class TFolder : public Implements<TInterfacedObject, IDropTargetContainer> {
public:
    ZELVO_CLASS(TFolder)
    int GetDropEffect(const QMimeData* data) override
    {
        // Missing data or data in another format is answered with no effect, which marks the
        // folder as unwilling.
        return data && data->hasFormat("interfaceList Format") ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
    }
    HRESULT Drop(const QMimeData* data, int effect) override
    {
        // Keeps the content and the effect in one text: "rows" with DROPEFFECT_MOVE, which is 2,
        // becomes "rows:2".
        Dropped << QStringLiteral("%1:%2").arg(QString::fromUtf8(data->data("interfaceList Format"))).arg(effect);
        return 7;  // whatever the folder answers is the drop's answer
    }
    QStringList Dropped;
};

// Has no IDropTargetContainer, so a node with this element cannot take a drop.
class TPlain : public Implements<TInterfacedObject, IUniqueObject> {
public:
    ZELVO_CLASS(TPlain)
    TGUID GetID() override { return {}; }
};

class TreeDropTarget : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* folder = new QStandardItem("folder");
        for (int i = 0; i < 3; ++i) folder->appendRow(new QStandardItem(QStringLiteral("sub%1").arg(i)));
        m_model.appendRow(folder);
        m_model.appendRow(new QStandardItem("leaf"));
        // With folder and leaf this makes 62 top rows, far more than fit into a height of 200, so
        // the tree gets a scroll range.
        for (int i = 0; i < 60; ++i) m_model.appendRow(new QStandardItem(QStringLiteral("row%1").arg(i)));
        m_elements["folder"] = ComPtr<IInterface>(static_cast<IDropTargetContainer*>(m_folder.get()));
        m_elements["leaf"] = ComPtr<IInterface>(ComPtr<IUniqueObject>(new TPlain).get());
        m_tree.setModel(&m_model);
        m_tree.setHeaderHidden(true);
        m_tree.resize(120, 200);
        m_tree.show();
        // The tree has to be shown and laid out before visualRect and the scroll bar give usable
        // numbers.
        QApplication::processEvents();
        m_data.setData("interfaceList Format", "rows");
    }
    // Nodes missing from the table, such as "row5" or "sub0", get a null element.
    ComPtr<IInterface> elementOf(const QModelIndex& node) { return m_elements.value(node.data().toString()); }
    QPoint at(const QString& text)
    {
        // The text must name a top row: findItems does not search children unless told to, and
        // without a match there is no item to take the index from. The point is in viewport
        // coordinates and depends on the current scroll position.
        const QModelIndex node = m_model.findItems(text).value(0)->index();
        return m_tree.visualRect(node).center();
    }
    ComPtr<TTreeViewControlDropTarget> make()
    {
        // The lookup captures the fixture, so the target may ask for elements only while the
        // fixture exists.
        return ComPtr<TTreeViewControlDropTarget>(
            new TTreeViewControlDropTarget(&m_tree, [this](const QModelIndex& n) { return elementOf(n); }));
    }
    // Declared first, so the clock is in place before the tree and the model are built and goes
    // after them.
    plat::ManualClock m_clock{10000};
    QStandardItemModel m_model;
    QTreeView m_tree;
    QMimeData m_data;
    ComPtr<TFolder> m_folder{new TFolder};
    QHash<QString, ComPtr<IInterface>> m_elements;
};

TEST_F(TreeDropTarget, AFolderOpensAfterTheHoverDelayAndOnlyOneWithChildren)
{
    ComPtr<TTreeViewControlDropTarget> target = make();
    const QModelIndex folder = m_model.item(0)->index();
    int effect = -1;
    target->DragEnter(&m_data, at("folder"), effect);
    target->DragOver(at("folder"), effect);
    EXPECT_EQ(target->DropTargetNode(), folder);
    EXPECT_EQ(effect, DROPEFFECT_MOVE);
    // Exactly 800 is not enough; the folder opens when the wait is longer, here at 801.
    m_clock.advance(800);
    target->DragOver(at("folder"), effect);
    EXPECT_FALSE(m_tree.isExpanded(folder));
    m_clock.advance(1);
    target->DragOver(at("folder"), effect);
    EXPECT_TRUE(m_tree.isExpanded(folder));
    EXPECT_FALSE(m_tree.isExpanded(m_model.item(0)->child(0)->index()));  // one level only
    m_tree.collapse(folder);

    // Another node in between starts the wait again.
    m_clock.advance(500);
    target->DragOver(at("leaf"), effect);
    EXPECT_EQ(effect, DROPEFFECT_NONE);  // not a drop container
    m_clock.advance(500);
    target->DragOver(at("folder"), effect);
    // The wait counts from the return to the folder, which is 500 ago. Counted from the collapse
    // it would be 1500, and the folder would have opened.
    m_clock.advance(500);
    target->DragOver(at("folder"), effect);
    EXPECT_FALSE(m_tree.isExpanded(folder));

    // Far beyond the delay, yet a node without children is not expanded.
    m_clock.advance(5000);
    target->DragOver(at("leaf"), effect);
    m_clock.advance(5000);
    target->DragOver(at("leaf"), effect);
    EXPECT_FALSE(m_tree.isExpanded(m_model.item(1)->index()));
    target->DragLeave();
    EXPECT_FALSE(target->DropTargetNode().isValid());
    target->Revoke();
}

TEST_F(TreeDropTarget, EdgesScrollOneLineAtMostEvery80ms)
{
    ComPtr<TTreeViewControlDropTarget> target = make();
    QScrollBar* v = m_tree.verticalScrollBar();
    // The test starts at 10 and needs room on both sides of it.
    ASSERT_GT(v->maximum(), 10);
    v->setValue(10);
    int effect = 0;
    const QPoint top(40, 1);
    target->DragOver(top, effect);
    // The first move at the edge scrolls at once, without a wait.
    EXPECT_EQ(v->value(), 9);
    m_clock.advance(79);
    target->DragOver(top, effect);
    EXPECT_EQ(v->value(), 9);
    // Now 80 have passed since the last scroll, and that is enough: unlike the hover delay, this
    // limit counts as reached when it is met exactly.
    m_clock.advance(1);
    target->DragOver(top, effect);
    EXPECT_EQ(v->value(), 8);
    m_clock.advance(80);
    target->DragOver(QPoint(40, m_tree.viewport()->height() - 1), effect);
    EXPECT_EQ(v->value(), 9);
    m_clock.advance(80);
    // The time has passed again, but the middle of the view is no edge, so nothing moves.
    target->DragOver(QPoint(40, m_tree.viewport()->height() / 2), effect);
    EXPECT_EQ(v->value(), 9);
    target->Revoke();
}

TEST_F(TreeDropTarget, DropsGoToTheContainerUnderThePointer)
{
    ComPtr<TTreeViewControlDropTarget> target = make();
    int effect = DROPEFFECT_MOVE;
    target->DragOver(at("leaf"), effect);
    EXPECT_EQ(target->Drop(&m_data, at("leaf"), effect), S_OK);  // not a container: nothing, success

    target->DragOver(at("folder"), effect);
    // DragOver writes its own answer into this variable, so the effect for the drop is set
    // explicitly.
    effect = DROPEFFECT_MOVE;
    EXPECT_EQ(target->Drop(&m_data, at("folder"), effect), 7);
    // One entry: the earlier drop on the leaf did not reach the folder.
    EXPECT_EQ(m_folder->Dropped, QStringList({"rows:2"}));
    EXPECT_FALSE(target->DropTargetNode().isValid());

    // The same through the tree's own drag events.
    QDragEnterEvent enter(at("folder"), Qt::MoveAction | Qt::CopyAction, &m_data, Qt::LeftButton, Qt::NoModifier);
    // Sent to the viewport because that is the widget which gets the drag events of a Qt scroll
    // area.
    QApplication::sendEvent(m_tree.viewport(), &enter);
    QDragMoveEvent move(at("folder"), Qt::MoveAction | Qt::CopyAction, &m_data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_tree.viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    // Move and copy were both offered; the folder's answer narrows them to move.
    EXPECT_EQ(move.dropAction(), Qt::MoveAction);
    QDropEvent drop(at("folder"), Qt::MoveAction, &m_data, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(m_tree.viewport(), &drop);
    EXPECT_EQ(m_folder->Dropped, QStringList({"rows:2", "rows:2"}));
    target->Revoke();
}

TEST_F(TreeDropTarget, TheRegistrationHoldsTheTargetUntilRevokedOrTheTreeGoes)
{
    const int before = plat::liveObjectCount("TTreeViewControlDropTarget");
    make();  // the caller's reference goes at once
    EXPECT_EQ(plat::liveObjectCount("TTreeViewControlDropTarget"), before + 1);
    {
        auto* tree = new QTreeView;
        // The temporary pointer is gone after this statement, so the count below includes a target
        // that its tree's registration alone holds.
        ComPtr<TTreeViewControlDropTarget>(new TTreeViewControlDropTarget(tree, {}));
        EXPECT_EQ(plat::liveObjectCount("TTreeViewControlDropTarget"), before + 2);
        // Destroying the tree has to release its target without a call to Revoke.
        delete tree;
    }
    EXPECT_EQ(plat::liveObjectCount("TTreeViewControlDropTarget"), before + 1);
    // The fixture's tree goes after this test, taking the first registration.
}

}  // namespace

}  // namespace UIConnectionPointTestFile
