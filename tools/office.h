#pragma once
// What the personnel office's commands share: their options, the one
// connection of a run, the applicant's review state as the client reads it,
// and the exit statuses.
//
// Error model: the database layer throws db::Error; each command catches it
// at its end (runGuarded) and reports the database's description.

#include "platform/db.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace office {

// Exit statuses of the office's commands.
constexpr int kDone = 0;
constexpr int kRefused = 1;      // bad input or an unknown row: nothing was changed
constexpr int kUsage = 2;
constexpr int kNoDatabase = 3;
constexpr int kDatabaseFailed = 4;
constexpr int kFileFailed = 5;

// Writes "quenmoor-admin COMMAND: text" to stderr and returns status.
int fail(const QString& command, const QString& text, int status = kRefused);
// A line on stdout, written at once so that output and messages keep their order.
void say(const QString& text);
// A line of cells on stdout, separated by tabs. Control characters in a cell
// (a tab or a line end typed into a form, an escape sequence) are written as
// \t, \n, \r or \xHH, so that no value can make a line of its own or reach
// the terminal as a command.
void sayCells(const QStringList& cells);
// A cell as sayCells writes it.
QString escaped(const QString& cell);

// Parses args (the words after the command's name) with the options given
// and --odbc, which every office command needs. On a mistake reports it with
// the usage line and returns false.
bool parse(QCommandLineParser& parser, const QString& command, const QString& usage, const QStringList& args);

// The shared database, opened from an ODBC connection string.
class Database {
public:
    // Reports a failure (with the driver's description, the password blanked
    // out) and returns false.
    bool open(const QString& connectionString, const QString& command);
    // Opens the connection string of --odbc. Given as -, it is the first line
    // of standard input, which keeps a password out of the process list and
    // the shell's history; a password on the command line is warned about.
    bool open(const QCommandLineParser& parser, const QString& command);
    // The exit status of the last failed open.
    int failure() const { return m_failure; }

    db::Connection& connection() { return m_connection; }
    db::Engine engine() const { return m_connection.engine(); }

    // sql with every {name} written as a quoted table or column name, so the
    // statements read with their Chinese names. Values never go there.
    QString sql(const QString& text) const;
    db::Recordset select(const QString& text, const db::Params& params = {});
    // Returns the number of rows the statement changed (-1: not told).
    qint64 exec(const QString& text, const db::Params& params = {});
    // Within a transaction: keeps every other writer of the table (a name
    // the code gives, never the user) out until it ends; readers go on.
    void lockForWriting(const QString& table);
    // The first column of the first row, or nothing.
    std::optional<QVariant> scalar(const QString& text, const db::Params& params = {});
    // The ID number as the applicant's row holds it, for one typed with its
    // letter in the other case or with trailing blanks (as the login finds
    // it); nothing when no row holds it.
    std::optional<QString> storedNumber(const QString& typed);

private:
    db::Connection m_connection;
    int m_failure = kNoDatabase;
};

// Runs body and turns a db::Error into the database's description on stderr.
int runGuarded(const QString& command, const std::function<int()>& body);

// A field's value as the client's windows read it: empty for null, flags as
// "True" and "False".
QString text(const db::Field& field);
QString text(const db::Recordset& rs, const QString& name);

// The review state as the application window shows it: 审核 reading false is
// not reviewed; else 通过 reading false is rejected; anything else accepted.
enum class Review { NotReviewed, Rejected, Accepted };
Review reviewOf(const QString& reviewed, const QString& accepted);
// The state in the client's own words: "未审核", "审核未通过", "审核通过".
QString reviewWord(Review state);

// Bound values.
db::Param textValue(const QString& value);
db::Param flagValue(bool value);
db::Param wholeValue(qint64 value);

// A whole number written in decimal digits (a sign allowed), or nothing.
std::optional<qint64> wholeNumber(const QString& text);

// The ticket number the client prints: room number and seat number, each at
// least two digits, joined.
QString ticketNumber(qint64 room, qint64 seat);

// The ten columns whose drop-downs the dictionary fills, in the form's order.
const QStringList& dictionaryColumns();

// The next line of standard input without its line end; nothing when input
// ends before any character.
std::optional<QString> readLine();
// The same with the terminal's echo off, after a prompt on a terminal.
std::optional<QString> readSecretLine(const QString& prompt);

} // namespace office
