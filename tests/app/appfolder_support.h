#pragma once
// Application folders for the start-up and window tests: a temporary folder
// with Model/odbc.ini pointing a data source of its own at a test
// database, and Model/Config.ini holding the four enciphered lines.

#include "support/dbfixture.h"
#include "util/configfile.h"
#include "util/configkey.h"
#include "util/vbencrypt.h"
#include "util/winpath.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

#include <dlfcn.h>

namespace apptest {

// unixODBC keeps what it has read of a data source for the process, so each
// folder of a test process names a data source of its own.
inline QString nextDataSource()
{
    static int n = 0;
    return QStringLiteral("quenmoor-test-%1").arg(++n);
}

// unixODBC remembers the user data source file of the process once it has
// looked at it, so a test process cannot move from one folder's Model/odbc.ini
// to the next. The in-process tests therefore share one file for the whole
// process, set as ODBCINI before the first connection; every folder adds its
// data source to it. Start-up leaves an ODBCINI that is set alone.
inline QString processOdbcIni()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("odbc.ini"));
        QFile f(p);
        if (f.open(QIODevice::WriteOnly))
            f.close();
        qputenv("ODBCINI", QFile::encodeName(p));
        return p;
    }();
    return path;
}
inline void useProcessOdbcIni() { processOdbcIni(); }

// unixODBC also keeps what it read of the file for a while; writing an entry
// through its own interface clears that, so the new data source is seen.
inline void forgetCachedDataSources(const QString& dataSource)
{
    using WriteFn = int (*)(const char*, const char*, const char*, const char*);
    static const WriteFn write = [] {
        void* lib = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_GLOBAL);
        return lib ? reinterpret_cast<WriteFn>(dlsym(lib, "SQLWritePrivateProfileString")) : nullptr;
    }();
    ASSERT_NE(write, nullptr) << "libodbcinst.so.2 cannot be loaded";
    const QByteArray section = dataSource.toUtf8();
    write(section.constData(), "Description", "Quenmoor test data source", "odbc.ini");
}

class AppFolder {
public:
    AppFolder() : m_dataSource(nextDataSource()) { QDir(m_dir.path()).mkpath(QStringLiteral("Model")); }

    const QString& dataSource() const { return m_dataSource; }

    QString nativePath() const { return m_dir.path(); }
    // The folder as the system writes paths: backslashes, no trailing one.
    QString systemPath() const { return winpath::fromNative(m_dir.path()); }
    QString modelFile(const QString& name) const { return m_dir.filePath(QStringLiteral("Model/") + name); }
    bool tempExists() const { return QFileInfo(modelFile(QStringLiteral("Temp"))).isDir(); }

    // Model/odbc.ini with the folder's data source for database. The same
    // section is added to the test process's own data source file, since
    // unixODBC settles on one user data source file per process (see
    // useProcessOdbcIni).
    void writeOdbcIni(const testsupport::TestDatabase& database) const
    {
        const QByteArray section
            = (QStringLiteral("[") + m_dataSource + QStringLiteral("]\n") + database.odbcIniSection()).toUtf8();
        writeBytes(QStringLiteral("odbc.ini"), section);
        {
            QFile shared(processOdbcIni());
            ASSERT_TRUE(shared.open(QIODevice::WriteOnly | QIODevice::Append));
            shared.write("\n" + section);
        }
        forgetCachedDataSources(m_dataSource);
    }

    // Config.ini holding exactly these bytes.
    void writeConfigBytes(const QByteArray& bytes) const { writeBytes(QStringLiteral("Config.ini"), bytes); }

    // Config.ini reaching database through the data source, enciphered under
    // key. The catalogue stays empty: the data source names the database.
    void writeConfig(const testsupport::TestDatabase& database, const QString& key = configKey()) const
    {
        QString error;
        ASSERT_TRUE(configfile::write(m_dir.path(), {m_dataSource, database.user(), database.password(), QString()},
                                      key, 0600, &error))
            << error.toStdString();
    }

    // The four enciphered lines for database, each without its line end.
    QStringList configLines(const testsupport::TestDatabase& database) const
    {
        QStringList lines;
        for (const QString& v : QStringList{m_dataSource, database.user(), database.password(), QString()})
            lines << VBEncrypt::instance().Encrypt(v, configKey());
        return lines;
    }

private:
    void writeBytes(const QString& name, const QByteArray& bytes) const
    {
        QFile f(modelFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QTemporaryDir m_dir;
    QString m_dataSource;
};



} // namespace apptest

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
