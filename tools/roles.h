#pragma once
// init-db --roles: the office's and the client's database roles.

#include <QString>
#include <QStringList>

namespace tools {

// The default names of the two roles.
inline const QString kOfficeRole = QStringLiteral("quenmoor_office");
inline const QString kClientRole = QStringLiteral("quenmoor_client");

// Creates (or brings up to date) the two roles and their privileges on the
// tables reached through connectionString, from the engine's roles script.
// args may name other roles with --office-role NAME and --client-role NAME
// (lower-case letters, digits and '_', not starting with a digit). Returns the
// exit status; messages go to stderr. On success *office and *client hold the
// names used.
int createRoles(const QString& connectionString, const QStringList& args, QString* office, QString* client);

// The statements of a roles script, with the two default role names replaced
// by office and client. Statements end with a semicolon at the end of a line
// outside $$ quoting; lines that start with "--" are left out.
QStringList roleStatements(const QString& script, const QString& office, const QString& client);

} // namespace tools
