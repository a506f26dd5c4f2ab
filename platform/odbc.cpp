#include "platform/odbc_p.h"

#include <odbcinst.h>

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <mutex>
#include <vector>

namespace db::odbc {

void Handle::reset() noexcept
{
    if (m_handle) {
        if (m_type == SQL_HANDLE_DBC)
            SQLDisconnect(m_handle); // harmless when not connected
        SQLFreeHandle(m_type, m_handle);
        m_handle = nullptr;
    }
}

SQLHENV environment()
{
    // Lives until process end: connections and statements may be released
    // from static destructors after main has returned.
    static SQLHENV env = [] {
        SQLHENV h = SQL_NULL_HENV;
        if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
            return SQLHENV(SQL_NULL_HENV);
        SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return h;
    }();
    if (env == SQL_NULL_HENV)
        throw Error(Error::Kind::Usage, QStringLiteral("The ODBC driver manager could not be initialised."));
    return env;
}

QList<Diagnostic> diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    QList<Diagnostic> out;
    if (!handle)
        return out;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        SQLCHAR small[1024];
        SQLRETURN rc = SQLGetDiagRecA(type, handle, i, state, &native, small, sizeof small, &len);
        if (rc == SQL_NO_DATA || !succeeded(rc))
            break;
        QByteArray message;
        if (len >= SQLSMALLINT(sizeof small)) {
            QByteArray big(len + 1, '\0');
            SQLSMALLINT len2 = 0;
            SQLGetDiagRecA(type, handle, i, state, &native,
                           reinterpret_cast<SQLCHAR*>(big.data()), SQLSMALLINT(big.size()), &len2);
            message = big.left(len2);
        } else {
            message = QByteArray(reinterpret_cast<const char*>(small), len);
        }
        out.append({QString::fromLatin1(reinterpret_cast<const char*>(state), 5), int(native),
                     QString::fromUtf8(message).trimmed()});
    }
    return out;
}

namespace {

// SQLSTATEs meaning the server ended the session before it took our
// statement (PostgreSQL's administrator shutdown, crash, a session idle for
// longer than the server's idle_session_timeout, or a connection the driver
// already knows is not open).
bool isNotSent(const QString& state)
{
    return state == QLatin1String("57P01") || state == QLatin1String("57P02")
        || state == QLatin1String("57P03") || state == QLatin1String("57P05")
        || state == QLatin1String("08003");
}

// The server also ends a session that sat idle in an open transaction for
// longer than its idle_in_transaction_session_timeout (25P03); the
// transaction's work is gone with it.
bool isLinkFailure(const QString& state)
{
    return state.startsWith(QLatin1String("08")) || state == QLatin1String("25P03") || isNotSent(state);
}

} // namespace

QString withoutSecret(const QString& text, const QString& secret)
{
    if (secret.isEmpty())
        return text;
    // Only where the secret stands on its own (no ASCII letter or digit
    // beside it), never inside a word: blanked there, a short password would
    // show which letters it is made of.
    const auto apart = [](QChar c) {
        const char16_t u = c.unicode();
        return !((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'));
    };
    QString out;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(secret); at >= 0; at = text.indexOf(secret, at + 1)) {
        const qsizetype end = at + secret.size();
        if (at < from || (at > 0 && !apart(text.at(at - 1))) || (end < text.size() && !apart(text.at(end))))
            continue;
        out += QStringView(text).mid(from, at - from);
        out += QLatin1String("****");
        from = end;
    }
    out += QStringView(text).mid(from);
    return out;
}

Error makeError(SQLSMALLINT type, SQLHANDLE handle, const char* what, const QString& secret)
{
    const QList<Diagnostic> records = diagnostics(type, handle);
    if (records.isEmpty())
        return Error(Error::Kind::Driver, QStringLiteral("%1 failed (the driver gave no description).").arg(QLatin1String(what)));
    QStringList lines;
    for (const Diagnostic& d : records)
        lines << QStringLiteral("[%1] %2").arg(d.sqlState, withoutSecret(d.message, secret));
    const Diagnostic& first = records.first();
    Error::Kind kind = Error::Kind::Driver;
    for (const Diagnostic& d : records) {
        if (isNotSent(d.sqlState)) {
            kind = Error::Kind::NotSent;
            break;
        }
        if (isLinkFailure(d.sqlState))
            kind = Error::Kind::ConnectionLost;
    }
    return Error(kind, lines.join(QLatin1Char('\n')), first.sqlState, first.nativeCode);
}

void setQueryTimeout(SQLHSTMT stmt, int seconds)
{
    if (seconds > 0)
        SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(seconds)), 0);
}

void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what,
           const QString& secret, bool noDataOk)
{
    if (succeeded(rc) || (noDataOk && rc == SQL_NO_DATA))
        return;
    if (rc == SQL_INVALID_HANDLE)
        throw Error(Error::Kind::Usage, QStringLiteral("%1: invalid ODBC handle.").arg(QLatin1String(what)));
    throw makeError(type, handle, what, secret);
}

QStringList registeredDrivers()
{
    QStringList out;
    SQLHENV env = environment();
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLCHAR desc[512];
        SQLCHAR attrs[2048];
        SQLSMALLINT dl = 0, al = 0;
        SQLRETURN rc = SQLDriversA(env, direction, desc, sizeof desc, &dl, attrs, sizeof attrs, &al);
        if (!succeeded(rc))
            break;
        out << QString::fromUtf8(reinterpret_cast<const char*>(desc));
        direction = SQL_FETCH_NEXT;
    }
    return out;
}

QStringList registeredDataSources()
{
    QStringList out;
    SQLHENV env = environment();
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
        SQLCHAR desc[512];
        SQLSMALLINT nl = 0, dl = 0;
        SQLRETURN rc = SQLDataSourcesA(env, direction, name, sizeof name, &nl, desc, sizeof desc, &dl);
        if (!succeeded(rc))
            break;
        out << QString::fromUtf8(reinterpret_cast<const char*>(name));
        direction = SQL_FETCH_NEXT;
    }
    return out;
}

Attributes dataSourceAttributes(const QString& dataSource)
{
    Attributes out;
    const QByteArray section = dataSource.toUtf8();
    // Without an entry name the driver manager lists the section's keys,
    // each ended by a zero byte.
    std::vector<char> keys(65536);
    const int n = SQLGetPrivateProfileString(section.constData(), nullptr, "", keys.data(), int(keys.size()), "odbc.ini");
    if (n <= 0)
        return out;
    const char* p = keys.data();
    const char* end = keys.data() + std::min<size_t>(size_t(n), keys.size());
    while (p < end && *p) {
        const QByteArray key(p);
        p += key.size() + 1;
        std::vector<char> value(4096);
        SQLGetPrivateProfileString(section.constData(), key.constData(), "", value.data(), int(value.size()), "odbc.ini");
        out.append({QString::fromUtf8(key), QString::fromUtf8(value.data())});
    }
    return out;
}

DriverCatalog driverManagerCatalog()
{
    return {registeredDrivers, registeredDataSources, dataSourceAttributes};
}

namespace {

// The attributes of an OLE DB style string. Values are taken as written up to
// the next ';' (the system's own strings are built that way).
QHash<QString, QString> parseOleDb(const QString& s)
{
    QHash<QString, QString> out;
    for (const QString& part : s.split(QLatin1Char(';'))) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        out.insert(part.left(eq).trimmed().toLower(), part.mid(eq + 1));
    }
    return out;
}

QString findDriver(const DriverCatalog& catalog, const QStringList& wanted)
{
    const QStringList drivers = catalog.drivers();
    for (const QString& w : wanted) {
        for (const QString& d : drivers) {
            if (d.contains(w, Qt::CaseInsensitive))
                return d;
        }
    }
    return {};
}

Error missingDriver(const QString& provider, const QString& driver)
{
    return Error(Error::Kind::Usage,
                 QStringLiteral("Provider %1 cannot be opened: no ODBC driver for %2 is registered with the driver manager.")
                     .arg(provider, driver));
}

QString sqlServerDriver()
{
    const QString setting = qEnvironmentVariable("QUENMOOR_SQLSERVER_DRIVER");
    return setting.isEmpty() ? QStringLiteral("FreeTDS") : setting;
}

// What the driver manager's odbc.ini can hold: one line a value, blanks at
// either end dropped, lines of at most about a thousand bytes.
void checkAttribute(const QString& key, const QString& value)
{
    auto refuse = [&](const char* why) {
        return Error(Error::Kind::Usage,
                     QStringLiteral("The connection's %1 cannot be handed to the ODBC driver unaltered: %2.")
                         .arg(key, QLatin1String(why)));
    };
    for (const QChar c : value) {
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            throw refuse("it holds a line break or the character U+0000");
    }
    if (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()))
        throw refuse("it begins or ends with a blank");
    if (value.toUtf8().size() > 1000)
        throw refuse("it is longer than 1,000 bytes");
}

// SQLConnect takes user and password as counted texts of at most 32,767 bytes.
void checkLogin(const QString& what, const QString& value)
{
    if (value.contains(QChar(0)))
        throw Error(Error::Kind::Usage,
                    QStringLiteral("The %1 holds the character U+0000, which no driver can be given.").arg(what));
    if (value.toUtf8().size() > 32767)
        throw Error(Error::Kind::Usage, QStringLiteral("The %1 is longer than 32,767 bytes.").arg(what));
}

void set(Attributes& a, const QString& key, const QString& value)
{
    for (auto& [k, v] : a) {
        if (k.compare(key, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    a.append({key, value});
}

QString get(const Attributes& a, const QString& key)
{
    for (const auto& [k, v] : a) {
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

bool has(const Attributes& a, const QString& key)
{
    for (const auto& kv : a) {
        if (kv.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// FreeTDS left to choose its protocol version falls back, when the server
// does not answer, to the Sybase login, which waits without end; a fixed
// version makes its login time-out hold. SQL Server answers a newer client
// with the version it speaks.
constexpr const char* kTdsVersion = "7.4";

OdbcTarget finish(OdbcTarget t)
{
    for (const auto& [key, value] : t.dataSource) {
        checkAttribute(key, value);
        static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_ .:-]*$"));
        if (!name.match(key).hasMatch() || key.back() == u' ')
            throw Error(Error::Kind::Usage, QStringLiteral("The connection attribute name \"%1\" cannot be handed to the ODBC driver.").arg(key.left(64)));
    }
    checkLogin(QStringLiteral("login name"), t.user);
    checkLogin(QStringLiteral("password"), t.password);
    t.secret = t.password;
    return t;
}

OdbcTarget sqlServer(const QHash<QString, QString>& a, const DriverCatalog& catalog)
{
    const QString server = a.value(QStringLiteral("data source"));
    const QString catalogue = a.value(QStringLiteral("initial catalog"));
    OdbcTarget t;
    t.user = a.value(QStringLiteral("user id"));
    t.password = a.value(QStringLiteral("password"));
    if (!server.isEmpty() && catalog.dataSources().contains(server, Qt::CaseInsensitive)) {
        // The server names a data source of the driver manager: its
        // attributes are taken over, with the catalogue as database.
        t.dataSource = catalog.attributes(server);
        if (!catalogue.isEmpty())
            set(t.dataSource, QStringLiteral("Database"), catalogue);
        const QString driver = get(t.dataSource, QStringLiteral("Driver"));
        if (driver.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) || driver.contains(QLatin1String("psqlodbc"), Qt::CaseInsensitive)) {
            // psqlODBC hands flags over as the characters 1 and 0 unless told
            // otherwise; the system reads and writes them as flags.
            set(t.dataSource, QStringLiteral("BoolsAsChar"), QStringLiteral("0"));
        } else if (driver.contains(QLatin1String("SQLite"), Qt::CaseInsensitive)) {
            // A database file that is gone must make the open fail, not be
            // made anew and empty.
            set(t.dataSource, QStringLiteral("NoCreat"), QStringLiteral("1"));
            // Rows are read from SQLite as they are fetched, instead of the
            // driver first copying the whole result.
            if (!has(t.dataSource, QStringLiteral("StepAPI")))
                set(t.dataSource, QStringLiteral("StepAPI"), QStringLiteral("1"));
            t.sqliteFile = get(t.dataSource, QStringLiteral("Database"));
        } else if (driver.contains(QLatin1String("TDS"), Qt::CaseInsensitive) && !has(t.dataSource, QStringLiteral("TDS_Version"))) {
            set(t.dataSource, QStringLiteral("TDS_Version"), QLatin1String(kTdsVersion));
        }
        return finish(t);
    }
    // "host,port" is SQL Server's way of naming a port.
    QString host = server;
    QString port;
    const int comma = server.lastIndexOf(QLatin1Char(','));
    if (comma > 0) {
        host = server.left(comma).trimmed();
        port = server.mid(comma + 1).trimmed();
    }
    t.dataSource = {{QStringLiteral("Driver"), sqlServerDriver()}, {QStringLiteral("Server"), host}};
    if (!port.isEmpty())
        t.dataSource.append({QStringLiteral("Port"), port});
    if (!catalogue.isEmpty())
        t.dataSource.append({QStringLiteral("Database"), catalogue});
    t.dataSource.append({QStringLiteral("ClientCharset"), QStringLiteral("UTF-8")});
    t.dataSource.append({QStringLiteral("TDS_Version"), QLatin1String(kTdsVersion)});
    return finish(t);
}

// The system builds its SQL Server string in one fixed shape, password first.
// Reading it by that shape keeps a password or user name that holds ';' whole.
// Where a value itself holds one of the shape's pieces, each value reaches as
// far as it can, the password first (as a greedy pattern would take them).
// Plain searching, as a pattern would refuse a text that is no valid UTF-16.
bool parseSqlServerShape(const QString& s, QHash<QString, QString>* out)
{
    const QString head = QStringLiteral("Provider=SQLOLEDB.1;Password=");
    const QString user = QStringLiteral(";Persist Security Info=True;User ID=");
    const QString catalog = QStringLiteral(";Initial Catalog=");
    const QString server = QStringLiteral(";Data Source=");
    if (!s.startsWith(head))
        return false;
    const qsizetype from = head.size();
    for (qsizetype u = s.lastIndexOf(user); u >= from; u = u > from ? s.lastIndexOf(user, u - 1) : -1) {
        const qsizetype afterUser = u + user.size();
        for (qsizetype c = s.lastIndexOf(catalog); c >= afterUser; c = c > afterUser ? s.lastIndexOf(catalog, c - 1) : -1) {
            const qsizetype afterCatalog = c + catalog.size();
            const qsizetype d = s.lastIndexOf(server);
            if (d < afterCatalog)
                continue;
            out->insert(QStringLiteral("provider"), QStringLiteral("SQLOLEDB.1"));
            out->insert(QStringLiteral("password"), s.mid(from, u - from));
            out->insert(QStringLiteral("user id"), s.mid(afterUser, c - afterUser));
            out->insert(QStringLiteral("initial catalog"), s.mid(afterCatalog, d - afterCatalog));
            out->insert(QStringLiteral("data source"), s.mid(d + server.size()));
            return true;
        }
    }
    return false;
}

// The attributes of the driver manager's data source a string's attributes
// name ("DSN=..." without a driver of its own); none otherwise. The string's
// own attributes win over these.
Attributes namedDataSource(const QHash<QString, QString>& own)
{
    const QString named = own.value(QStringLiteral("dsn")).trimmed();
    if (named.isEmpty() || own.contains(QStringLiteral("driver")))
        return {};
    return dataSourceAttributes(named);
}

} // namespace

QString attributeOf(const OdbcTarget& target, const QString& attribute)
{
    if (!target.dataSource.isEmpty())
        return get(target.dataSource, attribute);
    const QHash<QString, QString> own = parseOleDb(target.odbcString);
    if (const auto it = own.constFind(attribute.toLower()); it != own.cend())
        return *it;
    return get(namedDataSource(own), attribute);
}

QString driverOf(const OdbcTarget& target) { return attributeOf(target, QStringLiteral("Driver")); }

bool isPostgreSqlDriver(const QString& driver)
{
    return driver.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)
        || driver.contains(QLatin1String("psqlodbc"), Qt::CaseInsensitive);
}

// Adds "Key=value;" to a connection string, after its last attribute: the
// drivers take blanks before a key as part of the key.
void appendAttribute(QString& connectionString, const QString& attribute)
{
    while (!connectionString.isEmpty() && connectionString.back().isSpace())
        connectionString.chop(1);
    if (!connectionString.isEmpty() && !connectionString.endsWith(QLatin1Char(';')))
        connectionString += QLatin1Char(';');
    connectionString += attribute;
}

bool chooses(const OdbcTarget& target, const QString& attribute)
{
    if (!target.dataSource.isEmpty())
        return has(target.dataSource, attribute);
    const QHash<QString, QString> own = parseOleDb(target.odbcString);
    return own.contains(attribute.toLower()) || has(namedDataSource(own), attribute);
}

bool limitLockWait(OdbcTarget& target, qint64 milliseconds)
{
    if (milliseconds <= 0 || !driverOf(target).contains(QLatin1String("sqlite"), Qt::CaseInsensitive))
        return false;
    if (chooses(target, QStringLiteral("Timeout")))
        return false;
    const QString wait = QString::number(milliseconds);
    if (!target.dataSource.isEmpty()) {
        set(target.dataSource, QStringLiteral("Timeout"), wait);
        return true;
    }
    appendAttribute(target.odbcString, QStringLiteral("Timeout=") + wait + QLatin1Char(';'));
    return true;
}

int serverPortOf(const OdbcTarget& target)
{
    const QString port = attributeOf(target, QStringLiteral("Port"));
    bool ok = false;
    const int n = port.trimmed().toInt(&ok);
    if (ok && n > 0 && n < 65536)
        return n;
    if (port.trimmed().isEmpty() && isPostgreSqlDriver(driverOf(target)))
        return 5432;
    return 0;
}

OdbcTarget translateConnectionString(const QString& connectionString, const DriverCatalog& catalog)
{
    QHash<QString, QString> a;
    if (!parseSqlServerShape(connectionString, &a))
        a = parseOleDb(connectionString);
    if (!a.contains(QStringLiteral("provider"))) {
        OdbcTarget t;
        t.odbcString = connectionString;
        auto add = [&t](const QString& attribute) { appendAttribute(t.odbcString, attribute); };
        // SQLite's driver reads rows as they are fetched unless told
        // otherwise, as with a data source (above).
        if (a.value(QStringLiteral("driver")).contains(QLatin1String("sqlite"), Qt::CaseInsensitive)
            && !a.contains(QStringLiteral("stepapi")))
            add(QStringLiteral("StepAPI=1;"));
        // psqlODBC's flags are flags, as with a data source, unless the
        // string (or the data source it names) says otherwise.
        QString driver = a.value(QStringLiteral("driver"));
        bool chosen = a.contains(QStringLiteral("boolsaschar"));
        const QString dsn = a.value(QStringLiteral("dsn")).trimmed();
        if (driver.isEmpty() && !dsn.isEmpty() && catalog.dataSources().contains(dsn, Qt::CaseInsensitive)) {
            const Attributes source = catalog.attributes(dsn);
            driver = get(source, QStringLiteral("Driver"));
            chosen = chosen || has(source, QStringLiteral("BoolsAsChar"));
        }
        if (isPostgreSqlDriver(driver) && !chosen)
            add(QStringLiteral("BoolsAsChar=0;"));
        QString pwd = a.value(QStringLiteral("pwd"), a.value(QStringLiteral("password")));
        if (pwd.startsWith(QLatin1Char('{')) && pwd.endsWith(QLatin1Char('}')))
            pwd = pwd.mid(1, pwd.size() - 2).replace(QLatin1String("}}"), QLatin1String("}"));
        t.secret = pwd;
        return t;
    }

    const QString provider = a.value(QStringLiteral("provider")).trimmed();
    const QString p = provider.toLower();
    if (p.startsWith(QLatin1String("sqloledb")) || p.startsWith(QLatin1String("sqlncli"))
        || p.startsWith(QLatin1String("msoledbsql")))
        return sqlServer(a, catalog);

    OdbcTarget t;
    if (p.startsWith(QLatin1String("microsoft.jet.oledb")) || p.startsWith(QLatin1String("microsoft.ace.oledb"))) {
        const QString driver = findDriver(catalog, {QStringLiteral("MDBTools"), QStringLiteral("Access")});
        if (driver.isEmpty())
            throw missingDriver(provider, QStringLiteral("Access databases (MDBTools)"));
        const QString pwd = a.value(QStringLiteral("jet oledb:database password"));
        // A connection string names the file DBQ, a data source Database.
        const QString file = a.value(QStringLiteral("data source"));
        t.dataSource = {{QStringLiteral("Driver"), driver}, {QStringLiteral("DBQ"), file}, {QStringLiteral("Database"), file}};
        if (!pwd.isEmpty() && pwd != QLatin1String("Null"))
            t.password = pwd;
        return finish(t);
    }
    if (p.startsWith(QLatin1String("msdasql"))) {
        const QString named = a.value(QStringLiteral("driver"));
        const QString driver = findDriver(catalog, {named.isEmpty() ? QStringLiteral("FoxPro") : named});
        if (driver.isEmpty())
            throw missingDriver(provider, named.isEmpty() ? QStringLiteral("FoxPro") : named);
        t.dataSource = {{QStringLiteral("Driver"), driver}};
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (it.key() != QLatin1String("provider") && it.key() != QLatin1String("driver"))
                t.dataSource.append({it.key(), it.value()});
        }
        return finish(t);
    }
    if (p.startsWith(QLatin1String("oraoledb")) || p.startsWith(QLatin1String("msdaora"))) {
        const QString driver = findDriver(catalog, {QStringLiteral("Oracle")});
        if (driver.isEmpty())
            throw missingDriver(provider, QStringLiteral("Oracle"));
        // A connection string names the service DBQ, a data source ServerName.
        const QString service = a.value(QStringLiteral("data source"));
        t.dataSource = {{QStringLiteral("Driver"), driver}, {QStringLiteral("DBQ"), service}, {QStringLiteral("ServerName"), service}};
        t.user = a.value(QStringLiteral("user id"));
        t.password = a.value(QStringLiteral("password"));
        return finish(t);
    }
    throw Error(Error::Kind::Usage,
                QStringLiteral("Provider %1 is not known to this data access layer.").arg(provider));
}

} // namespace db::odbc
