#include "product/PasswordHash.h"

#include <future>
#include <list>
#include <mutex>

#include <sodium.h>

#include <QCoreApplication>

#include "core/Errors.h"

namespace {
void ensureSodium()
{
    static const int ready = sodium_init();
    if (ready < 0) throw Exception(QStringLiteral("密码保护组件无法启动"));
}

bool verifiableHash(const QByteArray& hash) { return !hash.isEmpty() && hash.size() < crypto_pwhash_STRBYTES; }

bool verifyBytes(const QByteArray& hash, const QByteArray& plain)
{
    ensureSodium();
    return crypto_pwhash_str_verify(hash.constData(), plain.constData(), quint64(plain.size())) == 0;
}

// Checks of the empty password begun ahead, by digest. Each answers one
// log-in; only the empty password is ever checked ahead, so no typed secret
// waits here.
struct EmptyPasswordCheck {
    QByteArray hash;
    std::shared_future<bool> matches;
};
std::mutex g_aheadLock;
std::list<EmptyPasswordCheck>& aheadChecks()
{
    static std::list<EmptyPasswordCheck> checks;
    return checks;
}
constexpr size_t kMostAheadChecks = 4;

QString makeHash(const QByteArray& bytes)
{
    ensureSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Exception(QStringLiteral("密码保护组件内存不足"));
    return QString::fromLatin1(out);
}

// A hash of the empty password made ahead, for an account's first log-in
// that stores one; taken by the next hash of the empty password.
std::shared_future<QString> g_emptyHashAhead;

// The work begun ahead that nobody took ends with the application object:
// its threads are waited for there instead of running on while the program
// exits (`g_aheadLock` held while it is begun).
void endWorkAhead()
{
    std::shared_future<QString> hash;
    std::list<EmptyPasswordCheck> checks;
    {
        std::lock_guard guard(g_aheadLock);
        std::swap(hash, g_emptyHashAhead);
        checks.swap(aheadChecks());
    }
    if (hash.valid()) hash.wait();
    for (const EmptyPasswordCheck& c : checks) c.matches.wait();
}
void endWorkAheadWithTheApplication()
{
    static const bool registered = (qAddPostRoutine(&endWorkAhead), true);
    (void)registered;
}
}  // namespace

QString HashPassword(const QString& plain)
{
    if (plain.isEmpty()) {
        std::shared_future<QString> ahead;
        {
            std::lock_guard guard(g_aheadLock);
            std::swap(ahead, g_emptyHashAhead);
        }
        // Salted afresh as any new hash; only made earlier.
        if (ahead.valid()) return ahead.get();
    }
    return makeHash(plain.toUtf8());
}

void HashEmptyPasswordAhead()
{
    std::lock_guard guard(g_aheadLock);
    if (g_emptyHashAhead.valid()) return;
    endWorkAheadWithTheApplication();
    g_emptyHashAhead = std::async(std::launch::async, [] { return makeHash(QByteArray()); }).share();
}

bool VerifyPasswordHash(const QString& stored, const QString& plain)
{
    ensureSodium();
    const QByteArray hash = stored.trimmed().toLatin1();
    if (!verifiableHash(hash)) return false;
    if (plain.isEmpty()) {
        std::shared_future<bool> ahead;
        {
            std::lock_guard guard(g_aheadLock);
            std::list<EmptyPasswordCheck>& checks = aheadChecks();
            for (auto it = checks.begin(); it != checks.end(); ++it) {
                if (it->hash != hash) continue;
                ahead = it->matches;
                checks.erase(it);
                break;
            }
        }
        // The same check of the same digest, only begun earlier.
        if (ahead.valid()) return ahead.get();
    }
    return verifyBytes(hash, plain.toUtf8());
}

void VerifyEmptyPasswordAhead(const QString& stored)
{
    const QByteArray hash = stored.trimmed().toLatin1();
    if (!verifiableHash(hash)) return;
    std::shared_future<bool> dropped;
    {
        std::lock_guard guard(g_aheadLock);
        std::list<EmptyPasswordCheck>& checks = aheadChecks();
        for (const EmptyPasswordCheck& c : checks)
            if (c.hash == hash) return;
        // The oldest goes (waited for outside the lock, as it is let go).
        if (checks.size() >= kMostAheadChecks) {
            dropped = checks.front().matches;
            checks.pop_front();
        }
        endWorkAheadWithTheApplication();
        checks.push_back({hash, std::async(std::launch::async, [hash] { return verifyBytes(hash, QByteArray()); }).share()});
    }
}
