// The data access layer against the same work done with raw ODBC calls and
// with Qt's SQL module: a query returning 10,000 rows, and a keyed look-up of
// one row, on a SQLite file and (when QUENMOOR_TEST_PG is set) a PostgreSQL
// table. Every variant reads each value of each row as text. Raw ODBC reads
// the rows two ways: BM_RawOdbc_AllRows one cell per SQLGetData call (the
// weakest way), BM_RawOdbcBlocks_AllRows blocks of 32 rows into bound
// column arrays (the best way, and the baseline the layer is set against).
//
//   build/release/bench/db_bench [--benchmark_filter=...]
#include "data/vbdboper.h"

#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace {

constexpr int kRows = 10000;

QString nameOf(int i) { return QStringLiteral("考生%1").arg(i); }

struct Target {
    QString odbc;        // ODBC connection string
    QString qtDriver;    // QSQLITE or QODBC
    QString qtDatabase;  // what Qt's driver opens
};

QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

void fill(const QString& odbc, bool pg)
{
    VBDbOper db;
    if (!db.OpenDataBase(odbc, true))
        std::abort();
    db.Query(QStringLiteral("drop table if exists bench_rows"));
    db.Query(QStringLiteral("create table bench_rows (id varchar(20) primary key, name varchar(50), n integer, note varchar(200))"));
    (void)pg;
    db.Connection().execute(QStringLiteral("begin")); // keep the fill quick
    for (int i = 0; i < kRows; ++i) {
        db.Query(QStringLiteral("insert into bench_rows values (?, ?, ?, ?)"), nullptr, true,
                 {db::Param::textValue(QStringLiteral("%1").arg(i, 18, 10, QLatin1Char('0'))),
                  db::Param::textValue(nameOf(i)), db::Param::numberValue(QString::number(i)),
                  db::Param::textValue(QStringLiteral("备注 note %1").arg(i))});
    }
    db.Connection().execute(QStringLiteral("commit"));
}

const Target* sqlite()
{
    static const Target t = [] {
        const QString file = tempDir().filePath(QStringLiteral("bench.db"));
        Target x{QStringLiteral("Driver=SQLite3;Database=%1;").arg(file), QStringLiteral("QSQLITE"), file};
        fill(x.odbc, false);
        return x;
    }();
    return &t;
}

const Target* postgres()
{
    static const Target* t = []() -> const Target* {
        const QString base = qEnvironmentVariable("QUENMOOR_TEST_PG");
        if (base.isEmpty())
            return nullptr;
        static Target x{base, QStringLiteral("QODBC"), base};
        fill(x.odbc, true);
        return &x;
    }();
    return t;
}

const Target* target(int engine) { return engine == 0 ? sqlite() : postgres(); }

QString keyOf(int i) { return QStringLiteral("%1").arg(i, 18, 10, QLatin1Char('0')); }

// Every variant checks what it read: all cells of all rows, or the name of
// the row it looked up.
bool allRead(benchmark::State& state, const std::vector<QString>& values)
{
    if (values.size() == size_t(kRows) * 4 && !values[1].isEmpty())
        return true;
    state.SkipWithError("the rows read are not the rows of the table");
    return false;
}

bool named(benchmark::State& state, const QString& name, int i)
{
    if (name == nameOf(i))
        return true;
    state.SkipWithError("the keyed look-up found another row");
    return false;
}

// ---- through VBDbOper ----

void BM_VBDbOper_AllRows(benchmark::State& state)
{
    const Target* t = target(int(state.range(0)));
    if (!t)
        return state.SkipWithError("QUENMOOR_TEST_PG not set");
    VBDbOper db;
    db.OpenDataBase(t->odbc, true);
    for (auto _ : state) {
        db::Recordset rs;
        db.Query(QStringLiteral("select * from bench_rows"), &rs);
        std::vector<QString> values;
        values.reserve(kRows * 4);
        for (; !rs.eof(); rs.moveNext())
            for (int c = 0; c < 4; ++c)
                values.push_back(rs.field(c).value().toString());
        if (!allRead(state, values))
            break;
        benchmark::DoNotOptimize(values);
    }
}

void BM_VBDbOper_KeyedRow(benchmark::State& state)
{
    const Target* t = target(int(state.range(0)));
    if (!t)
        return state.SkipWithError("QUENMOOR_TEST_PG not set");
    VBDbOper db;
    db.OpenDataBase(t->odbc, true);
    int i = 0;
    for (auto _ : state) {
        db::Recordset rs;
        const int k = i++ % kRows;
        db.Query(QStringLiteral("select * from bench_rows where id = ?"), &rs, false, {db::Param::textValue(keyOf(k))});
        QString name = rs.eof() ? QString() : rs.field(1).value().toString();
        if (!named(state, name, k))
            break;
        benchmark::DoNotOptimize(name);
    }
}

// ---- raw ODBC ----

struct Raw {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    explicit Raw(const QString& s)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        QByteArray c = s.toUtf8();
        SQLDriverConnectA(dbc, nullptr, reinterpret_cast<SQLCHAR*>(c.data()), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    }
    ~Raw()
    {
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;
};

void readRows(SQLHSTMT st, std::vector<QString>& values)
{
    SQLSMALLINT cols = 0;
    SQLNumResultCols(st, &cols);
    char buf[1024];
    while (SQLFetch(st) == SQL_SUCCESS) {
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(cols); ++c) {
            SQLLEN ind = 0;
            SQLGetData(st, c, SQL_C_CHAR, buf, sizeof buf, &ind);
            values.push_back(ind == SQL_NULL_DATA ? QString() : QString::fromUtf8(buf, int(ind)));
        }
    }
}

void BM_RawOdbc_AllRows(benchmark::State& state)
{
    const Target* t = target(int(state.range(0)));
    if (!t)
        return state.SkipWithError("QUENMOOR_TEST_PG not set");
    Raw raw(t->odbc);
    for (auto _ : state) {
        SQLHSTMT st;
        SQLAllocHandle(SQL_HANDLE_STMT, raw.dbc, &st);
        SQLExecDirectA(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>("select * from bench_rows")), SQL_NTS);
        std::vector<QString> values;
        values.reserve(kRows * 4);
        readRows(st, values);
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        if (!allRead(state, values))
            break;
        benchmark::DoNotOptimize(values);
    }
}

// Raw ODBC as it reads a result best: each column bound once to an array of
// 32 text buffers, rows fetched a block of 32 at a time.
constexpr SQLULEN kBlockRows = 32;

void readRowsInBlocks(SQLHSTMT st, std::vector<QString>& values)
{
    SQLSMALLINT cols = 0;
    SQLNumResultCols(st, &cols);
    struct Bound {
        SQLLEN width = 0;
        std::vector<char> bytes;
        std::vector<SQLLEN> lengths;
    };
    std::vector<Bound> bound(static_cast<size_t>(cols));
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(cols); ++c) {
        SQLCHAR name[256];
        SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeColA(st, c, name, sizeof name, &nameLen, &type, &size, &digits, &nullable);
        Bound& b = bound[c - 1];
        // Room for every character in UTF-8 and the terminating zero; a
        // number's text is at most 40 characters.
        b.width = SQLLEN(std::max<SQLULEN>(size, 40) * 4 + 1);
        b.bytes.resize(size_t(b.width) * kBlockRows);
        b.lengths.resize(kBlockRows);
        SQLBindCol(st, c, SQL_C_CHAR, b.bytes.data(), b.width, b.lengths.data());
    }
    SQLULEN fetched = 0;
    SQLSetStmtAttr(st, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    SQLSetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kBlockRows), 0);
    SQLSetStmtAttr(st, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    for (;;) {
        const SQLRETURN rc = SQLFetch(st);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            break;
        for (SQLULEN r = 0; r < fetched; ++r) {
            for (const Bound& b : bound) {
                const SQLLEN len = b.lengths[r];
                values.push_back(len == SQL_NULL_DATA ? QString()
                                                      : QString::fromUtf8(b.bytes.data() + r * size_t(b.width), qsizetype(len)));
            }
        }
    }
}

void BM_RawOdbcBlocks_AllRows(benchmark::State& state)
{
    const Target* t = target(int(state.range(0)));
    if (!t)
        return state.SkipWithError("QUENMOOR_TEST_PG not set");
    Raw raw(t->odbc);
    for (auto _ : state) {
        SQLHSTMT st;
        SQLAllocHandle(SQL_HANDLE_STMT, raw.dbc, &st);
        SQLExecDirectA(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>("select * from bench_rows")), SQL_NTS);
        std::vector<QString> values;
        values.reserve(kRows * 4);
        readRowsInBlocks(st, values);
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        if (!allRead(state, values))
            break;
        benchmark::DoNotOptimize(values);
    }
}

void BM_RawOdbc_KeyedRow(benchmark::State& state)
{
    const Target* t = target(int(state.range(0)));
    if (!t)
        return state.SkipWithError("QUENMOOR_TEST_PG not set");
    Raw raw(t->odbc);
    int i = 0;
    for (auto _ : state) {
        SQLHSTMT st;
        SQLAllocHandle(SQL_HANDLE_STMT, raw.dbc, &st);
        const int k = i++ % kRows;
        QByteArray key = keyOf(k).toUtf8();
        SQLLEN len = key.size();
        SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, SQLULEN(key.size()), 0, key.data(), len, &len);
        SQLExecDirectA(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>("select * from bench_rows where id = ?")), SQL_NTS);
        std::vector<QString> values;
        readRows(st, values);
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        if (!named(state, values.size() > 1 ? values[1] : QString(), k))
            break;
        benchmark::DoNotOptimize(values);
    }
}

// ---- Qt's SQL module ----

QSqlDatabase qtDatabase(const Target* t, const QString& name)
{
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name) : QSqlDatabase::addDatabase(t->qtDriver, name);
    db.setDatabaseName(t->qtDatabase);
    db.open();
    return db;
}

void BM_QtSql_AllRows(benchmark::State& state)
{
    const Target* t = target(int(state.range(0)));
    if (!t)
        return state.SkipWithError("QUENMOOR_TEST_PG not set");
    QSqlDatabase db = qtDatabase(t, QStringLiteral("all%1").arg(state.range(0)));
    for (auto _ : state) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("select * from bench_rows"));
        std::vector<QString> values;
        values.reserve(kRows * 4);
        while (q.next())
            for (int c = 0; c < 4; ++c)
                values.push_back(q.value(c).toString());
        if (!allRead(state, values))
            break;
        benchmark::DoNotOptimize(values);
    }
}

void BM_QtSql_KeyedRow(benchmark::State& state)
{
    const Target* t = target(int(state.range(0)));
    if (!t)
        return state.SkipWithError("QUENMOOR_TEST_PG not set");
    QSqlDatabase db = qtDatabase(t, QStringLiteral("key%1").arg(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select * from bench_rows where id = ?"));
        const int k = i++ % kRows;
        q.addBindValue(keyOf(k));
        q.exec();
        QString name;
        if (q.next())
            name = q.value(1).toString();
        if (!named(state, name, k))
            break;
        benchmark::DoNotOptimize(name);
    }
}

// Argument: 0 = SQLite, 1 = PostgreSQL.
BENCHMARK(BM_VBDbOper_AllRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawOdbc_AllRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawOdbcBlocks_AllRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtSql_AllRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VBDbOper_KeyedRow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawOdbc_KeyedRow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QtSql_KeyedRow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
