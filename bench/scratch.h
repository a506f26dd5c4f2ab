#pragma once
// Scratch space of one benchmark run: a folder for its SQLite files and
// pictures, and a schema of its own on the PostgreSQL server.

#include "platform/db.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QString>
#include <QTemporaryDir>

// The run's folder, removed when the program ends.
inline QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A schema of its own on the PostgreSQL server that QUENMOOR_TEST_PG names:
// the system's tables made there are fresh, and the schema goes, with
// everything in it, when the object is destroyed.
class ScratchSchema {
public:
    // Without QUENMOOR_TEST_PG nothing is made and odbc() is empty. throws db::Error
    ScratchSchema() : m_base(qEnvironmentVariable("QUENMOOR_TEST_PG"))
    {
        if (m_base.isEmpty())
            return;
        m_name = QStringLiteral("bench_%1_%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(QRandomGenerator::global()->bounded(1000000));
        run(QStringLiteral("CREATE SCHEMA %1").arg(m_name));
    }
    ~ScratchSchema()
    {
        if (m_name.isEmpty())
            return;
        try {
            run(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_name));
        } catch (const db::Error&) {
            // The server's data folder goes with the server.
        }
    }
    ScratchSchema(const ScratchSchema&) = delete;
    ScratchSchema& operator=(const ScratchSchema&) = delete;

    // The connection string whose tables live in the schema; empty without a server.
    QString odbc() const
    {
        return m_name.isEmpty() ? QString()
                                : m_base + QStringLiteral(";ConnSettings={SET search_path TO %1}").arg(m_name);
    }

private:
    void run(const QString& sql) const
    {
        db::Connection c;
        c.setConnectionString(m_base);
        c.open();
        c.execute(sql);
    }

    QString m_base;
    QString m_name;
};
