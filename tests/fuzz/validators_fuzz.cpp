// The validators on arbitrary texts: they always answer, and what they accept
// has the shape they promise.
#include "fuzzinput.h"

#include "util/validators.h"

#include <algorithm>

using fuzzinput::require;

namespace {

bool allAsciiDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Checks one direction only: a refused text proves nothing here, while an accepted one must have
// this shape.
void email(const QString& text)
{
    if (!validators::isEmail(text))
        return;
    require(text.count(u'@') == 1);
    require(!text.contains(QStringLiteral("..")));
    require(std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }));
    const QString domain = text.mid(text.indexOf(u'@') + 1);
    // Length of what follows the last dot: for "a.com" it is 5 - 1 - 1 = 3.
    const qsizetype ending = domain.size() - domain.lastIndexOf(u'.') - 1;
    require(ending == 2 || ending == 3);
}

void idCard(const QString& text)
{
    const bool accepted = validators::isIdCardNumber(text);
    if (accepted) {
        require(text.size() == 15 || text.size() == 18);
        // With 18 characters only the first 17 must be digits, because the last is the check
        // character and may be X.
        require(allAsciiDigits(QStringView(text).left(text.size() == 15 ? 15 : 17)));
    }
    // Any 17 digits completed with their check character make an accepted number.
    if (text.size() >= 17 && allAsciiDigits(QStringView(text).left(17))) {
        const QString body = text.left(17);
        const QChar check = validators::idCardCheckCharacter(body);
        require(!check.isNull());
        require(validators::isIdCardNumber(body + check));
        // Reads as an implication: when the check character is X, the same body with a small x
        // must be refused. For a digit there is nothing to test.
        require(check != u'X' || !validators::isIdCardNumber(body + u'x'));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const QString text = fuzzinput::text(data, 64);
    email(text);
    idCard(text);
    return 0;
}
