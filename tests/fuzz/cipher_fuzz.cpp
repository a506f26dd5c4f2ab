// The configuration cipher on arbitrary texts and keys: deciphering under the
// same key gives back the printable ASCII of the text, and enciphered text is
// printable ASCII of the same length. Over-long texts and keys throw
// std::overflow_error, which is their documented failure.
#include "fuzzinput.h"

#include "util/codepage.h"
#include "util/vbencrypt.h"

#include <algorithm>
#include <stdexcept>

using fuzzinput::require;

namespace {

QString printableAscii(const QString& text)
{
    QString kept;
    for (QChar c : text) {
        const int code = codepage::ansiCode(c);
        if (code >= 32 && code <= 126)
            kept += QChar(static_cast<char16_t>(code)); // an unrepresentable character reads as '?'
    }
    return kept;
}

bool allPrintableAscii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 32 && c.unicode() <= 126; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const QString key = fuzzinput::text(data, 64);
    const QString text = fuzzinput::text(data, fuzzinput::kLongText);
    const VBEncrypt& cipher = VBEncrypt::instance();
    try {
        const QString enciphered = cipher.Encrypt(text, key);
        const QString plain = printableAscii(text);
        require(enciphered.size() == plain.size());
        require(allPrintableAscii(enciphered));
        require(cipher.UnEncrypt(enciphered, key) == plain);
    } catch (const std::overflow_error&) {
        // A key character whose code, shifted, leaves the 32-bit range.
    }
    return 0;
}
