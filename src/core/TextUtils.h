#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/Guid.h"

// The largest entry; 0 for an empty array.
int MaxOfIntegers(const QList<int>& values);
// The entries that are neither empty nor blank, unchanged and in order,
// joined with CR LF.
QString JoinNonEmptyLines(const QStringList& lines);
// A 32-bit hash of the text's UTF-8 bytes: per byte b, h := h × 25 + b, then
// h := h xor ((b × 13) shl 20), with wrap-around. Elements keep it to tell
// whether content changed since it was loaded.
int HashText(const QString& text);
// One entry per line, each read as an integer. At the first line that is no
// integer the result is False and that entry and the later ones stay 0.
// True for an empty text (no entries).
bool LinesToIntegers(const QString& text, QList<int>& values);

// True and the GUID when the whole text is a GUID in braces.
bool TryStringToGUID(const QString& text, TGUID& id);
TGUID NewGUID();
bool IsNullGUID(const TGUID& id);
