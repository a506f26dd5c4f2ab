#pragma once
// The raw ODBC side of the benchmarks: the hand-written calls the data layer
// is measured against, each checked, a failure ending the run loudly.

#include <sql.h>
#include <sqlext.h>

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

[[noreturn]] inline void fail(SQLSMALLINT type, SQLHANDLE h, const char* what)
{
    SQLCHAR state[6] = {}, text[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    SQLGetDiagRecA(type, h, 1, state, &native, text, sizeof text, &len);
    throw std::runtime_error(std::string(what) + ": " + reinterpret_cast<char*>(state) + " "
                             + reinterpret_cast<char*>(text));
}

#define RAW(call, type, h)                             \
    do {                                               \
        const SQLRETURN rc_ = (call);                  \
        if (!SQL_SUCCEEDED(rc_) && rc_ != SQL_NO_DATA) \
            fail(type, h, #call);                      \
    } while (0)

class RawConnection {
public:
    explicit RawConnection(const QString& connectionString)
    {
        RAW(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env), SQL_HANDLE_ENV, env);
        RAW(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0), SQL_HANDLE_ENV,
            env);
        RAW(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env);
        QByteArray s = connectionString.toUtf8();
        RAW(SQLDriverConnectA(dbc, nullptr, reinterpret_cast<SQLCHAR*>(s.data()), SQLSMALLINT(s.size()), nullptr, 0,
                              nullptr, SQL_DRIVER_NOPROMPT),
            SQL_HANDLE_DBC, dbc);
    }
    ~RawConnection()
    {
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
};

// Raw ODBC as it reads a result best: each column bound once to an array of
// 32 text buffers, rows fetched a block of 32 at a time. Hands every cell, row
// by row and left to right, to cell(column, bytes, length), the length
// SQL_NULL_DATA for null.
template <typename Cell>
void readInBlocks(SQLHSTMT st, Cell&& cell)
{
    constexpr SQLULEN kBlockRows = 32;
    SQLSMALLINT cols = 0;
    RAW(SQLNumResultCols(st, &cols), SQL_HANDLE_STMT, st);
    struct Bound {
        SQLLEN width = 0;
        std::vector<char> bytes;
        std::vector<SQLLEN> lengths;
    };
    std::vector<Bound> bound(static_cast<size_t>(cols));
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(cols); ++c) {
        SQLCHAR name[256];
        SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        RAW(SQLDescribeColA(st, c, name, sizeof name, &nameLen, &type, &size, &digits, &nullable), SQL_HANDLE_STMT, st);
        Bound& b = bound[c - 1];
        // Room for every character in UTF-8 and the terminating zero; a
        // number's text is at most 40 characters.
        b.width = SQLLEN(std::max<SQLULEN>(size, 40) * 4 + 1);
        b.bytes.resize(size_t(b.width) * kBlockRows);
        b.lengths.resize(kBlockRows);
        RAW(SQLBindCol(st, c, SQL_C_CHAR, b.bytes.data(), b.width, b.lengths.data()), SQL_HANDLE_STMT, st);
    }
    SQLULEN fetched = 0;
    RAW(SQLSetStmtAttr(st, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0),
        SQL_HANDLE_STMT, st);
    RAW(SQLSetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kBlockRows), 0), SQL_HANDLE_STMT, st);
    RAW(SQLSetStmtAttr(st, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0), SQL_HANDLE_STMT, st);
    for (;;) {
        const SQLRETURN rc = SQLFetch(st);
        if (rc == SQL_NO_DATA)
            break;
        RAW(rc, SQL_HANDLE_STMT, st);
        for (SQLULEN r = 0; r < fetched; ++r) {
            for (size_t c = 0; c < bound.size(); ++c) {
                const Bound& b = bound[c];
                cell(int(c), b.bytes.data() + r * size_t(b.width), b.lengths[r]);
            }
        }
    }
}
