// Database maintenance of VBDbOper: compaction of real SQLite files, the
// tables and views of both engines, and renaming a column on both.

#include "data/vbdboper.h"
#include "platform/compaction.h"
#include "support/dbfixture.h"
#include "support/sampletable.h"
#include "util/winpath.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <ostream>

// GoogleTest finds this by argument-dependent look-up, so it stands in the global namespace beside
// QString; inside the unnamed namespace below it would not be found, and failed comparisons would
// not show the strings as readable text.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using testsupport::Engine;

// Works on its own copy and returns it, so lists can be compared without regard to order while
// duplicates still count.
QStringList sorted(QStringList l)
{
    std::sort(l.begin(), l.end());
    return l;
}

// ---- CompactAccessDatabase ----

class CompactTest : public testsupport::EngineTest {
protected:
    // A SQLite file of a thousand rows of which all but ten were deleted, so
    // that it holds many free pages. Its path in the system's form.
    QString makeSparseDatabase(const QString& fileName)
    {
        // The thousand inserts share one transaction, which spares a commit for each row. Deleting
        // afterwards leaves the file at its full size with the pages marked free: about 2 MB of
        // payload shrinks to some 20 KB of live rows. That gap is why the tests can ask for less
        // than a quarter of the old size after compaction.
        const QString native = dir.filePath(fileName);
        db::Connection c;
        c.setConnectionString(QStringLiteral("Driver=SQLite3;Database=%1;").arg(native));
        c.open();
        c.execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, payload BLOB)"));
        c.execute(QStringLiteral("BEGIN"));
        for (int i = 0; i < 1000; ++i)
            c.execute(QStringLiteral("INSERT INTO t VALUES (?, randomblob(2000))"), {db::Param::numberValue(QString::number(i))});
        c.execute(QStringLiteral("COMMIT"));
        c.execute(QStringLiteral("DELETE FROM t WHERE id >= 10"));
        // CompactAccessDatabase is given the backslash form; a path with native slashes is passed
        // over, as PathsOfAnotherFormAreLeftAloneAndCountAsDone shows.
        return winpath::fromNative(native);
    }

    static qint64 sizeOf(const QString& systemPath) { return QFileInfo(winpath::toNative(systemPath)).size(); }
    static bool exists(const QString& systemPath) { return QFileInfo::exists(winpath::toNative(systemPath)); }

    // Counts through a connection of its own, so it sees committed rows only. NoCreat=1 keeps the
    // driver from making an empty database when the file is missing, which would hide the loss of
    // the file.
    static qint64 rowsIn(const QString& systemPath)
    {
        db::Connection c;
        c.setConnectionString(QStringLiteral("Driver=SQLite3;Database=%1;NoCreat=1;").arg(winpath::toNative(systemPath)));
        c.open();
        db::Recordset rs;
        rs.open(c, QStringLiteral("select count(*) from t"));
        return rs.field(0).value().toLongLong();
    }

    // A file that cannot be opened gives an empty array, the same as an empty file.
    static QByteArray contentOf(const QString& systemPath)
    {
        QFile f(winpath::toNative(systemPath));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Takes a name inside dir, unlike the helpers above, which take a full path in the system's
    // form. The ASSERT ends only this helper, not the test that calls it.
    void write(const QString& fileName, const QByteArray& bytes)
    {
        QFile f(dir.filePath(fileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Exactly n "错误提示" boxes with the information icon.
    void expectCompactionBoxes(int n)
    {
        // A wrong count ends this helper but not the calling test. Callers therefore read the
        // first box with value(0), which yields a default entry when the list is empty instead of
        // indexing past its end.
        ASSERT_EQ(boxes->shown.size(), n);
        for (const auto& b : boxes->shown) {
            EXPECT_EQ(b.title, QStringLiteral("错误提示"));
            EXPECT_EQ(b.icon, platform::MessageIcon::Information);
            EXPECT_EQ(b.buttons, platform::MessageButtons::Ok);
            EXPECT_FALSE(b.text.isEmpty());
        }
    }

    // GoogleTest builds a new fixture for each test, so every test starts with an empty folder and
    // may use the same file names as another. The folder is deleted with the fixture.
    QTemporaryDir dir;
};

TEST_P(CompactTest, CompactsASQLiteFileInPlaceAndLeavesNoTemporaryFile)
{
    // The temporary name puts a tilde straight after the last dot of the file name: exam.mdb gives
    // exam.~mdb. Without an extension a dot and tilde are added, exam.~, and a dot in a folder
    // name such as a.b must not be taken for the start of an extension.
    const struct {
        const char* name;
        const char* file;
        const char* temporary;
        const char* password;
    } cases[] = {
        {"WithExtension", "exam.mdb", "exam.~mdb", ""},
        {"WithoutExtension", "exam", "exam.~", ""},
        {"DotInTheFolderName", "a.b/exam.db", "a.b/exam.~db", ""},
        {"PasswordNotNeededBySQLite", "protected.mdb", "protected.~mdb", "secret"},
    };
    // SQLite creates a missing file but not a missing folder.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a.b")));
    // Compared at the end to show that compaction sends nothing over oper's own connection,
    // whatever database that is connected to.
    const qint64 statements = oper->Connection().statementsSent();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = makeSparseDatabase(QString::fromLatin1(c.file));
        const qint64 before = sizeOf(path);
        ASSERT_TRUE(oper->CompactAccessDatabase(path, QString::fromLatin1(c.password), true));
        EXPECT_LT(sizeOf(path), before / 4) << "the free pages are gone";
        EXPECT_EQ(rowsIn(path), 10);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString::fromLatin1(c.temporary))));
        // Counts files only, so the subfolder a.b does not disturb the cases that lie directly in
        // dir.
        EXPECT_EQ(QDir(QFileInfo(dir.filePath(QString::fromLatin1(c.file))).path()).entryList(QDir::Files).count(), 1)
            << "nothing is left beside the file";
        // The next case expects to find one file in the folder, so this one has to go first.
        QFile::remove(winpath::toNative(path));
    }
    expectCompactionBoxes(0);
    EXPECT_EQ(oper->Connection().state(), 1) << "the connection of the run is left alone";
    EXPECT_EQ(oper->Connection().statementsSent(), statements);
}

// The file is compacted where it lies: the same file, with its owner and
// permissions (a private database's rows are never in a file others read).
TEST_P(CompactTest, TheFileStaysTheSameFileWithItsPermissions)
{
    using P = QFileDevice;
    // Modes 0600 and 0640. The second shows that group access is kept as it was, neither dropped
    // nor widened.
    for (const QFileDevice::Permissions bits : {P::ReadOwner | P::WriteOwner, P::ReadOwner | P::WriteOwner | P::ReadGroup}) {
        SCOPED_TRACE(int(bits));
        const QString path = makeSparseDatabase(QStringLiteral("private.db"));
        const QString native = winpath::toNative(path);
        ASSERT_TRUE(QFile::setPermissions(native, bits));
        // Taken after setPermissions, so that it holds the mode the compacted file must still
        // have.
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(native).constData(), &before), 0);
        const qint64 size = sizeOf(path);
        ASSERT_TRUE(oper->CompactAccessDatabase(path, {}, true));
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(native).constData(), &after), 0);
        // An equal inode number means the contents were rewritten inside the existing file.
        // Compacting into a new file and renaming it over the old one would reduce the size as
        // well but fail here.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_LT(sizeOf(path), size / 4);
        EXPECT_EQ(rowsIn(path), 10);
        // Each pass builds private.db again, and CREATE TABLE would fail on a file that already
        // holds t.
        QFile::remove(native);
    }
    expectCompactionBoxes(0);
}

// Another connection to the file keeps what it writes: an idle one goes on
// with the compacted file, and one in the middle of a transaction keeps the
// compaction out (it fails as for a file in use) and commits its work after.
TEST_P(CompactTest, ConnectionsThatHaveTheFileOpenKeepTheirWork)
{
    // The row counts add up from the ten rows kept by makeSparseDatabase: rows 100 and 101 make
    // 12, and row 102 makes 13 once it is committed. The ids from 10 upward were deleted, so these
    // are free.
    const QString path = makeSparseDatabase(QStringLiteral("exam.db"));
    db::Connection other;
    other.setConnectionString(QStringLiteral("Driver=SQLite3;Database=%1;NoCreat=1;").arg(winpath::toNative(path)));
    other.open();
    other.execute(QStringLiteral("INSERT INTO t VALUES (100, x'01')"));

    ASSERT_TRUE(oper->CompactAccessDatabase(path, {}, true));
    // The same connection that was open before the compaction writes again without reopening, and
    // rowsIn must find its row in the compacted file.
    other.execute(QStringLiteral("INSERT INTO t VALUES (101, x'02')"));
    EXPECT_EQ(rowsIn(path), 12);

    // The uncommitted insert holds SQLite's write lock on the file, which is what keeps the
    // compaction out.
    other.beginTransaction();
    other.execute(QStringLiteral("INSERT INTO t VALUES (102, x'03')"));
    EXPECT_FALSE(oper->CompactAccessDatabase(path, {}, true));
    // Boxes have been recorded since the start of the test, so a count of one also shows that the
    // successful compaction above displayed none.
    expectCompactionBoxes(1);
    EXPECT_TRUE(boxes->shown.value(0).text.contains(QLatin1String("in use"))) << boxes->shown.value(0).text.toStdString();
    other.commit();
    EXPECT_EQ(rowsIn(path), 13);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("exam.~db"))));
}

TEST_P(CompactTest, StaleTemporaryFileMakesItFailWithBothFilesKept)
{
    // The leftover file occupies exactly the name the compaction would use for its temporary file.
    // It may be somebody's data, so the call must fail and neither overwrite nor remove it.
    const QString path = makeSparseDatabase(QStringLiteral("exam.mdb"));
    write(QStringLiteral("exam.~mdb"), QByteArrayLiteral("left over"));
    const QByteArray original = contentOf(path);
    for (const bool prompt : {false, true}) {
        boxes->shown.clear();
        EXPECT_FALSE(oper->CompactAccessDatabase(path, {}, prompt));
        expectCompactionBoxes(prompt ? 1 : 0);
    }
    EXPECT_EQ(contentOf(path), original);
    // Cutting four characters removes .mdb, which leads back to the path of the leftover file.
    EXPECT_EQ(contentOf(path.left(path.size() - 4) + QStringLiteral(".~mdb")), QByteArrayLiteral("left over"));
}

TEST_P(CompactTest, PathsOfAnotherFormAreLeftAloneAndCountAsDone)
{
    // A real database with plenty of free pages: had any of these calls compacted it, its bytes
    // would have changed. The comparison after the loop rests on that.
    const QString twoDots = makeSparseDatabase(QStringLiteral("exam.old.mdb"));
    const QByteArray content = contentOf(twoDots);
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"TwoDotsInTheFileName", twoDots},
        {"BareFileName", QStringLiteral("exam.mdb")},
        {"NativeSlashesHaveNoBackslash", winpath::toNative(twoDots)},
        {"EmptyPath", QString()},
        {"TrailingBackslash", twoDots + QLatin1Char('\\')},
    };
    // Such paths give true with prompting on and no box, so a caller cannot tell from the result
    // whether a file was compacted or passed over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(oper->CompactAccessDatabase(c.path, {}, true));
    }
    EXPECT_EQ(contentOf(twoDots), content);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("exam.old.mdb")}));
    expectCompactionBoxes(0);
}

TEST_P(CompactTest, FilesThatCannotBeCompactedFailWithTheirReason)
{
    QByteArray jet(64, '\0');
    // The length is given explicitly because the literal starts with a zero byte, at which a plain
    // C string would end. Four bytes and the 15 characters of the text make 19, and replacing as
    // many keeps the array at 64 bytes.
    jet.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
    write(QStringLiteral("jet.mdb"), jet);
    write(QStringLiteral("text.mdb"), QByteArrayLiteral("no database at all"));
    // The paths are joined with a backslash so that they have the form that is acted on. In native
    // form they would be passed over and count as done.
    const QString folder = winpath::fromNative(dir.path());
    const struct {
        const char* name;
        QString path;
        const char* reason;
    } cases[] = {
        {"AccessFile", folder + QStringLiteral("\\jet.mdb"), "Access"},
        {"NotADatabase", folder + QStringLiteral("\\text.mdb"), "not a database"},
        {"MissingFile", folder + QStringLiteral("\\missing.mdb"), "not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->shown.clear();
        // Run silently and then prompted, so that the result is shown not to depend on the prompt,
        // only the box.
        EXPECT_FALSE(oper->CompactAccessDatabase(c.path, {}, false));
        expectCompactionBoxes(0);
        EXPECT_FALSE(oper->CompactAccessDatabase(c.path, {}, true));
        expectCompactionBoxes(1);
        EXPECT_TRUE(boxes->shown.value(0).text.contains(QLatin1String(c.reason))) << boxes->shown.value(0).text.toStdString();
    }
    EXPECT_EQ(contentOf(folder + QStringLiteral("\\jet.mdb")), jet);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing.mdb")))) << "no empty database is made";
    // Neither a temporary file nor a new database may remain after the failures, only the two
    // files written at the start.
    EXPECT_EQ(sorted(QDir(dir.path()).entryList(QDir::Files)), sorted({QStringLiteral("jet.mdb"), QStringLiteral("text.mdb")}));
}

QUENMOOR_ON_BOTH_ENGINES(CompactTest);

// ---- GetTablesName and RightBase ----

class TablesTest : public testsupport::EngineTest {
protected:
    // Builds one schema for the listing tests: two tables, a view, an index that must not be
    // listed and, on PostgreSQL, a materialized view, which SQLite does not have. As in the other
    // fixtures, the base SetUp may have skipped, and that has to be checked before the database is
    // used.
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const bool lite = GetParam() == Engine::SQLite;
        database->exec(QStringLiteral("CREATE TABLE %1 (a INTEGER)").arg(q(QStringLiteral("甲表"))));
        // SQLite keeps its own sqlite_sequence table for this one.
        database->exec(lite ? QStringLiteral("CREATE TABLE [Mixed] (id INTEGER PRIMARY KEY AUTOINCREMENT, b TEXT)")
                            : QStringLiteral("CREATE TABLE \"Mixed\" (id SERIAL PRIMARY KEY, b TEXT)"));
        database->exec(QStringLiteral("INSERT INTO %1 (b) VALUES ('x')").arg(q(QStringLiteral("Mixed"))));
        database->exec(QStringLiteral("CREATE INDEX ix ON %1 (a)").arg(q(QStringLiteral("甲表"))));
        database->exec(QStringLiteral("CREATE VIEW %1 AS SELECT a FROM %2").arg(q(QStringLiteral("视图")), q(QStringLiteral("甲表"))));
        if (!lite)
            database->exec(QStringLiteral("CREATE MATERIALIZED VIEW \"汇总\" AS SELECT count(*) AS n FROM \"甲表\""));
        // A materialized view is expected among the views, so the expected list depends on the
        // engine.
        views = lite ? QStringList{QStringLiteral("视图")} : QStringList{QStringLiteral("视图"), QStringLiteral("汇总")};
        // oper connects anew once the objects exist, and the boxes are cleared so that each test
        // counts only its own.
        oper->CloseDataBase();
        ASSERT_TRUE(oper->OpenDataBase(database->connectionString(), false));
        boxes->shown.clear();
    }
    QString q(const QString& name) const { return oper->QuoteName(name); }

    const QStringList tables{QStringLiteral("Mixed"), QStringLiteral("甲表")};
    QStringList views;
};

TEST_P(TablesTest, GetTablesNameListsTheUserTablesAndViewsAsAsked)
{
    const struct {
        const char* name;
        bool table;
        bool view;
        QStringList expected;
    } cases[] = {
        {"Both", true, true, tables + views},
        {"TablesOnly", true, false, tables},
        {"ViewsOnly", false, true, views},
        {"Neither", false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are sorted because the order of the names is not part of what is checked.
        EXPECT_EQ(sorted(oper->GetTablesName(c.table, c.view, true)), sorted(c.expected));
    }
    testsupport::expectErrorBoxes(*boxes, 0);
}

// With the connection closed the result is an empty list, the same as for a database without
// tables; only the box, when prompted, tells them apart. The state must still be 0 afterwards, in
// contrast to RightBase, which opens the connection itself.
TEST_P(TablesTest, GetTablesNameDoesNotOpenTheConnection)
{
    oper->CloseDataBase();
    for (const bool prompt : {false, true}) {
        boxes->shown.clear();
        EXPECT_TRUE(oper->GetTablesName(true, true, prompt).isEmpty());
        testsupport::expectErrorBoxes(*boxes, prompt ? 1 : 0);
        EXPECT_EQ(oper->Connection().state(), 0);
    }
}

TEST_P(TablesTest, RightBaseComparesNamesExactly)
{
    // RightBase answers whether every given name is a user table or view, so an empty list is
    // true. One missing name makes the whole answer false: 甲表 exists but 乙表 does not.
    const struct {
        const char* name;
        QStringList names;
        bool expected;
    } cases[] = {
        {"NoList", {}, true},
        {"TableAndView", {QStringLiteral("甲表"), QStringLiteral("视图"), QStringLiteral("Mixed")}, true},
        {"OneMissing", {QStringLiteral("甲表"), QStringLiteral("乙表")}, false},
        {"DifferingInCase", {QStringLiteral("mixed")}, false},
        {"TrailingSpace", {QStringLiteral("甲表 ")}, false},
        {"IndexIsNoTable", {QStringLiteral("ix")}, false},
        {"EnginesOwnTable", {GetParam() == Engine::SQLite ? QStringLiteral("sqlite_sequence") : QStringLiteral("pg_class")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(oper->RightBase(c.names), c.expected);
    }
    testsupport::expectErrorBoxes(*boxes, 0);
}

TEST_P(TablesTest, RightBaseOpensAClosedConnectionAndFailsSilentlyWhenItCannot)
{
    oper->CloseDataBase();
    // True here takes more than an empty list: the connection has to open first, which the state
    // of 1 confirms. With the unusable driver below, the same empty list gives false.
    EXPECT_TRUE(oper->RightBase({}));
    EXPECT_EQ(oper->Connection().state(), 1);
    oper->CloseDataBase();
    EXPECT_TRUE(oper->RightBase({QStringLiteral("甲表")}));
    ASSERT_FALSE(oper->OpenDataBase(QStringLiteral("Driver={No Such Driver};Database=x"), false));
    EXPECT_FALSE(oper->RightBase({}));
    EXPECT_FALSE(oper->RightBase({QStringLiteral("甲表")}));
    testsupport::expectErrorBoxes(*boxes, 0);
}

TEST_P(TablesTest, RightBaseOfADatabaseWithoutTablesIsFalseForAnyName)
{
    testsupport::TestDatabase empty(GetParam());
    // oper is pointed at a second, empty database in place of the fixture's.
    ASSERT_TRUE(oper->OpenDataBase(empty.connectionString(), false));
    EXPECT_TRUE(oper->GetTablesName().isEmpty());
    EXPECT_TRUE(oper->RightBase({}));
    EXPECT_FALSE(oper->RightBase({QStringLiteral("甲表")}));
    // empty is destroyed at the end of this test, before the fixture's oper, so the connection to
    // it is closed first.
    oper->CloseDataBase();
}

QUENMOOR_ON_BOTH_ENGINES(TablesTest);

// The list's 16-bit index: 32,767 names fit, the 32,768th overflows it.
TEST(TablesOverflow, TheThirtyTwoThousandSevenHundredAndSixtyEighthNameFails)
{
    testsupport::TestDatabase database(Engine::SQLite);
    db::Connection c;
    c.setConnectionString(database.connectionString());
    c.open();
    // 32,767 views v0 ... v32766 written into the schema at once.
    c.execute(QStringLiteral("PRAGMA writable_schema=ON"));
    // The recursive query counts from 0 to 32766, which makes 32,767 rows. Writing them to
    // sqlite_master directly takes one statement instead of one CREATE VIEW for each view.
    c.execute(QStringLiteral("INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql)"
                             " WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 32766)"
                             " SELECT 'view', 'v' || i, 'v' || i, 0, 'CREATE VIEW v' || i || ' AS SELECT 1' FROM n"));
    c.execute(QStringLiteral("PRAGMA writable_schema=OFF"));
    platform::ScopedMessageRecorder boxes;
    VBDbOper oper;
    // Opened after the schema was written, so this connection reads it with the views already in
    // place.
    ASSERT_TRUE(oper.OpenDataBase(database.connectionString(), false));
    EXPECT_EQ(oper.GetTablesName(true, true, true).size(), 32767);
    EXPECT_TRUE(oper.GetTablesName(true, false, true).isEmpty()) << "no tables at all";
    testsupport::expectErrorBoxes(boxes, 0);
    c.execute(QStringLiteral("CREATE TABLE t32767 (a INTEGER)"));
    // One table on top of 32,767 views makes 32,768 names. The whole list is then given up as
    // empty with one box, not cut short.
    EXPECT_TRUE(oper.GetTablesName(true, true, true).isEmpty());
    testsupport::expectErrorBoxes(boxes, 1);
    // Only the names asked for count towards the limit: tables alone are a single name and still
    // succeed.
    EXPECT_EQ(oper.GetTablesName(true, false, true), QStringList({QStringLiteral("t32767")}));
}

// ---- RENAME_COLUMN ----

class RenameTest : public testsupport::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        database->exec(QStringLiteral("CREATE TABLE %1 (%2 INTEGER PRIMARY KEY, %3 VARCHAR(20), %4 INTEGER)")
                           .arg(q(kTable), q(QStringLiteral("编号")), q(kOld), q(QStringLiteral("其他"))));
        // The three values are chosen for what a copy could damage: text outside ASCII, a null
        // that must not turn into an empty text, and an apostrophe. 其他 serves as a neighbouring
        // column that must stay as it is.
        database->exec(QStringLiteral("INSERT INTO %1 VALUES (1, '一', 10), (2, NULL, 20), (3, 'O''Brien', 30)").arg(q(kTable)));
        boxes->shown.clear();
    }
    QString q(const QString& name) const { return oper->QuoteName(name); }

    QStringList columns()
    {
        // The condition 1=0 selects no row but still returns the columns in table order. When the
        // query fails the list stays empty, so a comparison with the expected names fails too.
        std::optional<db::Recordset> rs = oper->QueryR(QStringLiteral("select * from %1 where 1=0").arg(q(kTable)));
        QStringList out;
        for (int i = 0; rs && i < rs->fieldCount(); ++i)
            out << rs->field(i).name();
        return out;
    }
    // The column's values by key order, nulls as "<null>".
    QStringList values(const QString& column)
    {
        std::optional<db::Recordset> rs = oper->QueryR(
            QStringLiteral("select %1 from %2 order by %3").arg(q(column), q(kTable), q(QStringLiteral("编号"))));
        QStringList out;
        // A failed query leaves the list empty, which cannot be mistaken for kOldValues.
        for (; rs && !rs->eof(); rs->moveNext()) {
            const QVariant v = rs->field(0).value();
            out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        return out;
    }

    const QString kTable = QStringLiteral("改名表");
    // The space in the name makes any statement that leaves it unquoted fail.
    const QString kOld = QStringLiteral("旧 名");
    // What values() gives for the three rows of SetUp, in key order.
    const QStringList kOldValues{QStringLiteral("一"), QStringLiteral("<null>"), QStringLiteral("O'Brien")};
};

TEST_P(RenameTest, RenamedColumnKeepsEveryValue)
{
    const qint64 before = oper->Connection().statementsSent();
    // The new name holds both a double quote and a closing bracket, so it exercises the escaping
    // of either quoting style.
    EXPECT_TRUE(oper->RENAME_COLUMN(kTable, kOld, QStringLiteral("新\"名]"), QStringLiteral("VARCHAR(20)")));
    // Three statements: add the new column, copy the values, drop the old column. This is also why
    // the renamed column ends up last, after 其他, and not in its former place.
    EXPECT_EQ(oper->Connection().statementsSent() - before, 3);
    EXPECT_EQ(columns(), QStringList({QStringLiteral("编号"), QStringLiteral("其他"), QStringLiteral("新\"名]")}));
    EXPECT_EQ(values(QStringLiteral("新\"名]")), kOldValues);
    testsupport::expectErrorBoxes(*boxes, 0);
}

TEST_P(RenameTest, AFailedStepStopsItBeforeTheOldColumnIsDropped)
{
    // The statement count shows where the rename stopped: 1 when the add was refused, 2 when the
    // copy was. In the last case the CHECK admits the nulls that the added column starts with, but
    // copying 一 into it breaks the rule. The unbalanced brackets in NOSUCHTYPE(( are needed
    // because SQLite accepts unknown type names.
    const struct {
        const char* name;
        QString newName;
        QString type;
        int statements;
        QStringList columnsAfter;
    } cases[] = {
        // The add fails: nothing changes.
        {"OntoAnExistingName", QStringLiteral("其他"), QStringLiteral("VARCHAR(20)"), 1,
         {QStringLiteral("编号"), kOld, QStringLiteral("其他")}},
        {"TypeTheEngineRefuses", QStringLiteral("新名"), QStringLiteral("NOSUCHTYPE(("), 1,
         {QStringLiteral("编号"), kOld, QStringLiteral("其他")}},
        // The copy fails: the new column stays, the old one with it.
        {"CopyRefusedByTheNewColumn", QStringLiteral("新名"), QStringLiteral("VARCHAR(20) CHECK (\"新名\" IS NULL)"), 2,
         {QStringLiteral("编号"), kOld, QStringLiteral("其他"), QStringLiteral("新名")}},
    };
    // The cases share one table and their order matters: the last one leaves 新名 behind, so an
    // earlier case expecting that name to be absent could not come after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 before = oper->Connection().statementsSent();
        EXPECT_FALSE(oper->RENAME_COLUMN(kTable, kOld, c.newName, c.type));
        EXPECT_EQ(oper->Connection().statementsSent() - before, c.statements);
        EXPECT_EQ(columns(), c.columnsAfter);
        EXPECT_EQ(values(kOld), kOldValues);
        EXPECT_EQ(values(QStringLiteral("其他")), QStringList({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")}));
    }
    testsupport::expectErrorBoxes(*boxes, 0);
}

TEST_P(RenameTest, RefusedDropIsReportedAndBothColumnsHoldTheValues)
{
    // The view uses the old column, so the engine refuses to drop it. By then the add and the copy
    // have succeeded and are not undone, which leaves the values in both columns.
    database->exec(QStringLiteral("CREATE VIEW %1 AS SELECT %2 FROM %3").arg(q(QStringLiteral("依赖")), q(kOld), q(kTable)));
    EXPECT_FALSE(oper->RENAME_COLUMN(kTable, kOld, QStringLiteral("新名"), QStringLiteral("VARCHAR(20)")));
    EXPECT_EQ(values(kOld), kOldValues);
    EXPECT_EQ(values(QStringLiteral("新名")), kOldValues);
}

TEST_P(RenameTest, MissingTableOrColumn)
{
    // This call names kOld in a table that does not exist, and the next one names a different
    // source column, so the values of kOld in kTable must come through both unchanged. Neither
    // failure shows a box.
    EXPECT_FALSE(oper->RENAME_COLUMN(QStringLiteral("无此表"), kOld, QStringLiteral("新名"), QStringLiteral("INTEGER")));
    EXPECT_FALSE(oper->RENAME_COLUMN(kTable, QStringLiteral("无此列"), QStringLiteral("新名"), QStringLiteral("INTEGER")));
    EXPECT_EQ(values(kOld), kOldValues);
    testsupport::expectErrorBoxes(*boxes, 0);
}

QUENMOOR_ON_BOTH_ENGINES(RenameTest);

} // namespace
