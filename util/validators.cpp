#include "util/validators.h"

#include <QLatin1StringView>
#include <QStringList>

#include <algorithm>
#include <array>

namespace validators {
namespace {

constexpr qsizetype kBodyLength = 17;
constexpr qsizetype kLongLength = 18;
constexpr qsizetype kShortLength = 15;
constexpr std::array<int, kBodyLength> kWeights = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
constexpr QLatin1StringView kCheckCharacters("10X98765432");
constexpr QLatin1StringView kPartCharacters("0123456789abcdefghijklmnopqrstuvwxyz_-.");

// Upper-case ASCII letters pass as their lower-case forms; nothing else is folded,
// so no non-ASCII letter can pass as an ASCII one.
QChar asciiLower(QChar c)
{
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + (u'a' - u'A')) : c;
}

bool isValidPart(const QString& part)
{
    if (part.isEmpty())
        return false;
    const bool allAllowed = std::all_of(part.cbegin(), part.cend(), [](QChar c) {
        return kPartCharacters.contains(asciiLower(c));
    });
    return allAllowed && !part.startsWith(u'.') && !part.endsWith(u'.');
}

} // namespace

bool isEmail(const QString& email)
{
    const QStringList parts = email.split(u'@');
    if (email.isEmpty() || parts.size() != 2)
        return false;
    if (!isValidPart(parts.at(0)) || !isValidPart(parts.at(1)))
        return false;
    const QString& domain = parts.at(1);
    const qsizetype lastDot = domain.lastIndexOf(u'.');
    if (lastDot < 0)
        return false;
    const qsizetype ending = domain.size() - lastDot - 1;
    if (ending != 2 && ending != 3)
        return false;
    return !email.contains(QLatin1StringView(".."));
}

QChar idCardCheckCharacter(const QString& body)
{
    if (body.size() != kBodyLength)
        return {};
    int sum = 0;
    for (qsizetype i = 0; i < kBodyLength; ++i) {
        const QChar c = body.at(i);
        if (c < u'0' || c > u'9')
            return {};
        sum += (c.unicode() - u'0') * kWeights[static_cast<size_t>(i)];
    }
    return QChar(kCheckCharacters.at(sum % 11));
}

bool isIdCardNumber(const QString& id)
{
    QString body;
    if (id.size() == kShortLength)
        body = id.left(6) + QStringLiteral("19") + id.mid(6);
    else if (id.size() == kLongLength)
        body = id.left(kBodyLength);
    else
        return false;
    const QChar check = idCardCheckCharacter(body);
    if (check.isNull())
        return false;
    return id.size() == kShortLength || id.at(kBodyLength) == check;
}

} // namespace validators
