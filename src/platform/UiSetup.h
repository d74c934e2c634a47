#pragma once

// The look every window of the program shares, set once at start-up by the
// program and by every GUI test program: the Fusion style, the Windows face
// names of the forms mapped to the installed families, Chinese as the
// default locale and Qt's own Chinese translation, so that no Qt dialog,
// calendar or button shows English.

#include <QFont>
#include <QStringList>

namespace plat {

// The Windows face names the forms use and that are mapped at start-up.
QStringList WindowsFaceNames();
// The installed families those names map to, best first (empty when none of
// the known CJK families is installed).
QStringList SubstituteFamilies();

// The installed families printed pages use, best first: CJK families whose
// text a PDF file holds exactly as printed (empty when none is installed).
QStringList PrintFamilies();
// A font as it goes onto a printed page (and so onto the preview, which
// shows the same page): the print families, when one is installed, and the
// glyphs the font maps the characters to, unchanged by shaping.
QFont PrintFont(const QFont& font);

// Applies all of the above to the running QApplication; a second call
// changes nothing. False when Qt's Chinese translation is not installed
// (package qt6-translations-l10n); the rest is applied anyway.
bool SetUpUserInterface();

}  // namespace plat
