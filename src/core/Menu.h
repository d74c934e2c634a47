#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QVariant>

// Menus are data: an element builds its items and the asking control turns
// them into a QMenu. A caption of "-" is a separator.
struct TMenuItem {
    QString Caption;
    QString Name;          // object name of the rendered action, for tests and stored choices
    bool Enabled = true;
    bool Checked = false;
    bool AutoCheck = false;
    int GroupIndex = 0;    // radio group; 0 is none
    bool RadioItem = false;
    int Tag = 0;
    std::function<void(TMenuItem& sender)> OnClick;
    QList<TMenuItem> Items;  // sub-menu
    QString Hint;            // status-bar text of the rendered action

    bool isSeparator() const { return Caption == QLatin1String("-"); }
    static TMenuItem separator() { TMenuItem m; m.Caption = QStringLiteral("-"); return m; }
};

using TMenuItemDynArray = QList<TMenuItem>;

// The "method reference" an element calls after one of its commands succeeded
// (usually the asking view's refresh).
using TNotifyEvent = std::function<void()>;
