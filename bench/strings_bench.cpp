// strLen and cutStr on a 1,000-character mixed text, against the plain iconv
// conversion to the ANSI code page (whose byte count is the same width).
#include "util/codepage.h"
#include "util/vbstring.h"

#include <benchmark/benchmark.h>

namespace {

// Chinese, ASCII letters, digits and spaces, as an applicant's form holds them.
QString mixedText()
{
    const QString pattern = QString::fromUtf16(u"\u8003\u751F\u59D3\u540D Zhang San 2024\u5E74\u62A5\u540D ");
    QString text;
    while (text.size() < 1000)
        text += pattern;
    text.truncate(1000);
    return text;
}

void BM_strLen(benchmark::State& state)
{
    codepage::setCurrent(936);
    const QString text = mixedText();
    for (auto _ : state)
        benchmark::DoNotOptimize(VBString::instance().strLen(text));
}
BENCHMARK(BM_strLen);

void BM_iconvWidth(benchmark::State& state)
{
    codepage::setCurrent(936);
    const QString text = mixedText();
    for (auto _ : state)
        benchmark::DoNotOptimize(codepage::toAnsi(text).size());
}
BENCHMARK(BM_iconvWidth);

void BM_cutStr(benchmark::State& state)
{
    codepage::setCurrent(936);
    const QString text = mixedText();
    for (auto _ : state)
        benchmark::DoNotOptimize(VBString::instance().cutStr(text, 1200));
}
BENCHMARK(BM_cutStr);

void BM_iconvCut(benchmark::State& state)
{
    codepage::setCurrent(936);
    const QString text = mixedText();
    for (auto _ : state)
        benchmark::DoNotOptimize(codepage::fromAnsi(codepage::toAnsi(text).left(1200)));
}
BENCHMARK(BM_iconvCut);

} // namespace

BENCHMARK_MAIN();
