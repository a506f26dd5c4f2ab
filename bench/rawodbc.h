#pragma once
// The raw ODBC side of the benchmarks: the hand-written calls the data layer
// is measured against, each checked, a failure ending the run loudly.

#include <sql.h>
#include <sqlext.h>

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <string>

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
