#pragma once

// Menus are data (core/Menu.h); the controls show them as QMenus.

#include "core/Menu.h"

class QMenu;

// Appends the items to the menu: "-" as a separator, sub-items as sub-menus,
// each item with its caption, name, enabled and checked state; choosing an
// item runs its OnClick with the item itself. The items are copied and live
// as long as the menu's actions.
void AddMenuItems(QMenu* menu, const TMenuItemDynArray& items);
