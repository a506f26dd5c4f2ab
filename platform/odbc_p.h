#pragma once
// Private to the data access layer: ODBC handles and the one checked path
// through which every ODBC call goes.

#include "platform/db.h"

#include <sql.h>
#include <sqlext.h>

#include <QString>
#include <QStringList>

#include <functional>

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
// A driver's message with the secret (a password) written as **** where it
// stands on its own: no ASCII letter or digit just before or after it.
QString withoutSecret(const QString& text, const QString& secret);

// The one checked path: throws Error unless rc is SQL_SUCCESS or
// SQL_SUCCESS_WITH_INFO (or SQL_NO_DATA when allowed).
void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what,
           const QString& secret = {}, bool noDataOk = false);

inline bool succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The driver's own time-out of a statement, where it keeps one, in seconds
// (0 sets none); the connection's deadline stands behind it.
void setQueryTimeout(SQLHSTMT stmt, int seconds);

// Names of the drivers and data sources the driver manager knows.
QStringList registeredDrivers();
QStringList registeredDataSources();

// The attributes of a data source, in the order odbc.ini gives them.
using Attributes = QList<std::pair<QString, QString>>;
Attributes dataSourceAttributes(const QString& dataSource);

// What the translation of a connection string asks of the driver manager.
struct DriverCatalog {
    std::function<QStringList()> drivers;
    std::function<QStringList()> dataSources;
    std::function<Attributes(const QString& dataSource)> attributes;
};
// The driver manager's own answers.
DriverCatalog driverManagerCatalog();

// How an open reaches its driver.
struct OdbcTarget {
    // The caller's own ODBC string, for SQLDriverConnect (empty when
    // dataSource is used).
    QString odbcString;
    // Otherwise: the attributes of a data source that the open writes for
    // itself into a private odbc.ini, and the user and password that
    // SQLConnect hands to the driver as they are, outside any string.
    Attributes dataSource;
    QString user;
    QString password;
    QString secret;     // the password, to keep it out of messages
    QString sqliteFile; // a SQLite data source's file, which the open must not create
};
// Translates an OLE DB style string (Provider=...) to a data source and its
// login; anything else is the caller's own ODBC string and goes as it stands.
// throws Error naming the missing driver when no ODBC driver can serve the
// provider, and naming the value when one cannot be carried unaltered.
OdbcTarget translateConnectionString(const QString& connectionString,
                                     const DriverCatalog& catalog = driverManagerCatalog());
// The driver the target names (its data source's, or its string's; for a
// string naming a data source of the driver manager's, "DSN=...", without a
// driver of its own, that data source's).
QString driverOf(const OdbcTarget& target);
// The value of an attribute the target sets (its data source's, or its
// string's, as driverOf reads them); empty when it sets none.
QString attributeOf(const OdbcTarget& target, const QString& attribute);
// Whether a driver's name is psqlODBC's.
bool isPostgreSqlDriver(const QString& driver);

// Adds "Key=value;" (attribute) after the string's last attribute, blanks
// after it dropped.
void appendAttribute(QString& connectionString, const QString& attribute);
// Whether the target's own string, or its data source (one of its own, or
// the driver manager's it names), sets the attribute.
bool chooses(const OdbcTarget& target, const QString& attribute);

// SQLite's driver waits for another connection's lock 100 seconds unless
// told otherwise (its Timeout, in milliseconds), and takes no query time-out:
// the target then waits that long, unless it sets a wait of its own. Other
// targets, and 0 (no limit), are left as they are. True when the wait was
// set.
bool limitLockWait(OdbcTarget& target, qint64 milliseconds);
// That wait of SQLite's driver when it is not told one, in milliseconds.
inline constexpr qint64 kSQLiteDriverLockWait = 100000;

// The TCP port the target's server listens on, as far as the target says
// (its Port, or PostgreSQL's default); 0 when it does not say.
int serverPortOf(const OdbcTarget& target);

// A data source written into a private odbc.ini (mode 0600, in a folder of
// its own) that the driver manager uses while this object lives; the file is
// removed and the process's own data sources come back when it goes (an
// ODBCINI that was not set comes back empty).
// Connections are opened on one thread at a time.
class PrivateDataSource {
public:
    explicit PrivateDataSource(const Attributes& attributes); // throws Error
    ~PrivateDataSource();
    PrivateDataSource(const PrivateDataSource&) = delete;
    PrivateDataSource& operator=(const PrivateDataSource&) = delete;
    const QByteArray& name() const { return m_name; }

private:
    QByteArray m_name;
    QString m_folder;
    QByteArray m_savedOdbcIni;
};

} // namespace db::odbc
