// The office's commands through the real quenmoor-admin on both engines: each
// case is a command line and the rows it leaves.
#include "support/officedb.h"

#include "platform/db.h"
#include "platform/transaction.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace officetest;

namespace {

// Runs the office's commands as child processes against a prepared office database and compares
// exit code, printed text and the rows left behind. A table of cases covers single commands on
// both engines; each case gets its own OfficeFixture, so none sees another's changes. Further
// tests cover where the connection string comes from, several commands started together, a missing
// or empty SQLite file, a change held uncommitted by another connection, and a GBK locale. Rows
// are compared as text, with the columns joined by | and ∅ standing for null, which differs from
// an empty field.
struct CommandCase {
    const char* name;
    const char* setup;        // a statement run first, or nullptr
    QStringList command;      // --odbc is added
    int exitCode;
    const char* query;        // the rows to look at afterwards
    QStringList rows;
    const char* said = "";    // a text stdout or stderr must hold
};

// Googletest finds this through the argument's namespace, so it must stay in the same one as
// CommandCase. A failing case is then shown by its name.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

// The engine comes first and the case second; the unpacking in the test and the naming function
// below depend on that order.
class OfficeCommands : public ::testing::TestWithParam<std::tuple<Engine, CommandCase>> {};

TEST_P(OfficeCommands, LeaveTheirRows)
{
    const auto& [engine, c] = GetParam();
    OfficeFixture office(engine);
    if (!office.setUp())
        GTEST_SKIP() << office.database.unavailableReason().toStdString();
    // Runs after the fixture has put its own rows in place, so a statement here can remove or
    // alter them before the command sees them.
    if (c.setup)
        office.database.exec(QString::fromUtf8(c.setup));
    // The fixture adds its own connection string to the arguments.
    const testsupport::ProgramRun run = office.admin(c.command);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errText().toStdString() << run.outText().toStdString();
    // Compared for refused commands too: a non-zero exit code is not enough, the rows must also be
    // as they were.
    EXPECT_EQ(office.rows(QString::fromUtf8(c.query)), c.rows);
    // Both streams are searched together, so a case need not say whether its text is a result or
    // an error.
    EXPECT_TRUE((run.outText() + run.errText()).contains(QString::fromUtf8(c.said)))
        << "expected " << c.said << " in:\n" << run.outText().toStdString() << run.errText().toStdString();
}

// Also serves cases that only show something, where the phase must simply still be 报名.
const char* const kPhase = "SELECT \"值\" FROM \"参数\" WHERE \"名称\" = '考试状态'";
// Sorted by number, so the expected lists show the order of the entries as well as their numbers.
const char* const kPosts = "SELECT \"编号\", \"值\" FROM \"词典\" WHERE \"字段\" = '应聘岗位' ORDER BY \"编号\"";
// After the ID number come reviewed, accepted, reason, room and seat. An accepted applicant in
// room 2 on seat 3 reads True|True|∅|2|3 after his number.
const char* const kReview = "SELECT \"身份证号码\", \"审核\", \"通过\", \"理由\", \"考场编号\", \"座位号\" FROM \"考生\" ORDER BY \"身份证号码\"";
const char* const kPasswords = "SELECT \"登录密码\" FROM \"考生\" ORDER BY \"身份证号码\"";

// The applicants as every case finds them.
const QStringList kReviewBefore{
    kNotReviewed + QStringLiteral("|False|False|∅|∅|∅"),
    kAccepted + QStringLiteral("|True|True|∅|2|3"),
    kRejected + QStringLiteral("|True|False|材料不全|∅|∅"),
};
const QStringList kPostsBefore{"1|综合管理岗", "2|财务会计岗", "3|计算机信息岗", "4|文秘岗"};

// Built from the lists above, which must stay defined before it, as objects in one file are
// initialised in order. Exit code 1 means the data did not allow the command, 2 that the command
// line was wrong. --at counts places, not stored numbers: with entry 1 deleted the numbers are 2,
// 3, 4, so --at 2 gives the new entry number 3 and moves the old 3 and 4 to 4 and 5. Accepting
// leaves an empty reason where there was null. Assigning seats keeps the seat already held, 2|3,
// and gives the newcomer 1|1.
const CommandCase kCases[] = {
    {"PhaseOpensPrinting", nullptr, {"phase", "打印准考证"}, 0, kPhase, {"打印准考证"}, "ticket printing open"},
    {"PhaseIsShownWithItsMeaning", nullptr, {"phase"}, 0, kPhase, {"报名"}, "registration open"},
    {"PhaseWithABlankIsKeptAndClosesAll", nullptr, {"phase", " 报名"}, 0, kPhase, {" 报名"}, "closed"},
    {"PhaseAddsAMissingRow", "DELETE FROM \"参数\" WHERE \"名称\" = '考试状态'", {"phase", "报名"}, 0, kPhase, {"报名"}},
    {"ParamGivesEveryRowOfTheNameTheValue",
     "INSERT INTO \"参数\" (\"名称\", \"值\") VALUES ('考试日期', '旧的')",
     {"param", "考试日期", "2027年4月1日"}, 0,
     "SELECT \"值\" FROM \"参数\" WHERE \"名称\" = '考试日期'", {"2027年4月1日", "2027年4月1日"}},
    {"ParamAddsANewRow", nullptr, {"param", "考场须知", "携带身份证, 提前30分钟入场"}, 0,
     "SELECT \"值\" FROM \"参数\" WHERE \"名称\" = '考场须知'", {"携带身份证, 提前30分钟入场"}},
    {"ParamShowsItsValue", nullptr, {"param", "考试时间"}, 0, kPhase, {"报名"}, "上午9:00-11:30"},
    {"ParamOfAnUnknownNameIsRefused", nullptr, {"param", "没有"}, 1, kPhase, {"报名"}, "no parameter is named 没有"},
    {"DictAddAtMovesTheRestDown", nullptr, {"dict", "add", "应聘岗位", "法务岗", "--at", "2"}, 0, kPosts,
     {"1|综合管理岗", "2|法务岗", "3|财务会计岗", "4|计算机信息岗", "5|文秘岗"}},
    {"DictAddAtCountsPlacesNotNumbers", "DELETE FROM \"词典\" WHERE \"字段\" = '应聘岗位' AND \"编号\" = 1",
     {"dict", "add", "应聘岗位", "法务岗", "--at", "2"}, 0, kPosts, {"2|财务会计岗", "3|法务岗", "4|计算机信息岗", "5|文秘岗"},
     "added at 2"},
    {"DictAddAtBeyondTheEndAppends", nullptr, {"dict", "add", "应聘岗位", "法务岗", "--at", "9"}, 0, kPosts,
     {"1|综合管理岗", "2|财务会计岗", "3|计算机信息岗", "4|文秘岗", "5|法务岗"}, "added at 5"},
    {"DictAddAppends", nullptr, {"dict", "add", "应聘岗位", "法务岗"}, 0, kPosts,
     {"1|综合管理岗", "2|财务会计岗", "3|计算机信息岗", "4|文秘岗", "5|法务岗"}},
    {"DictAddFirstInAnEmptyList", "DELETE FROM \"词典\" WHERE \"字段\" = '应聘岗位'", {"dict", "add", "应聘岗位", "法务岗"},
     0, kPosts, {"1|法务岗"}},
    {"DictRemoveTellsWhoChoseIt", nullptr, {"dict", "remove", "应聘岗位", "文秘岗"}, 0, kPosts,
     {"1|综合管理岗", "2|财务会计岗", "3|计算机信息岗"}, "2 applicant(s) chose 文秘岗"},
    {"DictRefusesAValueTwice", nullptr, {"dict", "add", "应聘岗位", "文秘岗"}, 1, kPosts, kPostsBefore, "already lists"},
    {"DictRefusesAColumnWithoutAList", nullptr, {"dict", "add", "专业", "数学"}, 1,
     "SELECT count(*) FROM \"词典\" WHERE \"字段\" = '专业'", {"0"}, "not one of the form's drop-down lists"},
    {"DictRemoveOfAnUnlistedValueIsRefused", nullptr, {"dict", "remove", "应聘岗位", "法务岗"}, 1, kPosts, kPostsBefore},
    {"DictRefusesAPositionBelowOne", nullptr, {"dict", "add", "应聘岗位", "法务岗", "--at", "0"}, 2, kPosts, kPostsBefore},
    {"ReviewAcceptSetsBothFlags", nullptr, {"review", kNotReviewed, "--accept"}, 0, kReview,
     {kNotReviewed + "|True|True||∅|∅", kReviewBefore[1], kReviewBefore[2]}},
    {"ReviewAcceptOfARejectedApplicantClearsTheReason", nullptr, {"review", kRejected, "--accept"}, 0, kReview,
     {kReviewBefore[0], kReviewBefore[1], kRejected + "|True|True||∅|∅"}},
    {"ReviewRejectGivesTheReasonAndFreesTheSeat", nullptr, {"review", kAccepted, "--reject", "照片不合格"}, 0, kReview,
     {kReviewBefore[0], kAccepted + "|True|False|照片不合格|∅|∅", kReviewBefore[2]}, "gave up his room and seat"},
    {"ReviewOfAnUnknownNumberChangesNothing", nullptr, {"review", "110101199009090099", "--accept"}, 1, kReview,
     kReviewBefore, "no applicant has the ID number 110101199009090099"},
    // Typed as SQL Server's collation compares it, a number finds the row
    // that holds it (the review then names the stored number).
    {"ReviewFindsANumberTypedWithTrailingBlanks", nullptr, {"review", kNotReviewed + "  ", "--accept"}, 0, kReview,
     {kNotReviewed + "|True|True||∅|∅", kReviewBefore[1], kReviewBefore[2]}, "110101199001010011: 审核通过"},
    {"ReviewFindsARowHoldingTheNumberWithATrailingBlank",
     "UPDATE \"考生\" SET \"身份证号码\" = '110101199001010011 ' WHERE \"身份证号码\" = '110101199001010011'",
     {"review", kNotReviewed, "--accept"}, 0, kReview,
     {kNotReviewed + " |True|True||∅|∅", kReviewBefore[1], kReviewBefore[2]}},
    {"ReviewFindsANumberTypedWithASmallLetter",
     "UPDATE \"考生\" SET \"身份证号码\" = '11010119900101001X' WHERE \"身份证号码\" = '110101199001010011'",
     {"review", "11010119900101001x", "--reject", "照片不清"}, 0, kReview,
     {"11010119900101001X|True|False|照片不清|∅|∅", kReviewBefore[1], kReviewBefore[2]}, "11010119900101001X: 审核未通过"},
    {"ReviewRejectWithoutAReasonIsRefused", nullptr, {"review", kNotReviewed, "--reject", " "}, 2, kReview, kReviewBefore},
    {"ReviewWithBothDecisionsIsRefused", nullptr, {"review", kNotReviewed, "--accept", "--reject", "x"}, 2, kReview,
     kReviewBefore},
    {"SeatsClearFreesEverySeat", nullptr, {"seats", "clear"}, 0, kReview,
     {kReviewBefore[0], kAccepted + "|True|True|∅|∅|∅", kReviewBefore[2]}, "1 seat(s) cleared"},
    {"SeatsAssignSeatsTheAcceptedWithoutOne",
     "UPDATE \"考生\" SET \"审核\" = TRUE, \"通过\" = TRUE WHERE \"身份证号码\" = '110101199001010011'",
     {"seats", "assign", "--per-room", "3"}, 0, kReview,
     {kNotReviewed + "|True|True|∅|1|1", kReviewBefore[1], kReviewBefore[2]}},
    {"SeatsAssignWithoutRoomsIsRefused", "DELETE FROM \"考场\"", {"seats", "assign", "--per-room", "3"}, 1, kReview,
     kReviewBefore, "there are no rooms yet"},
    {"PasswordResetOfAnUnknownNumberIsRefused", nullptr, {"password", "reset", "110101199009090099"}, 1, kPasswords,
     {"pw1", "pw2", "pw3"}},
    {"PasswordOnTheCommandLineIsRefused", nullptr, {"password", "reset", kNotReviewed, "--password", "x"}, 2, kPasswords,
     {"pw1", "pw2", "pw3"}, "never from the command line"},
};

// Each case runs once on each engine, so a new line in kCases gives two tests.
INSTANTIATE_TEST_SUITE_P(Office, OfficeCommands,
                         ::testing::Combine(::testing::Values(Engine::SQLite, Engine::PostgreSQL), ::testing::ValuesIn(kCases)),
                         [](const ::testing::TestParamInfo<std::tuple<Engine, CommandCase>>& p) {
                             // The case's name must be unique in the table, since googletest
                             // refuses two tests of one name; the engine's name keeps the two runs
                             // apart.
                             return std::string(std::get<1>(p.param).name) + "_" + engineName(std::get<0>(p.param));
                         });

class OfficeConnection : public ::testing::TestWithParam<Engine> {};

TEST_P(OfficeConnection, StringFromStandardInputOrAWarningForAPasswordOnTheCommandLine)
{
    OfficeFixture office(GetParam());
    if (!office.setUp())
        GTEST_SKIP() << office.database.unavailableReason().toStdString();
    // Started directly and not through the fixture, which would put the string on the command
    // line, the very thing avoided here.
    const testsupport::ProgramRun piped = testsupport::runProgram(
        testsupport::adminProgram(), {"phase", "打印准考证", "--odbc", "-"}, office.database.connectionString().toUtf8() + "\n");
    EXPECT_EQ(piped.exitCode, 0) << piped.errText().toStdString();
    EXPECT_FALSE(piped.errText().contains(QStringLiteral("warning")));
    // The phase has changed in this fixture's database, so the string read from the input led to
    // the right place.
    EXPECT_EQ(office.rows(QString::fromUtf8(kPhase)), QStringList{"打印准考证"});

    // The test server's string holds Pwd=; the SQLite file's holds none.
    const testsupport::ProgramRun given = office.admin({"phase"});
    EXPECT_EQ(given.exitCode, 0);
    // Compares two truths, so it fails both when the warning is missing on PostgreSQL and when it
    // appears on SQLite.
    EXPECT_EQ(given.errText().contains(QStringLiteral("warning: the connection string on the command line holds a password")),
              GetParam() == Engine::PostgreSQL)
        << given.errText().toStdString();

    // No input is sent at all. The program must give up with the code for wrong usage instead of
    // trying to open something.
    const testsupport::ProgramRun nothing = testsupport::runProgram(testsupport::adminProgram(), {"phase", "--odbc", "-"});
    EXPECT_EQ(nothing.exitCode, 2);
    EXPECT_TRUE(nothing.errText().contains(QStringLiteral("expected the connection string")));
}

// Additions to a drop-down list at once, as two offices' clerks may make
// them: one entry for one value, and every entry a number of its own.
// Starts every command at once and returns how many of them succeeded.
int runAtOnce(const OfficeFixture& office, const QList<QStringList>& commands)
{
    // A QProcess can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const QStringList& args : commands) {
        runs.push_back(std::make_unique<QProcess>());
        // Returns without waiting for the program to end, which lets the runs overlap. Waiting in
        // this loop would run them one after another and test nothing about concurrency.
        runs.back()->start(testsupport::adminProgram(), args + QStringList{"--odbc", office.database.connectionString()});
    }
    int succeeded = 0;
    for (auto& p : runs) {
        // Up to a minute for each process. A command stuck on a lock fails the test here instead
        // of hanging it.
        EXPECT_TRUE(p->waitForFinished(60000));
        // The comparison adds 1 for exit code 0 and nothing otherwise.
        succeeded += p->exitCode() == 0;
    }
    return succeeded;
}

TEST_P(OfficeConnection, DictionaryAdditionsAtOnceKeepOneEntryAValueAndDistinctNumbers)
{
    OfficeFixture office(GetParam());
    if (!office.setUp())
        GTEST_SKIP() << office.database.unavailableReason().toStdString();
    // Six times the same command, each trying to add the same value to the same list.
    QList<QStringList> same(6, QStringList{"dict", "add", "应聘岗位", "审计岗"});
    const int added = runAtOnce(office, same);
    EXPECT_EQ(office.rows(QStringLiteral("SELECT count(*) FROM \"词典\" WHERE \"字段\" = '应聘岗位' AND \"值\" = '审计岗'")),
              QStringList{"1"});
    // The table must hold exactly one such entry, and no two commands may claim to have made it.
    // The commands that lose are expected to fail.
    EXPECT_LE(added, 1);
    QList<QStringList> inserted;
    // Five different values all aimed at the second place, so each command has to move the same
    // entries down and they collide on the numbers.
    for (int i = 0; i < 5; ++i)
        inserted << QStringList{"dict", "add", "应聘岗位", QStringLiteral("岗%1").arg(i), "--at", "2"};
    // The number of successes is not looked at; only the numbers in the list are judged.
    runAtOnce(office, inserted);
    const QStringList numbers
        = office.rows(QStringLiteral("SELECT \"编号\" FROM \"词典\" WHERE \"字段\" = '应聘岗位' ORDER BY \"编号\""));
    // A set drops repeated values, so the sizes agree only when no number occurs twice. Gaps
    // between numbers are allowed.
    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), numbers.size()) << numbers.join(QLatin1Char(' ')).toStdString();
}

TEST_P(OfficeConnection, ParameterSetAtOnceByManyKeepsOneRowOfTheName)
{
    OfficeFixture office(GetParam());
    if (!office.setUp())
        GTEST_SKIP() << office.database.unavailableReason().toStdString();
    for (int round = 0; round < 3; ++round) {
        // A new name for each round, so the six commands again find no row and compete to add it.
        // With the old name they would only update the row already there.
        const QString name = QStringLiteral("须知%1").arg(round);
        QList<QStringList> commands;
        for (int i = 0; i < 6; ++i)
            commands << QStringList{"param", name, QStringLiteral("值%1").arg(i)};
        // Unlike adding to a list, setting a parameter has no losers: a command that finds the row
        // already made gives it its own value.
        EXPECT_EQ(runAtOnce(office, commands), 6);
        // Only the number of rows is checked, because which of the six values stays depends on who
        // came last.
        EXPECT_EQ(office.rows(QStringLiteral("SELECT count(*) FROM \"参数\" WHERE \"名称\" = '%1'").arg(name)),
                  QStringList{"1"});
    }
}

QUENMOOR_ON_BOTH_ENGINES(OfficeConnection);

// A SQLite file that is not there fails the open, as a database that cannot
// be reached does, and no empty database is left in its place.
TEST(OfficeConnectionToAMissingFile, FailsTheOpenAndMakesNoFile)
{
    QTemporaryDir folder;
    // Only named here; the file is not made until the second half of the test.
    const QString file = folder.filePath(QStringLiteral("gone.db"));
    // Commands of different kinds, as each of them has to refuse the missing file.
    const QList<QStringList> commands = {
        {"phase"},
        {"applicants", "list"},
        {"rooms", "list"},
        {"ticket-preview", "--id", "1", "--out", folder.filePath(QStringLiteral("t.png"))},
    };
    // Also through a data source of the driver manager's that names the file.
    QFile ini(folder.filePath(QStringLiteral("odbc.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[gone]\nDriver = SQLite3\nDatabase = %1\n").arg(file).toUtf8());
    // Closed before the first run, so that the data source is on disk when the program reads it.
    ini.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set in the environment handed to the program, leaving that of the test process as it is.
    env.insert(QStringLiteral("ODBCINI"), ini.fileName());
    // The strings differ in their ending: a semicolon, none, or a semicolon and a blank. With four
    // commands to each of the five strings this makes twenty runs.
    for (const QString& odbc : {QStringLiteral("Driver=SQLite3;Database=%1;").arg(file),
                                QStringLiteral("Driver=SQLite3;Database=%1").arg(file),
                                QStringLiteral("Driver=SQLite3;Database=%1; ").arg(file), QStringLiteral("DSN=gone;"),
                                QStringLiteral("DSN=gone")}) {
        for (const QStringList& command : commands) {
            SCOPED_TRACE((odbc + QLatin1Char(' ') + command.join(QLatin1Char(' '))).toStdString());
            const testsupport::ProgramRun run
                = testsupport::runProgram(testsupport::adminProgram(), command + QStringList{"--odbc", odbc}, {}, env);
            EXPECT_EQ(run.exitCode, 3) << run.errText().toStdString();
            EXPECT_TRUE(run.errText().contains(QStringLiteral("cannot open the database"))) << run.errText().toStdString();
            // Checked after each run, not once at the end, since a file left by one run would
            // change what the next one finds.
            EXPECT_FALSE(QFileInfo::exists(file));
        }
    }

    // A file of no bytes (one such open would have left) holds no database.
    QFile empty(file);
    // Makes the file with zero bytes. From here on the path exists, so the checks for a missing
    // file must stay above.
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    for (const QString& odbc : {QStringLiteral("Driver=SQLite3;Database=%1;").arg(file), QStringLiteral("DSN=gone")}) {
        SCOPED_TRACE(odbc.toStdString());
        const testsupport::ProgramRun run
            = testsupport::runProgram(testsupport::adminProgram(), QStringList{"phase", "--odbc", odbc}, {}, env);
        EXPECT_EQ(run.exitCode, 3) << run.errText().toStdString();
        // The exit code is the same as for a missing file; the message is what tells the two
        // apart.
        EXPECT_TRUE(run.errText().contains(QStringLiteral("The database file is empty"))) << run.errText().toStdString();
        // The refused command must not have turned the file into a database either.
        EXPECT_EQ(QFileInfo(file).size(), 0);
    }
}

// The office's commands against a change an applicant's client (or another
// command) holds uncommitted meanwhile, on PostgreSQL: the command waits for
// it and then works on what was committed, never on what it read before.
// The change is committed once the command is seen waiting for its lock.
TEST(OfficeCommandsMeanwhile, WorkOnTheRowsAsTheOtherChangeLeftThem)
{
    struct Case {
        const char* name;
        QString before;    // run and committed first
        QString meanwhile; // held uncommitted while the command starts
        QStringList args;
        QByteArray input;
        int status;
        const char* says;
        QString rowAfter; // kAccepted's row: 审核|通过|考场编号|座位号, or of the renamed number
    };
    const QString renamed = QStringLiteral("110101199002020099");
    // Gives the accepted applicant another number and takes back his review, but leaves room, seat
    // and password alone. The rows expected for the two renaming cases therefore read
    // False|False|2|3.
    const QString rename = QStringLiteral("UPDATE \"考生\" SET \"身份证号码\" = '%1', \"审核\" = FALSE, \"通过\" = FALSE "
                                          "WHERE \"身份证号码\" = '%2'").arg(renamed, kAccepted);
    // In the first case the applicant loses his seat beforehand, so the command would seat him,
    // but the waiting change rejects him and 0 are seated. In the other two the number the command
    // was given is gone once the change is committed, so it must report that and exit with 1, not
    // write to the renamed row.
    const Case cases[] = {
        {"SeatingWhileTheApplicantIsRejected",
         QStringLiteral("UPDATE \"考生\" SET \"考场编号\" = NULL, \"座位号\" = NULL WHERE \"身份证号码\" = '%1'").arg(kAccepted),
         QStringLiteral("UPDATE \"考生\" SET \"通过\" = FALSE, \"理由\" = '学历不符' WHERE \"身份证号码\" = '%1'").arg(kAccepted),
         {"seats", "assign", "--per-room", "10"}, {}, 0, "0 applicant(s) given a seat", QStringLiteral("True|False|∅|∅")},
        {"ReviewWhileTheNumberChanges", {}, rename, {"review", kAccepted, "--reject", "照片不清"}, {}, 1,
         "no applicant has the ID number 110101199002020022 any more", QStringLiteral("False|False|2|3")},
        {"PasswordResetWhileTheNumberChanges", {}, rename, {"password", "reset", kAccepted}, "新密码pw\n", 1,
         "no applicant has the ID number 110101199002020022 any more", QStringLiteral("False|False|2|3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OfficeFixture office(Engine::PostgreSQL);
        if (!office.setUp())
            GTEST_SKIP() << office.database.unavailableReason().toStdString();
        if (!c.before.isEmpty())
            office.database.exec(c.before);
        // Tells the main thread that the change has been made and its row is locked.
        std::promise<void> held;
        // Needs a thread of its own because the main thread is blocked in the command until this
        // one commits. It uses the locals by reference, which is sound as it is joined before they
        // go.
        std::thread other([&] {
            db::Connection conn;
            conn.setConnectionString(office.database.connectionString());
            conn.open();
            db::Recordset self;
            self.open(conn, QStringLiteral("SELECT pg_backend_pid()"));
            // The server process behind this connection, by which the loop below recognises who is
            // waiting for it.
            const QString pid = self.field(0).value().toString();
            conn.beginTransaction();
            // The update locks the applicant's row until the commit, and other connections still
            // see the old values.
            conn.execute(c.meanwhile);
            held.set_value();
            // Committed once the command waits for it (at most half a minute).
            db::Connection watcher;
            // A second connection does the polling, so the open transaction on the first does
            // nothing but hold its lock.
            watcher.setConnectionString(office.database.connectionString());
            watcher.open();
            // The limit ends the loop when the command does not wait at all; the commit then
            // follows anyway and the checks below tell the outcome.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (std::chrono::steady_clock::now() < until) {
                db::Recordset waiting;
                // Counts only lock requests not yet granted whose blockers include the connection
                // above, so other activity on the server does not end the wait early.
                waiting.open(watcher, QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted AND %1 = ANY "
                                                     "(pg_blocking_pids(pid))").arg(pid));
                if (waiting.field(0).value().toInt() > 0)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            conn.commit();
        });
        // Without this the command could finish before the change is made, and nothing would be
        // tested.
        held.get_future().wait();
        const testsupport::ProgramRun run = office.admin(c.args, c.input);
        // After the join the change is committed and its connections are gone, so the rows read
        // below are final.
        other.join();
        EXPECT_EQ(run.exitCode, c.status) << run.errText().toStdString();
        EXPECT_TRUE((run.outText() + run.errText()).contains(QString::fromUtf8(c.says)))
            << run.outText().toStdString() << run.errText().toStdString();
        // The row has to be looked up under the number it has after the change, which is the new
        // one in the renaming cases.
        const QString number = c.meanwhile == rename ? renamed : kAccepted;
        EXPECT_EQ(office.rows(QStringLiteral("SELECT \"审核\", \"通过\", \"考场编号\", \"座位号\" FROM \"考生\" "
                                             "WHERE \"身份证号码\" = '%1'").arg(number)),
                  QStringList{c.rowAfter});
        // The renamed applicant must still have his first password, pw2. In the reset case this
        // shows that the new one was not written to his row.
        if (c.meanwhile == rename)
            EXPECT_EQ(office.rows(QStringLiteral("SELECT \"登录密码\" FROM \"考生\" WHERE \"身份证号码\" = '%1'").arg(renamed)),
                      QStringList{QStringLiteral("pw2")});
    }
}

// quenmoor-admin started under a locale whose character set is not UTF-8
// (zh_CN.GBK, made for the test) speaks UTF-8 to PostgreSQL all the same.
TEST(OfficeCommandsUnderAGbkLocale, ReadAndWriteTheTextAsStored)
{
    OfficeFixture office(Engine::PostgreSQL);
    if (!office.setUp())
        GTEST_SKIP() << office.database.unavailableReason().toStdString();
    QTemporaryDir locales;
    // The locale is built for this test in a temporary folder, so the machine need not have it
    // installed, only the means to make it.
    if (!testsupport::makeChineseLocales(locales.path(), {QStringLiteral("GBK")}))
        GTEST_SKIP() << "needs localedef and the zh_CN sources of the locales package";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Makes the C library look for locales in that folder.
    env.insert(QStringLiteral("LOCPATH"), locales.path());
    env.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.GBK"));
    // LC_ALL and LC_CTYPE take precedence over LANG, so either of them, if set on the machine,
    // would undo the GBK setting.
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_CTYPE"));
    // PostgreSQL's client library takes its encoding from this variable. Left in place it could
    // hide a program that does not ask for UTF-8 itself.
    env.remove(QStringLiteral("PGCLIENTENCODING"));
    const QString odbc = office.database.connectionString();
    // The Chinese reason goes in as an argument, so this run tests writing; the list that follows
    // tests reading.
    const testsupport::ProgramRun review = testsupport::runProgram(
        testsupport::adminProgram(), {"review", kNotReviewed, "--reject", "照片不清", "--odbc", odbc}, {}, env);
    EXPECT_EQ(review.exitCode, 0) << review.errText().toStdString();
    const testsupport::ProgramRun list
        = testsupport::runProgram(testsupport::adminProgram(), {"applicants", "list", "--odbc", odbc}, {}, env);
    EXPECT_EQ(list.exitCode, 0) << list.errText().toStdString();
    // One line of the list, its columns separated by tabs: number, name, post and state of the
    // review.
    EXPECT_TRUE(list.outText().contains(kNotReviewed + QStringLiteral("\t赵一\t文秘岗\t审核未通过")))
        << list.outText().toStdString();
    // Read by the test process, which does not run under the GBK settings. If the program garbled
    // text on writing and reversed that on reading, its own list would look right, but this would
    // not.
    EXPECT_EQ(office.rows(QStringLiteral("SELECT \"理由\" FROM \"考生\" WHERE \"身份证号码\" = '%1'").arg(kNotReviewed)),
              QStringList{QStringLiteral("照片不清")});
}

} // namespace
