// quenmoor-admin's own command line: --help and --version in the usual form,
// the help of each command, and what a command line it does not understand
// gives.
#include "support/programs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

struct AnswerCase {
    const char* name;
    QStringList args;
    const char* output; // a pattern standard output must match
};

class AdminAnswersTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AdminAnswersTest, PrintsOnStandardOutputAndEndsWithZero)
{
    const AnswerCase& c = GetParam();
    const testsupport::ProgramRun run = testsupport::runProgram(testsupport::adminProgram(), c.args);
    EXPECT_EQ(run.exitCode, 0) << run.errText().toStdString();
    EXPECT_TRUE(run.outText().contains(QRegularExpression(QString::fromLatin1(c.output))))
        << run.outText().toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.errText().toStdString();
}

const char* const kHelp = "^Usage: \\S*quenmoor-admin \\[options\\] COMMAND(.|\\n)*init-db(.|\\n)*write-config(.|\\n)*"
                          "ticket-mark(.|\\n)*--version";
const char* const kVersion = "^quenmoor-admin \\d+\\.\\d+(\\.\\d+)?\\n$";

INSTANTIATE_TEST_SUITE_P(
    Args, AdminAnswersTest,
    ::testing::Values(AnswerCase{"Help", {"--help"}, kHelp}, AnswerCase{"ShortHelp", {"-h"}, kHelp},
                      AnswerCase{"HelpCommand", {"help"}, kHelp}, AnswerCase{"Version", {"--version"}, kVersion},
                      AnswerCase{"ShortVersion", {"-v"}, kVersion},
                      AnswerCase{"InitDbHelp", {"init-db", "--help"}, "^Usage: quenmoor-admin init-db --odbc(.|\\n)*--roles(.|\\n)*-"},
                      AnswerCase{"WriteConfigHelp",
                                 {"write-config", "-h"},
                                 "^Usage: quenmoor-admin write-config (.|\\n)*--owner USER\\[:GROUP\\]"}),
    [](const ::testing::TestParamInfo<AnswerCase>& row) { return std::string(row.param.name); });

struct RefusalCase {
    const char* name;
    QStringList args;
    const char* reason;
};

class AdminRefusesTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(AdminRefusesTest, SaysWhyOnStandardErrorWithStatusTwo)
{
    const RefusalCase& c = GetParam();
    const testsupport::ProgramRun run = testsupport::runProgram(testsupport::adminProgram(), c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errText().contains(QString::fromLatin1(c.reason))) << run.errText().toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.outText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Args, AdminRefusesTest,
    ::testing::Values(RefusalCase{"NoCommand", {}, "Usage:"},
                      RefusalCase{"UnknownOption", {"--bogus"}, "Unknown option 'bogus'"},
                      RefusalCase{"UnknownCommand", {"no-such-command"}, "unknown command 'no-such-command'"},
                      // A mistyped option is no run without it.
                      RefusalCase{"InitDbMistypedOption", {"init-db", "--odbc", "Driver=SQLite3;Database=/nonexistent/x.db;", "--sampel"},
                                  "unexpected argument '--sampel'"},
                      RefusalCase{"InitDbStrayWord", {"init-db", "--odbc", "Driver=SQLite3;Database=/nonexistent/x.db;", "extra"},
                                  "unexpected argument 'extra'"},
                      RefusalCase{"DemoUnknownOption", {"demo", "--app-dir", "/nonexistent/demo", "--bogus"},
                                  "unexpected argument '--bogus'"}),
    [](const ::testing::TestParamInfo<RefusalCase>& row) { return std::string(row.param.name); });

// What a command prints to a full disk is not a success: the command says so
// and ends with the status of a file that could not be written.
TEST(AdminOutput, ThatCannotBeWrittenEndsWithStatusFive)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full here";
    struct Case {
        const char* name;
        QStringList args;
        QByteArray input;
    };
    const Case cases[] = {
        {"ticket-mark", {"ticket-mark", "0102"}, {}},
        {"encipher", {"encipher", "--key", "k"}, "abc\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess p;
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
        p.start(testsupport::adminProgram(), c.args);
        ASSERT_TRUE(p.waitForStarted());
        p.write(c.input);
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 5);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(err.contains(QStringLiteral("standard output could not be written"))) << err.toStdString();
    }
}

// Qt would read an argument in another character set (GBK, typed under
// zh_CN.GBK) as replacement characters, and they would be stored.
TEST(AdminArguments, ThatAreNotUtf8AreRefusedBeforeAnythingIsDone)
{
    // 结束报名 in GBK, as the phase; then a password on standard input.
    const testsupport::ProgramRun args = testsupport::runProgram(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("exec \"$0\" phase \"$(printf '\\275\\341\\312\\370\\261\\250\\303\\373')\" --odbc x"),
         testsupport::adminProgram()});
    EXPECT_EQ(args.exitCode, 2);
    EXPECT_TRUE(args.errText().contains(QStringLiteral("argument 2 is not UTF-8 text"))) << args.errText().toStdString();

    const testsupport::ProgramRun input = testsupport::runProgram(
        testsupport::adminProgram(), {QStringLiteral("password"), QStringLiteral("reset"), QStringLiteral("1"),
                                      QStringLiteral("--odbc"), QStringLiteral("-")},
        QByteArray("Driver=SQLite3;Database=/nonexistent/\xbd\xe1.db;\n"));
    EXPECT_NE(input.exitCode, 0);
    EXPECT_TRUE(input.errText().contains(QStringLiteral("standard input is not UTF-8 text"))) << input.errText().toStdString();

    // The connection string of init-db and ticket-preview on standard input too.
    for (const QStringList& command :
         {QStringList{QStringLiteral("init-db"), QStringLiteral("--odbc"), QStringLiteral("-")},
          QStringList{QStringLiteral("ticket-preview"), QStringLiteral("--odbc"), QStringLiteral("-"), QStringLiteral("--id"),
                      QStringLiteral("1"), QStringLiteral("--out"), QStringLiteral("/nonexistent/t.png")}}) {
        SCOPED_TRACE(command.first().toStdString());
        const testsupport::ProgramRun run = testsupport::runProgram(
            testsupport::adminProgram(), command, QByteArray("Driver=SQLite3;Database=/nonexistent/\xbd\xe1.db;\n"));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.errText().contains(QStringLiteral("standard input is not UTF-8 text"))) << run.errText().toStdString();
    }
}

// A connection string given without --odbc is refused without being echoed:
// its password would go to wherever standard error is kept.
TEST(AdminArguments, UnexpectedConnectionStringIsNotEchoed)
{
    const testsupport::ProgramRun run = testsupport::runProgram(
        testsupport::adminProgram(), {QStringLiteral("init-db"), QStringLiteral("Driver=SQLite3;Database=/x.db;PWD=Secret-42")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errText().contains(QStringLiteral("a connection string goes after --odbc"))) << run.errText().toStdString();
    EXPECT_FALSE(run.errText().contains(QStringLiteral("Secret-42"))) << run.errText().toStdString();
}

// Without a thread to be had (here: the account may run no more processes)
// the open fails with its reason, and the program does not abort.
TEST(AdminResources, NoThreadForTheTimeoutWatchFailsTheOpenWithItsReason)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the program as nobody with a limit on processes";
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    const QString prlimit = QStandardPaths::findExecutable(QStringLiteral("prlimit"));
    if (setpriv.isEmpty() || prlimit.isEmpty())
        GTEST_SKIP() << "needs setpriv and prlimit";
    const QStringList asNobody{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups")};
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFile::permissions(folder.path()) | QFileDevice::ReadOther
                                                         | QFileDevice::ExeOther));
    const auto nobodyMayRun = [&](const QString& program) {
        return testsupport::runProgram(setpriv, asNobody + QStringList{QStringLiteral("test"), QStringLiteral("-x"), program})
                   .exitCode
            == 0;
    };
    // A build in a tree nobody may not enter (one under /root) is run from a
    // copy in the open folder.
    QString admin = testsupport::adminProgram();
    if (!nobodyMayRun(admin)) {
        const QString copy = folder.filePath(QStringLiteral("quenmoor-admin"));
        ASSERT_TRUE(QFile::copy(admin, copy));
        ASSERT_TRUE(QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ReadOther | QFileDevice::ExeOther));
        admin = copy;
    }
    if (!nobodyMayRun(admin))
        GTEST_SKIP() << "the account nobody may not run " << admin.toStdString();
    const QString database = QStringLiteral("Driver=SQLite3;Database=%1;").arg(folder.filePath(QStringLiteral("x.db")));
    ASSERT_EQ(testsupport::runProgram(testsupport::adminProgram(), {QStringLiteral("init-db"), QStringLiteral("--odbc"), database})
                  .exitCode,
              0);
    // A sanitizer build's leak check needs a thread of its own at exit.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    const testsupport::ProgramRun run = testsupport::runProgram(
        setpriv, asNobody + QStringList{prlimit, QStringLiteral("--nproc=1"), QStringLiteral("--"), admin,
                                        QStringLiteral("applicants"), QStringLiteral("list"), QStringLiteral("--odbc"), database},
        {}, env);
    EXPECT_EQ(run.exitCode, 3) << run.errText().toStdString();
    EXPECT_TRUE(run.errText().contains(QStringLiteral("cannot open the database"))) << run.errText().toStdString();
    EXPECT_TRUE(run.errText().contains(QStringLiteral("cannot be started"))) << run.errText().toStdString();
}

} // namespace
