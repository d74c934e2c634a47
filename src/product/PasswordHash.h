#pragma once

// The salted slow hash kept beside a user's password digest. The digest the
// book's format has covers only part of a password of wide characters, so
// the log-in trusts this hash wherever an account has one.

#include <QString>

// The stored text of a new hash of the whole password (a fresh salt each
// time); throws Exception when the hash cannot be made.
QString HashPassword(const QString& plain);
// True when the stored hash text is one of `plain`; false for any other
// password and for a text that is no such hash.
bool VerifyPasswordHash(const QString& stored, const QString& plain);
