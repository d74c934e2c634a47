#pragma once

// The application's title and what the window system adds to every window's
// title. The title ("book-product" while a book is open) captions message
// boxes and balloons. Qt adds its display name to each window's title; that
// is the book alone, so that a dialog's title reads "kind — book" and still
// shows its kind in a small dialog.

#include <QString>

namespace plat {

// The title last set; before that, Qt's display name.
QString AppTitle();
// Sets the title, and the display name the windows' titles end with.
void SetAppTitle(const QString& title, const QString& windowSuffix);

}  // namespace plat
