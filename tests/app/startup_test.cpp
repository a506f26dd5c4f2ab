// The start-up of the run: the configuration file, the connection, the
// temporary folder and the examination parameters, with its two stops.
#include "app/examparams.h"
#include "app/startup.h"
#include "appfolder_support.h"
#include "data/vbdboper.h"
#include "platform/messagebox.h"
#include "support/dbfixture.h"
#include "support/programs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

using apptest::AppFolder;
using testsupport::Engine;
using testsupport::TestDatabase;

namespace {

const QString kTitle = QStringLiteral("提示");
const QString kNoConfig = QStringLiteral("未找到配置文件！");
const QString kNoConnection = QStringLiteral("数据库连接失败！");

QByteArray crlfJoined(const QStringList& lines, const QByteArray& tail)
{
    return lines.join(QStringLiteral("\r\n")).toLatin1() + tail;
}

// What the folder holds before the start-up runs.
struct StartupCase {
    std::string name;
    // Writes Model/Config.ini (or not) for the database's four lines.
    std::function<void(const AppFolder&, const TestDatabase&)> prepare;
    // Statements run on the loaded schema before the start-up.
    QStringList setup;
    startup::Outcome outcome;
    QString box; // empty: no box at all
    QString phase;
    QString date;
    QString time;
};

void writeLines(const AppFolder& f, const TestDatabase& d, int count, const QByteArray& tail)
{
    QStringList lines = f.configLines(d);
    while (lines.size() < count)
        lines << lines.first();
    f.writeConfigBytes(crlfJoined(lines.mid(0, count), tail));
}

const QString kSampleDate = QStringLiteral("2027年3月20日");
const QString kSampleTime = QStringLiteral("上午9:00-11:30");

std::vector<StartupCase> cases()
{
    using startup::Outcome;
    return {
        {"NoFile", [](const AppFolder&, const TestDatabase&) {}, {}, Outcome::MissingConfiguration, kNoConfig, {}, {}, {}},
        {"EmptyFile", [](const AppFolder& f, const TestDatabase&) { f.writeConfigBytes({}); }, {},
         Outcome::MissingConfiguration, kNoConfig, {}, {}, {}},
        {"ThreeLines", [](const AppFolder& f, const TestDatabase& d) { writeLines(f, d, 3, "\r\n"); }, {},
         Outcome::MissingConfiguration, kNoConfig, {}, {}, {}},
        {"FiveLines", [](const AppFolder& f, const TestDatabase& d) { writeLines(f, d, 5, "\r\n"); }, {},
         Outcome::MissingConfiguration, kNoConfig, {}, {}, {}},
        {"FifthEmptyLine", [](const AppFolder& f, const TestDatabase& d) { writeLines(f, d, 4, "\r\n\r\n"); }, {},
         Outcome::MissingConfiguration, kNoConfig, {}, {}, {}},
        // The fourth line (the catalogue) is empty, so the line end after it is
        // what makes it a line.
        {"CrLfAfterFourthLine", [](const AppFolder& f, const TestDatabase& d) { writeLines(f, d, 4, "\r\n"); }, {},
         Outcome::Ready, {}, QStringLiteral("报名"), kSampleDate, kSampleTime},
        {"WrongKey", [](const AppFolder& f, const TestDatabase& d) { f.writeConfig(d, QStringLiteral("WRONG")); }, {},
         Outcome::ConnectionFailed, kNoConnection, {}, {}, {}},
        {"NoParametersTable", [](const AppFolder& f, const TestDatabase& d) { f.writeConfig(d); },
         {QStringLiteral("DROP TABLE \"参数\"")}, Outcome::Ready, {}, {}, {}, {}},
        {"PhaseWithBlankBefore", [](const AppFolder& f, const TestDatabase& d) { f.writeConfig(d); },
         {QStringLiteral("UPDATE \"参数\" SET \"值\" = ' 报名' WHERE \"名称\" = '考试状态'")}, Outcome::Ready, {},
         QStringLiteral(" 报名"), kSampleDate, kSampleTime},
        {"PhaseWithBlankAfter", [](const AppFolder& f, const TestDatabase& d) { f.writeConfig(d); },
         {QStringLiteral("UPDATE \"参数\" SET \"值\" = '报名 ' WHERE \"名称\" = '考试状态'")}, Outcome::Ready, {},
         QStringLiteral("报名 "), kSampleDate, kSampleTime},
        {"PhaseRowMissing", [](const AppFolder& f, const TestDatabase& d) { f.writeConfig(d); },
         {QStringLiteral("DELETE FROM \"参数\" WHERE \"名称\" = '考试状态'")}, Outcome::Ready, {},
         QStringLiteral("报名"), kSampleDate, kSampleTime},
        {"PhaseEmpty", [](const AppFolder& f, const TestDatabase& d) { f.writeConfig(d); },
         {QStringLiteral("UPDATE \"参数\" SET \"值\" = '' WHERE \"名称\" = '考试状态'")}, Outcome::Ready, {},
         QStringLiteral("报名"), kSampleDate, kSampleTime},
        {"PhaseNull", [](const AppFolder& f, const TestDatabase& d) { f.writeConfig(d); },
         {QStringLiteral("UPDATE \"参数\" SET \"值\" = NULL WHERE \"名称\" = '考试状态'")}, Outcome::Ready, {},
         QStringLiteral("报名"), kSampleDate, kSampleTime},
        {"PrintingPhaseAndNoDateRow", [](const AppFolder& f, const TestDatabase& d) { f.writeConfig(d); },
         {QStringLiteral("UPDATE \"参数\" SET \"值\" = '打印准考证' WHERE \"名称\" = '考试状态'"),
          QStringLiteral("DELETE FROM \"参数\" WHERE \"名称\" = '考试日期'")},
         Outcome::Ready, {}, QStringLiteral("打印准考证"), {}, kSampleTime},
    };
}

// The client opens the connection on a thread of its own while it builds the
// login window; the outcome must be the same either way.
enum class Path { Serial, WindowWhileConnecting };

struct Param {
    StartupCase c;
    Engine engine;
    Path path;
};

void PrintTo(const Param& p, std::ostream* os) { *os << p.c.name; }

std::string paramName(const ::testing::TestParamInfo<Param>& info)
{
    return info.param.c.name + (info.param.engine == Engine::SQLite ? "_SQLite" : "_PostgreSQL")
        + (info.param.path == Path::Serial ? "" : "_WindowWhileConnecting");
}

std::vector<Param> params()
{
    std::vector<Param> out;
    for (const auto& c : cases()) {
        for (const Path path : {Path::Serial, Path::WindowWhileConnecting}) {
            out.push_back({c, Engine::SQLite, path});
            out.push_back({c, Engine::PostgreSQL, path});
        }
    }
    return out;
}

class StartupTest : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override
    {
        apptest::useProcessOdbcIni();
        database = std::make_unique<TestDatabase>(GetParam().engine);
        if (!database->available())
            GTEST_SKIP() << database->unavailableReason().toStdString();
        database->loadSchema(true);
        for (const QString& s : GetParam().c.setup)
            database->exec(s);
        folder.writeOdbcIni(*database);
        GetParam().c.prepare(folder, *database);
    }

    AppFolder folder;
    std::unique_ptr<TestDatabase> database;
};

TEST_P(StartupTest, EndsOrCompletesAsTheFileAndDatabaseSay)
{
    const StartupCase& c = GetParam().c;
    platform::ScopedMessageRecorder boxes;
    VBDbOper oper;
    // Values of an earlier run must not survive into this one.
    examparams::set(QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x"));

    // Meanwhile, on the calling thread, as the client builds its window: no
    // box may come before it ends, whatever the connection did meanwhile.
    int windowBuilds = 0;
    const auto buildWindow = [&boxes, &windowBuilds, caller = std::this_thread::get_id()] {
        ++windowBuilds;
        EXPECT_EQ(std::this_thread::get_id(), caller);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(boxes.shown.isEmpty());
    };
    const startup::Outcome outcome = GetParam().path == Path::Serial
        ? startup::run(folder.systemPath(), boxes, oper)
        : startup::run(folder.systemPath(), boxes, oper, buildWindow);

    EXPECT_EQ(outcome, c.outcome);
    if (GetParam().path == Path::WindowWhileConnecting) {
        EXPECT_EQ(windowBuilds, c.outcome == startup::Outcome::MissingConfiguration ? 0 : 1);
    }
    if (c.box.isEmpty()) {
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.first().text.toStdString();
    } else {
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0].text, c.box);
        EXPECT_EQ(boxes.shown[0].title, kTitle);
        EXPECT_EQ(boxes.shown[0].icon, platform::MessageIcon::Information);
        EXPECT_EQ(boxes.shown[0].buttons, platform::MessageButtons::Ok);
    }
    switch (c.outcome) {
    case startup::Outcome::Ready:
        EXPECT_EQ(startup::exitStatus(outcome), 0);
        EXPECT_TRUE(oper.State());
        EXPECT_TRUE(folder.tempExists());
        break;
    case startup::Outcome::MissingConfiguration:
        EXPECT_EQ(startup::exitStatus(outcome), 2);
        // Nothing after the box: no connection attempt, no folder, no parameter.
        EXPECT_TRUE(oper.LastConnectionString().isEmpty());
        EXPECT_FALSE(folder.tempExists());
        break;
    case startup::Outcome::ConnectionFailed:
        EXPECT_EQ(startup::exitStatus(outcome), 3);
        EXPECT_FALSE(oper.State());
        EXPECT_FALSE(folder.tempExists());
        EXPECT_EQ(oper.Connection().statementsSent(), 0);
        break;
    }
    EXPECT_EQ(examparams::ExamPhase(), c.phase);
    EXPECT_EQ(examparams::ExamDate(), c.date);
    EXPECT_EQ(examparams::ExamTime(), c.time);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupTest, ::testing::ValuesIn(params()), paramName);

TEST(StartupExitStatus, EachStopHasItsOwnNonZeroStatus)
{
    const int missing = startup::exitStatus(startup::Outcome::MissingConfiguration);
    const int failed = startup::exitStatus(startup::Outcome::ConnectionFailed);
    EXPECT_NE(missing, 0);
    EXPECT_NE(failed, 0);
    EXPECT_NE(missing, failed);
    EXPECT_EQ(startup::exitStatus(startup::Outcome::Ready), 0);
}

TEST(StartupTempFolder, AnExistingTempFolderChangesNothingAndAFailureIsReportedWithoutStopping)
{
    apptest::useProcessOdbcIni();
    TestDatabase database(Engine::SQLite);
    database.loadSchema(true);
    AppFolder folder;
    folder.writeOdbcIni(database);
    folder.writeConfig(database);
    {
        platform::ScopedMessageRecorder boxes;
        VBDbOper oper;
        ASSERT_TRUE(QDir().mkpath(folder.modelFile(QStringLiteral("Temp"))));
        EXPECT_EQ(startup::run(folder.systemPath(), boxes, oper), startup::Outcome::Ready);
        EXPECT_TRUE(boxes.shown.isEmpty());
    }
    {
        // A file where the folder should be: CreateDir's own box, then the run goes on.
        ASSERT_TRUE(QDir(folder.modelFile(QStringLiteral("Temp"))).removeRecursively());
        QFile blocker(folder.modelFile(QStringLiteral("Temp")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        platform::ScopedMessageRecorder boxes;
        VBDbOper oper;
        EXPECT_EQ(startup::run(folder.systemPath(), boxes, oper), startup::Outcome::Ready);
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0].icon, platform::MessageIcon::None);
        EXPECT_EQ(boxes.shown[0].buttons, platform::MessageButtons::Ok);
        EXPECT_EQ(examparams::ExamPhase(), QStringLiteral("报名"));
    }
}

// The executable itself: the boxes go to standard error (headless), and the
// exit status tells the stop.
class StartupProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = QCoreApplication::applicationDirPath() + QStringLiteral("/../app/quenmoor");
        if (!QFileInfo(program).isExecutable())
            GTEST_SKIP() << "the quenmoor executable is not built beside the tests";
        apptest::useProcessOdbcIni();
    }

    struct Result {
        int status = -1;
        QString err;
        QString out;
    };

    // childSetup runs in the child before the client starts (to change its
    // account, say).
    Result start(const AppFolder& folder, const std::function<void()>& childSetup = {})
    {
        QProcess p;
        if (childSetup)
            p.setChildProcessModifier(childSetup);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUENMOOR_MESSAGE_BOXES"), QStringLiteral("stderr"));
        env.insert(QStringLiteral("QUENMOOR_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
        env.remove(QStringLiteral("ODBCINI"));
        env.remove(QStringLiteral("QUENMOOR_APP_DIR"));
        // In a sanitizer build the driver manager has unloaded the SQLite
        // driver by the time the child's leak check runs, so the driver's own
        // allocations cannot be told from ours there; the in-process tests run
        // our code under the leak check instead.
        env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        p.setProcessEnvironment(env);
        p.start(program, {QStringLiteral("--app-dir"), folder.nativePath()});
        EXPECT_TRUE(p.waitForFinished(60000));
        Result r;
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.err = QString::fromUtf8(p.readAllStandardError());
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        return r;
    }

    QString program;
};

TEST_F(StartupProcessTest, MissingConfigurationEndsWithStatusTwo)
{
    AppFolder folder;
    const Result r = start(folder);
    EXPECT_EQ(r.status, startup::kExitMissingConfiguration);
    EXPECT_TRUE(r.err.contains(kTitle + QStringLiteral(": ") + kNoConfig)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("quenmoor: ") + folder.modelFile(QStringLiteral("Config.ini"))
                               + QStringLiteral(" does not exist")))
        << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("shown")));
    EXPECT_FALSE(folder.tempExists());
}

TEST_F(StartupProcessTest, FailedConnectionEndsWithStatusThree)
{
    TestDatabase database(Engine::SQLite);
    database.loadSchema(true);
    AppFolder folder;
    folder.writeOdbcIni(database);
    folder.writeConfig(database, QStringLiteral("WRONG"));
    const Result r = start(folder);
    EXPECT_EQ(r.status, startup::kExitConnectionFailed);
    EXPECT_TRUE(r.err.contains(kTitle + QStringLiteral(": ") + kNoConnection)) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("错误信息")));
    EXPECT_FALSE(r.out.contains(QStringLiteral("shown")));
    EXPECT_FALSE(folder.tempExists());
}

struct ProblemCase {
    const char* name;
    std::function<void(const AppFolder&)> prepare;
    QString reason; // after the file's path
};

class StartupConfigurationProblemTest : public StartupProcessTest, public ::testing::WithParamInterface<ProblemCase> {};

// Besides the box, standard error says what is wrong with the file.
TEST_P(StartupConfigurationProblemTest, IsToldOnStandardErrorAsWellAsInTheBox)
{
    const ProblemCase& c = GetParam();
    AppFolder folder;
    c.prepare(folder);
    const Result r = start(folder);
    EXPECT_EQ(r.status, startup::kExitMissingConfiguration);
    EXPECT_TRUE(r.err.contains(kTitle + QStringLiteral(": ") + kNoConfig)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(c.reason.arg(folder.modelFile(QStringLiteral("Config.ini"))))) << r.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, StartupConfigurationProblemTest,
    ::testing::Values(
        ProblemCase{"ThreeLines", [](const AppFolder& f) { f.writeConfigBytes("a\r\nb\r\nc\r\n"); },
                    QStringLiteral("quenmoor: %1 holds 3 lines, not 4")},
        ProblemCase{"Empty", [](const AppFolder& f) { f.writeConfigBytes(""); },
                    QStringLiteral("quenmoor: %1 holds 0 lines, not 4")},
        ProblemCase{"LineEndsOfLfAlone", [](const AppFolder& f) { f.writeConfigBytes("a\nb\nc\n\n"); },
                    QStringLiteral("quenmoor: %1 holds 1 lines, not 4: its lines end with LF alone, and they must end "
                                   "with CR LF")},
        ProblemCase{"NoRegularFile",
                    [](const AppFolder& f) {
                        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), f.modelFile(QStringLiteral("Config.ini"))));
                    },
                    QStringLiteral("quenmoor: %1 is not a regular file")},
        ProblemCase{"AFolderInItsPlace",
                    [](const AppFolder& f) { QDir().mkpath(f.modelFile(QStringLiteral("Config.ini"))); },
                    QStringLiteral("quenmoor: %1 is a folder, not the configuration file")}),
    [](const ::testing::TestParamInfo<ProblemCase>& row) { return std::string(row.param.name); });

// The account nobody, for running the client as an applicant's account.
struct Nobody {
    uid_t uid = 0;
    gid_t gid = 0;
    // Run in the child before the client starts.
    std::function<void()> become() const
    {
        return [uid = uid, gid = gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(127);
        };
    }
};

// Whether account may run program (every folder above it open to others).
bool mayRun(const Nobody& account, const QString& program)
{
    const QByteArray path = QFile::encodeName(program);
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        account.become()();
        ::_exit(::access(path.constData(), X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// nobody, when this process may run program as that account (it runs as
// root); else nothing, with the reason in *why. A program in a tree nobody
// may not enter (one under /root) is copied into a folder open to all first,
// and program names the copy.
std::optional<Nobody> nobodyWhoMayRun(QString& program, std::string* why)
{
    if (::geteuid() != 0) {
        *why = "running the client under another account needs root";
        return std::nullopt;
    }
    const passwd* account = ::getpwnam("nobody");
    if (!account) {
        *why = "no account nobody";
        return std::nullopt;
    }
    const Nobody nobody{account->pw_uid, account->pw_gid};
    if (mayRun(nobody, program))
        return nobody;
    static QTemporaryDir open;
    const QString copy = open.filePath(QStringLiteral("quenmoor"));
    if (open.isValid() && !QFileInfo::exists(copy)) {
        QFile::copy(program, copy);
        QFile::setPermissions(open.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                               | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup
                                               | QFileDevice::ExeGroup);
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                        | QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    }
    if (!mayRun(nobody, copy)) {
        *why = "the account nobody may not run " + program.toStdString() + " or a copy of it";
        return std::nullopt;
    }
    program = copy;
    return nobody;
}

// The client runs as the applicant's account, the file was written by root:
// the file is there, and the client says that it may not read it. Once
// write-config gives the file to that account, the start-up reads it and goes
// on to the connection.
TEST_F(StartupProcessTest, ConfigurationTheAccountMayNotReadIsNotTakenForAMissingOne)
{
    std::string why;
    const std::optional<Nobody> nobody = nobodyWhoMayRun(program, &why);
    if (!nobody)
        GTEST_SKIP() << why;
    const auto asNobody = nobody->become();

    AppFolder folder;
    // The folders are open to all, as an installation's are; only the file's
    // own mode keeps it from the applicant's account.
    for (const QString& dir : {folder.nativePath(), folder.modelFile(QString())})
        QFile::setPermissions(dir, QFile::permissions(dir) | QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QStringList write{QStringLiteral("write-config"), QStringLiteral("--app-dir"), folder.nativePath(),
                            QStringLiteral("--server"), QStringLiteral("127.0.0.1,1"), QStringLiteral("--user"),
                            QStringLiteral("office"), QStringLiteral("--catalog"), QStringLiteral("exam")};
    ASSERT_EQ(testsupport::runProgram(testsupport::adminProgram(), write, "pw\n").exitCode, 0);

    const Result denied = start(folder, asNobody);
    EXPECT_EQ(denied.status, startup::kExitMissingConfiguration) << denied.err.toStdString();
    EXPECT_TRUE(denied.err.contains(kTitle + QStringLiteral(": ") + kNoConfig)) << denied.err.toStdString();
    EXPECT_TRUE(denied.err.contains(QStringLiteral("quenmoor: ") + folder.modelFile(QStringLiteral("Config.ini"))
                                    + QStringLiteral(" is there, but the account nobody may not read it (its owner "
                                                     "is root)")))
        << denied.err.toStdString();

    // A folder above that the account may not look into is named as such.
    QFile::setPermissions(folder.modelFile(QString()), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                           | QFileDevice::ExeOwner);
    const Result hidden = start(folder, asNobody);
    EXPECT_EQ(hidden.status, startup::kExitMissingConfiguration);
    EXPECT_TRUE(hidden.err.contains(QStringLiteral("quenmoor: the account nobody may not look into ")
                                    + QDir::cleanPath(folder.modelFile(QString()))))
        << hidden.err.toStdString();
    QFile::setPermissions(folder.modelFile(QString()), QFile::permissions(folder.modelFile(QString()))
                                                           | QFileDevice::ReadOther | QFileDevice::ExeOther);

    ASSERT_EQ(testsupport::runProgram(testsupport::adminProgram(), write + QStringList{QStringLiteral("--owner"),
                                                                                        QStringLiteral("nobody")},
                                      "pw\n")
                  .exitCode,
              0);
    const Result read = start(folder, asNobody);
    EXPECT_EQ(read.status, startup::kExitConnectionFailed) << read.err.toStdString();
    EXPECT_FALSE(read.err.contains(kNoConfig)) << read.err.toStdString();
}

// An installation's Model/odbc.ini is root's, and the applicant's account
// may only read it; the driver manager takes a file it may not append to for
// one without data sources, so the client reads it from a copy of its own.
TEST_F(StartupProcessTest, DataSourceInAFileTheAccountMayOnlyReadIsFound)
{
    std::string why;
    const std::optional<Nobody> nobody = nobodyWhoMayRun(program, &why);
    if (!nobody)
        GTEST_SKIP() << why;
    // A server, so that no database file needs giving to the account.
    TestDatabase database(Engine::PostgreSQL);
    if (!database.available())
        GTEST_SKIP() << database.unavailableReason().toStdString();
    database.loadSchema(true);
    const uid_t uid = nobody->uid;
    const gid_t gid = nobody->gid;
    const auto asNobody = nobody->become();
    AppFolder folder;
    folder.writeOdbcIni(database);
    folder.writeConfig(database);
    for (const QString& dir : {folder.nativePath(), folder.modelFile(QString())})
        QFile::setPermissions(dir, QFile::permissions(dir) | QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QByteArray config = QFile::encodeName(folder.modelFile(QStringLiteral("Config.ini")));
    ASSERT_EQ(::chown(config.constData(), uid, gid), 0);
    ASSERT_TRUE(QDir().mkpath(folder.modelFile(QStringLiteral("Temp"))));
    ASSERT_EQ(::chown(QFile::encodeName(folder.modelFile(QStringLiteral("Temp"))).constData(), uid, gid), 0);
    ASSERT_TRUE(QFile::setPermissions(folder.modelFile(QStringLiteral("odbc.ini")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther));

    const QStringList copiesBefore = QDir::temp().entryList({QStringLiteral("quenmoor-odbcini-*")}, QDir::Dirs);
    const Result r = start(folder, asNobody);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("shown"))) << r.err.toStdString();
    EXPECT_EQ(QDir::temp().entryList({QStringLiteral("quenmoor-odbcini-*")}, QDir::Dirs), copiesBefore)
        << "the copy is removed at the end";
}

// A refused login is told on standard error with the server's reason, the
// password never with it.
TEST_F(StartupProcessTest, RefusedLoginIsToldWithoutThePassword)
{
    TestDatabase database(Engine::PostgreSQL);
    if (!database.available())
        GTEST_SKIP() << database.unavailableReason().toStdString();
    database.loadSchema(true);
    AppFolder folder;
    folder.writeOdbcIni(database);
    const QString wrong = QStringLiteral("Wrong-Secret-77");
    QString error;
    ASSERT_TRUE(configfile::write(folder.nativePath(), {folder.dataSource(), database.user(), wrong, QString()},
                                  configKey(), 0600, &error))
        << error.toStdString();
    const Result r = start(folder);
    EXPECT_EQ(r.status, startup::kExitConnectionFailed) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("quenmoor: the database connection could not be opened: ")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("password authentication failed"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(wrong)) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(wrong));
}

// The demo's database file deleted or replaced by something that is no
// database: the open fails, start-up stops, and no empty database is made.
TEST_F(StartupProcessTest, LostDatabaseFileEndsWithStatusThree)
{
    struct Case {
        const char* name;
        std::function<void(const QString& file)> lose;
        bool fileAfterwards;
    };
    const Case cases[] = {
        {"deleted", [](const QString& file) { ASSERT_TRUE(QFile::remove(file)); }, false},
        {"not a database",
         [](const QString& file) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(QByteArray("This is a letter, not a database.\n").repeated(200));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase database(Engine::SQLite);
        database.loadSchema(true);
        AppFolder folder;
        folder.writeOdbcIni(database);
        folder.writeConfig(database);
        c.lose(database.sqliteFile());
        QByteArray before;
        if (c.fileAfterwards) {
            QFile f(database.sqliteFile());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            before = f.readAll();
        }
        const Result r = start(folder);
        EXPECT_EQ(r.status, startup::kExitConnectionFailed) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(kTitle + QStringLiteral(": ") + kNoConnection)) << r.err.toStdString();
        // Standard error says why, for whoever set the client up.
        EXPECT_TRUE(r.err.contains(QStringLiteral("quenmoor: the database connection could not be opened: ")))
            << r.err.toStdString();
        EXPECT_FALSE(r.out.contains(QStringLiteral("shown")));
        EXPECT_EQ(QFileInfo::exists(database.sqliteFile()), c.fileAfterwards);
        if (c.fileAfterwards) {
            QFile f(database.sqliteFile());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), before);
        }
    }
}

// Qt's print support and CUPS come from the printing module at the first
// print; none of them, nor what CUPS pulls in, is loaded to start.
TEST_F(StartupProcessTest, NeedsNoPrintingLibraryToStart)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {program});
    ASSERT_TRUE(ldd.waitForFinished(60000));
    const QString needed = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    ASSERT_TRUE(needed.contains(QStringLiteral("libQt6Widgets"))) << needed.toStdString();
    for (const char* library : {"libQt6PrintSupport", "libcups", "libgnutls", "libkrb5", "libavahi"})
        EXPECT_FALSE(needed.contains(QLatin1String(library))) << library;
    EXPECT_TRUE(QFileInfo(QFileInfo(program).absolutePath() + QStringLiteral("/quenmoor-printing.so")).isFile());
}

TEST_F(StartupProcessTest, CompleteStartUpShowsTheLoginWindow)
{
    TestDatabase database(Engine::SQLite);
    database.loadSchema(true);
    AppFolder folder;
    folder.writeOdbcIni(database);
    folder.writeConfig(database);
    const Result r = start(folder);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("shown")));
    EXPECT_TRUE(folder.tempExists());
}

} // namespace
