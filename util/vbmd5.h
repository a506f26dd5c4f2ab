#pragma once
// VBMD5: the MD5 digest (RFC 1321) of a text as 32 lowercase hexadecimal
// digits. The message is one byte per UTF-16 code unit, namely the unit's low
// 8 bits: U+0000 to U+00FF give their own code, any other unit only its low
// byte, and a character outside the BMP counts as its two surrogate halves.

#include <QByteArray>
#include <QString>

namespace md5 {

// The message bytes of text: the low byte of each UTF-16 code unit.
QByteArray messageBytes(const QString& text);
// The lowercase hexadecimal MD5 digest of bytes.
QString hexDigest(const QByteArray& bytes);

} // namespace md5

class VBMD5 {
public:
    VBMD5() = default;
    // The digest of sMessage's low bytes; every text, the empty one included.
    QString MD5(const QString& sMessage) const;
};
