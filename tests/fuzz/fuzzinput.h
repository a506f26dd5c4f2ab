#pragma once
// Turns a fuzzer's bytes into the arguments of the toolkit's operations.

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>

#include <cstdlib>

namespace fuzzinput {

// Texts may grow past 32,767 code units, where the 16-bit counts of the
// platform's interfaces end.
constexpr size_t kLongText = 40000;

// A text of at most maxUnits code units: either UTF-8 (mostly ASCII, so
// separators and digits come up often) or raw UTF-16 units (CJK, lone
// surrogates and everything else).
inline QString text(FuzzedDataProvider& data, size_t maxUnits = kLongText)
{
    const bool wide = data.ConsumeBool();
    const std::string bytes = data.ConsumeRandomLengthString(wide ? maxUnits * 2 : maxUnits);
    if (!wide)
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).left(static_cast<qsizetype>(maxUnits));
    QString result;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        result += QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              static_cast<unsigned char>(bytes[i + 1]) << 8));
    return result;
}

// A short text, as separators and markers are.
inline QString shortText(FuzzedDataProvider& data)
{
    return text(data, 4);
}

// Stops the run with a report when a property does not hold.
inline void require(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace fuzzinput
