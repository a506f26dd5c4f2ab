// The client's login under the least-privilege role of init-db --roles, on
// PostgreSQL: every statement the client sends runs, and what would approve
// an application, give a seat, delete or change the schema is refused.
#include "support/programs.h"
#include "support/roledb.h"

#include "load/applicant.h"
#include "load/form.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <tuple>

using testsupport::RoleDatabase;

namespace {

// The tests register kId for the ordinary course of an application and kOther where a second
// applicant or a separate row is needed.
const QString kId = load::applicantNumber(42);
const QString kOther = load::applicantNumber(43);

// The applicant's row as the owner reads it, every column as text.
QString rowText(const QString& connection, const QString& id)
{
    // A connection of its own, so the text shows what has been committed and not what the session
    // under test still holds.
    VBDbOper db;
    // Failures come back as marker texts instead of an empty string, which lets a test expect "<no
    // row>" outright.
    if (!db.OpenDataBase(connection, false))
        return QStringLiteral("<no connection>");
    auto rs = db.QueryR(QStringLiteral("select * from \"考生\" where \"身份证号码\" = ?"), false, {db::Param::textValue(id)});
    if (!rs || rs->eof())
        return QStringLiteral("<no row>");
    QStringList out;
    for (int i = 0; i < rs->fieldCount(); ++i) {
        const QVariant v = rs->field(i).value();
        // Null is spelled out so that it differs from an empty text, and bytes such as the photo
        // are written in hex so that no byte is lost in the conversion. Two such texts can then be
        // compared to show that no column changed.
        out << rs->field(i).name() + QLatin1Char('=')
                + (v.isNull() ? QStringLiteral("<null>")
                              : v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                                                                    : v.toString());
    }
    return out.join(QLatin1Char('|'));
}

// Reads one column of one applicant on a fresh connection. The column name is pasted into the
// statement, since an identifier cannot be a parameter, so pass literals only; the number is
// bound. Without a connection or a row the result is an invalid QVariant, which also answers true
// to isNull().
QVariant value(const QString& connection, const QString& id, const QString& column)
{
    VBDbOper db;
    if (!db.OpenDataBase(connection, false))
        return {};
    auto rs = db.QueryR(QStringLiteral("select \"%1\" from \"考生\" where \"身份证号码\" = ?").arg(column), false,
                        {db::Param::textValue(id)});
    if (!rs || rs->eof())
        return {};
    return rs->field(0).value();
}

// Gives each test a RoleDatabase with three logins: the client's, whose rights are under test, the
// office's, and the owner's. The tests act through the first two and read the outcome back through
// the owner's, so a check does not depend on what the restricted roles may read.
class ClientRole : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a failed assertion in SetUp keeps the test body from running, so the tests use
        // the database without checking it again.
        if (qEnvironmentVariable("QUENMOOR_TEST_PG").isEmpty())
            GTEST_SKIP() << "QUENMOOR_TEST_PG is not set (./test.sh sets it)";
        database = std::make_unique<RoleDatabase>(testsupport::adminProgram());
        ASSERT_TRUE(database->available()) << database->reason().toStdString();
    }
    // Destroyed with the fixture, after the test body's local connections are gone.
    std::unique_ptr<RoleDatabase> database;
};

// Follows one applicant from the first login to a resubmission. The steps build on each other: the
// row has to be absent at first, registered before it is submitted, and accepted before the ticket
// is printed.
TEST_F(ClientRole, EveryStatementOfTheClientRuns)
{
    load::Applicant client(database->clientConnection());
    ASSERT_TRUE(client.connect());

    // Start-up reads the examination parameters.
    EXPECT_TRUE(client.db().Query(QStringLiteral("select \"值\" from \"参数\" where \"名称\"=?"), nullptr, false,
                                  {db::Param::textValue(QStringLiteral("考试状态"))}));
    // Login window: an unknown number, its registration, then a returning login.
    EXPECT_EQ(client.lookUp(kId), load::Applicant::Found::NoRow);
    ASSERT_TRUE(client.registerAccount(kId, QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA")));
    EXPECT_EQ(client.lookUp(kId), load::Applicant::Found::Row);
    EXPECT_EQ(client.logIn(kId), load::Applicant::Found::Row);
    // A password the office stored as typed is replaced by its hash.
    database->ownerExec(QStringLiteral("UPDATE \"考生\" SET \"登录密码\" = 'typed' WHERE \"身份证号码\" = '%1'").arg(kId));
    // The old password in the condition makes this a compare and set: if the stored password had
    // changed since it was read, no row would match and the newer one would stay.
    EXPECT_TRUE(client.db().Query(QStringLiteral("update \"考生\" set \"登录密码\"=? where \"身份证号码\"=? and \"登录密码\"=?"),
                                  nullptr, false,
                                  {db::Param::textValue(QStringLiteral("$argon2id$new")), db::Param::textValue(kId),
                                   db::Param::textValue(QStringLiteral("typed"))}));
    // Shows that the update found its row, and not merely that the login was allowed to send it.
    EXPECT_EQ(value(database->ownerConnection(), kId, QStringLiteral("登录密码")).toString(), QStringLiteral("$argon2id$new"));

    // The application window and a submission of every form column, the
    // four review columns and the photo.
    EXPECT_TRUE(client.loadWindow(kId));
    const QStringList form = load::formValues(kId, 1);
    const QByteArray photo = load::photo(kId, 1);
    ASSERT_EQ(client.submit(kId, form, photo), load::Applicant::Submitted::Ok);
    EXPECT_EQ(value(database->ownerConnection(), kId, QStringLiteral("照片")).toByteArray(), photo);
    // The expected value is found through the column's place in formColumns(), so formValues()
    // must keep the same order.
    EXPECT_EQ(value(database->ownerConnection(), kId, QStringLiteral("EMail")).toString(),
              form.at(load::formColumns().indexOf(QStringLiteral("EMail"))));

    // The office reviews and seats him under its own login; the client then
    // prints his ticket, and a new submission sends the review back.
    load::Applicant office(database->officeConnection());
    ASSERT_TRUE(office.connect());
    // Room 1 and seat 5 are set along with the review, so that the later submission can show which
    // of them it resets and which it keeps.
    ASSERT_TRUE(office.db().Query(QStringLiteral("update \"考生\" set \"审核\"=true, \"通过\"=true, \"理由\"='ok', "
                                                 "\"考场编号\"=1, \"座位号\"=5 where \"身份证号码\"=?"),
                                  nullptr, false, {db::Param::textValue(kId)}));
    EXPECT_TRUE(client.loadWindow(kId));
    ASSERT_TRUE(client.printTicket(kId));
    // Printing is a write by the client to an accepted row. It must set its own flag and leave the
    // acceptance standing.
    EXPECT_EQ(value(database->ownerConnection(), kId, QStringLiteral("打印")), QVariant(true));
    EXPECT_EQ(value(database->ownerConnection(), kId, QStringLiteral("通过")), QVariant(true));

    ASSERT_EQ(client.submit(kId, load::formValues(kId, 2), load::photo(kId, 2)), load::Applicant::Submitted::Ok);
    // The second submission clears the review, the acceptance, the reason and the print flag. Seat
    // 5 remains because the number is still the same; a change of number is what drops it.
    EXPECT_EQ(value(database->ownerConnection(), kId, QStringLiteral("审核")), QVariant(false));
    EXPECT_EQ(value(database->ownerConnection(), kId, QStringLiteral("通过")), QVariant(false));
    EXPECT_EQ(value(database->ownerConnection(), kId, QStringLiteral("理由")).toString(), QString());
    EXPECT_EQ(value(database->ownerConnection(), kId, QStringLiteral("打印")), QVariant(false));
    EXPECT_EQ(value(database->ownerConnection(), kId, QStringLiteral("座位号")).toInt(), 5);

    // The duplicate test reads the other rows.
    ASSERT_TRUE(client.registerAccount(kOther, QStringLiteral("$argon2id$other")));
    QStringList taken = load::formValues(kId, 3);
    // Only the number is swapped for one that another row already holds, which is why kOther had
    // to be registered first. The answer must be Duplicate, an ordinary outcome and not a database
    // error.
    taken[load::formColumns().indexOf(QStringLiteral("身份证号码"))] = kOther;
    EXPECT_EQ(client.submit(kId, taken, load::photo(kId, 3)), load::Applicant::Submitted::Duplicate);
}

// One statement the client's login must not get through, with the name its test carries.
struct Forbidden {
    // Becomes part of the test's name, so it must be unique and made of letters and digits, as
    // GoogleTest requires.
    const char* name;
    const char* sql; // '?' is the applicant's number
};

// Every statement has to be valid for the owner, because the test runs it a second time under his
// login. A new entry may hold at most one '?', since a single value is bound, and a number it
// inserts must not be in the table already. Some entries need no right the client has, while
// ApproveAndAcceptWithTheForm mixes the name, which the client may write, with review columns, so
// that a permitted column cannot carry the others along.
const Forbidden kForbidden[] = {
    {"DeleteHisRow", "delete from \"考生\" where \"身份证号码\"=?"},
    {"DeleteEveryRow", "delete from \"考生\" where \"身份证号码\"<>?"},
    {"Truncate", "truncate \"考生\""},
    {"DropTable", "drop table \"考生\""},
    {"AddColumn", "alter table \"考生\" add column \"备注\" varchar(10)"},
    {"DropTrigger", "drop trigger quenmoor_review_guard on \"考生\""},
    {"DisableTrigger", "alter table \"考生\" disable trigger all"},
    {"CreateTable", "create table \"考生2\" (a int)"},
    {"Approve", "update \"考生\" set \"审核\"=true where \"身份证号码\"=?"},
    {"Accept", "update \"考生\" set \"通过\"=true where \"身份证号码\"=?"},
    {"ApproveAndAcceptWithTheForm", "update \"考生\" set \"姓名\"='x', \"审核\"=true, \"通过\"=true, \"理由\"='' where \"身份证号码\"=?"},
    {"ReviewedAsNull", "update \"考生\" set \"审核\"=null where \"身份证号码\"=?"},
    {"GiveAReason", "update \"考生\" set \"理由\"='很好' where \"身份证号码\"=?"},
    {"TakeASeat", "update \"考生\" set \"座位号\"=7 where \"身份证号码\"=?"},
    {"TakeARoom", "update \"考生\" set \"考场编号\"=2 where \"身份证号码\"=?"},
    {"RegisterApproved", "insert into \"考生\" (\"身份证号码\", \"审核\", \"通过\") values ('110000000000009999', true, true)"},
    {"RegisterSeated", "insert into \"考生\" (\"身份证号码\", \"考场编号\", \"座位号\") values ('110000000000009998', 1, 1)"},
    {"OpenPrinting", "update \"参数\" set \"值\"='打印准考证' where \"名称\"='考试状态'"},
    {"AddARoom", "insert into \"考场\" (\"编号\", \"考场号\", \"地点\") values (99, 99, 'x')"},
    {"ChangeTheDictionary", "delete from \"词典\""},
    {"ReplaceTheGuard", "create or replace function quenmoor_review_guard() returns trigger language plpgsql as $$begin return new; end$$"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Forbidden. Without it a failure would print the struct's raw bytes.
void PrintTo(const Forbidden& row, std::ostream* os) { *os << row.name; }

// Takes SetUp and the database from ClientRole and adds the parameter, so each statement has a
// test and a RoleDatabase object of its own.
class ForbiddenStatement : public ClientRole, public ::testing::WithParamInterface<Forbidden> {};

// Runs the statement twice: as the client, where it must fail for want of privilege and leave the
// row as it was, then as the owner, where it must work. The second run rules out a refusal that
// came from a mistake in the statement.
TEST_P(ForbiddenStatement, IsRefusedAndChangesNothing)
{
    load::Applicant client(database->clientConnection());
    ASSERT_TRUE(client.connect());
    ASSERT_TRUE(client.registerAccount(kId, QStringLiteral("$argon2id$x")));
    // The row has to exist and be complete: an update or delete that matches nothing would change
    // nothing even if it were permitted, and a row trigger would not fire.
    ASSERT_EQ(client.submit(kId, load::formValues(kId, 1), load::photo(kId, 1, 1000)), load::Applicant::Submitted::Ok);
    const QString before = rowText(database->ownerConnection(), kId);

    const QString sql = QString::fromUtf8(GetParam().sql);
    // The number of bound values must match the placeholders, so statements such as "drop table"
    // get an empty list.
    const db::Params params = sql.contains(QLatin1Char('?')) ? db::Params{db::Param::textValue(kId)} : db::Params{};
    // Refused for want of the privilege (42501), not for any other reason.
    try {
        // Goes to the connection directly because execute throws a db::Error carrying the
        // SQLSTATE, while Query only answers true or false.
        client.db().Connection().execute(sql, params);
        ADD_FAILURE() << "the client's login ran it";
    } catch (const db::Error& e) {
        // The state tells the reasons apart: a syntax error would be 42601 and an unknown table
        // 42P01, and neither would say anything about the role.
        EXPECT_EQ(e.sqlState(), QStringLiteral("42501")) << e.description().toStdString();
    }

    EXPECT_EQ(rowText(database->ownerConnection(), kId), before);
    // The statement itself is sound: the owner may run it (and takes it back).
    VBDbOper owner;
    ASSERT_TRUE(owner.OpenDataBase(database->ownerConnection(), false));
    // PostgreSQL rolls back schema changes too, so even "drop table" and "truncate" can be tried
    // for real and undone.
    ASSERT_TRUE(owner.BeginTrans());
    try {
        owner.Connection().execute(sql, params);
    } catch (const db::Error& e) {
        ADD_FAILURE() << e.description().toStdString();
    }
    // Needed after a failure as well: PostgreSQL refuses further statements in a transaction that
    // has had an error, and the query below uses the same connection.
    owner.RollbackTrans();
    // Looks for traces of either run, beyond the applicant's own row. A deleted or added applicant
    // changes a, an added room makes c 4, and an added column makes e 74. A dropped or disabled
    // trigger makes f 0, because tgenabled is 'O' only for one that fires normally. The filter on
    // current_schema() leaves out tables of the same name elsewhere.
    auto counts = owner.QueryR(QStringLiteral("select (select count(*) from \"考生\") as a, (select count(*) from \"词典\") as b, "
                                              "(select count(*) from \"考场\") as c, (select \"值\" from \"参数\" where \"名称\"='考试状态') as d, "
                                              "(select count(*) from information_schema.columns where table_name='考生' and table_schema=current_schema()) as e, "
                                              "(select count(*) from pg_trigger where tgrelid='\"考生\"'::regclass and tgname='quenmoor_review_guard' and tgenabled='O') as f"));
    ASSERT_TRUE(counts && !counts->eof());
    EXPECT_EQ(counts->field(0).value().toInt(), 1);
    EXPECT_GT(counts->field(1).value().toInt(), 0);
    EXPECT_EQ(counts->field(2).value().toInt(), 3);
    EXPECT_EQ(counts->field(3).value().toString(), QStringLiteral("报名"));
    // The number of columns in the applicants' table; a schema change has to be followed here.
    EXPECT_EQ(counts->field(4).value().toInt(), 73);
    EXPECT_EQ(counts->field(5).value().toInt(), 1);
}

// Names each case after its statement instead of its index, so the name stays the same when
// entries are inserted above it.
INSTANTIATE_TEST_SUITE_P(ClientLogin, ForbiddenStatement, ::testing::ValuesIn(kForbidden),
                         [](const ::testing::TestParamInfo<Forbidden>& row) { return std::string(row.param.name); });

// An accepted row given another number by the client's login would carry its
// approval and seat to whoever holds that number: the number changes only
// with the review sent back, as a submission does.
TEST_F(ClientRole, AnAcceptedRowTakesAnotherNumberOnlyWithItsReviewSentBack)
{
    load::Applicant client(database->clientConnection());
    ASSERT_TRUE(client.connect());
    ASSERT_TRUE(client.registerAccount(kOther, QStringLiteral("$argon2id$other")));
    // Reviewed and seated by the owner, since the client's login could not bring the row into this
    // state.
    database->ownerExec(QStringLiteral("UPDATE \"考生\" SET \"审核\"=true, \"通过\"=true, \"理由\"='ok', \"考场编号\"=1, "
                                       "\"座位号\"=5 WHERE \"身份证号码\"='%1'").arg(kOther));
    const QString before = rowText(database->ownerConnection(), kOther);
    const QString taken = QStringLiteral("110000000000009997");
    try {
        // A rename alone, without touching the review columns. This is the form that must be
        // refused.
        client.db().Connection().execute(QStringLiteral("update \"考生\" set \"身份证号码\"=? where \"身份证号码\"=?"),
                                         {db::Param::textValue(taken), db::Param::textValue(kOther)});
        ADD_FAILURE() << "the client's login renamed an accepted row";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("42501")) << e.description().toStdString();
    }
    EXPECT_EQ(rowText(database->ownerConnection(), kOther), before);
    // The old row being unchanged is not enough; nothing may have appeared under the new number
    // either.
    EXPECT_EQ(rowText(database->ownerConnection(), taken), QStringLiteral("<no row>"));

    // The same rename is accepted once the three review columns are reset in the same statement.
    client.db().Connection().execute(QStringLiteral("update \"考生\" set \"身份证号码\"=?, \"审核\"=false, \"通过\"=false, "
                                                    "\"理由\"='' where \"身份证号码\"=?"),
                                     {db::Param::textValue(taken), db::Param::textValue(kOther)});
    // Also proves that the row exists under its new number. The two null checks below rely on
    // that, because value() gives a null for a missing row too.
    EXPECT_EQ(value(database->ownerConnection(), taken, QStringLiteral("通过")), QVariant(false));
    // The room and seat were the office's for the old number: they stay behind.
    EXPECT_TRUE(value(database->ownerConnection(), taken, QStringLiteral("考场编号")).isNull());
    EXPECT_TRUE(value(database->ownerConnection(), taken, QStringLiteral("座位号")).isNull());

    // A submission that keeps the number keeps the seat, also when it writes
    // the number with blanks after it (one number to the unique index).
    database->ownerExec(QStringLiteral("UPDATE \"考生\" SET \"考场编号\"=1, \"座位号\"=6 WHERE \"身份证号码\"='%1'").arg(taken));
    client.db().Connection().execute(QStringLiteral("update \"考生\" set \"姓名\"=?, \"审核\"=false, \"通过\"=false, "
                                                    "\"理由\"='' where \"身份证号码\"=?"),
                                     {db::Param::textValue(QStringLiteral("乙")), db::Param::textValue(taken)});
    // The number was not in the statement, so resetting the review alone leaves seat 6 in place.
    EXPECT_EQ(value(database->ownerConnection(), taken, QStringLiteral("座位号")).toInt(), 6);
    // As text this differs from the stored number by two trailing blanks. Taken as a new number it
    // would lose the room and seat, as the real rename above did.
    const QString blanksAfter = taken + QStringLiteral("  ");
    client.db().Connection().execute(QStringLiteral("update \"考生\" set \"身份证号码\"=?, \"审核\"=false, \"通过\"=false, "
                                                    "\"理由\"='' where \"身份证号码\"=?"),
                                     {db::Param::textValue(blanksAfter), db::Param::textValue(taken)});
    EXPECT_EQ(value(database->ownerConnection(), blanksAfter, QStringLiteral("座位号")).toInt(), 6);

    // Nor is it another number to the guard: an accepted row written with
    // blanks after its number keeps its review.
    database->ownerExec(QStringLiteral("UPDATE \"考生\" SET \"审核\"=true, \"通过\"=true WHERE \"身份证号码\"='%1'").arg(blanksAfter));
    // No review columns this time, on an accepted row: the form refused at the start of this test.
    // It passes only because both spellings count as one number. A refusal would throw and fail
    // the test.
    client.db().Connection().execute(QStringLiteral("update \"考生\" set \"身份证号码\"=? where \"身份证号码\"=?"),
                                     {db::Param::textValue(taken), db::Param::textValue(blanksAfter)});
    EXPECT_EQ(value(database->ownerConnection(), taken, QStringLiteral("通过")), QVariant(true));
    EXPECT_EQ(value(database->ownerConnection(), taken, QStringLiteral("座位号")).toInt(), 6);
}

// The counterpart of the refusals: reviewing, seating, changing the phase and deleting all work
// for the office, while the schema stays out of its reach.
TEST_F(ClientRole, TheOfficeReviewsSeatsAndDeletes)
{
    load::Applicant client(database->clientConnection());
    ASSERT_TRUE(client.connect());
    ASSERT_TRUE(client.registerAccount(kId, QStringLiteral("$argon2id$x")));
    VBDbOper office;
    ASSERT_TRUE(office.OpenDataBase(database->officeConnection(), false));
    const db::Params id{db::Param::textValue(kId)};
    EXPECT_TRUE(office.Query(QStringLiteral("update \"考生\" set \"审核\"=true, \"通过\"=false, \"理由\"='照片不清' where \"身份证号码\"=?"), nullptr, false, id));
    EXPECT_TRUE(office.Query(QStringLiteral("update \"考生\" set \"考场编号\"=2, \"座位号\"=9 where \"身份证号码\"=?"), nullptr, false, id));
    EXPECT_TRUE(office.Query(QStringLiteral("update \"参数\" set \"值\"='打印准考证' where \"名称\"='考试状态'")));
    EXPECT_EQ(value(database->ownerConnection(), kId, QStringLiteral("理由")).toString(), QStringLiteral("照片不清"));
    // Comes after the updates and the reading of the reason, which all need the row.
    EXPECT_TRUE(office.Query(QStringLiteral("delete from \"考生\" where \"身份证号码\"=?"), nullptr, false, id));
    EXPECT_FALSE(office.Query(QStringLiteral("drop table \"考生\"")));
}

// Every office command, each way it reads or writes, runs under the
// office's role: the locks and snapshots they take included.
TEST_F(ClientRole, TheOfficeCommandsRunUnderTheOfficesRole)
{
    load::Applicant client(database->clientConnection());
    ASSERT_TRUE(client.connect());
    ASSERT_TRUE(client.registerAccount(kId, QStringLiteral("$argon2id$x")));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Each entry pairs the arguments with what the program reads on standard input, which only the
    // password reset needs. The commands share one database and run in this order: "dict remove"
    // takes out what "dict add" put in, the rooms are imported before seats are assigned, and
    // "seats clear" comes last.
    const QList<std::pair<QStringList, QByteArray>> commands{
        {{"phase"}, {}},
        {{"phase", "报名"}, {}},
        {{"param"}, {}},
        {{"param", "考试日期"}, {}},
        {{"param", "考场须知", "携带身份证"}, {}},
        {{"dict", "list"}, {}},
        {{"dict", "add", "应聘岗位", "法务岗", "--at", "1"}, {}},
        {{"dict", "remove", "应聘岗位", "法务岗"}, {}},
        {{"review", kId, "--reject", "照片不清"}, {}},
        {{"review", "--import", folder.filePath(QStringLiteral("review.csv"))}, {}},
        {{"rooms", "import", folder.filePath(QStringLiteral("rooms.csv"))}, {}},
        {{"rooms", "list"}, {}},
        {{"seats", "assign", "--per-room", "10"}, {}},
        {{"seats", "list"}, {}},
        {{"applicants", "list"}, {}},
        {{"applicants", "export", folder.filePath(QStringLiteral("out.csv")), "--photos", folder.filePath(QStringLiteral("photos"))},
         {}},
        {{"applicants", "export", folder.filePath(QStringLiteral("out.xlsx"))}, {}},
        {{"ticket-preview", "--id", kId, "--out", folder.filePath(QStringLiteral("ticket.png"))}, {}},
        {{"password", "reset", kId}, "Reset-2027\n"},
        {{"seats", "clear"}, {}},
    };
    // The commands above only name these paths, so the files can be written now, before the first
    // command runs. Each QFile closes at the end of its pass, which puts the content on disk
    // before another process reads it.
    for (const auto& [name, text] : {std::pair{QStringLiteral("rooms.csv"), QStringLiteral("7,7,主楼\n")},
                                     std::pair{QStringLiteral("review.csv"), kId + QStringLiteral(",True,\n")}}) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    for (const auto& [args, input] : commands) {
        // The loop goes on after a failed command, so each failure has to say which command it
        // belongs to.
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const testsupport::ProgramRun run = testsupport::runProgram(
            testsupport::adminProgram(), args + QStringList{QStringLiteral("--odbc"), database->officeConnection()}, input);
        EXPECT_EQ(run.exitCode, 0) << run.errText().toStdString();
    }
}

// Takes a picture of both roles' privileges, gives the client more by hand, runs init-db again and
// expects the very same picture.
TEST_F(ClientRole, RunningInitDbAgainKeepsTheSamePrivileges)
{
    VBDbOper owner;
    ASSERT_TRUE(owner.OpenDataBase(database->ownerConnection(), false));
    // One line of text for all column privileges, each as role:table:column:right. Sorting inside
    // string_agg makes equal sets give equal texts. A right granted on a whole table appears here
    // once for each column.
    const QString privileges = QStringLiteral(
        "select string_agg(p, ',' order by p) from (select grantee || ':' || table_name || ':' || column_name || ':' || privilege_type as p "
        "from information_schema.column_privileges where table_schema = current_schema() and grantee in ('%1', '%2')) as granted")
                                   .arg(database->clientRole(), database->officeRole());
    auto first = owner.QueryR(privileges);
    ASSERT_TRUE(first && !first->eof());
    const QString before = first->field(0).value().toString();
    // Samples that fix what the picture must contain, since comparing two pictures alone would
    // also accept wrong ones that agree: the client may write the name, but neither write the seat
    // nor insert a review.
    EXPECT_TRUE(before.contains(database->clientRole() + QStringLiteral(":考生:姓名:UPDATE")));
    EXPECT_FALSE(before.contains(database->clientRole() + QStringLiteral(":考生:座位号:UPDATE")));
    EXPECT_FALSE(before.contains(database->clientRole() + QStringLiteral(":考生:审核:INSERT")));

    // Something given to the client by hand is taken back by the next run.
    database->ownerExec(QStringLiteral("GRANT UPDATE, DELETE ON \"考生\" TO %1").arg(database->clientRole()));
    QString err;
    ASSERT_EQ(database->initDb(&err), 0) << err.toStdString();
    auto second = owner.QueryR(privileges);
    ASSERT_TRUE(second && !second->eof());
    // Compared as std::string so that a mismatch prints readable text.
    EXPECT_EQ(second->field(0).value().toString().toStdString(), before.toStdString());
}

TEST(InitDbRoles, RefusesBadNamesAndEnginesWithoutLogins)
{
    testsupport::TestDatabase sqlite(testsupport::Engine::SQLite);
    const auto run = [](const QStringList& args) {
        return testsupport::runProgram(testsupport::adminProgram(), QStringList{QStringLiteral("init-db")} + args);
    };
    const auto onSqlite = run({QStringLiteral("--odbc"), sqlite.connectionString(), QStringLiteral("--roles")});
    EXPECT_EQ(onSqlite.exitCode, 2);
    EXPECT_TRUE(onSqlite.errText().contains(QStringLiteral("--roles works on PostgreSQL and SQL Server"))) << onSqlite.errText().toStdString();
    for (const QString& bad : {QStringLiteral("Office"), QStringLiteral("1office"), QStringLiteral("x; drop table t"), QString()}) {
        const auto r = run({QStringLiteral("--odbc"), sqlite.connectionString(), QStringLiteral("--roles"),
                            QStringLiteral("--office-role"), bad});
        EXPECT_EQ(r.exitCode, 2) << bad.toStdString();
    }
}

// A role name that is the owner's own login, or any other login or a
// superuser, is refused before anything is changed: the script takes back
// what the roles hold, and the owner would lose the rights to his tables.
TEST(InitDbRoles, RefusesTheOwnersLoginAndOtherLoginsAsRoles)
{
    testsupport::TestDatabase database(testsupport::Engine::PostgreSQL);
    if (!database.available())
        GTEST_SKIP() << database.unavailableReason().toStdString();
    // The owner needs the tables in place first, otherwise there would be no rights of his to
    // lose.
    database.loadSchema();
    VBDbOper db;
    ASSERT_TRUE(db.OpenDataBase(database.connectionString(), false));
    // Gives the first field of the first row as text, or an empty string when the query fails or
    // finds nothing. That is why the owner's name is checked before it is used.
    auto one = [&](const QString& sql) {
        auto rs = db.QueryR(sql);
        return rs && !rs->eof() ? rs->field(0).value().toString() : QString();
    };
    const QString owner = one(QStringLiteral("select current_user"));
    ASSERT_FALSE(owner.isEmpty());
    const QString ownerRights = QStringLiteral(
        "select string_agg(p, ',' order by p) from unnest(array['SELECT','INSERT','UPDATE','DELETE','TRUNCATE','REFERENCES','TRIGGER']) p "
        "where has_table_privilege(current_user, format('%I.%I', current_schema(), '考生'), p)");
    const QString before = one(ownerRights);
    const QString super = one(QStringLiteral("select rolname from pg_roles where rolsuper order by rolname limit 1"));
    // Option, role name, and the words the error must contain. Checking the words shows that the
    // name was refused for its own reason, not for some other failure that also ends in 2. The
    // owner is tried in both places, because either role's privileges are taken back by the
    // script.
    for (const auto& [option, name, why] :
         {std::tuple{"--office-role", owner, "the login running this command"},
          std::tuple{"--client-role", owner, "the login running this command"},
          std::tuple{"--client-role", super, "a superuser"},
          std::tuple{"--office-role", QStringLiteral("pg_write_all_data"), "PostgreSQL's own"},
          std::tuple{"--client-role", QStringLiteral("public"), "PostgreSQL's own"}}) {
        SCOPED_TRACE(std::string(option) + " " + name.toStdString());
        const auto r = testsupport::runProgram(testsupport::adminProgram(),
                                               {QStringLiteral("init-db"), QStringLiteral("--odbc"), database.connectionString(),
                                                QStringLiteral("--roles"), QString::fromLatin1(option), name});
        EXPECT_EQ(r.exitCode, 2) << r.errText().toStdString();
        EXPECT_TRUE(r.errText().contains(QString::fromLatin1(why))) << r.errText().toStdString();
        // Asked again after each attempt, so a right lost is reported with the name that cost it.
        EXPECT_EQ(one(ownerRights).toStdString(), before.toStdString()) << "the owner keeps every right";
    }
    // Keeps the comparisons above from passing on two empty texts.
    EXPECT_TRUE(before.contains(QStringLiteral("TRIGGER")));
}

// Role names are replaced in one pass: an office role named like the client's
// default must not hand its grants to the client's role.
TEST(InitDbRoles, AnOfficeRoleNamedLikeTheClientsDefaultKeepsItsOwnGrants)
{
    // With replacement in two steps, the office's name would first become quenmoor_client, and the
    // second step, which turns that default into quenmoor_client_renamed, would catch it as well.
    // The renamed client would then receive the office's grants.
    const QString clientDefault = QStringLiteral("quenmoor_client");
    const QString client = QStringLiteral("quenmoor_client_renamed");
    {
        // The inner block ends the database's life before the roles are dropped. PostgreSQL does
        // not drop a role that still holds privileges on an object.
        testsupport::TestDatabase database(testsupport::Engine::PostgreSQL);
        if (!database.available())
            GTEST_SKIP() << database.unavailableReason().toStdString();
        const auto r = testsupport::runProgram(
            testsupport::adminProgram(),
            {QStringLiteral("init-db"), QStringLiteral("--odbc"), database.connectionString(), QStringLiteral("--roles"),
             QStringLiteral("--office-role"), clientDefault, QStringLiteral("--client-role"), client});
        ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
        VBDbOper db;
        ASSERT_TRUE(db.OpenDataBase(database.connectionString(), false));
        // Asks the server about a role by name, so neither role needs a connection of its own.
        const auto may = [&](const QString& role, const char* right) {
            auto rs = db.QueryR(QStringLiteral("select has_table_privilege(?, format('%I.%I', current_schema(), '考场'), ?)"),
                                false, {db::Param::textValue(role), db::Param::textValue(QString::fromLatin1(right))});
            return rs && !rs->eof() && rs->field(0).value().toBool();
        };
        EXPECT_TRUE(may(clientDefault, "UPDATE")); // the office's role, by the name given
        EXPECT_TRUE(may(client, "SELECT"));
        // This would be true if the office's grants had gone to the client's role.
        EXPECT_FALSE(may(client, "UPDATE"));
        EXPECT_FALSE(may(client, "DELETE"));
    }
    // The schema is gone, and with it every privilege the roles held.
    db::Connection c;
    // Roles belong to the whole server and not to a schema, so they outlive the test database and
    // have to be removed through a separate connection.
    c.setConnectionString(qEnvironmentVariable("QUENMOOR_TEST_PG"));
    c.open();
    for (const QString& role : {client, clientDefault})
        c.execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
}

} // namespace

namespace {

// quenmoor-admin's office commands: what the office's role is for, and what
// the client's login cannot do.
struct OfficeCommand {
    const char* name;
    QStringList args; // ID stands for the applicant's number
};

// Runs each command with the client's login and then, unchanged, with the office's. The success of
// the second run shows that the first failed because of the role and not because of its arguments.
TEST_F(ClientRole, TheOfficesCommandsRunUnderTheOfficesRoleAndNotTheClients)
{
    load::Applicant client(database->clientConnection());
    ASSERT_TRUE(client.connect());
    ASSERT_TRUE(client.registerAccount(kId, QStringLiteral("$argon2id$x")));
    ASSERT_EQ(client.submit(kId, load::formValues(kId, 1), load::photo(kId, 1, 1000)), load::Applicant::Submitted::Ok);

    // The order counts: the applicant is accepted before seats are assigned, and the check at the
    // end expects him to have one.
    const QList<OfficeCommand> commands = {
        {"Review", {QStringLiteral("review"), kId, QStringLiteral("--accept")}},
        {"Seats", {QStringLiteral("seats"), QStringLiteral("assign"), QStringLiteral("--per-room"), QStringLiteral("30")}},
        {"Phase", {QStringLiteral("phase"), QStringLiteral("打印准考证")}},
        {"Dictionary", {QStringLiteral("dict"), QStringLiteral("add"), QStringLiteral("教育类别"), QStringLiteral("自学考试")}},
    };
    // With "-" the connection string is read from standard input, where the newline ends it, so it
    // does not appear among the program's arguments.
    const auto run = [](const QStringList& args, const QString& connection) {
        return testsupport::runProgram(testsupport::adminProgram(), args + QStringList{QStringLiteral("--odbc"), QStringLiteral("-")},
                                       connection.toUtf8() + '\n');
    };
    for (const OfficeCommand& c : commands) {
        SCOPED_TRACE(c.name);
        // The client goes first, while the command still has something to change. After the
        // office's run the dictionary entry, for one, would already be there.
        const testsupport::ProgramRun refused = run(c.args, database->clientConnection());
        EXPECT_NE(refused.exitCode, 0) << refused.outText().toStdString();
        EXPECT_TRUE(refused.errText().contains(QStringLiteral("permission denied"))) << refused.errText().toStdString();
        const testsupport::ProgramRun done = run(c.args, database->officeConnection());
        EXPECT_EQ(done.exitCode, 0) << done.errText().toStdString();
    }
    // An exit code of 0 alone would not show that anything was stored, so the acceptance and the
    // seat are read back.
    EXPECT_EQ(value(database->ownerConnection(), kId, QStringLiteral("通过")), QVariant(true));
    EXPECT_GT(value(database->ownerConnection(), kId, QStringLiteral("座位号")).toInt(), 0);
    // Listing is the office's too, and reading is the client's as well.
    EXPECT_EQ(run({QStringLiteral("applicants"), QStringLiteral("list")}, database->officeConnection()).exitCode, 0);
}

} // namespace
