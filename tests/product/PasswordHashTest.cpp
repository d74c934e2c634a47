#include <gtest/gtest.h>

#include "product/PasswordHash.h"

namespace PasswordHashTestFile {

// A check of the empty password begun ahead answers the log-in's check of
// that digest and the empty password with the same answer, and nothing
// else: another digest or a typed password is checked by itself.
TEST(PasswordHash, AnEmptyPasswordCheckedAheadAnswersAsTheCheckItself)
{
    const QString empty = HashPassword(QString());
    const QString other = HashPassword(QStringLiteral("pw"));
    const struct {
        const char* name;
        QString ahead;  // the digest checked ahead
        QString stored;  // the digest the log-in reads
        QString typed;
        bool lets;
    } cases[] = {
        {"the empty password, checked ahead", empty, empty, QString(), true},
        {"a typed password, though the empty one was checked ahead", empty, empty, QStringLiteral("x"), false},
        {"the empty password against a digest of another", other, other, QString(), false},
        {"the empty password, another digest checked ahead", empty, other, QString(), false},
        {"the password of another digest checked ahead", empty, other, QStringLiteral("pw"), true},
        {"no hash at all", QStringLiteral("$argon2id$broken"), QStringLiteral("$argon2id$broken"), QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VerifyEmptyPasswordAhead(c.ahead);
        EXPECT_EQ(VerifyPasswordHash(c.stored, c.typed), c.lets);
    }
    // An answer serves one log-in; the next one checks again, alike.
    VerifyEmptyPasswordAhead(empty);
    EXPECT_TRUE(VerifyPasswordHash(empty, QString()));
    EXPECT_TRUE(VerifyPasswordHash(empty, QString()));
}

// A hash of the empty password made ahead is taken by the next hash of
// it, once: salted afresh, and it holds only the empty password.
TEST(PasswordHash, AHashOfTheEmptyPasswordMadeAheadIsAFreshOne)
{
    HashEmptyPasswordAhead();
    const QString first = HashPassword(QString());
    const QString second = HashPassword(QString());
    EXPECT_NE(first, second);
    for (const QString& hash : {first, second}) {
        EXPECT_TRUE(VerifyPasswordHash(hash, QString()));
        EXPECT_FALSE(VerifyPasswordHash(hash, QStringLiteral(" ")));
    }
}

}  // namespace PasswordHashTestFile
