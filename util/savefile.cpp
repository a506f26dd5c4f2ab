#include "util/savefile.h"

#include <cerrno>
#include <cstring>

namespace savefile {

bool commit(QSaveFile& file, QString* why)
{
    errno = 0;
    // A write that failed before (a buffer full of it, written on its way)
    // leaves its error on the file even when what is left flushes.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        // Qt leaves the reason of a failed flush unsaid; the system's is kept.
        const int code = errno;
        if (why)
            *why = code != 0 && file.errorString() == QLatin1String("Unknown error")
                ? QString::fromLocal8Bit(std::strerror(code))
                : file.errorString();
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
