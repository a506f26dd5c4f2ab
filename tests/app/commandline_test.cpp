// The client's command line, run as a user would type it: --help and
// --version answer on standard output and start nothing, a command line the
// client does not understand is refused with its reason.
#include "app/commandline.h"
#include "support/programs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// The client in an application folder without a configuration file, on a
// display platform that cannot start here: a run that went beyond the
// command line would fail or show "未找到配置文件！".
testsupport::ProgramRun client(const QStringList& args)
{
    static QTemporaryDir emptyFolder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QUENMOOR_APP_DIR"), emptyFolder.path());
    env.insert(QStringLiteral("QUENMOOR_MESSAGE_BOXES"), QStringLiteral("stderr"));
    return testsupport::runProgram(testsupport::clientProgram(), args, {}, env);
}

struct AnswerCase {
    const char* name;
    QStringList args;
    const char* output; // a pattern standard output must match
};

class ClientAnswersTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ClientAnswersTest, PrintsOnStandardOutputAndEndsWithZeroBeforeAnythingRuns)
{
    const AnswerCase& c = GetParam();
    const testsupport::ProgramRun run = client(c.args);
    EXPECT_EQ(run.exitCode, 0) << run.errText().toStdString();
    EXPECT_TRUE(run.outText().contains(QRegularExpression(QString::fromLatin1(c.output))))
        << run.outText().toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.errText().toStdString();
}

const char* const kHelp = "^Usage: \\S*quenmoor \\[options\\]\\n(.|\\n)*-h, --help(.|\\n)*--app-dir <DIR>";
const char* const kVersion = "^quenmoor \\d+\\.\\d+(\\.\\d+)?\\n$";

INSTANTIATE_TEST_SUITE_P(
    Args, ClientAnswersTest,
    ::testing::Values(AnswerCase{"Help", {"--help"}, kHelp}, AnswerCase{"ShortHelp", {"-h"}, kHelp},
                      AnswerCase{"Version", {"--version"}, kVersion}, AnswerCase{"ShortVersion", {"-v"}, kVersion},
                      AnswerCase{"OneDashHelp", {"-help"}, kHelp},
                      AnswerCase{"OneDashVersion", {"-version"}, kVersion},
                      AnswerCase{"HelpAfterTheFolder", {"--app-dir", "/nowhere", "--help"}, kHelp},
                      AnswerCase{"HelpAmongQtOptions", {"-platform", "offscreen", "--help"}, kHelp},
                      AnswerCase{"HelpDespiteAnUnknownOption", {"--bogus", "--help"}, kHelp}),
    [](const ::testing::TestParamInfo<AnswerCase>& row) { return std::string(row.param.name); });

struct RefusalCase {
    const char* name;
    QStringList args;
    const char* reason;
};

class ClientRefusesTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ClientRefusesTest, SaysWhyOnStandardErrorAndStartsNothing)
{
    const RefusalCase& c = GetParam();
    // Offscreen, so that only the command line can stop the run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUENMOOR_MESSAGE_BOXES"), QStringLiteral("stderr"));
    QTemporaryDir emptyFolder;
    env.insert(QStringLiteral("QUENMOOR_APP_DIR"), emptyFolder.path());
    const testsupport::ProgramRun run = testsupport::runProgram(testsupport::clientProgram(), c.args, {}, env);
    EXPECT_EQ(run.exitCode, commandline::kExitUsage);
    EXPECT_TRUE(run.errText().contains(QString::fromUtf8(c.reason))) << run.errText().toStdString();
    EXPECT_TRUE(run.errText().contains(QStringLiteral("--help")));
    EXPECT_FALSE(run.errText().contains(QStringLiteral("未找到配置文件！"))) << "the start-up did not run";
    EXPECT_TRUE(run.out.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Args, ClientRefusesTest,
    ::testing::Values(RefusalCase{"UnknownOption", {"--bogus"}, "Unknown option 'bogus'"},
                      RefusalCase{"FolderOptionWithoutValue", {"--app-dir"}, "Missing value after '--app-dir'"},
                      RefusalCase{"FolderOptionWithEmptyValue", {"--app-dir="}, "--app-dir needs a folder"},
                      RefusalCase{"StrayArgument", {"demo"}, "unexpected argument 'demo'"}),
    [](const ::testing::TestParamInfo<RefusalCase>& row) { return std::string(row.param.name); });

// Most starts make no early parse for --help and --version; every command
// line that the early parse answers is among those that make it.
TEST(ClientCommandLineTest, OnlyAPossibleRequestForHelpOrVersionIsParsedEarly)
{
    struct Case {
        QStringList args;
        bool mayAsk;
    };
    const Case cases[] = {
        {{}, false},
        {{"--app-dir", "/x"}, false},
        {{"--app-dir=/x"}, false},
        {{"--app-dir=-v"}, false},
        {{"-platform", "offscreen"}, false},
        {{"--hel"}, false},
        {{"-vh"}, false},
        {{"-"}, false},
        {{"--help"}, true},
        {{"-h"}, true},
        {{"-help"}, true},
        {{"--version"}, true},
        {{"-v"}, true},
        {{"-version"}, true},
        {{"--bogus", "--help"}, true},
        {{"--app-dir", "-v"}, true}, // the folder's value: the parse then answers nothing
    };
    for (const Case& c : cases) {
        QList<QByteArray> bytes{QByteArrayLiteral("quenmoor")};
        for (const QString& a : c.args)
            bytes.append(a.toLocal8Bit());
        std::vector<const char*> argv;
        for (const QByteArray& b : bytes)
            argv.push_back(b.constData());
        const std::string line = c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(commandline::mayAskForHelpOrVersion(int(argv.size()), argv.data()), c.mayAsk) << line;
        if (!c.mayAsk) {
            EXPECT_FALSE(commandline::answerHelpOrVersion(QStringList{QStringLiteral("quenmoor")} + c.args)) << line;
        }
    }
}

// Only a line with nothing but the folder begins the start-up before the
// application exists: any other may hold an option of Qt's, ask for help or
// be refused.
TEST(ClientCommandLineTest, OnlyTheFolderAloneIsAPlainStart)
{
    struct Case {
        std::vector<const char*> args;
        bool plain;
    };
    const Case cases[] = {
        {{}, true},
        {{"--app-dir", "/srv/quenmoor"}, true},
        {{"--app-dir=/srv/quenmoor"}, true},
        {{"--app-dir", "folder"}, true},
        {{"--app-dir"}, false},
        {{"--app-dir="}, false},
        {{"--app-dir", ""}, false},
        {{"--app-dir", "-platform"}, false},
        {{"--app-dir=-v"}, false},
        {{"--app-dirx=/srv"}, false},
        {{"--app-dir", "/srv", "--help"}, false},
        {{"-platform", "offscreen"}, false},
        {{"--help"}, false},
        {{"demo"}, false},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"quenmoor"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string line;
        for (const char* a : c.args)
            line += std::string(a) + ' ';
        EXPECT_EQ(commandline::isPlainStart(int(argv.size()), argv.data()), c.plain) << line;
        if (c.plain) {
            QStringList arguments;
            for (const char* a : argv)
                arguments.append(QString::fromLocal8Bit(a));
            EXPECT_FALSE(commandline::refuseMalformed(arguments)) << line;
            EXPECT_FALSE(commandline::answerHelpOrVersion(arguments)) << line;
        }
    }
}

// A folder holding files named as the libraries the programs link, none of
// them a library: a program that looked for its libraries in the folder it
// was started from would fail to start there.
TEST(ProgramsTest, TakeNoLibraryFromTheFolderTheyAreStartedIn)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"libc.so.6", "libodbc.so.2", "libodbcinst.so.2", "libsodium.so.23", "libQt6Core.so.6",
                             "libQt6Gui.so.6", "libQt6Widgets.so.6", "libfontconfig.so.1"}) {
        QFile planted(folder.filePath(QLatin1String(name)));
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        planted.write("not a library\n");
    }
    for (const QString& program : {testsupport::clientProgram(), testsupport::adminProgram()}) {
        QProcess p;
        p.setWorkingDirectory(folder.path());
        p.start(program, {QStringLiteral("--version")});
        ASSERT_TRUE(p.waitForFinished(30000)) << program.toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << program.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    }
}

// Qt's own options are taken by Qt and are no error of the client's: the run
// goes on to the start-up, which stops at the missing configuration.
TEST(ClientCommandLineTest, QtOptionsAndTheFolderOptionReachTheStartUp)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUENMOOR_MESSAGE_BOXES"), QStringLiteral("stderr"));
    QTemporaryDir emptyFolder;
    const testsupport::ProgramRun run = testsupport::runProgram(
        testsupport::clientProgram(),
        {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--app-dir"), emptyFolder.path()}, {},
        env);
    EXPECT_EQ(run.exitCode, 2) << run.errText().toStdString();
    EXPECT_TRUE(run.errText().contains(QStringLiteral("未找到配置文件！"))) << run.errText().toStdString();
}

} // namespace
