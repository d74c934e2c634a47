// zelvo-book-image: writes the empty SQLite account book (the schema
// applied, no rows) that the program carries and copies for every new file
// book. Run by the build.
//   zelvo-book-image <file>

#include <cstdio>

#include <QCoreApplication>

#include "core/Errors.h"
#include "schema/BookSchema.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: zelvo-book-image <file>\n");
        return 2;
    }
    try {
        zelvo::schema::WriteSqliteBookImage(args[0]);
    } catch (const Exception& e) {
        std::fprintf(stderr, "zelvo-book-image: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
