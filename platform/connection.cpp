#include "platform/connection_p.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace db {

Error::Error(Kind kind, QString description, QString sqlState, int nativeCode)
    : std::runtime_error(description.toStdString())
    , m_kind(kind)
    , m_description(std::move(description))
    , m_sqlState(std::move(sqlState))
    , m_nativeCode(nativeCode)
{
}

Param Param::textValue(const QString& t, int columnType)
{
    Param p;
    p.kind = Kind::Text;
    p.text = t;
    p.columnType = columnType;
    return p;
}

Param Param::numberValue(const QString& t)
{
    Param p;
    p.kind = Kind::Number;
    p.text = t;
    return p;
}

Param Param::dateValue(const QString& t)
{
    Param p;
    p.kind = Kind::Date;
    p.text = t;
    return p;
}

Param Param::binaryValue(const QByteArray& b)
{
    Param p;
    p.kind = Kind::Binary;
    p.bytes = b;
    return p;
}

Param Param::null(Kind k)
{
    Param p;
    p.kind = k;
    p.isNull = true;
    return p;
}

int adoTypeFromSql(int sqlType, const QString& typeName)
{
    // SQLite reports its declared type names loosely (an IMAGE column comes
    // as text, a BLOB as a short binary): the name decides for binary data.
    const QString name = typeName.toUpper();
    if (name.contains(QLatin1String("BLOB")) || name == QLatin1String("IMAGE") || name == QLatin1String("BYTEA")
        || name.startsWith(QLatin1String("LONGVARBINARY")))
        return ado::LongVarBinary;
    if (name.startsWith(QLatin1String("VARBINARY")))
        return ado::VarBinary;

    switch (sqlType) {
    case SQL_CHAR: return ado::Char;
    case SQL_VARCHAR: return ado::VarChar;
    case SQL_LONGVARCHAR: return ado::LongVarChar;
    case SQL_WCHAR: return ado::WChar;
    case SQL_WVARCHAR: return ado::VarWChar;
    case SQL_WLONGVARCHAR: return ado::LongVarWChar;
    case SQL_DECIMAL: return ado::Numeric;
    case SQL_NUMERIC: return ado::Numeric;
    case SQL_SMALLINT: return ado::SmallInt;
    case SQL_INTEGER: return ado::Integer;
    case SQL_REAL: return ado::Single;
    case SQL_FLOAT: return ado::Double;
    case SQL_DOUBLE: return ado::Double;
    case SQL_BIT: return ado::Boolean;
    case SQL_TINYINT: return ado::UnsignedTinyInt;
    case SQL_BIGINT: return ado::BigInt;
    case SQL_BINARY: return ado::Binary;
    case SQL_VARBINARY: return ado::VarBinary;
    case SQL_LONGVARBINARY: return ado::LongVarBinary;
    case SQL_TYPE_DATE: case SQL_DATE: return ado::DBDate;
    case SQL_TYPE_TIME: case SQL_TIME: return ado::DBTime;
    case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP: return ado::DBTimeStamp;
    case SQL_GUID: return ado::GUID;
    default: return ado::Empty;
    }
}

Connection::Connection() : d(std::make_unique<ConnectionPrivate>()) {}

Connection::~Connection() { close(); }

int Connection::state() const
{
    if (!d->connected)
        return 0;
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (odbc::succeeded(SQLGetConnectAttr(d->dbc.get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr))
        && dead == SQL_CD_TRUE) {
        d->markLost();
        return 0;
    }
    return 1;
}

void Connection::setConnectionString(const QString& s) { d->connectionString = s; }
QString Connection::connectionString() const { return d->connectionString; }
void Connection::setConnectionTimeout(int seconds) { d->timeout = seconds; }
int Connection::connectionTimeout() const { return d->timeout; }
void Connection::setFillsEmptyDatabaseFile(bool fills) { d->fillsEmptyDatabaseFile = fills; }
int Connection::queryTimeout() const { return d->connected ? d->queryTimeout : queryTimeoutSetting(); }

void ConnectionPrivate::markLost() noexcept
{
    // A statement's handle goes before its connection's.
    statements.clear();
    dbc.reset();
    connected = false;
    if (inTransaction)
        transactionLost = true;
}

int queryTimeoutSetting()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("QUENMOOR_QUERY_TIMEOUT", &ok);
    return ok && seconds >= 0 ? seconds : 30;
}

Error ConnectionPrivate::statementTimedOut(const Error& e) const
{
    return Error(Error::Kind::ConnectionLost,
                 QStringLiteral("The server did not answer within %1 seconds; the statement was given up and the connection closed.\n%2")
                     .arg(queryTimeout)
                     .arg(e.description()),
                 QStringLiteral("HYT00"), e.nativeCode());
}

void ConnectionPrivate::schemaMayHaveChanged() noexcept
{
    ++schemaGeneration;
    schemaChangedInTransaction = inTransaction;
    primaryKeys.clear();
    // Released at once: no statement on a table about to change stays
    // prepared while it changes.
    statements.clear();
}

bool mayChangeSchema(const QString& sql) noexcept
{
    auto isWordChar = [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    };
    auto is = [](const char16_t* word, const char16_t* w, qsizetype n) {
        for (qsizetype k = 0; k < n; ++k) {
            if (!word[k] || (w[k] | 0x20) != word[k])
                return false;
        }
        return word[n] == 0;
    };
    const char16_t* text = reinterpret_cast<const char16_t*>(sql.utf16());
    const qsizetype size = sql.size();
    for (qsizetype i = 0; i < size;) {
        if (!isWordChar(text[i])) {
            ++i;
            continue;
        }
        qsizetype e = i;
        while (e < size && isWordChar(text[e]))
            ++e;
        const qsizetype n = e - i;
        if ((n == 4 && is(u"drop", text + i, n)) || (n == 5 && is(u"alter", text + i, n))
            || (n == 6 && (is(u"create", text + i, n) || is(u"rename", text + i, n))))
            return true;
        i = e;
    }
    return false;
}

bool keepsPrepared(const QString& sql) noexcept
{
    const char16_t* text = reinterpret_cast<const char16_t*>(sql.utf16());
    const qsizetype size = sql.size();
    qsizetype i = 0;
    while (i < size && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n' || text[i] == u'('))
        ++i;
    auto startsWith = [&](const char16_t* word) {
        qsizetype k = 0;
        for (; word[k]; ++k) {
            if (i + k >= size || (text[i + k] | 0x20) != word[k])
                return false;
        }
        // The word ends there.
        const char16_t next = i + k < size ? text[i + k] : u' ';
        return !((next >= u'a' && next <= u'z') || (next >= u'A' && next <= u'Z') || (next >= u'0' && next <= u'9')
                 || next == u'_');
    };
    if (!(startsWith(u"select") || startsWith(u"insert") || startsWith(u"update") || startsWith(u"delete")
          || startsWith(u"with")))
        return false;
    return !mayChangeSchema(sql);
}

void ConnectionPrivate::open()
{
    markLost();
    schemaMayHaveChanged();
    queryTimeout = queryTimeoutSetting();
    odbc::OdbcTarget target = odbc::translateConnectionString(connectionString);
    // While a SQLite file opens, another connection's exclusive lock is met
    // twice (by the driver's connect and by proveSQLiteDatabase), so each
    // wait is half the time the open may take; statements after the open
    // wait as long as any statement may.
    openLockWait = timeout > 0 ? std::min(qint64(timeout) * 500, statementLockWait()) : statementLockWait();
    if (!odbc::limitLockWait(target, openLockWait))
        openLockWait = 0;
    SQLHDBC raw = SQL_NULL_HDBC;
    odbc::check(SQLAllocHandle(SQL_HANDLE_DBC, odbc::environment(), &raw), SQL_HANDLE_ENV,
                odbc::environment(), "Making a connection");
    odbc::Handle h(SQL_HANDLE_DBC, raw);
    if (timeout > 0) {
        SQLSetConnectAttr(raw, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeout)), 0);
        SQLSetConnectAttr(raw, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeout)), 0);
    }

    // The sockets that appear while connecting are the driver's link to the
    // server: cut when the open outlives its time-out, watched afterwards.
    const odbc::Sockets before = odbc::openSockets();
    const int port = odbc::serverPortOf(target);
    SQLRETURN rc = SQL_ERROR;
    bool timedOut = false;
    {
        std::optional<odbc::Deadline> deadline;
        if (timeout > 0)
            deadline.emplace(std::chrono::seconds(timeout) + kDeadlineGrace,
                             [before, port] { return odbc::socketsOpenedSince(before, port); });
        if (target.dataSource.isEmpty()) {
            QByteArray s = target.odbcString.toUtf8();
            SQLCHAR out[1024];
            SQLSMALLINT outLen = 0;
            rc = SQLDriverConnectA(raw, nullptr, reinterpret_cast<SQLCHAR*>(s.data()), SQLSMALLINT(s.size()), out,
                                   sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
        } else {
            // User and password go to the driver as they are, outside any
            // connection string; everything else is the data source's.
            const odbc::PrivateDataSource source(target.dataSource);
            if (odbc::isPostgreSqlDriver(odbc::driverOf(target))) {
                // In UTF-8: psqlODBC connected through the UTF-16 form takes
                // the 8-bit text of every later call for the locale's, not
                // for the UTF-8 it is (and the client encoding it speaks).
                QByteArray name = source.name();
                QByteArray user = target.user.toUtf8();
                QByteArray password = target.password.toUtf8();
                auto narrow = [](QByteArray& s) { return reinterpret_cast<SQLCHAR*>(s.data()); };
                rc = SQLConnectA(raw, narrow(name), SQLSMALLINT(name.size()), narrow(user), SQLSMALLINT(user.size()),
                                 narrow(password), SQLSMALLINT(password.size()));
            } else {
                // As UTF-16: FreeTDS reads the 8-bit form of a login as
                // Latin-1 whatever the data source's character set.
                QString name = QString::fromLatin1(source.name());
                QString user = target.user;
                QString password = target.password;
                auto wide = [](QString& s) { return reinterpret_cast<SQLWCHAR*>(s.data()); };
                rc = SQLConnectW(raw, wide(name), SQLSMALLINT(name.size()), wide(user), SQLSMALLINT(user.size()),
                                 wide(password), SQLSMALLINT(password.size()));
            }
        }
        // Asked once the deadline can no longer pass. A connect that went
        // through with nothing to cut (a SQLite file opened slowly on a busy
        // machine) is no time-out: its connection is whole.
        if (deadline)
            deadline->disarm();
        timedOut = deadline && deadline->fired() && (deadline->cutSockets() || !odbc::succeeded(rc));
    }
    if (!odbc::succeeded(rc) || timedOut) {
        const Error e = odbc::succeeded(rc) ? Error(Error::Kind::Driver, QString())
                                            : odbc::makeError(SQL_HANDLE_DBC, raw, "Opening the connection", target.secret);
        QStringList lines;
        if (timedOut)
            lines << QStringLiteral("The server did not answer within %1 seconds.").arg(timeout);
        if (!target.sqliteFile.isEmpty() && !QFileInfo(target.sqliteFile).isFile())
            lines << QStringLiteral("The database file %1 does not exist.").arg(target.sqliteFile);
        if (!e.description().isEmpty())
            lines << e.description();
        throw Error(Error::Kind::Driver, lines.join(QLatin1Char('\n')), timedOut ? QStringLiteral("HYT00") : e.sqlState(),
                    e.nativeCode());
    }
    dbc = std::move(h);
    connected = true;
    sockets = odbc::socketsOpenedSince(before, port);
    engine = detectEngine();
    if (engine == Engine::SQLite) {
        // A file the open may not create may not be an empty one either:
        // SQLite takes a file of no bytes for a new database.
        const bool existingOnly = !fillsEmptyDatabaseFile
            && (!target.sqliteFile.isEmpty()
                || odbc::attributeOf(target, QStringLiteral("NoCreat")).trimmed() == QLatin1String("1"));
        proveSQLiteDatabase(existingOnly);
    }
}

void ConnectionPrivate::proveSQLiteDatabase(bool mustHoldPages)
{
    // SQLite opens any file and finds out only at the first statement that
    // it holds no database.
    qint64 pages = -1;
    try {
        odbc::run(dbc.get(), QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, odbc::Reading::Rows, false,
                  queryTimeout);
        if (mustHoldPages) {
            const odbc::Result r = odbc::run(dbc.get(), QStringLiteral("PRAGMA page_count"), {}, odbc::Reading::Rows,
                                             false, queryTimeout);
            if (r.rows.size() > 0)
                pages = r.rows.variant(0, 0).toLongLong();
        }
        if (openLockWait > 0 && openLockWait != statementLockWait())
            odbc::run(dbc.get(), QStringLiteral("PRAGMA busy_timeout = %1").arg(statementLockWait()), {},
                      odbc::Reading::Rows, false, queryTimeout);
    } catch (const Error& e) {
        markLost();
        // SQLITE_BUSY or SQLITE_LOCKED: a database, held by another connection.
        const bool locked = e.nativeCode() == 5 || e.nativeCode() == 6
            || e.description().contains(QLatin1String("database is locked"));
        throw Error(Error::Kind::Driver,
                    (locked ? QStringLiteral("The database is locked by another connection; try again later.\n%1")
                            : QStringLiteral("The database cannot be read; the file is not a SQLite database.\n%1"))
                        .arg(e.description()),
                    e.sqlState(), e.nativeCode());
    }
    if (mustHoldPages && pages == 0) {
        markLost();
        throw Error(Error::Kind::Driver,
                    QStringLiteral("The database file is empty (no bytes: it was made by mistake, or its contents were "
                                   "lost); no database was opened."));
    }
}

Engine ConnectionPrivate::detectEngine() const
{
    SQLCHAR name[256] = {};
    SQLSMALLINT len = 0;
    if (!odbc::succeeded(SQLGetInfoA(dbc.get(), SQL_DBMS_NAME, name, sizeof name, &len)))
        return Engine::Unknown;
    const QString n = QString::fromUtf8(reinterpret_cast<const char*>(name)).toLower();
    if (n.contains(QLatin1String("sqlite")))
        return Engine::SQLite;
    if (n.contains(QLatin1String("postgres")))
        return Engine::PostgreSQL;
    if (n.contains(QLatin1String("sql server")))
        return Engine::SqlServer;
    if (n.contains(QLatin1String("access")) || n.contains(QLatin1String("mdb")))
        return Engine::Access;
    return Engine::Unknown;
}

void Connection::open() { d->open(); }

void Connection::close() noexcept { d->markLost(); }

Engine Connection::engine() const { return d->connected ? d->engine : Engine::Unknown; }

QString Connection::quoteIdentifier(const QString& name) const
{
    // SQLite takes square brackets but has no way to write a ']' inside them.
    // It then takes grave accents: a name in double quotes that names no
    // column would be read as a text there, and the statement would run.
    const bool sqlite = d->engine == Engine::SQLite;
    const bool brackets = d->engine == Engine::SqlServer || d->engine == Engine::Access
        || (sqlite && !name.contains(QLatin1Char(']')));
    const QChar open = brackets ? QLatin1Char('[') : sqlite ? QLatin1Char('`') : QLatin1Char('"');
    const QChar close = brackets ? QLatin1Char(']') : open;
    // The closing quote is doubled inside the name.
    QString quoted;
    quoted.reserve(name.size() + 2);
    quoted += open;
    if (name.contains(close))
        quoted += QString(name).replace(close, QString(2, close));
    else
        quoted += name;
    quoted += close;
    return quoted;
}

qint64 Connection::statementsSent() const { return d->statementsSent; }

quint64 Connection::schemaGeneration() const { return d->schemaGeneration; }

void Connection::forgetSchemas() noexcept { d->schemaMayHaveChanged(); }

odbc::Result ConnectionPrivate::run(const QString& sql, const Params& params, odbc::Reading reading,
                                   odbc::BinaryValues binaryValues)
{
    const bool namesDecideTypes = engine == Engine::SQLite || engine == Engine::Unknown || engine == Engine::Access;
    // A text kept already was found fit to keep when it was first run. (The
    // kept statement itself is looked up again inside the work: a reconnect
    // on the way releases it.)
    const bool keep = statements.holds(sql, schemaGeneration) || keepsPrepared(sql);
    // Before the statement, and whatever its outcome: a failed one may have
    // changed part of what it named.
    if (!keep && mayChangeSchema(sql))
        schemaMayHaveChanged();
    // Kept statements are prepared once on SQLite, whose parse is a good part
    // of a short statement's time. On PostgreSQL psqlODBC's prepared
    // statements differ from statements run directly: the server, not the
    // bound SQL type, decides each parameter's type (a decimal 3.5 compared
    // with an integer column fails, a number compared with a text column is
    // taken), and a session the server ended reports HY000 instead of 57P01,
    // so a statement the server never took would not be sent again. There,
    // and with other drivers, the kept handle and its result's description
    // are reused and the text is sent afresh (SQLExecDirect).
    const bool prepares = engine == Engine::SQLite;
    return withConnection([&](SQLHDBC h) {
        return odbc::run(h, sql, params, reading, namesDecideTypes, queryTimeout, binaryValues,
                         keep ? &statements : nullptr, schemaGeneration, prepares);
    });
}

qint64 Connection::execute(const QString& sql, const Params& params)
{
    return qint64(d->run(sql, params, odbc::Reading::Nothing).rowsAffected);
}

bool Connection::hasRows(const QString& sql, const Params& params)
{
    return d->run(sql, params, odbc::Reading::WhetherAny).anyRow;
}

QString sameTextCondition(Engine engine, const QString& quotedColumn)
{
    if (engine == Engine::SqlServer || engine == Engine::Access)
        return quotedColumn + QStringLiteral("=?");
    return QStringLiteral("upper(rtrim(") + quotedColumn + QStringLiteral("))=upper(rtrim(?))");
}

QString existingDatabaseOnly(const QString& connectionString)
{
    odbc::OdbcTarget raw;
    raw.odbcString = connectionString;
    if (!odbc::driverOf(raw).contains(QLatin1String("sqlite"), Qt::CaseInsensitive) || odbc::chooses(raw, QStringLiteral("NoCreat")))
        return connectionString;
    odbc::appendAttribute(raw.odbcString, QStringLiteral("NoCreat=1;"));
    return raw.odbcString;
}

} // namespace db
