#pragma once

// The program's own link scheme, "zizorur:", as notice windows hand links
// to the program object: "zizorur:update" opens the upgrade wizard, any other
// text after the scheme is an element path in the open account book.

#include <QString>

struct TProgramLink {
    enum Kind {
        None,     // not a program link: ignored
        Upgrade,  // the word after the scheme is "update" (any case)
        Path,     // the rest is an object path to resolve
    };
    Kind kind = None;
    QString path;  // the text after the scheme, for Path
};

// The scheme must be in lower case at the first character ("ZIZORUR:" is no
// program link); the word after it compares without case.
TProgramLink ParseProgramLink(const QString& link);
