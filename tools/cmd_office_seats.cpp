// rooms and seats: the examination rooms in 考场 and the room and seat of
// each accepted applicant, from which the client builds the ticket number.
#include "tools/office.h"
#include "tools/office_commands.h"
#include "tools/office_csv.h"

#include "platform/transaction.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <limits>

namespace tools {

namespace {

using office::Database;

// Maintains the rooms in 考场 and the room and seat columns of 考生. runRooms and runSeats check the
// whole command line before opening the database, then pass on to one function for each action.
// importRooms, assign and clear each open a transaction, take the lock of lockSeating, read the
// present state under it and commit last, so a refusal on the way changes nothing. Applicants
// point to a room by its 编号, while its 考场号 goes into the ticket number. Rooms have to be there
// first: assign refuses to run without them.
const QString kRoomsUsage = QStringLiteral("rooms import FILE.csv [--replace] | rooms list  (--odbc CONN)");
const QString kSeatsUsage = QStringLiteral("seats assign --per-room N [--room-size ROOM=N,...] [--order post,ID] | "
                                           "seats clear | seats list  (--odbc CONN)");

// Returns the exit code, so that a caller can report and leave in one statement.
int usageError(const QString& command, const QString& usage, const QString& why)
{
    return office::fail(command, why + QStringLiteral("\nusage: quenmoor-admin ") + usage, office::kUsage);
}

// The largest signed 32-bit integer, which is also the limit of the integer arrays in
// writeSeatsAtOnce.
constexpr qint64 kLargestKey = 2147483647;

// A whole number from 0 to the largest the room columns hold.
std::optional<qint64> roomNumber(const QString& text)
{
    const std::optional<qint64> n = office::wholeNumber(text);
    // 0 is a valid number and 2147483648 is not; text that is no whole number gives the same empty
    // result.
    if (!n || *n < 0 || *n > kLargestKey)
        return std::nullopt;
    return n;
}

// Seat assignments wait for one another, and for a room import: two at once
// would hand out the same free seat.
void lockSeating(Database& db) { db.lockForWriting(QStringLiteral("考场")); }

// ---- rooms ----

struct Room {
    int line = 0;
    // Identifies the row: 考场编号 of an applicant holds this value, and an import decides by it
    // whether to update or insert.
    qint64 key = 0;   // 编号
    // The part that goes into the ticket number, so two rooms must not share it.
    qint64 number = 0; // 考场号
    QString place;
};

// Lines of a file that could not be applied, in the order of the file.
class Problems {
public:
    // Line 0 stands for the file as a whole.
    void add(int line, const QString& text)
    {
        m_lines.insert(line, line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(text) : text);
    }
    bool isEmpty() const { return m_lines.isEmpty(); }
    // Reports every line and returns kRefused.
    int report(const QString& command, const QString& path) const
    {
        // Each problem is printed as its own failure; only the code of the closing summary is
        // returned.
        for (const QString& p : m_lines)
            office::fail(command, path + QStringLiteral(", ") + p);
        return office::fail(command, QStringLiteral("%1 line(s) could not be applied; nothing was changed").arg(m_lines.size()));
    }

private:
    QMultiMap<int, QString> m_lines;
};

// Adds the file's rooms and updates those it names again; with replace, the
// rooms it does not name go, unless an applicant is seated in one.
int importRooms(Database& db, const QString& path, bool replace)
{
    const QString command = QStringLiteral("rooms");
    QList<office::csv::Record> records;
    QString error;
    if (!office::csv::readFile(path, &records, &error))
        return office::fail(command, error + QStringLiteral("; nothing was changed"));
    // The heading is known by its first field alone. Each record carries its own line number, so
    // dropping the heading does not shift the lines named in messages.
    if (!records.isEmpty() && records.first().fields.value(0) == QStringLiteral("编号"))
        records.removeFirst();

    Problems problems;
    QList<Room> rooms;
    // These two maps serve twice: they find repeats within the file, and later they are compared
    // with the rooms already stored.
    QHash<qint64, int> keyLine;
    QHash<qint64, int> numberLine;
    for (const office::csv::Record& r : records) {
        if (r.fields.size() != 3) {
            problems.add(r.line, QStringLiteral("%1 field(s), expected 3 (编号, 考场号, 地点)").arg(r.fields.size()));
            continue;
        }
        const std::optional<qint64> key = roomNumber(r.fields.at(0));
        const std::optional<qint64> number = roomNumber(r.fields.at(1));
        if (!key || !number) {
            problems.add(r.line, QStringLiteral("编号 and 考场号 must be whole numbers from 0 to %1, not '%2' and '%3'")
                                     .arg(kLargestKey)
                                     .arg(r.fields.at(0), r.fields.at(1)));
            continue;
        }
        if (keyLine.contains(*key)) {
            problems.add(r.line, QStringLiteral("room 编号 %1 is on line %2 already").arg(*key).arg(keyLine.value(*key)));
            continue;
        }
        if (numberLine.contains(*number)) {
            problems.add(r.line, QStringLiteral("考场号 %1 is on line %2 already; two rooms with one number would print "
                                                "the same ticket numbers").arg(*number).arg(numberLine.value(*number)));
            continue;
        }
        // Reached only when a line has passed every check above, so a later line is not called a
        // repeat of a refused one.
        keyLine.insert(*key, r.line);
        numberLine.insert(*number, r.line);
        rooms << Room{r.line, *key, *number, r.fields.at(2)};
    }

    db::Transaction t(db.connection());
    // The lock comes before the rooms and their seated counts are read: an assignment in between
    // could seat someone in a room about to be deleted.
    lockSeating(db);
    struct Existing { qint64 number; qint64 seated; };
    QMap<qint64, Existing> existing;
    db::Recordset rs = db.select(QStringLiteral(
        "SELECT r.{编号}, r.{考场号}, (SELECT count(*) FROM {考生} a WHERE a.{考场编号} = r.{编号} AND a.{座位号} IS NOT "
        "NULL) FROM {考场} r"));
    // A room without a 考场号 is kept as -1. roomNumber lets no negative number through, so such a
    // room cannot clash with a line of the file.
    for (; !rs.eof(); rs.moveNext())
        existing.insert(rs.field(0).value().toLongLong(),
                        {rs.field(1).isNull() ? -1 : rs.field(1).value().toLongLong(), rs.field(2).value().toLongLong()});
    QList<qint64> removed;
    for (auto it = existing.cbegin(); it != existing.cend(); ++it) {
        // A room named in the file gets its 考场号 from there, so its stored number no longer
        // matters. Two rooms may therefore swap numbers in one import.
        if (keyLine.contains(it.key()))
            continue;
        // With replace the room goes, and its 考场号 is free for another room in the file; that is
        // why the clash below is tested only without it.
        if (replace) {
            if (it.value().seated > 0)
                problems.add(0, QStringLiteral("room 编号 %1 is not in the file, but %2 applicant(s) are seated in it "
                                               "(seats clear, or keep the room)").arg(it.key()).arg(it.value().seated));
            removed << it.key();
        } else if (numberLine.contains(it.value().number)) {
            problems.add(numberLine.value(it.value().number),
                         QStringLiteral("考场号 %1 belongs to room 编号 %2 already").arg(it.value().number).arg(it.key()));
        }
    }
    // Nothing has been written up to here, so one bad line keeps the whole file out.
    if (!problems.isEmpty())
        return problems.report(command, path);

    // Removed rooms go before the others are written, so a number that moves to another room is
    // not held by both.
    for (qint64 key : removed)
        db.exec(QStringLiteral("DELETE FROM {考场} WHERE {编号} = ?"), {office::wholeValue(key)});
    int added = 0;
    for (const Room& room : rooms) {
        // The rooms read under the lock decide between update and insert. A room whose values stay
        // the same still counts as updated.
        if (existing.contains(room.key)) {
            db.exec(QStringLiteral("UPDATE {考场} SET {考场号} = ?, {地点} = ? WHERE {编号} = ?"),
                    {office::wholeValue(room.number), office::textValue(room.place), office::wholeValue(room.key)});
        } else {
            ++added;
            db.exec(QStringLiteral("INSERT INTO {考场} ({编号}, {考场号}, {地点}) VALUES (?, ?, ?)"),
                    {office::wholeValue(room.key), office::wholeValue(room.number), office::textValue(room.place)});
        }
    }
    t.commit();
    office::say(QStringLiteral("%1 room(s) added, %2 updated, %3 removed").arg(added).arg(rooms.size() - added).arg(removed.size()));
    return office::kDone;
}

int listRooms(Database& db)
{
    // The count is a subquery on each room, so a room without applicants is listed with 0 instead
    // of dropping out.
    db::Recordset rs = db.select(QStringLiteral(
        "SELECT r.{编号}, r.{考场号}, r.{地点}, (SELECT count(*) FROM {考生} a WHERE a.{考场编号} = r.{编号} AND "
        "a.{座位号} IS NOT NULL) FROM {考场} r ORDER BY r.{编号}"));
    office::say(QStringLiteral("编号\t考场号\t地点\t已排座位"));
    for (; !rs.eof(); rs.moveNext())
        office::sayCells({office::text(rs.field(0)), office::text(rs.field(1)), office::text(rs.field(2)),
                          office::text(rs.field(3))});
    return office::kDone;
}

// ---- seats ----

struct Candidate {
    QString id;
    QString post;
    // Comes from the order of the posts in 词典; a post not found there gets the largest int.
    int postRank = 0; // the post's place in its list
};

struct Seat {
    // The room's key, not its 考场号; this is what is written to 考场编号.
    qint64 room = 0; // 编号
    qint64 number = 0;
};

enum class OrderKey { Post, Id };

// An array value as PostgreSQL reads it: every element in double quotes,
// with backslashes and quotes inside escaped.
QString arrayOf(const QStringList& elements)
{
    QString out = QStringLiteral("{");
    // An empty list gives {}, which PostgreSQL reads as an array without elements.
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        QString e = elements.at(i);
        // Backslashes must be doubled first; the other way round, the backslash put before a quote
        // would itself be doubled. An element a"b becomes "a\"b".
        e.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        out += QLatin1Char('"') + e + QLatin1Char('"');
    }
    return out + QLatin1Char('}');
}

// PostgreSQL takes every seat in one statement: the IDs, rooms and seats go as
// three bound arrays, joined to the applicants they belong to.
qint64 writeSeatsAtOnce(Database& db, const QList<Candidate>& who, const QList<Seat>& where)
{
    QStringList ids, rooms, seats;
    // The three lists run in step: position i in each belongs to the same applicant, and where
    // must be at least as long as who.
    for (qsizetype i = 0; i < who.size(); ++i) {
        ids << who.at(i).id;
        rooms << QString::number(where.at(i).room);
        seats << QString::number(where.at(i).number);
    }
    // The arrays are bound as text, hence the casts. unnest with three arrays gives one row for
    // each position, so an ID meets its own room and seat.
    return db.exec(QStringLiteral("UPDATE {考生} SET {考场编号} = v.room, {座位号} = v.seat FROM unnest(CAST(? AS text[]), "
                           "CAST(? AS integer[]), CAST(? AS integer[])) AS v(id, room, seat) WHERE {考生}.{身份证号码} = v.id"),
            {office::textValue(arrayOf(ids)), office::textValue(arrayOf(rooms)), office::textValue(arrayOf(seats))});
}

// Elsewhere the seats go a few hundred rows a statement: each statement joins
// its rows, as a list of values, to the applicants they belong to. Returns
// the number of rows written (-1 when a driver does not tell).
qint64 writeSeats(Database& db, const QList<Candidate>& who, const QList<Seat>& where)
{
    if (db.engine() == db::Engine::PostgreSQL)
        return writeSeatsAtOnce(db, who, where);
    qint64 written = 0;
    // Three values a row, under SQL Server's 2,100 parameters a statement.
    constexpr qsizetype kRowsPerStatement = 500;
    // 1,200 applicants take three statements of 500, 500 and 200 rows; a full one binds 1,500
    // parameters. With nobody waiting the loop does not run and 0 is returned.
    for (qsizetype from = 0; from < who.size(); from += kRowsPerStatement) {
        const qsizetype n = std::min(kRowsPerStatement, who.size() - from);
        QStringList rows;
        db::Params params;
        for (qsizetype i = from; i < from + n; ++i) {
            rows << QStringLiteral("(?, ?, ?)");
            // The order must be that of the placeholders and of column1, column2 and column3
            // below: ID, room, seat.
            params << office::textValue(who.at(i).id) << office::wholeValue(where.at(i).room)
                   << office::wholeValue(where.at(i).number);
        }
        // Only placeholders are joined into the statement text; the values themselves stay bound.
        const QString values = rows.join(QStringLiteral(", "));
        qint64 changed = 0;
        // SQL Server needs names for the columns of the value list. They are the ones SQLite gives
        // by itself, so both statements read alike.
        if (db.engine() == db::Engine::SqlServer) {
            changed = db.exec(QStringLiteral("UPDATE a SET a.{考场编号} = v.column2, a.{座位号} = v.column3 FROM {考生} AS a "
                                             "JOIN (VALUES %1) AS v(column1, column2, column3) ON a.{身份证号码} = v.column1")
                                  .arg(values),
                              params);
        } else {
            // SQLite names the columns of a list of values itself, and takes no
            // names for them.
            changed = db.exec(QStringLiteral("UPDATE {考生} SET {考场编号} = v.column2, {座位号} = v.column3 FROM (VALUES %1) AS v "
                                             "WHERE {考生}.{身份证号码} = v.column1")
                                  .arg(values),
                              params);
        }
        // Once a statement has not told its count the total stays -1, since a partial sum would
        // look like missing rows to assign.
        written = changed < 0 || written < 0 ? -1 : written + changed;
    }
    return written;
}

int assign(Database& db, qint64 perRoom, const QHash<qint64, qint64>& sizes, const QList<OrderKey>& order)
{
    const QString command = QStringLiteral("seats");
    db::Transaction t(db.connection());
    // Must precede every read below: the rooms and the taken seats have to stay true until the new
    // seats are written.
    lockSeating(db);

    QList<qint64> rooms;
    {
        // The order by 编号 is also the order in which rooms are filled.
        db::Recordset rs = db.select(QStringLiteral("SELECT {编号} FROM {考场} ORDER BY {编号}"));
        for (; !rs.eof(); rs.moveNext())
            rooms << rs.field(0).value().toLongLong();
    }
    if (rooms.isEmpty())
        return office::fail(command, QStringLiteral("there are no rooms yet (quenmoor-admin rooms import FILE.csv); nothing was changed"));
    // A size for an unknown room would otherwise go unnoticed, as the loop over the rooms would
    // not look it up.
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        if (!rooms.contains(it.key()))
            return office::fail(command, QStringLiteral("--room-size names room 编号 %1, which does not exist; nothing was changed").arg(it.key()));
    }

    QHash<QString, int> postRank;
    {
        db::Recordset rs = db.select(QStringLiteral("SELECT {值} FROM {词典} WHERE {字段} = ? ORDER BY {编号}"),
                                     {office::textValue(QStringLiteral("应聘岗位"))});
        // A post listed twice takes its first place.
        for (int rank = 0; !rs.eof(); rs.moveNext(), ++rank) {
            const QString post = office::text(rs.field(0));
            // The rank goes on counting over repeats: a list A, B, A, C gives A 0, B 1 and C 3.
            // The gap does no harm, as only the order of ranks is used.
            if (!postRank.contains(post))
                postRank.insert(post, rank);
        }
    }

    QSet<QPair<qint64, qint64>> taken;
    QList<Candidate> waiting;
    {
        // The applicants' rows stay as read until the seats are written: a
        // review or a submission meanwhile would otherwise seat someone no
        // longer accepted. (SQLite lets one writer in at a time, and this
        // transaction wrote first.)
        const db::Engine engine = db.engine();
        // r.编号 is selected instead of a.考场编号, so an applicant whose room no longer exists shows a
        // null room and can be seated anew. PostgreSQL cannot lock the optional side of an outer
        // join, hence OF a.
        db::Recordset rs = db.select(
            QStringLiteral("SELECT a.{身份证号码}, a.{审核}, a.{通过}, a.{应聘岗位}, r.{编号}, a.{座位号} FROM {考生} a")
            + (engine == db::Engine::SqlServer ? QStringLiteral(" WITH (UPDLOCK, HOLDLOCK)") : QString())
            + QStringLiteral(" LEFT JOIN {考场} r ON r.{编号} = a.{考场编号}")
            + (engine == db::Engine::PostgreSQL ? QStringLiteral(" FOR UPDATE OF a") : QString()));
        for (; !rs.eof(); rs.moveNext()) {
            // A seat counts only in a room that exists, as on the ticket.
            if (!rs.field(4).isNull() && !rs.field(5).isNull()) {
                // Whoever holds the seat blocks it, whatever the review says, and seated
                // applicants are not moved. Two applicants on one seat make a single entry.
                taken.insert({rs.field(4).value().toLongLong(), rs.field(5).value().toLongLong()});
                continue;
            }
            // Applicants without a full seat who are not accepted are passed over; they neither
            // wait nor block anything.
            if (office::reviewOf(office::text(rs.field(1)), office::text(rs.field(2))) == office::Review::Accepted) {
                const QString post = office::text(rs.field(3));
                waiting << Candidate{office::text(rs.field(0)), post, postRank.value(post, std::numeric_limits<int>::max())};
            }
        }
    }

    // Posts in the order of their drop-down list; a post that is no longer
    // listed after those, by its text.
    const auto before = [&](const Candidate& a, const Candidate& b) {
        // The first key that tells two applicants apart decides. With post,ID the ID matters only
        // within one post.
        for (OrderKey key : order) {
            int c = 0;
            if (key == OrderKey::Id) {
                c = a.id.compare(b.id);
            } else {
                // Posts missing from the list all share the largest rank, so their text has to
                // separate them; otherwise their applicants would be mixed.
                c = a.postRank != b.postRank ? (a.postRank < b.postRank ? -1 : 1) : a.post.compare(b.post);
            }
            if (c != 0)
                return c < 0;
        }
        // With --order post alone, applicants for one post would tie, and std::sort promises no
        // order for ties. The ID settles it, so the same data gives the same seating.
        return a.id < b.id;
    };
    std::sort(waiting.begin(), waiting.end(), before);

    QList<Seat> free;
    // Gaps are filled from the first room on. With two rooms of 3 seats, seat 2 of room 1 taken
    // and four waiting, the seats are 1 and 3 in room 1, then 1 and 2 in room 2.
    for (qint64 room : rooms) {
        // --room-size overrides --per-room for its room; a size of 0 gives out no new seats there.
        // Seats already held above the size stay as they are.
        const qint64 capacity = sizes.value(room, perRoom);
        for (qint64 seat = 1; seat <= capacity && free.size() < waiting.size(); ++seat) {
            if (!taken.contains({room, seat}))
                free << Seat{room, seat};
        }
    }
    // The search stops early only when it has enough seats, so a shortfall means every room was
    // gone through and the count of free seats is complete. With 10 waiting and 8 free, 2 are left
    // over.
    if (free.size() < waiting.size()) {
        return office::fail(command, QStringLiteral("%1 accepted applicant(s) need a seat, but the %2 room(s) have only %3 "
                                                    "free; %4 would be left without one. Nothing was changed: add rooms "
                                                    "(rooms import) or seats (--per-room, --room-size).")
                                         .arg(waiting.size())
                                         .arg(rooms.size())
                                         .arg(free.size())
                                         .arg(waiting.size() - free.size()));
    }
    // writeSeats pairs applicant and seat by position, so both lists must have one length.
    free.resize(waiting.size());
    const qint64 written = writeSeats(db, waiting, free);
    // A count of -1 tells nothing and is let through. A known count that differs ends the function
    // before the commit.
    if (written >= 0 && written != waiting.size())
        return office::fail(command, QStringLiteral("%1 of the %2 seats could not be written (applicants changed meanwhile); "
                                                    "nothing was changed")
                                         .arg(waiting.size() - written)
                                         .arg(waiting.size()));
    t.commit();
    office::say(QStringLiteral("%1 applicant(s) given a seat; %2 seat(s) were taken already").arg(waiting.size()).arg(taken.size()));
    return office::kDone;
}

int clear(Database& db)
{
    db::Transaction t(db.connection());
    lockSeating(db);
    // Wider than the test in assign: half an entry, or a seat in a room that is gone, is cleared
    // as well.
    const QString seated = QStringLiteral("{考场编号} IS NOT NULL OR {座位号} IS NOT NULL");
    // Both counts are taken before the update, because afterwards no row meets the condition.
    const qint64 rows = db.scalar(QStringLiteral("SELECT count(*) FROM {考生} WHERE ") + seated).value_or(0).toLongLong();
    // The parentheses matter: AND binds tighter than OR, so without them every applicant with a
    // room would count as printed.
    const qint64 printed = db.scalar(QStringLiteral("SELECT count(*) FROM {考生} WHERE (%1) AND {打印} = ?").arg(seated),
                                     {office::flagValue(true)})
                               .value_or(0)
                               .toLongLong();
    db.exec(QStringLiteral("UPDATE {考生} SET {考场编号} = NULL, {座位号} = NULL WHERE ") + seated);
    t.commit();
    office::say(QStringLiteral("%1 seat(s) cleared").arg(rows));
    // 打印 itself is left unchanged by the clearing; the office is only told how many tickets are
    // affected.
    if (printed > 0)
        office::say(QStringLiteral("%1 of those applicants had printed a ticket that no longer holds").arg(printed));
    return office::kDone;
}

int plan(Database& db)
{
    // The inner join leaves out seats whose room does not exist, the same rule by which assign
    // counts taken seats.
    db::Recordset rs = db.select(QStringLiteral(
        "SELECT r.{编号}, r.{考场号}, r.{地点}, a.{座位号}, a.{身份证号码}, a.{姓名}, a.{应聘岗位} FROM {考生} a JOIN {考场} r "
        "ON r.{编号} = a.{考场编号} WHERE a.{座位号} IS NOT NULL ORDER BY r.{编号}, a.{座位号}, a.{身份证号码}"));
    std::optional<qint64> room;
    for (; !rs.eof(); rs.moveNext()) {
        const qint64 key = rs.field(0).value().toLongLong();
        const QString number = office::text(rs.field(1));
        // The empty optional differs from every key, so the first row prints a heading even for
        // room 0. One heading for each room depends on the rows being sorted by 编号.
        if (room != key) {
            room = key;
            office::sayCells({QStringLiteral("考场号 ") + number, office::text(rs.field(2))});
        }
        const QString seat = office::text(rs.field(3));
        const std::optional<qint64> r = office::wholeNumber(number);
        const std::optional<qint64> s = office::wholeNumber(seat);
        // The empty first cell sets applicants off from the room headings. Without a whole number
        // for both room and seat, the ticket cell stays blank and the row is still listed.
        office::sayCells({QString(), seat, r && s ? office::ticketNumber(*r, *s) : QString(), office::text(rs.field(4)),
                          office::text(rs.field(5)), office::text(rs.field(6))});
    }
    return office::kDone;
}

} // namespace

int runRooms(const QStringList& args)
{
    const QString command = QStringLiteral("rooms");
    QCommandLineParser parser;
    const QCommandLineOption replace(QStringLiteral("replace"), QStringLiteral("the file holds every room"));
    parser.addOption(replace);
    if (!office::parse(parser, command, kRoomsUsage, args))
        return office::kUsage;
    const QStringList words = parser.positionalArguments();
    // value(0) gives an empty string when there are no words, which the test below turns into a
    // usage error.
    const QString action = words.value(0);
    if (!((action == QLatin1String("import") && words.size() == 2) || (action == QLatin1String("list") && words.size() == 1)))
        return usageError(command, kRoomsUsage, QStringLiteral("say import FILE.csv or list"));
    // Refused instead of ignored, so nobody takes a list for a replacement.
    if (parser.isSet(replace) && action != QLatin1String("import"))
        return usageError(command, kRoomsUsage, QStringLiteral("--replace goes with rooms import"));
    Database db;
    if (!db.open(parser, command))
        return db.failure();
    return office::runGuarded(command, [&] {
        return action == QLatin1String("import") ? importRooms(db, words.at(1), parser.isSet(replace)) : listRooms(db);
    });
}

int runSeats(const QStringList& args)
{
    const QString command = QStringLiteral("seats");
    QCommandLineParser parser;
    const QCommandLineOption perRoom(QStringLiteral("per-room"), QStringLiteral("seats in each room"), QStringLiteral("N"));
    const QCommandLineOption roomSize(QStringLiteral("room-size"), QStringLiteral("seats of one room"), QStringLiteral("ROOM=N"));
    const QCommandLineOption order(QStringLiteral("order"), QStringLiteral("order of seating"), QStringLiteral("KEYS"),
                                   QStringLiteral("post,ID"));
    parser.addOptions({perRoom, roomSize, order});
    if (!office::parse(parser, command, kSeatsUsage, args))
        return office::kUsage;
    const QStringList words = parser.positionalArguments();
    const QString action = words.value(0);
    if (words.size() != 1 || (action != QLatin1String("assign") && action != QLatin1String("clear") && action != QLatin1String("list")))
        return usageError(command, kSeatsUsage, QStringLiteral("say assign, clear or list"));
    const bool assigning = action == QLatin1String("assign");
    // isSet is false for a default value, so the built-in post,ID does not make clear or list fail
    // here.
    if (!assigning && (parser.isSet(perRoom) || parser.isSet(roomSize) || parser.isSet(order)))
        return usageError(command, kSeatsUsage, QStringLiteral("--per-room, --room-size and --order go with seats assign"));

    // These are filled only for assign; clear and list do not use them.
    qint64 seats = 0;
    QHash<qint64, qint64> sizes;
    QList<OrderKey> keys;
    if (assigning) {
        const std::optional<qint64> n = office::wholeNumber(parser.value(perRoom));
        // --per-room has no default: left out, it is refused like a bad number.
        if (!parser.isSet(perRoom) || !n || *n < 1 || *n > 100000)
            return usageError(command, kSeatsUsage, QStringLiteral("--per-room takes the seats of a room, from 1 to 100000"));
        seats = *n;
        // The option may be repeated, and each value may name several rooms: 3=20,5=0 gives room 3
        // twenty seats and room 5 none. If a room is named twice, the later size wins.
        for (const QString& value : parser.values(roomSize)) {
            for (const QString& pair : value.split(QLatin1Char(','))) {
                const QStringList parts = pair.split(QLatin1Char('='));
                const std::optional<qint64> room = parts.size() == 2 ? roomNumber(parts.at(0)) : std::nullopt;
                const std::optional<qint64> size = parts.size() == 2 ? office::wholeNumber(parts.at(1)) : std::nullopt;
                // 0 is allowed here, unlike for --per-room, to keep a single room out of the
                // assignment. A trailing comma leaves an empty pair, which is refused too.
                if (!room || !size || *size < 0 || *size > 100000)
                    return usageError(command, kSeatsUsage, QStringLiteral("--room-size takes ROOM=N (the room's 编号 and its seats), not '%1'").arg(pair));
                sizes.insert(*room, *size);
            }
        }
        // The keys keep the order in which they were typed, since the comparison in assign goes
        // through them in turn. A repeated key has no effect, as its first use has already found a
        // tie.
        for (const QString& key : parser.value(order).split(QLatin1Char(','))) {
            if (key.compare(QLatin1String("post"), Qt::CaseInsensitive) == 0)
                keys << OrderKey::Post;
            else if (key.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
                keys << OrderKey::Id;
            else
                return usageError(command, kSeatsUsage, QStringLiteral("--order takes post and ID, not '%1'").arg(key));
        }
    }
    Database db;
    if (!db.open(parser, command))
        return db.failure();
    return office::runGuarded(command, [&] {
        if (assigning)
            return assign(db, seats, sizes, keys);
        // Only clear and list are left at this point, because the action was checked before the
        // database was opened.
        return action == QLatin1String("clear") ? clear(db) : plan(db);
    });
}

} // namespace tools
