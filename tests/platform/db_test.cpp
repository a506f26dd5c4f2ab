// The data access layer on both engines: type codes, bound values, recordsets,
// row updates, the tables schema rowset.
#include "support/dbfixture.h"

#include "platform/db.h"

#include <QRegularExpression>

#include <functional>
#include <initializer_list>

using testsupport::Engine;
using testsupport::TestDatabase;

namespace {

class LayerTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        database = std::make_unique<TestDatabase>(GetParam());
        if (!database->available())
            GTEST_SKIP() << database->unavailableReason().toStdString();
        conn.setConnectionString(database->connectionString());
        conn.setConnectionTimeout(5);
        conn.open();
    }
    bool pg() const { return GetParam() == Engine::PostgreSQL; }
    QString q(const QString& name) const { return conn.quoteIdentifier(name); }
    db::Recordset select(const QString& sql, const db::Params& p = {})
    {
        db::Recordset rs;
        rs.open(conn, sql, p);
        return rs;
    }

    std::unique_ptr<TestDatabase> database;
    db::Connection conn;
};

TEST_P(LayerTest, OpensAndReportsState)
{
    EXPECT_EQ(conn.state(), 1);
    conn.close();
    EXPECT_EQ(conn.state(), 0);
    conn.open();
    EXPECT_EQ(conn.state(), 1);
}

// Every column type our schemas use maps to its ADO code.
TEST_P(LayerTest, TypeCodesOfTheSchemaColumnTypes)
{
    struct Case { const char* name; const char* sqlite; const char* postgres; int ado; };
    const Case cases[] = {
        {"text", "NVARCHAR(100)", "VARCHAR(100)", -1},
        {"flag", "BOOLEAN", "BOOLEAN", db::ado::Boolean},
        {"whole", "INTEGER", "INTEGER", db::ado::Integer},
        {"photo", "BLOB", "BYTEA", db::ado::LongVarBinary},
    };
    QStringList defs;
    for (const Case& c : cases)
        defs << q(QString::fromUtf8(c.name)) + QLatin1Char(' ') + QLatin1String(pg() ? c.postgres : c.sqlite);
    conn.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(q(QStringLiteral("类型")), defs.join(QStringLiteral(", "))));
    db::Recordset rs = select(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(q(QStringLiteral("类型"))));
    for (const Case& c : cases) {
        const int code = rs.field(QString::fromUtf8(c.name)).type();
        if (c.ado == -1)
            EXPECT_TRUE(code == db::ado::VarWChar || code == db::ado::VarChar || code == db::ado::LongVarChar)
                << c.name << " gave " << code;
        else
            EXPECT_EQ(code, c.ado) << c.name;
    }
}

TEST_P(LayerTest, BoundValuesReachTheirColumns)
{
    conn.execute(QStringLiteral("CREATE TABLE %1 (%2 VARCHAR(50) PRIMARY KEY, %3 BOOLEAN, %4 INTEGER, %5 %6, %7 %8)")
                     .arg(q(QStringLiteral("考生")), q(QStringLiteral("号")), q(QStringLiteral("旗")),
                          q(QStringLiteral("数")), q(QStringLiteral("日")), pg() ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATETIME"),
                          q(QStringLiteral("图")), pg() ? QStringLiteral("BYTEA") : QStringLiteral("BLOB")));
    const QByteArray photo("BM\0\x01\x02\xff", 6);
    conn.execute(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?)").arg(q(QStringLiteral("考生"))),
                 {db::Param::textValue(QStringLiteral("O'Brien; DROP TABLE x --")),
                  db::Param::textValue(QStringLiteral("True"), db::ado::Boolean),
                  db::Param::numberValue(QStringLiteral("42")),
                  db::Param::dateValue(QStringLiteral("2001-02-03")),
                  db::Param::binaryValue(photo)});
    db::Recordset rs = select(QStringLiteral("SELECT * FROM %1").arg(q(QStringLiteral("考生"))));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.field(0).value().toString(), QStringLiteral("O'Brien; DROP TABLE x --"));
    EXPECT_EQ(rs.field(1).value(), QVariant(true));
    EXPECT_EQ(rs.field(2).value().toLongLong(), 42);
    EXPECT_TRUE(rs.field(3).value().toString().startsWith(QStringLiteral("2001-02-03")));
    EXPECT_EQ(rs.field(4).value().toByteArray(), photo);
}

TEST_P(LayerTest, NullsOfEveryKind)
{
    conn.execute(QStringLiteral("CREATE TABLE t (a VARCHAR(10), b BOOLEAN, c INTEGER, d %1)")
                     .arg(pg() ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATETIME")));
    db::Param flag = db::Param::null(db::Param::Kind::Text);
    flag.columnType = db::ado::Boolean;
    db::Param whole = db::Param::null(db::Param::Kind::Text);
    whole.columnType = db::ado::Integer;
    conn.execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?)"),
                 {db::Param::null(), flag, whole, db::Param::null(db::Param::Kind::Date)});
    db::Recordset rs = select(QStringLiteral("SELECT * FROM t"));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(rs.field(i).isNull()) << i;
}

TEST_P(LayerTest, UnconvertibleValuesFailTheCall)
{
    conn.execute(QStringLiteral("CREATE TABLE t (n INTEGER)"));
    for (const db::Param& p : {db::Param::numberValue(QStringLiteral("12abc")), db::Param::dateValue(QStringLiteral("2001-13-40"))}) {
        try {
            conn.execute(QStringLiteral("INSERT INTO t VALUES (?)"), {p});
            ADD_FAILURE() << "accepted " << p.text.toStdString();
        } catch (const db::Error& e) {
            EXPECT_EQ(e.kind(), db::Error::Kind::Conversion);
            EXPECT_TRUE(e.description().contains(p.text));
        }
    }
}

TEST_P(LayerTest, DriverFailuresCarryTheirDescription)
{
    try {
        conn.execute(QStringLiteral("SELECT * FROM no_such_table"));
        ADD_FAILURE() << "no error";
    } catch (const db::Error& e) {
        EXPECT_FALSE(e.sqlState().isEmpty());
        EXPECT_TRUE(e.description().contains(QRegularExpression(QStringLiteral("^\\[[0-9A-Z]{5}\\] .+"))))
            << e.description().toStdString();
    }
}

TEST_P(LayerTest, RecordsetWalksEveryRow)
{
    conn.execute(QStringLiteral("CREATE TABLE t (n INTEGER)"));
    for (int i = 0; i < 5; ++i)
        conn.execute(QStringLiteral("INSERT INTO t VALUES (?)"), {db::Param::numberValue(QString::number(i))});
    db::Recordset rs = select(QStringLiteral("SELECT n FROM t ORDER BY n"));
    EXPECT_EQ(rs.state(), 1);
    EXPECT_EQ(rs.recordCount(), 5);
    int seen = 0;
    while (!rs.eof()) {
        EXPECT_EQ(rs.field(QStringLiteral("n")).value().toInt(), seen);
        rs.moveNext();
        ++seen;
    }
    EXPECT_EQ(seen, 5);
    EXPECT_THROW(rs.field(0).value(), db::Error); // reading at end of data
    EXPECT_THROW(rs.field(QStringLiteral("missing")), db::Error);
    EXPECT_THROW(rs.field(3), db::Error);
}

// A field kept after its recordset was closed, or opened again on other
// columns, fails every call instead of reading what is gone.
TEST_P(LayerTest, FieldOutlivingItsRecordsetFailsSafely)
{
    conn.execute(QStringLiteral("CREATE TABLE t (a INTEGER, b VARCHAR(10), c VARCHAR(10))"));
    conn.execute(QStringLiteral("INSERT INTO t VALUES (1, 'x', 'y')"));
    struct Case {
        const char* name;
        std::function<void(db::Recordset&)> after;
    };
    const Case cases[] = {
        {"closed", [](db::Recordset& rs) { rs.close(); }},
        {"opened again on fewer columns", [this](db::Recordset& rs) { rs.open(conn, QStringLiteral("SELECT a FROM t")); }},
        {"opened again on the same columns", [this](db::Recordset& rs) { rs.open(conn, QStringLiteral("SELECT * FROM t")); }},
        {"schema rowset opened over it", [this](db::Recordset& rs) { rs.openTablesSchema(conn); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::Recordset rs = select(QStringLiteral("SELECT * FROM t"));
        db::Field f = rs.field(2);
        ASSERT_EQ(f.name(), QStringLiteral("c"));
        c.after(rs);
        EXPECT_THROW(f.name(), db::Error);
        EXPECT_THROW(f.type(), db::Error);
        EXPECT_THROW(f.definedSize(), db::Error);
        EXPECT_THROW(f.actualSize(), db::Error);
        EXPECT_THROW(f.isNull(), db::Error);
        EXPECT_THROW(f.value(), db::Error);
        EXPECT_THROW(f.getChunk(10), db::Error);
        EXPECT_THROW(f.appendChunk(QByteArray("z")), db::Error);
        EXPECT_THROW(f.setValue(QStringLiteral("z")), db::Error);
    }
    // Moving to the next row keeps a field good.
    db::Recordset rs = select(QStringLiteral("SELECT * FROM t"));
    db::Field f = rs.field(1);
    EXPECT_EQ(f.value().toString(), QStringLiteral("x"));
    rs.moveFirst();
    EXPECT_EQ(f.value().toString(), QStringLiteral("x"));
}

// Many rows come in blocks; a value longer than its declared column (SQLite
// keeps whatever it is given) is still read whole, as are nulls and Chinese.
TEST_P(LayerTest, ManyRowsLongValuesAndNullsReadWhole)
{
    conn.execute(QStringLiteral("CREATE TABLE t (id INTEGER, name VARCHAR(%1))").arg(pg() ? 2000 : 5));
    const QString longText = QString(1500, QChar(0x4E2D)); // 1,500 Chinese characters
    conn.execute(QStringLiteral("BEGIN"));
    for (int i = 0; i < 300; ++i) {
        const db::Param name = i % 7 == 0 ? db::Param::null() : db::Param::textValue(i == 250 ? longText : QStringLiteral("名%1").arg(i));
        conn.execute(QStringLiteral("INSERT INTO t VALUES (?, ?)"), {db::Param::numberValue(QString::number(i)), name});
    }
    conn.execute(QStringLiteral("COMMIT"));
    db::Recordset rs = select(QStringLiteral("SELECT id, name FROM t ORDER BY id"));
    ASSERT_EQ(rs.recordCount(), 300);
    for (int i = 0; !rs.eof(); rs.moveNext(), ++i) {
        ASSERT_EQ(rs.field(0).value().toInt(), i);
        if (i % 7 == 0)
            EXPECT_TRUE(rs.field(1).isNull()) << i;
        else
            EXPECT_EQ(rs.field(1).value().toString(), i == 250 ? longText : QStringLiteral("名%1").arg(i)) << i;
    }
}

TEST_P(LayerTest, UpdatesTheCurrentRowByItsKey)
{
    conn.execute(QStringLiteral("CREATE TABLE %1 (id VARCHAR(20) PRIMARY KEY, %2 %3)")
                     .arg(q(QStringLiteral("考生")), q(QStringLiteral("照片")), pg() ? QStringLiteral("BYTEA") : QStringLiteral("BLOB")));
    conn.execute(QStringLiteral("INSERT INTO %1 (id) VALUES ('a'), ('b')").arg(q(QStringLiteral("考生"))));
    db::Recordset rs = select(QStringLiteral("select * from %1 where id = ?").arg(q(QStringLiteral("考生"))),
                              {db::Param::textValue(QStringLiteral("b"))});
    ASSERT_EQ(rs.recordCount(), 1);
    db::Field photo = rs.field(QStringLiteral("照片"));
    photo.appendChunk(QByteArray(2048, 'x'));
    photo.appendChunk(QByteArray(10, 'y'));
    rs.update();
    db::Recordset back = select(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(q(QStringLiteral("考生"))));
    EXPECT_TRUE(back.field(1).isNull());
    back.moveNext();
    EXPECT_EQ(back.field(1).value().toByteArray(), QByteArray(2048, 'x') + QByteArray(10, 'y'));

    // A read starts over: the next append replaces what is there.
    EXPECT_EQ(back.field(1).getChunk(4), QByteArray(4, 'x'));
    back.field(1).appendChunk(QByteArray("new"));
    back.update();
    EXPECT_EQ(select(QStringLiteral("SELECT * FROM %1 WHERE id='b'").arg(q(QStringLiteral("考生")))).field(1).value().toByteArray(),
              QByteArray("new"));
}

// A recordset opened to write binary values only: they are written and
// updated as any others, and reading one before it is written is a failure
// that names it, never a made-up null.
TEST_P(LayerTest, BinaryValuesLeftUnreadAreWrittenButNeverRead)
{
    conn.execute(QStringLiteral("CREATE TABLE %1 (id VARCHAR(20) PRIMARY KEY, name VARCHAR(20), %2 %3)")
                     .arg(q(QStringLiteral("考生")), q(QStringLiteral("照片")), pg() ? QStringLiteral("BYTEA") : QStringLiteral("BLOB")));
    const QByteArray old(3000, 'o');
    conn.execute(QStringLiteral("INSERT INTO %1 VALUES ('a', '甲', ?), ('b', '乙', NULL)").arg(q(QStringLiteral("考生"))),
                 {db::Param::binaryValue(old)});
    db::Recordset rs;
    rs.open(conn, QStringLiteral("select * from %1 order by id").arg(q(QStringLiteral("考生"))), {},
            db::Recordset::BinaryValues::LeaveUnread);
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.field(QStringLiteral("name")).value().toString(), QStringLiteral("甲"));
    db::Field photo = rs.field(QStringLiteral("照片"));
    for (const auto& read : std::initializer_list<std::function<void()>>{
             [&] { (void)photo.isNull(); }, [&] { (void)photo.value(); }, [&] { (void)photo.actualSize(); },
             [&] { (void)photo.getChunk(10); }}) {
        try {
            read();
            ADD_FAILURE() << "an unread value was read";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("照片"))) << e.description().toStdString();
        }
    }
    photo.appendChunk(QByteArray(5, 'n'));
    photo.appendChunk(QByteArray(2048, 'w'));
    EXPECT_EQ(photo.actualSize(), 2053);
    rs.update();
    EXPECT_EQ(photo.value().toByteArray(), QByteArray(5, 'n') + QByteArray(2048, 'w'));
    rs.moveNext();
    EXPECT_THROW((void)rs.field(QStringLiteral("照片")).isNull(), db::Error);

    db::Recordset back = select(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(q(QStringLiteral("考生"))));
    EXPECT_EQ(back.field(2).value().toByteArray(), QByteArray(5, 'n') + QByteArray(2048, 'w'));
    back.moveNext();
    EXPECT_TRUE(back.field(2).isNull());
}

TEST_P(LayerTest, UpdateOfARowGoneMeanwhileFails)
{
    conn.execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v VARCHAR(10))"));
    conn.execute(QStringLiteral("INSERT INTO t VALUES (1, 'old')"));
    db::Recordset rs = select(QStringLiteral("select * from t"));
    conn.execute(QStringLiteral("UPDATE t SET v = 'other'"));
    rs.field(QStringLiteral("v")).setValue(QStringLiteral("mine"));
    EXPECT_THROW(rs.update(), db::Error);
    conn.execute(QStringLiteral("DELETE FROM t"));
    db::Recordset none = select(QStringLiteral("select * from t"));
    EXPECT_TRUE(none.eof());
}

TEST_P(LayerTest, UpdateNeedsAPrimaryKey)
{
    conn.execute(QStringLiteral("CREATE TABLE nokey (v VARCHAR(10))"));
    conn.execute(QStringLiteral("INSERT INTO nokey VALUES ('a')"));
    db::Recordset rs = select(QStringLiteral("select * from nokey"));
    rs.field(0).setValue(QStringLiteral("b"));
    EXPECT_THROW(rs.update(), db::Error);
}

// A text bound for a date or number column is converted by the database, as
// it converts a quoted literal.
TEST_P(LayerTest, TextsConvertedByTheDatabase)
{
    conn.execute(QStringLiteral("CREATE TABLE t (d %1, n INTEGER)").arg(pg() ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATETIME")));
    conn.execute(QStringLiteral("INSERT INTO t VALUES (?, ?)"),
                 {db::Param::textValue(QStringLiteral("2001-02-03"), db::ado::DBTimeStamp),
                  db::Param::textValue(QStringLiteral("7"), db::ado::Integer)});
    db::Recordset rs = select(QStringLiteral("SELECT * FROM t WHERE n = ?"), {db::Param::numberValue(QStringLiteral("7"))});
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_TRUE(rs.field(0).value().toString().startsWith(QStringLiteral("2001-02-03")));
}

TEST_P(LayerTest, TablesSchemaListsTablesAndViews)
{
    conn.execute(QStringLiteral("CREATE TABLE %1 (a INTEGER)").arg(q(QStringLiteral("参数"))));
    conn.execute(QStringLiteral("CREATE VIEW v1 AS SELECT a FROM %1").arg(q(QStringLiteral("参数"))));
    db::Recordset rs;
    rs.openTablesSchema(conn);
    QStringList seen;
    for (; !rs.eof(); rs.moveNext())
        seen << rs.field(QStringLiteral("TABLE_NAME")).value().toString() + QLatin1Char('/')
                    + rs.field(QStringLiteral("TABLE_TYPE")).value().toString();
    EXPECT_TRUE(seen.contains(QStringLiteral("参数/TABLE"))) << seen.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("v1/VIEW"))) << seen.join(QLatin1Char(',')).toStdString();
}

TEST_P(LayerTest, IdentifiersQuotedForTheEngine)
{
    EXPECT_EQ(conn.quoteIdentifier(QStringLiteral("考生")),
              pg() ? QStringLiteral("\"考生\"") : QStringLiteral("[考生]"));
    conn.execute(QStringLiteral("CREATE TABLE %1 (%2 INTEGER)").arg(conn.quoteIdentifier(QStringLiteral("奇]怪\"表")),
                                                                   conn.quoteIdentifier(QStringLiteral("列"))));
    EXPECT_EQ(select(QStringLiteral("SELECT * FROM %1").arg(conn.quoteIdentifier(QStringLiteral("奇]怪\"表")))).recordCount(), 0);
    // The closing quote is doubled inside; SQLite, which cannot write a ']'
    // in brackets, quotes such a name in grave accents.
    struct Case {
        QString name, onPostgres, onSqlite;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("\"\""), QStringLiteral("[]")},
        {QStringLiteral("a\"b"), QStringLiteral("\"a\"\"b\""), QStringLiteral("[a\"b]")},
        {QStringLiteral("a]b"), QStringLiteral("\"a]b\""), QStringLiteral("`a]b`")},
        {QStringLiteral("\"\""), QStringLiteral("\"\"\"\"\"\""), QStringLiteral("[\"\"]")},
        {QStringLiteral("]\"]"), QStringLiteral("\"]\"\"]\""), QStringLiteral("`]\"]`")},
        {QStringLiteral("a`]"), QStringLiteral("\"a`]\""), QStringLiteral("`a``]`")},
        {QStringLiteral("[x"), QStringLiteral("\"[x\""), QStringLiteral("[[x]")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(conn.quoteIdentifier(c.name), pg() ? c.onPostgres : c.onSqlite) << qPrintable(c.name);
    // Each names its column, one that is there or none: a name that names no
    // column fails the statement (SQLite reads a double-quoted one as a text).
    const QString table = conn.quoteIdentifier(QStringLiteral("奇]怪\"表"));
    conn.execute(QStringLiteral("CREATE TABLE %1 (%2 INTEGER, %3 INTEGER)")
                     .arg(conn.quoteIdentifier(QStringLiteral("号]表")), conn.quoteIdentifier(QStringLiteral("a`]")),
                          conn.quoteIdentifier(QStringLiteral("]\"]"))));
    conn.execute(QStringLiteral("INSERT INTO %1 VALUES (1, 2)").arg(conn.quoteIdentifier(QStringLiteral("号]表"))));
    db::Recordset rs = select(QStringLiteral("SELECT %1, %2 FROM %3")
                                  .arg(conn.quoteIdentifier(QStringLiteral("a`]")), conn.quoteIdentifier(QStringLiteral("]\"]")),
                                       conn.quoteIdentifier(QStringLiteral("号]表"))));
    EXPECT_EQ(rs.field(0).value().toInt(), 1);
    EXPECT_EQ(rs.field(1).value().toInt(), 2);
    for (const QString& missing : {QStringLiteral("no]such"), QStringLiteral("no\"such"), QStringLiteral("nosuch")}) {
        SCOPED_TRACE(missing.toStdString());
        EXPECT_THROW(select(QStringLiteral("SELECT %1 FROM %2").arg(conn.quoteIdentifier(missing), table)), db::Error);
    }
}

TEST_P(LayerTest, FieldsAreFoundByNameInAnyLetterCase)
{
    const QString t = q(QStringLiteral("名表"));
    conn.execute(QStringLiteral("CREATE TABLE %1 (%2 INTEGER, %3 INTEGER, %4 INTEGER)")
                     .arg(t, q(QStringLiteral("Name")), q(QStringLiteral("Ärger")), q(QStringLiteral("\u212Aelvin"))));
    db::Recordset rs = select(QStringLiteral("select * from %1").arg(t));
    const std::pair<QString, int> cases[] = {
        {QStringLiteral("Name"), 0},           {QStringLiteral("NAME"), 0},  {QStringLiteral("name"), 0},
        {QStringLiteral("Nam"), -1},           {QStringLiteral("Names"), -1}, {QStringLiteral("äRGER"), 1},
        {QStringLiteral("Arger"), -1},         {QStringLiteral("kelvin"), 2}, {QStringLiteral("KELVIN"), 2},
        {QStringLiteral("\u212Aelvi"), -1},
    };
    for (const auto& [name, index] : cases) {
        EXPECT_EQ(rs.hasField(name), index >= 0) << qPrintable(name);
        if (index >= 0)
            EXPECT_EQ(rs.field(name).name(), rs.field(index).name()) << qPrintable(name);
        else
            EXPECT_THROW(rs.field(name), db::Error) << qPrintable(name);
    }
}

// What field(name) relies on to pass over names of other lengths: folded for
// a case-blind comparison, every character keeps its UTF-16 length.
TEST(FieldNames, CaseFoldingKeepsEveryCharactersLength)
{
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        ASSERT_EQ(QChar::requiresSurrogates(QChar::toCaseFolded(c)), QChar::requiresSurrogates(c)) << unsigned(c);
    }
}

QUENMOOR_ON_BOTH_ENGINES(LayerTest);

} // namespace

// What was learnt of the tables holds while the schema generation stays: a
// statement naming CREATE, ALTER, DROP or RENAME as a word (in any case)
// moves it on, whether or not it succeeds; others leave it.
TEST_P(LayerTest, SchemaGenerationMovesOnForStatementsThatMayChangeASchema)
{
    conn.execute(QStringLiteral("CREATE TABLE %1 (%2 INTEGER NOT NULL PRIMARY KEY, %3 INTEGER NULL)")
                     .arg(q(QStringLiteral("代表")), q(QStringLiteral("编号")), q(QStringLiteral("created_at"))));
    struct Case {
        const char* name;
        QString sql;
        bool moves;
    };
    const QString t = q(QStringLiteral("代表"));
    const std::vector<Case> cases = {
        {"select", QStringLiteral("SELECT * FROM %1").arg(t), false},
        {"insert", QStringLiteral("INSERT INTO %1 VALUES (1, 2)").arg(t), false},
        {"a column holding a word", QStringLiteral("UPDATE %1 SET %2 = 3").arg(t, q(QStringLiteral("created_at"))), false},
        {"alter", QStringLiteral("ALTER TABLE %1 ADD %2 INTEGER NULL").arg(t, q(QStringLiteral("新"))), true},
        {"lower case after spaces", QStringLiteral("  alter table %1 add %2 integer null").arg(t, q(QStringLiteral("又"))), true},
        {"create", QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(q(QStringLiteral("代表_索引")), t, q(QStringLiteral("新"))), true},
        {"drop", QStringLiteral("Drop INDEX %1").arg(q(QStringLiteral("代表_索引"))), true},
        {"failing drop", QStringLiteral("DROP TABLE %1").arg(q(QStringLiteral("没有这个表"))), true},
        {"rename", QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(t, q(QStringLiteral("代表二"))), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const quint64 before = conn.schemaGeneration();
        try {
            conn.execute(c.sql);
        } catch (const db::Error&) {
        }
        EXPECT_EQ(conn.schemaGeneration() != before, c.moves);
    }
    quint64 before = conn.schemaGeneration();
    conn.forgetSchemas();
    EXPECT_NE(conn.schemaGeneration(), before);
    before = conn.schemaGeneration();
    conn.close();
    conn.open();
    EXPECT_NE(conn.schemaGeneration(), before);
}

// A transaction moves the generation on at its end only when a statement that
// may change a schema ran in it: a rollback may undo that change, but a
// transaction of plain statements leaves every table as it was.
TEST_P(LayerTest, TransactionEndMovesTheSchemaGenerationOnlyAfterASchemaChange)
{
    const QString t = q(QStringLiteral("事务表"));
    conn.execute(QStringLiteral("CREATE TABLE %1 (k INTEGER NOT NULL PRIMARY KEY, v INTEGER NULL)").arg(t));
    struct Case {
        const char* name;
        QString sql;
        bool commit;
        bool movesAtTheEnd;
    };
    const std::vector<Case> cases = {
        {"insert, committed", QStringLiteral("INSERT INTO %1 VALUES (1, 1)").arg(t), true, false},
        {"update, rolled back", QStringLiteral("UPDATE %1 SET v = 2").arg(t), false, false},
        {"alter, committed", QStringLiteral("ALTER TABLE %1 ADD %2 INTEGER NULL").arg(t, q(QStringLiteral("甲"))), true, true},
        {"alter, rolled back", QStringLiteral("ALTER TABLE %1 ADD %2 INTEGER NULL").arg(t, q(QStringLiteral("乙"))), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn.beginTransaction();
        conn.execute(c.sql);
        const quint64 inside = conn.schemaGeneration();
        if (c.commit)
            conn.commit();
        else
            conn.rollback();
        EXPECT_EQ(conn.schemaGeneration() != inside, c.movesAtTheEnd);
    }
    // After the rolled-back ALTER the table has no column 乙 again.
    db::Recordset rs = select(QStringLiteral("select * from %1").arg(t));
    EXPECT_FALSE(rs.hasField(QStringLiteral("乙")));
}

// The table's key is read from the catalogue at the first update and kept:
// later updates send the UPDATE alone. A table whose key changed by a
// statement on the connection is read again.
TEST_P(LayerTest, UpdateReadsTheTablesKeyOnceUntilTheSchemaMayHaveChanged)
{
    const QString t = q(QStringLiteral("键表"));
    conn.execute(QStringLiteral("CREATE TABLE %1 (k VARCHAR(10), v VARCHAR(10))").arg(t));
    conn.execute(QStringLiteral("INSERT INTO %1 VALUES ('a', 'x')").arg(t));
    auto updateOnce = [&](const QString& value) -> qint64 {
        db::Recordset rs = select(QStringLiteral("select * from %1 where k = 'a'").arg(t));
        rs.field(1).setValue(value);
        const qint64 before = conn.statementsSent();
        rs.update();
        return conn.statementsSent() - before;
    };
    // No key yet: the answer "none" is kept too, and every update fails.
    EXPECT_THROW(updateOnce(QStringLiteral("y")), db::Error);
    EXPECT_THROW(updateOnce(QStringLiteral("y")), db::Error);

    // A table made again with a key: the DROP and the CREATE make the key be read again.
    conn.execute(QStringLiteral("DROP TABLE %1").arg(t));
    conn.execute(QStringLiteral("CREATE TABLE %1 (k VARCHAR(10) PRIMARY KEY, v VARCHAR(10))").arg(t));
    conn.execute(QStringLiteral("INSERT INTO %1 VALUES ('a', 'x')").arg(t));
    EXPECT_EQ(updateOnce(QStringLiteral("y")), 2) << "the catalogue's key, then the UPDATE";
    EXPECT_EQ(updateOnce(QStringLiteral("z")), 1);
    EXPECT_EQ(select(QStringLiteral("select v from %1 where k = 'a'").arg(t)).field(0).value().toString(),
              QStringLiteral("z"));

    conn.execute(QStringLiteral("ALTER TABLE %1 ADD w INTEGER").arg(t));
    EXPECT_EQ(updateOnce(QStringLiteral("u")), 2);
    conn.forgetSchemas();
    EXPECT_EQ(updateOnce(QStringLiteral("v")), 2);
    conn.close();
    conn.open();
    EXPECT_EQ(updateOnce(QStringLiteral("w")), 2);
    EXPECT_EQ(updateOnce(QStringLiteral("q")), 1);
    EXPECT_EQ(select(QStringLiteral("select v from %1 where k = 'a'").arg(t)).field(0).value().toString(),
              QStringLiteral("q"));
}

// hasRows answers whether a query finds a row, with its values bound, as
// reading the whole result would; a failing query throws as it would.
TEST_P(LayerTest, HasRowsTellsWhetherAQueryFindsARow)
{
    const QString t = q(QStringLiteral("有无"));
    conn.execute(QStringLiteral("CREATE TABLE %1 (k VARCHAR(10), n INTEGER, p %2)")
                     .arg(t, pg() ? QStringLiteral("BYTEA") : QStringLiteral("BLOB")));
    conn.execute(QStringLiteral("INSERT INTO %1 VALUES ('a', 1, NULL), ('b', 2, NULL), ('b', 3, NULL)").arg(t));
    struct Case {
        const char* name;
        QString sql;
        db::Params params;
        bool found;
    };
    const std::vector<Case> cases = {
        {"no row", QStringLiteral("select 1 from %1 where k = ?").arg(t), {db::Param::textValue(QStringLiteral("z"))}, false},
        {"one row", QStringLiteral("select 1 from %1 where k = ?").arg(t), {db::Param::textValue(QStringLiteral("a"))}, true},
        {"several rows", QStringLiteral("select 1 from %1 where k = ?").arg(t), {db::Param::textValue(QStringLiteral("b"))}, true},
        {"every column", QStringLiteral("select * from %1 where n = ?").arg(t), {db::Param::numberValue(QStringLiteral("3"))}, true},
        {"null compares equal to nothing", QStringLiteral("select 1 from %1 where n = ?").arg(t), {db::Param::null(db::Param::Kind::Number)}, false},
        {"quotes are a value", QStringLiteral("select 1 from %1 where k = ?").arg(t), {db::Param::textValue(QStringLiteral("' or 1=1 --"))}, false},
        {"empty table", QStringLiteral("select 1 from %1 where 1=0").arg(t), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(conn.hasRows(c.sql, c.params), c.found);
        db::Recordset rs;
        rs.open(conn, c.sql, c.params);
        EXPECT_EQ(rs.recordCount() > 0, c.found) << "as the whole result says";
    }
    const qint64 before = conn.statementsSent();
    EXPECT_THROW(conn.hasRows(QStringLiteral("select 1 from %1").arg(q(QStringLiteral("没有这个表")))), db::Error);
    EXPECT_EQ(conn.statementsSent() - before, 1);
    EXPECT_EQ(conn.state(), 1) << "a failed query leaves the connection open";
    EXPECT_TRUE(conn.hasRows(QStringLiteral("select 1 from %1").arg(t)));
}
