#pragma once
// Fresh, empty databases on both engines for one test each: a SQLite file in
// a temporary folder, or a schema of its own on the PostgreSQL server that
// ./test.sh starts (its ODBC connection string in QUENMOOR_TEST_PG).

#include "data/vbdboper.h"
#include "platform/messagebox.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>

namespace testsupport {

enum class Engine { SQLite, PostgreSQL };

std::string engineName(const ::testing::TestParamInfo<Engine>& info);

class TestDatabase {
public:
    explicit TestDatabase(Engine engine);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    Engine engine() const { return m_engine; }
    // False (with the reason) when the engine cannot be reached here.
    bool available() const { return m_available; }
    QString unavailableReason() const { return m_reason; }

    // An ODBC connection string to this database.
    QString connectionString() const { return m_connectionString; }
    // The lines of an odbc.ini section (without the [name] line) that reach
    // this database; user and password come from the connection instead.
    QString odbcIniSection() const;
    // User and password to pass when connecting through the data source.
    QString user() const;
    QString password() const;

    // Runs a statement on a connection of its own; fails the test on error.
    void exec(const QString& sql);
    // Creates the system's tables, with the sample rows when sample is true.
    void loadSchema(bool sample = false);
    // The SQLite file (empty for PostgreSQL).
    QString sqliteFile() const { return m_sqliteFile; }
    QString schemaName() const { return m_schema; }

private:
    Engine m_engine;
    bool m_available = false;
    QString m_reason;
    QString m_connectionString;
    QString m_sqliteFile;
    QString m_schema;
    QString m_pgBase;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// A test run on each engine: an open VBDbOper on a fresh database, and every
// message box recorded.
class EngineTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<VBDbOper> oper;
    std::unique_ptr<platform::ScopedMessageRecorder> boxes;
};

// The value of an environment variable of the PostgreSQL connection, parsed
// out of QUENMOOR_TEST_PG (Server, Port, Database, Uid, Pwd).
QString pgSetting(const QString& key);

} // namespace testsupport

#define QUENMOOR_ON_BOTH_ENGINES(Suite)                                                     \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                 \
                             ::testing::Values(testsupport::Engine::SQLite,                  \
                                               testsupport::Engine::PostgreSQL),             \
                             testsupport::engineName)
