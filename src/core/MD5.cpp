/*
 * Feeds bytes or UTF-8 text into one running MD5 hash and reads it out as raw bytes, hexadecimal
 * or GUID-shaped text. Both text forms go through Final, which resets the hash, so a second read
 * without new data gives the digest of empty input.
 */
#include "core/MD5.h"

#include <algorithm>

#include "core/AnsiCodePage.h"

void TMD5::Init() { m_hash.reset(); }

void TMD5::Update(const void* data, int length)
{
    // A zero or negative length adds nothing, so data is not read then.
    if (length > 0) m_hash.addData(QByteArrayView(static_cast<const char*>(data), length));
}

void TMD5::UpdateString(const QString& text)
{
    if (text.isEmpty()) return;
    const QByteArray utf8 = text.toUtf8();
    m_hash.addData(utf8);
}

TMD5Digest TMD5::Final()
{
    const QByteArray r = m_hash.result();
    m_hash.reset();
    TMD5Digest digest{};
    std::copy_n(reinterpret_cast<const std::uint8_t*>(r.constData()), digest.size(), digest.begin());
    return digest;
}

QString TMD5::GetDigestHex()
{
    const TMD5Digest d = Final();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(d.data()), int(d.size())).toHex().toUpper());
}

QString TMD5::GetDigestGUIDText()
{
    const QString hex = GetDigestHex();
    return QStringLiteral("{%1-%2-%3-%4-%5}")
        .arg(hex.mid(0, 8), hex.mid(8, 4), hex.mid(12, 4), hex.mid(16, 4), hex.mid(20, 12));
}

ComPtr<IMD5> CreateMD5() { return ComPtr<IMD5>(new TMD5); }

QString MD5Hex(const QString& text)
{
    // Two Chinese characters make four bytes here while n is 2, so just the first of them is
    // digested.
    const QByteArray ansi = ToAnsiCodePage(text);
    // Characters, not bytes: a Chinese character takes two bytes, so the tail
    // of such a password is left out. Stored digests depend on it.
    const int n = int(std::min<qsizetype>(text.size(), ansi.size()));
    ComPtr<IMD5> md5 = CreateMD5();
    md5->Update(ansi.constData(), n);
    return md5->GetDigestHex().toLower();
}

bool MD5HexTellsTextApart(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80 || c == u'?') return false;
    return true;
}
