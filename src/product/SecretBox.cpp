/*
 * Seals a text with libsodium's secret-key box into Base64 and opens it again. Both ways start the
 * library, then read the key file from the caller's folder; sealing makes a key when none is read,
 * while opening returns false. The bytes under the Base64 are nonce, MAC and ciphertext in that
 * order, and both functions take their offsets from it.
 */
#include "product/SecretBox.h"

#include <sodium.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "core/Errors.h"
#include "platform/PrivateFolder.h"

namespace {

const char kSecretKeyFile[] = "secret.key";

void ensureSecretSodium()
{
    // sodium_init gives 0 at the first start and 1 when the library already runs, so a negative
    // result alone means failure.
    static const int ready = sodium_init();
    if (ready < 0) throw Exception(QStringLiteral("密码保护组件无法启动"));
}

QByteArray readSecretKey(const QString& folder)
{
    QFile file(QDir(folder).filePath(QLatin1String(kSecretKeyFile)));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray key = file.readAll();
    // A file of another length counts as no key: OpenSecret then fails, and SealSecret writes a
    // new key in its place.
    return key.size() == crypto_secretbox_KEYBYTES ? key : QByteArray();
}

QByteArray makeSecretKey(const QString& folder)
{
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    if (!plat::MakeFolders(folder)) throw Exception(QStringLiteral("无法保存密钥"));
    QSaveFile file(QDir(folder).filePath(QLatin1String(kSecretKeyFile)));
    // Owner only from the first byte on: the key never lies open.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || file.write(key) != key.size() ||
        !file.commit())
        throw Exception(QStringLiteral("无法保存密钥"));
    return key;
}

}  // namespace

QString SealSecret(const QString& plain, const QString& keyFolder)
{
    ensureSecretSodium();
    QByteArray key = readSecretKey(keyFolder);
    if (key.isEmpty()) key = makeSecretKey(keyFolder);
    const QByteArray message = plain.toUtf8();
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // A nonce must not repeat under one key, so a new one is drawn for each call and stored in
    // front, where opening finds it.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()), quint64(message.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    sodium_memzero(key.data(), size_t(key.size()));
    return QString::fromLatin1(out.toBase64());
}

bool OpenSecret(const QString& sealed, const QString& keyFolder, QString& plain)
{
    ensureSecretSodium();
    const QByteArray box = QByteArray::fromBase64(sealed.toLatin1());
    // Even an empty secret has its nonce and MAC, so anything shorter is no sealed text; the test
    // also keeps length below from going negative.
    if (box.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)) return false;
    QByteArray key = readSecretKey(keyFolder);
    if (key.isEmpty()) return false;
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const qsizetype length = box.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES;
    QByteArray message(length, Qt::Uninitialized);
    const bool opened =
        crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   quint64(box.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData())) == 0;
    sodium_memzero(key.data(), size_t(key.size()));
    if (opened) plain = QString::fromUtf8(message);
    return opened;
}
