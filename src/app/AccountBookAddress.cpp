/*
 * Splits account-book address texts into server, port and database, checks them, and opens the
 * book behind them through callbacks the caller supplies. OpenAccountBookInfo picks the way by the
 * marker in the address: a file path goes straight to the connect callback, a server text is split
 * first, and one holding ".varnel" also has its server resolved to an IP. IsServerTextValid runs
 * the same two parsers under the same ".varnel" test, so the two must change together.
 * TestAccountBook reaches opening through the program object and shows the outcome.
 */
#include "app/AccountBookAddress.h"

#include <arpa/inet.h>

#include <QApplication>
#include <QDomDocument>
#include <QRegularExpression>

#include "interfaces/Program.h"
#include "app/WebSVRConnection.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "platform/MsgBox.h"
#include "platform/AppTitle.h"

QString FormatConnectionString(const QString& text, int kind)
{
    switch (kind) {
    case kJet4Address: return Format(QStringLiteral("JET4:%0:s"), {text});
    case kServerAddress: return Format(QStringLiteral("SRV:%0:s"), {text});
    case kLiteAddress: return Format(QStringLiteral("LITE:%0:s"), {text});
    default: return QString();
    }
}

namespace {
// server is written before port is cut from text, so neither output may be the string passed as
// text. Only the first comma counts: "db1,5433,7" gives "db1" and "5433,7".
void splitAtComma(const QString& text, QString& server, QString& port)
{
    const qsizetype comma = text.indexOf(',');
    server = comma < 0 ? text : text.left(comma);
    port = comma < 0 ? QString() : text.mid(comma + 1);
}

bool parse(const QString& text, const QString& defaultDatabase, bool named, QString& server, QString& port,
           QString& database)
{
    // A bar settles the database even when nothing follows it: "db1|" gives an empty name, not the
    // default, and "db1|a|b" gives "a|b". named matters only without a bar.
    const qsizetype bar = text.indexOf('|');
    if (bar >= 0) {
        database = text.mid(bar + 1);
        splitAtComma(text.left(bar), server, port);
        return true;
    }
    database = defaultDatabase;
    if (named) {
        splitAtComma(text, server, port);
    } else {
        server = text;
        port.clear();
    }
    return true;
}

bool isIPAddress(const QString& text)
{
    // Characters outside Latin-1 turn into "?", which neither address form accepts. The buffer has
    // the 16 bytes IPv6 needs; its content is dropped, as only the parse result counts.
    const QByteArray bytes = text.toLatin1();
    unsigned char buffer[16];
    return inet_pton(AF_INET, bytes.constData(), buffer) == 1 || inet_pton(AF_INET6, bytes.constData(), buffer) == 1;
}

// The first attribute named IP in document order ("//@IP").
QString firstIPAttribute(const QDomElement& element, bool& found)
{
    // found is kept apart from the value because an attribute may be present and empty. Testing
    // the element before its children is what gives document order.
    if (element.hasAttribute(QStringLiteral("IP"))) {
        found = true;
        return element.attribute(QStringLiteral("IP"));
    }
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString value = firstIPAttribute(child, found);
        if (found) return value;
    }
    return QString();
}
}  // namespace

bool ParseServerText(const QString& text, const QString& defaultDatabase, QString& server, QString& port,
                     QString& database)
{
    return parse(text, defaultDatabase, false, server, port, database);
}

bool ParseNamedServerText(const QString& text, const QString& defaultDatabase, QString& server, QString& port,
                          QString& database)
{
    return parse(text, defaultDatabase, true, server, port, database);
}

bool ResolveServerName(IWebSVRConnection* web, const QString& host, const QString& name, QString& ip,
                       IProgressTaskCallback* progress)
{
    if (!web || host.isEmpty()) return false;
    const QString url = Format(QStringLiteral("http://%0:s/Domain/QueryIP.asp"), {host});
    // The name is form data: encoded, so that it cannot add fields of its own.
    const QString body = Format(QStringLiteral("Domain=%s"), {UrlEncodeUtf8(name)});
    ComPtr<IXMLHTTPRequest> request = web->PostSyncRequest(url, body, progress);
    if (!IsUsableReply(request.get())) return false;
    bool found = false;
    const QString value = firstIPAttribute(request->GetResponseXML().documentElement(), found);
    // ip is written only after this check, so on each false return the caller's value is
    // unchanged.
    if (!found || !isIPAddress(value)) return false;
    ip = value;
    return true;
}

bool IsServerTextValid(const QString& text)
{
    // The brackets admit hex digits, colons and dots without proving a real IPv6 address. A plain
    // name must start and end with a letter or digit: "db-1.lan" passes, "db-" does not.
    static const QRegularExpression host(
        QStringLiteral("^(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9](?:[A-Za-z0-9._-]*[A-Za-z0-9])?)$"));
    static const QRegularExpression port(QStringLiteral("^[0-9]{1,5}$"));
    static const QRegularExpression database(QStringLiteral("^[\\p{L}\\p{N}_.$-]{1,128}$"));
    // "server,|db": a comma promises a port.
    if (text.section(QLatin1Char('|'), 0, 0).endsWith(QLatin1Char(','))) return false;
    QString server, portText, name;
    // The placeholder database only stands for "none typed".
    const QString none = QStringLiteral("_");
    if (text.contains(QStringLiteral(".varnel"))) ParseNamedServerText(text, none, server, portText, name);
    else ParseServerText(text, none, server, portText, name);
    // Without "|" the server part may still hold "host,port".
    if (portText.isEmpty() && server.contains(QLatin1Char(','))) {
        portText = server.section(QLatin1Char(','), 1);
        server = server.section(QLatin1Char(','), 0, 0);
    }
    if (!host.match(server).hasMatch()) return false;
    if (!portText.isEmpty()) {
        if (!port.match(portText).hasMatch()) return false;
        // The pattern allows five digits at most, so the number cannot overflow: 99999 is the
        // largest that gets here, and the range test refuses it.
        const int number = portText.toInt();
        if (number < 1 || number > 65535) return false;
    }
    return database.match(name).hasMatch();
}

ComPtr<IAccountBookInfoElement> OpenAccountBookInfo(const QString& address, IProgressTaskCallback* progress,
                                                    const TAccountBookOpener& opener)
{
    if (!opener.ConnectAccountBookInfo) return nullptr;
    static const QString lite = QStringLiteral("LITE:");
    if (address.startsWith(lite)) {
        const QString path = address.mid(lite.size());
        if (path.isEmpty()) return nullptr;
        return opener.ConnectAccountBookInfo(address, QString(), QString(), path, progress);
    }
    // Unlike "LITE:", this marker may stand anywhere; what precedes it is left out of the split,
    // yet the callback still receives the whole address.
    const qsizetype at = address.indexOf(QStringLiteral("SRV:"));
    if (at < 0) return nullptr;
    const QString serverText = address.mid(at + 4);
    QString server, port, database;
    if (!serverText.contains(QStringLiteral(".varnel"))) {
        ParseServerText(serverText, opener.DefaultDatabase, server, port, database);
        return opener.ConnectAccountBookInfo(address, server, port, database, progress);
    }
    ParseNamedServerText(serverText, opener.DefaultDatabase, server, port, database);
    // The task begun here must end on both ways out, so the catch block ends it before passing the
    // exception on.
    if (progress) progress->BeginTask(QStringLiteral("帐套"));
    ComPtr<IAccountBookInfoElement> info;
    QString ip;
    try {
        // Without a resolver, or when it fails, info stays null: there is no fallback to
        // connecting by the unresolved name.
        if (opener.ResolveServerName && opener.ResolveServerName(server, ip, progress))
            info = opener.ConnectAccountBookInfo(address, ip, port, database, progress);
    } catch (...) {
        if (progress) progress->EndTask();
        throw;
    }
    if (progress) progress->EndTask();
    return info;
}

bool IsAccountBookSupported(IAccountBookInfoElement* info, const TGUID& accountBookType)
{
    return info && info->GetBookTypeIID() == accountBookType;
}

int TestAccountBook(IProgram* program, const QString& address)
{
    ComPtr<IProgressTaskCallback> progress = program->CreateProgressCallback();
    ComPtr<IAccountBookInfoElement> info = program->OpenAccountBookInfo(address, progress.get());
    const QString title = plat::AppTitle();
    if (!info) {
        program->MessageBox(Format(QStringLiteral("帐套测试错误\r\n%s"), {address}), title, MB_ICONWARNING);
        return 1;
    }
    // Read only after the null test above, and shared by both messages below.
    const QList<Variant> facts{info->GetBookName(), info->GetBookVersion(), info->GetBookDescription()};
    if (program->IsAccountBookSupported(info.get())) {
        program->MessageBox(Format(QStringLiteral("%0:s\r\n版本%1:s\r\n%2:s\r\n帐套测试正确"), facts), title,
                            MB_ICONINFORMATION);
        return 0;
    }
    program->MessageBox(Format(QStringLiteral("%0:s\r\n版本%1:s\r\n%2:s\r\n帐套不能被该程序解析,"), facts), title,
                        MB_ICONWARNING);
    return 1;
}
