#pragma once
// Our data access layer over ODBC: a connection, bound parameters, recordsets
// with every row fetched on open, fields with ADO type codes, update of the
// current row, the tables schema rowset.
//
// Error model: every operation that talks to a driver throws db::Error on
// failure, carrying the driver's own description. The system's classes above
// (VBDbOper and friends) catch it at their boundary and report by result.
// No driver handle or driver detail shows in this header.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <vector>

namespace db {

// A failure reported by the driver or by this layer.
class Error : public std::runtime_error {
public:
    enum class Kind {
        Driver,        // the driver or the server refused
        ConnectionLost,// the link to the server is gone; the statement may have run
        NotSent,       // the link was gone before the statement reached the server
        Conversion,    // a bound value could not be converted to its kind
        Usage,         // the layer was asked for something it cannot do
    };
    Error(Kind kind, QString description, QString sqlState = {}, int nativeCode = 0);

    Kind kind() const { return m_kind; }
    // What the user is shown: the driver's SQLSTATE and message, never a bare number.
    const QString& description() const { return m_description; }
    const QString& sqlState() const { return m_sqlState; }
    int nativeCode() const { return m_nativeCode; }

private:
    Kind m_kind;
    QString m_description;
    QString m_sqlState;
    int m_nativeCode;
};

// One statement parameter, bound to a positional '?'.
struct Param {
    enum class Kind { Text, Number, Date, Binary };
    Kind kind = Kind::Text;
    bool isNull = false;
    QString text;        // Text, Number (decimal notation) and Date
    QByteArray bytes;    // Binary
    // For Text parameters: the ADO type code of the column the value is meant
    // for, when the caller knows it (0 otherwise). Lets the layer hand the
    // value to engines that will not convert a text themselves (a flag column
    // on PostgreSQL takes "True" only as a boolean parameter).
    int columnType = 0;

    static Param textValue(const QString& t, int columnType = 0);
    static Param numberValue(const QString& t);
    static Param dateValue(const QString& t);
    static Param binaryValue(const QByteArray& b);
    static Param null(Kind k = Kind::Text);
};
using Params = QList<Param>;

// ADO data type codes as the system knows them.
namespace ado {
constexpr int Empty = 0, SmallInt = 2, Integer = 3, Single = 4, Double = 5, Currency = 6,
              Date = 7, BSTR = 8, Error = 10, Boolean = 11, Variant = 12, Decimal = 14,
              TinyInt = 16, UnsignedTinyInt = 17, UnsignedSmallInt = 18, UnsignedInt = 19,
              BigInt = 20, UnsignedBigInt = 21, GUID = 72, Binary = 128, Char = 129,
              WChar = 130, Numeric = 131, DBDate = 133, DBTime = 134, DBTimeStamp = 135,
              VarChar = 200, LongVarChar = 201, VarWChar = 202, LongVarWChar = 203,
              VarBinary = 204, LongVarBinary = 205;
}

// Maps an ODBC SQL type, with the driver's type name for the cases where the
// SQL type alone misleads (SQLite reports IMAGE as text), to an ADO type code.
int adoTypeFromSql(int sqlType, const QString& typeName);

enum class Engine { Unknown, SQLite, PostgreSQL, SqlServer, Access };

class Recordset;
struct ConnectionPrivate;
struct RecordsetData;

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // 1 when open, 0 otherwise. Notices a connection the server has dropped.
    int state() const;

    // Taken for the next open. OLE DB style strings ("Provider=...") are
    // translated to ODBC; anything else is used as an ODBC string as it stands.
    void setConnectionString(const QString& s);
    QString connectionString() const;
    void setConnectionTimeout(int seconds);
    int connectionTimeout() const;
    // An open that may not create a SQLite database (NoCreat=1, or a data
    // source of the client's) refuses a file of no bytes too, unless told
    // here that it is to fill one with the tables (quenmoor-admin init-db on
    // a file made beforehand with its owner and mode).
    void setFillsEmptyDatabaseFile(bool fills);
    // Seconds a statement may wait for the server before it fails and the
    // connection is closed (0: no limit). Taken from QUENMOOR_QUERY_TIMEOUT
    // at every open, 30 when that is not set.
    int queryTimeout() const;

    void open();   // throws Error
    void close() noexcept;

    // Runs a statement; any result is released at once. Returns the number of
    // rows it changed, as the driver tells it (-1 when it does not). throws Error
    qint64 execute(const QString& sql, const Params& params = {});
    // Runs a query and tells whether it returns at least one row; its
    // columns are neither described nor read. throws Error
    bool hasRows(const QString& sql, const Params& params = {});

    // The engine behind the open connection (Unknown when not open).
    Engine engine() const;

    // A table or column name written in the quoting the connected engine
    // accepts: [name] where square brackets work, "name" otherwise.
    QString quoteIdentifier(const QString& name) const;

    // Number of statements sent to the server since the connection object was
    // made (opens not counted). Benchmarks and tests read it.
    qint64 statementsSent() const;

    // What callers learnt of the tables (their columns, their keys) holds
    // while this number stays the same. It grows at every open (a reconnect
    // may reach a changed database), after every statement that could change
    // a schema (one holding CREATE, ALTER, DROP or RENAME as a word), again
    // at the end of a transaction in which such a statement ran (a rollback
    // may undo it) and at forgetSchemas(). Changes made through other connections are not
    // seen: the caller that makes them calls forgetSchemas().
    quint64 schemaGeneration() const;
    void forgetSchemas() noexcept;

    // Transactions. Between beginTransaction and commit or rollback every
    // statement on this connection belongs to one transaction. A link lost
    // meanwhile is not opened again behind the caller's back: the statement
    // fails, the server drops what it had received, and commit reports it.
    void beginTransaction();        // throws Error
    void commit();                  // throws Error; the transaction is over either way
    void rollback() noexcept;
    bool inTransaction() const;

private:
    friend class Recordset;
    std::unique_ptr<ConnectionPrivate> d;
};

// One column of a recordset's current row. A field made before its recordset
// was closed or opened again fails every call with an Error.
class Field {
public:
    QString name() const;
    int type() const;              // ADO type code
    qint64 definedSize() const;
    qint64 actualSize() const;     // bytes of the current value; throws at end of data
    bool isNull() const;           // throws at end of data
    QVariant value() const;        // null QVariant for null; throws at end of data
    // The value as text, as the client shows it: what value().toString()
    // gives, but "True" or "False" for a flag and the empty text for null;
    // made straight from the fetched text where that is the value's text.
    // throws at end of data
    QString text() const;
    // The next size bytes of the value, after those earlier reads of this
    // row's value returned: the whole content for a first read of at least
    // the actual size, nothing once everything was read.
    QByteArray getChunk(qint64 size) const;
    // The first append after a read (or after moving) replaces the content,
    // later ones add to it. Written back by Recordset::update().
    void appendChunk(const QByteArray& bytes);
    void setValue(const QVariant& v);

private:
    friend class Recordset;
    Field(const std::shared_ptr<RecordsetData>& data, int index, quint64 generation);
    std::shared_ptr<RecordsetData> d;
    int m_index;
    quint64 m_generation;
};

// Rows of a query, every one fetched when it opens. A default-made recordset
// is not open (state 0). Copies share the same rows, as object variables do.
class Recordset {
public:
    // Whether open reads the values of binary columns. LeaveUnread serves a
    // caller that only writes them (storing a photo over the one stored): a
    // value left unread is a failure to read until it is written with
    // appendChunk or setValue.
    enum class BinaryValues { Read, LeaveUnread };

    Recordset();
    // Makes this variable a new recordset, not open, as assigning Recordset()
    // to it does: its copies and fields keep what it held. Nothing is made
    // anew when nothing else shares it.
    void renew();
    int state() const;   // 1 open, 0 not
    void open(Connection& connection, const QString& source, const Params& params = {},
              BinaryValues binaryValues = BinaryValues::Read); // throws Error
    void close() noexcept;

    bool eof() const;
    void moveNext();
    void moveFirst();
    qint64 recordCount() const;

    // The value of a column in any row (both from 0), as Field::value() gives
    // it for that row, without moving the current row. Grids read their cells
    // this way. Changes not yet written back by update() are not seen. throws Error
    QVariant valueAt(qint64 row, int column) const;
    // The text of a cell as the grids show it: as Field::text() gives it for
    // that row, but nothing for binary data; made without a Field or a
    // QVariant where the fetched text is the value's. throws Error
    QString textAt(qint64 row, int column) const;

    int fieldCount() const;
    bool hasField(const QString& name) const;
    Field field(int index) const;            // throws Error when there is none
    Field field(const QString& name) const;  // throws Error when there is none

    // Writes changed fields of the current row back. Needs a recordset opened
    // over one table with a primary key; the row is found by its key and its
    // changed columns' old values, so a row changed or removed meanwhile makes
    // the update fail. throws Error
    void update();

    // Open the tables schema rowset of a connection: TABLE_NAME, TABLE_TYPE, ...
    // TABLE_TYPE speaks the vocabulary of OLE DB's tables rowset: "TABLE" and
    // "VIEW" are the user's own tables and views, the engine's catalogue comes
    // as "SYSTEM TABLE" or "SYSTEM VIEW", whatever the driver called them.
    // On PostgreSQL only the schemas of the session's search path are listed:
    // the tables the connection reaches by their bare names.
    void openTablesSchema(Connection& connection); // throws Error

private:
    std::shared_ptr<RecordsetData> d;
};

// The connection string with SQLite's driver told to open only a database
// file that is there (NoCreat=1), unless the string says otherwise: a
// mistyped path must fail the open, not leave an empty database behind.
// Other strings as they stand.
QString existingDatabaseOnly(const QString& connectionString);

// The condition that a key column (quoted as the engine quotes it) holds the
// text of one bound value, compared as SQL Server's collation compares texts:
// the case of letters and trailing blanks do not count. That is how an ID
// number written "11010519491231002x " finds its row, on every engine. The
// schemas index upper(rtrim(column)) on SQLite and PostgreSQL, so the
// comparison uses that index; SQL Server and Access compare so already.
QString sameTextCondition(Engine engine, const QString& quotedColumn);

} // namespace db
