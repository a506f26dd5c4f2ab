// Writing and reading the configuration file, and the configuration key.
#include "util/codepage.h"
#include "util/configfile.h"
#include "util/configkey.h"
#include "util/vbencrypt.h"

#include "support/asnobody.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>
#include <ostream>
#include <sys/stat.h>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Returns the permission bits together with the set-ID and sticky bits, so an unexpected special
// bit also fails a comparison. If the file cannot be examined the result is -1, which equals no
// mode.
int modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(codepage::setCurrent(936));
    }
    // The folder is only named here, not created. configfile::write has to make app/Model itself,
    // and the refusal tests can check that it did not.
    QString app() const { return dir_.filePath(QStringLiteral("app")); }
    QString file() const { return dir_.filePath(QStringLiteral("app/Model/Config.ini")); }
    QByteArray bytes() const
    {
        QFile f(file());
        // An unreadable or missing file gives the same empty result as an empty one, so tests that
        // care about the difference check for existence as well.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeBytes(const QByteArray& content) const
    {
        // An ASSERT in a helper leaves only the helper: the test goes on with the failure
        // recorded.
        ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("app/Model"))));
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QTemporaryDir dir_;
    // The order is fixed: server, user, password, catalogue. Every call of write and read relies
    // on the position.
    const QStringList values_{"127.0.0.1", "sa", "Quenmoor Pass 1!", "quenmoor"};
};

TEST_F(ConfigFileTest, WritesFourEncipheredLinesWithCrLf)
{
    QString error;
    ASSERT_TRUE(configfile::write(app(), values_, QStringLiteral("QZRVT"), 0600, &error)) << error.toStdString();
    // Each value is enciphered on its own, with the draws starting afresh on every line. The third
    // and fourth lines therefore share "|#3vDsp" after their first character. The last line ends
    // in CR LF too.
    EXPECT_EQ(bytes(), QByteArray("h9TR9b4,9\r\nKh\r\n)|#3vDsp(#4IFvoe\r\nI|#3vDsp\r\n"));
    EXPECT_EQ(modeOf(file()), 0600);
}

TEST_F(ConfigFileTest, ReadGivesTheValuesBackUnderTheSameKey)
{
    QString error;
    ASSERT_TRUE(configfile::write(app(), values_, QStringLiteral("another key"), 0600, &error));
    QStringList read;
    ASSERT_TRUE(configfile::read(app(), QStringLiteral("another key"), &read, &error)) << error.toStdString();
    EXPECT_EQ(read, values_);
    // Reading with a wrong key succeeds and gives other texts. The file holds nothing by which
    // read could notice the mistake.
    ASSERT_TRUE(configfile::read(app(), QStringLiteral("QZRVT"), &read, &error));
    EXPECT_NE(read, values_);
}

TEST_F(ConfigFileTest, ReadsAFileEncipheredByHand)
{
    // "ABCDE" under any one-character key is "``KwQ" (seed 0: r = 31, 30, 8, 51, 12).
    writeBytes("``KwQ\r\n``K\r\n`\r\n\r\n");
    QStringList read;
    QString error;
    ASSERT_TRUE(configfile::read(app(), QStringLiteral("K"), &read, &error)) << error.toStdString();
    // Every line starts the draws again, so the lone '`' of the third line is 'A', as at the start
    // of the first. The empty fourth line still counts as a value.
    EXPECT_EQ(read, (QStringList{"ABCDE", "ABC", "A", ""}));
}

struct ModeCase {
    const char* name;
    int mode;
};

void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Modes : public ConfigFileTest, public ::testing::WithParamInterface<ModeCase> {};

// The old file has mode 0646, which none of the cases asks for. Overwriting it without setting the
// mode would keep the old bits and fail the comparison.
TEST_P(Modes, TheFileCarriesTheGivenBitsAlsoWhenItReplacesAnother)
{
    writeBytes("old\r\n");
    ASSERT_TRUE(QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ReadOther | QFileDevice::WriteOther));
    QString error;
    ASSERT_TRUE(configfile::write(app(), values_, QStringLiteral("QZRVT"), GetParam().mode, &error))
        << error.toStdString();
    EXPECT_EQ(modeOf(file()), GetParam().mode);
    // The new content must be there even with 0400, where the finished file can no longer be
    // opened for writing by an ordinary owner.
    EXPECT_TRUE(bytes().startsWith("h9TR9b4,9\r\n"));
}

INSTANTIATE_TEST_SUITE_P(ConfigFile, Modes,
                         ::testing::Values(ModeCase{"OwnerOnly", 0600}, ModeCase{"GroupReads", 0640},
                                           ModeCase{"OwnerReadOnly", 0400}),
                         [](const ::testing::TestParamInfo<ModeCase>& p) { return std::string(p.param.name); });

struct RefusalCase {
    const char* name;
    QStringList values;
    // A word that the message must contain. It names the value at fault, or "four" when the number
    // of values is wrong.
    const char* mentions;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class Refusals : public ConfigFileTest, public ::testing::WithParamInterface<RefusalCase> {};

// The cipher drops characters outside 32 to 126 without notice, so such a value would not read
// back as written: "pässword" would return as "pssword". write therefore refuses it instead of
// storing a changed value.
TEST_P(Refusals, WriteNothing)
{
    const RefusalCase& c = GetParam();
    QString error;
    EXPECT_FALSE(configfile::write(app(), c.values, QStringLiteral("QZRVT"), 0600, &error));
    EXPECT_TRUE(error.contains(QLatin1String(c.mentions))) << error.toStdString();
    // The folder itself must be absent, so the values have to be checked before any directory is
    // made.
    EXPECT_FALSE(QFileInfo::exists(app())) << "nothing may be created";
}

INSTANTIATE_TEST_SUITE_P(
    ConfigFile, Refusals,
    ::testing::Values(RefusalCase{"ChineseCatalogue", {"db", "sa", "pw", u("考试")}, "catalog"},
                      RefusalCase{"AccentedPassword", {"db", "sa", u("pässword"), "exam"}, "password"},
                      RefusalCase{"TabInServer", {"db\t1", "sa", "pw", "exam"}, "server"},
                      RefusalCase{"LineFeedInUser", {"db", "s\na", "pw", "exam"}, "user"},
                      RefusalCase{"DeleteCharacter", {"db", "sa", QStringLiteral("pw") + QChar(127), "exam"}, "password"},
                      RefusalCase{"ThreeValues", {"db", "sa", "pw"}, "four"},
                      RefusalCase{"FiveValues", {"db", "sa", "pw", "exam", "x"}, "four"}),
    [](const ::testing::TestParamInfo<RefusalCase>& p) { return std::string(p.param.name); });

TEST_F(ConfigFileTest, RefusalNeverShowsThePassword)
{
    QString error;
    ASSERT_FALSE(configfile::write(app(), {"db", "sa", u("sécret-value"), "exam"}, QStringLiteral("K"), 0600, &error));
    // Only the part after the accented letter is sought, so the check holds however a message
    // might show that letter.
    EXPECT_FALSE(error.contains(QStringLiteral("cret-value"))) << error.toStdString();
}

// The values must be checked before the old file is opened or replaced; otherwise a refused value
// would cost the user a working configuration.
TEST_F(ConfigFileTest, RefusedValueLeavesAnExistingFileAsItWas)
{
    writeBytes("keep\r\n");
    QString error;
    EXPECT_FALSE(configfile::write(app(), {"db", "sa", "pw", u("考试")}, QStringLiteral("K"), 0600, &error));
    EXPECT_EQ(bytes(), QByteArray("keep\r\n"));
}

TEST_F(ConfigFileTest, ModeOutsideThePermissionBitsIsRefused)
{
    QString error;
    // 04755 carries the set-user-ID bit above the nine permission bits, and -1 has every bit set.
    // Both are refused, not masked down to something usable.
    EXPECT_FALSE(configfile::write(app(), values_, QStringLiteral("K"), 04755, &error));
    EXPECT_FALSE(configfile::write(app(), values_, QStringLiteral("K"), -1, &error));
    EXPECT_FALSE(QFileInfo::exists(file()));
}

TEST_F(ConfigFileTest, UnwritableFolderFailsWithAMessage)
{
    const QString model = dir_.filePath(QStringLiteral("app/Model"));
    ASSERT_TRUE(QDir().mkpath(model));
    // Read and execute without write: the folder can be entered and listed, but no file can be
    // created in it.
    ASSERT_TRUE(QFile::setPermissions(model, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Refused with a reason, and no file left.
    const auto refused = [&] {
        QString error;
        return !configfile::write(app(), values_, QStringLiteral("K"), 0600, &error) && !error.isEmpty()
            && !QFileInfo::exists(file());
    };
    // Permission bits do not bind root, so a trial file shows whether this process is held back by
    // them. If it is, the check can be made directly.
    QFile probe(dir_.filePath(QStringLiteral("app/Model/probe")));
    if (!probe.open(QIODevice::WriteOnly)) {
        EXPECT_TRUE(refused());
        return;
    }
    // Root writes any folder: the folder is nobody's, and nobody writes the file.
    probe.close();
    // The trial file has to go, so that the folder is empty again for the check made under the
    // other account.
    ASSERT_TRUE(probe.remove());
    const std::optional<passwd> nobody = testsupport::nobodyAccount();
    if (!nobody)
        GTEST_SKIP() << "running with the power to write any folder, and no account without it";
    // QTemporaryDir creates its folder for the owner only. Without search permission on both
    // parents, nobody could not get as far as Model.
    for (const QString& folder : {dir_.path(), dir_.filePath(QStringLiteral("app"))})
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    if (!testsupport::giveTo(*nobody, model, S_IRUSR | S_IXUSR))
        GTEST_SKIP() << "root here may not give a folder to nobody";
    // Folders above the temporary one may still shut nobody out. write would then fail for that
    // reason, and the test would pass without having tried the unwritable folder.
    if (testsupport::exitStatusAs(*nobody, [&] { return QFileInfo(model).isDir() ? 0 : 1; }) != 0)
        GTEST_SKIP() << "nobody cannot reach the test's folder";
    // The lambda reports through a bool instead of EXPECT, since it runs under the other account
    // and only an exit status comes back.
    EXPECT_EQ(testsupport::exitStatusAs(*nobody, [&] { return refused() ? 0 : 1; }), 0);
    EXPECT_FALSE(QFileInfo::exists(file()));
}

struct ReadCase {
    const char* name;
    // Without a value no file is written at all, which is a different case from an empty
    // QByteArray, whose file exists with no bytes.
    std::optional<QByteArray> content;
    bool accepted;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadLineCounts : public ConfigFileTest, public ::testing::WithParamInterface<ReadCase> {};

// A CR LF ends a line and does not begin another, so four lines count as four with or without the
// last ending. One more CR LF adds a fifth, empty line and is refused. Bare line feeds do not
// separate values.
TEST_P(ReadLineCounts, ExactlyFourLines)
{
    const ReadCase& c = GetParam();
    if (c.content)
        writeBytes(*c.content);
    QStringList read;
    QString error;
    EXPECT_EQ(configfile::read(app(), QStringLiteral("K"), &read, &error), c.accepted);
    // The message is empty exactly when read succeeds, so every refusal has to give a reason.
    EXPECT_EQ(error.isEmpty(), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(ConfigFile, ReadLineCounts,
                         ::testing::Values(ReadCase{"Missing", std::nullopt, false},
                                           ReadCase{"Empty", QByteArray(), false},
                                           ReadCase{"ThreeLines", QByteArray("a\r\nb\r\nc\r\n"), false},
                                           ReadCase{"FourLinesLastUnterminated", QByteArray("a\r\nb\r\nc\r\nd"), true},
                                           ReadCase{"FourLinesLastEnded", QByteArray("a\r\nb\r\nc\r\nd\r\n"), true},
                                           ReadCase{"FifthEmptyLine", QByteArray("a\r\nb\r\nc\r\nd\r\n\r\n"), false},
                                           ReadCase{"LineFeedsOnly", QByteArray("a\nb\nc\nd\n"), false}),
                         [](const ::testing::TestParamInfo<ReadCase>& p) { return std::string(p.param.name); });

TEST_F(ConfigFileTest, SpacesAtTheEndsOfALineBelongToIt)
{
    const QString key = QStringLiteral("QZRVT");
    // Find a value whose enciphered form starts and ends with a space.
    QString plain;
    QString line;
    // The inner break leaves only one loop; the outer one ends because line is no longer empty.
    // Under this key the first two shifts are 55 and 7, so the pair found is "Hx": 72 + 55 - 95 =
    // 32 and 120 + 7 - 95 = 32.
    for (int a = 32; a <= 126 && line.isEmpty(); ++a) {
        for (int b = 32; b <= 126; ++b) {
            const QString candidate = QString(QChar(a)) + QChar(b);
            const QString enciphered = VBEncrypt::instance().Encrypt(candidate, key);
            if (enciphered.startsWith(QLatin1Char(' ')) && enciphered.endsWith(QLatin1Char(' '))) {
                plain = candidate;
                line = enciphered;
                break;
            }
        }
    }
    ASSERT_FALSE(line.isEmpty());
    writeBytes(QByteArray("h9TR9b4,9\r\n") + line.toLatin1() + "\r\nx\r\ny\r\n");
    QStringList read;
    QString error;
    ASSERT_TRUE(configfile::read(app(), key, &read, &error));
    // The second line consists of two spaces. A reader that trimmed its lines would decipher an
    // empty text here.
    EXPECT_EQ(read.at(1), plain);
}

// ---- ConfigKey ----

class ConfigKey : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An unset variable and an empty one both give an empty array from qgetenv, so whether it
        // was set is kept separately and TearDown can restore either state.
        had_ = qEnvironmentVariableIsSet("QUENMOOR_CONFIG_KEY");
        old_ = qgetenv("QUENMOOR_CONFIG_KEY");
    }
    void TearDown() override
    {
        if (had_)
            qputenv("QUENMOOR_CONFIG_KEY", old_);
        else
            qunsetenv("QUENMOOR_CONFIG_KEY");
    }
    bool had_ = false;
    QByteArray old_;
};

TEST_F(ConfigKey, DefaultsToQZRVT)
{
    qunsetenv("QUENMOOR_CONFIG_KEY");
    EXPECT_EQ(configKey(), QStringLiteral("QZRVT"));
    // A variable that is set but empty counts as unset, so it cannot lead to enciphering with an
    // empty key.
    qputenv("QUENMOOR_CONFIG_KEY", "");
    EXPECT_EQ(configKey(), QStringLiteral("QZRVT"));
}

TEST_F(ConfigKey, ComesFromTheEnvironment)
{
    qputenv("QUENMOOR_CONFIG_KEY", " site key ");
    // The spaces at both ends stay part of the key. Trimming them would give another key, and
    // files written with this one would no longer read back correctly.
    EXPECT_EQ(configKey(), QStringLiteral(" site key "));
}

} // namespace
