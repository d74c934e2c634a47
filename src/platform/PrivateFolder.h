#pragma once

// The program's data folder holds the user's own account book (the users'
// password protection and all business data), its copies and the options;
// the user's settings folder holds what the user chose and typed. Both are
// made readable by their owner alone, and so is every folder the program
// makes on the way to them: the umask of whoever started the program has no
// say, as a umask of 000 would leave them open to every local account.

#include <QFileDevice>
#include <QString>

namespace plat {

// The mode of a folder (and a file) that is the user's alone.
inline constexpr QFileDevice::Permissions kPrivateFolderMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
inline constexpr QFileDevice::Permissions kPrivateFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The mode of a folder (and a file) every local account reads but only its
// owner writes: the machine's settings.
inline constexpr QFileDevice::Permissions kSharedFolderMode =
    kPrivateFolderMode | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
inline constexpr QFileDevice::Permissions kSharedFileMode =
    kPrivateFileMode | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// Makes the folders of `path` that are missing, each with exactly `mode`;
// folders that are there already keep theirs. False when one cannot be made.
bool MakeFolders(const QString& path, QFileDevice::Permissions mode = kPrivateFolderMode);

// Makes the folder (and those above it) where it is missing as
// MakeFolders does and gives the folder itself the mode 0700, also
// where an earlier build left it open; false when either fails.
bool MakePrivateFolder(const QString& path);

}  // namespace plat
