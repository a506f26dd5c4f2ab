// VBFile on real files: reading the configuration file at start-up, and
// finding a free temporary picture name when many are taken.
#include "util/codepage.h"
#include "util/vbfile.h"
#include "util/winpath.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

void BM_InputTextConfiguration(benchmark::State& state)
{
    codepage::setCurrent(936);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("Config.ini")));
    f.open(QIODevice::WriteOnly);
    f.write("h9TR9b4,9\r\nKh\r\n)|#3vDsp(#4IFvoe\r\nI|#3vDsp\r\n");
    f.close();
    const QString path = winpath::fromNative(f.fileName());
    for (auto _ : state)
        benchmark::DoNotOptimize(VBFile::instance().InputText(path));
}
BENCHMARK(BM_InputTextConfiguration);

void BM_NotRepeatFilePath(benchmark::State& state)
{
    QTemporaryDir dir;
    const auto taken = static_cast<int>(state.range(0));
    for (int n = 0; n <= taken; ++n) {
        QFile f(dir.filePath(n == 0 ? QStringLiteral("Temp.bmp") : QStringLiteral("Temp(%1).bmp").arg(n)));
        f.open(QIODevice::WriteOnly);
    }
    const QString path = winpath::fromNative(dir.filePath(QStringLiteral("Temp.bmp")));
    for (auto _ : state)
        benchmark::DoNotOptimize(VBFile::instance().NotRepeatFilePath(path));
}
BENCHMARK(BM_NotRepeatFilePath)->Arg(10)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
