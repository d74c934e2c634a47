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

// Begins checking the empty password against the stored hash text on a
// thread of its own, while the program goes on (the offered account's
// empty password, while the log-in dialog shows).
// The next VerifyPasswordHash of that text and the empty password takes
// that check's answer instead of checking again: the check itself is the
// same. Does nothing for a text that is no such hash.
void VerifyEmptyPasswordAhead(const QString& stored);
// Begins making a hash of the empty password on a thread of its own (for
// an account whose first log-in stores one, the built-in account of a new
// book): the next HashPassword of
// the empty password takes it, salted afresh as any.
void HashEmptyPasswordAhead();
