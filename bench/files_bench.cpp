// VBFile on real files: reading the configuration file at start-up, and
// finding a free temporary picture name when many are taken, each against
// the same work done with Qt's file classes directly. Both sides are checked
// to give the same answer before they are timed.
#include "util/codepage.h"
#include "util/vbfile.h"
#include "util/winpath.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

namespace {

const QByteArray kConfiguration = "h9TR9b4,9\r\nKh\r\n)|#3vDsp(#4IFvoe\r\nI|#3vDsp\r\n";
const QStringList kConfigurationLines = {QStringLiteral("h9TR9b4,9"), QStringLiteral("Kh"),
                                         QStringLiteral(")|#3vDsp(#4IFvoe"), QStringLiteral("I|#3vDsp")};

// The configuration file's lines read with QFile alone (the file is ASCII,
// so no code page is needed).
QStringList plainLines(const QString& nativePath)
{
    QFile f(nativePath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A folder holding Config.ini.
struct ConfigurationFile {
    QTemporaryDir dir;
    QString native = dir.filePath(QStringLiteral("Config.ini"));
    ConfigurationFile()
    {
        QFile f(native);
        if (f.open(QIODevice::WriteOnly))
            f.write(kConfiguration);
    }
};

void BM_InputTextConfiguration(benchmark::State& state)
{
    codepage::setCurrent(936);
    const ConfigurationFile file;
    const QString path = winpath::fromNative(file.native);
    if (VBFile::instance().InputText(path) != kConfigurationLines)
        return state.SkipWithError("InputText did not read the four lines");
    for (auto _ : state)
        benchmark::DoNotOptimize(VBFile::instance().InputText(path));
}
BENCHMARK(BM_InputTextConfiguration);

void BM_QFileConfiguration(benchmark::State& state)
{
    const ConfigurationFile file;
    if (plainLines(file.native) != kConfigurationLines)
        return state.SkipWithError("QFile did not read the four lines");
    for (auto _ : state)
        benchmark::DoNotOptimize(plainLines(file.native));
}
BENCHMARK(BM_QFileConfiguration);

// A folder where Temp.bmp and Temp(1).bmp ... Temp(taken).bmp exist.
struct TakenNames {
    QTemporaryDir dir;
    explicit TakenNames(int taken)
    {
        for (int n = 0; n <= taken; ++n) {
            QFile f(dir.filePath(n == 0 ? QStringLiteral("Temp.bmp") : QStringLiteral("Temp(%1).bmp").arg(n)));
            f.open(QIODevice::WriteOnly);
        }
    }
    QString expected(int taken) const { return dir.filePath(QStringLiteral("Temp(%1).bmp").arg(taken + 1)); }
};

// The first free name found with QFileInfo alone.
QString plainFreeName(const QTemporaryDir& dir)
{
    QString name = dir.filePath(QStringLiteral("Temp.bmp"));
    for (int n = 1; QFileInfo(name).isFile(); ++n)
        name = dir.filePath(QStringLiteral("Temp(%1).bmp").arg(n));
    return name;
}

void BM_NotRepeatFilePath(benchmark::State& state)
{
    const auto taken = static_cast<int>(state.range(0));
    const TakenNames names(taken);
    const QString path = winpath::fromNative(names.dir.filePath(QStringLiteral("Temp.bmp")));
    if (winpath::toNative(VBFile::instance().NotRepeatFilePath(path)) != names.expected(taken))
        return state.SkipWithError("NotRepeatFilePath did not find the first free name");
    for (auto _ : state)
        benchmark::DoNotOptimize(VBFile::instance().NotRepeatFilePath(path));
}
BENCHMARK(BM_NotRepeatFilePath)->Arg(10)->Arg(1000);

void BM_QFileInfoFreeName(benchmark::State& state)
{
    const auto taken = static_cast<int>(state.range(0));
    const TakenNames names(taken);
    if (plainFreeName(names.dir) != names.expected(taken))
        return state.SkipWithError("QFileInfo did not find the first free name");
    for (auto _ : state)
        benchmark::DoNotOptimize(plainFreeName(names.dir));
}
BENCHMARK(BM_QFileInfoFreeName)->Arg(10)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
