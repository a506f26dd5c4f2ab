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
    bool inTransaction = false;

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
        try {
            ++statementsSent;
            return work(dbc.get());
        } catch (const Error& e) {
            // A new session would run the rest of a transaction on its own.
            if (e.kind() == Error::Kind::NotSent && !inTransaction) {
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
            if (e.kind() == Error::Kind::ConnectionLost || e.kind() == Error::Kind::NotSent)
                markLost();
            throw;
        }
    }

    odbc::Result run(const QString& sql, const Params& params, bool fetch,
                     odbc::BinaryValues binaryValues = odbc::BinaryValues::Read);
};

} // namespace db
