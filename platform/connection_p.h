#pragma once
// Private to the data access layer: the state behind a Connection.

#include "platform/db.h"
#include "platform/statement_p.h"

namespace db {

struct ConnectionPrivate {
    QString connectionString;
    int timeout = 15;
    odbc::Handle dbc;
    bool connected = false;
    Engine engine = Engine::Unknown;
    qint64 statementsSent = 0;
    bool transaction = false;     // between beginTransaction and commit/rollback
    bool transactionLost = false; // the link of that transaction is gone

    void open();          // throws Error
    void markLost() noexcept;
    Engine detectEngine() const;

    // Runs work on the open connection. A link failure marks the connection
    // not open; when the server cannot have received the statement (it had
    // ended the session before), the connection is opened again and the
    // work retried once. Anything the server may have run is never retried.
    template <typename Work>
    auto withConnection(Work work) -> decltype(work(SQLHDBC{}))
    {
        if (!connected)
            throw Error(Error::Kind::Usage, QStringLiteral("The connection is not open."), QStringLiteral("08003"));
        if (transactionLost)
            throw Error(Error::Kind::NotSent, QStringLiteral("The transaction was lost with the link to the server."),
                        QStringLiteral("08007"));
        try {
            ++statementsSent;
            return work(dbc.get());
        } catch (const Error& e) {
            // A new link carries no part of the transaction: nothing is retried.
            if (transaction && (e.kind() == Error::Kind::NotSent || e.kind() == Error::Kind::ConnectionLost)) {
                markLost();
                throw;
            }
            if (e.kind() == Error::Kind::NotSent) {
                markLost();
                open();
                ++statementsSent;
                try {
                    return work(dbc.get());
                } catch (const Error& again) {
                    if (again.kind() == Error::Kind::NotSent || again.kind() == Error::Kind::ConnectionLost)
                        markLost();
                    throw;
                }
            }
            if (e.kind() == Error::Kind::ConnectionLost)
                markLost();
            throw;
        }
    }

    odbc::Result run(const QString& sql, const Params& params, bool fetch);
};

} // namespace db
