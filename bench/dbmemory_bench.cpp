// The memory a recordset holds, against the UTF-8 size of the data it holds:
// 100,000 and 1,000,000 rows of the four short columns of db_bench, on a
// SQLite file and (when QUENMOOR_TEST_PG is set) a PostgreSQL table. Every
// measurement runs in a process of its own, which opens the connection, runs
// one small query (the drivers are loaded), then opens the whole table with
// VBDbOper::Query and keeps the recordset while it reads every value (their
// count and digest are checked against the table's). It reports
//   - held: the heap the recordset holds once open (mallinfo2, in use after
//     minus before), per row and against the data's UTF-8 bytes;
//   - peak: the process's peak resident size (VmHWM of /proc/self/status)
//     minus its resident size before the query, against the data's UTF-8
//     bytes; the driver's own copy of the result counts here.
// For comparison, the same table is read by raw ODBC in blocks of 32 rows,
// every value made into a QString and checked and none kept: the peak that
// leaves is the driver's own (its copy of the result, where it keeps one).
// Linux only (mallinfo2, /proc).
//
//   build/release/bench/dbmemory_bench [--rounds=5] [--rows=100000,1000000]
#include "bench/benchrows.h"
#include "bench/rawodbc.h"
#include "data/vbdboper.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace benchrows;

QString tableOf(qint64 rows) { return QStringLiteral("bench_mem_%1").arg(rows); }

[[noreturn]] void die(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "dbmemory_bench: %s %s\n", what, qPrintable(detail));
    std::exit(1);
}

long statusKiB(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line)) {
        if (line.compare(0, n, key) == 0)
            return std::strtol(line.c_str() + n, nullptr, 10);
    }
    return -1;
}

// One measurement, in this process.
int child(const QString& odbc, qint64 rows)
{
    VBDbOper db;
    if (!db.OpenDataBase(odbc, false))
        die("cannot open", odbc);
    qint64 utf8 = 0;
    const quint64 digest = expectedDigest(rows, &utf8);
    {
        db::Recordset warm;
        if (!db.Query(QStringLiteral("select * from %1 where 1 = 0").arg(tableOf(rows)), &warm))
            die("warm-up query failed", QString());
    }
    malloc_trim(0);
    const long rssBefore = statusKiB("VmRSS:");
    const size_t heapBefore = mallinfo2().uordblks;
    db::Recordset rs;
    if (!db.Query(QStringLiteral("select * from %1").arg(tableOf(rows)), &rs))
        die("query failed", QString());
    const size_t heapHeld = mallinfo2().uordblks - heapBefore;
    const long peak = statusKiB("VmHWM:");
    // Every value is read and checked, one row at a time.
    quint64 sum = 0;
    qint64 count = 0;
    for (; !rs.eof(); rs.moveNext()) {
        QString cells[4];
        for (int c = 0; c < 4; ++c)
            cells[c] = rs.field(c).value().toString();
        sum += rowHash(cells, 4);
        ++count;
    }
    if (count != rows || sum != digest)
        die("the rows read are not the rows of the table");
    std::printf("rows=%lld utf8=%lld held=%zu peak_growth=%ld\n", static_cast<long long>(rows),
                static_cast<long long>(utf8), heapHeld, (peak - rssBefore) * 1024);
    return 0;
}

// The raw block loop over the table, nothing kept, in this process.
int rawChild(const QString& odbc, qint64 rows)
{
    qint64 utf8 = 0;
    const quint64 digest = expectedDigest(rows, &utf8);
    RawConnection raw(odbc);
    auto run = [&](const QString& sql, quint64* sum, qint64* count) {
        SQLHSTMT st;
        RAW(SQLAllocHandle(SQL_HANDLE_STMT, raw.dbc, &st), SQL_HANDLE_DBC, raw.dbc);
        QByteArray text = sql.toUtf8();
        RAW(SQLExecDirectA(st, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS), SQL_HANDLE_STMT, st);
        QString cells[4];
        readInBlocks(st, [&](int c, const char* bytes, SQLLEN length) {
            cells[c] = QString::fromUtf8(bytes, qsizetype(length));
            if (c == 3) {
                *sum += rowHash(cells, 4);
                ++*count;
            }
        });
        SQLFreeHandle(SQL_HANDLE_STMT, st);
    };
    quint64 sum = 0;
    qint64 count = 0;
    run(QStringLiteral("select * from %1 where 1 = 0").arg(tableOf(rows)), &sum, &count);
    malloc_trim(0);
    const long rssBefore = statusKiB("VmRSS:");
    run(QStringLiteral("select * from %1").arg(tableOf(rows)), &sum, &count);
    const long peak = statusKiB("VmHWM:");
    if (count != rows || sum != digest)
        die("the rows read are not the rows of the table");
    std::printf("rows=%lld utf8=%lld held=0 peak_growth=%ld\n", static_cast<long long>(rows),
                static_cast<long long>(utf8), (peak - rssBefore) * 1024);
    return 0;
}

struct Figures {
    std::vector<double> heldPerRow, heldRatio, peakRatio, peakMiB;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QString spread(const std::vector<double>& v, int decimals)
{
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return QStringLiteral("%1 (%2–%3)")
        .arg(median(v), 0, 'f', decimals)
        .arg(*lo, 0, 'f', decimals)
        .arg(*hi, 0, 'f', decimals);
}

QString argument(const QStringList& args, const QString& name, const QString& fallback)
{
    for (const QString& a : args) {
        if (a.startsWith(name + QLatin1Char('=')))
            return a.mid(name.size() + 1);
    }
    return fallback;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--child"))
        return child(args[2], args[3].toLongLong());
    if (args.size() == 4 && args[1] == QLatin1String("--child-raw"))
        return rawChild(args[2], args[3].toLongLong());

    const int rounds = argument(args, QStringLiteral("--rounds"), QStringLiteral("5")).toInt();
    std::vector<qint64> sizes;
    for (const QString& s : argument(args, QStringLiteral("--rows"), QStringLiteral("100000,1000000")).split(QLatin1Char(',')))
        sizes.push_back(s.toLongLong());

    QTemporaryDir dir;
    std::vector<std::pair<QString, QString>> engines = {
        {QStringLiteral("SQLite"), QStringLiteral("Driver=SQLite3;StepAPI=1;Database=%1;").arg(dir.filePath(QStringLiteral("mem.db")))}};
    if (!qEnvironmentVariable("QUENMOOR_TEST_PG").isEmpty())
        engines.emplace_back(QStringLiteral("PostgreSQL"), qEnvironmentVariable("QUENMOOR_TEST_PG"));
    for (const auto& [name, odbc] : engines) {
        VBDbOper db;
        if (!db.OpenDataBase(odbc, true))
            die("cannot open", odbc);
        for (const qint64 rows : sizes)
            fillTable(db, name == QLatin1String("PostgreSQL"), tableOf(rows), rows);
    }

    std::map<std::pair<QString, qint64>, Figures> figures, rawFigures;
    for (int round = 0; round < rounds; ++round) {
        for (const auto& [name, odbc] : engines) {
            for (const qint64 rows : sizes) {
              for (const bool layer : {true, false}) {
                QProcess p;
                p.start(app.applicationFilePath(),
                        {layer ? QStringLiteral("--child") : QStringLiteral("--child-raw"), odbc, QString::number(rows)});
                if (!p.waitForFinished(-1) || p.exitCode() != 0)
                    die("a measurement failed:", QString::fromUtf8(p.readAllStandardError()));
                const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
                std::map<QString, double> v;
                for (const QString& kv : out.split(QLatin1Char(' '))) {
                    const int eq = int(kv.indexOf(QLatin1Char('=')));
                    v[kv.left(eq)] = kv.mid(eq + 1).toDouble();
                }
                Figures& f = (layer ? figures : rawFigures)[{name, rows}];
                f.heldPerRow.push_back(v["held"] / double(rows));
                f.heldRatio.push_back(v["held"] / v["utf8"]);
                f.peakRatio.push_back(v["peak_growth"] / v["utf8"]);
                f.peakMiB.push_back(v["peak_growth"] / 1048576.0);
                std::printf("round %d %s %lld rows, %s: %s\n", round + 1, qPrintable(name),
                            static_cast<long long>(rows), layer ? "layer" : "raw blocks", qPrintable(out));
                std::fflush(stdout);
              }
            }
        }
    }
    std::printf("\n| engine | rows | UTF-8 data per row | held per row | held / data | peak growth | peak growth / data "
                "| raw blocks: peak growth, / data |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const auto& [name, odbc] : engines) {
        for (const qint64 rows : sizes) {
            const Figures& f = figures[{name, rows}];
            qint64 utf8 = 0;
            expectedDigest(rows, &utf8);
            const Figures& r = rawFigures[{name, rows}];
            std::printf("| %s | %lld | %.1f B | %s B | %s | %s MiB | %s | %s MiB, %s |\n", qPrintable(name),
                        static_cast<long long>(rows), double(utf8) / double(rows), qPrintable(spread(f.heldPerRow, 1)),
                        qPrintable(spread(f.heldRatio, 2)), qPrintable(spread(f.peakMiB, 0)),
                        qPrintable(spread(f.peakRatio, 2)), qPrintable(spread(r.peakMiB, 0)),
                        qPrintable(spread(r.peakRatio, 2)));
        }
    }
    return 0;
}
