#include "util/savefile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace savefile {

QString lastWriteError(const QFileDevice& file)
{
    const int code = errno;
    if (code != 0 && (file.error() == QFileDevice::NoError || file.errorString() == QLatin1String("Unknown error")))
        return QString::fromLocal8Bit(std::strerror(code));
    return file.errorString();
}

QString openError(const QFileDevice& file)
{
    const QFileInfo folder(QFileInfo(file.fileName()).absolutePath());
    if (!folder.exists())
        return QStringLiteral("there is no folder %1").arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isDir())
        return QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(folder.filePath()));
    return file.errorString();
}

bool writeAll(QSaveFile& file, QByteArrayView bytes, QString* why)
{
    errno = 0;
    if (file.write(bytes.data(), bytes.size()) == bytes.size())
        return true;
    if (why)
        *why = lastWriteError(file);
    return false;
}

bool write(const QString& path, QByteArrayView bytes, QString* why)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (why)
            *why = openError(file);
        return false;
    }
    if (!writeAll(file, bytes, why)) {
        file.cancelWriting();
        return false;
    }
    return commit(file, why);
}

bool commit(QSaveFile& file, QString* why)
{
    errno = 0;
    // A write that failed before (a buffer full of it, written on its way)
    // leaves its error on the file even when what is left flushes.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        // Qt leaves the reason of a failed flush unsaid; the system's is kept.
        if (why)
            *why = lastWriteError(file);
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (!file.commit()) {
        if (why)
            *why = file.errorString();
        return false;
    }
    return true;
}

} // namespace savefile
