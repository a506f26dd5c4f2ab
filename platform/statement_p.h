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
    SQLSMALLINT sqlType = 0;
    QString typeName;
    SQLULEN size = 0;
    SQLSMALLINT decimals = 0;
    int adoType = 0;
    bool binary = false;
};

// Fetched rows, their cells side by side in one block. A cell is a null
// QVariant for null, QByteArray for binary columns, and QString (as the
// driver gave it) for everything else.
class Rows {
public:
    void setWidth(size_t w) { m_width = w; }
    size_t width() const { return m_width; }
    size_t size() const { return m_width ? m_cells.size() / m_width : 0; }
    QVariant* row(size_t r) { return m_cells.data() + r * m_width; }
    const QVariant* row(size_t r) const { return m_cells.data() + r * m_width; }
    void append(QVariant cell) { m_cells.push_back(std::move(cell)); }
    void clear() { m_cells.clear(); }

private:
    std::vector<QVariant> m_cells;
    size_t m_width = 0;
};

struct Result {
    std::vector<Column> columns;
    Rows rows;
    SQLLEN rowsAffected = -1;
};

// Binds params to a new statement on dbc, runs sql, fetches every row of the
// first result (if any) and releases the statement. throws Error
// namesDecideTypes: the driver's type names take part in choosing each
// column's ADO type (needed for SQLite).
Result run(SQLHDBC dbc, const QString& sql, const Params& params, bool fetch, bool namesDecideTypes);

// Fetches every row of a statement already executed (catalog functions).
void fetchAll(SQLHSTMT stmt, Result& out);

} // namespace db::odbc
