#include "controls/CellView/MenuItems.h"

#include <memory>

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QWidgetAction>
#include <QMenu>

#include "platform/EventGuard.h"

namespace {
// The widget a menu belongs to (its first ancestor that is no menu): a
// command chosen in it runs while that lives.
QObject* menuOwner(QMenu* menu)
{
    QWidget* w = menu->parentWidget();
    while (w && qobject_cast<QMenu*>(w)) w = w->parentWidget();
    return w;
}

void runItem(QMenu* menu, const std::shared_ptr<TMenuItem>& item)
{
    if (!item->OnClick) return;
    plat::RunCommand(menuOwner(menu), item->Caption, [item] { item->OnClick(*item); });
}
}  // namespace

void AddMenuItems(QMenu* menu, const TMenuItemDynArray& items)
{
    if (!menu) return;
    for (const TMenuItem& source : items) {
        if (source.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        if (!source.Items.isEmpty()) {
            QMenu* sub = menu->addMenu(source.Caption);
            sub->setEnabled(source.Enabled);
            if (!source.Name.isEmpty()) sub->menuAction()->setObjectName(source.Name);
            AddMenuItems(sub, source.Items);
            continue;
        }
        if (source.Name == QLatin1String(kMenuEditItemName)) {
            auto item = std::make_shared<TMenuItem>(source);
            auto* action = new QWidgetAction(menu);
            action->setObjectName(item->Name);
            auto* box = new QWidget(menu);
            auto* layout = new QHBoxLayout(box);
            layout->setContentsMargins(4, 2, 4, 2);
            layout->addWidget(new QLabel(item->Caption, box));
            auto* edit = new QLineEdit(item->Hint, box);
            edit->setObjectName(QStringLiteral("MenuEdit"));
            edit->setFixedWidth(130);
            layout->addWidget(edit);
            action->setDefaultWidget(box);
            QObject::connect(edit, &QLineEdit::returnPressed, menu, [item, edit, menu] {
                item->Hint = edit->text();
                menu->close();
                runItem(menu, item);
            });
            menu->addAction(action);
            continue;
        }
        // The action owns its copy of the item: the callback may keep the
        // element it works on alive, and is handed the item it belongs to.
        auto item = std::make_shared<TMenuItem>(source);
        QAction* action = menu->addAction(item->Caption);
        if (!item->Name.isEmpty()) action->setObjectName(item->Name);
        action->setEnabled(item->Enabled);
        action->setCheckable(item->Checked || item->AutoCheck || item->RadioItem);
        action->setChecked(item->Checked);
        if (!item->Hint.isEmpty()) action->setStatusTip(item->Hint);
        // An auto-check item has already toggled when its handler runs, so
        // the handler reads the new state from the item.
        QObject::connect(action, &QAction::triggered, action, [menu, item](bool checked) {
            if (item->AutoCheck) item->Checked = checked;
            runItem(menu, item);
        });
    }
}
