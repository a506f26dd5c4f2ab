/*
 * Reads the SQL scripts built into the program, cuts them into single statements and runs them one
 * after another on a VBDbOper's connection. The connected engine picks the script folder, so
 * create opens the connection before it asks for the statements. Tables already in the database
 * are then compared with the script's column names, and this comparison ends before the first
 * statement runs. Database errors become a false result with a text for the caller, and no message
 * box is shown.
 */
#include "data/schema.h"

#include "data/vbdboper.h"

#include <QFile>
#include <QRegularExpression>

namespace schema {

namespace {

// A resource that cannot be opened gives an empty text, which splitStatements turns into an empty
// list rather than an error.
QString resource(const QString& name)
{
    QFile f(QStringLiteral(":/db/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The empty name marks an engine without scripts: statements then returns an empty list, and
// create reports that as its own failure.
QString folderFor(db::Engine engine)
{
    switch (engine) {
    case db::Engine::SQLite: return QStringLiteral("sqlite");
    case db::Engine::PostgreSQL: return QStringLiteral("postgresql");
    case db::Engine::SqlServer: return QStringLiteral("sqlserver");
    default: return {};
    }
}

} // namespace

QStringList splitStatements(const QString& text)
{
    QStringList out;
    QString current;
    bool inDollarQuote = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // Whole-line comments are dropped even in the middle of a statement, but kept inside a
        // "$$" body, where they belong to the function's text.
        if (!inDollarQuote && trimmed.startsWith(QLatin1String("--")))
            continue;
        current += line + QLatin1Char('\n');
        // An odd count opens or closes a body; a line holding both marks changes nothing. This
        // must come before the semicolon test, so that a closing line such as "$$;" ends its
        // statement.
        if (line.count(QLatin1String("$$")) % 2 == 1)
            inDollarQuote = !inDollarQuote;
        if (!inDollarQuote && trimmed.endsWith(QLatin1Char(';'))) {
            QString statement = current.trimmed();
            // The trim has already removed spaces and line ends after the semicolon, so the one
            // character cut here is the semicolon itself. A line with nothing but ";" leaves an
            // empty text and is skipped.
            statement.chop(1);
            if (!statement.trimmed().isEmpty())
                out << statement;
            current.clear();
        }
    }
    // A last statement without a closing semicolon still counts.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

QString missingColumns(db::Connection& connection, const QStringList& statements)
{
    static const QRegularExpression table(QStringLiteral(R"(CREATE TABLE (?:IF NOT EXISTS )?[\["]([^\]"]+)[\]"]\s*\()"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Finds a quoted name at the start of a line with a type word after it, so each column needs a
    // line of its own below the opening parenthesis. A line such as PRIMARY KEY ("id") starts with
    // a bare word and is passed over.
    static const QRegularExpression column(QStringLiteral(R"(^\s*[\["]([^\]"]+)[\]"]\s+[A-Za-z])"),
                                           QRegularExpression::MultilineOption);
    QStringList problems;
    for (const QString& statement : statements) {
        const QRegularExpressionMatch t = table.match(statement);
        if (!t.hasMatch())
            continue;
        QStringList expected;
        for (auto it = column.globalMatch(statement, t.capturedEnd()); it.hasNext();)
            expected << it.next().captured(1);
        db::Recordset rs;
        try {
            // The condition is never true, so no rows come back, yet the recordset still carries
            // the table's field names.
            rs.open(connection, QStringLiteral("SELECT * FROM ") + connection.quoteIdentifier(t.captured(1))
                                    + QStringLiteral(" WHERE 1 = 0"));
        } catch (const db::Error&) {
            continue; // not there yet: the statement makes it
        }
        QStringList present;
        for (int i = 0; i < rs.fieldCount(); ++i)
            present << rs.field(i).name();
        // PostgreSQL tells quoted names by their case; the others do not.
        const Qt::CaseSensitivity sensitivity
            = connection.engine() == db::Engine::PostgreSQL ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // With "id" and "photo" expected and only "ID" present, SQLite lacks just "photo", while
        // PostgreSQL lacks both.
        QStringList missing;
        for (const QString& name : expected) {
            if (!present.contains(name, sensitivity))
                missing << name;
        }
        if (!missing.isEmpty())
            problems << QStringLiteral("the table %1 is there already without the column(s) %2")
                            .arg(t.captured(1), missing.join(QStringLiteral(", ")));
    }
    if (problems.isEmpty())
        return {};
    return problems.join(QStringLiteral("; ")) + QStringLiteral(" (a database of another application, or of an older "
                                                                 "schema?); nothing there was changed");
}

QStringList statements(db::Engine engine, bool sample)
{
    const QString folder = folderFor(engine);
    if (folder.isEmpty())
        return {};
    QStringList out = splitStatements(resource(folder + QStringLiteral("/schema.sql")));
    if (sample) {
        // SQL Server needs its national-text literals; the others share one file.
        const QString own = folder + QStringLiteral("/sample.sql");
        out += splitStatements(resource(QFile::exists(QStringLiteral(":/db/") + own) ? own : QStringLiteral("sample.sql")));
    }
    return out;
}

bool create(VBDbOper& db, bool sample, QString* error)
{
    // The empty text means the connection string used last, and Prompt is false because the
    // failure goes to *error instead of a box.
    if (!db.OpenDataBase(QString(), false)) {
        if (error)
            *error = QStringLiteral("The database connection could not be opened.");
        return false;
    }
    db::Connection& c = db.Connection();
    const QStringList list = statements(c.engine(), sample);
    if (list.isEmpty()) {
        if (error)
            *error = QStringLiteral("This kind of database has no schema here (SQLite, PostgreSQL and SQL Server have).");
        return false;
    }
    try {
        // A table that is there already is left as it is: it must have every
        // column the schema gives it, or the client and the office's commands
        // would fail on it later.
        const QString problem = missingColumns(c, list);
        if (!problem.isEmpty()) {
            if (error)
                *error = problem;
            return false;
        }
        // Runs in script order and stops at the first failure. No transaction is begun here, so
        // this function does not undo the statements that ran before it.
        for (const QString& s : list)
            c.execute(s);
    } catch (const db::Error& e) {
        if (error)
            *error = e.description();
        return false;
    }
    return true;
}

} // namespace schema
