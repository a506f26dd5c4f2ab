#pragma once
// Private to the data access layer: running one statement with bound
// parameters and fetching its whole result.

#include "platform/odbc_p.h"

#include <QList>
#include <QVariant>

#include <vector>

namespace db::odbc {

struct Column {
    QString name;
    QString baseTable;
    SQLSMALLINT sqlType = 0;
    QString typeName;
    SQLULEN size = 0;
    SQLSMALLINT decimals = 0;
    int adoType = 0;
    bool binary = false;
};

// One fetched cell: a null QVariant for null, QByteArray for binary
// columns, QString (as the driver gave it) for everything else.
using Row = std::vector<QVariant>;

struct Result {
    std::vector<Column> columns;
    std::vector<Row> rows;
    SQLLEN rowsAffected = -1;
};

// Binds params to a new statement on dbc, runs sql, fetches every row of the
// first result (if any) and releases the statement. throws Error
Result run(SQLHDBC dbc, const QString& sql, const Params& params, bool fetch);

// Fetches every row of a statement already executed (catalog functions).
void fetchAll(SQLHSTMT stmt, Result& out);

} // namespace db::odbc
