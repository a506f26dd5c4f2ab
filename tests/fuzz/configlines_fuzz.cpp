// The configuration file's bytes split into lines as start-up reads them (in
// the ANSI code page, a carriage return ending a line): every input splits,
// no line keeps a carriage return, and the lines written back split into the
// same lines again.
#include "fuzzinput.h"

#include "util/codepage.h"
#include "util/textfiles.h"

using fuzzinput::require;

namespace {

void lines(const QString& text)
{
    const QStringList split = textfiles::splitLines(text);
    qsizetype units = 0;
    for (const QString& line : split) {
        require(!line.contains(u'\r'));
        units += line.size();
    }
    // Every carriage return ends one line; only the last line may lack one.
    const qsizetype returns = text.count(u'\r');
    require(split.size() == returns || split.size() == returns + 1);
    require(units <= text.size());
    require(textfiles::splitLines(textfiles::joinLines(split)) == split);
    require(text.isEmpty() == split.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    lines(codepage::fromAnsi(raw));
    lines(QString::fromLatin1(raw));
    FuzzedDataProvider data(bytes, size);
    lines(fuzzinput::text(data, fuzzinput::kLongText));
    return 0;
}
