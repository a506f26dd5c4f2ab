// dict: the entries of the ten drop-down lists, kept in 词典 and shown by the
// client in ascending 编号.
#include "tools/office.h"
#include "tools/office_commands.h"

#include "platform/transaction.h"

namespace tools {

namespace {

using office::Database;

const QString kCommand = QStringLiteral("dict");
const QString kUsage = QStringLiteral("dict list [COLUMN] | dict add COLUMN VALUE [--at N] | dict remove COLUMN VALUE  (--odbc CONN)");

// Joins the reason and the usage line into one message. Handing back the result of office::fail
// lets a caller report and leave in one return statement.
int usageError(const QString& why)
{
    return office::fail(kCommand, why + QStringLiteral("\nusage: quenmoor-admin ") + kUsage, office::kUsage);
}

// Prints its own message, naming the columns that would be accepted, so callers just return
// kRefused. It must run before a column name goes any further: remove puts the name into the text
// of a query, where it cannot be a bound parameter.
bool knownColumn(const QString& column)
{
    if (office::dictionaryColumns().contains(column))
        return true;
    office::fail(kCommand, QStringLiteral("%1 is not one of the form's drop-down lists: %2")
                               .arg(column, office::dictionaryColumns().join(QStringLiteral(", "))));
    return false;
}

// Prints one list in ascending 编号, a line per entry with number and value. With withColumn the
// column name comes first, so that lines from several lists can be told apart.
void printList(Database& db, const QString& column, bool withColumn)
{
    db::Recordset rs = db.select(QStringLiteral("SELECT {编号}, {值} FROM {词典} WHERE {字段} = ? ORDER BY {编号}"),
                                 {office::textValue(column)});
    for (; !rs.eof(); rs.moveNext()) {
        QStringList cells{office::text(rs.field(0)), office::text(rs.field(1))};
        if (withColumn)
            cells.prepend(column);
        office::sayCells(cells);
    }
}

// With a column, prints that list alone as two cells a line. Without one, prints the form's lists
// in the order of dictionaryColumns, then whatever other columns the table holds, three cells a
// line.
int list(Database& db, const QStringList& words)
{
    if (words.size() > 1)
        return usageError(QStringLiteral("dict list takes one column at most"));
    if (words.size() == 1) {
        if (!knownColumn(words.first()))
            return office::kRefused;
        printList(db, words.first(), false);
        return office::kDone;
    }
    for (const QString& column : office::dictionaryColumns())
        printList(db, column, true);
    // Rows for columns the form has no list for are shown too: the client
    // never reads them.
    db::Recordset others = db.select(QStringLiteral("SELECT DISTINCT {字段} FROM {词典} ORDER BY {字段}"));
    for (; !others.eof(); others.moveNext()) {
        const QString column = office::text(others.field(0));
        // The loop above has already printed the form's own columns; without this test they would
        // appear twice.
        if (!office::dictionaryColumns().contains(column))
            printList(db, column, true);
    }
    return office::kDone;
}

// Counts the rows holding exactly this column and value. add and remove call it after
// lockForWriting, inside their transaction, so that what they decide from the count still holds
// when they write.
qint64 entriesWithValue(Database& db, const QString& column, const QString& value)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM {词典} WHERE {字段} = ? AND {值} = ?"),
                     {office::textValue(column), office::textValue(value)})
        .value_or(0)
        .toLongLong();
}

// Inserts a value at the end of a list or at place N, all in one transaction. A value the list
// already holds is refused before anything is written.
int add(Database& db, const QStringList& words, const std::optional<QString>& at)
{
    if (words.size() != 2)
        return usageError(QStringLiteral("dict add takes a column and a value"));
    const QString& column = words.at(0);
    const QString& value = words.at(1);
    if (!knownColumn(column))
        return office::kRefused;
    if (value.isEmpty())
        return office::fail(kCommand, QStringLiteral("an empty entry could not be told from no choice; give a value"));
    std::optional<qint64> position;
    if (at) {
        position = office::wholeNumber(*at);
        if (!position || *position < 1 || *position > 1000000000)
            return usageError(QStringLiteral("--at takes a position from 1 on, not '%1'").arg(*at));
    }

    db::Transaction t(db.connection());
    // Two additions at once would both find the entry missing, or take one
    // number.
    db.lockForWriting(QStringLiteral("词典"));
    if (entriesWithValue(db, column, value) > 0)
        return office::fail(kCommand, QStringLiteral("%1 already lists %2").arg(column, value));
    // The list's numbers in the order the form shows them; a removal leaves
    // gaps, so place N is the N-th of them, not the number N.
    QList<qint64> numbers;
    // Rows without a number are left out: toLongLong would read them as 0, and they would push the
    // counted places along.
    db::Recordset listed = db.select(QStringLiteral("SELECT {编号} FROM {词典} WHERE {字段} = ? AND {编号} IS NOT NULL ORDER BY {编号}"),
                                     {office::textValue(column)});
    for (; !listed.eof(); listed.moveNext())
        numbers << listed.field(0).value().toLongLong();
    // Appending goes one past the largest number, not the count: 1, 2, 5 gives number 6 at place
    // 4. An empty list starts with number 1 at place 1.
    qint64 number = numbers.isEmpty() ? 1 : numbers.back() + 1;
    qint64 place = numbers.size() + 1;
    // A place past the end is no error: with three entries, --at 9 skips this branch and the value
    // is appended as the fourth.
    if (position && *position <= numbers.size()) {
        // The entries from that place on move down by one.
        place = *position;
        // Places count from 1, the list from 0. With numbers 1, 4, 5 and --at 2, number becomes 4;
        // the update turns 4 and 5 into 5 and 6, and the new entry takes the freed 4.
        number = numbers.at(place - 1);
        // Must come before the insert, or the new row would be moved as well. The test on 字段 keeps
        // the other lists' numbers as they are.
        db.exec(QStringLiteral("UPDATE {词典} SET {编号} = {编号} + 1 WHERE {字段} = ? AND {编号} >= ?"),
                {office::textValue(column), office::wholeValue(number)});
    }
    db.exec(QStringLiteral("INSERT INTO {词典} ({字段}, {值}, {编号}) VALUES (?, ?, ?)"),
            {office::textValue(column), office::textValue(value), office::wholeValue(number)});
    t.commit();
    office::say(QStringLiteral("%1: %2 added at %3").arg(column, value).arg(place));
    return office::kDone;
}

// Deletes the entry and reports how many applicants had chosen it; their rows in 考生 are only
// counted, not changed.
int remove(Database& db, const QStringList& words)
{
    if (words.size() != 2)
        return usageError(QStringLiteral("dict remove takes a column and a value"));
    const QString& column = words.at(0);
    const QString& value = words.at(1);
    if (!knownColumn(column))
        return office::kRefused;
    db::Transaction t(db.connection());
    db.lockForWriting(QStringLiteral("词典"));
    const qint64 entries = entriesWithValue(db, column, value);
    if (entries == 0)
        return office::fail(kCommand, QStringLiteral("%1 lists no %2").arg(column, value));
    // Takes out every row with this value, should the list hold it more than once. The remaining
    // entries keep their numbers, which is where the gaps that add allows for come from.
    db.exec(QStringLiteral("DELETE FROM {词典} WHERE {字段} = ? AND {值} = ?"),
            {office::textValue(column), office::textValue(value)});
    // The column name comes from the fixed list above, never from the user.
    const qint64 chosen = db.scalar(QStringLiteral("SELECT count(*) FROM {考生} WHERE {%1} = ?").arg(column),
                                    {office::textValue(value)})
                              .value_or(0)
                              .toLongLong();
    t.commit();
    office::say(QStringLiteral("%1: %2 removed").arg(column, value));
    if (chosen > 0)
        office::say(QStringLiteral("%1 applicant(s) chose %2: their forms show no choice for %3 until they pick again, "
                                   "and a submission writes an empty %3")
                        .arg(chosen)
                        .arg(value, column));
    return office::kDone;
}

} // namespace

// Checks the action and its options before opening the database, so a mistyped command needs no
// connection. The number of words is checked later, by the action itself.
int runDict(const QStringList& args)
{
    QCommandLineParser parser;
    const QCommandLineOption at(QStringLiteral("at"), QStringLiteral("position of the new entry"), QStringLiteral("N"));
    parser.addOption(at);
    if (!office::parse(parser, kCommand, kUsage, args))
        return office::kUsage;
    QStringList words = parser.positionalArguments();
    if (words.isEmpty())
        return usageError(QStringLiteral("say list, add or remove"));
    // Taking the action off leaves only its operands in words, so the size checks in list, add and
    // remove do not count it.
    const QString action = words.takeFirst();
    if (action != QLatin1String("list") && action != QLatin1String("add") && action != QLatin1String("remove"))
        return usageError(QStringLiteral("unknown action '%1'").arg(action));
    if (parser.isSet(at) && action != QLatin1String("add"))
        return usageError(QStringLiteral("--at goes with dict add"));
    Database db;
    if (!db.open(parser, kCommand))
        return db.failure();
    return office::runGuarded(kCommand, [&] {
        if (action == QLatin1String("list"))
            return list(db, words);
        if (action == QLatin1String("add"))
            return add(db, words, parser.isSet(at) ? std::optional<QString>(parser.value(at)) : std::nullopt);
        // Only remove can be left here, since other actions were turned away before the database
        // was opened.
        return remove(db, words);
    });
}

} // namespace tools
