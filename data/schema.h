#pragma once
// The system's tables and sample rows, kept in db/ and built into the program.

#include "platform/db.h"

#include <QString>
#include <QStringList>

class VBDbOper;

namespace schema {

// The statements that create the tables on an engine (SQLite, PostgreSQL,
// SQL Server), and with sample the sample rows after them. Every statement
// leaves an existing table or row alone, so running them twice changes nothing.
QStringList statements(db::Engine engine, bool sample);

// A script's statements: each ends with a semicolon at the end of a line;
// lines starting with "--" are comments. Between two "$$" (a function's body)
// neither counts.
QStringList splitStatements(const QString& text);

// Runs those statements on db's open connection. On failure returns false
// with the database's description in *error. A table that is there already
// must have the columns the statements give it; if one lacks any, nothing is
// run and *error names them.
bool create(VBDbOper& db, bool sample, QString* error);

// What the tables that statements create and that are there already lack of
// the columns the statements give them, in words; empty when nothing.
QString missingColumns(db::Connection& connection, const QStringList& statements);

} // namespace schema
