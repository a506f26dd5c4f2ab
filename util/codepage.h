#pragma once
// The system's ANSI code page: the 8-bit code page of the Windows locale the
// system was written for. One setting, default 936 (GBK), converted with iconv.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>

namespace codepage {

// The code page in force (default 936; QUENMOOR_CODEPAGE overrides at first use).
int current();
// Selects another code page (for instance 1252). Returns false when iconv does not know it.
bool setCurrent(int codePage);

// The character's code in the ANSI code page as a signed 16-bit number:
// single-byte characters give their byte (0..255 for ASCII and upper halves),
// double-byte characters the two bytes lead*256+trail read as signed 16-bit,
// so every Chinese character under 936 is negative. A character the code page
// cannot represent takes the code of '?' (63).
qint16 ansiCode(QChar c);

// How many of the text's code units take two bytes in the ANSI code page.
qsizetype doubleByteCount(QStringView text);

// The character whose ANSI code is code (as Chr would give it); code may be
// negative for double-byte characters. An invalid code gives the empty text,
// and so does a code whose two bytes are two characters of the code page
// rather than one double-byte character: the result is never more than one
// character.
QString fromAnsiCode(int code);

QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);

} // namespace codepage
