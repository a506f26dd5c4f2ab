// VBDbOper's connection and queries on both engines.
#include "support/dbfixture.h"
#include "support/programs.h"

#include "data/vbdboper.h"
#include "platform/odbc_p.h"
#include "platform/odbcini.h"

#include <QRegularExpression>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include <clocale>
#include <functional>
#include <optional>
#include <vector>

using testsupport::Engine;
using testsupport::EngineTest;

namespace {

// Each test starts from one table holding the single row ('110', '张三'), so a count of 1 means
// untouched data and 0 means the row was deleted. The table is made through the fixture's database
// object, while the statements under test go through oper.
class QueryTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skip in the base SetUp merely returns from that function, so this one has to look for
        // itself. Without the check it would go on to use a database that may not be available.
        if (IsSkipped())
            return;
        // Names go through QuoteName because the two engines need not quote alike. The key column
        // comes first, so field(0) is the number and field(1) the name in the tests that address
        // fields by position.
        database->exec(QStringLiteral("CREATE TABLE %1 (%2 VARCHAR(20) PRIMARY KEY, %3 VARCHAR(100))")
                           .arg(oper->QuoteName(QStringLiteral("考生")), oper->QuoteName(QStringLiteral("身份证号码")),
                                oper->QuoteName(QStringLiteral("姓名"))));
        database->exec(QStringLiteral("INSERT INTO %1 VALUES ('110', '张三')").arg(oper->QuoteName(QStringLiteral("考生"))));
    }
    QString applicants() const { return oper->QuoteName(QStringLiteral("考生")); }
    // Returns -1 when no recordset comes back, so a failed query cannot pass for an empty table.
    // It runs through oper, hence it also reopens a closed connection, which the reopening test
    // below makes use of.
    qint64 rows()
    {
        auto rs = oper->QueryR(QStringLiteral("select * from ") + applicants());
        return rs ? rs->recordCount() : -1;
    }
};

TEST_P(QueryTest, BareTableNameOpensEveryColumn)
{
    db::Recordset rs;
    // A text that is just a table name opens the whole table. Both entry points are tried, Query
    // filling the caller's recordset and QueryR returning one; two fields show that no column was
    // left out.
    ASSERT_TRUE(oper->Query(QStringLiteral("考生"), &rs));
    EXPECT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.fieldCount(), 2);
    EXPECT_EQ(rs.field(QStringLiteral("姓名")).value().toString(), QStringLiteral("张三"));
    auto r = oper->QueryR(QStringLiteral("考生"));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->fieldCount(), 2);
}

TEST_P(QueryTest, CommandInCapitalsAfterTwoSpacesLeavesTheRecordsetAlone)
{
    // Opened on the table first, so that there is an earlier result which the command could
    // disturb.
    db::Recordset mine;
    ASSERT_TRUE(oper->Query(QStringLiteral("考生"), &mine));
    const QString update = QStringLiteral("  UPDATE %1 SET %2 = ?").arg(applicants(), oper->QuoteName(QStringLiteral("姓名")));
    // A command reports success through the return value and has no rows to hand over, so the
    // recordset passed along keeps its state 1 and its old 张三 even though the table now holds 李四.
    EXPECT_TRUE(oper->Query(update, &mine, false, {db::Param::textValue(QStringLiteral("李四"))}));
    EXPECT_EQ(mine.state(), 1); // untouched: still the earlier result
    EXPECT_EQ(mine.field(QStringLiteral("姓名")).value().toString(), QStringLiteral("张三"));
    // No value here does not mean failure: QueryR has no recordset to return for a command. That
    // the update ran is proved by the next read, which finds 王五.
    EXPECT_FALSE(oper->QueryR(update, false, {db::Param::textValue(QStringLiteral("王五"))}).has_value());
    auto now = oper->QueryR(QStringLiteral("考生"));
    ASSERT_TRUE(now);
    EXPECT_EQ(now->field(QStringLiteral("姓名")).value().toString(), QStringLiteral("王五"));
}

TEST_P(QueryTest, KeywordBeyondTenCharactersDiffersBetweenQueryAndQueryR)
{
    // The blanks alone fill the first ten characters, so DELETE begins beyond the stretch in which
    // QueryR looks for a keyword.
    const QString padded = QStringLiteral("           DELETE FROM ") + applicants();
    // QueryR counts the leading spaces, takes it for a table name and fails.
    EXPECT_FALSE(oper->QueryR(padded).has_value());
    // The row must be counted before the next call: it shows that the refused text deleted
    // nothing, and the same text given to Query then empties the table.
    EXPECT_EQ(rows(), 1);
    // Query trims first and runs it as a command.
    EXPECT_TRUE(oper->Query(padded));
    EXPECT_EQ(rows(), 0);
}

// One statement and the return value expected of Query for it. The name serves as the message of a
// failed expectation.
struct Classified {
    const char* name;
    const char* statement;
    bool succeeds;
};

class ClassificationTest : public QueryTest, public ::testing::WithParamInterface<Classified> {};

TEST_P(QueryTest, StatementClassification)
{
    // The table really exists, so the failure of the bare name "updates" below comes from how the
    // text is classified and not from a missing table.
    database->exec(QStringLiteral("CREATE TABLE updates (a INTEGER)"));
    // The common table expression is valid SQL on both engines, so its failure too shows the
    // classification at work. The last three succeed although they differ in capitals, leading
    // blanks and in whether they return rows.
    const Classified cases[] = {
        // A bare name holding one of the words is run as a command and fails.
        {"table named updates", "updates", false},
        {"common table expression", "with x as (select 1 as a) select * from x", false},
        {"stored procedure call", "exec something", false},
        {"empty text", "", false},
        {"select in capitals", "SELECT 1 AS a", true},
        {"select after spaces", "   select 1 as a", true},
        {"create table", "create table made_here (a integer)", true},
    };
    for (const Classified& c : cases) {
        // A new recordset for each statement keeps the result of one case from reaching the next.
        db::Recordset rs;
        EXPECT_EQ(oper->Query(QString::fromUtf8(c.statement), &rs), c.succeeds) << c.name;
    }
    EXPECT_TRUE(boxes->shown.isEmpty()); // Prompt false: silent
}

TEST_P(QueryTest, FailedRowQueryLeavesANewUnopenedRecordset)
{
    db::Recordset mine;
    // The variable holds an open result before the failure, so state 0 afterwards shows that it
    // was replaced. Compare a command, which leaves the earlier result in place.
    ASSERT_TRUE(oper->Query(QStringLiteral("考生"), &mine));
    EXPECT_FALSE(oper->Query(QStringLiteral("select * from no_such_table"), &mine, true));
    EXPECT_EQ(mine.state(), 0);
    // With the prompt on, a failure shows exactly one box. The size is asserted because the
    // following lines index the first entry, which would be out of range in an empty list.
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].title, QStringLiteral("错误信息"));
    EXPECT_EQ(boxes->shown[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(boxes->shown[0].buttons, platform::MessageButtons::Ok);
    EXPECT_FALSE(boxes->shown[0].text.isEmpty());
}

// A recordset, its copies and its fields can refer to one result. Querying into the variable again
// must give it a new result as long as others hold the old one, or their values would change under
// them.
TEST_P(QueryTest, QueryIntoAVariableLeavesItsCopiesAndFieldsTheirRows)
{
    database->exec(QStringLiteral("INSERT INTO %1 VALUES ('120', '李四')").arg(applicants()));
    const QString byId = QStringLiteral("select * from %1 where %2 = ?").arg(applicants(), oper->QuoteName(QStringLiteral("身份证号码")));
    db::Recordset rs;
    ASSERT_TRUE(oper->Query(byId, &rs, false, {db::Param::textValue(QStringLiteral("110"))}));
    // From here both the field and the copy hold the result for number 110. The variable itself
    // moves on to number 120, and the two must go on showing 张三.
    const db::Field name = rs.field(1);
    const db::Recordset copy = rs;
    ASSERT_TRUE(oper->Query(byId, &rs, false, {db::Param::textValue(QStringLiteral("120"))}));
    EXPECT_EQ(rs.field(1).value().toString(), QStringLiteral("李四"));
    EXPECT_EQ(name.value().toString(), QStringLiteral("张三"));
    EXPECT_EQ(copy.state(), 1);
    EXPECT_EQ(copy.field(1).value().toString(), QStringLiteral("张三"));
    // Shared with nothing, the variable is opened again where it is.
    const db::Field second = rs.field(0);
    // This result has one column and no applicant in it. The field taken just before still answers
    // 120, so a held field alone is enough to keep its row.
    ASSERT_TRUE(oper->Query(QStringLiteral("select 1 as a"), &rs));
    EXPECT_EQ(second.value().toString(), QStringLiteral("120"));
    ASSERT_TRUE(oper->Query(byId, &rs, false, {db::Param::textValue(QStringLiteral("110"))}));
    // Two queries in a row with no copy or field taken from the result between them. One row, two
    // fields and number 120 show that nothing is left of number 110 or of the one-column result
    // before it.
    ASSERT_TRUE(oper->Query(byId, &rs, false, {db::Param::textValue(QStringLiteral("120"))}));
    EXPECT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.fieldCount(), 2);
    EXPECT_EQ(rs.field(0).value().toString(), QStringLiteral("120"));
    // A failed query closes the variable too: it ends at state 0 and does not fall back to the row
    // of number 120.
    EXPECT_FALSE(oper->Query(QStringLiteral("select * from no_such_table"), &rs));
    EXPECT_EQ(rs.state(), 0);
}

TEST_P(QueryTest, BoundTextWithQuotesAndSqlWordsStaysVerbatim)
{
    // The text closes a string literal and a bracket, drops the very table in use and comments out
    // the rest. Spliced into the statement it would change the SQL; bound as a parameter it is
    // plain data.
    const QString nasty = QStringLiteral("x'); DROP TABLE 考生; -- \"quoted\" ' or '1'='1");
    // The null recordset is allowed since an insert returns no rows. The parameters fill the
    // question marks in order, number first and name second.
    ASSERT_TRUE(oper->Query(QStringLiteral("insert into %1 values (?, ?)").arg(applicants()), nullptr, true,
                            {db::Param::textValue(QStringLiteral("120")), db::Param::textValue(nasty)}));
    // The same text is bound again as a search value, so it has to survive the comparison as well
    // as the storing.
    auto rs = oper->QueryR(QStringLiteral("select * from %1 where %2 = ?").arg(applicants(), oper->QuoteName(QStringLiteral("姓名"))),
                           true, {db::Param::textValue(nasty)});
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->field(1).value().toString(), nasty);
    // Two rows mean that the table still stands and that the search above picked one row out of
    // two, not the whole table.
    EXPECT_EQ(rows(), 2);
}

TEST_P(QueryTest, CloseThenQueryReopensWithTheRememberedString)
{
    // Kept from before the close, because closing must not forget the string: the reopening has no
    // other source for it.
    const QString remembered = oper->LastConnectionString();
    oper->CloseDataBase();
    EXPECT_FALSE(oper->State());
    EXPECT_EQ(oper->Connection().state(), 0);
    // The call to rows() is what reopens the connection, through QueryR. The checks for the closed
    // state therefore have to come before it, and those for state 1 after it.
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(oper->Connection().state(), 1);
    EXPECT_EQ(oper->LastConnectionString(), remembered);
}

TEST_P(QueryTest, SameStringKeepsTheConnectionLinkAgainRenewsIt)
{
    // A temporary table lives as long as its connection.
    ASSERT_TRUE(oper->Query(QStringLiteral("create temporary table scratch (a integer)")));
    // The same string with the connection open counts as nothing to do, so the temporary table is
    // still there.
    ASSERT_TRUE(oper->OpenDataBase(oper->LastConnectionString()));
    EXPECT_TRUE(oper->QueryR(QStringLiteral("select * from scratch")).has_value());
    // A string of blanks is treated like the remembered one and also keeps the connection; it
    // neither fails nor replaces the string.
    ASSERT_TRUE(oper->OpenDataBase(QStringLiteral("   ")));
    EXPECT_TRUE(oper->QueryR(QStringLiteral("select * from scratch")).has_value());
    // The last argument asks for a new connection even though the string is empty. The remembered
    // string is used, and the temporary table is gone with the old connection.
    ASSERT_TRUE(oper->OpenDataBase(QString(), true, true));
    EXPECT_FALSE(oper->QueryR(QStringLiteral("select * from scratch")).has_value());
    EXPECT_TRUE(oper->State());
}

TEST_P(QueryTest, FailedOpenShowsOneBoxAndRemembersTheNewString)
{
    // The driver's name is not a registered one, so the open fails on either engine without any
    // server being asked.
    const QString bad = QStringLiteral("Driver={No Such Driver};Database=x");
    EXPECT_FALSE(oper->OpenDataBase(bad));
    EXPECT_FALSE(oper->State());
    // OpenDataBase prompts unless told otherwise, which gives the first box. The remembered string
    // is already the failing one, not the working string from the fixture.
    EXPECT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(oper->LastConnectionString(), bad);
    // The automatic reopen of a query uses it too, and reports once.
    EXPECT_FALSE(oper->Query(QStringLiteral("考生"), nullptr, true));
    // The query fails because its reopen fails, yet both together add a single box: 1 becomes 2.
    // The same query without the prompt leaves the count at 2.
    EXPECT_EQ(boxes->shown.size(), 2);
    EXPECT_FALSE(oper->Query(QStringLiteral("考生"), nullptr, false));
    EXPECT_EQ(boxes->shown.size(), 2);
}

QUENMOOR_ON_BOTH_ENGINES(QueryTest);

// The four source operations build their strings exactly; providers without
// an ODBC driver here fail with a description that names the driver.
TEST(SourceOperations, ConnectionStrings)
{
    platform::ScopedMessageRecorder boxes;
    // No fixture and no connection are needed: the string is remembered even when the open fails,
    // so each one can be read back after its operation has returned false.
    VBDbOper oper;
    EXPECT_FALSE(oper.OpenDataBaseAccess(QStringLiteral("C:\\a.mdb")));
    // With no password given, the text Null stands in the password's place; the next call shows a
    // given password there instead.
    EXPECT_EQ(oper.LastConnectionString(),
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\a.mdb;Persist Security Info=False;Jet OLEDB:Database password=Null"));
    EXPECT_FALSE(oper.OpenDataBaseAccess(QStringLiteral("C:\\a.mdb"), QStringLiteral("pw")));
    EXPECT_TRUE(oper.LastConnectionString().endsWith(QStringLiteral("Jet OLEDB:Database password=pw")));
    EXPECT_FALSE(oper.OpenDataBaseFoxpro(QStringLiteral("D:\\dbf")));
    EXPECT_EQ(oper.LastConnectionString(),
              QStringLiteral("Provider=MSDASQL.1;Driver=Microsoft Visual Foxpro Driver;SourceDB=D:\\dbf;SourceType=DBF"));
    // The arguments come as source, user and password, whereas the string puts the password before
    // the user. Swapping two of them would still compile, so the comparison of the whole string is
    // what catches it.
    EXPECT_FALSE(oper.OpenDataBaseOracle(QStringLiteral("orcl"), QStringLiteral("scott"), QStringLiteral("tiger")));
    EXPECT_EQ(oper.LastConnectionString(),
              QStringLiteral("Provider=OraOLEDB.Oracle.1;Password=tiger;Persist Security Info=True;User ID=scott;Data Source=orcl"));
    // Host and port are joined by a comma, as SQL Server writes them. The address is this
    // machine's own, so the failure does not hang on an outside host.
    EXPECT_FALSE(oper.OpenDataBaseSqlServer(QStringLiteral("127.0.0.1,1"), QStringLiteral("sa"), QStringLiteral("secret-pw"), QStringLiteral("exam")));
    EXPECT_EQ(oper.LastConnectionString(),
              QStringLiteral("Provider=SQLOLEDB.1;Password=secret-pw;Persist Security Info=True;User ID=sa;Initial Catalog=exam;Data Source=127.0.0.1,1"));
    EXPECT_TRUE(boxes.shown.isEmpty()); // the four default to no prompt

    EXPECT_FALSE(oper.OpenDataBaseOracle(QStringLiteral("orcl"), QStringLiteral("scott"), QStringLiteral("tiger"), true));
    // The recorder was empty up to here, so the one box belongs to the call with the prompt
    // switched on. Its text has to name the driver but must not carry the password.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("Oracle"))) << boxes.shown[0].text.toStdString();
    EXPECT_FALSE(boxes.shown[0].text.contains(QStringLiteral("tiger")));
}

TEST(SourceOperations, SqlServerValuesCannotAddAttributes)
{
    // The password holds a semicolon, which separates attributes, and a closing brace, which ends
    // a braced value. Split at each semicolon, it would come out as "a" with a stray "b}c" behind
    // it.
    const auto t = db::odbc::translateConnectionString(
        QStringLiteral("Provider=SQLOLEDB.1;Password=a;b}c;Persist Security Info=True;User ID=u;Initial Catalog=;Data Source=host,1433"));
    // Login and password go to the driver outside any string; the server and
    // port are attributes of the data source written for the open.
    EXPECT_TRUE(t.odbcString.isEmpty()) << t.odbcString.toStdString();
    EXPECT_EQ(t.password, QStringLiteral("a;b}c"));
    EXPECT_EQ(t.user, QStringLiteral("u"));
    // The data source "host,1433" is taken apart at the comma into a server and a port.
    const db::odbc::Attributes expected = {{QStringLiteral("Driver"), QStringLiteral("FreeTDS")},
                                           {QStringLiteral("Server"), QStringLiteral("host")},
                                           {QStringLiteral("Port"), QStringLiteral("1433")}};
    // Looked up one at a time, so further attributes and a different order do not matter.
    for (const auto& kv : expected)
        EXPECT_TRUE(t.dataSource.contains(kv)) << kv.first.toStdString();
    // The secret is the text to be blanked in driver messages, so it must be the whole password
    // and not a part of it.
    EXPECT_EQ(t.secret, QStringLiteral("a;b}c"));
}

// The SQL Server operation's four values come out of its string whole,
// whatever they hold, a lone UTF-16 surrogate included.
TEST(SourceOperations, SqlServerStringReadBackValueByValue)
{
    struct Case {
        const char* name;
        QString user;
        QString password;
        QString catalog;
    };
    // Half of a surrogate pair has no valid UTF-8 form, and a conversion there and back would
    // replace it. The values are therefore compared as UTF-16 strings.
    const QString lone(QChar(0xD800));
    // The password ";Password=;" imitates an attribute of the string it is put into. It has to
    // come back as a value and must not be taken for a second password.
    const Case cases[] = {
        {"plain", QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("c")},
        {"separators", QStringLiteral("u;=x"), QStringLiteral(";Password=;"), QStringLiteral("c;d")},
        {"lone surrogate", QStringLiteral("u") + lone, lone + QStringLiteral("p"), QStringLiteral("c")},
        {"empty values", QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = db::odbc::translateConnectionString(
            QStringLiteral("Provider=SQLOLEDB.1;Password=%1;Persist Security Info=True;User ID=%2;Initial Catalog=%3;Data Source=h,1")
                .arg(c.password, c.user, c.catalog));
        EXPECT_EQ(t.user, c.user);
        EXPECT_EQ(t.password, c.password);
        // One expectation covers both directions: a catalog that is given appears as the Database
        // attribute, and an empty one must not leave a Database attribute with no value.
        EXPECT_EQ(c.catalog.isEmpty(), !t.dataSource.contains({QStringLiteral("Database"), c.catalog}));
    }
}

// SQLite's driver reads rows as they are fetched (StepAPI=1) rather than
// copying every result first, and psqlODBC hands flags over as flags
// (BoolsAsChar=0), unless the string chooses for itself; other drivers'
// strings are left as they are.
TEST(SourceOperations, StringsGetTheDriversReadingUnlessTheyChoose)
{
    struct Case {
        const char* name;
        QString given;
        QString expected;
    };
    // An attribute counts as chosen whatever its capitals, as with stepapi=0, and then the string
    // stays as it is. Otherwise the addition goes at the end, after trailing blanks are dropped
    // and a missing semicolon is supplied. The databases named sqlite show that the driver
    // decides, not the word appearing elsewhere in the string.
    const Case cases[] = {
        {"plain", QStringLiteral("Driver=SQLite3;Database=/tmp/a.db;"), QStringLiteral("Driver=SQLite3;Database=/tmp/a.db;StepAPI=1;")},
        {"no closing semicolon", QStringLiteral("Driver={SQLite3};Database=/tmp/a.db"), QStringLiteral("Driver={SQLite3};Database=/tmp/a.db;StepAPI=1;")},
        {"blanks after the last semicolon", QStringLiteral("Driver=SQLite3;Database=/tmp/a.db; \t"), QStringLiteral("Driver=SQLite3;Database=/tmp/a.db;StepAPI=1;")},
        {"chosen", QStringLiteral("Driver=SQLite3;Database=/tmp/a.db;stepapi=0"), QStringLiteral("Driver=SQLite3;Database=/tmp/a.db;stepapi=0")},
        {"PostgreSQL reads flags as flags", QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Database=sqlite"),
         QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Database=sqlite;BoolsAsChar=0;")},
        {"PostgreSQL with blanks at the end", QStringLiteral("Driver={PostgreSQL Unicode};Server=h; "),
         QStringLiteral("Driver={PostgreSQL Unicode};Server=h;BoolsAsChar=0;")},
        {"PostgreSQL chosen", QStringLiteral("Driver={PostgreSQL Unicode};Server=h;boolsaschar=1;"),
         QStringLiteral("Driver={PostgreSQL Unicode};Server=h;boolsaschar=1;")},
        {"another driver", QStringLiteral("Driver=FreeTDS;Server=h;Database=sqlite"), QStringLiteral("Driver=FreeTDS;Server=h;Database=sqlite")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db::odbc::translateConnectionString(c.given).odbcString, c.expected);
    }
}

// Through a data source of the application's Model/odbc.ini, the SQL Server
// operation opens the SQLite file the data source names.
TEST(SourceOperations, SqlServerDataSourceFromTheApplicationFolder)
{
    // The temporary folder plays the application's folder, with the database and the odbc.ini both
    // under Model.
    QTemporaryDir app;
    QDir(app.path()).mkpath(QStringLiteral("Model"));
    const QString file = app.filePath(QStringLiteral("Model/exam.db"));
    QFile ini(app.filePath(QStringLiteral("Model/odbc.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[exam-source]\nDriver = SQLite3\nDatabase = %1\n").arg(file).toUtf8());
    // Closed before anything reads it, since the text may still be in the file's buffer until
    // then.
    ini.close();
    {
        // The data source names a database that exists (the client never
        // makes one, nor takes a file of no bytes for one).
        db::Connection made;
        made.setConnectionString(QStringLiteral("Driver=SQLite3;Database=%1;").arg(file));
        made.open();
        // Creating a table puts real content into the file. Merely opening it could leave it
        // without a byte, and such a file is refused.
        made.execute(QStringLiteral("create table made (a integer)"));
    }
    // A null value here means that the variable was not set, and the end of the test then removes
    // it again. It is cleared first so that an ODBCINI from outside cannot point to other data
    // sources.
    const QByteArray saved = qgetenv("ODBCINI");
    qunsetenv("ODBCINI");
    ASSERT_TRUE(platform::useApplicationOdbcIni(app.path()));
    platform::ScopedMessageRecorder boxes;
    VBDbOper oper;
    // The data source's name stands where a server would otherwise be given, and the catalog stays
    // empty because the odbc.ini names the file. The password again holds a semicolon and a brace.
    EXPECT_TRUE(oper.OpenDataBaseSqlServer(QStringLiteral("exam-source"), QStringLiteral("u"), QStringLiteral("p;w}"), QString(), true));
    EXPECT_TRUE(oper.Query(QStringLiteral("create table t (a integer)")));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(boxes.shown.isEmpty());
    // The environment belongs to the whole process, so tests running later would otherwise look
    // for data sources in this temporary folder.
    if (saved.isNull())
        qunsetenv("ODBCINI");
    else
        qputenv("ODBCINI", saved);
}

// The port a connection's server listens on, as far as its string says: the
// deadline's sockets are those connected to it.
TEST(SourceOperations, ServerPortIsTheOneTheStringNames)
{
    struct Case {
        const char* name;
        QString connectionString;
        int port;
    };
    // Zero means that the string tells no port. A PostgreSQL string without a port gets the
    // default 5432, but a port that is no number gives 0 and not that default. A SQL Server host
    // without a comma and a SQLite file give 0 as well.
    const Case cases[] = {
        {"PostgreSqlWithAPort", QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=55449;Database=d"), 55449},
        {"PostgreSqlDefault", QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Database=d"), 5432},
        {"SqlServerHostAndPort",
         QStringLiteral("Provider=SQLOLEDB.1;Password=p;Persist Security Info=True;User ID=u;Initial Catalog=c;Data Source=h,1500"),
         1500},
        {"SqlServerHostAlone",
         QStringLiteral("Provider=SQLOLEDB.1;Password=p;Persist Security Info=True;User ID=u;Initial Catalog=c;Data Source=h"),
         0},
        {"SQLiteFile", QStringLiteral("Driver=SQLite3;Database=/tmp/x.db;"), 0},
        {"PortNotANumber", QStringLiteral("Driver={PostgreSQL Unicode};Server=h;Port=abc"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The port is read from the translated string, so both providers' ways of writing it,
        // "Port=55449" and "h,1500", pass through the same function.
        EXPECT_EQ(db::odbc::serverPortOf(db::odbc::translateConnectionString(c.connectionString)), c.port);
    }
}

// A password in a driver's message is blanked where it stands as a value,
// never inside a word, where the blanks would spell out its letters.
TEST(DriverMessages, ShowAPasswordOnlyAsStars)
{
    // The secret "or" also occurs in "password", "for" and "quenmoor", where stars would give it
    // away, and at the start of "orange"; those stay. As the whole value in "PWD=or;" it is
    // replaced. Quotes, braces, brackets, "@" and Chinese characters beside it count as the edge
    // of a value. An empty secret leaves the message as it is.
    const struct {
        const char* name;
        const char* message;
        const char* secret;
        const char* shown;
    } cases[] = {
        {"EchoedString", "connect failed: DSN=x;PWD=or;UID=u", "or", "connect failed: DSN=x;PWD=****;UID=u"},
        {"Braced", "Driver={x};Pwd={a;b};", "a;b", "Driver={x};Pwd={****};"},
        {"Quoted", "password 'Secret-1' is wrong", "Secret-1", "password '****' is wrong"},
        {"AtTheEnd", "Password=Secret-1", "Secret-1", "Password=****"},
        {"InsideWords", "password authentication failed for user \"quenmoor\"", "or",
         "password authentication failed for user \"quenmoor\""},
        {"PartOfAValue", "PWD=orange;", "or", "PWD=orange;"},
        {"Twice", "PWD=k; again \"k\"", "k", "PWD=****; again \"****\""},
        {"NoSecret", "PWD=x;", "", "PWD=x;"},
        {"InAnAddress", "cannot reach u:Secret-1@host, (Secret-1).", "Secret-1", "cannot reach u:****@host, (****)."},
        {"BesideChinese", "密码Secret-1错误", "Secret-1", "密码****错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Four stars are put in whatever the length, so "k" and "Secret-1" look the same and the
        // length is not shown either.
        EXPECT_EQ(db::odbc::withoutSecret(QString::fromUtf8(c.message), QString::fromUtf8(c.secret)).toStdString(),
                  std::string(c.shown));
    }
}

// The private data source of a connection changes ODBCINI's value only: the
// environment keeps its entries, which Qt's and fontconfig's threads read
// meanwhile. An ODBCINI that was not set stays as an empty entry, which the
// folder's own data sources take for unset.
TEST(SourceOperations, PrivateDataSourcesChangeOdbcIniInPlace)
{
    const QByteArray saved = qgetenv("ODBCINI");
    // Asked separately from the value, so that the end can tell a variable that was empty from one
    // that was not set.
    const bool wasSet = qEnvironmentVariableIsSet("ODBCINI");
    qunsetenv("ODBCINI");
    // Makes the empty entry that later changes write into. It has to come before the table's
    // address is noted below, since adding a new name may move the whole table.
    platform::reserveOdbcIniEntry();
    ASSERT_TRUE(qEnvironmentVariableIsSet("ODBCINI"));
    EXPECT_TRUE(qEnvironmentVariableIsEmpty("ODBCINI"));

    // Collects the names without their values, in table order, so a changed value of ODBCINI
    // passes while an added, removed or moved entry does not.
    auto entries = [] {
        QList<QByteArray> names;
        for (char** e = environ; *e; ++e) {
            const QByteArray entry(*e);
            names.append(entry.left(entry.indexOf('=')));
        }
        return names;
    };
    // The address of the table itself. Another thread may be walking it without a lock, so it has
    // to stay the same and not merely hold equal entries.
    char** const table = environ;
    const QList<QByteArray> before = entries();
    // Repeated, so that a change which adds up from one use to the next would show as well as one
    // made by the first use.
    for (int round = 0; round < 3; ++round) {
        {
            // The object lives to the end of the inner block. While it lives, ODBCINI names its
            // own odbc.ini; its destructor puts the empty value back, which the checks after the
            // block confirm.
            const db::odbc::PrivateDataSource source(
                {{QStringLiteral("Driver"), QStringLiteral("SQLite3")}, {QStringLiteral("Database"), QStringLiteral("/nowhere.db")}});
            EXPECT_TRUE(qgetenv("ODBCINI").endsWith("/odbc.ini"));
            EXPECT_TRUE(environ == table);
            EXPECT_EQ(entries(), before);
        }
        EXPECT_TRUE(environ == table);
        EXPECT_EQ(entries(), before);
        EXPECT_TRUE(qEnvironmentVariableIsSet("ODBCINI"));
        EXPECT_TRUE(qEnvironmentVariableIsEmpty("ODBCINI"));
    }

    QTemporaryDir app;
    QDir(app.path()).mkpath(QStringLiteral("Model"));
    QFile ini(app.filePath(QStringLiteral("Model/odbc.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The file stays empty, as this part checks just the path that ODBCINI receives and opens no
    // data source.
    ini.close();
    // ODBCINI is set but empty at this point. The folder's file must still be taken, and the value
    // written without moving the table.
    EXPECT_TRUE(platform::useApplicationOdbcIni(app.path()));
    EXPECT_EQ(qgetenv("ODBCINI"), QFile::encodeName(QFileInfo(ini).absoluteFilePath()));
    EXPECT_TRUE(environ == table);

    if (wasSet)
        qputenv("ODBCINI", saved);
    else
        qunsetenv("ODBCINI");
}

// A data source whose SQLite file is gone, or is no database, fails the open
// (and every reopen) with a description; no empty database takes its place.
TEST(SourceOperations, SqlServerDataSourceOfALostSQLiteDatabaseFails)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> content; // written to the file; none: the file is missing
        const char* described;
    };
    // The three cases are told apart by the optional: no content means no file, while an empty
    // array makes a file of no bytes. The text repeated 300 times gives 17 × 300 = 5100 bytes,
    // well beyond SQLite's 100-byte header, so it is refused for what it holds and not for being
    // short.
    const Case cases[] = {
        {"missing file", std::nullopt, "does not exist"},
        {"not a database", QByteArray("no database here\n").repeated(300), "not a SQLite database"},
        {"empty file", QByteArray(), "The database file is empty"},
    };
    const QByteArray saved = qgetenv("ODBCINI");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir app;
        const QString file = app.filePath(QStringLiteral("exam.db"));
        // Each case gets its own source name, so that nothing kept under a name from an earlier
        // case can answer for this one.
        const QString source = QStringLiteral("lost-source-%1").arg(++n);
        QFile ini(app.filePath(QStringLiteral("odbc.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[%1]\nDriver = SQLite3\nDatabase = %2\n").arg(source, file).toUtf8());
        ini.close();
        if (c.content) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*c.content);
        }
        // Points straight at the file, without the Model folder and useApplicationOdbcIni of the
        // test above.
        qputenv("ODBCINI", QFile::encodeName(ini.fileName()));
        {
            platform::ScopedMessageRecorder boxes;
            VBDbOper oper;
            EXPECT_FALSE(oper.OpenDataBaseSqlServer(source, QStringLiteral("demo"), QStringLiteral("demo"), QString(), true));
            ASSERT_EQ(boxes.shown.size(), 1);
            EXPECT_TRUE(boxes.shown[0].text.contains(QLatin1String(c.described))) << boxes.shown[0].text.toStdString();
            // A query tries to reopen with the remembered string and must fail for the same
            // reason; state 0 shows that no connection came of it.
            EXPECT_FALSE(oper.Query(QStringLiteral("select 1")));
            EXPECT_EQ(oper.Connection().state(), 0);
        }
        // Checked after the open and the reopen: a missing file must still be missing, because
        // SQLite by itself would create one. The files that exist must hold the same bytes as
        // before.
        EXPECT_EQ(QFileInfo::exists(file), c.content.has_value());
        if (c.content) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), *c.content);
        }
    }
    if (saved.isNull())
        qunsetenv("ODBCINI");
    else
        qputenv("ODBCINI", saved);
}

// A PostgreSQL data source set up without BoolsAsChar still gives flags.
TEST(SourceOperations, PostgreSqlDataSourceGivesFlags)
{
    // Made directly and not through the fixture, since the engine is fixed here and the SQLite
    // round would have nothing to check.
    testsupport::TestDatabase database(testsupport::Engine::PostgreSQL);
    if (!database.available())
        GTEST_SKIP() << database.unavailableReason().toStdString();
    QTemporaryDir app;
    QDir(app.path()).mkpath(QStringLiteral("Model"));
    QFile ini(app.filePath(QStringLiteral("Model/odbc.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    QString section = database.odbcIniSection();
    // The removal has to match the section's line exactly, blanks and line end included. If that
    // line is ever written differently, nothing is removed and the test no longer covers a source
    // without the setting.
    section.remove(QStringLiteral("BoolsAsChar = 0\n"));
    ini.write((QStringLiteral("[exam-pg]\n") + section).toUtf8());
    ini.close();
    const QByteArray saved = qgetenv("ODBCINI");
    qputenv("ODBCINI", QFile::encodeName(ini.fileName()));
    {
        platform::ScopedMessageRecorder boxes;
        VBDbOper oper;
        ASSERT_TRUE(oper.OpenDataBaseSqlServer(QStringLiteral("exam-pg"), database.user(), database.password(), QString(), true));
        ASSERT_TRUE(oper.Query(QStringLiteral("create table flags (f boolean)")));
        auto rs = oper.QueryR(QStringLiteral("select * from flags"));
        ASSERT_TRUE(rs);
        // The table is empty, but a result describes its columns even without rows. The type has
        // to be Boolean, not the text type that flags handed over as characters would have.
        EXPECT_EQ(rs->field(0).type(), db::ado::Boolean);
    }
    if (saved.isNull())
        qunsetenv("ODBCINI");
    else
        qputenv("ODBCINI", saved);
}

// A locale whose character set is not UTF-8 (zh_CN.GBK, made for the test)
// changes nothing of what reaches PostgreSQL, through a data source as the
// client connects and through a string as the office's commands do. The
// process's environment is readied as main readies it.
TEST(SourceOperations, PostgreSqlSpeaksUtf8UnderAGbkLocale)
{
    testsupport::TestDatabase database(testsupport::Engine::PostgreSQL);
    if (!database.available())
        GTEST_SKIP() << database.unavailableReason().toStdString();
    QTemporaryDir locales;
    if (!testsupport::makeChineseLocales(locales.path(), {QStringLiteral("GBK"), QStringLiteral("UTF-8")}))
        GTEST_SKIP() << "needs localedef and the zh_CN sources of the locales package";

    // The variables this test changes. The saved values below follow the same order, so a variable
    // added here is saved and restored with the rest.
    const char* const names[] = {"LOCPATH", "LANG", "LC_ALL", "LC_CTYPE", "PGCLIENTENCODING", "ODBCINI"};
    std::vector<std::optional<QByteArray>> saved;
    for (const char* name : names)
        saved.push_back(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
    // The C library looks for locales in this folder, which makes the zh_CN locales usable without
    // installing them.
    qputenv("LOCPATH", QFile::encodeName(locales.path()));
    qputenv("LANG", "zh_CN.GBK");
    // LC_ALL and LC_CTYPE take precedence over LANG; left set, they would keep the GBK locale from
    // taking effect.
    qunsetenv("LC_ALL");
    qunsetenv("LC_CTYPE");
    // libpq takes its client encoding from this variable, so a value from outside could hide what
    // the preparation does or fails to do.
    qunsetenv("PGCLIENTENCODING");
    // Called once the locale variables stand and before the first connection, as it has to find
    // the environment that the drivers will see.
    platform::prepareOdbcEnvironment();
    // As Qt sets the process's locale from that environment: the locale's,
    // with the character type switched to UTF-8.
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "zh_CN.UTF-8"), nullptr);

    QTemporaryDir app;
    QFile ini(app.filePath(QStringLiteral("odbc.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write((QStringLiteral("[exam-pg-gbk]\n") + database.odbcIniSection()).toUtf8());
    ini.close();
    qputenv("ODBCINI", QFile::encodeName(ini.fileName()));

    database.exec(QStringLiteral("CREATE TABLE \"汉字表\" (\"名称\" varchar(20))"));
    // The two ways of connecting differ in how they open and share the checks after that.
    struct Way {
        const char* name;
        std::function<bool(VBDbOper&)> open;
    };
    const Way ways[] = {
        {"DataSource",
         [&](VBDbOper& oper) {
             return oper.OpenDataBaseSqlServer(QStringLiteral("exam-pg-gbk"), database.user(), database.password(), QString(), true);
         }},
        {"String", [&](VBDbOper& oper) { return oper.OpenDataBase(database.connectionString(), true); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        platform::ScopedMessageRecorder boxes;
        VBDbOper oper;
        ASSERT_TRUE(way.open(oper)) << (boxes.shown.empty() ? std::string() : boxes.shown[0].text.toStdString());
        // The way's name makes the value differ from round to round. Both rounds write to the same
        // table, so the second could otherwise find the row of the first.
        const QString value = QStringLiteral("考试状态") + QString::fromUtf8(way.name);
        EXPECT_TRUE(oper.Query(QStringLiteral("insert into \"汉字表\" (\"名称\") values (?)"), nullptr, true,
                               {db::Param::textValue(value)}));
        auto rs = oper.QueryR(QStringLiteral("select \"名称\" from \"汉字表\" where \"名称\" = ?"), true,
                              {db::Param::textValue(value)});
        ASSERT_TRUE(rs && !rs->eof()) << (boxes.shown.empty() ? std::string() : boxes.shown[0].text.toStdString());
        EXPECT_EQ(rs->field(0).value().toString(), value);
        // The server holds the value's UTF-8, whatever the way back.
        auto bytes = oper.QueryR(QStringLiteral("select encode(convert_to(\"名称\", 'UTF8'), 'hex') from \"汉字表\""), true);
        ASSERT_TRUE(bytes && !bytes->eof());
        // The second round sees the first round's row too, so all values are gathered and the list
        // is searched. Both sides write lower-case hex: 考 is e88083 in UTF-8, while its GBK form
        // has just two bytes.
        QStringList held;
        for (; !bytes->eof(); bytes->moveNext())
            held << bytes->field(0).value().toString();
        EXPECT_TRUE(held.contains(QString::fromLatin1(value.toUtf8().toHex()))) << held.join(QLatin1Char(' ')).toStdString();
    }

    // An unset variable is removed again and not left empty, which is what the optional keeps
    // apart.
    for (size_t i = 0; i < std::size(names); ++i) {
        if (saved[i])
            qputenv(names[i], *saved[i]);
        else
            qunsetenv(names[i]);
    }
    // Follows the restoring, because it reads the locale from the environment; earlier, it would
    // choose the GBK locale once more.
    std::setlocale(LC_ALL, "");
}

TEST(SourceOperations, WrongPasswordNeverShown)
{
    const QString base = qEnvironmentVariable("QUENMOOR_TEST_PG");
    if (base.isEmpty())
        GTEST_SKIP() << "QUENMOOR_TEST_PG is not set";
    platform::ScopedMessageRecorder boxes;
    VBDbOper oper;
    const QString wrong = QStringLiteral("Wrong-Pass-123");
    QString s = base;
    // Replaces the braced password up to the first closing brace, with the name spelled exactly
    // "Pwd". A string that writes it otherwise stays unchanged, so the open would succeed with the
    // right password and fail the next expectation.
    s.replace(QRegularExpression(QStringLiteral("Pwd=\\{[^}]*\\}")), QStringLiteral("Pwd={%1}").arg(wrong));
    EXPECT_FALSE(oper.OpenDataBase(s));
    ASSERT_EQ(boxes.shown.size(), 1);
    // The wrong password is an unusual word, so finding it in the box could not be chance.
    EXPECT_FALSE(boxes.shown[0].text.contains(wrong)) << boxes.shown[0].text.toStdString();
}

} // namespace
