#include "framework/components/CellView/MenuItems.h"

#include <memory>

#include <QAction>
#include <QMenu>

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
        // The action owns its copy of the item: the callback may keep the
        // element it works on alive, and is handed the item it belongs to.
        auto item = std::make_shared<TMenuItem>(source);
        QAction* action = menu->addAction(item->Caption);
        if (!item->Name.isEmpty()) action->setObjectName(item->Name);
        action->setEnabled(item->Enabled);
        action->setCheckable(item->Checked || item->AutoCheck || item->RadioItem);
        action->setChecked(item->Checked);
        if (!item->Hint.isEmpty()) action->setStatusTip(item->Hint);
        QObject::connect(action, &QAction::triggered, action, [item] {
            if (item->OnClick) item->OnClick(*item);
        });
    }
}
