#pragma once

// MD5 (RFC 1321) behind an interface, and the routine that turns a password
// into the digest text stored in every account book's user table.

#include <array>
#include <cstdint>

#include <QCryptographicHash>
#include <QString>

#include "core/ComObject.h"

using TMD5Digest = std::array<std::uint8_t, 16>;

struct IMD5 : IInterface {
    ZELVO_INTERFACE(IInterface, "{4BEA431D-178A-4283-A63F-A7D3807E2E0A}");
    // Starts a new digest.
    virtual void Init() = 0;
    virtual void Update(const void* data, int length) = 0;
    // Adds the UTF-8 bytes of text.
    virtual void UpdateString(const QString& text) = 0;
    // Each of the next three finishes the digest (a digest is read once); the
    // object then starts a new one.
    virtual TMD5Digest Final() = 0;
    // 32 upper-case hexadecimal digits in digest order.
    virtual QString GetDigestHex() = 0;
    // "{01234567-89AB-CDEF-0123-456789ABCDEF}" laid over the digest bytes in
    // order (not the byte-swapped layout of a GUID record).
    virtual QString GetDigestGUIDText() = 0;
};

class TMD5 : public Implements<TInterfacedObject, IMD5> {
public:
    ZELVO_CLASS(TMD5)
    TMD5() = default;

    void Init() override;
    void Update(const void* data, int length) override;
    void UpdateString(const QString& text) override;
    TMD5Digest Final() override;
    QString GetDigestHex() override;
    QString GetDigestGUIDText() override;

private:
    QCryptographicHash m_hash{QCryptographicHash::Md5};
};

// A new, initialised digest.
ComPtr<IMD5> CreateMD5();

// The stored form of a password: the text in the ANSI code page (GBK), of
// which only as many bytes as the text has characters (UTF-16 code units)
// are digested, as 32 lower-case hexadecimal digits. Every stored password
// digest was made by this rule, Chinese passwords included, so it must not
// be "fixed".
QString MD5Hex(const QString& text);
// Whether MD5Hex of the text tells it from every other text: each of its
// characters is one byte of the code page, converted without loss (ASCII).
// A character outside the code page becomes "?" and a Chinese one leaves a
// byte of the tail out, so the digest of such a text, or of a text with a
// "?" that may stand for a lost character, is shared with look-alikes.
bool MD5HexTellsTextApart(const QString& text);
