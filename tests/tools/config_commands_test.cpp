// quenmoor-admin encipher, decipher and write-config, run as the built binary.
#include "support/programs.h"
#include "util/codepage.h"
#include "util/configfile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>
#include <ostream>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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

QString adminBinary() { return testsupport::adminProgram(); }

using Outcome = testsupport::ProgramRun;

// Runs quenmoor-admin with input on standard input. The key variable is removed from the inherited
// environment first, so a value set in the shell that runs the tests cannot change the results; it
// is present only when envKey is given.
Outcome admin(const QStringList& args, const QByteArray& input, const std::optional<QString>& envKey = std::nullopt)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QUENMOOR_CONFIG_KEY"));
    if (envKey)
        env.insert(QStringLiteral("QUENMOOR_CONFIG_KEY"), *envKey);
    return testsupport::runProgram(adminBinary(), args, input, env);
}

// The permission bits with setuid, setgid and sticky, the file type masked off: a regular file's
// 0100600 gives 0600. A file that cannot be examined gives -1, which equals no expected mode.
int modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// Gives each test a temporary folder of its own, which is deleted with the fixture. The
// application folder app() inside it is only a path here: nothing in the fixture creates it, so a
// successful write-config has to, and a refused one must leave it absent.
class AdminTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(adminBinary()).isExecutable()) << "no quenmoor-admin at " << adminBinary().toStdString();
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(codepage::setCurrent(936));
    }
    QString app() const { return dir_.filePath(QStringLiteral("app")); }
    QString file() const { return configfile::nativePath(app()); }
    QByteArray bytes() const
    {
        QFile f(file());
        // A missing file reads as empty, so a comparison with the expected bytes fails instead of
        // stopping the test.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A complete, acceptable command line for write-config; the password is not part of it, since
    // that comes on standard input. Further options go at the end.
    QStringList writeArgs(const QStringList& extra = {}) const
    {
        return QStringList{"write-config", "--app-dir", app(), "--server", "127.0.0.1", "--user", "sa", "--catalog",
                           "quenmoor"}
               + extra;
    }

    QTemporaryDir dir_;
};

// ---- encipher and decipher ----

struct CipherCase {
    const char* name;
    QStringList args;
    // nullopt runs the program without the variable, which is not the same as a variable set to an
    // empty text.
    std::optional<QString> envKey;
    QByteArray input;
    QByteArray output;
};

// Without this overload, found by its parameter type, GoogleTest would describe a failing case by
// dumping the bytes of the struct.
void PrintTo(const CipherCase& c, std::ostream* os)
{
    *os << c.name;
}

class CipherCommands : public AdminTest, public ::testing::WithParamInterface<CipherCase> {};

TEST_P(CipherCommands, TurnEachLineOfStandardInput)
{
    // The exact output is compared, line ends included: lines may end in LF or CRLF or, for the
    // last one, in nothing, and each comes out with a single LF. Empty input must give empty
    // output, not an empty line.
    const CipherCase& c = GetParam();
    const Outcome run = admin(c.args, c.input, c.envKey);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, c.output);
}

// Under the default key "127.0.0.1" is "h9TR9b4,9" and "sa" is "Kh"; under
// any one-character key "ABCDE" is "``KwQ".
INSTANTIATE_TEST_SUITE_P(
    Admin, CipherCommands,
    ::testing::Values(CipherCase{"EncipherDefaultKey", {"encipher"}, std::nullopt, "127.0.0.1\nsa\n", "h9TR9b4,9\nKh\n"},
                      CipherCase{"EncipherCrLfLines", {"encipher"}, std::nullopt, "127.0.0.1\r\nsa\r\n",
                                 "h9TR9b4,9\nKh\n"},
                      CipherCase{"EncipherLastLineUnterminated", {"encipher"}, std::nullopt, "127.0.0.1\nsa",
                                 "h9TR9b4,9\nKh\n"},
                      CipherCase{"EncipherKeyOption", {"encipher", "--key", "K"}, std::nullopt, "ABCDE\n", "``KwQ\n"},
                      CipherCase{"EncipherKeyWithEquals", {"encipher", "--key=K"}, std::nullopt, "ABCDE\n", "``KwQ\n"},
                      CipherCase{"EncipherKeyFromEnvironment", {"encipher"}, QStringLiteral("K"), "ABCDE\n", "``KwQ\n"},
                      CipherCase{"OptionWinsOverEnvironment", {"encipher", "--key", "K"}, QStringLiteral("QZRVT-other"),
                                 "ABCDE\n", "``KwQ\n"},
                      CipherCase{"EmptyKeyOptionIsAKey", {"encipher", "--key", ""}, std::nullopt, "ABCDE\n", "``KwQ\n"},
                      CipherCase{"EmptyLineStaysALine", {"encipher"}, std::nullopt, "\nsa\n", "\nKh\n"},
                      CipherCase{"NoInputNoOutput", {"encipher"}, std::nullopt, "", ""},
                      CipherCase{"DecipherDefaultKey", {"decipher"}, std::nullopt, "h9TR9b4,9\r\nKh\r\n",
                                 "127.0.0.1\nsa\n"},
                      CipherCase{"DecipherKeyOption", {"decipher", "--key", "Z"}, std::nullopt, "``KwQ\n", "ABCDE\n"},
                      CipherCase{"DecipherKeyFromEnvironment", {"decipher"}, QStringLiteral("Z"), "``KwQ\n",
                                 "ABCDE\n"}),
    [](const ::testing::TestParamInfo<CipherCase>& p) { return std::string(p.param.name); });

TEST_F(AdminTest, SpacesAtTheEndsSurviveARoundTrip)
{
    const Outcome enciphered = admin({"encipher"}, "  two spaces each side  \n");
    ASSERT_EQ(enciphered.exitCode, 0);
    // The first run's output is passed on byte for byte, so blanks at the ends must survive in the
    // plain text as well as in the enciphered line.
    const Outcome deciphered = admin({"decipher"}, enciphered.out);
    ASSERT_EQ(deciphered.exitCode, 0);
    EXPECT_EQ(deciphered.out, QByteArray("  two spaces each side  \n"));
}

TEST_F(AdminTest, EncipherWarnsAboutDroppedCharacters)
{
    // 考 cannot be enciphered and is left out, so the result equals that of ABCDE. The exit status
    // stays 0; only standard error tells of the loss, with a line number that counts from 1.
    const Outcome run = admin({"encipher", "--key", "K"}, u("AB考CDE\n").toUtf8());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QByteArray("``KwQ\n"));
    EXPECT_TRUE(run.err.contains("line 1")) << run.err.toStdString();
}

TEST_F(AdminTest, CipherCommandsRefuseUnknownArguments)
{
    // A misspelt option, a stray argument and an option without its value. All must be caught
    // before any input is turned, so standard output stays empty although a line is waiting.
    for (const QStringList& args : {QStringList{"encipher", "--kee", "K"}, QStringList{"decipher", "extra"},
                                    QStringList{"encipher", "--key"}}) {
        const Outcome run = admin(args, "x\n");
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty());
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// ---- write-config ----

TEST_F(AdminTest, WriteConfigWritesTheFourLinesOwnerOnly)
{
    const Outcome run = admin(writeArgs(), "Quenmoor Pass 1!\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Server, user, password and catalog, one enciphered line each, ended by CRLF. The first two
    // are the values from the encipher cases. The last two lines share "|#3vDsp" because "Quenmoor
    // Pass 1!" and "quenmoor" have the same letters in the second to eighth places.
    EXPECT_EQ(bytes(), QByteArray("h9TR9b4,9\r\nKh\r\n)|#3vDsp(#4IFvoe\r\nI|#3vDsp\r\n"));
    EXPECT_EQ(modeOf(file()), 0600);
    EXPECT_FALSE(run.out.contains("Quenmoor Pass")) << "the password is never echoed";
    EXPECT_FALSE(run.err.contains("Quenmoor Pass"));
}

// What is fed to standard input and the password expected in the file.
struct PasswordCase {
    const char* name;
    QByteArray input;
    QString password;
};

void PrintTo(const PasswordCase& c, std::ostream* os)
{
    *os << c.name;
}

class PasswordInput : public AdminTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(PasswordInput, IsTheFirstLineWithoutItsEnd)
{
    const PasswordCase& c = GetParam();
    const Outcome run = admin(writeArgs(), c.input);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList values;
    QString error;
    // The password is checked by reading the file back with the project's own reader. No key was
    // given to write-config, so this read succeeds only if the key here is the program's default
    // one.
    ASSERT_TRUE(configfile::read(app(), QStringLiteral("QZRVT"), &values, &error)) << error.toStdString();
    EXPECT_EQ(values, (QStringList{"127.0.0.1", "sa", c.password, "quenmoor"}));
}

// Only the line end is taken off; blanks at either side belong to the password. An empty line is a
// valid empty password, whereas no input at all is refused, as NoPasswordOnStandardInput below
// checks.
INSTANTIATE_TEST_SUITE_P(
    Admin, PasswordInput,
    ::testing::Values(PasswordCase{"LineFeed", "secret\n", "secret"},
                      PasswordCase{"CrLf", "secret\r\n", "secret"},
                      PasswordCase{"NoLineEnd", "secret", "secret"},
                      PasswordCase{"SpacesKept", "  sec ret  \r\n", "  sec ret  "},
                      PasswordCase{"EmptyLineIsAnEmptyPassword", "\n", ""},
                      PasswordCase{"OnlyTheFirstLine", "first\nsecond\n", "first"}),
    [](const ::testing::TestParamInfo<PasswordCase>& p) { return std::string(p.param.name); });

TEST_F(AdminTest, WriteConfigTakesModeAndKey)
{
    // The --mode text is read as octal, 0640 being 416 in decimal, and must match the C++ octal
    // literal below. The file can be read back only with the same key.
    const Outcome run = admin(writeArgs({"--mode", "0640", "--key", "site"}), "pw\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(modeOf(file()), 0640);
    QStringList values;
    ASSERT_TRUE(configfile::read(app(), QStringLiteral("site"), &values, nullptr));
    EXPECT_EQ(values, (QStringList{"127.0.0.1", "sa", "pw", "quenmoor"}));
}

// An --owner value and the ids the file must then carry. Accounts are given by name because their
// numbers differ between systems; the numbers count only where the name is null, and -1 means none
// was given.
struct OwnerCase {
    const char* name;
    const char* owner;      // the --owner value
    const char* userName;   // whose number the file must carry, or nullptr for the number in owner
    const char* groupName;  // likewise for the group; nullptr and no number: the writer's group
    int userNumber;
    int groupNumber;
};

class WriteConfigOwner : public AdminTest, public ::testing::WithParamInterface<OwnerCase> {};

// Only root can give a file away, and write-config runs as root in a
// deployment.
TEST_P(WriteConfigOwner, GivesTheFileToTheAccountThatRunsTheClient)
{
    const OwnerCase& c = GetParam();
    // For an ordinary user the test is skipped, not failed, since the change of owner would be
    // refused by the system.
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file away needs root";
    int user = c.userNumber;
    int group = c.groupNumber;
    if (c.userName) {
        const passwd* pw = ::getpwnam(c.userName);
        if (!pw)
            GTEST_SKIP() << "no user " << c.userName;
        // The number is copied at once because getpwnam returns a pointer to storage that later
        // calls may overwrite.
        user = static_cast<int>(pw->pw_uid);
    }
    if (c.groupName) {
        const struct group* gr = ::getgrnam(c.groupName);
        if (!gr)
            GTEST_SKIP() << "no group " << c.groupName;
        group = static_cast<int>(gr->gr_gid);
    }
    // With a user alone, as in the UserName case, both the name and the number of the group are
    // missing, and the file is expected to keep the group of the process that wrote it.
    if (group < 0)
        group = static_cast<int>(::getegid());
    const Outcome run = admin(writeArgs({"--owner", c.owner}), "pw\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &st), 0);
    EXPECT_EQ(static_cast<int>(st.st_uid), user);
    EXPECT_EQ(static_cast<int>(st.st_gid), group);
    EXPECT_EQ(modeOf(file()), 0600) << "the mode stays owner-only";
}

// The last case uses bare numbers, which need no account behind them, so it runs on any system
// where the tests are root.
INSTANTIATE_TEST_SUITE_P(
    Admin, WriteConfigOwner,
    ::testing::Values(OwnerCase{"UserName", "nobody", "nobody", nullptr, -1, -1},
                      OwnerCase{"UserAndGroupNames", "nobody:nogroup", "nobody", "nogroup", -1, -1},
                      OwnerCase{"Numbers", "4321:8765", nullptr, nullptr, 4321, 8765}),
    [](const ::testing::TestParamInfo<OwnerCase>& p) { return std::string(p.param.name); });

TEST_F(AdminTest, WriteConfigTakesTheKeyFromTheEnvironment)
{
    const Outcome run = admin(writeArgs(), "pw\n", QStringLiteral("from-env"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList values;
    // Reading with the key from the variable proves that it was used; index 2 is the password,
    // after server and user.
    ASSERT_TRUE(configfile::read(app(), QStringLiteral("from-env"), &values, nullptr));
    EXPECT_EQ(values.at(2), QStringLiteral("pw"));
}

TEST_F(AdminTest, WriteConfigReplacesAnExistingFile)
{
    ASSERT_EQ(admin(writeArgs(), "old\n").exitCode, 0);
    // The second run must replace the file, not add to it or refuse because it exists.
    ASSERT_EQ(admin(writeArgs(), "new\n").exitCode, 0);
    QStringList values;
    ASSERT_TRUE(configfile::read(app(), QStringLiteral("QZRVT"), &values, nullptr));
    EXPECT_EQ(values.at(2), QStringLiteral("new"));
}

struct RefusalCase {
    const char* name;
    QStringList args; // "APP" stands for the application folder
    QByteArray input;
    // A text that standard error must contain, so that a case cannot pass by being refused for
    // some other reason.
    const char* mentions;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class WriteConfigRefusals : public AdminTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(WriteConfigRefusals, SayWhyAndWriteNothing)
{
    const RefusalCase& c = GetParam();
    QStringList args;
    // The placeholder is replaced only at the start of an argument, and what follows it is kept:
    // "APP\x" becomes the folder's path followed by \x.
    for (const QString& a : c.args)
        args.append(a.startsWith(QLatin1String("APP")) ? app() + a.mid(3) : a);
    const Outcome run = admin(args, c.input);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(c.mentions)) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file()));
    // On Linux a backslash is an ordinary character in a name, so the BackslashInTheFolder case
    // could otherwise leave a folder whose name really ends in "\x".
    EXPECT_FALSE(QFileInfo::exists(app() + QStringLiteral("\\x")));
}

// Most cases take a command line that would be accepted and spoil one thing in it. The two modes
// fail differently: 0999 has digits that octal lacks, while 4755 is proper octal but sets a bit
// above 0777. An option that is present but empty or blank is refused like a missing one, and a
// password on the command line is refused even when standard input supplies one too.
INSTANTIATE_TEST_SUITE_P(
    Admin, WriteConfigRefusals,
    ::testing::Values(
        RefusalCase{"ChineseCatalogue",
                    {"write-config", "--app-dir", "APP", "--server", "db", "--user", "sa", "--catalog", u("考试")},
                    "pw\n", "catalog"},
        RefusalCase{"NonAsciiPassword",
                    {"write-config", "--app-dir", "APP", "--server", "db", "--user", "sa", "--catalog", "exam"},
                    u("pässword\n").toUtf8(), "password"},
        RefusalCase{"TabInUser",
                    {"write-config", "--app-dir", "APP", "--server", "db", "--user", "s\ta", "--catalog", "exam"},
                    "pw\n", "user"},
        RefusalCase{"PasswordOnTheCommandLine",
                    {"write-config", "--app-dir", "APP", "--server", "db", "--user", "sa", "--catalog", "exam",
                     "--password", "pw"},
                    "pw\n", "standard input"},
        RefusalCase{"PasswordWithEqualsOnTheCommandLine",
                    {"write-config", "--app-dir", "APP", "--server", "db", "--user", "sa", "--catalog", "exam",
                     "--password=pw"},
                    "pw\n", "standard input"},
        RefusalCase{"EmptyServer",
                    {"write-config", "--app-dir", "APP", "--server", "", "--user", "sa", "--catalog", "exam"},
                    "pw\n", "--server"},
        RefusalCase{"BlankServer",
                    {"write-config", "--app-dir", "APP", "--server", "  ", "--user", "sa", "--catalog", "exam"},
                    "pw\n", "--server"},
        RefusalCase{"NoPasswordOnStandardInput",
                    {"write-config", "--app-dir", "APP", "--server", "db", "--user", "sa", "--catalog", "exam"}, "",
                    "standard input"},
        // The client names its files with backslashes: it would look for the
        // file in APP/x.
        RefusalCase{"BackslashInTheFolder",
                    {"write-config", "--app-dir", "APP\\x", "--server", "db", "--user", "sa", "--catalog", "exam"},
                    "pw\n", "backslash"},
        RefusalCase{"MissingCatalogue", {"write-config", "--app-dir", "APP", "--server", "db", "--user", "sa"}, "pw\n",
                    "--catalog"},
        RefusalCase{"MissingApplicationFolder", {"write-config", "--server", "db", "--user", "sa", "--catalog", "exam"},
                    "pw\n", "--app-dir"},
        RefusalCase{"ModeNotOctal",
                    {"write-config", "--app-dir", "APP", "--server", "db", "--user", "sa", "--catalog", "exam",
                     "--mode", "0999"},
                    "pw\n", "--mode"},
        RefusalCase{"ModeBeyondPermissionBits",
                    {"write-config", "--app-dir", "APP", "--server", "db", "--user", "sa", "--catalog", "exam",
                     "--mode", "4755"},
                    "pw\n", "--mode"},
        RefusalCase{"UnknownOption",
                    {"write-config", "--app-dir", "APP", "--server", "db", "--user", "sa", "--catalog", "exam",
                     "--sever", "x"},
                    "pw\n", "sever"},
        RefusalCase{"UnknownOwner",
                    {"write-config", "--app-dir", "APP", "--server", "db", "--user", "sa", "--catalog", "exam",
                     "--owner", "no-such-account-q"},
                    "pw\n", "there is no user 'no-such-account-q'"},
        RefusalCase{"UnknownGroup",
                    {"write-config", "--app-dir", "APP", "--server", "db", "--user", "sa", "--catalog", "exam",
                     "--owner", "root:no-such-group-q"},
                    "pw\n", "there is no group 'no-such-group-q'"},
        RefusalCase{"OwnerWithoutUser",
                    {"write-config", "--app-dir", "APP", "--server", "db", "--user", "sa", "--catalog", "exam",
                     "--owner", ":root"},
                    "pw\n", "USER or USER:GROUP"},
        RefusalCase{"OwnerWithEmptyGroup",
                    {"write-config", "--app-dir", "APP", "--server", "db", "--user", "sa", "--catalog", "exam",
                     "--owner", "root:"},
                    "pw\n", "USER or USER:GROUP"}),
    [](const ::testing::TestParamInfo<RefusalCase>& p) { return std::string(p.param.name); });

TEST_F(AdminTest, RefusedPasswordIsNotShown)
{
    const Outcome run = admin(writeArgs(), u("sécret-value\n").toUtf8());
    EXPECT_NE(run.exitCode, 0);
    // Only the part after the accented letter is searched for, because that letter might be
    // printed in another encoding or escaped and hide a leak from a search for the whole password.
    EXPECT_FALSE(run.err.contains("cret-value")) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(app())) << "nothing is created on a refusal";
}

} // namespace
