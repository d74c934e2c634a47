// zelvo-book: makes account books from the command line.
//   zelvo-book create LITE:<file> [--name <book name>]
//   zelvo-book create "SRV:server[,port]|database" [--name <book name>] [--user <login>]
// The server login's password comes from the environment variable
// ZELVO_DB_PASSWORD or from libpq's password file, never from the command
// line (which every user of the machine can read); the login name may come
// from ZELVO_DB_USER as well.

#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

#include "db/DbTypes.h"
#include "db/PostgresEngine.h"
#include "schema/BookSchema.h"

namespace {
int usage()
{
    std::fprintf(stderr,
                 "usage: zelvo-book create LITE:<file> [--name <book name>]\n"
                 "       zelvo-book create \"SRV:server[,port]|database\" [--name <book name>] [--user <login>]\n"
                 "       (the login's password: ZELVO_DB_PASSWORD or the libpq password file)\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2 || args[0] != QLatin1String("create")) return usage();
    zelvo::schema::BookOptions options;
    plat::db::ServerDefaults login;
    login.user = qEnvironmentVariable("ZELVO_DB_USER");
    login.password = qEnvironmentVariable("ZELVO_DB_PASSWORD");
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--name") && i + 1 < args.size()) options.name = args[++i];
        else if (args[i] == QLatin1String("--user") && i + 1 < args.size()) login.user = args[++i];
        else return usage();
    }
    plat::db::setServerDefaults(login);
    try {
        zelvo::schema::CreateAccountBook(args[1], options);
    } catch (const Exception& e) {
        std::fprintf(stderr, "zelvo-book: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    std::printf("Created the account book %s\n", args[1].toLocal8Bit().constData());
    return 0;
}
