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

// Writes bytes whole: false, with the reason in *why (when given), when a
// write stopped part-way (a full disk says so only by the count).
bool writeAll(QSaveFile& file, QByteArrayView bytes, QString* why = nullptr);

// The file at path made to hold bytes, whole or not at all (the old file
// kept): writeAll and commit on a file of its own.
bool write(const QString& path, QByteArrayView bytes, QString* why = nullptr);

// The reason of the write that just failed on file: the system's, where Qt
// kept none.
QString lastWriteError(const QFileDevice& file);

// The reason an open for writing of file failed: that its folder is missing
// or is no folder, where that is so (Qt then names another reason), else Qt's.
QString openError(const QFileDevice& file);

} // namespace savefile
