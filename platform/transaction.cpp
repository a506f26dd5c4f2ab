// Transactions on the connection: the driver's autocommit is off while one is
// open, and the driver's own commit or rollback ends it.
#include "platform/connection_p.h"
#include "platform/transaction.h"

namespace db {

namespace {

void setAutocommit(SQLHDBC h, bool on)
{
    odbc::check(SQLSetConnectAttr(h, SQL_ATTR_AUTOCOMMIT,
                                  reinterpret_cast<SQLPOINTER>(SQLULEN(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                                  SQL_IS_UINTEGER),
                SQL_HANDLE_DBC, h, on ? "Turning autocommit on" : "Starting a transaction");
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
    setAutocommit(d->dbc.get(), false);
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
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, h, SQL_COMMIT);
    if (!odbc::succeeded(rc)) {
        Error e = odbc::makeError(SQL_HANDLE_DBC, h, "Committing the transaction");
        SQLEndTran(SQL_HANDLE_DBC, h, SQL_ROLLBACK);
        SQLSetConnectAttr(h, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_ON)),
                          SQL_IS_UINTEGER);
        throw e;
    }
    setAutocommit(h, true);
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
    SQLEndTran(SQL_HANDLE_DBC, h, SQL_ROLLBACK);
    SQLSetConnectAttr(h, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_ON)),
                      SQL_IS_UINTEGER);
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
