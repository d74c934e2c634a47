/*
 * Reads upgrade replies into a version record, stores a reply's Version element on disk and tests
 * whether such a file announces something newer. It also builds the two query addresses and
 * supplies the host, checksum and digest checks TUpdateManager applies to a download. The
 * functions share no state; failures come back as false, an empty string or no value. For a
 * download, ChecksumURL() gives the address, ParseChecksumFile() the published digest and
 * FileSha256() the actual one, both as raw bytes that compare directly.
 */
#include "app/UpgradeInfo.h"

#include <cctype>

#include <QCryptographicHash>
#include <QDomDocument>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <QUrl>

#include "interfaces/Program.h"
#include "app/WebSVRConnection.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "core/Variant.h"

namespace {

// XPath "//Name" from any node: the first element of that name in the whole
// document, in document order.
QDomElement firstElement(const QDomNode& node, const QString& name)
{
    const QDomDocument doc = node.isDocument() ? node.toDocument() : node.ownerDocument();
    // With no match, item(0) is a null node and the result a null element, so callers test
    // isNull().
    return doc.elementsByTagName(name).item(0).toElement();
}

// Turns the conversion's exception into false; out then keeps its value, as the assignment never
// happens.
bool readBoolean(const QString& text, bool& out)
{
    try {
        out = Variant(text).toBool();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace

bool ReadUpgradeXml(const QDomNode& reply, TVersionInformation& info)
{
    const QDomElement version = firstElement(reply, QStringLiteral("Version"));
    if (version.isNull() || !version.hasAttribute(QStringLiteral("ProgramIID"))) return false;

    // Filled into a copy: a reply with one unreadable value changes nothing.
    TVersionInformation r = info;
    const std::optional<TGUID> programIID = TGUID::fromString(version.attribute(QStringLiteral("ProgramIID")));
    if (!programIID) return false;
    r.ProgramIID = *programIID;
    // An absent attribute keeps the number info came with; a present but unreadable one refuses
    // the whole reply.
    if (version.hasAttribute(QStringLiteral("VersionNum"))) {
        // A plain decimal with '.' whatever the user's locale: "12,36" is no
        // number here, so a reply can never read as a different version.
        if (!TryStrToCurr(version.attribute(QStringLiteral("VersionNum")), r.VersionNum)) return false;
    }
    if (version.hasAttribute(QStringLiteral("VersionTxt"))) r.VersionTxt = version.attribute(QStringLiteral("VersionTxt"));
    // Reset before reading: r starts as a copy of info, so a reply without this attribute would
    // otherwise keep the GUID of an earlier one.
    r.AcBookVersionIID = TGUID();
    if (version.hasAttribute(QStringLiteral("AcBookVersionIID"))) {
        const std::optional<TGUID> book = TGUID::fromString(version.attribute(QStringLiteral("AcBookVersionIID")));
        if (!book) return false;
        r.AcBookVersionIID = *book;
    }
    if (version.hasAttribute(QStringLiteral("Mustupgrade")) &&
        !readBoolean(version.attribute(QStringLiteral("Mustupgrade")), r.Mustupgrade))
        return false;

    const QDomElement description = firstElement(reply, QStringLiteral("Description"));
    // A present but empty element does overwrite the field with empty text; only an absent one
    // leaves it alone.
    if (!description.isNull()) r.Description = description.text();
    r.Reserved.clear();
    const QDomElement download = firstElement(reply, QStringLiteral("DownloadUrl"));
    if (!download.isNull()) r.DownloadUrl = download.text();
    const QDomElement descHtml = firstElement(reply, QStringLiteral("DescHtmlUrl"));
    if (!descHtml.isNull()) r.DescHtmlUrl = descHtml.text();
    info = r;
    return true;
}

QString VersionElementXml(const QDomNode& reply)
{
    const QDomElement version = firstElement(reply, QStringLiteral("Version"));
    if (version.isNull()) return QString();
    QString text;
    QTextStream out(&text);
    // An indent of -1 adds no whitespace, so the element's text is kept without extra line breaks.
    version.save(out, -1);
    return text;
}

bool WriteUpgradeXml(const QString& path, const QString& versionXml)
{
    // Only well-formed XML goes in, so the file always loads.
    QDomDocument check;
    if (!check.setContent(versionXml) || check.documentElement().isNull()) return false;
    // Writes go to a temporary file that replaces the old one only in commit(). Returning before
    // that leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // The declaration names the encoding that toUtf8() produces below; VersionElementXml() returns
    // the element alone.
    file.write(QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    file.write(versionXml.toUtf8());
    // The writes above need no checks of their own: QSaveFile remembers a write error, and
    // commit() then returns false.
    return file.commit();
}

// Parses into a fresh record, so nothing from an earlier reply can count. The same version is not
// new: for a program at 12.36, a file with 12.36 gives false and one with 12.37 true.
bool UpgradeFileAnnouncesNewVersion(const QString& path, IProgram* program)
{
    if (!program) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QDomDocument doc;
    if (!doc.setContent(&file)) return false;
    TVersionInformation info;
    if (!program->ParseUpgradeXml(doc, info)) return false;
    // A file another program left behind never counts.
    return info.ProgramIID == program->GetProgramIID() && info.VersionNum > program->GetVersionNumber();
}

// The plain %s takes the server and %1:s to %4:s pick the other arguments by index from 0, so the
// list's order must match the placeholders.
QString UpgradeQueryURL(const QString& server, const TGUID& programIID, const QString& versionText,
                        int32_t computerHashCode, const QString& computerName)
{
    return Format(QStringLiteral("https://%s/Cust_QueryupgradeInfo2.asp?ProgramIID=%1:s&ProgramVersion=%2:s"
                                 "&ComputerHashCode=%3:s&ComputerCode=%4:s"),
                  {server, programIID.toString(), versionText, IntToStr(computerHashCode), UrlEncodeUtf8(computerName)});
}

// Same placeholder scheme as UpgradeQueryURL(), but to another page and without the computer name.
QString BackgroundUpgradeURL(const QString& server, const TGUID& programIID, const QString& versionText,
                             int32_t computerHashCode)
{
    return Format(QStringLiteral("https://%s/Back_QueryupgradeInfo.asp?ProgramIID=%1:s&ProgramVersion=%2:s"
                                 "&ComputerHashCode=%3:s"),
                  {server, programIID.toString(), versionText, IntToStr(computerHashCode)});
}

// --- the downloaded upgrade program ------------------------------------------------

bool IsOnUpgradeHost(const QString& url, const QString& server)
{
    // The upgrade program comes over https only: over http anybody on the
    // way could hand over a program and its checksum alike.
    return IsHttpsOnHost(url, server);
}

// A plain append to the address text: a path ending in "update.exe" then ends in
// "update.exe.sha256".
QString ChecksumURL(const QString& downloadUrl) { return downloadUrl + QStringLiteral(".sha256"); }

std::optional<QByteArray> ParseChecksumFile(const QByteArray& body)
{
    // Cuts at the first space, then tab, then newline, so a digest followed by two spaces and a
    // file name leaves just the digest. The last trim drops a carriage return left before a
    // newline. An empty body gives an empty field, which the length test refuses.
    const QByteArray field = body.trimmed().split(' ').value(0).split('\t').value(0).split('\n').value(0).trimmed();
    if (field.size() != 64) return std::nullopt;
    // fromHex() skips characters that are not hexadecimal instead of failing, so they must be
    // refused first. The cast is needed because isxdigit() is undefined for negative char values.
    for (char c : field) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    // 64 digits become 32 bytes, so upper and lower case in the file no longer matter.
    return QByteArray::fromHex(field);
}

std::optional<QByteArray> FileSha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the open file to its end and returns false on failure, so a partly read file yields no
    // digest. An empty file still has one.
    if (!hash.addData(&file)) return std::nullopt;
    return hash.result();
}
