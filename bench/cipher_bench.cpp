// The configuration cipher: one start-up line, and a text at the length limit.
// Each timed direction is first checked to be undone by the other.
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
    const VBEncrypt& cipher = VBEncrypt::instance();
    if (cipher.UnEncrypt(cipher.Encrypt(line, key), key) != line)
        return state.SkipWithError("the enciphered line does not decipher to itself");
    for (auto _ : state)
        benchmark::DoNotOptimize(cipher.Encrypt(line, key));
}
BENCHMARK(BM_EncryptConfigurationLine);

void BM_UnEncryptLongestText(benchmark::State& state)
{
    codepage::setCurrent(936);
    const QString text(32767, QLatin1Char('m'));
    const QString key = QStringLiteral("QZRVT");
    const VBEncrypt& cipher = VBEncrypt::instance();
    const QString enciphered = cipher.Encrypt(text, key);
    if (cipher.UnEncrypt(enciphered, key) != text)
        return state.SkipWithError("the enciphered text does not decipher to itself");
    for (auto _ : state)
        benchmark::DoNotOptimize(cipher.UnEncrypt(enciphered, key));
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_UnEncryptLongestText);

} // namespace

BENCHMARK_MAIN();
