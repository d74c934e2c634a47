#include "product/PasswordHash.h"

#include <sodium.h>

#include "core/Errors.h"

namespace {
void ensureSodium()
{
    static const int ready = sodium_init();
    if (ready < 0) throw Exception(QStringLiteral("密码保护组件无法启动"));
}
}  // namespace

QString HashPassword(const QString& plain)
{
    ensureSodium();
    const QByteArray bytes = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Exception(QStringLiteral("密码保护组件内存不足"));
    return QString::fromLatin1(out);
}

bool VerifyPasswordHash(const QString& stored, const QString& plain)
{
    ensureSodium();
    const QByteArray hash = stored.trimmed().toLatin1();
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    const QByteArray bytes = plain.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(), quint64(bytes.size())) == 0;
}
