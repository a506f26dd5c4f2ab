// Transactions of a Connection: autocommit off between begin and its end.
#include "platform/connection_p.h"

namespace db {

namespace {

void setAutocommit(SQLHDBC h, bool on)
{
    odbc::check(SQLSetConnectAttr(h, SQL_ATTR_AUTOCOMMIT,
                                  reinterpret_cast<SQLPOINTER>(SQLULEN(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                                  SQL_IS_UINTEGER),
                SQL_HANDLE_DBC, h, on ? "Ending the transaction" : "Beginning a transaction");
}

} // namespace

void Connection::beginTransaction()
{
    if (d->transaction)
        throw Error(Error::Kind::Usage, QStringLiteral("A transaction is already open on this connection."));
    if (!d->connected)
        throw Error(Error::Kind::Usage, QStringLiteral("The connection is not open."), QStringLiteral("08003"));
    setAutocommit(d->dbc.get(), false);
    d->transaction = true;
    d->transactionLost = false;
}

void Connection::commit()
{
    if (!d->transaction)
        throw Error(Error::Kind::Usage, QStringLiteral("No transaction is open on this connection."));
    if (d->transactionLost || !d->connected) {
        d->transaction = false;
        d->transactionLost = false;
        throw Error(Error::Kind::ConnectionLost, QStringLiteral("The transaction was lost with the link to the server."),
                    QStringLiteral("08007"));
    }
    const SQLHDBC h = d->dbc.get();
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, h, SQL_COMMIT);
    if (!odbc::succeeded(rc)) {
        Error e = odbc::makeError(SQL_HANDLE_DBC, h, "Committing the transaction");
        if (e.kind() == Error::Kind::NotSent || e.kind() == Error::Kind::ConnectionLost) {
            d->markLost();
        } else {
            SQLEndTran(SQL_HANDLE_DBC, h, SQL_ROLLBACK);
            SQLSetConnectAttr(h, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_ON)),
                              SQL_IS_UINTEGER);
        }
        d->transaction = false;
        d->transactionLost = false;
        throw e;
    }
    d->transaction = false;
    setAutocommit(h, true);
}

void Connection::rollback() noexcept
{
    if (!d->transaction)
        return;
    if (d->connected && !d->transactionLost) {
        const SQLHDBC h = d->dbc.get();
        // A link that fails here is marked by the next statement.
        SQLEndTran(SQL_HANDLE_DBC, h, SQL_ROLLBACK);
        SQLSetConnectAttr(h, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_ON)),
                          SQL_IS_UINTEGER);
    }
    d->transaction = false;
    d->transactionLost = false;
}

bool Connection::inTransaction() const { return d->transaction; }

} // namespace db
