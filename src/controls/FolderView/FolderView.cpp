#include "controls/FolderView/FolderView.h"

#include <QHeaderView>

#include "app/TreeViewControlDropTarget.h"
#include "core/InterfaceList.h"
#include "product/Navigator.h"

namespace {

// The element of a node rides in its data as a counted reference.
struct TNodeElement {
    ComPtr<IInterface> Element;
};

constexpr int kElementRole = Qt::UserRole + 1;
constexpr int kFilledRole = Qt::UserRole + 2;

}  // namespace

Q_DECLARE_METATYPE(TNodeElement)

TFolderView::TFolderView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TViewByNavigator"));
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(19);
    setRootIsDecorated(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { FillNode(item); });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
        if (!m_quiet && item) emit NodeOpened(item);
    });
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        // A click on the node already chosen opens it again.
        if (!m_quiet && item && item == currentItem()) emit NodeOpened(item);
    });    // Rows dragged from a list drop on the folder under the pointer, which
    // decides whether it takes them; the registration lives with the tree.
    new TTreeViewControlDropTarget(this, [this](const QModelIndex& node) { return ElementOf(itemFromIndex(node)); });
}

TFolderView::~TFolderView() = default;

void TFolderView::SetRootFolder(ISimpleFolder* root, IProgressTaskCallback* progress)
{
    m_quiet = true;
    clear();
    m_root = root;
    m_progress = progress;
    if (root) {
        QTreeWidgetItem* top = addNode(nullptr, root);
        FillNode(top);
        top->setExpanded(true);
    }
    m_quiet = false;
}

ComPtr<IInterface> TFolderView::ElementOf(QTreeWidgetItem* item)
{
    if (!item) return nullptr;
    return item->data(0, kElementRole).value<TNodeElement>().Element;
}

QTreeWidgetItem* TFolderView::addNode(QTreeWidgetItem* parent, IInterface* element)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    ComPtr<IElement> shown = query<IElement>(element);
    item->setText(0, shown ? shown->GetCaption() : QString());
    if (shown) item->setToolTip(0, shown->GetDescription());
    item->setData(0, kElementRole, QVariant::fromValue(TNodeElement{ComPtr<IInterface>(element)}));
    // A folder shows its expander until it is listed.
    if (query<ISimpleFolder>(element)) item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void TFolderView::FillNode(QTreeWidgetItem* item)
{
    if (!item || item->data(0, kFilledRole).toBool()) return;
    ComPtr<ISimpleFolder> folder = query<ISimpleFolder>(ElementOf(item));
    if (!folder) return;
    item->setData(0, kFilledRole, true);
    const bool quiet = m_quiet;
    m_quiet = true;
    if (ComPtr<ISynchronizationAble> sync = folder->GetSynchronization())
        if (sync->IsSynchronized() != 1) sync->Synchronize(0, m_progress.get());
    ComPtr<IInterfaceList> children = folder->GetChildren();
    for (int i = 0; children && i < children->Count(); ++i) {
        ComPtr<IInterface> child = children->Get(i);
        if (child) addNode(item, child.get());
    }
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    for (int i = 0; i < item->childCount(); ++i)
        if (query<IExpandFolder>(ElementOf(item->child(i)))) item->child(i)->setExpanded(true);
    m_quiet = quiet;
}

void TFolderView::fillAll(QTreeWidgetItem* item)
{
    // Only folders already loaded are listed here: searching must not load
    // the book's large folder trees.
    ComPtr<ISimpleFolder> folder = query<ISimpleFolder>(ElementOf(item));
    ComPtr<ISynchronizationAble> sync = folder ? folder->GetSynchronization() : nullptr;
    if (!sync || sync->IsSynchronized() != 1) return;
    FillNode(item);
    for (int i = 0; i < item->childCount(); ++i) fillAll(item->child(i));
}

QTreeWidgetItem* TFolderView::FindNode(IInterface* element)
{
    if (!element || topLevelItemCount() == 0) return nullptr;
    // Collapsed folders count too, so the loaded ones are listed first.
    const bool quiet = m_quiet;
    m_quiet = true;
    for (int i = 0; i < topLevelItemCount(); ++i) fillAll(topLevelItem(i));
    m_quiet = quiet;
    QTreeWidgetItemIterator it(this);
    for (; *it; ++it)
        if (SameIdentity(ElementOf(*it).get(), element)) return *it;
    return nullptr;
}

bool TFolderView::SelectElement(IInterface* element)
{
    if (!element) return false;
    if (SameIdentity(ElementOf(currentItem()).get(), element)) return true;
    QTreeWidgetItem* node = FindNode(element);
    m_quiet = true;
    if (!node) {
        // Shown elsewhere: no node stays marked as if it were the one shown.
        setCurrentItem(nullptr);
        clearSelection();
        m_quiet = false;
        return false;
    }
    setCurrentItem(node);
    scrollToItem(node);
    m_quiet = false;
    return true;
}
