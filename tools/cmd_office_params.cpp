// phase and param: the rows of 参数 the client reads at start-up.
#include "tools/office.h"
#include "tools/office_commands.h"

#include "platform/transaction.h"

namespace tools {

namespace {

using office::Database;

// Reads and writes the rows of 参数 by name. runPhase and runParam both check their words first,
// then open the database and work inside runGuarded, whose result becomes the exit code. Reading
// goes through parameter, writing through setParameter, which takes its own transaction and lock.
// The phase is an ordinary row named 考试状态; runPhase adds only what phaseMeaning says about its
// value.
const QString kPhase = QStringLiteral("考试状态");
const QString kRegistration = QStringLiteral("报名");
const QString kPrinting = QStringLiteral("打印准考证");

// The value the client takes for a parameter: the first row of that name.
std::optional<QString> parameter(Database& db, const QString& name)
{
    db::Recordset rs = db.select(QStringLiteral("SELECT {值} FROM {参数} WHERE {名称} = ?"), {office::textValue(name)});
    // No row and a row with empty text are different results: param fails on the first and prints
    // the second.
    if (rs.eof())
        return std::nullopt;
    return office::text(rs.field(0));
}

// Gives every row of that name the value, or adds the row; the client reads
// whichever row comes first, so all of them must agree.
void setParameter(Database& db, const QString& name, const QString& value)
{
    // The lock, the count and the write belong to one transaction, so the count still holds when
    // the branch below acts on it.
    db::Transaction t(db.connection());
    // Two commands at once would both find the name missing and add a row
    // each.
    db.lockForWriting(QStringLiteral("参数"));
    const qint64 rows
        = db.scalar(QStringLiteral("SELECT count(*) FROM {参数} WHERE {名称} = ?"), {office::textValue(name)})
              .value_or(0)
              .toLongLong();
    // The update has no limit to one row: if three rows carry the name, all three get the value.
    if (rows > 0)
        db.exec(QStringLiteral("UPDATE {参数} SET {值} = ? WHERE {名称} = ?"),
                {office::textValue(value), office::textValue(name)});
    else
        db.exec(QStringLiteral("INSERT INTO {参数} ({名称}, {值}) VALUES (?, ?)"),
                {office::textValue(name), office::textValue(value)});
    t.commit();
}

// What the client makes of a stored phase (compared exactly, blanks count).
QString phaseMeaning(const std::optional<QString>& stored)
{
    // This test comes before the comparisons because an empty phase opens registration, while
    // other unknown text closes everything.
    if (!stored || stored->isEmpty())
        return QStringLiteral("registration open (the client reads an empty or missing phase as 报名)");
    // No trimming here: 报名 followed by a blank fails both comparisons and is reported as closed.
    if (*stored == kRegistration)
        return QStringLiteral("registration open: applicants submit and correct their forms; printing is closed");
    if (*stored == kPrinting)
        return QStringLiteral("ticket printing open: accepted applicants print their tickets; submission is closed");
    return QStringLiteral("closed: neither submission nor printing (only 报名 and 打印准考证 open anything)");
}

} // namespace

int runPhase(const QStringList& args)
{
    const QString command = QStringLiteral("phase");
    const QString usage = QStringLiteral("phase [报名|打印准考证|TEXT] --odbc CONN");
    QCommandLineParser parser;
    if (!office::parse(parser, command, usage, args))
        return office::kUsage;
    const QStringList words = parser.positionalArguments();
    // A phase with an unquoted blank arrives as two words and is refused here, before the database
    // is opened.
    if (words.size() > 1)
        return office::fail(command, QStringLiteral("one phase at most\nusage: quenmoor-admin ") + usage, office::kUsage);
    Database db;
    if (!db.open(parser, command))
        return db.failure();
    return office::runGuarded(command, [&] {
        // Without a word the command only reads; setParameter is not reached.
        if (words.isEmpty()) {
            const std::optional<QString> stored = parameter(db, kPhase);
            office::say(QStringLiteral("%1: %2\n%3").arg(kPhase, office::escaped(stored.value_or(QString())), phaseMeaning(stored)));
            return office::kDone;
        }
        // Any text is accepted, not just the two known phases; other text is how an office closes
        // both submission and printing.
        setParameter(db, kPhase, words.first());
        office::say(QStringLiteral("%1 is now %2\n%3").arg(kPhase, words.first(), phaseMeaning(words.first())));
        return office::kDone;
    });
}

int runParam(const QStringList& args)
{
    const QString command = QStringLiteral("param");
    const QString usage = QStringLiteral("param [NAME [VALUE]] --odbc CONN");
    QCommandLineParser parser;
    if (!office::parse(parser, command, usage, args))
        return office::kUsage;
    const QStringList words = parser.positionalArguments();
    if (words.size() > 2)
        return office::fail(command, QStringLiteral("a name and a value at most (quote a value with blanks)\nusage: quenmoor-admin ") + usage,
                            office::kUsage);
    Database db;
    if (!db.open(parser, command))
        return db.failure();
    return office::runGuarded(command, [&] {
        if (words.isEmpty()) {
            // Sorting by name puts rows that share a name next to each other.
            db::Recordset rs = db.select(QStringLiteral("SELECT {名称}, {值} FROM {参数} ORDER BY {名称}"));
            for (; !rs.eof(); rs.moveNext())
                office::sayCells({office::text(rs.field(0)), office::text(rs.field(1))});
            return office::kDone;
        }
        if (words.size() == 1) {
            const std::optional<QString> value = parameter(db, words.first());
            // A missing name is a failure here, whereas phase reports a missing row as open
            // registration.
            if (!value)
                return office::fail(command, QStringLiteral("no parameter is named %1").arg(words.first()));
            office::say(*value);
            return office::kDone;
        }
        // An empty VALUE still counts as a second word, so it leads here and writes instead of
        // reading.
        setParameter(db, words.at(0), words.at(1));
        office::say(QStringLiteral("%1 is now %2").arg(words.at(0), words.at(1)));
        return office::kDone;
    });
}

} // namespace tools
