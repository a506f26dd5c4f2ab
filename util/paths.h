#pragma once
// Pure functions on the system's Windows-form path texts: the backslash
// separates folders, a name's extension is what follows its last dot. Every
// search takes the last occurrence and compares characters exactly; nothing
// here touches the file system or converts a separator (see util/winpath.h).

#include <QChar>
#include <QString>

namespace paths {

// How often c occurs in text.
qsizetype countStr(const QString& text, QChar c);
// The 1-based position of the n-th occurrence of c in text; 0 when c occurs
// fewer than n times (and for n < 1).
qsizetype findNth(const QString& text, qsizetype n, QChar c);

// path without line feeds, carriage returns and the characters * ? " | < >;
// colons, slashes and backslashes stay.
QString checkFilePath(const QString& path);

// The text after the last dot; the whole name when it has no dot.
QString nameToExpand(const QString& name);
// The text before the last dot; the whole name when it has no dot.
QString nameToShort(const QString& name);
// The text after the last backslash; the whole path when it has none.
QString pathToNameLong(const QString& path);
// The file name (pathToNameLong) without the part from its last dot on.
QString pathToNameShort(const QString& path);
// The text after the last dot anywhere in the path; the whole path without a dot.
QString pathToNameExpand(const QString& path);
// The text up to and including the last backslash; empty without a backslash.
QString toPath(const QString& filePath);

// The n-th numbered alternative of a file path, always built from the given
// path: "…\Temp.bmp" and 2 give "…\Temp(2).bmp". A file name without a dot
// gets the number alone ("…\Temp" gives "…\Temp(2)"), so that a dot in a
// folder name never leaks into the result.
QString numberedFilePath(const QString& filePath, int n);
// The n-th numbered alternative of a folder path: the path followed by "(n)".
QString numberedFolderPath(const QString& folderPath, int n);

} // namespace paths
