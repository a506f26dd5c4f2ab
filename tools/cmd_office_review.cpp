// review: the office's decision on an application, in the columns the
// client's status line reads: 审核, 通过 and 理由.
#include "tools/office.h"
#include "tools/office_commands.h"
#include "tools/office_csv.h"

#include "platform/transaction.h"

#include <QHash>

#include <algorithm>

namespace tools {

namespace {

using office::Database;

const QString kCommand = QStringLiteral("review");
const QString kUsage = QStringLiteral("review ID --accept | review ID --reject REASON | review --import FILE.csv  (--odbc CONN)");

struct Decision {
    int line = 0; // of the import file; 0 on the command line
    QString id;
    bool accepted = false;
    QString reason;
};

int usageError(const QString& why)
{
    return office::fail(kCommand, why + QStringLiteral("\nusage: quenmoor-admin ") + kUsage, office::kUsage);
}

// 通过 as an office writes it in a spreadsheet: the client's flag words in any
// case, 是/否, or 1/0.
std::optional<bool> acceptedFrom(const QString& text)
{
    const QString t = text.toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1") || t == QStringLiteral("是"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0") || t == QStringLiteral("否"))
        return false;
    return std::nullopt;
}

// The key under which an ID number finds its row: as the database compares
// them, without trailing blanks and with its letters in upper case (an ID
// number has ASCII letters only).
QString numberKey(QString number)
{
    while (number.endsWith(QLatin1Char(' ')))
        number.chop(1);
    for (QChar& c : number) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return number;
}

// Every applicant's ID number as his row holds it, by its key.
QHash<QString, QString> applicantNumbers(Database& db)
{
    QHash<QString, QString> out;
    db::Recordset rs = db.select(QStringLiteral("SELECT {身份证号码} FROM {考生}"));
    for (; !rs.eof(); rs.moveNext()) {
        const QString number = office::text(rs.field(0));
        out.insert(numberKey(number), number);
    }
    return out;
}

// Writes the decisions in one transaction. A rejected applicant gives up his
// room and seat: he cannot print a ticket, and the seat goes to someone else.
// Returns how many gave a seat up; the numbers that no row holds any more (a
// submission gave the row another number meanwhile) go to gone, and then the
// transaction must not be committed.
int apply(Database& db, const QList<Decision>& decisions, QStringList* gone)
{
    int freed = 0;
    for (const Decision& d : decisions) {
        if (!d.accepted) {
            freed += int(db.exec(QStringLiteral("UPDATE {考生} SET {考场编号} = NULL, {座位号} = NULL WHERE {身份证号码} = ? AND "
                                                "({考场编号} IS NOT NULL OR {座位号} IS NOT NULL)"),
                                 {office::textValue(d.id)})
                         > 0);
        }
        const qint64 rows = db.exec(QStringLiteral("UPDATE {考生} SET {审核} = ?, {通过} = ?, {理由} = ? WHERE {身份证号码} = ?"),
                                    {office::flagValue(true), office::flagValue(d.accepted), office::textValue(d.reason),
                                     office::textValue(d.id)});
        if (rows == 0)
            gone->append(d.id);
    }
    return freed;
}

// The failure of decisions whose numbers no row holds any more.
int refuseGone(const QStringList& gone)
{
    for (const QString& id : gone)
        office::fail(kCommand, QStringLiteral("no applicant has the ID number %1 any more (it was changed meanwhile)").arg(id));
    return office::fail(kCommand, QStringLiteral("nothing was changed"));
}

int reviewOne(Database& db, Decision d)
{
    db::Transaction t(db.connection());
    const std::optional<QString> stored = db.storedNumber(d.id);
    if (!stored)
        return office::fail(kCommand, QStringLiteral("no applicant has the ID number %1; nothing was changed").arg(d.id));
    d.id = *stored;
    QStringList gone;
    const int freed = apply(db, {d}, &gone);
    if (!gone.isEmpty())
        return refuseGone(gone);
    t.commit();
    if (d.accepted)
        office::say(QStringLiteral("%1: 审核通过").arg(d.id));
    else
        office::say(QStringLiteral("%1: 审核未通过, 理由: %2").arg(d.id, d.reason));
    if (freed > 0)
        office::say(QStringLiteral("%1 gave up his room and seat").arg(d.id));
    return office::kDone;
}

int importFile(Database& db, const QString& path)
{
    QList<office::csv::Record> records;
    QString error;
    if (!office::csv::readFile(path, &records, &error))
        return office::fail(kCommand, error + QStringLiteral("; nothing was changed"));
    // A first line naming the columns is the spreadsheet's heading.
    if (!records.isEmpty() && records.first().fields.size() >= 2
        && records.first().fields.at(1) == QStringLiteral("通过"))
        records.removeFirst();

    db::Transaction t(db.connection());
    const QHash<QString, QString> applicants = applicantNumbers(db);
    QList<Decision> decisions;
    QStringList problems;
    QHash<QString, int> lineOf;
    for (const office::csv::Record& r : records) {
        const auto problem = [&](const QString& text) {
            problems << QStringLiteral("line %1: %2").arg(r.line).arg(text);
        };
        if (r.fields.size() != 3) {
            problem(QStringLiteral("%1 field(s), expected 3 (身份证号码, 通过, 理由)").arg(r.fields.size()));
            continue;
        }
        Decision d{r.line, r.fields.at(0), false, r.fields.at(2)};
        const std::optional<bool> accepted = acceptedFrom(r.fields.at(1));
        if (d.id.isEmpty()) {
            problem(QStringLiteral("no ID number"));
            continue;
        }
        const auto stored = applicants.constFind(numberKey(d.id));
        if (stored == applicants.cend()) {
            problem(QStringLiteral("no applicant has the ID number %1").arg(d.id));
            continue;
        }
        d.id = *stored;
        if (lineOf.contains(d.id)) {
            problem(QStringLiteral("%1 is decided on line %2 already").arg(d.id).arg(lineOf.value(d.id)));
            continue;
        }
        if (!accepted) {
            problem(QStringLiteral("通过 must be True or False (or 是/否, 1/0), not '%1'").arg(r.fields.at(1)));
            continue;
        }
        d.accepted = *accepted;
        if (!d.accepted && d.reason.trimmed().isEmpty()) {
            problem(QStringLiteral("a rejection needs a reason (理由), which the applicant reads"));
            continue;
        }
        lineOf.insert(d.id, r.line);
        decisions << d;
    }
    if (!problems.isEmpty()) {
        for (const QString& p : problems)
            office::fail(kCommand, path + QStringLiteral(", ") + p);
        return office::fail(kCommand, QStringLiteral("%1 line(s) could not be applied; nothing was changed").arg(problems.size()));
    }
    QStringList gone;
    const int freed = apply(db, decisions, &gone);
    if (!gone.isEmpty())
        return refuseGone(gone);
    t.commit();
    const auto accepted = std::count_if(decisions.cbegin(), decisions.cend(), [](const Decision& d) { return d.accepted; });
    office::say(QStringLiteral("%1 decision(s) applied: %2 审核通过, %3 审核未通过")
                    .arg(decisions.size())
                    .arg(accepted)
                    .arg(decisions.size() - accepted));
    if (freed > 0)
        office::say(QStringLiteral("%1 rejected applicant(s) gave up their room and seat").arg(freed));
    return office::kDone;
}

} // namespace

int runReview(const QStringList& args)
{
    QCommandLineParser parser;
    const QCommandLineOption accept(QStringLiteral("accept"), QStringLiteral("accept the application"));
    const QCommandLineOption reject(QStringLiteral("reject"), QStringLiteral("reject it, with the reason the applicant reads"),
                                    QStringLiteral("REASON"));
    const QCommandLineOption import(QStringLiteral("import"), QStringLiteral("decisions from a CSV file"), QStringLiteral("FILE"));
    parser.addOptions({accept, reject, import});
    if (!office::parse(parser, kCommand, kUsage, args))
        return office::kUsage;
    const QStringList words = parser.positionalArguments();
    const int modes = int(parser.isSet(accept)) + int(parser.isSet(reject)) + int(parser.isSet(import));
    if (modes != 1)
        return usageError(QStringLiteral("give one of --accept, --reject REASON and --import FILE"));
    if (parser.isSet(import) ? !words.isEmpty() : words.size() != 1)
        return usageError(parser.isSet(import) ? QStringLiteral("--import takes no ID number")
                                               : QStringLiteral("give one ID number"));
    Decision single;
    if (!parser.isSet(import)) {
        single.id = words.first();
        single.accepted = parser.isSet(accept);
        single.reason = parser.isSet(reject) ? parser.value(reject) : QString();
        if (!single.accepted && single.reason.trimmed().isEmpty())
            return usageError(QStringLiteral("a rejection needs a reason, which the applicant reads"));
    }
    Database db;
    if (!db.open(parser, kCommand))
        return db.failure();
    return office::runGuarded(kCommand, [&] {
        return parser.isSet(import) ? importFile(db, parser.value(import)) : reviewOne(db, single);
    });
}

} // namespace tools
