#pragma once
// Private to the data access layer: running one statement with bound
// parameters and fetching its whole result.

#include "platform/odbc_p.h"

#include <QList>
#include <QVariant>

#include <algorithm>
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
    void setWidth(size_t w)
    {
        m_width = w;
        // Whole rows per block of about 64 KiB: no block is ever moved, and
        // none is large enough to be mapped and faulted in page by page.
        m_rowsPerBlock = w ? std::max<size_t>(1, 2048 / w) : 1;
    }
    size_t width() const { return m_width; }
    size_t size() const { return m_count; }
    QVariant* row(size_t r) { return m_blocks[r / m_rowsPerBlock].data() + (r % m_rowsPerBlock) * m_width; }
    const QVariant* row(size_t r) const { return m_blocks[r / m_rowsPerBlock].data() + (r % m_rowsPerBlock) * m_width; }
    // Cells are appended a row at a time, left to right.
    void append(QVariant cell)
    {
        if (m_blocks.empty() || m_blocks.back().size() == m_rowsPerBlock * m_width) {
            // The first block grows as rows come (most results are short);
            // the later ones are made whole at once.
            const bool first = m_blocks.empty();
            m_blocks.emplace_back();
            m_blocks.back().reserve(first ? m_width : m_rowsPerBlock * m_width);
        }
        m_blocks.back().push_back(std::move(cell));
        if (++m_inRow == m_width) {
            m_inRow = 0;
            ++m_count;
        }
    }
    void clear()
    {
        m_blocks.clear();
        m_count = 0;
        m_inRow = 0;
    }

private:
    std::vector<std::vector<QVariant>> m_blocks;
    size_t m_width = 0;
    size_t m_rowsPerBlock = 1;
    size_t m_count = 0;
    size_t m_inRow = 0;
};

// What a fetch leaves in the cell of a binary value it was told not to read.
struct UnreadValue {};

// Whether a fetch reads the values of binary columns, or leaves them unread
// for a caller that will only write them (storing a photo need not first
// fetch the one it replaces).
enum class BinaryValues { Read, LeaveUnread };

struct Result {
    std::vector<Column> columns;
    Rows rows;
    SQLLEN rowsAffected = -1;
};

// Binds params to a new statement on dbc, runs sql, fetches every row of the
// first result (if any) and releases the statement. throws Error
// namesDecideTypes: the driver's type names take part in choosing each
// column's ADO type (needed for SQLite). queryTimeout: the driver's time-out
// for the statement in seconds, 0 for none.
Result run(SQLHDBC dbc, const QString& sql, const Params& params, bool fetch, bool namesDecideTypes,
           int queryTimeout = 0, BinaryValues binaryValues = BinaryValues::Read);

// Runs the query sql with params bound and tells whether it returns a row,
// without describing its columns or reading any value. throws Error
bool anyRow(SQLHDBC dbc, const QString& sql, const Params& params, int queryTimeout = 0);

// Fetches every row of a statement already executed (catalog functions).
void fetchAll(SQLHSTMT stmt, Result& out);

} // namespace db::odbc
