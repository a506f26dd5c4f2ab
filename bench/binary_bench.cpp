// Binary field storage against raw ODBC, on a SQLite file and (when
// QUENMOOR_TEST_PG is set) on PostgreSQL.
//
// Time: a 2 MB photo (836 x 836 pixels, a 24-bit bitmap of 2,096,742 bytes)
// stored from an image box with SaveImage and shown in one with OpenImage,
// against the best way to do the same work by hand: the bitmap written into
// memory by the same writer and sent with one bound binary parameter in one
// UPDATE, and read back with one SELECT of the column into one buffer and
// decoded from memory. Every iteration runs both sides, in turns (ours first
// on even iterations, raw first on odd ones), and checks what each stored or
// showed; the counters "ours" and "raw" are their milliseconds an operation,
// "ratio" ours / raw.
//
// Memory: each "PeakMemory" row starts this program again as a child
// (--peak-memory ENGINE SIDE) that stores a 20 MB file and reads it back:
// with SaveImage and OpenImage on a named file ("ours"), or by hand with one
// bound parameter and one buffer ("raw"). The child reads its resident set
// once everything is loaded and warmed up, clears the kernel's high-water
// mark, does the work, and reports the peak above that baseline in MB
// (counter "above_baseline_MB", and "times_file" as a multiple of the file).
//
//   build/release/bench/binary_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "bench/rawodbc.h"
#include "bench/scratch.h"
#include "data/schema.h"
#include "data/vbdboper.h"
#include "platform/pictures.h"
#include "platform/widgets/imagebox.h"
#include "util/appfolder.h"
#include "util/winpath.h"

#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

const QString kOurs = QStringLiteral("150102199001011234");
const QString kRaw = QStringLiteral("150102198502021235");
const QString kPhoto = QStringLiteral("照片");
constexpr int kSide = 836;                 // 836 x 836 x 3 bytes: a 2 MB bitmap
constexpr qint64 kLargeFile = 20LL << 20;  // the file of the memory rows

QImage photo()
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    QRandomGenerator g(42);
    for (int y = 0; y < kSide; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kSide; ++x)
            line[x] = 0xff000000u | (g.generate() & 0xffffffu);
    }
    return image;
}

QByteArray bitmapOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!platform::pictures::writeBitmap(image, buffer))
        throw std::runtime_error("the bitmap writer failed");
    return bytes;
}

struct Target {
    QString odbc;
    bool available = false;
};

// A fresh database: the system's tables and the two applicants' rows.
void prepare(const QString& odbc)
{
    VBDbOper oper;
    QString error;
    if (!oper.OpenDataBase(odbc, true) || !schema::create(oper, false, &error)) {
        std::fprintf(stderr, "cannot prepare the database: %s\n", qPrintable(error));
        std::exit(1);
    }
    const QString table = oper.QuoteName(QStringLiteral("考生"));
    const QString id = oper.QuoteName(QStringLiteral("身份证号码"));
    oper.Query(QStringLiteral("delete from %1 where %2 in (?, ?)").arg(table, id), nullptr, true,
               {db::Param::textValue(kOurs), db::Param::textValue(kRaw)});
    for (const QString& key : {kOurs, kRaw})
        oper.Query(QStringLiteral("insert into %1 (%2) values (?)").arg(table, id), nullptr, true,
                   {db::Param::textValue(key)});
}

const Target& target(int engine)
{
    static Target sqlite, pg;
    static bool made = false;
    if (!made) {
        made = true;
        sqlite.odbc = QStringLiteral("Driver=SQLite3;StepAPI=1;Database=%1;").arg(tempDir().filePath(QStringLiteral("bench.db")));
        sqlite.available = true;
        prepare(sqlite.odbc);
        // A schema of its own, so that the system's tables are fresh; dropped
        // when the program ends.
        static const ScratchSchema scratch;
        if (!scratch.odbc().isEmpty()) {
            pg.odbc = scratch.odbc();
            pg.available = true;
            prepare(pg.odbc);
        }
    }
    return engine == 0 ? sqlite : pg;
}

// ---- Raw ODBC ----

class RawStatement {
public:
    explicit RawStatement(SQLHDBC dbc) { RAW(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h), SQL_HANDLE_DBC, dbc); }
    ~RawStatement() { SQLFreeHandle(SQL_HANDLE_STMT, h); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;
    SQLHSTMT h = SQL_NULL_HSTMT;
};

// The table and column names in the double quotes both engines take.
const char* const kUpdate = "UPDATE \"考生\" SET \"照片\" = ? WHERE \"身份证号码\" = ?";
const char* const kSelect = "SELECT \"照片\" FROM \"考生\" WHERE \"身份证号码\" = ?";

void rawStore(SQLHDBC dbc, const QByteArray& bytes, const QString& key)
{
    RawStatement st(dbc);
    SQLLEN bytesLen = SQLLEN(bytes.size());
    RAW(SQLBindParameter(st.h, 1, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY, SQLULEN(bytes.size()), 0,
                         const_cast<char*>(bytes.constData()), bytesLen, &bytesLen),
        SQL_HANDLE_STMT, st.h);
    QByteArray k = key.toUtf8();
    SQLLEN keyLen = SQLLEN(k.size());
    RAW(SQLBindParameter(st.h, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, SQLULEN(k.size()), 0, k.data(), keyLen,
                         &keyLen),
        SQL_HANDLE_STMT, st.h);
    RAW(SQLExecDirectA(st.h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kUpdate)), SQL_NTS), SQL_HANDLE_STMT, st.h);
}

// The column's bytes in one buffer, sized by the length the driver reports.
QByteArray rawLoad(SQLHDBC dbc, const QString& key)
{
    RawStatement st(dbc);
    QByteArray k = key.toUtf8();
    SQLLEN keyLen = SQLLEN(k.size());
    RAW(SQLBindParameter(st.h, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, SQLULEN(k.size()), 0, k.data(), keyLen,
                         &keyLen),
        SQL_HANDLE_STMT, st.h);
    RAW(SQLExecDirectA(st.h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kSelect)), SQL_NTS), SQL_HANDLE_STMT, st.h);
    RAW(SQLFetch(st.h), SQL_HANDLE_STMT, st.h);
    char probe[1];
    SQLLEN total = 0;
    SQLRETURN rc = SQLGetData(st.h, 1, SQL_C_BINARY, probe, 0, &total);
    if (!SQL_SUCCEEDED(rc) || total == SQL_NULL_DATA || total == SQL_NO_TOTAL)
        throw std::runtime_error("the driver gives no length of the column");
    QByteArray out(total, Qt::Uninitialized);
    SQLLEN got = 0;
    RAW(SQLGetData(st.h, 1, SQL_C_BINARY, out.data(), total, &got), SQL_HANDLE_STMT, st.h);
    return out;
}

// ---- Time ----

struct Fixture {
    explicit Fixture(const Target& t) : raw(t.odbc)
    {
        if (!oper.OpenDataBase(t.odbc, true))
            throw std::runtime_error("cannot open the database");
        appfolder::initialise({QStringLiteral("bench"), QStringLiteral("--app-dir"), tempDir().path()});
        QDir(tempDir().path()).mkpath(QStringLiteral("Model/Temp"));
        const QString table = oper.QuoteName(QStringLiteral("考生"));
        const QString id = oper.QuoteName(QStringLiteral("身份证号码"));
        saveQuery = QStringLiteral("select %1, %2 from %3 where %1 = ?").arg(id, oper.QuoteName(kPhoto), table);
        openQuery = QStringLiteral("select %1 from %2 where %3 = ?").arg(oper.QuoteName(kPhoto), table, id);
    }
    QByteArray storedBy(const QString& key) { return rawLoad(raw.dbc, key); }

    VBDbOper oper;
    RawConnection raw;
    QString saveQuery;
    QString openQuery;
};

// Milliseconds the work takes.
template <typename Work>
double timedMs(Work work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs both sides once, the first of them alternating from one iteration to
// the next.
template <typename Ours, typename Raw>
void bothSides(qint64 iteration, Ours ours, Raw raw)
{
    if (iteration % 2 == 0) {
        ours();
        raw();
    } else {
        raw();
        ours();
    }
}

void report(benchmark::State& state, double ours, double raw)
{
    const double n = double(state.iterations());
    state.counters["ours"] = ours / n;
    state.counters["raw"] = raw / n;
    state.counters["ratio"] = ours / raw;
}

void BM_StorePhoto(benchmark::State& state)
{
    const Target& t = target(int(state.range(0)));
    if (!t.available)
        return state.SkipWithError("QUENMOOR_TEST_PG not set");
    Fixture f(t);
    const QImage picture = photo();
    const QByteArray expected = bitmapOf(picture);
    platform::widgets::ImageBox box;
    box.setPicture(picture);
    double ours = 0, raw = 0;
    qint64 i = 0;
    for (auto _ : state) {
        bool ok = true;
        bothSides(
            i++,
            [&] {
                QString name;
                ours += timedMs([&] {
                    ok = f.oper.SaveImage(f.saveQuery, kPhoto, name, &box, false, {db::Param::textValue(kOurs)});
                });
            },
            [&] { raw += timedMs([&] { rawStore(f.raw.dbc, bitmapOf(box.picture()), kRaw); }); });
        if (!ok)
            return state.SkipWithError("SaveImage failed");
        state.SetIterationTime((ours + raw) / 1000.0 / double(i));
        if (f.storedBy(kOurs) != expected || f.storedBy(kRaw) != expected)
            return state.SkipWithError("a stored photo differs from the bitmap");
    }
    report(state, ours, raw);
}

void BM_LoadPhoto(benchmark::State& state)
{
    const Target& t = target(int(state.range(0)));
    if (!t.available)
        return state.SkipWithError("QUENMOOR_TEST_PG not set");
    Fixture f(t);
    const QImage picture = photo();
    const QByteArray bytes = bitmapOf(picture);
    rawStore(f.raw.dbc, bytes, kOurs);
    rawStore(f.raw.dbc, bytes, kRaw);
    platform::widgets::ImageBox box;
    double ours = 0, raw = 0;
    qint64 i = 0;
    for (auto _ : state) {
        QImage rawPicture;
        bool ok = true;
        bothSides(
            i++,
            [&] {
                QString name;
                ours += timedMs([&] {
                    ok = f.oper.OpenImage(f.openQuery, kPhoto, name, &box, false, {db::Param::textValue(kOurs)});
                });
            },
            [&] { raw += timedMs([&] { rawPicture.loadFromData(rawLoad(f.raw.dbc, kRaw), "BMP"); }); });
        if (!ok)
            return state.SkipWithError("OpenImage failed");
        state.SetIterationTime((ours + raw) / 1000.0 / double(i));
        if (box.picture().convertToFormat(QImage::Format_RGB32) != picture
            || rawPicture.convertToFormat(QImage::Format_RGB32) != picture)
            return state.SkipWithError("a shown photo differs from the stored one");
    }
    report(state, ours, raw);
}

// ---- Memory ----

// The kernel's figures for this process, in kB.
qint64 statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Writes a file of random bytes without holding it in memory.
void writeLargeFile(const QString& native, qint64 size)
{
    QFile f(native);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::exit(1);
    QRandomGenerator g(7);
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (qint64 done = 0; done < size; done += block.size()) {
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = char(g.generate());
        f.write(block.constData(), qMin<qint64>(block.size(), size - done));
    }
}

// Clears the kernel's high-water mark of the resident set (VmHWM) down to
// the present resident set.
bool clearPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The child's work: prints "baseline_kb store_peak_kb load_peak_kb" or exits non-zero.
int peakMemoryChild(const QString& engine, const QString& side)
{
    const Target& t = target(engine == QLatin1String("postgresql") ? 1 : 0);
    if (!t.available)
        return 2;
    Fixture f(t);
    const QString in = tempDir().filePath(QStringLiteral("large.bin"));
    const QString out = tempDir().filePath(QStringLiteral("large.out"));
    const bool ours = side == QLatin1String("ours");
    auto store = [&](const QString& file) {
        if (ours) {
            QString name = winpath::fromNative(file);
            if (!f.oper.SaveImage(f.saveQuery, kPhoto, name, nullptr, true, {db::Param::textValue(kOurs)}))
                std::exit(3);
            return;
        }
        QFile r(file);
        if (!r.open(QIODevice::ReadOnly))
            std::exit(3);
        rawStore(f.raw.dbc, r.readAll(), kOurs);
    };
    auto load = [&] {
        if (ours) {
            QString back = winpath::fromNative(out);
            if (!f.oper.OpenImage(f.openQuery, kPhoto, back, nullptr, true, {db::Param::textValue(kOurs)}))
                std::exit(3);
            return;
        }
        const QByteArray loaded = rawLoad(f.raw.dbc, kOurs);
        QFile w(out);
        if (!w.open(QIODevice::WriteOnly | QIODevice::Truncate) || w.write(loaded) != loaded.size())
            std::exit(3);
    };
    // Everything loaded and warmed up with a small file first.
    const QString small = tempDir().filePath(QStringLiteral("small.bin"));
    writeLargeFile(small, 4096);
    store(small);
    load();
    writeLargeFile(in, kLargeFile);
    // Begins with a null column, as a new applicant's row does.
    f.oper.Query(QStringLiteral("update %1 set %2 = null where %3 = ?")
                     .arg(f.oper.QuoteName(QStringLiteral("考生")), f.oper.QuoteName(kPhoto),
                          f.oper.QuoteName(QStringLiteral("身份证号码"))),
                 nullptr, true, {db::Param::textValue(kOurs)});

    const qint64 baseline = statusKb("VmRSS:");
    if (!clearPeak())
        return 4;
    store(in);
    const qint64 storePeak = statusKb("VmHWM:");
    if (!clearPeak())
        return 4;
    load();
    const qint64 loadPeak = statusKb("VmHWM:");
    QFile a(in), b(out);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return 5;
    while (!a.atEnd()) {
        if (a.read(1 << 20) != b.read(1 << 20))
            return 5;
    }
    std::printf("%lld %lld %lld\n", static_cast<long long>(baseline), static_cast<long long>(storePeak),
                static_cast<long long>(loadPeak));
    return 0;
}

void BM_PeakMemory(benchmark::State& state, const char* engine, const char* side)
{
    if (QString::fromLatin1(engine) == QLatin1String("postgresql") && qEnvironmentVariableIsEmpty("QUENMOOR_TEST_PG"))
        return state.SkipWithError("QUENMOOR_TEST_PG not set");
    double store = 0, load = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--peak-memory"), QString::fromLatin1(engine), QString::fromLatin1(side)});
        child.waitForFinished(300000);
        const QList<QByteArray> kb = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || kb.size() != 3)
            return state.SkipWithError(
                ("the measuring process failed: " + child.readAllStandardError().toStdString()).c_str());
        store = double(kb[1].toLongLong() - kb[0].toLongLong()) / 1024.0;
        load = double(kb[2].toLongLong() - kb[0].toLongLong()) / 1024.0;
        state.SetIterationTime(1);
    }
    const double fileMb = double(kLargeFile) / (1024.0 * 1024.0);
    state.counters["store_MB"] = store;
    state.counters["load_MB"] = load;
    state.counters["times_file"] = qMax(store, load) / fileMb;
}

// Argument: 0 = SQLite, 1 = PostgreSQL.
BENCHMARK(BM_StorePhoto)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPhoto)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PeakMemory, SQLite_ours, "sqlite", "ours")->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_PeakMemory, SQLite_raw, "sqlite", "raw")->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_PeakMemory, PostgreSQL_ours, "postgresql", "ours")->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_PeakMemory, PostgreSQL_raw, "postgresql", "raw")->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--peak-memory") {
        QCoreApplication app(argc, argv);
        return peakMemoryChild(QString::fromLatin1(argv[2]), QString::fromLatin1(argv[3]));
    }
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
