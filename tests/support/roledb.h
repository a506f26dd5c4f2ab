#pragma once
// A PostgreSQL test schema with the system's tables, the two roles made by
// quenmoor-admin init-db --roles, and a login in each, all dropped again at
// the end. Roles belong to the whole server, so every fixture names its own.

#include "support/dbfixture.h"

#include <QString>

#include <memory>

namespace testsupport {

class RoleDatabase {
public:
    // adminProgram: the quenmoor-admin executable that makes the roles.
    explicit RoleDatabase(QString adminProgram);
    ~RoleDatabase();
    RoleDatabase(const RoleDatabase&) = delete;
    RoleDatabase& operator=(const RoleDatabase&) = delete;

    // False (with the reason) when the server cannot be reached or set up.
    bool available() const { return m_available; }
    QString reason() const { return m_reason; }

    QString ownerConnection() const { return m_database->connectionString(); }
    // Logins that are members of the client's and of the office's role.
    QString clientConnection() const { return m_client; }
    QString officeConnection() const { return m_office; }
    QString clientRole() const { return m_prefix + QStringLiteral("_client"); }
    QString officeRole() const { return m_prefix + QStringLiteral("_office"); }
    // Runs quenmoor-admin init-db --sample --roles with this fixture's names;
    // returns its exit status, stderr in *err.
    int initDb(QString* err = nullptr) const;
    // A statement run by the owner; fails the test on error.
    void ownerExec(const QString& sql) { m_database->exec(sql); }

private:
    QString loginString(const QString& user, const QString& password) const;

    QString m_admin;
    std::unique_ptr<TestDatabase> m_database;
    QString m_prefix;
    QString m_client;
    QString m_office;
    bool m_available = false;
    QString m_reason;
};

} // namespace testsupport
