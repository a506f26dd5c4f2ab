// Account passwords: salted Argon2id hashes, and plain values written by other
// tools compared as text.
#include "app/passwords.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(PasswordsHash, IsSaltedSelfDescribingArgon2id)
{
    // The same password twice, so that a difference between the results can come from the salt
    // alone.
    const QString a = passwords::hash(QStringLiteral("Kai2027!"));
    const QString b = passwords::hash(QStringLiteral("Kai2027!"));
    EXPECT_TRUE(a.startsWith(QLatin1String("$argon2id$"))) << a.toStdString();
    EXPECT_NE(a, b) << "each hash has its own salt";
    EXPECT_TRUE(passwords::isHash(a));
    EXPECT_LE(a.size(), 255) << "fits the 登录密码 column";
    EXPECT_FALSE(a.contains(QLatin1String("Kai2027!")));
}

struct MatchCase {
    // Becomes the end of the test's name, where googletest takes letters, digits and underscores
    // but no blanks.
    std::string name;
    QString stored; // "hash:" + password means the hash of that password
    QString typed;
    bool matches;
};

class PasswordsMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(PasswordsMatch, ComparesExactlyAndCaseSensitively)
{
    const MatchCase& c = GetParam();
    // "hash:Secret1" becomes a hash of "Secret1", and "hash:" alone a hash of the empty password;
    // other values are passed on as they stand.
    const QString stored = c.stored.startsWith(QLatin1String("hash:")) ? passwords::hash(c.stored.mid(5)) : c.stored;
    EXPECT_EQ(passwords::matches(c.typed, stored), c.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordsMatch,
    ::testing::Values(MatchCase{"HashSame", QStringLiteral("hash:Secret1"), QStringLiteral("Secret1"), true},
                      MatchCase{"HashCase", QStringLiteral("hash:Secret1"), QStringLiteral("secret1"), false},
                      MatchCase{"HashTrailingBlank", QStringLiteral("hash:Secret1"), QStringLiteral("Secret1 "), false},
                      MatchCase{"HashChinese", QStringLiteral("hash:密码一"), QStringLiteral("密码一"), true},
                      MatchCase{"HashChineseOther", QStringLiteral("hash:密码一"), QStringLiteral("密码二"), false},
                      MatchCase{"HashOfEmpty", QStringLiteral("hash:"), QString(), true},
                      MatchCase{"PlainSame", QStringLiteral("Legacy9"), QStringLiteral("Legacy9"), true},
                      MatchCase{"PlainCase", QStringLiteral("Legacy9"), QStringLiteral("LEGACY9"), false},
                      MatchCase{"PlainEmptyStored", QString(), QStringLiteral("x"), false},
                      // A plain value that only looks like a hash is compared as text.
                      MatchCase{"PlainLooksLikeAHash", QStringLiteral("$argon2id$not-really"),
                                QStringLiteral("$argon2id$not-really"), true}),
    [](const ::testing::TestParamInfo<MatchCase>& p) { return p.param.name; });

TEST(PasswordsIsHash, TellsHashesFromPlainValues)
{
    EXPECT_FALSE(passwords::isHash(QString()));
    EXPECT_FALSE(passwords::isHash(QStringLiteral("Legacy9")));
    EXPECT_FALSE(passwords::isHash(QStringLiteral("$argon2id$not-really")));
    // The right beginning and a plausible length do not make a hash either.
    EXPECT_FALSE(passwords::isHash(QStringLiteral("$argon2id$") + QString(200, QLatin1Char('a'))));
    QString h = passwords::hash(QStringLiteral("pw"));
    EXPECT_TRUE(passwords::isHash(h));
    // One changed character, here the leading "$", is enough for the value to count as plain.
    h[0] = QChar(0x4E00);
    EXPECT_FALSE(passwords::isHash(h));
}

// A hash needs 64 MiB: without them the check cannot tell, and a right
// password is not taken for a wrong one.
TEST(PasswordsCheck, WithoutTheMemoryTheHashNeedsCannotTell)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than a limit on it leaves";
#endif
    const QString stored = passwords::hash(QStringLiteral("Secret1"));
    ASSERT_FALSE(stored.isEmpty());
    // With memory to spare both answers come out right, so a different one in the child is due to
    // the limit.
    EXPECT_EQ(passwords::check(QStringLiteral("Secret1"), stored), passwords::Check::Matches);
    EXPECT_EQ(passwords::check(QStringLiteral("Secret2"), stored), passwords::Check::Differs);

    // The process's address space now, and 16 MiB more at most in a child.
    std::ifstream statm("/proc/self/statm");
    // The first number in statm is the size of the whole address space in pages, the quantity that
    // RLIMIT_AS limits.
    unsigned long long pages = 0;
    ASSERT_TRUE(statm >> pages);
    // With 50,000 pages of 4,096 bytes the limit would be 204,800,000 + 16,777,216 = 221,577,216
    // bytes.
    const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (16u << 20);
    // Empties the output buffers before the fork copies them, so that no pending text exists
    // twice.
    std::fflush(nullptr);
    // The limit is set in a child because it would otherwise stay in force for the tests that
    // follow in this process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit small{limit, limit};
        if (::setrlimit(RLIMIT_AS, &small) != 0)
            ::_exit(9);
        ::_exit(static_cast<int>(passwords::check(QStringLiteral("Secret1"), stored)));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal, for instance after a failed allocation, has no exit status to
    // read and fails the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(passwords::Check::CannotTell));
}

} // namespace
