/*
 * Tests the handling of program upgrades: reading a reply, keeping it in upgrade.xml, comparing
 * versions, building the query addresses and checking a download. Reply XML is read into a
 * TVersionInformation that is filled beforehand, which shows both what a reply changes and what it
 * leaves alone. The file tests write upgrade.xml into a folder and read it back directly or
 * through the program's HasNewVersion. Most tests run a table of cases through one function. The
 * version table also changes the default locale, which is shared by the whole process, and puts it
 * back.
 */
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "UpgradeTestSupport.h"
#include "app/UpgradeInfo.h"

namespace UpgradeInfoTestFile {

using upgradetest::NewUpgradeProgram;
using upgradetest::TUpgradeTestProgam;

namespace {

const QString kProgramIID = QStringLiteral("{5E1D3C27-9A41-4F0B-8C6E-2D7F90B1A3C4}");  // TestProgConst's
// Written in capitals here and in small letters in the reply below, so a match shows that letter
// case does not count.
const TGUID kBookIID = TGUID::literal("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}");

QDomDocument xml(const QString& text)
{
    // Whether parsing worked is not passed on, so malformed text still reaches the code under
    // test, as whatever document Qt makes of it.
    QDomDocument doc;
    doc.setContent(text);
    return doc;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened and an empty file look the same to the caller.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A short write counts as a failure. The file is closed on return, so its content can be read
    // right after the call.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A record whose fields all differ from what the replies say, so that a test
// sees which fields a reply changed.
TVersionInformation prefilled()
{
    TVersionInformation info;
    info.ProgramIID = TGUID::literal("{11111111-2222-3333-4444-555555555555}");
    info.VersionNum = Currency::fromDouble(1.5);
    info.VersionTxt = QStringLiteral("old");
    // This ID and Mustupgrade hold what the full reply sends as well. A change to them shows in
    // the table further down, where a missing ID becomes null and "0" or "FALSE" clears the flag.
    info.AcBookVersionIID = kBookIID;
    info.Mustupgrade = true;
    info.Description = QStringLiteral("old description");
    info.Reserved = QStringLiteral("left over");
    info.DownloadUrl = QStringLiteral("old download");
    info.DescHtmlUrl = QStringLiteral("old page");
    return info;
}

}  // namespace

TEST(UpgradeReply, ReadsTheVersionAttributesAndElementsWhereverTheyAre)
{
    // Version and DownloadUrl lie one level deeper than the other elements, so finding them shows
    // that depth does not matter. There are two Description elements, and the first one counts.
    const QDomDocument doc = xml(QStringLiteral(
        "<Reply><Body><Version ProgramIID=\"%1\" VersionNum=\"12.36\" VersionTxt=\"12.36 春季版\" Mustupgrade=\"true\" "
        "AcBookVersionIID=\"{0a1b2c3d-4e5f-4061-8293-a4b5c6d7e8f9}\"/></Body>"
        "<Description>第一行\n第二行</Description><More><DownloadUrl>http://up.example/u.exe</DownloadUrl></More>"
        "<DescHtmlUrl>http://up.example/news.htm</DescHtmlUrl><Description>second one is not read</Description>"
        "</Reply>").arg(kProgramIID));
    TVersionInformation info = prefilled();
    ASSERT_TRUE(ReadUpgradeXml(doc, info));
    EXPECT_EQ(info.ProgramIID.toString(), kProgramIID);
    EXPECT_EQ(info.VersionNum, Currency::fromDouble(12.36));
    EXPECT_EQ(info.VersionTxt, QStringLiteral("12.36 春季版"));
    EXPECT_EQ(info.AcBookVersionIID, kBookIID);
    EXPECT_TRUE(info.Mustupgrade);
    EXPECT_EQ(info.Description, QStringLiteral("第一行\n第二行"));
    // The reply does not mention this field; an accepted reply empties it all the same.
    EXPECT_TRUE(info.Reserved.isEmpty());
    EXPECT_EQ(info.DownloadUrl, QStringLiteral("http://up.example/u.exe"));
    EXPECT_EQ(info.DescHtmlUrl, QStringLiteral("http://up.example/news.htm"));

    // Any node of the document will do: "//Version" searches the whole of it.
    TVersionInformation fromElement = prefilled();
    // The node passed in is the second Description, which has no Version below it, so the search
    // has to start from the document.
    ASSERT_TRUE(ReadUpgradeXml(doc.documentElement().lastChild(), fromElement));
    EXPECT_EQ(fromElement.VersionNum, Currency::fromDouble(12.36));
}

TEST(UpgradeReply, TableOfPartialMalformedAndHostileReplies)
{
    struct Case {
        const char* name;
        QString xml;
        bool accepted;
        std::function<void(const TVersionInformation&)> check;
    };
    const TVersionInformation before = prefilled();
    // Reserved is among the compared fields because an accepted reply empties it: "left over"
    // still being there shows that a refused reply did not get that far.
    const auto untouched = [before](const TVersionInformation& i) {
        EXPECT_EQ(i.ProgramIID, before.ProgramIID);
        EXPECT_EQ(i.VersionNum, before.VersionNum);
        EXPECT_EQ(i.VersionTxt, before.VersionTxt);
        EXPECT_EQ(i.Reserved, before.Reserved);
        EXPECT_EQ(i.DownloadUrl, before.DownloadUrl);
    };
    // An unfinished tag: each case that uses it adds its own attributes and the closing "/>".
    const QString v = QStringLiteral("<Version ProgramIID=\"%1\" ").arg(kProgramIID);
    // One unreadable attribute refuses the whole reply, while a missing one is mostly harmless:
    // the version number, its text and the flag then keep their old values. Without a readable,
    // braced ProgramIID nothing is accepted.
    const Case cases[] = {
        {"only the ProgramIID: every other field stays, the book version becomes null", v + "/>", true,
         [before](const TVersionInformation& i) {
             EXPECT_EQ(i.VersionNum, before.VersionNum);
             EXPECT_EQ(i.VersionTxt, before.VersionTxt);
             // Unlike the other missing attributes, this one does not keep the old value: no book
             // version in the reply means none in the record.
             EXPECT_TRUE(i.AcBookVersionIID.isNull());
             EXPECT_TRUE(i.Mustupgrade);
             EXPECT_EQ(i.Description, before.Description);
             EXPECT_EQ(i.DownloadUrl, before.DownloadUrl);
             EXPECT_EQ(i.DescHtmlUrl, before.DescHtmlUrl);
             EXPECT_TRUE(i.Reserved.isEmpty());
         }},
        {"no ProgramIID", "<Version VersionNum=\"99\" VersionTxt=\"99\"/>", false, untouched},
        {"no Version at all", "<Reply><DownloadUrl>x</DownloadUrl></Reply>", false, untouched},
        {"not XML", "Version ProgramIID=", false, untouched},
        {"unbraced ProgramIID", "<Version ProgramIID=\"5E1D3C27-9A41-4F0B-8C6E-2D7F90B1A3C4\"/>", false, untouched},
        {"ProgramIID with a quote", "<Version ProgramIID=\"{5E1D3C27-9A41-4F0B-8C6E-2D7F90B1A3C4}'\"/>", false,
         untouched},
        {"decimal comma", v + "VersionNum=\"12,36\"/>", false, untouched},
        {"version with letters", v + "VersionNum=\"12.36beta\"/>", false, untouched},
        {"version beyond the money range", v + "VersionNum=\"1e300\"/>", false, untouched},
        {"blanks around the version", v + "VersionNum=\" 12.5 \"/>", true,
         [](const TVersionInformation& i) { EXPECT_EQ(i.VersionNum, Currency::fromDouble(12.5)); }},
        {"malformed book version", v + "AcBookVersionIID=\"{nonsense}\"/>", false, untouched},
        {"Boolean as a number", v + "Mustupgrade=\"0\"/>", true,
         [](const TVersionInformation& i) { EXPECT_FALSE(i.Mustupgrade); }},
        {"Boolean in capitals", v + "Mustupgrade=\"FALSE\"/>", true,
         [](const TVersionInformation& i) { EXPECT_FALSE(i.Mustupgrade); }},
        {"Boolean that is none", v + "Mustupgrade=\"maybe\"/>", false, untouched},
        {"hostile texts arrive as they are",
         v + "VersionTxt=\"&lt;script&gt;alert('x')&lt;/script&gt; &quot;;--\"/>"
             "<Description><![CDATA[<b>bold</b> & 'quotes'\r\n%s%d]]></Description>"
             "<DownloadUrl>file:///etc/passwd</DownloadUrl></Reply>",
         true,
         [](const TVersionInformation& i) {
             // The XML entities are resolved once, so "&lt;" arrives as "<" and "&quot;" as a
             // quote mark; nothing else in the text is altered.
             EXPECT_EQ(i.VersionTxt, QStringLiteral("<script>alert('x')</script> \";--"));
             // XML turns a carriage return with line feed into a single line feed, also inside
             // CDATA. The percent signs are ordinary characters and are not taken as format marks.
             EXPECT_EQ(i.Description, QStringLiteral("<b>bold</b> & 'quotes'\n%s%d"));
             // Read as text; whether it may be downloaded is decided later.
             EXPECT_EQ(i.DownloadUrl, QStringLiteral("file:///etc/passwd"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = c.xml;
        if (text.endsWith(QLatin1String("</Reply>"))) text.prepend(QStringLiteral("<Reply>"));
        // A fresh copy for each case, so that fields set by an accepted reply do not carry over
        // into the next one.
        TVersionInformation info = before;
        EXPECT_EQ(ReadUpgradeXml(xml(text), info), c.accepted);
        c.check(info);
    }
}

TEST(UpgradeReply, VersionElementIsKeptWithItsAttributesAndChildren)
{
    const QDomDocument reply = xml(QStringLiteral(
        "<Reply><Status>ok</Status><Version ProgramIID=\"%1\" VersionNum=\"13\"><DownloadUrl>u</DownloadUrl>"
        "</Version></Reply>").arg(kProgramIID));
    const QString kept = VersionElementXml(reply);
    // Parsed again instead of compared as text, so the order of attributes and the layout of the
    // output do not matter.
    const QDomDocument back = xml(kept);
    EXPECT_EQ(back.documentElement().tagName(), QStringLiteral("Version"));
    EXPECT_EQ(back.documentElement().attribute(QStringLiteral("VersionNum")), QStringLiteral("13"));
    EXPECT_EQ(back.documentElement().firstChildElement(QStringLiteral("DownloadUrl")).text(), QStringLiteral("u"));
    // Siblings of the Version element are left out; its own child was kept.
    EXPECT_FALSE(kept.contains(QStringLiteral("Status")));
    // Without a Version element the result is empty text.
    EXPECT_TRUE(VersionElementXml(xml(QStringLiteral("<Reply/>"))).isEmpty());
}

TEST(UpgradeFile, IsReplacedAtomicallyAndOnlyByWellFormedXml)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("upgrade.xml"));
    const QString first = QStringLiteral("<Version ProgramIID=\"%1\" VersionTxt=\"版本 1\"/>").arg(kProgramIID);
    ASSERT_TRUE(WriteUpgradeXml(path, first));
    QByteArray bytes = readFile(path);
    // The text passed in has no XML declaration, so it is the writer that adds one.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(bytes.contains(QStringLiteral("版本 1").toUtf8()));  // UTF-8

    ASSERT_TRUE(WriteUpgradeXml(path, QStringLiteral("<Version ProgramIID=\"%1\" VersionTxt=\"2\"/>").arg(kProgramIID)));
    EXPECT_TRUE(readFile(path).contains("VersionTxt=\"2\""));
    // Kept as the state that the refused writes below must not change.
    const QByteArray second = readFile(path);

    // Refused: the file stays as it was, and no stray temporary file remains.
    EXPECT_FALSE(WriteUpgradeXml(path, QStringLiteral("<Version ProgramIID=")));
    EXPECT_FALSE(WriteUpgradeXml(path, QString()));
    EXPECT_EQ(readFile(path), second);
    // A missing folder is not created; the write fails.
    EXPECT_FALSE(WriteUpgradeXml(dir.filePath(QStringLiteral("missing/upgrade.xml")), first));
    EXPECT_FALSE(WriteUpgradeXml(dir.path(), first));  // a folder in the way
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("upgrade.xml")});
}

TEST(UpgradeFile, HasNewVersionTable)
{
    ComPtr<TUpgradeTestProgam> program = NewUpgradeProgram();
    const QString path = program->GetDataDir() + QStringLiteral("/upgrade.xml");
    // Differs from the program's own ID in the first group alone.
    const QString other = QStringLiteral("{AAAAAAAA-9A41-4F0B-8C6E-2D7F90B1A3C4}");
    struct Case {
        const char* name;
        QByteArray content;  // empty: no file
        bool expected;
    };
    // Takes the number as text, so that a case can also hold one that is not readable, such as
    // "12,99".
    auto version = [](const QString& iid, const char* number) {
        return QStringLiteral("<Version ProgramIID=\"%1\" VersionNum=\"%2\"/>").arg(iid, QLatin1String(number)).toUtf8();
    };
    // The installed version is 12.35. Versions are compared as numbers: 12.3500 is equal, 12.3501
    // is newer by one ten-thousandth, and 100 is newer although as text it would sort before
    // 12.35. A higher number does not help if the ID belongs to another program.
    const Case cases[] = {
        {"newer", version(kProgramIID, "12.36"), true},
        {"much newer", version(kProgramIID, "100"), true},
        {"newer by the last decimal", version(kProgramIID, "12.3501"), true},
        {"equal", version(kProgramIID, "12.35"), false},
        {"equal, written longer", version(kProgramIID, "12.3500"), false},
        {"older", version(kProgramIID, "12.3"), false},
        {"another program's, newer", version(other, "99"), false},
        {"lower-case IID of this program", version(kProgramIID.toLower(), "13"), true},
        {"decimal comma", version(kProgramIID, "12,99"), false},
        {"no version number", QStringLiteral("<Version ProgramIID=\"%1\"/>").arg(kProgramIID).toUtf8(), false},
        {"not XML", "<Version ProgramIID=", false},
        {"no file", QByteArray(), false},
    };
    // A German user locale must change nothing: "12.36" is read with a point.
    const QLocale before;
    // German writes decimals with a comma, so reading by the default locale would misread "12.36"
    // and could accept "12,99".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before wrote; for a case without content the file then stays
        // absent.
        QFile::remove(path);
        if (!c.content.isEmpty()) {
            ASSERT_TRUE(writeFile(path, c.content));
        }
        // One program object serves all cases, so HasNewVersion has to look at the file on each
        // call and may not keep an earlier answer.
        EXPECT_EQ(program->HasNewVersion(), c.expected);
    }
    QLocale::setDefault(before);

    // What the background check writes is what HasNewVersion reads.
    ASSERT_TRUE(WriteUpgradeXml(path, QString::fromUtf8(version(kProgramIID, "12.40"))));
    EXPECT_TRUE(program->HasNewVersion());
}

TEST(UpgradeQuery, AddressesCarryTheProgramAndTheMachine)
{
    const TGUID iid = TGUID::fromString(kProgramIID).value();
    // The computer name is encoded as UTF-8 percent codes, the blank as %20 and the ampersand as
    // %26, since a bare ampersand would start a new parameter. In the expected text arg replaces
    // %1 alone, the lowest place marker; codes such as %20 and %26 look like higher markers and
    // stay as they are.
    EXPECT_EQ(UpgradeQueryURL(QStringLiteral("up.example:8080"), iid, QStringLiteral("12.35"), -123,
                              QStringLiteral("机器 A&B")),
              QStringLiteral("https://up.example:8080/Cust_QueryupgradeInfo2.asp?ProgramIID=%1&ProgramVersion=12.35"
                             "&ComputerHashCode=-123&ComputerCode=%E6%9C%BA%E5%99%A8%20A%26B")
                  .arg(kProgramIID));
    // The background query sends the hash code but not the computer name.
    EXPECT_EQ(BackgroundUpgradeURL(QStringLiteral("up.example"), iid, QStringLiteral("12.35"), 42),
              QStringLiteral("https://up.example/Back_QueryupgradeInfo.asp?ProgramIID=%1&ProgramVersion=12.35"
                             "&ComputerHashCode=42")
                  .arg(kProgramIID));

    // The program fills them from the [Update] Server setting and the computer.
    ComPtr<TUpgradeTestProgam> program = NewUpgradeProgram();
    program->GetOption()->SetUpdateServer(QStringLiteral("127.0.0.1:9"));
    ComPtr<IComputer> computer = program->GetComputer();
    // The real computer's values differ between machines, so the expected address is built with
    // the function checked above. What is tested here is that the program passes the right server,
    // ID, version and computer data.
    EXPECT_EQ(program->GetUpgradeQueryURL(), UpgradeQueryURL(QStringLiteral("127.0.0.1:9"), iid, QStringLiteral("12.35"),
                                                             computer->GetHashCode(), computer->GetComputerName()));
    EXPECT_EQ(program->GetBackgroundUpgradeURL(),
              BackgroundUpgradeURL(QStringLiteral("127.0.0.1:9"), iid, QStringLiteral("12.35"), computer->GetHashCode()));
}

TEST(UpgradeDownload, OnlyFromTheConfiguredUpgradeHost)
{
    struct Case {
        const char* url;
        const char* server;
        bool allowed;
    };
    // A download is allowed when the scheme is https and host and port both equal the server
    // setting. Letter case in scheme and host is ignored, and a missing port means 443 on either
    // side, so an explicit 443 matches a setting without a port while 8443 does not. Names are
    // compared as written and not looked up: localhost does not match a numeric address. The
    // setting has to be a bare host with an optional port; with a path, a user part or nothing in
    // it, no download is allowed.
    const Case cases[] = {
        // Over http anybody on the way could hand over a program: https only.
        {"http://up.example.com/u.exe", "up.example.com", false},
        {"https://up.example.com/u.exe", "up.example.com", true},
        {"HTTPS://UP.Example.COM/u.exe", "up.example.com", true},
        {"HTTP://UP.Example.COM/u.exe", "up.example.com", false},
        {"http://up.example.com:80/u.exe", "up.example.com", false},
        {"https://up.example.com:443/u.exe", "up.example.com", true},
        {"https://up.example.com:8443/u.exe", "up.example.com", false},
        {"http://up.example.com:8080/u.exe", "up.example.com", false},
        {"https://127.0.0.1:5000/u.exe", "127.0.0.1:5000", true},
        {"http://127.0.0.1:5000/u.exe", "127.0.0.1:5000", false},
        {"https://127.0.0.1:5001/u.exe", "127.0.0.1:5000", false},
        {"https://127.0.0.1/u.exe", "127.0.0.1:5000", false},
        {"https://localhost:5000/u.exe", "127.0.0.1:5000", false},
        {"https://evil.example.com/u.exe", "up.example.com", false},
        {"https://up.example.com.evil.example/u.exe", "up.example.com", false},
        {"https://up.example.com@evil.example/u.exe", "up.example.com", false},
        {"https://evil.example/up.example.com/u.exe", "up.example.com", false},
        {"https://up.example.com/u.exe", "up.example.com/path", false},
        {"https://up.example.com/u.exe", "user@up.example.com", false},
        {"ftp://up.example.com/u.exe", "up.example.com", false},
        {"file:///tmp/u.exe", "up.example.com", false},
        {"//up.example.com/u.exe", "up.example.com", false},
        {"/u.exe", "up.example.com", false},
        {"", "up.example.com", false},
        {"https://up.example.com/u.exe", "", false},
        {"http:// up.example.com/u.exe", "up.example.com", false},
        {"https:// up.example.com/u.exe", "up.example.com", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " on " + c.server);
        EXPECT_EQ(IsOnUpgradeHost(QString::fromUtf8(c.url), QString::fromUtf8(c.server)), c.allowed);
    }
    // Appends the suffix and judges nothing: an http address gets its checksum address too,
    // although IsOnUpgradeHost would refuse it.
    EXPECT_EQ(ChecksumURL(QStringLiteral("http://up.example.com/u.exe")), QStringLiteral("http://up.example.com/u.exe.sha256"));
}

TEST(UpgradeDownload, ChecksumFileTableAndFileDigest)
{
    // 64 hex digits, which stand for 32 bytes.
    const QByteArray hex = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";  // SHA-256 of "abc"
    struct Case {
        QByteArray body;
        bool readable;
    };
    // The digest has to come first, with blanks allowed before it, and must be followed by the end
    // or by white space. A file name after it is ignored. 63 digits are too few, and a 65th right
    // behind the others spoils the digest instead of being cut off.
    const Case cases[] = {
        {hex, true},
        {hex + "  update.exe\n", true},
        {hex + " *update.exe\r\n", true},
        {"  " + hex.toUpper() + "\n", true},
        {hex + "\tupdate.exe", true},
        {hex.left(63), false},
        {hex + "0", false},
        {"zz" + hex.mid(2), false},
        {"", false},
        {"update.exe  " + hex, false},
        {"<html>404</html>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        const std::optional<QByteArray> digest = ParseChecksumFile(c.body);
        // Stops at a mismatch, so the digest is compared only where one was both expected and
        // found.
        ASSERT_EQ(digest.has_value(), c.readable);
        if (digest) {
            // toHex writes small letters, so the digest given in capitals compares equal as well.
            EXPECT_EQ(digest->toHex(), hex);
        }
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("abc"));
    // Exactly three bytes; a line end after them would give a different digest.
    ASSERT_TRUE(writeFile(file, "abc"));
    EXPECT_EQ(FileSha256(file).value().toHex(), hex);
    // A file that cannot be read gives no value, which keeps it apart from an empty file with its
    // valid digest.
    EXPECT_FALSE(FileSha256(dir.filePath(QStringLiteral("missing"))).has_value());
}

}  // namespace UpgradeInfoTestFile
