#pragma once

// Account-book addresses: "SRV:" + server[,port][|database] names a book on
// a database server (PostgreSQL here), "LITE:" + path a SQLite book file,
// "JET4:" + path an Access file (built, never opened). The program object
// builds and splits them, resolves the makers' ".varnel" server names through
// their name service and turns an address into the information log-in needs.

#include <functional>

#include <QString>

#include "interfaces/AppInterfaces.h"

struct IProgram;
struct IWebSVRConnection;

// Address kinds of FormatConnectionString.
inline constexpr int kJet4Address = 1;
inline constexpr int kServerAddress = 2;
inline constexpr int kLiteAddress = 3;

// "JET4:%0:s" (1), "SRV:%0:s" (2), "LITE:%0:s" (3) with the text in place of
// %0:s; an empty text for any other kind.
QString FormatConnectionString(const QString& text, int kind);

// The parts of a server text (the text after "SRV:"). With a "|" both take
// the database after the first "|" and split the part before it at its
// first "," into server and port. Without one the database is the default;
// ParseServerText keeps the whole text (commas too) as the server,
// ParseNamedServerText splits it at the first ",". Always true.
bool ParseServerText(const QString& text, const QString& defaultDatabase, QString& server, QString& port,
                     QString& database);
bool ParseNamedServerText(const QString& text, const QString& defaultDatabase, QString& server, QString& port,
                          QString& database);

// Whether a typed server text (the text after "SRV:") is an address at
// all, read the way opening reads it: a host name, an IPv4 address or a
// bracketed IPv6 address, optionally "," and a port 1-65535, optionally "|"
// and a database name of letters, digits, "_", ".", "$" and "-". Texts that
// would carry anything else into a connection text (";", "=", quotes,
// blanks, control characters) are no address.
bool IsServerTextValid(const QString& text);

// Asks the makers' name service on host (the [Update] Server setting) for
// the IP address of name: a synchronous POST of "Domain=<name>" to
// "http://<host>/Domain/QueryIP.asp", answered by an XML document whose first
// IP attribute holds the address. False without a reply, for a status
// outside 200-300, without the attribute, or when its value is not an IPv4
// or IPv6 address (the answer becomes a server name the program connects to).
bool ResolveServerName(IWebSVRConnection* web, const QString& host, const QString& name, QString& ip,
                       IProgressTaskCallback* progress);

// What opening an address needs from the program object.
struct TAccountBookOpener {
    QString DefaultDatabase;
    std::function<bool(const QString& name, QString& ip, IProgressTaskCallback* progress)> ResolveServerName;
    // Connects and reads the book's information; the address is handed on
    // for the information to keep. A "LITE:" book comes with an empty server
    // and port and its file path as the database.
    std::function<ComPtr<IAccountBookInfoElement>(const QString& address, const QString& server, const QString& port,
                                                  const QString& database, IProgressTaskCallback* progress)>
        ConnectAccountBookInfo;
};

// The information of the book at the address, or null: "LITE:" books open
// from their file, "SRV:" books from their server (a ".varnel" name first
// resolved inside a progress task "帐套"), anything else gives null.
ComPtr<IAccountBookInfoElement> OpenAccountBookInfo(const QString& address, IProgressTaskCallback* progress,
                                                    const TAccountBookOpener& opener);

// The information reports the account-book type of this product.
bool IsAccountBookSupported(IAccountBookInfoElement* info, const TGUID& accountBookType);

// Opens the address with a progress window of the program and reports the
// outcome in a message box under the application title: 0 when it is a book
// of this product, 1 otherwise.
int TestAccountBook(IProgram* program, const QString& address);
