// MD5 and the mark grid of a ticket number, against QCryptographicHash alone.
#include "util/mark.h"
#include "util/vbmd5.h"

#include <benchmark/benchmark.h>

#include <QCryptographicHash>

namespace {

const QString kTicketNumber = QStringLiteral("0102");

void BM_MD5(benchmark::State& state)
{
    const VBMD5 digest;
    for (auto _ : state)
        benchmark::DoNotOptimize(digest.MD5(kTicketNumber));
}
BENCHMARK(BM_MD5);

void BM_QCryptographicHashMd5(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            QString::fromLatin1(QCryptographicHash::hash(kTicketNumber.toLatin1(), QCryptographicHash::Md5).toHex()));
}
BENCHMARK(BM_QCryptographicHashMd5);

void BM_markGrid(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(mark::grid(kTicketNumber));
}
BENCHMARK(BM_markGrid);

// A 1,000-character text, for the digest's throughput.
void BM_MD5Long(benchmark::State& state)
{
    const QString text = QStringLiteral("0102").repeated(250);
    const VBMD5 digest;
    for (auto _ : state)
        benchmark::DoNotOptimize(digest.MD5(text));
}
BENCHMARK(BM_MD5Long);

void BM_QCryptographicHashMd5Long(benchmark::State& state)
{
    const QString text = QStringLiteral("0102").repeated(250);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            QString::fromLatin1(QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toHex()));
}
BENCHMARK(BM_QCryptographicHashMd5Long);

} // namespace

BENCHMARK_MAIN();
