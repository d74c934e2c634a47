#pragma once

// Upgrade information: the makers' upgrade replies and "upgrade.xml", the
// two query addresses, and the checks a downloaded upgrade program must pass
// before it may run (it comes from the configured upgrade host, and its
// SHA-256 equals the checksum published beside it).

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

#include "interfaces/AppInterfaces.h"

class QDomNode;
struct IProgram;

// The file in the data folder that keeps the last background reply.
inline constexpr const char* kUpgradeFileName = "upgrade.xml";

// Fills info from a reply: the attributes of the first `Version` element of
// the node's document and the texts of its first `Description`, `DescHtmlUrl`
// and `DownloadUrl` elements, wherever they are. An absent node leaves its
// field as it was, except AcBookVersionIID, which becomes the null GUID; the
// unnamed text field is emptied. True exactly when Version has a ProgramIID.
// A value that is present but does not read (a GUID not in the braced form,
// a version number that is no plain C-locale decimal, a Boolean other than
// true/false or a number) refuses the whole reply: false, info untouched.
bool ReadUpgradeXml(const QDomNode& reply, TVersionInformation& info);

// The XML text of the reply's first `Version` element with its attributes and
// children (what "upgrade.xml" and the account book keep); empty when the
// reply has none.
QString VersionElementXml(const QDomNode& reply);

// Replaces the file with the Version XML as UTF-8, atomically: a reader sees
// the old file or the new one, never half of one. False (and the old file
// untouched) when the text is no XML or the file cannot be written.
bool WriteUpgradeXml(const QString& path, const QString& versionXml);

// True when the file loads as XML, the program's ParseUpgradeXml accepts it,
// its ProgramIID is the program's and its VersionNum is greater than the
// program's version number. A missing or unreadable file is false.
bool UpgradeFileAnnouncesNewVersion(const QString& path, IProgram* program);

// The customer query (the upgrade wizard) and the background query (the idle
// upgrade check), both over https. server is the [Update] Server setting (a host, optionally
// with ":port"); the computer name goes percent-encoded over its UTF-8 bytes.
QString UpgradeQueryURL(const QString& server, const TGUID& programIID, const QString& versionText,
                        int32_t computerHashCode, const QString& computerName);
QString BackgroundUpgradeURL(const QString& server, const TGUID& programIID, const QString& versionText,
                             int32_t computerHashCode);

// --- the downloaded upgrade program ------------------------------------------

// True when url is an https address on the configured upgrade host: the
// same host name, and the same port when the setting names one (else 443).
bool IsOnUpgradeHost(const QString& url, const QString& server);

// Where the checksum of a download is published: the download address
// followed by ".sha256".
QString ChecksumURL(const QString& downloadUrl);

// The digest a checksum file publishes: its first field, 64 hexadecimal
// digits in either case, as "sha256sum" writes it ("<hex>  <file name>", a
// bare digest does as well). Nothing when the body holds no such field.
std::optional<QByteArray> ParseChecksumFile(const QByteArray& body);

// The SHA-256 of a file's bytes; nothing when it cannot be read.
std::optional<QByteArray> FileSha256(const QString& path);
