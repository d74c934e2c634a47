#pragma once

// Secrets the program must send again later (a gateway's password) are kept
// sealed: the stored text is the secret encrypted with a key of this
// machine user's own, which lives in a file only that user may read, apart
// from the settings that hold the sealed text.

#include <QString>

// The sealed text of plain under the key in keyFolder (made there, readable
// by the owner only, when there is none yet); throws Exception when no key
// can be read or made.
QString SealSecret(const QString& plain, const QString& keyFolder);
// The secret back; false for a text that is not sealed by this key (another
// machine's, damaged, or no key at all).
bool OpenSecret(const QString& sealed, const QString& keyFolder, QString& plain);
