#include "platform/odbcini.h"

#include "platform/odbc_p.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace platform {

namespace {

// The private copy of an application folder's data source file, removed
// when the process ends.
QTemporaryDir& privateCopyFolder()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quenmoor-odbcini-XXXXXX"));
    return folder;
}

} // namespace

bool useApplicationOdbcIni(const QString& nativeAppFolder)
{
    if (!qEnvironmentVariableIsEmpty("ODBCINI"))
        return false;
    const QFileInfo ini(QDir(nativeAppFolder).filePath(QStringLiteral("Model/odbc.ini")));
    if (!ini.isFile())
        return false;
    QString path = ini.absoluteFilePath();
    // unixODBC opens the user data source file for appending before it reads
    // it, and takes a file it may not append to for one without data
    // sources. An installation's file, which the applicant's account may
    // only read, is therefore read from a copy of the account's own (in a
    // folder of mode 0700, as the file may hold a password).
    if (!ini.isWritable()) {
        QTemporaryDir& folder = privateCopyFolder();
        if (!folder.isValid())
            return false;
        const QString copy = folder.filePath(QStringLiteral("odbc.ini"));
        QFile::remove(copy);
        QFile in(path);
        QFile out(copy);
        if (!in.open(QIODevice::ReadOnly)
            || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return false;
        const QByteArray text = in.readAll();
        if (in.error() != QFileDevice::NoError || out.write(text) != text.size() || !out.flush())
            return false;
        path = copy;
    }
    // unixODBC reads ODBCINI for the user data sources at every look-up.
    return qputenv("ODBCINI", QFile::encodeName(path));
}

void reserveOdbcIniEntry()
{
    if (!qEnvironmentVariableIsSet("ODBCINI"))
        qputenv("ODBCINI", QByteArray(""));
}

void prepareOdbcEnvironment()
{
    reserveOdbcIniEntry();
    qputenv("PGCLIENTENCODING", QByteArrayLiteral("UTF8"));
}

} // namespace platform

namespace db::odbc {

namespace {

Error cannotWrite(const QString& why)
{
    return Error(Error::Kind::Usage, QStringLiteral("The private data source of the connection cannot be written: %1").arg(why));
}

} // namespace

PrivateDataSource::PrivateDataSource(const Attributes& attributes)
{
    // A name of its own for every open: the driver manager keeps what it has
    // read of a data source for a while.
    static QAtomicInteger<quint32> counter;
    m_name = QByteArray("quenmoor-") + QByteArray::number(QCoreApplication::applicationPid()) + '-'
        + QByteArray::number(counter.fetchAndAddRelaxed(1) + 1);

    // The folder is made for this owner alone (mode 0700).
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quenmoor-odbc-XXXXXX"));
    if (!folder.isValid())
        throw cannotWrite(folder.errorString());
    folder.setAutoRemove(false);
    m_folder = folder.path();

    QByteArray text = '[' + m_name + "]\n";
    for (const auto& [key, value] : attributes)
        text += key.toUtf8() + " = " + value.toUtf8() + '\n';
    QFile file(m_folder + QStringLiteral("/odbc.ini"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(text) != text.size() || !file.flush()) {
        const QString why = file.errorString();
        file.close();
        QDir(m_folder).removeRecursively();
        throw cannotWrite(why);
    }
    file.close();

    // Unset comes back as empty: the variable stays, its value is replaced
    // (see reserveOdbcIniEntry()).
    m_savedOdbcIni = qgetenv("ODBCINI");
    qputenv("ODBCINI", QFile::encodeName(file.fileName()));
}

PrivateDataSource::~PrivateDataSource()
{
    qputenv("ODBCINI", m_savedOdbcIni);
    QDir(m_folder).removeRecursively();
}

} // namespace db::odbc
