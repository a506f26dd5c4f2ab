// The office's commands that read and write files, through the real
// quenmoor-admin on both engines: review and room imports with bad lines,
// seat assignment over rooms of different sizes, exports opened again, and
// the demo's sample applicants.
#include "support/officedb.h"

#include "util/passwords.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

using namespace officetest;

namespace {

// Each test runs against an engine taken from GetParam() and gets its own office database and its
// own temporary folder, because gtest builds a new fixture object per test. No test can rely on
// rows or files that another one left. The usual path through a test is to prepare rows or files,
// run the admin program as a separate process, then check its exit code, its output and the
// database or folder afterwards.
class OfficeFiles : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        office = std::make_unique<OfficeFixture>(GetParam());
        // An engine that cannot be reached here makes the test skipped, not failed. A skip inside
        // SetUp also keeps the test body from running, so the bodies can use the office without
        // checking it again.
        if (!office->setUp())
            GTEST_SKIP() << office->database.unavailableReason().toStdString();
        ASSERT_TRUE(dir.isValid());
    }

    // Puts the bytes unchanged into the test's folder and returns the full path to pass on the
    // command line. The file is closed when f goes out of scope, so its content is on disk before
    // a program started afterwards reads it. An existing file of that name is replaced, and a
    // folder named inside the name must exist already.
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    std::unique_ptr<OfficeFixture> office;
    QTemporaryDir dir;
};

TEST_P(OfficeFiles, ReviewImportWithBadLinesReportsEachAndChangesNothingThenAppliesTheFixedFile)
{
    const QStringList before = office->reviewAndSeats();
    const QByteArray bad = QStringLiteral("\xEF\xBB\xBF身份证号码,通过,理由\r\n"
                                          "%1,True,\r\n"
                                          "%2,false\r\n"
                                          "110101199009090099,True,x\r\n"
                                          "%3,否,\"学历不符,见\"\"说明\"\"\"\r\n"
                                          "%1 ,True,\r\n"
                                          "%2,也许,\r\n"
                                          "%2,False,\r\n")
                               .arg(kNotReviewed, kRejected, kAccepted)
                               .toUtf8();
    const testsupport::ProgramRun refused = office->admin({"review", "--import", write("bad.csv", bad)});
    EXPECT_EQ(refused.exitCode, 1);
    const QString err = refused.errText();
    for (const char* line : {"line 3: 2 field(s)", "line 4: no applicant has the ID number 110101199009090099",
                             "line 6: 110101199001010011 is decided on line 2 already", "line 7: 通过 must be",
                             "line 8: a rejection needs a reason", "5 line(s) could not be applied; nothing was changed"})
        EXPECT_TRUE(err.contains(QString::fromUtf8(line))) << line << " not in:\n" << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("line 2:")));
    EXPECT_FALSE(err.contains(QStringLiteral("line 5:")));
    EXPECT_EQ(office->reviewAndSeats(), before);

    // A reason may run over lines inside its quotes; blank lines are skipped;
    // a number finds its row as the database compares numbers.
    const QByteArray good = QStringLiteral("%1  ,是,\n\n%2,False,\"学历不符,\r\n见\"\"说明\"\"\"\n%3,TRUE,\n")
                                .arg(kNotReviewed, kAccepted, kRejected)
                                .toUtf8();
    // This file has no heading and ends its lines with LF, while the quoted reason holds a CR LF
    // that must survive as part of the value.
    const testsupport::ProgramRun applied = office->admin({"review", "--import", write("good.csv", good)});
    EXPECT_EQ(applied.exitCode, 0) << applied.errText().toStdString();
    EXPECT_TRUE(applied.outText().contains(QStringLiteral("3 decision(s) applied: 2 审核通过, 1 审核未通过")));
    // ∅ stands for NULL and an empty place for an empty text. Accepting the applicant who was
    // rejected empties the old reason, and rejecting the one who was accepted takes room 2, seat 3
    // away as well, so both seat columns turn to ∅.
    EXPECT_EQ(office->reviewAndSeats(), (QStringList{kNotReviewed + "|True|True||∅|∅",
                                                     kAccepted + "|True|False|学历不符,\r\n见\"说明\"|∅|∅",
                                                     kRejected + "|True|True||∅|∅"}));
}

// A line the parser cannot read, or text in another encoding than UTF-8
// (GBK, as a spreadsheet saves "CSV" on a Chinese system), is named by its
// line, and nothing is applied.
TEST_P(OfficeFiles, ReviewImportOfALineThatCannotBeReadNamesItAndChangesNothing)
{
    const QStringList before = office->reviewAndSeats();
    struct Case {
        const char* name;
        QByteArray file;
    };
    const Case cases[] = {
        {"a broken quote", QStringLiteral("%1,True,\n%2,False,照片\"不清\n").arg(kNotReviewed, kRejected).toUtf8()},
        // 学历不符 in GBK
        {"GBK text", QStringLiteral("%1,True,\n%2,False,").arg(kNotReviewed, kRejected).toUtf8() + "\xD1\xA7\xC0\xFA\xB2\xBB\xB7\xFB\r\n"},
        // Lines that end with CR alone are counted as lines.
        {"a broken quote after CR line ends", QStringLiteral("%1,True,\r%2,False,照片\"不清\r").arg(kNotReviewed, kRejected).toUtf8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::ProgramRun run = office->admin({"review", "--import", write("q.csv", c.file)});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errText().contains(QStringLiteral("line 2"))) << run.errText().toStdString();
        EXPECT_TRUE(run.errText().contains(QStringLiteral("nothing was changed"))) << run.errText().toStdString();
        EXPECT_EQ(office->reviewAndSeats(), before);
    }
}

// Sorted by the key, so that the rows can be compared as a list, in order, with the
// "key|number|place" strings below.
const char* const kRooms = "SELECT \"编号\", \"考场号\", \"地点\" FROM \"考场\" ORDER BY \"编号\"";
// The rooms an office starts with here. A refused room import must leave exactly these, and an
// applicant already sits in room 2, which limits what --replace may drop.
const QStringList kSampleRooms{"1|1|第一中学 教学楼一层101室", "2|2|第一中学 教学楼一层102室", "3|3|第一中学 教学楼二层201室"};

// One refused import: the bytes of the file, whether --replace is passed, and a piece of the
// message that must appear on the error output. The name becomes part of the test's name.
struct RoomCase {
    const char* name;
    const char* file;
    bool replace;
    const char* said;
};

// gtest finds this by the argument's type when it prints a parameter. Without it the struct would
// be shown as a dump of its raw bytes.
void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.name; }

// The parameter is a pair of engine and case, so this suite cannot share OfficeFiles, whose
// parameter is the engine alone. It has no SetUp, and the test body makes its own office and
// folder.
class RoomRefusals : public ::testing::TestWithParam<std::tuple<Engine, RoomCase>> {};

TEST_P(RoomRefusals, NameTheLineAndChangeNothing)
{
    const auto& [engine, c] = GetParam();
    OfficeFixture office(engine);
    if (!office.setUp())
        GTEST_SKIP() << office.database.unavailableReason().toStdString();
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("rooms.csv")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.file);
    // Closed by hand because f lives on until the end of the test: bytes still in its buffer would
    // not be seen by the program started below.
    f.close();
    QStringList args{"rooms", "import", f.fileName()};
    if (c.replace)
        args << QStringLiteral("--replace");
    const testsupport::ProgramRun run = office.admin(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errText().contains(QString::fromUtf8(c.said))) << run.errText().toStdString();
    EXPECT_TRUE(run.errText().contains(QStringLiteral("nothing was changed")));
    EXPECT_EQ(office.rows(QString::fromUtf8(kRooms)), kSampleRooms);
}

const RoomCase kRoomCases[] = {
    {"OneRoomTwice", "编号,考场号,地点\n7,7,甲\n8,8,乙\n7,9,丙\n", false, "line 4: room 编号 7 is on line 2 already"},
    {"OneRoomNumberTwice", "7,7,甲\n8,7,乙\n", false, "line 2: 考场号 7 is on line 1 already"},
    {"WrongNumberOfFields", "7,7,甲\n8,8\n9,9,丙,多\n", false, "line 3: 4 field(s), expected 3"},
    {"RoomNumberThatIsNoNumber", "7,七,甲\n", false, "line 1: 编号 and 考场号 must be whole numbers"},
    {"NegativeRoomKey", "-7,7,甲\n", false, "line 1: 编号 and 考场号 must be whole numbers"},
    {"RoomNumberOfAnotherRoom", "7,7,甲\n8,2,乙\n", false, "line 2: 考场号 2 belongs to room 编号 2 already"},
    // 第二中学 in GBK: the place printed on the tickets would be replacement characters.
    {"TextThatIsNotUtf8", "7,7,甲\n8,8,\xB5\xDA\xB6\xFE\xD6\xD0\xD1\xA7\n", false, "line 2: the text is not UTF-8"},
    {"ReplacingARoomSomeoneIsSeatedIn", "1,1,甲\n3,3,丙\n", true, "room 编号 2 is not in the file, but 1 applicant(s) are seated in it"},
};

// Two engines times eight cases give sixteen tests, each with a database of its own.
INSTANTIATE_TEST_SUITE_P(Office, RoomRefusals,
                         ::testing::Combine(::testing::Values(Engine::SQLite, Engine::PostgreSQL), ::testing::ValuesIn(kRoomCases)),
                         [](const ::testing::TestParamInfo<std::tuple<Engine, RoomCase>>& p) {
                             // gtest accepts only letters, digits and underscores in these names
                             // and wants them unique, which is why the cases are named in plain
                             // ASCII words without spaces. An example is OneRoomTwice followed by
                             // an underscore and the engine's name.
                             return std::string(std::get<1>(p.param).name) + "_" + engineName(std::get<0>(p.param));
                         });

TEST_P(OfficeFiles, RoomImportAddsAndUpdatesAndWithReplaceRemovesTheRest)
{
    // Key 3 exists and is updated, here with a new number 13 and a quoted place that contains a
    // comma; key 4 is new. Rooms 1 and 2 are not in the file and stay, because without --replace
    // an import removes nothing.
    const testsupport::ProgramRun added = office->admin(
        {"rooms", "import", write("r.csv", "编号,考场号,地点\r\n3,13,\"实验楼, 三层\"\r\n4,4,体育馆\r\n")});
    EXPECT_EQ(added.exitCode, 0) << added.errText().toStdString();
    EXPECT_TRUE(added.outText().contains(QStringLiteral("1 room(s) added, 1 updated, 0 removed")));
    EXPECT_EQ(office->rows(QString::fromUtf8(kRooms)),
              (QStringList{kSampleRooms[0], kSampleRooms[1], "3|13|实验楼, 三层", "4|4|体育馆"}));

    // With --replace the file is the whole list: 2 is updated, 5 is added, and 1, 3 and 4 go. Room
    // 2 has to be in it, since a room with a seated applicant may not be dropped.
    const testsupport::ProgramRun replaced = office->admin({"rooms", "import", write("all.csv", "2,2,主楼\n5,5,新楼\n"), "--replace"});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.errText().toStdString();
    EXPECT_EQ(office->rows(QString::fromUtf8(kRooms)), (QStringList{"2|2|主楼", "5|5|新楼"}));
    // The seated applicant keeps room 2.
    EXPECT_EQ(office->reviewAndSeats().at(1), kAccepted + "|True|True|∅|2|3");
}

TEST_P(OfficeFiles, SeatsOverThreeRoomsOfDifferentSizesInTheOrderGivenNeverTwiceAndTheShortfallTold)
{
    // The seat in sample room 2 must be given up first: the import below replaces all rooms, and
    // it would be refused while someone is seated in a room that the file leaves out.
    ASSERT_EQ(office->admin({"seats", "clear"}).exitCode, 0);
    // The keys 10, 20 and 30 differ from the room numbers 1, 2 and 3 on purpose of the checks
    // below: --room-size takes the key, while the printed plan and the ticket numbers use the room
    // number, so mixing them up shows.
    ASSERT_EQ(office->admin({"rooms", "import", write("rooms.csv", "10,1,一号楼\n20,2,二号楼\n30,3,三号楼\n"), "--replace"}).exitCode, 0);
    // Seven more accepted applicants; 临时岗 is in no list, so it comes last.
    const char* const posts[] = {"文秘岗", "综合管理岗", "财务会计岗", "综合管理岗", "计算机信息岗", "文秘岗", "临时岗", "文秘岗"};
    for (int i = 0; i < 8; ++i)
        office->database.exec(QStringLiteral("INSERT INTO \"考生\" (\"身份证号码\", \"应聘岗位\", \"审核\", \"通过\") VALUES "
                                             "('22000000000000000%1', '%2', TRUE, TRUE)")
                                  .arg(i + 1)
                                  .arg(QString::fromUtf8(posts[i])));
    // One of them holds seat 1 of room 20 already.
    office->database.exec(QStringLiteral("UPDATE \"考生\" SET \"考场编号\" = 20, \"座位号\" = 1 WHERE \"身份证号码\" = '220000000000000008'"));
    const QString seats = QStringLiteral("SELECT \"身份证号码\", \"考场编号\", \"座位号\" FROM \"考生\" WHERE \"座位号\" IS NOT NULL "
                                         "ORDER BY \"考场编号\", \"座位号\"");
    const QStringList before = office->rows(seats);

    // Rooms of 2, 3 and 1 seats: five free for eight.
    const testsupport::ProgramRun tooFew = office->admin({"seats", "assign", "--per-room", "2", "--room-size", "20=3,30=1"});
    // Room 10 has no size of its own and takes the 2 of --per-room, so there are 2 + 3 + 1 = 6
    // seats. One in room 20 is taken, which leaves 5 for the 8 who need one, and 3 are over.
    EXPECT_EQ(tooFew.exitCode, 1);
    EXPECT_TRUE(tooFew.errText().contains(QStringLiteral("8 accepted applicant(s) need a seat, but the 3 room(s) have only 5 free; 3 would be left without one")))
        << tooFew.errText().toStdString();
    // The five free seats are not handed out either: a shortfall stops the whole assignment.
    EXPECT_EQ(office->rows(seats), before);

    // Rooms of 2, 3 and 4 seats: eight free for eight.
    const testsupport::ProgramRun run = office->admin({"seats", "assign", "--per-room", "2", "--room-size", "20=3", "--room-size", "30=4"});
    // Now there are 2 + 3 + 4 = 9 seats with one taken, exactly the 8 needed. The sizes come in
    // two separate --room-size options here and in one option with a comma above; both forms have
    // to work.
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    // Applicants are taken post by post and by number within a post, and rooms are filled in key
    // order. The three of 综合管理岗 take both seats of room 10 and then seat 2 of room 20, as seat 1
    // there is held already. 财务会计岗 fills seat 3, and the other four go to room 30.
    EXPECT_EQ(office->rows(seats), (QStringList{
                                       kAccepted + "|10|1",               // 综合管理岗, the lowest number
                                       "220000000000000002|10|2",         // 综合管理岗
                                       "220000000000000008|20|1",         // seated before
                                       "220000000000000004|20|2",         // 综合管理岗
                                       "220000000000000003|20|3",         // 财务会计岗
                                       "220000000000000005|30|1",         // 计算机信息岗
                                       "220000000000000001|30|2",         // 文秘岗
                                       "220000000000000006|30|3",         // 文秘岗
                                       "220000000000000007|30|4",         // 临时岗
                                   }));
    EXPECT_TRUE(office->rows(QStringLiteral("SELECT \"考场编号\", \"座位号\" FROM \"考生\" WHERE \"座位号\" IS NOT NULL "
                                            "GROUP BY \"考场编号\", \"座位号\" HAVING count(*) > 1"))
                    .isEmpty());
    // Those not accepted get none.
    EXPECT_EQ(office->reviewAndSeats().at(0), kNotReviewed + "|False|False|∅|∅|∅");

    const testsupport::ProgramRun plan = office->admin({"seats", "list"});
    // A ticket number is the room number and the seat, two digits each: room number 3 and seat 1
    // give 0301. The key 30 does not appear in it.
    EXPECT_TRUE(plan.outText().contains(QStringLiteral("考场号 3\t三号楼\n\t1\t0301\t220000000000000005")));
    EXPECT_TRUE(plan.outText().contains(QStringLiteral("\t4\t0304\t220000000000000007")));

    // Run again: everyone has a seat, nothing moves.
    const QStringList after = office->rows(seats);
    // Run without the larger sizes, rooms 20 and 30 now hold more people than --per-room allows.
    // That must neither move anyone nor count as a shortfall, because nobody is waiting for a
    // seat.
    EXPECT_EQ(office->admin({"seats", "assign", "--per-room", "2"}).exitCode, 0);
    EXPECT_EQ(office->rows(seats), after);
}

TEST_P(OfficeFiles, SeatsByIdAloneFillTheFirstFreeSeatsInRoomOrder)
{
    // One seat a room: seat 3 of room 2 stays taken, seat 1 of room 2 is free.
    office->database.exec(QStringLiteral("UPDATE \"考生\" SET \"审核\" = TRUE, \"通过\" = TRUE"));
    const testsupport::ProgramRun run = office->admin({"seats", "assign", "--per-room", "1", "--order", "ID"});
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    // The lowest number gets room 1, seat 1. Room 2 has a size of one and its taken seat 3 lies
    // beyond that size, so seat 1 is still free and goes to the third applicant. Counting the
    // people in the room instead would call it full and send that applicant to room 3. The old
    // reason of the third one stays, as the UPDATE above did not touch it.
    EXPECT_EQ(office->reviewAndSeats(), (QStringList{kNotReviewed + "|True|True|∅|1|1", kAccepted + "|True|True|∅|2|3",
                                                     kRejected + "|True|True|材料不全|2|1"}));
}

TEST_P(OfficeFiles, SeatsReachNumbersWithQuotesBracesAndBackslashes)
{
    // The number is whatever the applicant typed; it travels as a value.
    const QString odd = QStringLiteral("1101\\\"{a,b}' x");
    {
        // The row is inserted with bound values, so the quote and the backslash need no escaping
        // here. The block ends the connection's life before the admin program opens the database.
        db::Connection c;
        c.setConnectionString(office->database.connectionString());
        c.open();
        c.execute(QStringLiteral("INSERT INTO \"考生\" (\"身份证号码\", \"审核\", \"通过\") VALUES (?, ?, ?)"),
                  {db::Param::textValue(odd), db::Param::textValue(QStringLiteral("True"), db::ado::Boolean),
                   db::Param::textValue(QStringLiteral("True"), db::ado::Boolean)});
    }
    const testsupport::ProgramRun run = office->admin({"seats", "assign", "--per-room", "5"});
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    // The sample applicant who is accepted has a seat already, so the odd number is the only one
    // waiting and takes the first seat of room 1.
    EXPECT_EQ(office->reviewAndSeats().last(), odd + QStringLiteral("|True|True|∅|1|1"));
}

// ---- exports ----

// The CSV and the workbook read back by Python's csv module and openpyxl.
QJsonObject readBack(const QString& csv, const QString& xlsx)
{
    // The byte order mark is looked for in the raw bytes because the utf-8-sig decoding drops it.
    // newline='' keeps a CR LF inside a quoted cell as it is. Empty workbook cells come back as
    // None and are turned into empty text, so that both files can be compared cell by cell.
    const QString script = QStringLiteral(R"(
import csv, json, sys, openpyxl
from openpyxl.utils.escape import unescape
raw = open(sys.argv[1], 'rb').read()
rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline='')))
book = openpyxl.load_workbook(sys.argv[2], read_only=True)
sheet = book.active
# A workbook writes a carriage return in a cell as _x000D_, which Excel reads back.
cells = [['' if v is None else unescape(str(v)) for v in r] for r in sheet.iter_rows(values_only=True)]
types = sorted({c.data_type for r in sheet.iter_rows() for c in r if c.value is not None})
print(json.dumps({'bom': raw.startswith(b'\xef\xbb\xbf'), 'crlf': b'\r\n' in raw, 'csv': rows, 'xlsx': cells,
                  'sheet': sheet.title, 'types': types}))
)");
    const testsupport::ProgramRun run = testsupport::runProgram(QStringLiteral("/usr/bin/python3"), {"-c", script, csv, xlsx});
    EXPECT_EQ(run.exitCode, 0) << run.errText().toStdString();
    return QJsonDocument::fromJson(run.out).object();
}

// Turns a JSON array into a list of texts. A value that is no string would become empty, which is
// why the script makes text of each workbook cell before it prints them.
QStringList strings(const QJsonValue& row)
{
    QStringList out;
    for (const QJsonValue& v : row.toArray())
        out << v.toString();
    return out;
}

TEST_P(OfficeFiles, ExportOpenedAgainHoldsEveryFormColumnTheStateInWordsAndNoPassword)
{
    // After "BM" come 5000 bytes that run through 0 to 250 again and again. The zero bytes would
    // cut the photo short wherever it was handled as C text, and a conversion to text would change
    // the high ones.
    QByteArray photo("BM");
    for (int i = 0; i < 5000; ++i)
        photo.append(char(i % 251));
    {
        db::Connection c;
        c.setConnectionString(office->database.connectionString());
        c.open();
        // These values are the ones an export easily spoils: a line break and quotes inside a
        // cell, spaces at both ends next to a comma, and a text that a spreadsheet would take for
        // a formula.
        c.execute(QStringLiteral("UPDATE \"考生\" SET \"照片\" = ?, \"奖惩情况\" = ?, \"毕业院校\" = ?, \"EMail\" = ? WHERE \"身份证号码\" = ?"),
                  {db::Param::binaryValue(photo), db::Param::textValue(QStringLiteral("2019年 优秀员工\r\n2021年 \"先进个人\"")),
                   db::Param::textValue(QStringLiteral(" 内蒙古大学, 呼和浩特 ")), db::Param::textValue(QStringLiteral("=1+1")),
                   db::Param::textValue(kAccepted)});
        // A number that names another folder gets no photo file.
        c.execute(QStringLiteral("INSERT INTO \"考生\" (\"身份证号码\", \"照片\") VALUES (?, ?)"),
                  {db::Param::textValue(QStringLiteral("../../逃出去的照片")), db::Param::binaryValue(photo)});
    }
    const QString csv = dir.filePath(QStringLiteral("考生.csv"));
    const QString xlsx = dir.filePath(QStringLiteral("考生.xlsx"));
    // Neither photos nor sub exists yet, so the export has to make both. The depth also matters
    // for the number that starts with ../../: from here it would lead up to the test's own folder,
    // where the last check looks for the file.
    const QString photos = dir.filePath(QStringLiteral("photos/sub"));
    const testsupport::ProgramRun toCsv = office->admin({"applicants", "export", csv, "--photos", photos});
    ASSERT_EQ(toCsv.exitCode, 0) << toCsv.errText().toStdString();
    // Four are the three sample applicants and the one with the odd number. That one is in the
    // list like the others; it merely gets no photo file, which is reported as a message while the
    // command still succeeds.
    EXPECT_TRUE(toCsv.outText().contains(QStringLiteral("4 applicant(s) written")));
    EXPECT_TRUE(toCsv.outText().contains(QStringLiteral("1 photo(s) written")));
    EXPECT_TRUE(toCsv.errText().contains(QStringLiteral("that ID number cannot be a file name")));
    const testsupport::ProgramRun toXlsx = office->admin({"applicants", "export", xlsx});
    ASSERT_EQ(toXlsx.exitCode, 0) << toXlsx.errText().toStdString();

    const QJsonObject back = readBack(csv, xlsx);
    EXPECT_TRUE(back.value(QStringLiteral("bom")).toBool());
    EXPECT_TRUE(back.value(QStringLiteral("crlf")).toBool());
    const QJsonArray csvRows = back.value(QStringLiteral("csv")).toArray();
    const QJsonArray xlsxRows = back.value(QStringLiteral("xlsx")).toArray();
    ASSERT_EQ(csvRows.size(), 5);
    ASSERT_EQ(xlsxRows.size(), 5);

    const QStringList heading = strings(csvRows.at(0));
    // The 73 columns of 考生, less the password, the photo and the six
    // review and seat columns, then those in words.
    EXPECT_EQ(heading.size(), 65 + 7);
    EXPECT_EQ(heading.first(), QStringLiteral("身份证号码"));
    // Of the 73 columns, one password, one photo and six review and seat columns are left out,
    // which makes 65. So the columns in words start at index 65, and the mid(65) calls further
    // down cut the rows at the same place.
    EXPECT_EQ(heading.mid(65), (QStringList{"审核状态", "理由", "考场号", "考试地点", "座位号", "准考证号", "打印"}));
    // The list is searched for whole headings, so 审核状态 does not count as 审核.
    for (const char* never : {"登录密码", "照片", "审核", "通过"})
        EXPECT_FALSE(heading.contains(QString::fromUtf8(never))) << never;
    EXPECT_TRUE(heading.contains(QStringLiteral("何年何月至何年何月25")));

    // Rows by ID number: the odd one first, then the three of every case.
    const auto column = [&](const QStringList& row, const char* name) { return row.value(heading.indexOf(QString::fromUtf8(name))); };
    // Row 0 is the heading and row 1 the odd number, so the three sample applicants are rows 2, 3
    // and 4. If a heading is not found, column() looks up index -1 and yields an empty text, so
    // the comparison fails instead of the test crashing.
    const QStringList accepted = strings(csvRows.at(3));
    EXPECT_EQ(column(accepted, "身份证号码"), kAccepted);
    EXPECT_EQ(column(accepted, "姓名"), QStringLiteral("钱二"));
    EXPECT_EQ(column(accepted, "奖惩情况"), QStringLiteral("2019年 优秀员工\r\n2021年 \"先进个人\""));
    EXPECT_EQ(column(accepted, "毕业院校"), QStringLiteral(" 内蒙古大学, 呼和浩特 "));
    EXPECT_EQ(column(accepted, "EMail"), QStringLiteral("=1+1"));
    // The seat is given as room number, place and seat, and the ticket number 0203 is made of room
    // 2 and seat 3. The applicants without a seat below have these four cells empty.
    EXPECT_EQ(accepted.mid(65), (QStringList{"审核通过", "", "2", "第一中学 教学楼一层102室", "3", "0203", "否"}));
    EXPECT_EQ(strings(csvRows.at(2)).mid(65), (QStringList{"未审核", "", "", "", "", "", "否"}));
    EXPECT_EQ(strings(csvRows.at(4)).mid(65), (QStringList{"审核未通过", "材料不全", "", "", "", "", "否"}));
    for (const QJsonValue& row : csvRows) {
        for (const QString& cell : strings(row))
            EXPECT_FALSE(cell.startsWith(QStringLiteral("pw"))) << "a password was exported";
    }

    // The workbook holds the same cells, every one as text.
    EXPECT_EQ(back.value(QStringLiteral("sheet")).toString(), QStringLiteral("考生"));
    // The script collects the distinct cell types, and "s" is text. Had =1+1 been stored as a
    // formula or a number as a number, a second type would stand in this list.
    EXPECT_EQ(strings(back.value(QStringLiteral("types"))), QStringList{"s"});
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(strings(xlsxRows.at(r)), strings(csvRows.at(r))) << "row " << r;

    QFile written(QDir(photos).filePath(kAccepted + QStringLiteral(".bmp")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), photo);
    // Exactly one file may be in the folder. Together with the next check this shows that the odd
    // number made no file here or two folders up.
    EXPECT_EQ(QDir(photos).entryList(QDir::Files), QStringList{kAccepted + QStringLiteral(".bmp")});
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("逃出去的照片.bmp"))));
}

// A text longer than a spreadsheet cell holds is no reason to cut it: the
// workbook is not written, and the message names the cell and the way out.
TEST_P(OfficeFiles, TextLongerThanASpreadsheetCellHoldsRefusesTheWorkbookAndPointsToCsv)
{
    {
        db::Connection c;
        c.setConnectionString(office->database.connectionString());
        c.open();
        c.execute(QStringLiteral("UPDATE \"考生\" SET \"奖惩情况\" = ? WHERE \"身份证号码\" = ?"),
                  {db::Param::textValue(QString(40000, QChar(0x5956))), db::Param::textValue(kAccepted)});
    }
    const QString xlsx = dir.filePath(QStringLiteral("考生.xlsx"));
    const testsupport::ProgramRun run = office->admin({"applicants", "export", xlsx});
    // A sheet cell holds at most 32,767 characters, and the text has 40,000. This exit code
    // differs from the 2 that a wrongly given command yields, so a caller can tell the two apart.
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_TRUE(run.errText().contains(QStringLiteral("export to a .csv file"))) << run.errText().toStdString();
    EXPECT_FALSE(QFile::exists(xlsx));
    const QString csv = dir.filePath(QStringLiteral("考生.csv"));
    // The same row goes into a CSV file, so the way out named in the message does work.
    EXPECT_EQ(office->admin({"applicants", "export", csv}).exitCode, 0);
}

// A photos folder that cannot be made fails the export before the list is
// written: a failed command leaves no file behind.
TEST_P(OfficeFiles, ExportWhosePhotosFolderCannotBeMadeWritesNothing)
{
    // A plain file already stands where the folder should be, so the folder cannot be created,
    // whatever rights the user has.
    const QString taken = write(QStringLiteral("照片"), "a file, not a folder");
    const QString csv = dir.filePath(QStringLiteral("考生.csv"));
    const testsupport::ProgramRun run = office->admin({"applicants", "export", csv, "--photos", taken});
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_TRUE(run.errText().contains(QStringLiteral("cannot create the folder"))) << run.errText().toStdString();
    EXPECT_FALSE(QFile::exists(csv));
}

// An export reads one state of the table, however many pages it takes: an
// applicant whose number a submission moves from one end of the order to the
// other while it runs is in it once, never missing nor twice. (On
// PostgreSQL, where clients submit while the office exports.)
TEST(OfficeExport, HoldsEveryApplicantOnceWhileNumbersChange)
{
    OfficeFixture office(Engine::PostgreSQL);
    if (!office.setUp())
        GTEST_SKIP() << office.database.unavailableReason().toStdString();
    // Makes 18-digit numbers from 15 and a counter padded to 16 digits, the last ending in 7000.
    // That is enough rows to keep an export busy while the other thread changes the table.
    office.database.exec(QStringLiteral(
        "INSERT INTO \"考生\" (\"身份证号码\", \"登录密码\", \"姓名\") SELECT '15' || lpad(g::text, 16, '0'), 'pw', '某' || g "
        "FROM generate_series(1, 7000) AS g"));
    // 7000 generated rows and the three sample applicants. The moving applicant is not in this
    // count, hence the + 1 where the output is checked, which makes 7004.
    const int applicants = 7003;
    // 10… sorts before all the generated 15… numbers and 19… after them. A reader that took the
    // table page by page without a fixed state could meet the applicant at both ends or at
    // neither.
    const QString low = QStringLiteral("100000000000000777");
    const QString high = QStringLiteral("199999999999999777");
    office.database.exec(QStringLiteral("INSERT INTO \"考生\" (\"身份证号码\", \"登录密码\") VALUES ('%1', 'pw')").arg(low));

    std::atomic<bool> done = false;
    // The thread opens a connection of its own, so its updates are separate from the exports,
    // which run in other processes.
    std::thread mover([&] {
        db::Connection conn;
        conn.setConnectionString(office.database.connectionString());
        conn.open();
        // The first turn changes low to high, the next high back to low, and so on. Each turn
        // looks for the number that the turn before has set, so the row keeps moving until done is
        // set.
        for (bool up = true; !done; up = !up)
            conn.execute(QStringLiteral("UPDATE \"考生\" SET \"身份证号码\" = ? WHERE \"身份证号码\" = ?"),
                         {db::Param::textValue(up ? high : low), db::Param::textValue(up ? low : high)});
    });
    QTemporaryDir dir;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const QString csv = dir.filePath(QStringLiteral("export%1.csv").arg(round));
        const testsupport::ProgramRun run = office.admin({"applicants", "export", csv});
        ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
        EXPECT_TRUE(run.outText().contains(QStringLiteral("%1 applicant(s) written").arg(applicants + 1)))
            << run.outText().toStdString();
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // Both spellings are counted together, as the export may catch the applicant at either
        // number. A sum of 0 means the row was missed, and 2 that it was read twice.
        EXPECT_EQ(text.count(low.toUtf8()) + text.count(high.toUtf8()), 1);
    }
    done = true;
    mover.join();
}

// A file cut short (a full disk; here a limit on the size of the files the
// program writes) is a failure, and the old file stays.
TEST_P(OfficeFiles, FilesCutShortFailAndLeaveTheOldFile)
{
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        GTEST_SKIP() << "needs prlimit";
    // The cases share one database and run in the order given, so rows that one adds are there for
    // those after it. The defaults keep most entries short. odbc is false for the command that
    // gets no connection string, and input is what the program reads from its standard input.
    const struct {
        const char* name;
        QStringList args; // {dir} stands for the folder of the files
        QString file;     // below {dir}
        qint64 limit;     // bytes any file may have
        bool odbc = true;
        QByteArray input = {};
        const char* setup = nullptr;
        bool photo = false; // kAccepted's row holds a photo of 300,000 bytes
    } cases[] = {
        {"Csv", {"applicants", "export", "{dir}/out.csv"}, "out.csv", 400},
        {"Workbook", {"applicants", "export", "{dir}/out.xlsx"}, "out.xlsx", 2000},
        // Before the many rows below: the list itself fits the limit, the
        // photo does not.
        {"Photos", {"applicants", "export", "{dir}/a.csv", "--photos", "{dir}/照片"}, QStringLiteral("照片/%1.bmp").arg(kAccepted),
         100000, true, {}, nullptr, true},
        // The rows (about 900 kB of text) outgrow the limit in the library's
        // temporary file; the packed workbook (about 80 kB) would not.
        {"RowsOfAWorkbook", {"applicants", "export", "{dir}/many.xlsx"}, "many.xlsx", 300000, true, {},
         "INSERT INTO \"考生\" (\"身份证号码\", \"登录密码\", \"姓名\") WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
         "SELECT i + 1 FROM n WHERE i < 3000) SELECT 'N' || CAST(i AS TEXT), 'pw', '张三' FROM n"},
        {"Png", {"ticket-preview", "--id", kAccepted, "--out", "{dir}/t.png"}, "t.png", 4000},
        {"Pdf", {"ticket-preview", "--id", kAccepted, "--out", "{dir}/t.pdf"}, "t.pdf", 4000},
        {"Configuration", {"write-config", "--app-dir", "{dir}", "--server", "s", "--user", "u", "--catalog", "c"},
         "Model/Config.ini", 4, false, "pw\n"},
    };
    // Each round puts an old file at the target, runs the command under the size limit and then
    // expects a failure, a message naming the file, and the old file untouched.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setup)
            office->database.exec(QString::fromUtf8(c.setup));
        if (c.photo) {
            db::Connection owner;
            owner.setConnectionString(office->database.connectionString());
            owner.open();
            owner.execute(QStringLiteral("UPDATE \"考生\" SET \"照片\" = ? WHERE \"身份证号码\" = ?"),
                          {db::Param::binaryValue(QByteArray(300000, 'p')), db::Param::textValue(kAccepted)});
        }
        const QString path = dir.filePath(c.file);
        // write() makes no folders, and two of the targets lie in a subfolder. The old file is
        // written by the test itself, outside the limit, so even the limit of 4 bytes does not
        // affect it.
        QDir().mkpath(QFileInfo(path).path());
        write(c.file, "the old file");
        // A process that writes beyond its file size limit is normally killed by the signal XFSZ.
        // The shell ignores that signal, and an ignored signal stays ignored across exec, so the
        // write fails with an error that the program can report. The admin program's path arrives
        // as $0 and its arguments as $@, which keeps each argument whole, and prlimit sets the
        // limit for that program alone.
        QStringList args{QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; exec prlimit --fsize=%1 -- \"$0\" \"$@\"").arg(c.limit),
                         testsupport::adminProgram()};
        // replace() changes the string it is called on, so it works on a copy and the table of
        // cases stays as it is.
        for (const QString& a : c.args)
            args << QString(a).replace(QStringLiteral("{dir}"), dir.path());
        if (c.odbc)
            args << QStringLiteral("--odbc") << office->database.connectionString();
        const testsupport::ProgramRun run = testsupport::runProgram(QStringLiteral("/bin/sh"), args, c.input);
        EXPECT_NE(run.exitCode, 0) << run.outText().toStdString();
        EXPECT_TRUE(run.errText().contains(QStringLiteral("cannot write ") + dir.path())) << run.errText().toStdString();
        EXPECT_TRUE(run.errText().contains(QFileInfo(c.file).fileName())) << "the file cut short is named";
        EXPECT_FALSE(run.errText().contains(QStringLiteral("Unknown error"))) << "the system's reason";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("the old file"));
        // The target's folder may hold the old file and nothing else, so a temporary file written
        // beside it must be gone after the failure too.
        EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()})
            << "nothing is left beside it";
        f.close();
        // The next round depends on this cleaning: the photo case leaves a complete a.csv in the
        // folder, and the workbook case after it would find that beside its own file and fail. The
        // loop lists the top folder alone, so a target in a subfolder is removed by this line.
        QFile::remove(path);
        // What a case wrote whole (the list of an export whose photo failed)
        // is no business of the next.
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
    }
}

TEST_P(OfficeFiles, ExportToAnotherKindOfFileIsRefused)
{
    const testsupport::ProgramRun run = office->admin({"applicants", "export", dir.filePath(QStringLiteral("x.txt"))});
    // The kind of file follows from the ending of the name. An ending that is not supported counts
    // as a wrong command, with the same exit code as an unknown --state, and no file is created.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.txt"))));
}

// What an applicant typed cannot make a line of the list of its own, nor
// reach the office's terminal as an escape sequence: control characters in a
// cell are shown as escapes.
TEST_P(OfficeFiles, ListShowsControlCharactersOfAValueAsEscapes)
{
    {
        db::Connection c;
        c.setConnectionString(office->database.connectionString());
        c.open();
        // The name holds a colour sequence, then a line break followed by what looks like another
        // applicant's row with the state 审核通过. Printed as it is, it would show the rejected
        // applicant as accepted.
        c.execute(QStringLiteral("UPDATE \"考生\" SET \"姓名\" = ? WHERE \"身份证号码\" = ?"),
                  {db::Param::textValue(QStringLiteral("恶意\x1b[31m\r\n%1\t李华\t\t审核通过\x7f").arg(kRejected)),
                   db::Param::textValue(kNotReviewed)});
    }
    const testsupport::ProgramRun run = office->admin({"applicants", "list"});
    EXPECT_EQ(run.exitCode, 0) << run.errText().toStdString();
    const QStringList lines = run.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Three applicants must give three lines. The line break inside the name would make a fourth
    // if it were printed raw.
    ASSERT_EQ(lines.size(), 3) << run.outText().toStdString();
    EXPECT_EQ(lines.at(0), kNotReviewed + QStringLiteral("\t恶意\\x1b[31m\\r\\n%1\\t李华\\t\\t审核通过\\x7f\t文秘岗\t未审核\t\t")
                                             .arg(kRejected));
    EXPECT_FALSE(run.outText().contains(QChar(0x1b)));

    // So do the lists of the dictionary and the parameters, and the phase.
    const QString value = QStringLiteral("坏\n1\t伪造\x1b[31m");
    // The value is stored through the commands themselves. After its line break it continues with
    // "1", a tab and a word, in the shape of a list entry.
    ASSERT_EQ(office->admin({"dict", "add", "民族", value}).exitCode, 0);
    ASSERT_EQ(office->admin({"param", "考试名称", value}).exitCode, 0);
    ASSERT_EQ(office->admin({"phase", value}).exitCode, 0);
    for (const QStringList& command : {QStringList{"dict", "list", "民族"}, QStringList{"dict", "list"}, QStringList{"param"},
                                       QStringList{"phase"}}) {
        SCOPED_TRACE(command.join(QLatin1Char(' ')).toStdString());
        const testsupport::ProgramRun list = office->admin(command);
        EXPECT_EQ(list.exitCode, 0) << list.errText().toStdString();
        EXPECT_TRUE(list.outText().contains(QStringLiteral("坏\\n1\\t伪造\\x1b[31m"))) << list.outText().toStdString();
        EXPECT_FALSE(list.outText().contains(QChar(0x1b)));
        // The escaped form being present is not enough: the raw line break must not appear
        // anywhere else in the output either.
        EXPECT_FALSE(list.outText().contains(QStringLiteral("\n1\t伪造")));
    }
}

// psqlODBC hands flags over as the characters 1 and 0 unless told
// otherwise; a connection string that does not tell it reads them as flags
// all the same, so that a rejected applicant is no accepted one.
TEST_P(OfficeFiles, FlagsReadAsFlagsWhenTheStringSaysNothingOfThem)
{
    QString odbc = office->database.connectionString();
    // The pattern takes the semicolon before the setting along, so no empty entry stays behind. If
    // the string does not have the setting, nothing is changed and the test still holds.
    odbc.remove(QRegularExpression(QStringLiteral(";?\\s*BoolsAsChar\\s*=\\s*0"), QRegularExpression::CaseInsensitiveOption));
    ASSERT_FALSE(odbc.contains(QStringLiteral("BoolsAsChar"), Qt::CaseInsensitive));
    const testsupport::ProgramRun run
        = testsupport::runProgram(testsupport::adminProgram(), {"applicants", "list", "--state", "all", "--odbc", odbc});
    EXPECT_EQ(run.exitCode, 0) << run.errText().toStdString();
    EXPECT_EQ(run.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{kNotReviewed + "\t赵一\t文秘岗\t未审核\t\t", kAccepted + "\t钱二\t综合管理岗\t审核通过\t2\t3",
                           kRejected + "\t孙三\t文秘岗\t审核未通过\t\t"}));
}

TEST_P(OfficeFiles, ListShowsEachApplicantWithStateRoomAndSeatAndFilters)
{
    // Runs the list command with further arguments and returns its lines without empty ones. It
    // checks with EXPECT because gtest's ASSERT macros need a function that returns nothing.
    const auto lines = [&](const QStringList& args) {
        QStringList a{"applicants", "list"};
        a << args;
        const testsupport::ProgramRun run = office->admin(a);
        EXPECT_EQ(run.exitCode, 0) << run.errText().toStdString();
        return run.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    EXPECT_EQ(lines({}), (QStringList{kNotReviewed + "\t赵一\t文秘岗\t未审核\t\t", kAccepted + "\t钱二\t综合管理岗\t审核通过\t2\t3",
                                      kRejected + "\t孙三\t文秘岗\t审核未通过\t\t"}));
    EXPECT_EQ(lines({"--state", "accepted"}), (QStringList{kAccepted + "\t钱二\t综合管理岗\t审核通过\t2\t3"}));
    // Two applicants have the post 文秘岗, one not reviewed and one rejected, so this result needs
    // both filters to apply together.
    EXPECT_EQ(lines({"--state", "rejected", "--post", "文秘岗"}), (QStringList{kRejected + "\t孙三\t文秘岗\t审核未通过\t\t"}));
    // No match is a success with an empty list, while an unknown state is an error with exit code
    // 2.
    EXPECT_EQ(lines({"--state", "not-reviewed", "--post", "综合管理岗"}), QStringList{});
    EXPECT_EQ(office->admin({"applicants", "list", "--state", "maybe"}).exitCode, 2);
}

QUENMOOR_ON_BOTH_ENGINES(OfficeFiles);

// ---- the demo ----

TEST(OfficeDemo, HasAnApplicantInEachStateAndTheirPasswordsLogIn)
{
    QTemporaryDir dir;
    const QString app = dir.filePath(QStringLiteral("demo"));
    const testsupport::ProgramRun made = testsupport::runProgram(testsupport::adminProgram(), {"demo", "--app-dir", app});
    ASSERT_EQ(made.exitCode, 0) << made.errText().toStdString();
    // The demo's database lies at Model/quenmoor.db below the folder given. The later commands
    // reach it through this string, as any other office database is reached.
    const QString conn = QStringLiteral("Driver=SQLite3;Database=%1/Model/quenmoor.db;").arg(app);
    const testsupport::ProgramRun list = testsupport::runProgram(testsupport::adminProgram(), {"applicants", "list", "--odbc", conn});
    EXPECT_EQ(list.outText(), QStringLiteral("150102199003071234\t张明\t计算机信息岗\t未审核\t\t\n"
                                             "150102199105152345\t李华\t财务会计岗\t审核未通过\t\t\n"
                                             "15010219920820345X\t王芳\t综合管理岗\t审核通过\t1\t5\n"));
    const testsupport::ProgramRun plan = testsupport::runProgram(testsupport::adminProgram(), {"seats", "list", "--odbc", conn});
    EXPECT_TRUE(plan.outText().contains(QStringLiteral("\t5\t0105\t15010219920820345X\t王芳")));

    db::Connection c;
    c.setConnectionString(conn);
    c.open();
    db::Recordset rs;
    // Sorted by number, so n matches the lines of the list above: 0 is not reviewed, 1 is rejected
    // and 2 is accepted. The checks inside the loop rely on that order.
    rs.open(c, QStringLiteral("SELECT \"登录密码\", \"理由\", \"照片\" FROM \"考生\" ORDER BY \"身份证号码\""));
    int n = 0;
    for (; !rs.eof(); rs.moveNext(), ++n) {
        // The stored value is compared through passwords::matches, not as plain text, so the test
        // does not depend on the form in which it is kept.
        EXPECT_TRUE(passwords::matches(QStringLiteral("quenmoor"), rs.field(0).value().toString()));
        if (n == 1) {
            EXPECT_FALSE(rs.field(1).value().toString().isEmpty()) << "the rejection has its reason";
        }
        if (n == 2) {
            EXPECT_TRUE(rs.field(2).value().toByteArray().startsWith("BM")) << "the accepted applicant has a photo";
        }
    }
    EXPECT_EQ(n, 3);

    // Making the demo again adds no one.
    ASSERT_EQ(testsupport::runProgram(testsupport::adminProgram(), {"demo", "--app-dir", app}).exitCode, 0);
    // A second run in the same folder must succeed and leave the list identical, states and seats
    // included, so the demo command can be repeated.
    EXPECT_EQ(testsupport::runProgram(testsupport::adminProgram(), {"applicants", "list", "--odbc", conn}).outText(), list.outText());
}

} // namespace
