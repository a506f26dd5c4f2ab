/*
 * Shared plumbing for the office commands: option parsing, messages, standard input, one database
 * connection, and conversions between stored values and text. A command calls parse first and then
 * Database::open with the same parser, since open reads the --odbc value that parse registered and
 * checked. Statements go through select or exec, which expand {name} with sql() before the
 * connection sees them. A db::Error raised after opening travels up to runGuarded, which turns it
 * into an exit status. Lines from standard input share one buffered reader, so the order of the
 * reads decides which line each caller gets.
 */
#include "tools/office.h"

#include "data/fieldtext.h"
#include "tools/commands.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace office {

// The temporary stream is flushed when it is destroyed at the end of the statement, so the message
// is out before the caller goes on. Handing status back lets a caller report and leave with
// "return fail(...)".
int fail(const QString& command, const QString& text, int status)
{
    QTextStream(stderr) << "quenmoor-admin " << command << ": " << text << '\n';
    return status;
}

void say(const QString& text)
{
    QTextStream out(stdout);
    out << text << '\n';
    out.flush();
}

// Works on UTF-16 units. An ESC (0x1b) comes out as the four characters \x1b, and 0x7f to 0x9f are
// covered as well because terminals may obey the C1 controls there. Surrogates lie far above that
// range, so characters outside the basic plane pass through whole.
QString escaped(const QString& cell)
{
    QString out;
    out.reserve(cell.size());
    for (const QChar c : cell) {
        const char16_t u = c.unicode();
        if (u == u'\t')
            out += QLatin1String("\\t");
        else if (u == u'\n')
            out += QLatin1String("\\n");
        else if (u == u'\r')
            out += QLatin1String("\\r");
        else if (u < 0x20 || (u >= 0x7f && u <= 0x9f))
            out += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

void sayCells(const QStringList& cells)
{
    QStringList shown;
    shown.reserve(cells.size());
    for (const QString& cell : cells)
        shown << escaped(cell);
    say(shown.join(QLatin1Char('\t')));
}

bool parse(QCommandLineParser& parser, const QString& command, const QString& usage, const QStringList& args)
{
    const QCommandLineOption odbc(QStringLiteral("odbc"), QStringLiteral("ODBC connection string"),
                                  QStringLiteral("CONN"));
    parser.addOption(odbc);
    // With this mode -odbc means --odbc; by default Qt would read it as the bundled short options
    // o, d, b and c.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const auto refuse = [&](const QString& why) {
        fail(command, why + QStringLiteral("\nusage: quenmoor-admin ") + usage, kUsage);
        return false;
    };
    // parse() hands mistakes back, where process() would end the program itself. It takes the
    // first word for the program's name, so one is put in front of args.
    if (!parser.parse(QStringList{QStringLiteral("quenmoor-admin")} + args))
        return refuse(parser.errorText());
    if (parser.value(odbc).trimmed().isEmpty())
        return refuse(QStringLiteral("--odbc CONN is required (an ODBC connection string, as init-db takes)"));
    return true;
}


// Setting the string is inside the try as well, so a db::Error from preparing it is reported like
// a failed connection. m_failure is left as it is, which is kNoDatabase from the start.
bool Database::open(const QString& connectionString, const QString& command)
{
    try {
        m_connection.setConnectionString(db::existingDatabaseOnly(connectionString));
        m_connection.setConnectionTimeout(15);
        m_connection.open();
        return true;
    } catch (const db::Error& e) {
        fail(command, QStringLiteral("cannot open the database: ") + e.description(), kNoDatabase);
        return false;
    }
}

// Copies the text between placeholders unchanged and quotes what stands inside each pair of
// braces: "SELECT {a} FROM {b}" yields "SELECT ", quoted a, " FROM ", quoted b. Braces inside an
// SQL string literal would be replaced too, so values belong in the parameters.
QString Database::sql(const QString& text) const
{
    static const QRegularExpression name(QStringLiteral(R"(\{([^{}]+)\})"));
    QString out;
    qsizetype from = 0;
    for (auto it = name.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += m_connection.quoteIdentifier(m.captured(1));
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

bool Database::open(const QCommandLineParser& parser, const QString& command)
{
    QString connection = parser.value(QStringLiteral("odbc"));
    if (connection == QLatin1String("-")) {
        // This consumes the first line, so a later readLine or readSecretLine in the same run
        // starts at the second.
        const std::optional<QString> line = readLine();
        if (!line || line->trimmed().isEmpty()) {
            m_failure = fail(command, QStringLiteral("expected the connection string as the first line of standard input"), kUsage);
            return false;
        }
        connection = *line;
    } else if (tools::holdsPassword(connection)) {
        // Only a warning: the returned 0 is dropped and the connection is still opened below.
        fail(command, QStringLiteral("warning: the connection string on the command line holds a password (PWD=), "
                                     "which the process list and the shell's history keep; give --odbc - and the "
                                     "string on standard input instead"), 0);
    }
    return open(connection, command);
}

db::Recordset Database::select(const QString& text, const db::Params& params)
{
    db::Recordset rs;
    rs.open(m_connection, sql(text), params);
    return rs;
}

qint64 Database::exec(const QString& text, const db::Params& params) { return m_connection.execute(sql(text), params); }

void Database::lockForWriting(const QString& table)
{
    // The braces make sql() quote the table name when exec or select expands the statement.
    const QString name = QLatin1Char('{') + table + QLatin1Char('}');
    switch (engine()) {
    case db::Engine::PostgreSQL:
        // This mode conflicts with the lock that INSERT, UPDATE and DELETE take, and with itself,
        // so two commands cannot both hold it; a plain SELECT is not held up.
        exec(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(name));
        break;
    case db::Engine::SqlServer:
        // The count is not used. The query is there for its hints: TABLOCKX takes an exclusive
        // table lock and HOLDLOCK keeps it until the transaction ends.
        select(QStringLiteral("SELECT count(*) FROM %1 WITH (TABLOCKX, HOLDLOCK)").arg(name));
        break;
    default:
        // SQLite lets one writer in at a time; a write statement takes its
        // lock, even one that changes no row.
        exec(QStringLiteral("DELETE FROM %1 WHERE 1 = 0").arg(name));
        break;
    }
}

// No row, no column and a null first field all give nothing, so a caller cannot tell a missing row
// from a null value. Selecting a constant such as 1 turns this into a test for existence.
std::optional<QVariant> Database::scalar(const QString& text, const db::Params& params)
{
    db::Recordset rs = select(text, params);
    if (rs.eof() || rs.fieldCount() == 0 || rs.field(0).isNull())
        return std::nullopt;
    return rs.field(0).value();
}

// Returns the spelling in the row, not the typed one, so that later statements can match the row
// by plain equality.
std::optional<QString> Database::storedNumber(const QString& typed)
{
    db::Recordset rs = select(QStringLiteral("SELECT {身份证号码} FROM {考生} WHERE ")
                                  + db::sameTextCondition(engine(), QStringLiteral("{身份证号码}")),
                              {textValue(typed)});
    if (rs.eof())
        return std::nullopt;
    return text(rs.field(0));
}

// The body's own status passes through unchanged. Exceptions other than db::Error are not caught
// here.
int runGuarded(const QString& command, const std::function<int()>& body)
{
    try {
        return body();
    } catch (const db::Error& e) {
        return fail(command, QStringLiteral("the database refused; nothing was changed: ") + e.description(),
                    kDatabaseFailed);
    }
}

QString text(const db::Field& field)
{
    return fieldtext::textOf(field);
}

QString text(const db::Recordset& rs, const QString& name)
{
    return fieldtext::FieldToText(rs, name);
}

// Only the word false, in any letter case, counts as a no. Empty text, which is how a null reads,
// counts as a yes, so two empty columns give Accepted. The reviewed flag is tested first, so
// accepted has no effect on a row not yet reviewed.
Review reviewOf(const QString& reviewed, const QString& accepted)
{
    if (reviewed.toLower() == QLatin1String("false"))
        return Review::NotReviewed;
    if (accepted.toLower() == QLatin1String("false"))
        return Review::Rejected;
    return Review::Accepted;
}

QString reviewWord(Review state)
{
    switch (state) {
    case Review::NotReviewed: return QStringLiteral("未审核");
    case Review::Rejected: return QStringLiteral("审核未通过");
    case Review::Accepted: return QStringLiteral("审核通过");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

db::Param textValue(const QString& value) { return db::Param::textValue(value); }

db::Param flagValue(bool value)
{
    return db::Param::textValue(value ? QStringLiteral("True") : QStringLiteral("False"), db::ado::Boolean);
}

db::Param wholeValue(qint64 value) { return db::Param::numberValue(QString::number(value)); }

// Checks the characters itself, so blanks and digits of other scripts are refused. "-12" gives
// -12, while "-" has no digits and gives nothing.
std::optional<qint64> wholeNumber(const QString& text)
{
    const qsizetype sign = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype digits = text.size() - sign;
    // Eighteen digits reach at most 999999999999999999, below the qint64 limit of about 9.22e18,
    // so the conversion at the end cannot overflow. Leading zeros count towards the eighteen.
    if (digits < 1 || digits > 18)
        return std::nullopt;
    for (qsizetype i = sign; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return std::nullopt;
    }
    return text.toLongLong();
}

// Two is a minimum width, not a limit: room 3 and seat 7 give "0307", room 12 and seat 105 give
// "12105".
QString ticketNumber(qint64 room, qint64 seat)
{
    return QStringLiteral("%1%2").arg(room, 2, 10, QLatin1Char('0')).arg(seat, 2, 10, QLatin1Char('0'));
}

const QStringList& dictionaryColumns()
{
    static const QStringList columns{
        QStringLiteral("性别"),     QStringLiteral("民族"),     QStringLiteral("婚否"),
        QStringLiteral("政治面貌"), QStringLiteral("应聘岗位"), QStringLiteral("试卷语言"),
        QStringLiteral("教育类别"), QStringLiteral("蒙语水平"), QStringLiteral("所服务基层项目"),
        QStringLiteral("是否为退役大学生士兵"),
    };
    return columns;
}

namespace {

// Turns the terminal's echo off while a secret is typed.
class EchoOff {
public:
    EchoOff()
    {
        if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &m_saved) == 0) {
            termios quiet = m_saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            // m_active is set only if the change took effect, so the destructor restores nothing
            // it did not alter. TCSAFLUSH also discards input typed but not yet read.
            m_active = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~EchoOff()
    {
        if (m_active) {
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
            // The Enter that ended the secret was not echoed, so the cursor is still on the
            // prompt's line.
            std::fputc('\n', stderr);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios m_saved{};
    bool m_active = false;
};

} // namespace

std::optional<QString> readLine()
{
    // One reader for the whole run: a second one would lose what the first
    // had buffered.
    static QFile in;
    if (!in.isOpen() && !in.open(stdin, QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = in.readLine();
    // An empty line still arrives with its line end, so empty bytes mean the end of input or a
    // read error. A blank line therefore returns an empty string, not nothing.
    if (line.isEmpty())
        return std::nullopt;
    QString value;
    if (!tools::fromUtf8(line, &value)) {
        std::fputs("quenmoor-admin: standard input is not UTF-8 text\n", stderr);
        return std::nullopt;
    }
    while (value.endsWith(QLatin1Char('\n')) || value.endsWith(QLatin1Char('\r')))
        value.chop(1);
    return value;
}

std::optional<QString> readSecretLine(const QString& prompt)
{
    if (::isatty(STDIN_FILENO)) {
        // The prompt goes to stderr, which keeps it out of redirected output.
        std::fputs(prompt.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }
    // Must live until the function returns: the line is read first, then the destructor turns the
    // echo back on.
    const EchoOff echoOff;
    return readLine();
}

} // namespace office
