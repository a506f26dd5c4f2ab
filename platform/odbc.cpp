#include "platform/odbc_p.h"

#include <odbcinst.h>

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <mutex>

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
// statement (PostgreSQL's administrator shutdown, crash, or a connection the
// driver already knows is not open).
bool isNotSent(const QString& state)
{
    return state == QLatin1String("57P01") || state == QLatin1String("57P02")
        || state == QLatin1String("57P03") || state == QLatin1String("08003");
}

bool isLinkFailure(const QString& state)
{
    return state.startsWith(QLatin1String("08")) || isNotSent(state);
}

QString blank(QString text, const QString& secret)
{
    if (!secret.isEmpty())
        text.replace(secret, QStringLiteral("****"));
    return text;
}

} // namespace

Error makeError(SQLSMALLINT type, SQLHANDLE handle, const char* what, const QString& secret)
{
    const QList<Diagnostic> records = diagnostics(type, handle);
    if (records.isEmpty())
        return Error(Error::Kind::Driver, QStringLiteral("%1 failed (the driver gave no description).").arg(QLatin1String(what)));
    QStringList lines;
    for (const Diagnostic& d : records)
        lines << QStringLiteral("[%1] %2").arg(d.sqlState, blank(d.message, secret));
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

QString quoteValue(const QString& value)
{
    // Plain values go as they are: not every driver strips braces from every
    // attribute (psqlODBC keeps them on the user name).
    static const QRegularExpression plain(QStringLiteral("^[^;{}=\\s]*$"));
    if (plain.match(value).hasMatch())
        return value;
    QString v = value;
    v.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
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

QString findDriver(const QStringList& wanted)
{
    const QStringList drivers = registeredDrivers();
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

// The driver a data source is set up for (from odbc.ini).
QString dataSourceDriver(const QString& dsn)
{
    char buf[512] = {};
    const QByteArray name = dsn.toUtf8();
    SQLGetPrivateProfileString(name.constData(), "Driver", "", buf, sizeof buf, "odbc.ini");
    return QString::fromUtf8(buf);
}

OdbcTarget sqlServer(const QHash<QString, QString>& a)
{
    const QString server = a.value(QStringLiteral("data source"));
    const QString user = a.value(QStringLiteral("user id"));
    const QString password = a.value(QStringLiteral("password"));
    const QString catalog = a.value(QStringLiteral("initial catalog"));
    QString s;
    if (registeredDataSources().contains(server, Qt::CaseInsensitive)) {
        // The driver manager looks a data source up by its bare name (it is one
        // the driver manager listed, so it holds no separator).
        s = QStringLiteral("DSN=%1;UID=%2;PWD=%3;").arg(server, quoteValue(user), quoteValue(password));
        if (!catalog.isEmpty())
            s += QStringLiteral("DATABASE=%1;").arg(quoteValue(catalog));
        // psqlODBC hands flags over as the characters 1 and 0 unless told
        // otherwise; the system reads and writes them as flags.
        if (dataSourceDriver(server).contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
            s += QStringLiteral("BoolsAsChar=0;");
    } else {
        // "host,port" is SQL Server's way of naming a port.
        QString host = server;
        QString port;
        const int comma = server.lastIndexOf(QLatin1Char(','));
        if (comma > 0) {
            host = server.left(comma).trimmed();
            port = server.mid(comma + 1).trimmed();
        }
        s = QStringLiteral("DRIVER={%1};SERVER=%2;").arg(sqlServerDriver(), quoteValue(host));
        if (!port.isEmpty())
            s += QStringLiteral("PORT=%1;").arg(quoteValue(port));
        s += QStringLiteral("DATABASE=%1;UID=%2;PWD=%3;ClientCharset=UTF-8;")
                 .arg(quoteValue(catalog), quoteValue(user), quoteValue(password));
    }
    return {s, password};
}

} // namespace

namespace {

// The system builds its SQL Server string in one fixed shape, password first.
// Reading it by that shape keeps a password or user name that holds ';' whole.
bool parseSqlServerShape(const QString& s, QHash<QString, QString>* out)
{
    static const QRegularExpression re(QStringLiteral(
        "^Provider=SQLOLEDB\\.1;Password=(.*);Persist Security Info=True;User ID=(.*);Initial Catalog=(.*);Data Source=(.*)$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch())
        return false;
    out->insert(QStringLiteral("provider"), QStringLiteral("SQLOLEDB.1"));
    out->insert(QStringLiteral("password"), m.captured(1));
    out->insert(QStringLiteral("user id"), m.captured(2));
    out->insert(QStringLiteral("initial catalog"), m.captured(3));
    out->insert(QStringLiteral("data source"), m.captured(4));
    return true;
}

} // namespace

OdbcTarget translateConnectionString(const QString& connectionString)
{
    QHash<QString, QString> a;
    if (!parseSqlServerShape(connectionString, &a))
        a = parseOleDb(connectionString);
    if (!a.contains(QStringLiteral("provider"))) {
        QString pwd = a.value(QStringLiteral("pwd"), a.value(QStringLiteral("password")));
        if (pwd.startsWith(QLatin1Char('{')) && pwd.endsWith(QLatin1Char('}')))
            pwd = pwd.mid(1, pwd.size() - 2).replace(QLatin1String("}}"), QLatin1String("}"));
        return {connectionString, pwd};
    }

    const QString provider = a.value(QStringLiteral("provider")).trimmed();
    const QString p = provider.toLower();
    if (p.startsWith(QLatin1String("sqloledb")) || p.startsWith(QLatin1String("sqlncli"))
        || p.startsWith(QLatin1String("msoledbsql")))
        return sqlServer(a);

    if (p.startsWith(QLatin1String("microsoft.jet.oledb")) || p.startsWith(QLatin1String("microsoft.ace.oledb"))) {
        const QString driver = findDriver({QStringLiteral("MDBTools"), QStringLiteral("Access")});
        if (driver.isEmpty())
            throw missingDriver(provider, QStringLiteral("Access databases (MDBTools)"));
        const QString pwd = a.value(QStringLiteral("jet oledb:database password"));
        QString s = QStringLiteral("DRIVER={%1};DBQ=%2;").arg(driver, quoteValue(a.value(QStringLiteral("data source"))));
        if (!pwd.isEmpty() && pwd != QLatin1String("Null"))
            s += QStringLiteral("PWD=%1;").arg(quoteValue(pwd));
        return {s, pwd};
    }
    if (p.startsWith(QLatin1String("msdasql"))) {
        const QString named = a.value(QStringLiteral("driver"));
        const QString driver = findDriver({named.isEmpty() ? QStringLiteral("FoxPro") : named});
        if (driver.isEmpty())
            throw missingDriver(provider, named.isEmpty() ? QStringLiteral("FoxPro") : named);
        QString s = QStringLiteral("DRIVER={%1};").arg(driver);
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (it.key() != QLatin1String("provider") && it.key() != QLatin1String("driver"))
                s += QStringLiteral("%1=%2;").arg(it.key(), quoteValue(it.value()));
        }
        return {s, {}};
    }
    if (p.startsWith(QLatin1String("oraoledb")) || p.startsWith(QLatin1String("msdaora"))) {
        const QString driver = findDriver({QStringLiteral("Oracle")});
        if (driver.isEmpty())
            throw missingDriver(provider, QStringLiteral("Oracle"));
        const QString password = a.value(QStringLiteral("password"));
        return {QStringLiteral("DRIVER={%1};DBQ=%2;UID=%3;PWD=%4;")
                    .arg(driver, quoteValue(a.value(QStringLiteral("data source"))),
                         quoteValue(a.value(QStringLiteral("user id"))), quoteValue(password)),
                password};
    }
    throw Error(Error::Kind::Usage,
                QStringLiteral("Provider %1 is not known to this data access layer.").arg(provider));
}

} // namespace db::odbc
