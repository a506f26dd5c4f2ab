// Transactions on the connection: the driver's autocommit is off while one is
// open, and the driver's own commit or rollback ends it.
#include "platform/connection_p.h"
#include "platform/transaction.h"

namespace db {

namespace {

SQLRETURN switchAutocommit(SQLHDBC h, bool on)
{
    return SQLSetConnectAttr(h, SQL_ATTR_AUTOCOMMIT,
                             reinterpret_cast<SQLPOINTER>(SQLULEN(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                             SQL_IS_UINTEGER);
}

// A session opened again after a lost link starts with autocommit on: it is
// not the one the transaction began on.
bool sameSession(const ConnectionPrivate& d)
{
    if (!d.connected)
        return false;
    SQLULEN mode = SQL_AUTOCOMMIT_ON;
    if (!odbc::succeeded(SQLGetConnectAttr(d.dbc.get(), SQL_ATTR_AUTOCOMMIT, &mode, SQL_IS_UINTEGER, nullptr)))
        return false;
    return mode == SQL_AUTOCOMMIT_OFF;
}

// What was learnt of the tables during a transaction that changed none of
// them holds after it, whether it is committed or rolled back.
void endOfTransaction(ConnectionPrivate& d) noexcept
{
    if (d.schemaChangedInTransaction)
        d.schemaMayHaveChanged();
    d.schemaChangedInTransaction = false;
    d.transactionLost = false;
}

// Runs an end of the transaction (or a switch of autocommit, which some
// drivers send to the server) under the query time-out, as a statement runs:
// a server that does not answer in time has its link cut. timedOut says
// whether that happened.
template <typename Call>
SQLRETURN watched(ConnectionPrivate& d, Call call, bool* timedOut)
{
    bool watch = false;
    // A rollback must not throw: one that cannot be watched runs as it did
    // before it was.
    try {
        watch = d.watchStatement();
    } catch (...) {
    }
    const SQLRETURN rc = call();
    if (watch && d.endWatch())
        *timedOut = true;
    return rc;
}

Error lostTransaction()
{
    return Error(Error::Kind::ConnectionLost,
                 QStringLiteral("The connection was lost during the transaction; none of its work was kept."),
                 QStringLiteral("08S01"));
}

} // namespace

void Connection::beginTransaction()
{
    if (d->inTransaction)
        throw Error(Error::Kind::Usage, QStringLiteral("A transaction is already open on this connection."));
    if (!d->connected)
        throw Error(Error::Kind::Usage, QStringLiteral("The connection is not open."), QStringLiteral("08003"));
    SQLHDBC h = d->dbc.get();
    bool timedOut = false;
    const SQLRETURN rc = watched(*d, [h] { return switchAutocommit(h, false); }, &timedOut);
    if (timedOut) {
        d->markLost();
        throw Error(Error::Kind::ConnectionLost,
                    QStringLiteral("The server did not answer within %1 seconds; the connection was closed.")
                        .arg(d->queryTimeout),
                    QStringLiteral("HYT00"));
    }
    odbc::check(rc, SQL_HANDLE_DBC, h, "Starting a transaction");
    d->inTransaction = true;
    d->schemaChangedInTransaction = false;
    d->transactionLost = false;
}

void Connection::commit()
{
    if (!d->inTransaction)
        throw Error(Error::Kind::Usage, QStringLiteral("No transaction is open on this connection."));
    d->inTransaction = false;
    // A failed commit rolls back whatever schema change the transaction made.
    endOfTransaction(*d);
    if (!sameSession(*d))
        throw lostTransaction();
    SQLHDBC h = d->dbc.get();
    bool timedOut = false;
    const SQLRETURN rc = watched(*d, [h] { return SQLEndTran(SQL_HANDLE_DBC, h, SQL_COMMIT); }, &timedOut);
    if (timedOut) {
        // The link is cut: a commit the server took before stays, anything
        // else is rolled back with the session.
        d->markLost();
        if (odbc::succeeded(rc))
            return;
        throw Error(Error::Kind::ConnectionLost,
                    QStringLiteral("The server did not answer the commit within %1 seconds; the connection was closed, "
                                   "and whether the transaction's work was kept is not known.")
                        .arg(d->queryTimeout),
                    QStringLiteral("HYT00"));
    }
    if (!odbc::succeeded(rc)) {
        Error e = odbc::makeError(SQL_HANDLE_DBC, h, "Committing the transaction");
        watched(*d, [h] { return SQLEndTran(SQL_HANDLE_DBC, h, SQL_ROLLBACK); }, &timedOut);
        watched(*d, [h] { return switchAutocommit(h, true); }, &timedOut);
        if (timedOut)
            d->markLost();
        throw e;
    }
    const SQLRETURN on = watched(*d, [h] { return switchAutocommit(h, true); }, &timedOut);
    if (timedOut) {
        // The commit is done; only the session is gone.
        d->markLost();
        return;
    }
    odbc::check(on, SQL_HANDLE_DBC, h, "Turning autocommit on");
}

void Connection::rollback() noexcept
{
    if (!d->inTransaction)
        return;
    d->inTransaction = false;
    endOfTransaction(*d);
    if (!sameSession(*d))
        return;
    SQLHDBC h = d->dbc.get();
    bool timedOut = false;
    watched(*d, [h] { return SQLEndTran(SQL_HANDLE_DBC, h, SQL_ROLLBACK); }, &timedOut);
    watched(*d, [h] { return switchAutocommit(h, true); }, &timedOut);
    // A server that does not answer rolls the work back as the session ends.
    if (timedOut)
        d->markLost();
}

bool Connection::inTransaction() const { return d->inTransaction; }

Transaction::Transaction(Connection& connection) : m_connection(connection)
{
    m_connection.beginTransaction();
}

Transaction::~Transaction()
{
    if (!m_done)
        m_connection.rollback();
}

void Transaction::commit()
{
    m_done = true;
    m_connection.commit();
}

} // namespace db
