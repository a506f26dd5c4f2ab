// The configuration cipher: one start-up line, and a text at the length limit.
#include "util/codepage.h"
#include "util/vbencrypt.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

void BM_EncryptConfigurationLine(benchmark::State& state)
{
    codepage::setCurrent(936);
    const QString line = QStringLiteral("Quenmoor Pass 1!");
    const QString key = QStringLiteral("QZRVT");
    for (auto _ : state)
        benchmark::DoNotOptimize(VBEncrypt::instance().Encrypt(line, key));
}
BENCHMARK(BM_EncryptConfigurationLine);

void BM_UnEncryptLongestText(benchmark::State& state)
{
    codepage::setCurrent(936);
    const QString text(32767, QLatin1Char('m'));
    const QString key = QStringLiteral("QZRVT");
    for (auto _ : state)
        benchmark::DoNotOptimize(VBEncrypt::instance().UnEncrypt(text, key));
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_UnEncryptLongestText);

} // namespace

BENCHMARK_MAIN();
