#pragma once
// The database compaction engine of the maintenance toolkit. Paths are the
// system's Windows-form texts; they meet the file system here.
//
// Error model: compactDatabase throws db::Error with a description the user
// can be shown.

#include <QString>

namespace platform {

// Compacts the database file sourcePath in place. temporaryPath names the
// compaction's temporary file beside it, which must not exist yet; none is
// left behind. password is the connect argument of a protected database
// (";PWD=..."), empty for none.
// SQLite database files are compacted for real, under SQLite's locks: a
// connection that has the file open goes on with the compacted file, and one
// in the middle of a transaction makes the compaction fail. A Microsoft
// Access (Jet or ACE) file cannot be: no engine for it exists on this
// platform, and the failure says so. Any other file is refused as not a
// database. throws db::Error
void compactDatabase(const QString& sourcePath, const QString& temporaryPath, const QString& password = {});

} // namespace platform
