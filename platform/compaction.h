#pragma once
// The database compaction engine and the file copy and delete that the
// maintenance toolkit uses around it. Paths are the system's Windows-form
// texts; they meet the file system here.
//
// Error model: compactDatabase throws db::Error with a description the user
// can be shown; the file operations report by result.

#include <QString>

namespace platform {

// Compacts the database file sourcePath into the new file destinationPath,
// which must not exist yet. password is the connect argument of a protected
// database (";PWD=..."), empty for none.
// SQLite database files are compacted for real. A Microsoft Access (Jet or
// ACE) file cannot be: no engine for it exists on this platform, and the
// failure says so. Any other file is refused as not a database. throws db::Error
void compactDatabase(const QString& sourcePath, const QString& destinationPath, const QString& password = {});

// Copies a file over another (made when missing), whole or not at all: the
// destination keeps its old content when the copy fails.
bool copyFileOver(const QString& sourcePath, const QString& destinationPath);
bool deleteFile(const QString& path);

} // namespace platform
