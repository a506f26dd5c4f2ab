#pragma once
// Private to the data access layer: the state behind a Connection.

#include "platform/db.h"
#include "platform/deadline_p.h"
#include "platform/statement_p.h"

#include <QHash>
#include <QStringList>

#include <chrono>
#include <optional>

namespace db {

// How long past its own time-out a driver call may still wait before its
// connection is cut: drivers that keep their time-outs end the call first,
// with their own description.
constexpr std::chrono::seconds kDeadlineGrace{3};

// The query time-out of every statement: QUENMOOR_QUERY_TIMEOUT seconds
// (0 for none), 30 when the setting is absent or not a whole number.
int queryTimeoutSetting();

// Whether sql holds one of the words CREATE, ALTER, DROP or RENAME (in any
// case, as a word of its own): a statement that may change a table's columns
// or key. A name or a text that holds such a word only costs a fresh look.
bool mayChangeSchema(const QString& sql) noexcept;

// Whether a statement is kept prepared on its connection for the next run of
// the same text: one that begins (after blanks and opening parentheses)
// with SELECT, INSERT, UPDATE, DELETE or WITH, and may not change a schema.
// Transaction control and settings are run afresh every time.
bool keepsPrepared(const QString& sql) noexcept;

struct ConnectionPrivate {
    QString connectionString;
    int timeout = 15;
    bool fillsEmptyDatabaseFile = false;
    int queryTimeout = 30;
    // SQLite's wait for another connection's lock, in milliseconds, while
    // the connection opens (0: the string chose it, or the driver is no
    // SQLite).
    qint64 openLockWait = 0;
    // That wait for a statement: the query time-out, or the driver's own
    // wait when there is none (0).
    qint64 statementLockWait() const { return queryTimeout > 0 ? qint64(queryTimeout) * 1000 : odbc::kSQLiteDriverLockWait; }
    odbc::Handle dbc;
    bool connected = false;
    Engine engine = Engine::Unknown;
    qint64 statementsSent = 0;
    quint64 schemaGeneration = 0;
    // The primary-key columns of each table an update wrote back to, by
    // table name, as the catalogue gave them; emptied whenever the schema
    // generation moves on.
    QHash<QString, QStringList> primaryKeys;
    bool inTransaction = false;
    // A statement that may change a schema ran in the open transaction (or
    // the schemas were forgotten meanwhile): its end, a rollback undoing that
    // change included, moves the schema generation on once more.
    bool schemaChangedInTransaction = false;
    // The link the open transaction began on is gone: the rest of the
    // transaction must not run, one statement at a time, on a new one.
    bool transactionLost = false;
    // The sockets the driver opened to reach the server.
    odbc::Sockets sockets;
    // Cuts them when a statement outlives the query time-out.
    odbc::RepeatingDeadline statementDeadline{[this] { return sockets; }};
    // Statements kept prepared, by their text; released before the
    // connection handle, and given up when the schema generation moves on.
    odbc::StatementCache statements;

    void open();          // throws Error
    void schemaMayHaveChanged() noexcept;
    void markLost() noexcept;
    Engine detectEngine() const;
    void proveSQLiteDatabase(bool mustHoldPages); // throws Error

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
            throw Error(Error::Kind::ConnectionLost,
                        QStringLiteral("The connection was lost during the transaction; none of its work was kept."),
                        QStringLiteral("08S01"));
        try {
            return attempt(work);
        } catch (const Error& e) {
            // A new session would run the rest of a transaction on its own.
            if (e.kind() == Error::Kind::NotSent && !inTransaction) {
                markLost();
                open();
                try {
                    return attempt(work);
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

    // Arms the query time-out's deadline for what runs now, unless there is
    // nothing to watch or an outer run watches it already (work run within
    // another's keeps to the outer deadline); whether it did. throws Error
    // (no thread for the watch)
    bool watchStatement()
    {
        const bool watch = queryTimeout > 0 && !sockets.empty() && !statementDeadline.armed();
        if (watch)
            statementDeadline.arm(std::chrono::seconds(queryTimeout) + kDeadlineGrace);
        return watch;
    }
    // Ends the watch watchStatement began: whether its deadline passed (and
    // the link was cut), asked once it can no longer pass.
    bool endWatch() noexcept
    {
        statementDeadline.disarm();
        return statementDeadline.fired();
    }

    // One try of work, under the query time-out: a server that does not
    // answer in time loses the connection, and the work fails.
    template <typename Work>
    auto attempt(Work& work) -> decltype(work(SQLHDBC{}))
    {
        ++statementsSent;
        const bool watched = watchStatement();
        auto timedOut = [&] { return watched && endWatch(); };
        try {
            auto result = work(dbc.get());
            if (timedOut())
                markLost(); // the answer came as the link was cut
            return result;
        } catch (const Error& e) {
            if (timedOut())
                throw statementTimedOut(e);
            throw;
        } catch (...) {
            if (watched)
                endWatch();
            throw;
        }
    }
    Error statementTimedOut(const Error& e) const;

    odbc::Result run(const QString& sql, const Params& params, odbc::Reading reading,
                     odbc::BinaryValues binaryValues = odbc::BinaryValues::Read);
};

} // namespace db
