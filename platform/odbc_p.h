#pragma once
// Private to the data access layer: ODBC handles and the one checked path
// through which every ODBC call goes.

#include "platform/db.h"

#include <sql.h>
#include <sqlext.h>

#include <QString>

#include <utility>

namespace db::odbc {

// Owns one ODBC handle. Move-only; releasing never throws.
class Handle {
public:
    Handle() = default;
    Handle(SQLSMALLINT type, SQLHANDLE h) : m_type(type), m_handle(h) {}
    ~Handle() { reset(); }
    Handle(Handle&& o) noexcept : m_type(o.m_type), m_handle(std::exchange(o.m_handle, nullptr)) {}
    Handle& operator=(Handle&& o) noexcept
    {
        if (this != &o) {
            reset();
            m_type = o.m_type;
            m_handle = std::exchange(o.m_handle, nullptr);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    SQLHANDLE get() const { return m_handle; }
    SQLSMALLINT type() const { return m_type; }
    explicit operator bool() const { return m_handle != nullptr; }
    void reset() noexcept;

private:
    SQLSMALLINT m_type = 0;
    SQLHANDLE m_handle = nullptr;
};

// The process-wide environment handle (ODBC 3), made on first use.
SQLHENV environment();

struct Diagnostic {
    QString sqlState;
    int nativeCode = 0;
    QString message;
};

// Every diagnostic record of a handle, in order.
QList<Diagnostic> diagnostics(SQLSMALLINT type, SQLHANDLE handle);

// Builds the layer's error from a failed call's diagnostics. `what` names the
// operation when the driver gives no record. `secret` (a password) is blanked
// out of every message.
Error makeError(SQLSMALLINT type, SQLHANDLE handle, const char* what, const QString& secret = {});

// The one checked path: throws Error unless rc is SQL_SUCCESS or
// SQL_SUCCESS_WITH_INFO (or SQL_NO_DATA when allowed).
void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what,
           const QString& secret = {}, bool noDataOk = false);

inline bool succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// Names of the drivers and data sources the driver manager knows.
QStringList registeredDrivers();
QStringList registeredDataSources();

// Writes a value for an ODBC connection string: as it is when it holds no
// separator, brace or blank; otherwise in braces with '}' doubled, so that no
// value can add or change an attribute.
QString quoteValue(const QString& value);

// Result of translating a connection string for the driver manager.
struct OdbcTarget {
    QString odbcString;  // what SQLDriverConnect gets
    QString secret;      // the password, to keep it out of messages
};
// Translates an OLE DB style string (Provider=...) to ODBC; throws Error
// naming the missing driver when no ODBC driver can serve the provider.
OdbcTarget translateConnectionString(const QString& connectionString);

} // namespace db::odbc
