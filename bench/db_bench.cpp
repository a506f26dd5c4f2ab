// The data access layer against the same work done with raw ODBC calls and
// with Qt's SQL module: a query returning 10,000 rows, and a keyed look-up of
// one row, on a SQLite file and (when QUENMOOR_TEST_PG is set) a PostgreSQL
// table. Every variant reads each value of each row as text. Raw ODBC reads
// the rows two ways: BM_RawOdbc_AllRows one cell per SQLGetData call (the
// weakest way), BM_RawOdbcBlocks_AllRows blocks of 32 rows into bound
// column arrays (the best way, and the baseline the layer is set against).
// The layer reads them three ways: BM_VBDbOper_AllRows each value as a
// typed value and then its text, BM_VBDbOper_AllRowsText each value's text
// as the client's windows read it, BM_VBDbOper_AllRowsGrid each cell's text
// as the grids show it.
// Every variant checks what it read, with the clock stopped: the row count
// and an order-free digest of every value against the table's, or every
// value of the row it looked up; a difference ends the benchmark with an
// error. With --million the all-rows benchmarks also read a table of
// 1,000,000 rows (second argument 1000000; made once, in one statement).
//
//   build/release/bench/db_bench [--million] [--benchmark_filter=...]
#include "bench/benchargs.h"
#include "bench/benchrows.h"
#include "bench/rawodbc.h"
#include "bench/scratch.h"
#include "data/fieldtext.h"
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
#include <cstring>
#include <map>
#include <vector>

namespace {

using benchrows::keyOf;
using benchrows::nameOf;
using benchrows::noteOf;

constexpr int kRows = 10000;
constexpr qint64 kMillion = 1000000;

struct Target {
    QString odbc;        // ODBC connection string
    QString qtDriver;    // QSQLITE or QODBC
    QString qtDatabase;  // what Qt's driver opens
};

void fill(const QString& odbc, bool pg, const QString& table, qint64 rows)
{
    VBDbOper db;
    if (!db.OpenDataBase(odbc, true))
        std::abort();
    benchrows::fillTable(db, pg, table, rows);
}

const Target* sqlite()
{
    static const Target t = [] {
        const QString file = tempDir().filePath(QStringLiteral("bench.db"));
        Target x{QStringLiteral("Driver=SQLite3;StepAPI=1;Database=%1;").arg(file), QStringLiteral("QSQLITE"), file};
        fill(x.odbc, false, QStringLiteral("bench_rows"), kRows);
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
        fill(x.odbc, true, QStringLiteral("bench_rows"), kRows);
        return &x;
    }();
    return t;
}

// The table of `rows` rows on an engine (0 SQLite, 1 PostgreSQL), made
// the first time it is asked for; nullptr when the engine is not set up.
const Target* target(int engine, qint64 rows = kRows)
{
    const Target* t = engine == 0 ? sqlite() : postgres();
    if (t && rows == kMillion) {
        static bool filled[2] = {false, false};
        if (!filled[engine]) {
            fill(t->odbc, engine == 1, QStringLiteral("bench_big"), kMillion);
            filled[engine] = true;
        }
    }
    return t;
}

const char* tableOf(qint64 rows) { return rows == kMillion ? "bench_big" : "bench_rows"; }
QString selectAll(qint64 rows) { return QStringLiteral("select * from %1").arg(QLatin1String(tableOf(rows))); }

// The digest of the table's rows, worked out once.
quint64 expected(qint64 rows)
{
    static std::map<qint64, quint64> known;
    auto it = known.find(rows);
    if (it == known.end())
        it = known.emplace(rows, benchrows::expectedDigest(rows)).first;
    return it->second;
}

// Every variant checks what it read, with the clock stopped: as many values
// as the table holds, four a row, their digest the table's.
bool allRead(benchmark::State& state, const std::vector<QString>& values, qint64 rows)
{
    state.PauseTiming();
    const bool same = values.size() == size_t(rows) * 4
        && benchrows::digestOf(values.data(), values.size()) == expected(rows);
    state.ResumeTiming();
    if (same)
        return true;
    state.SkipWithError("the rows read are not the rows of the table");
    return false;
}

// The keyed look-up found the one row of key i, every value as stored;
// checked with the clock stopped.
bool found(benchmark::State& state, const std::vector<QString>& values, int i)
{
    state.PauseTiming();
    const bool same = values.size() == 4 && values[0] == keyOf(i) && values[1] == nameOf(i)
        && values[2] == QString::number(i) && values[3] == noteOf(i);
    state.ResumeTiming();
    if (same)
        return true;
    state.SkipWithError("the keyed look-up did not find the row of its key");
    return false;
}

// ---- through VBDbOper ----

// Runs the query of all rows through VBDbOper, its values read into a list
// by readAll(recordset, values), and checks what it read.
template <typename ReadAll>
void layerAllRows(benchmark::State& state, ReadAll readAll)
{
    const qint64 rows = state.range(1);
    const Target* t = target(int(state.range(0)), rows);
    if (!t)
        return state.SkipWithError("QUENMOOR_TEST_PG not set");
    VBDbOper db;
    if (!db.OpenDataBase(t->odbc, true))
        return state.SkipWithError("the database cannot be opened");
    const QString sql = selectAll(rows);
    for (auto _ : state) {
        db::Recordset rs;
        if (!db.Query(sql, &rs))
            return state.SkipWithError("the query failed");
        std::vector<QString> values;
        values.reserve(size_t(rows) * 4);
        readAll(rs, values);
        if (!allRead(state, values, rows))
            break;
        benchmark::DoNotOptimize(values);
    }
}

// Moves through the rows, every field of each read by read(field).
template <typename Read>
auto fieldByField(Read read)
{
    return [read](db::Recordset& rs, std::vector<QString>& values) {
        for (; !rs.eof(); rs.moveNext())
            for (int c = 0; c < 4; ++c)
                values.push_back(read(rs.field(c)));
    };
}

// Each value as a typed value, then its text.
void BM_VBDbOper_AllRows(benchmark::State& state)
{
    layerAllRows(state, fieldByField([](const db::Field& f) { return f.value().toString(); }));
}

// Each value's text as the client reads it (fieldtext::textOf, under
// FieldToText): the fetched text where it is the value's.
void BM_VBDbOper_AllRowsText(benchmark::State& state)
{
    layerAllRows(state, fieldByField([](const db::Field& f) { return fieldtext::textOf(f); }));
}

// Each cell's text as the grids show it (Recordset::textAt), row by row.
void BM_VBDbOper_AllRowsGrid(benchmark::State& state)
{
    layerAllRows(state, [](const db::Recordset& rs, std::vector<QString>& values) {
        const qint64 n = rs.recordCount();
        for (qint64 r = 0; r < n; ++r)
            for (int c = 0; c < 4; ++c)
                values.push_back(rs.textAt(r, c));
    });
}

void BM_VBDbOper_KeyedRow(benchmark::State& state)
{
    const Target* t = target(int(state.range(0)));
    if (!t)
        return state.SkipWithError("QUENMOOR_TEST_PG not set");
    VBDbOper db;
    if (!db.OpenDataBase(t->odbc, true))
        return state.SkipWithError("the database cannot be opened");
    int i = 0;
    for (auto _ : state) {
        db::Recordset rs;
        const int k = i++ % kRows;
        if (!db.Query(QStringLiteral("select * from bench_rows where id = ?"), &rs, false, {db::Param::textValue(keyOf(k))}))
            return state.SkipWithError("the query failed");
        std::vector<QString> values;
        for (; !rs.eof(); rs.moveNext())
            for (int c = 0; c < 4; ++c)
                values.push_back(rs.field(c).value().toString());
        if (!found(state, values, k))
            break;
        benchmark::DoNotOptimize(values);
    }
}

// ---- raw ODBC ----

void readRows(SQLHSTMT st, std::vector<QString>& values)
{
    SQLSMALLINT cols = 0;
    RAW(SQLNumResultCols(st, &cols), SQL_HANDLE_STMT, st);
    char buf[1024];
    for (;;) {
        const SQLRETURN rc = SQLFetch(st);
        if (rc == SQL_NO_DATA)
            break;
        RAW(rc, SQL_HANDLE_STMT, st);
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(cols); ++c) {
            SQLLEN ind = 0;
            RAW(SQLGetData(st, c, SQL_C_CHAR, buf, sizeof buf, &ind), SQL_HANDLE_STMT, st);
            values.push_back(ind == SQL_NULL_DATA ? QString() : QString::fromUtf8(buf, int(ind)));
        }
    }
}

// Runs the query of all rows with raw ODBC, read by readRows or
// readRowsInBlocks, and checks what it read.
void rawAllRows(benchmark::State& state, void (*read)(SQLHSTMT, std::vector<QString>&))
{
    const Target* t = target(int(state.range(0)), state.range(1));
    if (!t)
        return state.SkipWithError("QUENMOOR_TEST_PG not set");
    const qint64 rows = state.range(1);
    QByteArray sql = selectAll(rows).toUtf8();
    RawConnection raw(t->odbc);
    for (auto _ : state) {
        SQLHSTMT st;
        RAW(SQLAllocHandle(SQL_HANDLE_STMT, raw.dbc, &st), SQL_HANDLE_DBC, raw.dbc);
        RAW(SQLExecDirectA(st, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS), SQL_HANDLE_STMT, st);
        std::vector<QString> values;
        values.reserve(size_t(rows) * 4);
        read(st, values);
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        if (!allRead(state, values, rows))
            break;
        benchmark::DoNotOptimize(values);
    }
}

void BM_RawOdbc_AllRows(benchmark::State& state) { rawAllRows(state, readRows); }

void readRowsInBlocks(SQLHSTMT st, std::vector<QString>& values)
{
    readInBlocks(st, [&values](int, const char* bytes, SQLLEN length) {
        values.push_back(length == SQL_NULL_DATA ? QString() : QString::fromUtf8(bytes, qsizetype(length)));
    });
}

void BM_RawOdbcBlocks_AllRows(benchmark::State& state) { rawAllRows(state, readRowsInBlocks); }

void BM_RawOdbc_KeyedRow(benchmark::State& state)
{
    const Target* t = target(int(state.range(0)));
    if (!t)
        return state.SkipWithError("QUENMOOR_TEST_PG not set");
    RawConnection raw(t->odbc);
    int i = 0;
    for (auto _ : state) {
        SQLHSTMT st;
        RAW(SQLAllocHandle(SQL_HANDLE_STMT, raw.dbc, &st), SQL_HANDLE_DBC, raw.dbc);
        const int k = i++ % kRows;
        QByteArray key = keyOf(k).toUtf8();
        SQLLEN len = key.size();
        RAW(SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, SQLULEN(key.size()), 0, key.data(), len,
                             &len),
            SQL_HANDLE_STMT, st);
        RAW(SQLExecDirectA(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>("select * from bench_rows where id = ?")),
                           SQL_NTS),
            SQL_HANDLE_STMT, st);
        std::vector<QString> values;
        readRows(st, values);
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        if (!found(state, values, k))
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
    const Target* t = target(int(state.range(0)), state.range(1));
    if (!t)
        return state.SkipWithError("QUENMOOR_TEST_PG not set");
    const qint64 rows = state.range(1);
    const QString sql = selectAll(rows);
    QSqlDatabase db = qtDatabase(t, QStringLiteral("all%1").arg(state.range(0)));
    if (!db.isOpen())
        return state.SkipWithError("Qt's driver cannot open the database");
    for (auto _ : state) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(sql))
            return state.SkipWithError("the query failed");
        std::vector<QString> values;
        values.reserve(size_t(rows) * 4);
        while (q.next())
            for (int c = 0; c < 4; ++c)
                values.push_back(q.value(c).toString());
        if (!allRead(state, values, rows))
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
    if (!db.isOpen())
        return state.SkipWithError("Qt's driver cannot open the database");
    int i = 0;
    for (auto _ : state) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select * from bench_rows where id = ?"));
        const int k = i++ % kRows;
        q.addBindValue(keyOf(k));
        if (!q.exec())
            return state.SkipWithError("the query failed");
        std::vector<QString> values;
        while (q.next())
            for (int c = 0; c < 4; ++c)
                values.push_back(q.value(c).toString());
        if (!found(state, values, k))
            break;
        benchmark::DoNotOptimize(values);
    }
}

// Arguments: engine (0 = SQLite, 1 = PostgreSQL), and for the all-rows
// benchmarks the table's rows.
BENCHMARK(BM_VBDbOper_AllRows)->Args({0, kRows})->Args({1, kRows})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VBDbOper_AllRowsText)->Args({0, kRows})->Args({1, kRows})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VBDbOper_AllRowsGrid)->Args({0, kRows})->Args({1, kRows})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawOdbc_AllRows)->Args({0, kRows})->Args({1, kRows})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawOdbcBlocks_AllRows)->Args({0, kRows})->Args({1, kRows})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtSql_AllRows)->Args({0, kRows})->Args({1, kRows})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VBDbOper_KeyedRow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawOdbc_KeyedRow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QtSql_KeyedRow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The all-rows benchmarks on 1,000,000 rows, with --million.
void registerMillion()
{
    for (const auto& [name, fn] :
         {std::pair{"BM_VBDbOper_AllRows", &BM_VBDbOper_AllRows}, std::pair{"BM_VBDbOper_AllRowsText", &BM_VBDbOper_AllRowsText},
          std::pair{"BM_VBDbOper_AllRowsGrid", &BM_VBDbOper_AllRowsGrid},
          std::pair{"BM_RawOdbc_AllRows", &BM_RawOdbc_AllRows},
          std::pair{"BM_RawOdbcBlocks_AllRows", &BM_RawOdbcBlocks_AllRows}, std::pair{"BM_QtSql_AllRows", &BM_QtSql_AllRows}})
        benchmark::RegisterBenchmark(name, fn)->Args({0, kMillion})->Args({1, kMillion})->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (given(argc, argv, "--million")) {
        registerMillion();
        // Google Benchmark refuses flags it does not know.
        int kept = 1;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--million") != 0)
                argv[kept++] = argv[i];
        }
        argc = kept;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
