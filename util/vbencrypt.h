#pragma once
// VBEncrypt: the text cipher of the configuration file.
//
// Only the printable ASCII characters (codes 32 to 126) take part: each is
// shifted within those 95 by a keystream value drawn from BasicRng, which is
// reset and seeded from the key at the start of every call, so calls are
// independent of each other. Every other character is dropped and draws
// nothing. Character codes are those of the ANSI code page (codepage::ansiCode).
//
// Errors: a text or key longer than 32,767 code units, or a key character whose
// code shifted by its exponent leaves the signed 32-bit range, throws
// std::overflow_error to the caller.

#include <QString>
#include <QtGlobal>

namespace cipher {

// KeySeed, the seed of a key: the XOR of code * 2^e1 and code * 2^e2 over its
// characters, with e1 running 0, 7, 14, ... mod 19 and e2 0, 13, 3, ... mod 23.
qint32 keySeed(const QString& key);

} // namespace cipher

class VBEncrypt {
public:
    VBEncrypt() = default;
    static VBEncrypt& instance();

    // The enciphered text: one printable character for each of myText's
    // characters with a code from 32 to 126.
    QString Encrypt(const QString& myText, const QString& myKeyString) const;
    // The inverse of Encrypt under the same key.
    QString UnEncrypt(const QString& myText, const QString& myKeyString) const;
};
