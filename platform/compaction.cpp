#include "platform/compaction.h"

#include "platform/db.h"
#include "platform/odbc_p.h"
#include "util/winpath.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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
//
// The file is compacted where it lies, by SQLite itself under its locks:
// every connection that has it open, in this process or another, goes on
// with the compacted file, and one that is in the middle of a transaction
// keeps the compaction out (it fails as for a file in use) rather than losing
// its work. A compacted copy swapped in under the file's name would leave
// those connections writing into the old file, deleted. The temporary file
// beside it must not exist, as for any compaction; SQLite keeps its own.
void compactSQLite(const QString& source, const QString& temporary)
{
    if (QFileInfo::exists(temporary))
        throw failure(QStringLiteral("The database %1 cannot be compacted: its temporary file %2 already exists.")
                          .arg(winpath::fromNative(source), winpath::fromNative(temporary)));
    // A connection of its own, closed when the work is done; the driver must
    // never make a new, empty database of a source that vanished. The path
    // goes into the string as it stands; one that the string's syntax could
    // misread is refused rather than altered.
    static const QRegularExpression plain(QStringLiteral("^[^;{}=]*$"));
    if (!plain.match(source).hasMatch() || source.trimmed() != source)
        throw failure(QStringLiteral("The database %1 cannot be compacted: its path holds a character (; { } = or a "
                                     "blank at an end) that a connection string cannot carry.")
                          .arg(winpath::fromNative(source)));
    db::Connection c;
    // Another connection's transaction is waited for five seconds at most.
    c.setConnectionString(QStringLiteral("Driver={%1};Database=%2;NoCreat=1;Timeout=5000;").arg(sqliteDriver(), source));
    c.setConnectionTimeout(5);
    c.open();
    try {
        c.execute(QStringLiteral("VACUUM"));
    } catch (const db::Error& e) {
        throw failure(QStringLiteral("The database %1 cannot be compacted now: it is in use or cannot be written.\n%2")
                          .arg(winpath::fromNative(source), e.description()));
    }
}

} // namespace

void compactDatabase(const QString& sourcePath, const QString& temporaryPath, const QString& password)
{
    Q_UNUSED(password);
    const QString source = winpath::toNative(sourcePath);
    const QString temporary = winpath::toNative(temporaryPath);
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
        compactSQLite(source, temporary);
        return;
    }
}

} // namespace platform
