#include <gtest/gtest.h>

#include "core/MD5.h"

namespace MD5TestFile {

namespace {

struct HexCase {
    QString text;
    const char* digest;  // lower case, from md5sum over the bytes named
};

}  // namespace

TEST(MD5Hex, MatchesStoredPasswordDigests)
{
    const HexCase cases[] = {
        // RFC 1321 test suite.
        {QStringLiteral(""), "d41d8cd98f00b204e9800998ecf8427e"},
        {QStringLiteral("a"), "0cc175b9c0f1b6a831c399e269772661"},
        {QStringLiteral("abc"), "900150983cd24fb0d6963f7d28e17f72"},
        {QStringLiteral("message digest"), "f96b697d7cb7938d525a2f31aaf161d0"},
        {QStringLiteral("abcdefghijklmnopqrstuvwxyz"), "c3fcd3d76192e4007dfb496cca67e13b"},
        {QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {QStringLiteral("1234567890123456789012345678901234567890123456789012345678901234567890123456789"
                        "0"),
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Two Chinese characters are four GBK bytes (D6 D0 CE C4), of which
        // only the first two are digested.
        {QStringLiteral("中文"), "5301da37e5ffca1823a5cef67488d4bf"},
        // Four characters, six bytes (C3 DC C2 EB 31 32): the digits are left out.
        {QStringLiteral("密码12"), "d2293e30f0c964c5f6242486aa8a483c"},
        // Two characters, three bytes: 'a' and the lead byte D6.
        {QStringLiteral("a中"), "384e259921ddc75406e5cbfd0dbcf665"},
        // One character outside GBK, two UTF-16 units, one '?' byte: never
        // more bytes than the conversion gave.
        {QString::fromUtf8("\xF0\x9F\x98\x80"), "d1457b72c3fb323a2671125aef3eab5d"},
    };
    for (const HexCase& c : cases) EXPECT_EQ(MD5Hex(c.text), QLatin1String(c.digest)) << c.text.toStdString();
}

TEST(MD5, DigestFormsAndIncrementalUpdates)
{
    ComPtr<IMD5> md5 = CreateMD5();
    md5->Update("ab", 2);
    md5->Update("c", 1);
    EXPECT_EQ(md5->GetDigestHex(), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));

    // A finished digest starts anew.
    md5->Update("abc", 3);
    EXPECT_EQ(md5->GetDigestGUIDText(), QStringLiteral("{90015098-3CD2-4FB0-D696-3F7D28E17F72}"));

    md5->Update("abc", 3);
    const TMD5Digest d = md5->Final();
    EXPECT_EQ(d[0], 0x90);
    EXPECT_EQ(d[15], 0x72);

    // Init throws away what was added.
    md5->Update("junk", 4);
    md5->Init();
    md5->UpdateString(QString());
    md5->UpdateString(QStringLiteral("中"));  // UTF-8 bytes E4 B8 AD
    EXPECT_EQ(md5->GetDigestHex(), QStringLiteral("AED1DFBC31703955E64806B799B67645"));

    // More than one 64-byte block, fed unevenly.
    const QByteArray thousand(1000, 'x');
    for (int i = 0; i < 1000; i += 7) md5->Update(thousand.constData() + i, std::min(7, 1000 - i));
    EXPECT_EQ(md5->GetDigestHex().toLower(), QStringLiteral("398533d48111e9f664b1f64cb10c4b63"));
}

}  // namespace MD5TestFile
