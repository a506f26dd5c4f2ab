#pragma once
// Line structure of the system's text files.

#include <QString>
#include <QStringList>

namespace textfiles {

// The lines of a text: a carriage return, alone or followed by a line feed,
// ends a line and is not part of it; a lone line feed is an ordinary
// character; a last line without terminator is still a line. The empty text
// has no lines, and a terminator at the very end adds no empty line after it.
QStringList splitLines(const QString& text);

// The lines each followed by a carriage return and a line feed.
QString joinLines(const QStringList& lines);

} // namespace textfiles
