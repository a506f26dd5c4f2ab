// Statements kept prepared on their connection, and the rows of a recordset
// kept as bytes: what a caller sees stays what a statement run afresh gives.
#include "support/dbfixture.h"

#include "platform/db.h"
#include "platform/statement_p.h"

#include <cstring>
#include <vector>

using testsupport::Engine;
using testsupport::TestDatabase;

namespace {

// ---- the row store, without a driver ----

TEST(Rows, KeepsEveryKindOfCellAcrossBlocks)
{
    db::odbc::Rows rows;
    rows.setWidth(3);
    const int n = 5000; // several blocks of rows
    const QByteArray longText(70000, 'x');
    for (int r = 0; r < n; ++r) {
        const QByteArray t = QStringLiteral("行%1").arg(r).toUtf8();
        rows.appendText(t.constData(), size_t(t.size()));
        if (r % 7 == 0)
            rows.appendNull();
        else if (r % 7 == 1)
            rows.appendValue(QByteArray("\0bin", 4));
        else if (r % 7 == 2)
            rows.appendUnread();
        else if (r % 7 == 3)
            rows.appendText(longText.constData(), size_t(longText.size()));
        else
            rows.appendText("", 0);
        rows.append(QVariant(QStringLiteral("末%1").arg(r)));
    }
    ASSERT_EQ(rows.size(), size_t(n));
    for (int r = 0; r < n; ++r) {
        EXPECT_EQ(rows.variant(size_t(r), 0).toString(), QStringLiteral("行%1").arg(r));
        const QVariant middle = rows.variant(size_t(r), 1);
        switch (r % 7) {
        case 0:
            EXPECT_TRUE(middle.isNull());
            EXPECT_EQ(rows.kind(size_t(r), 1), db::odbc::Rows::Kind::Null);
            break;
        case 1:
            EXPECT_EQ(middle.typeId(), QMetaType::QByteArray);
            EXPECT_EQ(middle.toByteArray(), QByteArray("\0bin", 4));
            break;
        case 2:
            EXPECT_EQ(rows.kind(size_t(r), 1), db::odbc::Rows::Kind::Unread);
            break;
        case 3:
            EXPECT_EQ(middle.toString().size(), longText.size());
            break;
        default:
            EXPECT_EQ(middle.typeId(), QMetaType::QString);
            EXPECT_FALSE(middle.isNull());
            EXPECT_TRUE(middle.toString().isEmpty());
        }
        EXPECT_EQ(rows.variant(size_t(r), 2).toString(), QStringLiteral("末%1").arg(r));
    }
    // A write-back replaces one cell, its neighbours untouched; null makes
    // a null cell.
    rows.set(4001, 1, QStringLiteral("新"));
    rows.set(4001, 0, QVariant());
    EXPECT_EQ(rows.variant(4001, 1).toString(), QStringLiteral("新"));
    EXPECT_TRUE(rows.variant(4001, 0).isNull());
    EXPECT_EQ(rows.variant(4001, 2).toString(), QStringLiteral("末4001"));
    EXPECT_EQ(rows.variant(4002, 0).toString(), QStringLiteral("行4002"));
    rows.set(4001, 1, QStringLiteral("又"));
    EXPECT_EQ(rows.variant(4001, 1).toString(), QStringLiteral("又"));
}

// Rows appended whole from fetch slots: a short cell is copied as a whole
// word, and what lies in its slot past its end must never show.
TEST(Rows, WholeRowsKeepEachCellsOwnBytes)
{
    constexpr size_t kSlot = 64; // as narrow as a fetch slot is
    constexpr int kWidth = 3;
    db::odbc::Rows rows;
    rows.setWidth(kWidth);
    std::vector<QByteArray> expected;
    const int n = 3000; // several blocks
    for (int r = 0; r < n; ++r) {
        char fetched[kWidth][kSlot];
        std::memset(fetched, '#', sizeof fetched);
        db::odbc::Rows::RowCell cells[kWidth];
        size_t need = 0;
        for (int c = 0; c < kWidth; ++c) {
            const int size = (r * kWidth + c) % 43 - 1; // -1 (null) to 41 bytes
            if (size < 0) {
                cells[c] = {nullptr, -1};
                expected.push_back(QByteArray());
                continue;
            }
            for (int k = 0; k < size; ++k)
                fetched[c][k] = char('a' + (r + k) % 26);
            cells[c] = {fetched[c], size};
            need += size_t(size);
            expected.push_back(QByteArray(fetched[c], size));
        }
        rows.appendRow(cells, need);
    }
    ASSERT_EQ(rows.size(), size_t(n));
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < kWidth; ++c) {
            const QByteArray& want = expected[size_t(r * kWidth + c)];
            const db::odbc::Rows::Cell cell = rows.cell(size_t(r), size_t(c));
            if (want.isNull()) {
                EXPECT_EQ(cell.kind, db::odbc::Rows::Kind::Null) << r << ", " << c;
            } else {
                ASSERT_EQ(cell.kind, db::odbc::Rows::Kind::Text) << r << ", " << c;
                EXPECT_EQ(cell.text.toByteArray(), want) << r << ", " << c;
            }
        }
    }
}

TEST(Rows, HoldLittleMoreThanTheirBytes)
{
    db::odbc::Rows rows;
    rows.setWidth(4);
    size_t data = 0;
    for (int r = 0; r < 100000; ++r) {
        const QByteArray cells[4] = {QByteArray::number(r).rightJustified(18, '0'), QStringLiteral("考生%1").arg(r).toUtf8(),
                                     QByteArray::number(r), QStringLiteral("备注 note %1").arg(r).toUtf8()};
        for (const QByteArray& c : cells) {
            rows.appendText(c.constData(), size_t(c.size()));
            data += size_t(c.size());
        }
    }
    // The bytes, a word a cell and an eighth of room at most.
    EXPECT_LE(double(rows.bytesHeld()), 1.6 * double(data));
}

// Whether a fetched text may stand for its value's text: only where the typed
// value would give the same characters back.
TEST(Rows, FetchedTextStandsForTheValueOnlyWhereItIsTheValuesText)
{
    using namespace db::ado;
    const struct {
        const char* bytes;
        int ado;
        bool own;
    } cases[] = {
        {"0", Integer, true},        {"-12", BigInt, true},        {"99999999999999999999", BigInt, true},
        {"-0", Integer, false},      {"007", Integer, false},      {"+5", SmallInt, false},
        {" 5", Integer, false},      {"5 ", TinyInt, false},       {"", Integer, false},
        {"-", Integer, false},       {"12a", UnsignedInt, false},  {"1.5", Double, false},
        {"100", Single, false},      {"1", Boolean, false},        {"007", VarChar, true},
        {"12.5000", Numeric, true},  {"2001-02-03", DBDate, true}, {"考生", VarWChar, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::odbc::isOwnText(QByteArrayView(c.bytes), db::odbc::ownTextOf(c.ado)), c.own) << c.bytes << " as type " << c.ado;
    // Digits are tested a word at a time: one byte that is not a digit, at
    // any place of any length, makes a whole number's text not its own.
    for (qsizetype n = 1; n <= 20; ++n) {
        const QByteArray digits = QByteArray("98765432101234567890").left(n);
        EXPECT_TRUE(db::odbc::isOwnText(QByteArrayView(digits), db::odbc::ownTextOf(Integer))) << digits.constData();
        for (qsizetype at = 0; at < n; ++at) {
            for (const char odd : {'/', ':', ' ', '.', 'a', '\x80', '\xb9', '\xfa', '\xff', '\0'}) {
                QByteArray bytes = digits;
                bytes[at] = odd;
                EXPECT_FALSE(db::odbc::isOwnText(QByteArrayView(bytes), db::odbc::ownTextOf(BigInt))) << n << " bytes, " << int(odd) << " at " << at;
            }
        }
    }
}

// Fetched bytes become the same QString whichever way they are widened.
TEST(Rows, TextOfBytesIsTheUtf8Text)
{
    for (const char* t : {"", "a", "0123456", "01234567", "012345678", "ascii only, then 中文", "中", "12345678中",
                          "\xff\xfe broken", "tail\x80"}) {
        const QByteArray bytes(t);
        EXPECT_EQ(db::odbc::textOfBytes(bytes), QString::fromUtf8(bytes)) << t;
    }
    // One byte above ASCII at each place of every short length: the ASCII
    // test reads words and overlapping halves, and must see each byte.
    for (qsizetype n = 1; n <= 24; ++n) {
        for (qsizetype at = 0; at < n; ++at) {
            QByteArray bytes(n, 'a');
            bytes[at] = '\xe9';
            EXPECT_EQ(db::odbc::textOfBytes(bytes), QString::fromUtf8(bytes)) << n << " bytes, high at " << at;
        }
    }
}

// ---- statements kept on a connection ----

class StatementsTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        database = std::make_unique<TestDatabase>(GetParam());
        if (!database->available())
            GTEST_SKIP() << database->unavailableReason().toStdString();
        conn.setConnectionString(database->connectionString());
        conn.open();
        conn.execute(QStringLiteral("CREATE TABLE t (k VARCHAR(20) PRIMARY KEY, n INTEGER, d NUMERIC(12,4))"));
        for (int i = 0; i < 5; ++i)
            conn.execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"),
                         {db::Param::textValue(QStringLiteral("k%1").arg(i)), db::Param::numberValue(QString::number(i)),
                          db::Param::numberValue(QStringLiteral("%1.25").arg(i))});
    }
    bool pg() const { return GetParam() == Engine::PostgreSQL; }
    QStringList column(const QString& sql, const db::Params& p = {}, int c = 0)
    {
        db::Recordset rs;
        rs.open(conn, sql, p);
        QStringList out;
        for (; !rs.eof(); rs.moveNext())
            out << (rs.field(c).isNull() ? QStringLiteral("<null>") : rs.field(c).value().toString());
        return out;
    }

    std::unique_ptr<TestDatabase> database;
    db::Connection conn;
};

TEST_P(StatementsTest, AStatementRunAgainBindsItsNewValuesAndCountsEveryRun)
{
    const QString sql = QStringLiteral("SELECT k FROM t WHERE n >= ? ORDER BY k");
    const qint64 before = conn.statementsSent();
    EXPECT_EQ(column(sql, {db::Param::numberValue(QStringLiteral("3"))}), (QStringList{"k3", "k4"}));
    EXPECT_EQ(column(sql, {db::Param::numberValue(QStringLiteral("1"))}), (QStringList{"k1", "k2", "k3", "k4"}));
    EXPECT_EQ(column(sql, {db::Param::numberValue(QStringLiteral("9"))}), QStringList{});
    // The same text with a parameter of another type (a decimal, not a whole
    // number), then a null.
    EXPECT_EQ(column(sql, {db::Param::numberValue(QStringLiteral("3.5"))}), QStringList{"k4"});
    EXPECT_EQ(column(sql, {db::Param::null(db::Param::Kind::Number)}), QStringList{});
    EXPECT_EQ(column(sql, {db::Param::numberValue(QStringLiteral("4"))}), QStringList{"k4"});
    EXPECT_EQ(conn.statementsSent() - before, 6);
    // A small result read cell by cell, then a large one from the same text.
    conn.execute(QStringLiteral("DELETE FROM t"));
    for (int i = 0; i < 100; ++i)
        conn.execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"),
                     {db::Param::textValue(QStringLiteral("m%1").arg(i, 3, 10, QLatin1Char('0'))),
                      db::Param::numberValue(QString::number(i)), db::Param::null(db::Param::Kind::Number)});
    const QStringList all = column(sql, {db::Param::numberValue(QStringLiteral("0"))});
    ASSERT_EQ(all.size(), 100);
    EXPECT_EQ(all.front(), QStringLiteral("m000"));
    EXPECT_EQ(all.back(), QStringLiteral("m099"));
    EXPECT_EQ(column(QStringLiteral("SELECT d FROM t WHERE n = ?"), {db::Param::numberValue(QStringLiteral("7"))}),
              QStringList{"<null>"});
}

TEST_P(StatementsTest, ExactDecimalsKeepTheirTextWhenRunAgain)
{
    const QString sql = QStringLiteral("SELECT d FROM t WHERE k = ?");
    const QString one = column(sql, {db::Param::textValue(QStringLiteral("k1"))}).value(0);
    EXPECT_TRUE(one == QLatin1String("1.25") || one == QLatin1String("1.2500")) << one.toStdString();
    EXPECT_EQ(column(sql, {db::Param::textValue(QStringLiteral("k2"))}).value(0), QString(one).replace(u'1', u'2'));
}

TEST_P(StatementsTest, AChangedTableIsDescribedAfresh)
{
    const QString sql = QStringLiteral("SELECT * FROM t WHERE k = ?");
    db::Recordset rs;
    rs.open(conn, sql, {db::Param::textValue(QStringLiteral("k1"))});
    EXPECT_EQ(rs.fieldCount(), 3);
    conn.execute(QStringLiteral("ALTER TABLE t ADD COLUMN extra VARCHAR(10)"));
    conn.execute(QStringLiteral("UPDATE t SET extra = 'x' || k"));
    rs.open(conn, sql, {db::Param::textValue(QStringLiteral("k1"))});
    ASSERT_EQ(rs.fieldCount(), 4);
    EXPECT_EQ(rs.field(QStringLiteral("extra")).value().toString(), QStringLiteral("xk1"));

    // A change made through another connection is seen once the caller says
    // so. (SQLite's driver answers the same text with the columns it found
    // before, kept or not: the layer as it was before keeping statements did
    // the same.)
    if (!pg())
        return;
    db::Connection other;
    other.setConnectionString(database->connectionString());
    other.open();
    other.execute(QStringLiteral("ALTER TABLE t ADD COLUMN more VARCHAR(10)"));
    conn.forgetSchemas();
    rs.open(conn, sql, {db::Param::textValue(QStringLiteral("k1"))});
    EXPECT_EQ(rs.fieldCount(), 5);
}

TEST_P(StatementsTest, AFailedStatementIsNotUsedAgain)
{
    const QString sql = QStringLiteral("INSERT INTO t VALUES (?, ?, ?)");
    auto insert = [&](const QString& k) {
        conn.execute(sql, {db::Param::textValue(k), db::Param::numberValue(QStringLiteral("1")),
                           db::Param::null(db::Param::Kind::Number)});
    };
    insert(QStringLiteral("a"));
    EXPECT_THROW(insert(QStringLiteral("a")), db::Error); // the key is taken
    insert(QStringLiteral("b"));
    EXPECT_EQ(column(QStringLiteral("SELECT k FROM t WHERE k IN ('a', 'b') ORDER BY k")), (QStringList{"a", "b"}));
    // A query failing on its values, then run with good ones.
    const QString cast = pg() ? QStringLiteral("SELECT CAST(? AS INTEGER) + 1") : QStringLiteral("SELECT abs(?) + 1");
    if (pg()) {
        EXPECT_THROW(column(cast, {db::Param::textValue(QStringLiteral("nine"))}), db::Error);
    }
    EXPECT_EQ(column(cast, {db::Param::textValue(QStringLiteral("2"))}), QStringList{"3"});
}

TEST_P(StatementsTest, ManyDistinctStatementsAllRunAndTheKeptOnesStayRight)
{
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 150; ++i) {
            const QStringList got = column(QStringLiteral("SELECT n + %1 FROM t WHERE k = ?").arg(i),
                                           {db::Param::textValue(QStringLiteral("k2"))});
            ASSERT_EQ(got, QStringList{QString::number(2 + i)}) << i;
        }
    }
}

TEST_P(StatementsTest, TransactionsAndAReconnectKeepStatementsRight)
{
    const QString sql = QStringLiteral("UPDATE t SET n = ? WHERE k = ?");
    conn.beginTransaction();
    conn.execute(sql, {db::Param::numberValue(QStringLiteral("40")), db::Param::textValue(QStringLiteral("k4"))});
    conn.rollback();
    EXPECT_EQ(column(QStringLiteral("SELECT n FROM t WHERE k = ?"), {db::Param::textValue(QStringLiteral("k4"))}),
              QStringList{"4"});
    conn.beginTransaction();
    conn.execute(sql, {db::Param::numberValue(QStringLiteral("41")), db::Param::textValue(QStringLiteral("k4"))});
    conn.commit();
    EXPECT_EQ(column(QStringLiteral("SELECT n FROM t WHERE k = ?"), {db::Param::textValue(QStringLiteral("k4"))}),
              QStringList{"41"});
    conn.close();
    conn.open();
    conn.execute(sql, {db::Param::numberValue(QStringLiteral("42")), db::Param::textValue(QStringLiteral("k4"))});
    EXPECT_EQ(column(QStringLiteral("SELECT n FROM t WHERE k = ?"), {db::Param::textValue(QStringLiteral("k4"))}),
              QStringList{"42"});
}

// A test for a row keeps its statement like a query does: whatever rows the
// last run left unread, the next run answers for its own values.
TEST_P(StatementsTest, ARowTestRunAgainAnswersForItsOwnValues)
{
    const QString sql = QStringLiteral("SELECT 1 FROM t WHERE n >= ?");
    const struct {
        int from;
        bool any;
    } runs[] = {{0, true}, {10, false}, {4, true}, {10, false}, {3, true}, {5, false}, {0, true}, {0, true}, {4, true}};
    const qint64 before = conn.statementsSent();
    for (const auto& r : runs)
        EXPECT_EQ(conn.hasRows(sql, {db::Param::numberValue(QString::number(r.from))}), r.any) << "from " << r.from;
    EXPECT_EQ(conn.statementsSent() - before, qint64(std::size(runs)));
    // The same text as a query reads every row, after and before the tests.
    EXPECT_EQ(column(sql, {db::Param::numberValue(QStringLiteral("2"))}).size(), 3);
    EXPECT_TRUE(conn.hasRows(sql, {db::Param::numberValue(QStringLiteral("4"))}));
    EXPECT_EQ(column(sql, {db::Param::numberValue(QStringLiteral("1"))}).size(), 4);
}

// Field::text() makes the text straight from the fetched bytes where it can;
// it must give what the typed value gives as text, whatever the column's
// type and however the value was written.
TEST_P(StatementsTest, TextIsTheTypedValuesText)
{
    conn.execute(pg() ? QStringLiteral("CREATE TABLE odd (i INTEGER, b BIGINT, f DOUBLE PRECISION, r REAL, "
                                       "flag BOOLEAN, d NUMERIC(12,4), dt DATE, s VARCHAR(40))")
                      : QStringLiteral("CREATE TABLE odd (i INTEGER, b BIGINT, f DOUBLE, r REAL, "
                                       "flag BOOLEAN, d NUMERIC(12,4), dt DATE, s VARCHAR(40))"));
    const QStringList common = {
        QStringLiteral("0, -9223372036854775808, 1.5, 0.25, TRUE, 12.5000, '2001-02-03', '考生 7'"),
        QStringLiteral("-7, 9223372036854775807, -0.0, 100, FALSE, -0.0001, '1999-12-31', ''"),
        QStringLiteral("NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL"),
        QStringLiteral("123456789, 1000000000000000000, 1e300, -3.5, TRUE, 0, '2024-02-29', 'ascii only 01234567'"),
    };
    // SQLite keeps a text that reads as no number as the text it is, in any column.
    const QStringList sqliteOnly = {
        QStringLiteral("'abc', '0x10', 'x1.5', 'n/a', 'yes', '１２', 'soon', '007'"),
        QStringLiteral("'-', '99999999999999999999', '', ' ', 't', '-0x', '', '+5'"),
    };
    for (const QString& row : common + (pg() ? QStringList{} : sqliteOnly))
        conn.execute(QStringLiteral("INSERT INTO odd VALUES (%1)").arg(row));

    db::Recordset rs;
    rs.open(conn, QStringLiteral("SELECT * FROM odd"));
    int rows = 0;
    for (; !rs.eof(); rs.moveNext(), ++rows) {
        for (int c = 0; c < rs.fieldCount(); ++c) {
            const db::Field f = rs.field(c);
            const QVariant v = f.value();
            const QString expected = v.typeId() == QMetaType::Bool ? (v.toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                                                                   : v.toString();
            EXPECT_EQ(f.text(), expected) << "row " << rows << ", column " << f.name().toStdString();
            EXPECT_EQ(rs.textAt(rows, c), expected) << "row " << rows << ", column " << f.name().toStdString();
        }
    }
    EXPECT_EQ(rows, pg() ? 4 : 6);
    // A value set but not yet written back is read through its typed value.
    rs.moveFirst();
    rs.field(QStringLiteral("i")).setValue(QStringLiteral("0042"));
    rs.field(QStringLiteral("flag")).setValue(false);
    EXPECT_EQ(rs.field(QStringLiteral("i")).text(), QStringLiteral("42"));
    EXPECT_EQ(rs.field(QStringLiteral("flag")).text(), QStringLiteral("False"));
    // A grid's cell shows what was fetched until the change is written back.
    EXPECT_EQ(rs.textAt(0, 0), QStringLiteral("0"));
    EXPECT_THROW(rs.textAt(rows, 0), db::Error);
    // Past the last row there is no text to give.
    while (!rs.eof())
        rs.moveNext();
    EXPECT_THROW(rs.field(0).text(), db::Error);
}

QUENMOOR_ON_BOTH_ENGINES(StatementsTest);

} // namespace
