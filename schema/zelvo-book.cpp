// zelvo-book: makes account books from the command line.
//   zelvo-book create LITE:<file> [--name <book name>]

#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

#include "platform/db/DbTypes.h"
#include "schema/BookSchema.h"

namespace {
int usage()
{
    std::fprintf(stderr, "usage: zelvo-book create LITE:<file> [--name <book name>]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2 || args[0] != QLatin1String("create")) return usage();
    zelvo::schema::BookOptions options;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--name") && i + 1 < args.size()) options.name = args[++i];
        else return usage();
    }
    try {
        zelvo::schema::CreateAccountBook(args[1], options);
    } catch (const Exception& e) {
        std::fprintf(stderr, "zelvo-book: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    std::printf("Created the account book %s\n", args[1].toLocal8Bit().constData());
    return 0;
}
