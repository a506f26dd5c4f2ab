#pragma once
// The one conversion between the system's paths and the paths of the file
// system it runs on.
//
// Every path the system builds is a Windows-form text: the backslash separates
// folders, as in the application folder followed by "\Model\Config.ini". The
// system keeps those texts exactly as written; the name splitters of VBFile and
// every caller work on them unchanged. Only where a path meets the file system
// (a file is opened, tested, created or deleted) does toNative turn each "\"
// into "/", and nothing else. So on Linux the application folder /home/u/app has
// the system form "\home\u\app", and "\home\u\app\Model\Config.ini" reaches
// /home/u/app/Model/Config.ini. Folder creation walks the backslash levels
// "\", "\home\", "\home\u\", ..., which are "/", "/home/", "/home/u/", ...
//
// A drive letter has no meaning here: "C:\App" becomes the relative path
// "C:/App". A "/" already inside a system path stays a "/".

#include <QString>

namespace winpath {

// The native path for a system path: every "\" replaced by "/", nothing else.
QString toNative(const QString& systemPath);
// The system form of a native path: every "/" replaced by "\", nothing else.
QString fromNative(const QString& nativePath);

} // namespace winpath
