#pragma once
// The toolkit's two input checks as pure functions; VBString offers them as
// IsEmail and isIdentityCardId.

#include <QString>

namespace validators {

// True when email has the shape of an e-mail address: exactly one "@"; a
// local part and a domain that are not empty, consist of ASCII letters (either
// case), digits and "_-." only, and neither begin nor end with "."; a domain
// with a "." followed by 2 or 3 final characters; and no ".." anywhere.
bool isEmail(const QString& email);

// The check character of a 17-digit body (GB 11643, ISO 7064 MOD 11-2):
// "0" to "9" or "X". A body that is not 17 ASCII digits gives the null char.
QChar idCardCheckCharacter(const QString& body);

// True for an 18-character ID-card number whose check character (upper-case
// "X" only) is right, and for a 15-character number (which has none). The body
// must be ASCII digits: any other character there is not a number and gives
// false. Region and birth date are not examined.
bool isIdCardNumber(const QString& id);

} // namespace validators
