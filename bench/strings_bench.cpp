// strLen and cutStr on a 1,000-character mixed text, against the plain iconv
// conversion to the ANSI code page (whose byte count is the same width).
// Both sides of each pair are checked to give the same answer before timing.
#include "util/codepage.h"
#include "util/vbstring.h"

#include <benchmark/benchmark.h>

namespace {

// Chinese, ASCII letters, digits and spaces, as an applicant's form holds
// them; no outer spaces, so the width counts every character.
QString mixedText()
{
    const QString pattern = QString::fromUtf16(u"\u8003\u751F\u59D3\u540D Zhang San 2024\u5E74\u62A5\u540D ");
    QString text;
    while (text.size() < 1000)
        text += pattern;
    text.truncate(1000);
    return text.trimmed();
}

// The byte position at which the iconv side cuts: 1,200 lands between two
// characters of this text, so both sides must return the same prefix.
constexpr int kCutWidth = 1200;

qsizetype iconvWidth(const QString& text)
{
    return codepage::toAnsi(text).size();
}

QString iconvCut(const QString& text)
{
    return codepage::fromAnsi(codepage::toAnsi(text).left(kCutWidth));
}

bool sameWidth(const QString& text)
{
    return VBString::instance().strLen(text) == iconvWidth(text);
}

bool sameCut(const QString& text)
{
    return VBString::instance().cutStr(text, kCutWidth) == iconvCut(text);
}

void BM_strLen(benchmark::State& state)
{
    codepage::setCurrent(936);
    const QString text = mixedText();
    if (!sameWidth(text))
        return state.SkipWithError("strLen and iconv disagree on the width");
    for (auto _ : state)
        benchmark::DoNotOptimize(VBString::instance().strLen(text));
}
BENCHMARK(BM_strLen);

void BM_iconvWidth(benchmark::State& state)
{
    codepage::setCurrent(936);
    const QString text = mixedText();
    if (!sameWidth(text))
        return state.SkipWithError("strLen and iconv disagree on the width");
    for (auto _ : state)
        benchmark::DoNotOptimize(iconvWidth(text));
}
BENCHMARK(BM_iconvWidth);

void BM_cutStr(benchmark::State& state)
{
    codepage::setCurrent(936);
    const QString text = mixedText();
    if (!sameCut(text))
        return state.SkipWithError("cutStr and iconv cut different prefixes");
    for (auto _ : state)
        benchmark::DoNotOptimize(VBString::instance().cutStr(text, kCutWidth));
}
BENCHMARK(BM_cutStr);

void BM_iconvCut(benchmark::State& state)
{
    codepage::setCurrent(936);
    const QString text = mixedText();
    if (!sameCut(text))
        return state.SkipWithError("cutStr and iconv cut different prefixes");
    for (auto _ : state)
        benchmark::DoNotOptimize(iconvCut(text));
}
BENCHMARK(BM_iconvCut);

} // namespace

BENCHMARK_MAIN();
