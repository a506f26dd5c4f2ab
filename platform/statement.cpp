#include "platform/statement_p.h"

#include "platform/values_p.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <memory>

namespace db::odbc {

namespace {

// Storage of one parameter that must outlive the statement's execution: its
// buffer and its indicator. One vector of them, made at its full size before
// any is bound, holds every parameter of a statement.
struct Bound {
    QByteArray buffer;
    SQL_TIMESTAMP_STRUCT stamp{};
    qint64 integer = 0;
    double floating = 0;
    unsigned char bit = 0;
    SQLLEN indicator = 0;
};

Error conversionError(const QString& text, const char* kind)
{
    return Error(Error::Kind::Conversion,
                 QStringLiteral("The value \"%1\" cannot be converted to %2.").arg(text, QLatin1String(kind)));
}

// SQL Server converts these texts to a flag: true, false, a number (non-zero
// is true) and the empty text (false), ignoring surrounding blanks and case.
bool flagFromText(const QString& text, bool* ok)
{
    const QString t = text.trimmed().toLower();
    *ok = true;
    if (t.isEmpty() || t == QLatin1String("false"))
        return false;
    if (t == QLatin1String("true"))
        return true;
    const double d = t.toDouble(ok);
    return *ok && d != 0.0;
}

// The SQL type a null is sent as, from the column it is meant for.
SQLSMALLINT sqlTypeForNull(const Param& p)
{
    switch (p.kind) {
    case Param::Kind::Number: return SQL_DOUBLE;
    case Param::Kind::Date: return SQL_TYPE_TIMESTAMP;
    case Param::Kind::Binary: return SQL_LONGVARBINARY;
    case Param::Kind::Text: break;
    }
    switch (p.columnType) {
    case ado::Boolean: return SQL_BIT;
    case ado::TinyInt: case ado::SmallInt: case ado::Integer: case ado::BigInt:
    case ado::UnsignedTinyInt: case ado::UnsignedSmallInt: case ado::UnsignedInt: case ado::UnsignedBigInt:
        return SQL_INTEGER;
    case ado::Single: case ado::Double: case ado::Currency: case ado::Decimal: case ado::Numeric:
        return SQL_DOUBLE;
    case ado::Date: case ado::DBDate: case ado::DBTime: case ado::DBTimeStamp:
        return SQL_TYPE_TIMESTAMP;
    case ado::Binary: case ado::VarBinary: case ado::LongVarBinary:
        return SQL_LONGVARBINARY;
    default:
        return SQL_VARCHAR;
    }
}

SQLSMALLINT cTypeFor(SQLSMALLINT sqlType)
{
    switch (sqlType) {
    case SQL_BIT: return SQL_C_BIT;
    case SQL_INTEGER: return SQL_C_SBIGINT;
    case SQL_DOUBLE: return SQL_C_DOUBLE;
    case SQL_TYPE_TIMESTAMP: return SQL_C_TYPE_TIMESTAMP;
    case SQL_LONGVARBINARY: return SQL_C_BINARY;
    default: return SQL_C_CHAR;
    }
}

// Binds one parameter; returns the SQL type it was bound as.
SQLSMALLINT bindOne(SQLHSTMT stmt, SQLUSMALLINT n, const Param& p, Bound& b)
{
    SQLLEN& ind = b.indicator;
    SQLSMALLINT bound = 0;
    auto bind = [&](SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits,
                    SQLPOINTER data, SQLLEN bufLen) {
        bound = sqlType;
        check(SQLBindParameter(stmt, n, SQL_PARAM_INPUT, cType, sqlType, size, digits, data, bufLen, &ind),
              SQL_HANDLE_STMT, stmt, "Binding a parameter");
    };

    if (p.isNull) {
        const SQLSMALLINT sqlType = sqlTypeForNull(p);
        ind = SQL_NULL_DATA;
        bind(cTypeFor(sqlType), sqlType, sqlType == SQL_TYPE_TIMESTAMP ? 19 : 1, 0, nullptr, 0);
        return bound;
    }

    switch (p.kind) {
    case Param::Kind::Text: {
        // Both drivers would end the text at the character U+0000 without
        // a word, and a look-up would then match the shortened text.
        if (p.text.contains(QChar(0)))
            throw Error(Error::Kind::Conversion,
                        QStringLiteral("A text value holds the character U+0000, which the database cannot store; the statement was not run."));
        if (p.columnType == ado::Boolean) {
            bool ok = false;
            const bool flag = flagFromText(p.text, &ok);
            if (!ok)
                throw conversionError(p.text, "a flag");
            unsigned char& bit = b.bit;
            bit = flag ? 1 : 0;
            bind(SQL_C_BIT, SQL_BIT, 1, 0, &bit, 1);
            return bound;
        }
        QByteArray& buf = b.buffer;
        buf = p.text.toUtf8();
        ind = SQLLEN(buf.size());
        const SQLSMALLINT sqlType = buf.size() > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
        bind(SQL_C_CHAR, sqlType, SQLULEN(qMax<qsizetype>(buf.size(), 1)), 0, buf.data(), SQLLEN(buf.size()));
        return bound;
    }
    case Param::Kind::Number: {
        BoundNumber number;
        const bool floating = p.columnType == ado::Single || p.columnType == ado::Double;
        if (!parseNumber(p.text, floating, &number))
            throw conversionError(p.text, "a number");
        switch (number.form) {
        case BoundNumber::Form::Integer: {
            qint64& v = b.integer;
            v = number.integer;
            bind(SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &v, 0);
            return bound;
        }
        case BoundNumber::Form::Floating: {
            double& d = b.floating;
            d = number.floating;
            bind(SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &d, 0);
            return bound;
        }
        case BoundNumber::Form::Decimal: {
            // The digits as written, as a decimal of their own precision and
            // scale: every driver hands them over unchanged.
            QByteArray& buf = b.buffer;
            buf = number.decimal;
            ind = SQLLEN(buf.size());
            bind(SQL_C_CHAR, SQL_NUMERIC, SQLULEN(std::max(1, number.precision)), SQLSMALLINT(number.scale),
                 buf.data(), SQLLEN(buf.size()));
            return bound;
        }
        }
        return bound;
    }
    case Param::Kind::Date: {
        BoundDate date;
        if (!parseDate(p.text, &date))
            throw conversionError(p.text, "a date");
        if (date.timeOfDay) {
            // A time of day alone is written out in one form, so that SQLite,
            // which keeps it as text, always compares the same text.
            QByteArray& buf = b.buffer;
            buf = timeOfDayText(date);
            ind = SQLLEN(buf.size());
            const int digits = buf.size() > 8 ? int(buf.size()) - 9 : 0;
            bind(SQL_C_CHAR, SQL_TYPE_TIME, SQLULEN(buf.size()), SQLSMALLINT(digits), buf.data(), SQLLEN(buf.size()));
            return bound;
        }
        SQL_TIMESTAMP_STRUCT& ts = b.stamp;
        ts = date.stamp;
        // The fraction of a second reaches the driver only with its digits
        // declared.
        const int digits = date.fractionDigits;
        bind(SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, digits ? SQLULEN(20 + digits) : 19, SQLSMALLINT(digits), &ts,
             sizeof ts);
        return bound;
    }
    case Param::Kind::Binary: {
        // Bound where it lies: the driver only reads it, and a photo shared
        // with the recordset's row must not be copied whole.
        QByteArray& buf = b.buffer;
        buf = p.bytes;
        ind = SQLLEN(buf.size());
        bind(SQL_C_BINARY, SQL_LONGVARBINARY, SQLULEN(qMax<qsizetype>(buf.size(), 1)), 0,
             const_cast<char*>(buf.constData()), SQLLEN(buf.size()));
        return bound;
    }
    }
    return bound;
}

QString describeString(SQLHSTMT stmt, SQLUSMALLINT col, SQLUSMALLINT field)
{
    SQLCHAR buf[512] = {};
    SQLSMALLINT len = 0;
    if (!succeeded(SQLColAttributeA(stmt, col, field, buf, sizeof buf, &len, nullptr)))
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(buf));
}

// Reads one cell whole, in pieces as the driver hands them over, into
// `all`; false for null. Most cells fit the first, small piece, which is
// then left in `small` with its length in *smallLength and `all` untouched.
// The driver manager clears a conversion buffer of the piece's size on every
// call, so the first piece is kept small and only long values get large ones.
bool readPieces(SQLHSTMT stmt, SQLUSMALLINT col, bool binary, char (&small)[256], SQLLEN* smallLength,
                QByteArray& all)
{
    const SQLSMALLINT cType = binary ? SQL_C_BINARY : SQL_C_CHAR;
    const SQLLEN terminator = binary ? 0 : 1;
    std::vector<char> large;
    char* buf = small;
    SQLLEN size = sizeof small;
    *smallLength = -1;
    for (;;) {
        SQLLEN ind = 0;
        SQLRETURN rc = SQLGetData(stmt, col, cType, buf, size, &ind);
        if (rc == SQL_NO_DATA)
            break;
        check(rc, SQL_HANDLE_STMT, stmt, "Reading a field");
        if (ind == SQL_NULL_DATA)
            return false;
        const bool truncated = rc == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || ind > size - terminator);
        if (truncated && binary && all.isEmpty() && ind != SQL_NO_TOTAL) {
            // A long binary value of known length is read into one buffer of
            // that size in one more call: a driver handing it over piece by
            // piece keeps a copy of the whole value of its own meanwhile.
            all.resize(qsizetype(ind));
            std::memcpy(all.data(), buf, size_t(size));
            const SQLLEN rest = ind - size;
            SQLLEN got = 0;
            rc = SQLGetData(stmt, col, cType, all.data() + size, rest, &got);
            if (rc == SQL_NO_DATA) {
                all.resize(qsizetype(size));
                break;
            }
            check(rc, SQL_HANDLE_STMT, stmt, "Reading a field");
            if (rc == SQL_SUCCESS) {
                all.resize(qsizetype(size + std::min(got, rest)));
                break;
            }
            // Longer than announced: the rest comes piece by piece.
            large.resize(65536);
            buf = large.data();
            size = SQLLEN(large.size());
            continue;
        }
        if (truncated) {
            all.append(buf, qsizetype(size - terminator));
            if (buf == small) {
                large.resize(65536);
                buf = large.data();
                size = SQLLEN(large.size());
            }
            continue;
        }
        if (all.isEmpty() && buf == small) {
            *smallLength = ind;
            return true;
        }
        all.append(buf, qsizetype(ind));
        break;
    }
    return true;
}

// Reads a text cell onto the end of rows.
void readTextCell(SQLHSTMT stmt, SQLUSMALLINT col, Rows& rows)
{
    char small[256];
    SQLLEN smallLength = -1;
    QByteArray all;
    if (!readPieces(stmt, col, false, small, &smallLength, all))
        rows.appendNull();
    else if (smallLength >= 0)
        rows.appendText(small, size_t(smallLength));
    else
        rows.appendText(all.constData(), size_t(all.size()));
}

} // namespace

// The one place a binary value is read from the driver: a null QVariant for
// null, the value's bytes as QByteArray otherwise.
QVariant readBinaryCell(SQLHSTMT stmt, SQLUSMALLINT col)
{
    char small[256];
    SQLLEN smallLength = -1;
    QByteArray all;
    if (!readPieces(stmt, col, true, small, &smallLength, all))
        return {};
    if (smallLength >= 0)
        return QByteArray(small, qsizetype(smallLength));
    return all;
}

namespace {

// The driver's type names are asked for only where the SQL type alone can
// mislead (SQLite's loose declared types); elsewhere the call costs time for
// every column of every result and tells nothing more.
void describe(SQLHSTMT stmt, SQLSMALLINT count, std::vector<Column>& columns, bool namesDecideTypes = true)
{
    columns.resize(size_t(count));
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
        Column& c = columns[i - 1];
        SQLCHAR name[512] = {};
        SQLSMALLINT nameLen = 0, nullable = 0;
        check(SQLDescribeColA(stmt, i, name, sizeof name, &nameLen, &c.sqlType, &c.size, &c.decimals, &nullable),
              SQL_HANDLE_STMT, stmt, "Describing a column");
        c.name = QString::fromUtf8(reinterpret_cast<const char*>(name));
        if (namesDecideTypes)
            c.typeName = describeString(stmt, i, SQL_DESC_TYPE_NAME);
        c.adoType = adoTypeFromSql(c.sqlType, c.typeName);
        c.ownText = ownTextOf(c.adoType);
        c.binary = c.adoType == ado::Binary || c.adoType == ado::VarBinary || c.adoType == ado::LongVarBinary;
    }
}

void fetchCells(SQLHSTMT stmt, Result& out, BinaryValues binaryValues = BinaryValues::Read)
{
    const SQLUSMALLINT count = SQLUSMALLINT(out.columns.size());
    const bool skipBinary = binaryValues == BinaryValues::LeaveUnread;
    for (;;) {
        SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA)
            break;
        check(rc, SQL_HANDLE_STMT, stmt, "Fetching a row");
        for (SQLUSMALLINT i = 1; i <= count; ++i) {
            if (!out.columns[i - 1].binary)
                readTextCell(stmt, i, out.rows);
            else if (skipBinary)
                out.rows.appendUnread();
            else
                out.rows.appendValue(readBinaryCell(stmt, i));
        }
    }
}

// The narrowest bound slot of a column: room for any number's text.
constexpr SQLLEN kNarrowestSlot = 64;

// The bytes a column's text needs at most, from its declared size (UTF-8
// takes up to four bytes a character), or 0 when it may be long.
SQLLEN blockWidth(const Column& c)
{
    if (c.binary || c.size == 0 || c.size > 4000)
        return 0;
    switch (c.sqlType) {
    case SQL_LONGVARCHAR: case SQL_WLONGVARCHAR: case SQL_LONGVARBINARY:
        return 0;
    default:
        return std::max<SQLLEN>(kNarrowestSlot, SQLLEN(c.size) * 4 + 1);
    }
}

enum class Blocks { Done, NotPossible, DidNotFit };

// Fetches many rows a call into bound buffers when every column is short.
// Nothing is stored when the result cannot be fetched this way; a value longer
// than its column's declared size (SQLite does not enforce sizes) stops it
// with DidNotFit, and the caller runs the statement again cell by cell.
Blocks fetchBlocks(SQLHSTMT stmt, Result& out, SQLLEN knownRows)
{
    const size_t count = out.columns.size();
    std::vector<SQLLEN> widths(count);
    SQLLEN rowWidth = 0;
    for (size_t i = 0; i < count; ++i) {
        widths[i] = blockWidth(out.columns[i]);
        if (widths[i] == 0)
            return Blocks::NotPossible;
        rowWidth += widths[i];
    }
    // As many rows a call as the result has, up to 32, within 2 MiB of buffers.
    SQLULEN rowsPerFetch = knownRows > 0 ? SQLULEN(std::min<SQLLEN>(knownRows, 32)) : 32;
    rowsPerFetch = std::max<SQLULEN>(1, std::min<SQLULEN>(rowsPerFetch, SQLULEN((2 << 20) / rowWidth)));
    SQLULEN fetched = 0;
    std::vector<SQLUSMALLINT> status(rowsPerFetch);
    if (!succeeded(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0))
        || !succeeded(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rowsPerFetch), 0))
        || !succeeded(SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0))
        || !succeeded(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0))) {
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
        return Blocks::NotPossible;
    }
    // One buffer for every column of a block, the columns side by side.
    std::vector<size_t> starts(count);
    size_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        starts[i] = total;
        total += size_t(widths[i]) * rowsPerFetch;
    }
    const auto buffer = std::make_unique_for_overwrite<char[]>(total);
    std::vector<SQLLEN> indicators(count * rowsPerFetch);
    // Each row's cells as the rows take them; every cell's slot is readable
    // for at least Rows::kReadableBytes (see blockWidth).
    static_assert(Rows::kReadableBytes <= size_t(kNarrowestSlot));
    std::vector<Rows::RowCell> row(count);
    Blocks result = Blocks::Done;
    try {
        for (size_t i = 0; i < count; ++i)
            check(SQLBindCol(stmt, SQLUSMALLINT(i + 1), SQL_C_CHAR, buffer.get() + starts[i], widths[i],
                             indicators.data() + i * rowsPerFetch),
                  SQL_HANDLE_STMT, stmt, "Binding a column");
        for (;;) {
            SQLRETURN rc = SQLFetch(stmt);
            if (rc == SQL_NO_DATA)
                break;
            check(rc, SQL_HANDLE_STMT, stmt, "Fetching rows");
            for (SQLULEN r = 0; r < fetched && result == Blocks::Done; ++r) {
                if (status[r] != SQL_ROW_SUCCESS && status[r] != SQL_ROW_SUCCESS_WITH_INFO)
                    continue;
                size_t need = 0;
                for (size_t i = 0; i < count; ++i) {
                    const SQLLEN ind = indicators[i * rowsPerFetch + r];
                    if (ind == SQL_NULL_DATA) {
                        row[i] = {nullptr, -1};
                    } else if (ind < 0 || ind >= widths[i]) {
                        result = Blocks::DidNotFit;
                        break;
                    } else {
                        row[i] = {buffer.get() + starts[i] + size_t(widths[i]) * r, qsizetype(ind)};
                        need += size_t(ind);
                    }
                }
                if (result == Blocks::Done)
                    out.rows.appendRow(row.data(), need);
            }
            if (result != Blocks::Done)
                break;
        }
    } catch (...) {
        // The statement may be kept: it must not point at these buffers.
        SQLFreeStmt(stmt, SQL_UNBIND);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
        throw;
    }
    SQLFreeStmt(stmt, SQL_UNBIND);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
    if (result == Blocks::DidNotFit)
        out.rows.clear();
    return result;
}

// Results of at most this many rows (when the driver tells the count) are
// read cell by cell: setting up a block fetch costs more than it saves.
constexpr SQLLEN kSmallResult = 4;

} // namespace

void fetchAll(SQLHSTMT stmt, Result& out)
{
    SQLSMALLINT count = 0;
    check(SQLNumResultCols(stmt, &count), SQL_HANDLE_STMT, stmt, "Reading the result's columns");
    if (count <= 0)
        return;
    describe(stmt, count, out.columns);
    out.rows.setWidth(size_t(count));
    fetchCells(stmt, out);
}

Prepared* StatementCache::find(const QString& sql, quint64 generation)
{
    if (generation != m_generation) {
        clear();
        m_generation = generation;
        return nullptr;
    }
    const auto it = m_index.constFind(sql);
    if (it == m_index.cend())
        return nullptr;
    m_entries.splice(m_entries.begin(), m_entries, *it);
    return &m_entries.front().prepared;
}

void StatementCache::keep(const QString& sql, Prepared p)
{
    drop(sql);
    m_entries.push_front(Entry{sql, std::move(p)});
    m_index.insert(sql, m_entries.begin());
    while (m_entries.size() > m_capacity) {
        m_index.remove(m_entries.back().sql);
        m_entries.pop_back();
    }
}

void StatementCache::drop(const QString& sql) noexcept
{
    const auto it = m_index.find(sql);
    if (it == m_index.end())
        return;
    m_entries.erase(*it);
    m_index.erase(it);
}

void StatementCache::clear() noexcept
{
    m_index.clear();
    m_entries.clear();
}

Result run(SQLHDBC dbc, const QString& sql, const Params& params, Reading reading, bool namesDecideTypes, int queryTimeout,
           BinaryValues binaryValues, StatementCache* cache, quint64 generation, bool prepares)
{
    prepares = prepares && cache;
    Prepared* kept = cache ? cache->find(sql, generation) : nullptr;
    Prepared fresh;
    Prepared* st = kept ? kept : &fresh;
    auto newHandle = [&] {
        SQLHSTMT h = SQL_NULL_HSTMT;
        check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h), SQL_HANDLE_DBC, dbc, "Preparing a statement");
        fresh.stmt = Handle(SQL_HANDLE_STMT, h);
        // The connection's deadline stands behind the driver's time-out.
        setQueryTimeout(h, queryTimeout);
    };
    if (!kept)
        newHandle();
    SQLHSTMT raw = st->stmt.get();
    QByteArray text = kept ? kept->text : QByteArray();
    // The statement's UTF-8, made at most once (a kept one has it already).
    auto utf8 = [&]() -> QByteArray& {
        if (text.isEmpty())
            text = sql.toUtf8();
        return text;
    };
    auto prepare = [&] {
        QByteArray& t = utf8();
        check(SQLPrepareA(raw, reinterpret_cast<SQLCHAR*>(t.data()), SQLINTEGER(t.size())), SQL_HANDLE_STMT, raw,
              "Preparing a statement");
    };
    Result out;
    bool halfRead = false; // the result has rows left unread
    try {
        std::vector<Bound> bound(size_t(params.size()));
        // The SQL types bound: only a prepared statement keeps them.
        std::vector<SQLSMALLINT> types(prepares ? size_t(params.size()) : 0);
        for (qsizetype i = 0; i < params.size(); ++i) {
            const SQLSMALLINT type = bindOne(raw, SQLUSMALLINT(i + 1), params[i], bound[size_t(i)]);
            if (prepares)
                types[size_t(i)] = type;
        }
        // Gives the kept statement up, if there is one, for a new statement
        // with the parameters bound to it.
        auto startAfresh = [&] {
            if (kept) {
                cache->drop(sql);
                kept = nullptr;
                st = &fresh;
            }
            newHandle();
            raw = st->stmt.get();
            bound.assign(size_t(params.size()), Bound());
            st->paramTypes.assign(size_t(params.size()), 0);
            for (qsizetype i = 0; i < params.size(); ++i)
                st->paramTypes[size_t(i)] = bindOne(raw, SQLUSMALLINT(i + 1), params[i], bound[size_t(i)]);
        };
        if (kept && prepares && kept->paramTypes != types) {
            // Parameters of other types than it was prepared with: a new
            // statement is prepared for them, as a driver may have fixed the
            // types at the prepare.
            startAfresh();
        }
        if (prepares && !kept) {
            prepare();
            st->paramTypes = std::move(types);
        }
        auto execute = [&] {
            SQLRETURN rc;
            if (prepares) {
                rc = SQLExecute(raw);
            } else {
                QByteArray& t = utf8();
                rc = SQLExecDirectA(raw, reinterpret_cast<SQLCHAR*>(t.data()), SQLINTEGER(t.size()));
            }
            check(rc, SQL_HANDLE_STMT, raw, "Running a statement", {}, true);
            return rc;
        };
        const SQLRETURN rc = execute();

        if (rc != SQL_NO_DATA && reading == Reading::WhetherAny) {
            // No column is bound: a fetch only moves onto the next row.
            auto nextRow = [raw] {
                const SQLRETURN f = SQLFetch(raw);
                if (f != SQL_NO_DATA)
                    check(f, SQL_HANDLE_STMT, raw, "Reading a row", {}, true);
                return f != SQL_NO_DATA;
            };
            out.anyRow = nextRow();
            // A kept statement is not kept half-read: SQLite's driver, reading
            // row by row (StepAPI), was seen to go on where a closed half-read
            // prepared statement had stopped (see the result read again
            // below). One more fetch tells whether anything is left.
            if (out.anyRow && cache)
                halfRead = nextRow();
        } else if (rc != SQL_NO_DATA) {
            SQLLEN affected = -1;
            if (succeeded(SQLRowCount(raw, &affected)))
                out.rowsAffected = affected;
            SQLSMALLINT count = 0;
            if (reading == Reading::Rows && succeeded(SQLNumResultCols(raw, &count)) && count > 0) {
                if (!st->described || st->columns.size() != size_t(count)) {
                    describe(raw, count, st->columns, namesDecideTypes);
                    st->described = true;
                }
                out.columns = st->columns;
                out.rows.setWidth(size_t(count));
                // Drivers that know the row count of a query tell it (SQLite's
                // says 0); the buffers are sized by it, and a small result
                // needs none. Without it, a kept statement's last result
                // tells what to expect.
                const SQLLEN expected = out.rowsAffected > 0 ? out.rowsAffected : kept ? st->lastRows : -1;
                const Blocks blocks = expected >= 0 && expected <= kSmallResult
                    ? Blocks::NotPossible
                    : fetchBlocks(raw, out, out.rowsAffected);
                if (blocks == Blocks::DidNotFit) {
                    // Only a query comes here: reading it again changes nothing.
                    // It runs on a new statement: closed half-read, a prepared
                    // statement of SQLite's driver reading row by row
                    // (StepAPI) would go on where it stopped.
                    SQLFreeStmt(raw, SQL_CLOSE);
                    startAfresh();
                    if (prepares)
                        prepare();
                    execute();
                }
                if (blocks != Blocks::Done)
                    fetchCells(raw, out, binaryValues);
                st->lastRows = SQLLEN(out.rows.size());
            }
        } else {
            out.rowsAffected = 0;
        }
        // Any further results are released with the cursor; the parameters'
        // buffers end here.
        SQLFreeStmt(raw, SQL_CLOSE);
        if (cache)
            SQLFreeStmt(raw, SQL_RESET_PARAMS);
    } catch (...) {
        // A statement that failed is not used again.
        if (kept)
            cache->drop(sql);
        throw;
    }
    if (halfRead) {
        if (kept)
            cache->drop(sql);
        return out;
    }
    if (cache && !kept) {
        fresh.text = std::move(text);
        cache->keep(sql, std::move(fresh));
    }
    return out;
}

} // namespace db::odbc
