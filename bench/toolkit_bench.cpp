// The toolkit's list filler and flexible grid against the same work done with
// raw ODBC calls into the same Qt widget:
//  - ComboAddValues of a column with 10,000 distinct values into a drop-down,
//    against "select distinct" read with SQLFetch and handed to the drop-down
//    at once (QComboBox::addItems);
//  - MSHFlexGridShow of 100,000 rows, first screen painted, against the rows
//    fetched with raw ODBC in blocks of bound buffers into a table model shown
//    by the same grid widget.
// On a SQLite file, and on PostgreSQL when QUENMOOR_TEST_PG is set. Each side
// checks what it produced. The variants run interleaved, nine repetitions
// each, and report median, mean and spread unless told otherwise:
//
//   build/release/bench/toolkit_bench [--benchmark_filter=...] [--benchmark_repetitions=N]
#include "bench/benchargs.h"
#include "bench/scratch.h"
#include "data/vbdboper.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/grids.h"

#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kDistinct = 10000;
constexpr int kGridRows = 100000;
const char* const kValuesQuery = "select distinct v from bench_toolkit_values";
const char* const kGridQuery = "select * from bench_toolkit_grid order by id";

QString valueOf(int i) { return QStringLiteral("值%1").arg(i, 5, 10, QLatin1Char('0')); }

void fill(const QString& odbc, bool pg)
{
    VBDbOper db;
    if (!db.OpenDataBase(odbc, true))
        std::abort();
    db.Query(QStringLiteral("drop table if exists bench_toolkit_values"));
    db.Query(QStringLiteral("drop table if exists bench_toolkit_grid"));
    db.Query(QStringLiteral("create table bench_toolkit_values (id integer primary key, v varchar(50))"));
    db.Query(QStringLiteral("create table bench_toolkit_grid (id integer primary key, name varchar(50), n integer, note varchar(100))"));
    // Every value twice, so that "distinct" has work to do.
    const QString numbers = pg ? QStringLiteral("generate_series(0, %1) AS s(i)")
                               : QStringLiteral("(WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < %1) SELECT i FROM s)");
    const QString pad = pg ? QStringLiteral("lpad((i %% %1)::text, 5, '0')") : QStringLiteral("substr('0000' || (i %% %1), -5, 5)");
    if (!db.Query(QStringLiteral("insert into bench_toolkit_values select i, '值' || %1 from %2")
                      .arg(QString(pad).replace(QLatin1String("%%"), QLatin1String("%")).arg(kDistinct),
                           numbers.arg(2 * kDistinct - 1)),
                  nullptr, true)
        || !db.Query(QStringLiteral("insert into bench_toolkit_grid select i, '考生' || i, i * 7, '备注 note ' || i from %1")
                         .arg(numbers.arg(kGridRows - 1)),
                     nullptr, true))
        std::abort();
}

const QString* sqlite()
{
    static const QString s = [] {
        const QString x = QStringLiteral("Driver=SQLite3;StepAPI=1;Database=%1;").arg(tempDir().filePath(QStringLiteral("bench.db")));
        fill(x, false);
        return x;
    }();
    return &s;
}

const QString* postgres()
{
    static const QString* s = []() -> const QString* {
        static const QString base = qEnvironmentVariable("QUENMOOR_TEST_PG");
        if (base.isEmpty())
            return nullptr;
        fill(base, true);
        return &base;
    }();
    return s;
}

const QString* target(int engine) { return engine == 0 ? sqlite() : postgres(); }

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

// Every cell of a query as text, fetched 256 rows a call into bound buffers.
struct RawResult {
    std::vector<QString> names;
    std::vector<QString> cells;
    int columns = 0;
};

RawResult fetchAll(const Raw& raw, const char* sql)
{
    constexpr SQLULEN kBlock = 256;
    constexpr SQLLEN kWidth = 256;
    SQLHSTMT st = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, raw.dbc, &st);
    RawResult out;
    if (!SQL_SUCCEEDED(SQLExecDirectA(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS))) {
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        return out;
    }
    SQLSMALLINT cols = 0;
    SQLNumResultCols(st, &cols);
    out.columns = cols;
    std::vector<char> buffers(size_t(cols) * kBlock * kWidth);
    std::vector<SQLLEN> lengths(size_t(cols) * kBlock);
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(cols); ++c) {
        SQLCHAR name[256] = {};
        SQLSMALLINT len = 0;
        SQLColAttributeA(st, c, SQL_DESC_NAME, name, sizeof name, &len, nullptr);
        out.names.push_back(QString::fromUtf8(reinterpret_cast<const char*>(name)));
        SQLBindCol(st, c, SQL_C_CHAR, buffers.data() + size_t(c - 1) * kBlock * kWidth, kWidth,
                   lengths.data() + size_t(c - 1) * kBlock);
    }
    SQLULEN fetched = 0;
    SQLSetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kBlock), 0);
    SQLSetStmtAttr(st, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    while (SQL_SUCCEEDED(SQLFetch(st))) {
        for (SQLULEN r = 0; r < fetched; ++r) {
            for (int c = 0; c < cols; ++c) {
                const SQLLEN n = lengths[size_t(c) * kBlock + r];
                const char* cell = buffers.data() + (size_t(c) * kBlock + r) * kWidth;
                out.cells.push_back(n == SQL_NULL_DATA ? QString() : QString::fromUtf8(cell, qsizetype(n)));
            }
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return out;
}

// The raw rows as a table, for the same grid widget.
class RawModel : public QAbstractTableModel {
public:
    explicit RawModel(RawResult rows) : m_rows(std::move(rows)) {}
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || !m_rows.columns ? 0 : int(m_rows.cells.size() / size_t(m_rows.columns));
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows.columns; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return m_rows.cells[size_t(index.row()) * size_t(m_rows.columns) + size_t(index.column())];
    }
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return o == Qt::Horizontal ? m_rows.names[size_t(section)] : QString();
    }

private:
    RawResult m_rows;
};

// ---- checks of what each side produced ----

bool comboHoldsTheValues(const QComboBox& combo)
{
    if (combo.count() != kDistinct)
        return false;
    QStringList all;
    for (int i = 0; i < combo.count(); ++i)
        all << combo.itemText(i);
    all.sort();
    return all.front() == valueOf(0) && all.back() == valueOf(kDistinct - 1) && all.removeDuplicates() == 0;
}

bool gridShowsTheRows(const QAbstractItemModel& m)
{
    const QString last = QString::number(kGridRows - 1);
    return m.rowCount() == kGridRows && m.columnCount() == 4 && m.index(0, 1).data().toString() == QStringLiteral("考生0")
        && m.index(kGridRows - 1, 0).data().toString() == last
        && m.index(kGridRows - 1, 3).data().toString() == QStringLiteral("备注 note ") + last
        && m.headerData(2, Qt::Horizontal).toString() == QStringLiteral("n");
}

// ---- the benchmarks ----

void BM_ComboAddValues(benchmark::State& state)
{
    const QString* t = target(int(state.range(0)));
    if (!t)
        return state.SkipWithError("QUENMOOR_TEST_PG not set");
    VBDbOper db;
    db.OpenDataBase(*t, true);
    QComboBox combo;
    platform::widgets::WidgetControl control(&combo);
    for (auto _ : state)
        db.ComboAddValues(control, QStringLiteral("bench_toolkit_values"), QStringLiteral("v"));
    if (!comboHoldsTheValues(combo))
        state.SkipWithError("the drop-down does not hold the 10,000 values");
}

void BM_RawOdbc_DistinctIntoComboBox(benchmark::State& state)
{
    const QString* t = target(int(state.range(0)));
    if (!t)
        return state.SkipWithError("QUENMOOR_TEST_PG not set");
    Raw raw(*t);
    QComboBox combo;
    for (auto _ : state) {
        const RawResult r = fetchAll(raw, kValuesQuery);
        QStringList entries;
        entries.reserve(qsizetype(r.cells.size()));
        for (const QString& v : r.cells) {
            if (!v.isNull())
                entries << v;
        }
        combo.clear();
        combo.addItems(entries);
    }
    if (!comboHoldsTheValues(combo))
        state.SkipWithError("the drop-down does not hold the 10,000 values");
}

void BM_MSHFlexGridShow(benchmark::State& state)
{
    const QString* t = target(int(state.range(0)));
    if (!t)
        return state.SkipWithError("QUENMOOR_TEST_PG not set");
    VBDbOper db;
    db.OpenDataBase(*t, true);
    platform::widgets::FlexGrid grid;
    grid.resize(800, 600);
    grid.show();
    for (auto _ : state) {
        db.MSHFlexGridShow(grid, QString::fromLatin1(kGridQuery));
        grid.repaint();
    }
    if (!gridShowsTheRows(*grid.model()) || grid.TextMatrix(kGridRows, 1) != QString::number(kGridRows - 1))
        state.SkipWithError("the grid does not show the 100,000 rows");
}

void BM_RawOdbc_RowsIntoGrid(benchmark::State& state)
{
    const QString* t = target(int(state.range(0)));
    if (!t)
        return state.SkipWithError("QUENMOOR_TEST_PG not set");
    Raw raw(*t);
    platform::widgets::FlexGrid grid;
    grid.resize(800, 600);
    grid.show();
    std::unique_ptr<RawModel> model;
    for (auto _ : state) {
        auto next = std::make_unique<RawModel>(fetchAll(raw, kGridQuery));
        grid.setModel(next.get());
        grid.repaint();
        model = std::move(next);
    }
    if (!model || !gridShowsTheRows(*model))
        state.SkipWithError("the grid does not show the 100,000 rows");
}

// Argument: 0 = SQLite, 1 = PostgreSQL.
BENCHMARK(BM_ComboAddValues)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawOdbc_DistinctIntoComboBox)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MSHFlexGridShow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawOdbc_RowsIntoGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    runInterleaved(argc, argv);
    return 0;
}
