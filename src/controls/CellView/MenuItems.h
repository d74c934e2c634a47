#pragma once

// Menus are data (core/Menu.h); the controls show them as QMenus.

#include "core/Menu.h"

class QMenu;

// An item with this name is an edit item: its caption labels an edit box
// 130 pixels wide that starts with the item's Hint; pressing Enter in it puts
// the typed text into Hint and runs OnClick (the column filter's typed
// condition).
inline constexpr const char* kMenuEditItemName = "MenuEditItem";

// Appends the items to the menu: "-" as a separator, sub-items as sub-menus,
// each item with its caption, name, enabled and checked state; choosing an
// item runs its OnClick with the item itself. The items are copied and live
// as long as the menu's actions.
void AddMenuItems(QMenu* menu, const TMenuItemDynArray& items);
