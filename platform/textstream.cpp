/*
 * Writes a text to a new file as UTF-8 and throws an Error rather than replace a file that exists.
 */
#include "platform/db.h"

#include <QFile>

namespace db {

void saveUtf8TextStream(const QString& nativePath, const QString& text)
{
    QFile f(nativePath);
    if (f.exists())
        throw Error(Error::Kind::Usage, QStringLiteral("Cannot save the stream: the file %1 already exists.").arg(nativePath));
    // NewOnly makes the open itself fail if a file has appeared since the check above.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw Error(Error::Kind::Driver, QStringLiteral("Cannot save the stream to %1: %2").arg(nativePath, f.errorString()));
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += text.toUtf8();
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw Error(Error::Kind::Driver, QStringLiteral("Cannot save the stream to %1: %2").arg(nativePath, f.errorString()));
}

} // namespace db
