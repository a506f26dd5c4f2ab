// MD5 and the mark grid of a ticket number, against QCryptographicHash alone.
// Each side is checked against the other before it is timed.
#include "util/mark.h"
#include "util/vbmd5.h"

#include <benchmark/benchmark.h>

#include <QCryptographicHash>

namespace {

const QString kTicketNumber = QStringLiteral("0102");

QString plainDigest(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toHex());
}

bool digestsAgree(const QString& text)
{
    return VBMD5().MD5(text) == plainDigest(text);
}

// The grid must be the one drawn from the plain digest.
bool gridAgrees(const QString& text)
{
    return mark::grid(text) == mark::gridOfDigest(plainDigest(text));
}

void BM_MD5(benchmark::State& state)
{
    if (!digestsAgree(kTicketNumber))
        return state.SkipWithError("VBMD5 and QCryptographicHash disagree");
    const VBMD5 digest;
    for (auto _ : state)
        benchmark::DoNotOptimize(digest.MD5(kTicketNumber));
}
BENCHMARK(BM_MD5);

void BM_QCryptographicHashMd5(benchmark::State& state)
{
    if (!digestsAgree(kTicketNumber))
        return state.SkipWithError("VBMD5 and QCryptographicHash disagree");
    for (auto _ : state)
        benchmark::DoNotOptimize(plainDigest(kTicketNumber));
}
BENCHMARK(BM_QCryptographicHashMd5);

void BM_markGrid(benchmark::State& state)
{
    if (!gridAgrees(kTicketNumber))
        return state.SkipWithError("the grid is not the plain digest's");
    for (auto _ : state)
        benchmark::DoNotOptimize(mark::grid(kTicketNumber));
}
BENCHMARK(BM_markGrid);

// A 1,000-character text, for the digest's throughput.
void BM_MD5Long(benchmark::State& state)
{
    const QString text = QStringLiteral("0102").repeated(250);
    if (!digestsAgree(text))
        return state.SkipWithError("VBMD5 and QCryptographicHash disagree");
    const VBMD5 digest;
    for (auto _ : state)
        benchmark::DoNotOptimize(digest.MD5(text));
}
BENCHMARK(BM_MD5Long);

void BM_QCryptographicHashMd5Long(benchmark::State& state)
{
    const QString text = QStringLiteral("0102").repeated(250);
    if (!digestsAgree(text))
        return state.SkipWithError("VBMD5 and QCryptographicHash disagree");
    for (auto _ : state)
        benchmark::DoNotOptimize(plainDigest(text));
}
BENCHMARK(BM_QCryptographicHashMd5Long);

} // namespace

BENCHMARK_MAIN();
