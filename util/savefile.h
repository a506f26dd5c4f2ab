#pragma once
// Putting a file written through QSaveFile in place.
//
// QSaveFile::commit reports success when the last bytes it buffered could
// not be written (a full disk, a file size limit): the file that takes the
// name is then cut short, and the old one is gone. These calls flush first,
// and keep the old file when anything failed.

#include <QSaveFile>
#include <QString>

namespace savefile {

// True when every byte written reached the file and it took its name; false
// otherwise, the file under the name left as it was, and *why (when given)
// the reason.
bool commit(QSaveFile& file, QString* why = nullptr);

} // namespace savefile
