// quenmoor-admin init-db and demo, run as a deployment would run them.
#include "support/dbfixture.h"
#include "support/programs.h"

#include "util/configfile.h"
#include "util/configkey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using testsupport::Engine;
using testsupport::TestDatabase;

namespace {

// Runs the admin program's init-db and demo commands as child processes and judges them by exit
// code, printed text and what they leave on disk or in the database. Tests that need a database
// get one from a fixture for the engine under test, run the program against it, then open their
// own connection with VBDbOper to look at the tables. Refused input, warnings and failed opens are
// tested without that fixture, since those runs end before a table is needed. The tests share no
// database, and helpers only carry a run's result or a row count back to them.
struct AdminRun {
    int exitCode = -1;
    QString out;
    QString err;
};

AdminRun admin(const QStringList& args, const QByteArray& input = {})
{
    const testsupport::ProgramRun r = testsupport::runProgram(testsupport::adminProgram(), args, input);
    // Filled by position, so the order must match the fields of AdminRun.
    return {r.exitCode, r.outText(), r.errText()};
}

// Looked for both where the warning must appear and where it must not. The second kind of check
// would pass for any other wording, so the cases that expect a warning are what keep this text in
// step with the program.
const QString kPasswordWarning = QStringLiteral("warning: the connection string on the command line holds a password");

// Returns the number of rows, or -1 when the query gives no record set. A missing table can thus
// be told from an empty one, which gives 0; the tests below rely on that difference.
qint64 count(VBDbOper& db, const QString& table)
{
    // A table name cannot be bound as a parameter, so it is quoted into the statement.
    auto rs = db.QueryR(QStringLiteral("select count(*) as n from ") + db.QuoteName(table));
    return rs ? rs->field(0).value().toLongLong() : -1;
}

class InitDbTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        database = std::make_unique<TestDatabase>(GetParam());
        // A skip in SetUp also keeps the test body from running, so the bodies can use the
        // database without asking again.
        if (!database->available())
            GTEST_SKIP() << database->unavailableReason().toStdString();
    }
    // Belongs to the fixture object, so it outlives the connections the test bodies open as
    // locals.
    std::unique_ptr<TestDatabase> database;
};

TEST_P(InitDbTest, CreatesTablesAndSampleRowsAndASecondRunChangesNothing)
{
    // The second round meets tables that are already filled. Had it added the sample rows again,
    // the counts below would be 24 and 6 instead of 12 and 3.
    for (int round = 0; round < 2; ++round) {
        const AdminRun r = admin({QStringLiteral("init-db"), QStringLiteral("--odbc"), database->connectionString(), QStringLiteral("--sample")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    VBDbOper db;
    ASSERT_TRUE(db.OpenDataBase(database->connectionString(), false));
    EXPECT_EQ(count(db, QStringLiteral("参数")), 12);
    EXPECT_EQ(count(db, QStringLiteral("考场")), 3);
    // The sample rows include no applicants, so the row inserted further down is the only one in
    // this table.
    EXPECT_EQ(count(db, QStringLiteral("考生")), 0);
    // Every one of the ten lists has entries.
    auto lists = db.QueryR(QStringLiteral("select distinct %1 from %2").arg(db.QuoteName(QStringLiteral("字段")), db.QuoteName(QStringLiteral("词典"))));
    ASSERT_TRUE(lists);
    // With distinct each list name gives one row however many entries it has, so a list left
    // without entries would bring this below ten.
    EXPECT_EQ(lists->recordCount(), 10);
    auto phase = db.QueryR(QStringLiteral("select %1 from %2 where %3 = ?")
                               .arg(db.QuoteName(QStringLiteral("值")), db.QuoteName(QStringLiteral("参数")), db.QuoteName(QStringLiteral("名称"))),
                           false, {db::Param::textValue(QStringLiteral("考试状态"))});
    ASSERT_TRUE(phase && !phase->eof());
    EXPECT_EQ(phase->field(0).value().toString(), QStringLiteral("报名"));

    // A new account row gets false flags and room for a password hash.
    const QString hash(120, QLatin1Char('h'));
    // Names only the number and the password. What the other columns hold afterwards comes from
    // the table as init-db made it.
    ASSERT_TRUE(db.Query(QStringLiteral("insert into %1 (%2, %3) values (?, ?)")
                             .arg(db.QuoteName(QStringLiteral("考生")), db.QuoteName(QStringLiteral("身份证号码")), db.QuoteName(QStringLiteral("登录密码"))),
                         nullptr, true, {db::Param::textValue(QStringLiteral("110101199003071234")), db::Param::textValue(hash)}));
    auto row = db.QueryR(QStringLiteral("考生"));
    ASSERT_TRUE(row && !row->eof());
    EXPECT_EQ(row->field(QStringLiteral("审核")).value(), QVariant(false));
    EXPECT_EQ(row->field(QStringLiteral("通过")).value(), QVariant(false));
    EXPECT_EQ(row->field(QStringLiteral("打印")).value(), QVariant(false));
    EXPECT_EQ(row->field(QStringLiteral("照片")).type(), db::ado::LongVarBinary);
    // All 120 characters must come back; a column that cut the text short would fail here.
    EXPECT_EQ(row->field(QStringLiteral("登录密码")).value().toString(), hash);
    // Changes with the table's definition: a column added to or dropped from the applicants' table
    // has to be counted here too.
    EXPECT_EQ(row->fieldCount(), 73);
}

TEST_P(InitDbTest, TablesWithoutSampleRows)
{
    const AdminRun r = admin({QStringLiteral("init-db"), QStringLiteral("--odbc"), database->connectionString()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    VBDbOper db;
    ASSERT_TRUE(db.OpenDataBase(database->connectionString(), false));
    // 0 and not -1: the table exists and is empty.
    EXPECT_EQ(count(db, QStringLiteral("词典")), 0);
}

// A table of another shape is named with what it lacks, and nothing is run:
// the other tables are not made, no sample row is added.
TEST_P(InitDbTest, TableOfAnotherShapeIsNamedAndNothingIsChanged)
{
    // Has the right name but neither 考场号 nor 地点, so the message must list both columns.
    database->exec(QStringLiteral("CREATE TABLE \"考场\" (\"编号\" INTEGER PRIMARY KEY, \"名字\" VARCHAR(20))"));
    const AdminRun r = admin({QStringLiteral("init-db"), QStringLiteral("--odbc"), database->connectionString(), QStringLiteral("--sample")});
    // Differs from the 2 of unusable input and the 3 of a database that cannot be opened, so a
    // calling script can tell the cases apart.
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_TRUE(r.err.contains(QStringLiteral("the table 考场 is there already without the column(s) 考场号, 地点")))
        << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("in place"))) << r.out.toStdString();
    VBDbOper db;
    ASSERT_TRUE(db.OpenDataBase(database->connectionString(), false));
    // The old table is still there to be counted, and --sample, which otherwise brings three
    // rooms, put nothing into it.
    EXPECT_EQ(count(db, QStringLiteral("考场")), 0);
    EXPECT_EQ(count(db, QStringLiteral("参数")), -1) << "no other table was made";
}

// The string read from standard input never stands on the command line.
TEST_P(InitDbTest, ReadsTheConnectionStringFromStandardInput)
{
    // A lone - as the value of --odbc makes the program read the string from its input. The line
    // end sent after it must not become part of the string.
    const AdminRun r = admin({QStringLiteral("init-db"), QStringLiteral("--odbc"), QStringLiteral("-")},
                             database->connectionString().toUtf8() + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(kPasswordWarning)) << r.err.toStdString();
    VBDbOper db;
    ASSERT_TRUE(db.OpenDataBase(database->connectionString(), false));
    EXPECT_EQ(count(db, QStringLiteral("考生")), 0);
    EXPECT_EQ(count(db, QStringLiteral("参数")), 0) << "no sample rows without --sample";
}

QUENMOOR_ON_BOTH_ENGINES(InitDbTest);

// The name goes into the test's name, where googletest accepts only letters, digits and
// underscores.
struct PasswordCase {
    const char* name;
    QString connectionString;
    bool warned;
};

class InitDbPasswordWarningTest : public ::testing::TestWithParam<PasswordCase> {};

// The warning is decided before any connection: a driver that does not exist
// fails afterwards.
TEST_P(InitDbPasswordWarningTest, WarnsOnStandardErrorWhenTheCommandLineHoldsAPassword)
{
    const PasswordCase& c = GetParam();
    // The exit code is left unchecked here, as the named driver is missing and the open fails
    // whether or not a warning came first.
    const AdminRun r = admin({QStringLiteral("init-db"), QStringLiteral("--odbc"), c.connectionString});
    EXPECT_EQ(r.err.contains(kPasswordWarning), c.warned) << r.err.toStdString();
    if (c.warned) {
        EXPECT_TRUE(r.err.contains(QStringLiteral("--odbc -")));
        // Each case that expects a warning uses this word as its password. The check covers the
        // whole error output, so the message of the failed open may not show it either.
        EXPECT_FALSE(r.err.contains(QStringLiteral("secret"))) << "the warning does not repeat the password";
    }
}

// The keyword counts in upper, lower or mixed case, with blanks around it, in first place and in
// its long form. It must be the whole attribute name: OldPWD merely ends in it and gives no
// warning.
INSTANTIATE_TEST_SUITE_P(
    Strings, InitDbPasswordWarningTest,
    ::testing::Values(PasswordCase{"UpperCase", "Driver={No Such Driver};UID=office;PWD=secret", true},
                      PasswordCase{"MixedCaseWithBlanks", "Driver={No Such Driver}; Pwd = {secret}", true},
                      PasswordCase{"FirstAttribute", "pwd=secret;Driver={No Such Driver}", true},
                      PasswordCase{"PasswordKeyword", "Driver={No Such Driver};Uid=office;Password=secret", true},
                      PasswordCase{"NoPassword", "Driver={No Such Driver};Database=exam", false},
                      PasswordCase{"WordEndingInPwdIsNotThePassword", "Driver={No Such Driver};OldPWD=1", false}),
    [](const ::testing::TestParamInfo<PasswordCase>& row) { return std::string(row.param.name); });

struct InputCase {
    const char* name;
    QByteArray input;
    QString reason;
};

class InitDbInputTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(InitDbInputTest, RefusesStandardInputThatIsNotOneConnectionString)
{
    const InputCase& c = GetParam();
    const AdminRun r = admin({QStringLiteral("init-db"), QStringLiteral("--odbc"), QStringLiteral("-")}, c.input);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(c.reason)) << r.err.toStdString();
}

// A line end alone counts as no string. Two lines get a message of their own instead of the first
// line being used and the second dropped.
INSTANTIATE_TEST_SUITE_P(
    Inputs, InitDbInputTest,
    ::testing::Values(InputCase{"Empty", "", "expected the connection string on standard input"},
                      InputCase{"OnlyALineEnd", "\r\n", "expected the connection string on standard input"},
                      InputCase{"TwoLines", "Driver=SQLite3;\nDatabase=x\n", "on one line"}),
    [](const ::testing::TestParamInfo<InputCase>& row) { return std::string(row.param.name); });

// A SQLite file made beforehand, empty, with the owner and mode it is to
// keep, is filled with the tables also through a string (or the clients'
// data source) that may not create a database; the client and the office's
// commands refuse it while it is empty.
TEST(InitDbEmptyFile, FillsAFileMadeBeforehandThatTheOthersRefuse)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("exam.db"));
    QFile made(file);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    // Opening for writing and closing at once leaves a file of zero bytes.
    made.close();
    ASSERT_TRUE(made.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const QString odbc = QStringLiteral("Driver=SQLite3;Database=%1;NoCreat=1;").arg(file);
    // Must run before init-db: it shows the refusal of the empty file, and the same command with
    // the same string succeeds at the end.
    const AdminRun refused = admin({QStringLiteral("phase"), QStringLiteral("--odbc"), odbc});
    EXPECT_EQ(refused.exitCode, 3) << refused.err.toStdString();
    const AdminRun filled = admin({QStringLiteral("init-db"), QStringLiteral("--odbc"), odbc});
    ASSERT_EQ(filled.exitCode, 0) << filled.err.toStdString();
    EXPECT_GT(QFileInfo(file).size(), 0);
    // Compares two bits only: reading by the group must still be allowed and reading by others
    // still denied. A file made anew with default permissions could differ in either.
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::ReadGroup)
        << "the file keeps its mode";
    const AdminRun phase = admin({QStringLiteral("phase"), QStringLiteral("--odbc"), odbc});
    EXPECT_EQ(phase.exitCode, 0) << phase.err.toStdString();
}

TEST(InitDbFailures, ClearMessagesAndNonZeroExit)
{
    const AdminRun none = admin({QStringLiteral("init-db")});
    EXPECT_NE(none.exitCode, 0);
    EXPECT_TRUE(none.err.contains(QStringLiteral("usage")));
    const AdminRun bad = admin({QStringLiteral("init-db"), QStringLiteral("--odbc"), QStringLiteral("Driver={No Such Driver};Pwd={hidden-pw}")});
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("cannot open the database"))) << bad.err.toStdString();
    // The driver manager's error is passed on, but the password given in the string may not appear
    // with it.
    EXPECT_FALSE(bad.err.contains(QStringLiteral("hidden-pw")));
    const AdminRun unknown = admin({QStringLiteral("no-such-command")});
    EXPECT_NE(unknown.exitCode, 0);
}

TEST(Demo, MakesAReadyFolder)
{
    QTemporaryDir tmp;
    // Only the parent folder exists, so demo has to make this one, under a name outside ASCII.
    const QString app = tmp.filePath(QStringLiteral("演示"));
    // The second round runs over the finished folder and must succeed as well.
    for (int round = 0; round < 2; ++round) {
        const AdminRun r = admin({QStringLiteral("demo"), QStringLiteral("--app-dir"), app});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    EXPECT_TRUE(QFile::exists(app + QStringLiteral("/Model/quenmoor.db")));
    QFile ini(app + QStringLiteral("/Model/odbc.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("[quenmoor-demo]"));
    QStringList values;
    QString error;
    ASSERT_TRUE(configfile::read(app, configKey(), &values, &error)) << error.toStdString();
    // The same name as the section found in odbc.ini above; if the two differed, the driver
    // manager could not find the data source.
    EXPECT_EQ(values.value(0), QStringLiteral("quenmoor-demo"));
    // The configuration holds the connection values, so neither the group nor others may read it.
    EXPECT_EQ(QFile::permissions(app + QStringLiteral("/Model/Config.ini")) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    // What the client does at start: the SQL Server path through the folder's data source.
    VBDbOper db;
    // Must be set before the open, because the driver manager finds the data source through it. It
    // is removed afterwards so that later tests in this process do not see the folder's file.
    qputenv("ODBCINI", QFile::encodeName(app + QStringLiteral("/Model/odbc.ini")));
    ASSERT_TRUE(db.OpenDataBaseSqlServer(values[0], values[1], values[2], values[3], false));
    // The same 12 parameters as init-db --sample gives, also after demo ran twice.
    EXPECT_EQ(count(db, QStringLiteral("参数")), 12);
    qunsetenv("ODBCINI");
}

} // namespace
