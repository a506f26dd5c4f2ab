#pragma once
// The configuration file: DIR/Model/Config.ini below the application folder,
// four lines enciphered with VBEncrypt (server, login name, password,
// catalogue), each ended by CR LF.

#include <QString>
#include <QStringList>

namespace configfile {

// DIR/Model/Config.ini for a native application folder.
QString nativePath(const QString& nativeAppDir);

// Refuses (false, *error set) a value list that is not four values, or a value
// holding a character outside codes 32 to 126, which the cipher would drop;
// nothing is written then. The error names the offending value but never shows
// its content.
bool checkValues(const QStringList& plainValues, QString* error);

// Enciphers the four values under key and writes them, creating DIR/Model when
// needed. The file is replaced atomically and carries the permission bits of
// mode (for instance 0600) before its content becomes visible. False with
// *error set on any failure, the refusals of checkValues included.
bool write(const QString& nativeAppDir, const QStringList& plainValues, const QString& key, int mode, QString* error);
// The same, the file also given to the user and group numbered ownerUser and
// ownerGroup (-1 leaves either as the process makes it), again before its
// content becomes visible: the account that runs the client must be able to
// read the file.
bool write(const QString& nativeAppDir, const QStringList& plainValues, const QString& key, int mode, int ownerUser,
           int ownerGroup, QString* error);

// Reads and deciphers the four lines under key, as start-up does. False with
// *error set when the file is missing or does not hold exactly four lines.
bool read(const QString& nativeAppDir, const QString& key, QStringList* plainValues, QString* error);

} // namespace configfile
