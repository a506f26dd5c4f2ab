#include "util/report.h"

#include <QTextStream>

#include <cstdio>
#include <utility>

namespace report {
namespace {

void toStandardError(const QString& text)
{
    QTextStream(stderr) << text << '\n';
}

Reporter& current()
{
    static Reporter reporter = &toStandardError;
    return reporter;
}

} // namespace

void failure(const QString& text)
{
    current()(text);
}

Reporter setReporter(Reporter r)
{
    Reporter previous = std::exchange(current(), r ? std::move(r) : Reporter(&toStandardError));
    return previous;
}

} // namespace report
