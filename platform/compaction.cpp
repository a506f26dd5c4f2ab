#include "platform/compaction.h"

#include "platform/db.h"
#include "platform/odbc_p.h"
#include "util/winpath.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace platform {

namespace {

enum class FileKind { Missing, Unreadable, SQLite, Access, Other };

FileKind kindOf(const QString& nativePath)
{
    QFile f(nativePath);
    if (!QFileInfo(nativePath).isFile())
        return FileKind::Missing;
    if (!f.open(QIODevice::ReadOnly))
        return FileKind::Unreadable;
    const QByteArray head = f.read(32);
    if (head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return FileKind::SQLite;
    // A Jet or ACE file carries its engine's name from byte 4 on.
    const QByteArray engine = head.mid(4, 15);
    if (engine == "Standard Jet DB" || engine == "Standard ACE DB")
        return FileKind::Access;
    return FileKind::Other;
}

QString sqliteDriver()
{
    for (const QString& d : db::odbc::registeredDrivers()) {
        if (d.compare(QLatin1String("SQLite3"), Qt::CaseInsensitive) == 0)
            return d;
    }
    return QStringLiteral("SQLite3");
}

db::Error failure(const QString& description) { return db::Error(db::Error::Kind::Usage, description); }

// A plain SQLite file has no password, so any password opens it; the argument
// is not looked at.
void compactSQLite(const QString& source, const QString& destination)
{
    if (QFileInfo::exists(destination))
        throw failure(QStringLiteral("The database %1 cannot be compacted into %2: that file already exists.")
                          .arg(winpath::fromNative(source), winpath::fromNative(destination)));
    // A connection of its own, closed before the file is used further; the
    // driver must never make a new, empty database of a source that vanished.
    // The path goes into the string as it stands; one that the string's
    // syntax could misread is refused rather than altered.
    static const QRegularExpression plain(QStringLiteral("^[^;{}=]*$"));
    if (!plain.match(source).hasMatch() || source.trimmed() != source)
        throw failure(QStringLiteral("The database %1 cannot be compacted: its path holds a character (; { } = or a "
                                     "blank at an end) that a connection string cannot carry.")
                          .arg(winpath::fromNative(source)));
    db::Connection c;
    c.setConnectionString(QStringLiteral("Driver={%1};Database=%2;NoCreat=1;").arg(sqliteDriver(), source));
    c.setConnectionTimeout(5);
    c.open();
    // SQLite would make the copy readable by everyone the umask lets read it;
    // it gets the source's permissions instead (a private database stays
    // private while its copy lives), and the owner's right to write it, made
    // empty for VACUUM INTO to fill.
    QFile copy(destination);
    const QFileDevice::Permissions mode =
        QFileInfo(source).permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly, mode))
        throw failure(QStringLiteral("The database %1 cannot be compacted into %2: %3")
                          .arg(winpath::fromNative(source), winpath::fromNative(destination), copy.errorString()));
    copy.close();
    try {
        c.execute(QStringLiteral("VACUUM INTO ?"), {db::Param::textValue(destination)});
    } catch (...) {
        QFile::remove(destination);
        throw;
    }
}

} // namespace

void compactDatabase(const QString& sourcePath, const QString& destinationPath, const QString& password)
{
    Q_UNUSED(password);
    const QString source = winpath::toNative(sourcePath);
    const QString destination = winpath::toNative(destinationPath);
    switch (kindOf(source)) {
    case FileKind::Missing:
        throw failure(QStringLiteral("The database file %1 was not found.").arg(sourcePath));
    case FileKind::Unreadable:
        throw failure(QStringLiteral("The database file %1 cannot be read: it is locked or not accessible.").arg(sourcePath));
    case FileKind::Access:
        throw failure(QStringLiteral("%1 is a Microsoft Access (Jet) database. This platform has no compaction engine "
                                     "for Access databases, so it cannot be compacted here; compact it with Microsoft "
                                     "Access on Windows.")
                          .arg(sourcePath));
    case FileKind::Other:
        throw failure(QStringLiteral("%1 is not a database file that can be compacted.").arg(sourcePath));
    case FileKind::SQLite:
        compactSQLite(source, destination);
        return;
    }
}

bool copyFileOver(const QString& sourcePath, const QString& destinationPath)
{
    QFile in(winpath::toNative(sourcePath));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(winpath::toNative(destinationPath));
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return false; // out is discarded, the destination stays as it was
        if (n == 0)
            break;
        if (out.write(buffer, n) != n)
            return false;
    }
    return out.commit();
}

bool deleteFile(const QString& path) { return QFile::remove(winpath::toNative(path)); }

} // namespace platform
