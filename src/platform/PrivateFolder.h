#pragma once

// The program's data folder holds the user's own account book (the users'
// password protection and all business data), its copies and the options:
// it is made readable by its owner alone.

#include <QString>

namespace plat {

// Makes the folder (and those above it) where it is missing and gives it
// the mode 0700, also where an earlier build left it open; false when either
// fails.
bool MakePrivateFolder(const QString& path);

}  // namespace plat
