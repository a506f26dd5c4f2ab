// quenmoor-load: N simulated applicants, each with his own connection and his
// own VBDbOper and VBSQL, sending the client's statements to a PostgreSQL
// server on 127.0.0.1 for a given time; then it checks every row and, with
// --pgbench, runs the same statements through pgbench as the anchor.
//
//   quenmoor-load --port 55432 [--applicants 10] [--seconds 10] [--rounds 1]
//                 [--mix login=2,window=2,submit=4,ticket=1,register=1]
//                 [--pgbench] [--pooler-port P] [--odbc-extra "A=B;..."] ...
//
// Exit status: 0 when every check passed, 1 when one failed, 2 on bad usage.
#include "load/applicant.h"
#include "load/form.h"
#include "load/pgbench.h"

#include "data/schema.h"
#include "platform/messagebox.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <latch>
#include <limits>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

// Numbers registered during the runs lie from the applicant number
// kRegistrations on (300000000000000000), above every applicant's.
constexpr qint64 kRegistrations = 300000000000000000LL - 110000000000000000LL;

// The position in this list is the step's number throughout: the weights, the switch in
// runRound(), the logs, the latency arrays and the lines of a worker's results file all use it. A
// new or moved step must be changed in all of them, along with the literal 5 used as the number of
// steps.
const QStringList kStepNames = {QStringLiteral("login"), QStringLiteral("window"), QStringLiteral("submit"),
                                QStringLiteral("ticket"), QStringLiteral("register")};

struct Options {
    load::Server server;
    int poolerPort = 0;          // applicants connect here when set (pgbouncer)
    QString odbcExtra;           // appended to the applicants' connection string
    int applicants = 10;
    int seconds = 10;
    int rounds = 1;
    QList<load::Step> mix;
    int photoBytes = 200 * 1024;
    int thinkMs = 0;
    int race = 8;                // clients registering one new number at once
    bool pgbench = false;
    bool keep = false;
    // Cleared by --schema. It decides three things: whether setUp() creates the schema, whether it
    // has old rows to clear first, and whether the schema is dropped at the end.
    bool freshSchema = true;
    int restartAt = -1;          // seconds into the first round
    QStringList restartCommand;
    bool pauseAfterUpdate = false;
    bool keepRows = false;       // leave the applicants' rows as they are
    int processes = 1;           // the applicants spread over this many processes
    // The mix as typed, handed on unparsed to the worker processes. Its default has to agree with
    // the one parse() sets in mix, or a spread run would send other steps than a single process.
    QString mixText = QStringLiteral("login=2,window=2,submit=4,ticket=1,register=1");
    // A worker process of a spread run: its applicants, its state and results.
    bool worker = false;
    int firstApplicant = 1;
    QString stateFile;
    QString outFile;
    // First number a worker may register. The parent gives each worker a range of its own, so two
    // workers do not try to register the same number.
    qint64 registrationBase = -1;
    // The parent's round number, known to a worker only through this. A worker calls runRound()
    // with round 0, and the sum of the two seeds the random generator.
    int round = 0;
    quint64 firstVersion = 1;    // of the first submission of every applicant
    QString json;
};

// The ODBC connection string of the server (or of the pooler in front).
QString odbcString(const Options& o, int port, bool applicant)
{
    // The port is filled in first, then the three texts in a single arg() call. That call replaces
    // its markers in one pass, so a "%3" inside the password stays as it is. The braces around the
    // password let it contain a semicolon.
    QString s = QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=%2;Uid=%3;Pwd={%4};BoolsAsChar=0")
                    .arg(port)
                    .arg(o.server.database, o.server.user, o.server.password);
    // The statements name their tables without a schema, so the search path set at connection time
    // is what leads them to this run's tables. For "public" nothing is set and the server's
    // default applies.
    if (o.server.schema != u"public")
        s += QStringLiteral(";ConnSettings={SET search_path TO %1}").arg(o.server.schema);
    // Only the applicants' connections get the extra options; set-up, checks and clean-up connect
    // without them, whatever is being tried out.
    if (applicant && !o.odbcExtra.isEmpty())
        s += QLatin1Char(';') + o.odbcExtra;
    return s;
}

// Message boxes of the record builder, counted instead of shown.
class CountedBoxes final : public platform::MessageBoxes {
public:
    platform::MessageAnswer show(const QString& text, const QString&, platform::MessageIcon,
                                 platform::MessageButtons) override
    {
        // All applicants' threads share this one object, so the list is guarded. Only the first
        // five texts are kept, enough for the failure report, while the count goes on.
        std::lock_guard lock(m_mutex);
        if (m_first.size() < 5)
            m_first << text;
        ++m_count;
        return platform::MessageAnswer::Ok;
    }
    qint64 count() const { return m_count; }
    QStringList first() const
    {
        std::lock_guard lock(m_mutex);
        return m_first;
    }

private:
    mutable std::mutex m_mutex;
    std::atomic<qint64> m_count{0};
    QStringList m_first;
};

// What the generator knows of one applicant's row across rounds.
struct Known {
    // Version 0 stands for a row as set-up left it, which is why numbering starts at 1.
    // checkRows() treats 0 as "the form must still be empty".
    quint64 version = 0;                 // last submission reported successful (0: none)
    std::set<quint64> unknown;           // later ones whose commit outcome is not known
    // Moves on with every attempt, also a failed one, so a version number is sent at most once and
    // a row found later can be matched to one single submission.
    quint64 nextVersion = 1;
};

// One log exists per applicant and step, written only by that applicant's thread and read after
// the join, so it needs no lock.
struct StepLog {
    std::vector<qint64> ok;   // latencies in microseconds
    qint64 failed = 0;
};

// Counts finished steps per quarter second, to see throughput drop and return around a server
// restart. All threads add to it at once, hence the atomic counters. The 60 extra seconds leave
// room for steps that begin before the deadline and end after it.
struct Timeline {
    static constexpr int kBucketsPerSecond = 4;
    std::vector<std::atomic<qint64>> buckets;
    explicit Timeline(int seconds) : buckets(size_t((seconds + 60) * kBucketsPerSecond)) {}
    void add(Clock::time_point start, Clock::time_point now)
    {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
        // Example: a step that ends 1,300 ms after the start falls into bucket 1300 * 4 / 1000 =
        // 5, which covers 1.25 s to 1.5 s.
        const size_t i = size_t(ms * kBucketsPerSecond / 1000);
        // Steps that end even later than the extra minute are left out of the timeline; their
        // latency is still logged by the caller.
        if (i < buckets.size())
            buckets[i].fetch_add(1, std::memory_order_relaxed);
    }
};

struct RoundResult {
    QList<load::StepFigures> steps;
    std::vector<std::vector<qint64>> latencies; // per step of kStepNames, microseconds
    std::vector<qint64> failed;                 // per step
    qint64 connectFailures = 0;
    double totalPerSecond = 0;
    qint64 errors = 0;
    QStringList failures; // failed checks
    // Stays -1 when no restart was made or throughput did not return; a value of 0 or more is
    // printed as the recovery time.
    double recoverySeconds = -1;
    bool hung = false;
    // When the applicants started and the last of them ended, in
    // microseconds of the system clock (the same in every process).
    qint64 startedUs = 0, endedUs = 0;
};

qint64 wallMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Adds a step's throughput and latency figures, from the latencies and
// failures gathered in the round, to the round's totals.
void addStepFigures(RoundResult& result, int step, double seconds)
{
    std::vector<qint64> all = result.latencies[size_t(step)];
    load::StepFigures fig;
    fig.name = kStepNames[step];
    fig.failed = result.failed[size_t(step)];
    fig.count = qint64(all.size());
    // Only successful steps count towards the rate, and the divisor is the planned length of the
    // round, not the time the last step ended. 1,200 successes in a 10 s round give 120 per
    // second.
    fig.perSecond = double(fig.count) / seconds;
    fig.p50ms = load::percentile(all, 0.50) / 1000.0;
    fig.p99ms = load::percentile(all, 0.99) / 1000.0;
    result.totalPerSecond += fig.perSecond;
    result.errors += fig.failed;
    result.steps << fig;
}

// ---- setup ----

bool execOwner(VBDbOper& db, const QString& sql, const db::Params& params = {})
{
    // Turns the exception into a message and false, so that setUp() can chain its statements with
    // && and stop at the first one that fails.
    try {
        db.Connection().execute(sql, params);
        return true;
    } catch (const db::Error& e) {
        err() << "quenmoor-load: setup failed: " << e.description() << "\n";
        return false;
    }
}

// The tables with the sample rows, and the applicants (the generator's and
// pgbench's), each registered, with a room and a seat.
bool setUp(const Options& o, const QString& hash)
{
    VBDbOper db;
    QString error;
    // The new schema is created over a separate connection whose string names "public" and so sets
    // no search path. The main connection below is opened afterwards, when the schema it points to
    // exists.
    if (o.freshSchema) {
        VBDbOper base;
        Options plain = o;
        plain.server.schema = QStringLiteral("public");
        if (!base.OpenDataBase(odbcString(plain, o.server.port, false), true))
            return false;
        if (!execOwner(base, QStringLiteral("CREATE SCHEMA %1").arg(o.server.schema)))
            return false;
    }
    if (!db.OpenDataBase(odbcString(o, o.server.port, false), true))
        return false;
    if (!schema::create(db, true, &error)) {
        err() << "quenmoor-load: creating the tables failed: " << error << "\n";
        return false;
    }
    // One statement makes a whole range of accounts. Rooms go round from 1 to 3 (n = 1 gets room
    // 2, n = 3 gets room 1) and the seat is n itself. Numbers that already have a row are skipped,
    // so with --keep-rows existing rows survive. The replace() turns the doubled percent sign into
    // SQL's modulo operator.
    const QString insert = QStringLiteral(
        "INSERT INTO \"考生\" (\"身份证号码\", \"登录密码\", \"考场编号\", \"座位号\") "
        "SELECT (110000000000000000 + n)::text, ?, 1 + n %% 3, n FROM generate_series(?::bigint, ?::bigint) AS n "
        "ON CONFLICT DO NOTHING").replace(QStringLiteral("%%"), QStringLiteral("%"));
    const int pgbenchClients = o.pgbench ? o.applicants : 0;
    // Rows an earlier run left in these ranges start afresh.
    const QString clear = QStringLiteral("DELETE FROM \"考生\" WHERE \"身份证号码\" >= ? AND \"身份证号码\" < ?");
    // Bounds are compared as text. That gives numeric order only because every number used here
    // has 18 digits; the largest bound, for 2 * kRegistrations, is 490000000000000000 and still
    // has.
    auto range = [](qint64 from, qint64 to) {
        return db::Params{db::Param::textValue(load::applicantNumber(from)), db::Param::textValue(load::applicantNumber(to))};
    };
    // The registrations of an earlier run too: their numbers may fall in
    // this run's range, which the count of registered rows checks.
    if (!o.freshSchema && !o.keepRows
        && !(execOwner(db, clear, range(1, 100000000)) && execOwner(db, clear, range(load::kPgbenchApplicants, load::kPgbenchApplicants + 100000000))
             && execOwner(db, clear, range(kRegistrations, 2 * kRegistrations))))
        return false;
    // The pgbench accounts lie in a number range of their own, above kPgbenchApplicants, so its
    // clients do not touch the rows that checkRows() compares. ANALYZE comes last, so that the
    // planner's statistics describe the table with the new rows in it.
    return execOwner(db, insert,
                     {db::Param::textValue(hash), db::Param::numberValue(QStringLiteral("1")),
                      db::Param::numberValue(QString::number(o.applicants))})
        && (pgbenchClients == 0
            || execOwner(db, insert,
                         {db::Param::textValue(hash), db::Param::numberValue(QString::number(load::kPgbenchApplicants + 1)),
                          db::Param::numberValue(QString::number(load::kPgbenchApplicants + pgbenchClients))}))
        && execOwner(db, QStringLiteral("ANALYZE \"考生\""));
}

// Every submission leaves a dead 200 KB photo behind: at thousands a second a
// run would fill the disk, so the table is rewritten after every run.
void compact(const Options& o)
{
    VBDbOper db;
    // VACUUM FULL takes an exclusive lock on the table, so this belongs between the runs, when no
    // applicant is sending statements. A failure is only reported on stderr and does not fail the
    // run.
    if (db.OpenDataBase(odbcString(o, o.server.port, false), false))
        execOwner(db, QStringLiteral("VACUUM FULL \"考生\""));
}

void dropSchema(const Options& o)
{
    VBDbOper base;
    Options plain = o;
    // Connects without the search path of the schema that is about to go. CASCADE removes the
    // tables inside it as well.
    plain.server.schema = QStringLiteral("public");
    if (base.OpenDataBase(odbcString(plain, o.server.port, false), false))
        execOwner(base, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(o.server.schema));
}

// ---- one round of the applicants ----

void pauseHere()
{
    // For the fault tests: the update has run, the photo and the commit not.
    std::fputs("updated\n", stdout);
    // Into a pipe stdout is buffered in blocks; without the flush, a test waiting for this line
    // would not see it before the pause is over.
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::minutes(10));
}

// State that lasts over all rounds of a run. The counters add up from round to round and are
// compared with the table as totals; only finished is set back by each round. The options and the
// known rows are held by reference, so both must outlive this object.
struct Shared {
    Shared(const Options& options, QString passwordHash, QString connection, std::vector<Known>& rows)
        : o(options), hash(std::move(passwordHash)), applicantString(std::move(connection)), known(rows)
    {
    }
    const Options& o;
    QString hash;
    QString applicantString;
    std::vector<Known>& known;
    std::atomic<qint64> registered{0};      // registrations reported successful
    // Registrations that passed both look-ups but whose insert reported failure. The row may or
    // may not exist, so the check of the row count accepts either.
    std::atomic<qint64> registeredUnknown{0};
    std::atomic<qint64> nextRegistration{0};
    std::atomic<int> finished{0};
    std::mutex doneMutex;
    std::condition_variable done;
};

RoundResult runRound(Shared& shared, int round, std::atomic<qint64>& registrationsTotal)
{
    const Options& o = shared.o;
    const int n = o.applicants;
    // A flat table with five logs for each applicant: applicant i's step s is at i * 5 + s.
    std::vector<StepLog> logs(size_t(n) * 5);
    std::vector<int> weights;
    int weightSum = 0;
    for (const QString& name : kStepNames) {
        // A step that --mix does not name keeps weight 0 and is not picked. When a name is given
        // twice, the last entry counts.
        int w = 0;
        for (const load::Step& s : o.mix) {
            if (s.name == name)
                w = s.weight;
        }
        weights.push_back(w);
        weightSum += w;
    }
    Timeline timeline(o.seconds);
    // Counts the n applicants and this thread. Timing starts only when all of them have arrived,
    // so logging in does not distort the figures.
    std::latch connected(n + 1);
    std::atomic<bool> go{false};
    // The threads capture start and deadline by reference before they are set. They may read them
    // only after seeing go as true, which is stored after both assignments; that store and load
    // make the values visible.
    Clock::time_point start;
    Clock::time_point deadline;
    std::atomic<qint64> connectFailures{0};
    // The counter outlives the round; without the reset the wait at the end would find last
    // round's count and return at once.
    shared.finished = 0;

    std::vector<std::thread> threads;
    threads.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        threads.emplace_back([&, i] {
            load::Applicant a(shared.applicantString);
            // Thousands logging in at once queue at the server (or the
            // pooler's authentication): outside the timed part, a refused
            // login tries again for a minute, as an applicant would.
            bool up = a.connect();
            for (int attempt = 0; !up && attempt < 120; ++attempt) {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                up = a.connect();
            }
            if (!up)
                connectFailures.fetch_add(1);
            // An applicant who could not connect arrives here too, otherwise everybody would wait
            // for him forever. He then skips the loop below and only reports himself finished.
            connected.count_down();
            while (!go.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The row number counts over the whole run, the index into known only within this
            // process. A worker with --first-applicant 5 sends number 5 for its index 0.
            const QString id = load::applicantNumber(o.firstApplicant + i);
            Known& k = shared.known[size_t(i)];
            // The seed depends on the applicant's overall number and the round alone. One of round
            // and o.round is zero depending on who calls, so a spread run seeds each applicant as
            // a single process would.
            QRandomGenerator rng(quint32((o.firstApplicant + i) * 7919 + (round + o.round) * 104729 + 1));
            // The deadline is looked at between steps only. A step under way is finished and
            // logged, and an applicant without a connection sends nothing.
            while (up && Clock::now() < deadline) {
                // Weighted choice: pick is drawn from 0 to weightSum - 1, and each step takes its
                // weight off until the rest fits. With the default weights 2, 2, 4, 1, 1 a pick of
                // 5 becomes 3, then 1, which is below 4: submit. Picks 4 to 7 all end there, 4 in
                // 10.
                int pick = int(rng.bounded(weightSum));
                int step = 0;
                while (pick >= weights[size_t(step)])
                    pick -= weights[size_t(step++)];
                const auto t0 = Clock::now();
                bool ok = false;
                switch (step) {
                case 0: {
                    QString stored;
                    // Login counts as done only if the stored value comes back unchanged; a
                    // look-up that finds the row but returns another hash is a failed step.
                    ok = a.lookUp(id) == load::Applicant::Found::Row
                        && a.logIn(id, &stored) == load::Applicant::Found::Row && stored == shared.hash;
                    break;
                }
                case 1: ok = a.loadWindow(id); break;
                case 2: {
                    // Taken before the submission, so the number is used up whatever the outcome.
                    // Known belongs to this applicant's thread alone until the join.
                    const quint64 v = k.nextVersion++;
                    const load::Applicant::Submitted r
                        = a.submit(id, load::formValues(id, v), load::photo(id, v, o.photoBytes),
                                   o.pauseAfterUpdate ? &pauseHere : nullptr);
                    ok = r == load::Applicant::Submitted::Ok;
                    if (ok) {
                        k.version = v;
                        // A successful submission overwrites the whole form and the photo, so
                        // whichever of the earlier uncertain ones took effect no longer matters.
                        k.unknown.clear();
                    } else if (r == load::Applicant::Submitted::Unknown) {
                        // Kept as a second permitted answer. With version 7 successful and 8
                        // unanswered, the row may hold 7 or 8 and both pass the check.
                        k.unknown.insert(v);
                    }
                    break;
                }
                case 3: ok = a.printTicket(id); break;
                case 4: {
                    // Drawn from a shared counter, so the threads get different numbers and a row
                    // already present under a new number counts as a failure.
                    const QString fresh = load::applicantNumber(shared.nextRegistration.fetch_add(1));
                    ok = a.lookUp(fresh) == load::Applicant::Found::NoRow
                        && a.logIn(fresh) == load::Applicant::Found::NoRow;
                    const bool inserted = ok && a.registerAccount(fresh, shared.hash);
                    if (inserted)
                        shared.registered.fetch_add(1);
                    else if (ok)
                        shared.registeredUnknown.fetch_add(1); // an insert whose fate the failure hides
                    ok = inserted;
                    break;
                }
                }
                const auto t1 = Clock::now();
                StepLog& log = logs[size_t(i) * 5 + size_t(step)];
                // Failures are counted without their duration, so a quick refusal or a long
                // timeout does not shift the percentiles.
                if (ok) {
                    log.ok.push_back(std::chrono::duration_cast<std::chrono::microseconds>(t1 - t0).count());
                    timeline.add(start, t1);
                } else {
                    ++log.failed;
                }
                if (o.thinkMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(o.thinkMs));
            }
            {
                // The counter is raised under the mutex although it is atomic. Otherwise the last
                // applicant could raise it and notify just after the waiting thread had tested its
                // condition and before it slept, and the wait would run to its time limit.
                std::lock_guard lock(shared.doneMutex);
                ++shared.finished;
            }
            shared.done.notify_all();
        });
    }
    connected.arrive_and_wait();
    if (o.worker) {
        // The parent starts every worker's applicants at the same moment.
        std::fputs("connected\n", stdout);
        // The parent reads this line through a pipe and holds back its "go" until every worker has
        // sent one, so it must not stay in the buffer.
        std::fflush(stdout);
        char line[16];
        // End of input means that the parent closed the pipe or ended, so the worker stops at once
        // and does not load the server on its own.
        if (!std::fgets(line, sizeof line, stdin))
            std::_Exit(1);
    }
    start = Clock::now();
    deadline = start + std::chrono::seconds(o.seconds);
    go = true;

    RoundResult result;
    result.startedUs = wallMicroseconds();
    // Written by the restarter thread, like restartFailure, and read here only after the join.
    double restartIssued = -1;
    QString restartFailure; // why the restart did not happen, when it did not
    std::thread restarter;
    // Only the first round has a restart; the rounds after it run against the restarted server
    // undisturbed.
    if (o.restartAt >= 0 && round == 0) {
        restarter = std::thread([&] {
            std::this_thread::sleep_until(start + std::chrono::seconds(o.restartAt));
            restartIssued = std::chrono::duration<double>(Clock::now() - start).count();
            QProcess p;
            // The first word is the program, the others are passed as separate arguments with no
            // shell in between. The waitFor calls do the process's work here, as this thread has
            // no event loop.
            p.start(o.restartCommand.first(), o.restartCommand.mid(1));
            if (!p.waitForStarted(10000))
                restartFailure = QStringLiteral("the restart command could not be started: %1").arg(p.errorString());
            else if (!p.waitForFinished(120000))
                restartFailure = QStringLiteral("the restart command did not end within 120 s");
            else if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
                restartFailure = QStringLiteral("the restart command failed (status %1): %2")
                                     .arg(p.exitCode())
                                     .arg(QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
        });
    }
    {
        // A client still busy well after the end hangs.
        std::unique_lock lock(shared.doneMutex);
        const bool all = shared.done.wait_until(lock, deadline + std::chrono::seconds(60),
                                                [&] { return shared.finished.load() == n; });
        // The limit is 60 s after the deadline, not after the start, so a step may overrun the
        // round by up to a minute before its applicant counts as hung.
        result.hung = !all;
    }
    result.endedUs = wallMicroseconds();
    if (restarter.joinable())
        restarter.join();
    // A run whose restart did not happen proves nothing of one.
    if (!restartFailure.isEmpty())
        result.failures << restartFailure;
    if (result.hung) {
        result.failures << QStringLiteral("%1 of %2 applicants did not finish within 60 s of the end")
                               .arg(n - shared.finished.load())
                               .arg(n);
        for (auto& t : threads)
            t.detach();
        return result;
    }
    for (auto& t : threads)
        t.join();
    registrationsTotal = shared.registered.load();

    result.connectFailures = connectFailures.load();
    if (connectFailures > 0)
        result.failures << QStringLiteral("%1 applicants could not connect").arg(connectFailures.load());
    result.latencies.resize(5);
    result.failed.resize(5);
    for (int s = 0; s < 5; ++s) {
        for (int i = 0; i < n; ++i) {
            // Safe to read without a lock only because every thread has been joined above.
            const StepLog& log = logs[size_t(i) * 5 + size_t(s)];
            result.latencies[size_t(s)].insert(result.latencies[size_t(s)].end(), log.ok.begin(), log.ok.end());
            result.failed[size_t(s)] += log.failed;
        }
    }
    for (int s = 0; s < 5; ++s) {
        // Steps that were not in the mix get no line, so the list holds the used steps in the
        // order of kStepNames.
        if (weights[size_t(s)] == 0)
            continue;
        addStepFigures(result, s, o.seconds);
    }
    if (restartIssued >= 0) {
        // Back when a quarter second does at least half of what the quarter
        // seconds before the restart did, at their median.
        const int before = int(restartIssued * Timeline::kBucketsPerSecond);
        std::vector<qint64> base;
        for (int b = 2; b < before; ++b)
            base.push_back(timeline.buckets[size_t(b)].load());
        const double median = base.empty() ? 0 : load::percentile(base, 0.5);
        const int last = o.seconds * Timeline::kBucketsPerSecond;
        // The search starts with the bucket after the restart's and ends with the round, because
        // throughput falls off after the deadline for another reason.
        for (int b = before + 1; b < last; ++b) {
            if (double(timeline.buckets[size_t(b)].load()) >= 0.5 * median) {
                // Measured to the end of the bucket that reached half: bucket 13 after a restart
                // at 3.0 s gives 14 / 4 - 3.0 = 0.5 s. The result is therefore exact to a quarter
                // second at best.
                result.recoverySeconds = double(b + 1) / Timeline::kBucketsPerSecond - restartIssued;
                break;
            }
        }
        if (result.recoverySeconds < 0)
            result.failures << QStringLiteral("throughput did not come back after the restart");
    }
    return result;
}

// ---- checks ----

// Every applicant's row holds exactly his last successful submission (or a
// later one whose commit was not answered), form and photo alike; the
// registrations left one row each.
QStringList checkRows(const Options& o, const std::vector<Known>& known, qint64 registered, qint64 registeredUnknown,
                      qint64 firstRegistration, qint64 nextRegistration)
{
    QStringList failures;
    VBDbOper db;
    // Reads straight from the server, not through the pooler, so the check sees the rows by
    // another route than the one that was loaded.
    if (!db.OpenDataBase(odbcString(o, o.server.port, false), false))
        return {QStringLiteral("the rows could not be read: no connection")};
    const QStringList& columns = load::formColumns();
    QStringList select;
    for (const QString& c : columns)
        select << db.QuoteName(c);
    select << db.QuoteName(QStringLiteral("照片")) << db.QuoteName(QStringLiteral("审核"))
           << db.QuoteName(QStringLiteral("通过"));
    const QString sql = QStringLiteral("select %1 from \"考生\" where \"身份证号码\" = ?").arg(select.join(QLatin1Char(',')));
    qint64 lost = 0, mixed = 0;
    for (int i = 0; i < o.applicants; ++i) {
        const QString id = load::applicantNumber(o.firstApplicant + i);
        auto rs = db.QueryR(sql, false, {db::Param::textValue(id)});
        if (!rs || rs->eof()) {
            failures << QStringLiteral("the row of %1 is missing").arg(id);
            continue;
        }
        QStringList values;
        for (int c = 0; c < columns.size(); ++c)
            values << rs->field(c).value().toString();
        // The photo was selected right behind the form columns, so its index equals their number.
        const QByteArray picture = rs->field(int(columns.size())).value().toByteArray();
        const Known& k = known[size_t(i)];
        // The last successful version and each later one that got no answer. Any other content is
        // an error, even if it is a complete form.
        std::vector<quint64> allowed{k.version};
        allowed.insert(allowed.end(), k.unknown.begin(), k.unknown.end());
        bool matched = false;
        for (quint64 v : allowed) {
            if (v == 0) {
                // Never submitted: the row as registration left it.
                bool empty = picture.isEmpty();
                // Set-up fills in the number but no other form column, so an untouched row has id
                // in that column and nothing in the rest, and no photo.
                for (int c = 0; c < columns.size() && empty; ++c)
                    empty = columns[c] == u"身份证号码" ? values[c] == id : values[c].isEmpty();
                matched = matched || empty;
            } else if (values == load::formValues(id, v) && picture == load::photo(id, v, o.photoBytes)) {
                matched = true;
            }
        }
        if (!matched) {
            // Lost when it is a whole earlier version, mixed otherwise.
            bool whole = false;
            // Runs only for a row that did not match, since it builds a form for each version
            // tried, and a photo wherever the form agrees. A complete version that is not allowed
            // means that an update was lost; no match at all means that parts of several were
            // stored.
            for (quint64 v = 1; v < k.nextVersion && !whole; ++v)
                whole = values == load::formValues(id, v) && picture == load::photo(id, v, o.photoBytes);
            (whole ? lost : mixed)++;
            // Details stop at ten entries so that a broken run stays readable; the totals below
            // still count every row.
            if (failures.size() < 10)
                failures << QStringLiteral("the row of %1 holds %2, not his last successful submission %3")
                                .arg(id, whole ? QStringLiteral("an older whole submission")
                                               : QStringLiteral("a mixture of submissions"))
                                .arg(k.version);
        }
    }
    if (lost + mixed > 0)
        failures << QStringLiteral("%1 lost and %2 mixed updates").arg(lost).arg(mixed);

    auto count = db.QueryR(QStringLiteral("select count(*) from \"考生\" where \"身份证号码\" >= ? and \"身份证号码\" < ?"),
                           false,
                           {db::Param::textValue(load::applicantNumber(firstRegistration)),
                            db::Param::textValue(load::applicantNumber(nextRegistration))});
    // A query that failed becomes -1, which is below any number of registrations and so fails the
    // next test.
    const qint64 rows = count && !count->eof() ? count->field(0).value().toLongLong() : -1;
    // With 40 successes and one unknown outcome, 40 or 41 rows pass. Fewer means that a confirmed
    // row is gone, more that a row exists which no client accounted for.
    if (rows < registered || rows > registered + registeredUnknown)
        failures << QStringLiteral("%1 registrations succeeded but %2 rows were made").arg(registered).arg(rows);
    return failures;
}

// K clients register one new number at the same moment: one row is left,
// one of them succeeded and the others were refused.
QStringList raceCheck(const Options& o, const QString& applicantString, const QString& hash, qint64 number)
{
    QStringList failures;
    const QString id = load::applicantNumber(number);
    // Released when all clients are connected, so that the look-ups and inserts overlap as far as
    // possible. A client without a connection arrives as well, or the others would never start.
    std::latch ready(o.race);
    std::atomic<int> succeeded{0};
    std::atomic<int> noRow{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < o.race; ++k) {
        threads.emplace_back([&] {
            load::Applicant a(applicantString);
            const bool up = a.connect();
            ready.arrive_and_wait();
            if (!up)
                return;
            // Several clients may pass both look-ups before the first insert is made; this is the
            // case being tested. One who comes late and finds the row makes no insert and does not
            // count as a success.
            if (a.lookUp(id) == load::Applicant::Found::NoRow && a.logIn(id) == load::Applicant::Found::NoRow) {
                noRow.fetch_add(1);
                if (a.registerAccount(id, hash))
                    succeeded.fetch_add(1);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    VBDbOper db;
    qint64 rows = -1;
    if (db.OpenDataBase(odbcString(o, o.server.port, false), false)) {
        auto rs = db.QueryR(QStringLiteral("select count(*) from \"考生\" where \"身份证号码\" = ?"), false,
                            {db::Param::textValue(id)});
        rows = rs && !rs->eof() ? rs->field(0).value().toLongLong() : -1;
    }
    // Both numbers are needed: one row with two reported successes would mean that a client was
    // told of an account which another one made.
    if (rows != 1 || succeeded != 1)
        failures << QStringLiteral("%1 clients registering %2 at once: %3 succeeded, %4 rows")
                        .arg(o.race)
                        .arg(id)
                        .arg(succeeded.load())
                        .arg(rows);
    return failures;
}


// ---- the applicants spread over processes ----
//
// In one process every ODBC call of every applicant goes through the driver
// manager's process-wide handle lists, so thousands of applicants in one
// process wait for each other there; in the field each client is a process
// of its own. --processes P gives the applicants P worker processes (this
// program again, with --worker), started together by the parent, which then
// checks the rows of all of them.

void writeState(const QString& file, const std::vector<Known>& known, size_t from, size_t count)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream t(&f);
    for (size_t i = from; i < from + count; ++i) {
        // One line per applicant: last successful version, next version, then the unknown ones. "7
        // 10 8 9" means that 7 succeeded, 8 and 9 got no answer and 10 comes next.
        t << known[i].version << ' ' << known[i].nextVersion;
        for (quint64 u : known[i].unknown)
            t << ' ' << u;
        t << '\n';
    }
}

bool readState(const QString& file, std::vector<Known>& known, size_t from, size_t count)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QTextStream t(&f);
    for (size_t i = from; i < from + count; ++i) {
        const QStringList parts = t.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The first two numbers are required. A line missing because the file is short reads as
        // empty and ends up here too.
        if (parts.size() < 2)
            return false;
        Known k;
        k.version = parts[0].toULongLong();
        k.nextVersion = parts[1].toULongLong();
        for (qsizetype j = 2; j < parts.size(); ++j)
            k.unknown.insert(parts[j].toULongLong());
        known[i] = k;
    }
    return true;
}

// A worker's results: counts, then each step's failures and latencies.
void writeResults(const QString& file, const RoundResult& r, qint64 registered, qint64 registeredUnknown)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream t(&f);
    t << r.connectFailures << ' ' << registered << ' ' << registeredUnknown << ' ' << r.startedUs << ' ' << r.endedUs
      << '\n';
    // A step's line starts with its failures, followed by the latencies in microseconds: "2 1500
    // 1710" is two failures and two successes. This needs the five entries that runRound() sets
    // up, which a hung round does not have; runWorker() leaves before it gets here then.
    for (size_t step = 0; step < 5; ++step) {
        t << r.failed[step];
        for (qint64 us : r.latencies[step])
            t << ' ' << us;
        t << '\n';
    }
}

bool readResults(const QString& file, RoundResult& into, qint64* registered, qint64* registeredUnknown,
                 qint64* startedUs, qint64* endedUs)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QTextStream t(&f);
    const QStringList head = t.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (head.size() != 5)
        return false;
    // Counts are added, as the parent calls this once per worker with the same result. The two
    // times are simply set, because the caller has to compare them between workers.
    into.connectFailures += head[0].toLongLong();
    *registered += head[1].toLongLong();
    *registeredUnknown += head[2].toLongLong();
    *startedUs = head[3].toLongLong();
    *endedUs = head[4].toLongLong();
    for (size_t step = 0; step < 5; ++step) {
        const QStringList parts = t.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.isEmpty())
            return false;
        into.failed[step] += parts[0].toLongLong();
        for (qsizetype j = 1; j < parts.size(); ++j)
            into.latencies[step].push_back(parts[j].toLongLong());
    }
    return true;
}

RoundResult spreadRound(const Options& o, Shared& shared, int round, const QString& hash)
{
    RoundResult result;
    result.latencies.resize(5);
    result.failed.resize(5);
    QTemporaryDir dir;
    // No more workers than applicants, so that each has at least one; --applicants 0 would be
    // refused by the worker's parse().
    const int processes = std::min(o.processes, o.applicants);
    struct Worker {
        std::unique_ptr<QProcess> process;
        QString state, out;
        size_t from = 0, count = 0;
    };
    std::vector<Worker> workers(static_cast<size_t>(processes));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password travels in the environment, where parse() looks for it in a worker as in the
    // parent. The hash goes the same way and is read back by runWorker().
    env.insert(QStringLiteral("PGPASSWORD"), o.server.password);
    env.insert(QStringLiteral("QUENMOOR_LOAD_HASH"), hash);
    size_t from = 0;
    const qint64 base = shared.nextRegistration.load();
    constexpr qint64 kRegistrationsPerWorker = 100000000;
    for (int k = 0; k < processes; ++k) {
        Worker& w = workers[size_t(k)];
        w.from = from;
        // The remainder goes to the first workers, one each: 10 applicants over 3 processes give
        // 4, 3 and 3. Together with from this covers every applicant exactly once.
        w.count = size_t(o.applicants / processes + (k < o.applicants % processes ? 1 : 0));
        from += w.count;
        w.state = dir.filePath(QStringLiteral("state-%1").arg(k));
        w.out = dir.filePath(QStringLiteral("out-%1").arg(k));
        // Must be written before the worker starts. It carries the versions over from earlier
        // rounds and also the effect of --first-version, which is not among the arguments.
        writeState(w.state, shared.known, w.from, w.count);
        // The worker needs everything that shapes its statements. --schema names the parent's
        // schema, and the first applicant is from + 1 because numbering starts at 1. Dividing
        // photoBytes by 1024 loses nothing, as it is set in whole kilobytes. The race is a check
        // of the parent's.
        QStringList args{QStringLiteral("--worker"), QStringLiteral("--port"), QString::number(o.server.port),
                         QStringLiteral("--database"), o.server.database, QStringLiteral("--user"), o.server.user,
                         QStringLiteral("--schema"), o.server.schema, QStringLiteral("--applicants"),
                         QString::number(w.count), QStringLiteral("--first-applicant"), QString::number(w.from + 1),
                         QStringLiteral("--seconds"), QString::number(o.seconds), QStringLiteral("--mix"), o.mixText,
                         QStringLiteral("--photo-kb"), QString::number(o.photoBytes / 1024), QStringLiteral("--think-ms"),
                         QString::number(o.thinkMs), QStringLiteral("--state"), w.state, QStringLiteral("--out"), w.out,
                         QStringLiteral("--registration-base"), QString::number(base + k * kRegistrationsPerWorker),
                         QStringLiteral("--round"), QString::number(round), QStringLiteral("--race"), QStringLiteral("0")};
        if (o.poolerPort > 0)
            args << QStringLiteral("--pooler-port") << QString::number(o.poolerPort);
        if (!o.odbcExtra.isEmpty())
            args << QStringLiteral("--odbc-extra") << o.odbcExtra;
        w.process = std::make_unique<QProcess>();
        w.process->setProcessEnvironment(env);
        // Workers' messages on stderr appear directly in the parent's; only stdout is piped, for
        // the "connected" line.
        w.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        w.process->start(QCoreApplication::applicationFilePath(), args);
    }
    // Everyone connected (a login tries again for a minute), then all at once.
    for (Worker& w : workers) {
        QByteArray seen;
        // The output may come in pieces, so it is gathered until the line is complete. A worker
        // that dies first ends the loop through its state and is reported below.
        while (!seen.contains("connected\n") && w.process->state() != QProcess::NotRunning) {
            w.process->waitForReadyRead(1000);
            seen += w.process->readAllStandardOutput();
        }
        if (!seen.contains("connected\n"))
            result.failures << QStringLiteral("a worker process ended before its applicants were connected");
    }
    // QProcess only writes from an event loop or a waitFor call, and this
    // thread runs none: unflushed, each worker's "go" would reach it only
    // when the wait for the one before it ended, one worker after another.
    for (Worker& w : workers) {
        w.process->write("go\n");
        w.process->waitForBytesWritten(1000);
    }
    qint64 registered = 0, registeredUnknown = 0;
    qint64 lastStart = 0, firstEnd = std::numeric_limits<qint64>::max();
    for (Worker& w : workers) {
        // A worker gives up by itself 60 s after its deadline, so this longer limit is for one
        // that is stuck altogether. For a 10 s round it is 130,000 ms.
        if (!w.process->waitForFinished((o.seconds + 120) * 1000)) {
            result.hung = true;
            result.failures << QStringLiteral("a worker's applicants did not finish within 120 s of the end");
            w.process->kill();
            // Waits until the killed process has really ended before going on to the next worker.
            // Its results are not read.
            w.process->waitForFinished();
            continue;
        }
        qint64 started = 0, ended = 0;
        if (!readResults(w.out, result, &registered, &registeredUnknown, &started, &ended)) {
            result.failures << QStringLiteral("a worker process left no results (exit status %1, %2)").arg(w.process->exitCode()).arg(QFileInfo(w.out).size());
            continue;
        }
        // Takes over the versions the worker reached. checkRows() and the next round both depend
        // on them.
        if (!readState(w.state, shared.known, w.from, w.count))
            result.failures << QStringLiteral("a worker process left no state (exit status %1)").arg(w.process->exitCode());
        // The workers all overlapped if the last to start did so before the first to end had
        // ended, so these two extremes are enough.
        lastStart = std::max(lastStart, started);
        firstEnd = std::min(firstEnd, ended);
    }
    // The sum of the workers' rates is the round's only when they ran at
    // the same time.
    if (processes > 1 && lastStart >= firstEnd)
        result.failures << QStringLiteral("the worker processes did not run together: one started %1 s after another ended")
                               .arg(double(lastStart - firstEnd) / 1e6, 0, 'f', 1);
    shared.registered += registered;
    shared.registeredUnknown += registeredUnknown;
    // Moves past the ranges of all the workers, used or not. checkRows() counts from the run's
    // first number up to this one, and unused numbers simply have no row. With 4 workers the next
    // round begins 400,000,000 higher.
    shared.nextRegistration = base + processes * kRegistrationsPerWorker;
    if (result.connectFailures > 0)
        result.failures << QStringLiteral("%1 applicants could not connect").arg(result.connectFailures);
    for (int step = 0; step < 5; ++step) {
        bool used = false;
        for (const load::Step& m : o.mix)
            used = used || (m.name == kStepNames[step] && m.weight > 0);
        if (!used)
            continue;
        addStepFigures(result, step, o.seconds);
    }
    return result;
}

// The worker's side: one round for its applicants.
int runWorker(const Options& o)
{
    const QString hash = qEnvironmentVariable("QUENMOOR_LOAD_HASH");
    std::vector<Known> known(size_t(o.applicants));
    for (Known& k : known)
        k.nextVersion = o.firstVersion;
    // Replaces the starting values above with what the parent knows. Index 0 here is the worker's
    // own first applicant, since the file holds only his share.
    readState(o.stateFile, known, 0, known.size());
    Shared shared(o, hash, odbcString(o, o.poolerPort > 0 ? o.poolerPort : o.server.port, true), known);
    shared.nextRegistration = o.registrationBase;
    std::atomic<qint64> registrations{0};
    // Round 0 because the real number is already in o.round; adding both would change the seeds.
    const RoundResult r = runRound(shared, 0, registrations);
    // A hung round leaves no files. The parent notices the missing results and reports the worker.
    if (r.hung)
        std::_Exit(1);
    writeState(o.stateFile, known, 0, known.size());
    writeResults(o.outFile, r, shared.registered.load(), shared.registeredUnknown.load());
    // _Exit() runs no destructors and flushes no streams, so whatever is left in stdout has to go
    // out first. The two files are already closed, each by the function that wrote it.
    std::fflush(stdout);
    std::_Exit(0); // the applicants' connections go with the process
}

// ---- arguments ----

bool parseMix(const QString& text, QList<load::Step>* mix)
{
    mix->clear();
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList kv = part.split(QLatin1Char('='));
        bool ok = false;
        const int w = kv.value(1).toInt(&ok);
        // "login" without a value, "login=x", a negative weight and an unknown step are all
        // refused. A weight of 0 is allowed and switches the step off.
        if (kv.size() != 2 || !ok || w < 0 || !kStepNames.contains(kv[0]))
            return false;
        *mix << load::Step{kv[0], w};
    }
    int sum = 0;
    for (const auto& s : *mix)
        sum += s.weight;
    // At least one step must have a weight, because runRound() draws a random number below the
    // sum.
    return sum > 0;
}

int usage()
{
    err() << "usage: quenmoor-load --port P [--database D] [--user U] (password in PGPASSWORD)\n"
             "       [--schema S (default: a new one, dropped at the end unless --keep)]\n"
             "       [--applicants N] [--seconds S] [--rounds R] [--mix login=2,window=2,submit=4,ticket=1,register=1]\n"
             "       [--photo-kb K] [--think-ms MS] [--race K] [--pgbench] [--pooler-port P] [--odbc-extra \"A=B;...\"]\n"
             "       [--processes P (the applicants spread over P processes of their own)]\n"
             "       [--restart-at S --restart-command \"PROGRAM ARGS\"] [--json FILE] [--keep]\n"
             "       [--pause-after-update] [--keep-rows] [--first-version V] (for fault tests)\n"
             "Talks only to 127.0.0.1.\n";
    return 2;
}

bool parse(const QStringList& args, Options* o)
{
    o->server.database = QStringLiteral("quenmoor_test");
    o->server.user = QStringLiteral("quenmoor");
    o->server.password = qEnvironmentVariable("PGPASSWORD");
    // Defaults come first, so that an option given later simply replaces them.
    parseMix(QStringLiteral("login=2,window=2,submit=4,ticket=1,register=1"), &o->mix);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Moves i on past the value, so the loop does not take it for an option. An option at the
        // very end with its value missing gives false, and the usage text is shown.
        auto next = [&](QString* v) {
            if (i + 1 >= args.size())
                return false;
            *v = args[++i];
            return true;
        };
        auto number = [&](int* v) {
            QString t;
            bool ok = false;
            if (!next(&t))
                return false;
            *v = t.toInt(&ok);
            return ok;
        };
        QString text;
        // Each branch leaves its verdict in ok, the last one refusing unknown names. Range checks
        // stand behind the && and so are made only when the number could be read.
        bool ok = true;
        if (a == u"--port") ok = number(&o->server.port);
        else if (a == u"--database") ok = next(&o->server.database);
        else if (a == u"--user") ok = next(&o->server.user);
        else if (a == u"--schema") { ok = next(&o->server.schema); o->freshSchema = false; }
        else if (a == u"--applicants") ok = number(&o->applicants) && o->applicants > 0;
        else if (a == u"--seconds") ok = number(&o->seconds) && o->seconds > 0;
        else if (a == u"--rounds") ok = number(&o->rounds) && o->rounds > 0;
        else if (a == u"--mix") { ok = next(&text) && parseMix(text, &o->mix); o->mixText = text; }
        else if (a == u"--processes") ok = number(&o->processes) && o->processes > 0;
        else if (a == u"--worker") o->worker = true;
        else if (a == u"--first-applicant") ok = number(&o->firstApplicant) && o->firstApplicant > 0;
        else if (a == u"--state") ok = next(&o->stateFile);
        else if (a == u"--out") ok = next(&o->outFile);
        else if (a == u"--registration-base") { ok = next(&text); o->registrationBase = text.toLongLong(&ok); }
        else if (a == u"--round") ok = number(&o->round);
        else if (a == u"--photo-kb") { int kb = 0; ok = number(&kb) && kb > 0; o->photoBytes = kb * 1024; }
        else if (a == u"--think-ms") ok = number(&o->thinkMs);
        else if (a == u"--race") ok = number(&o->race);
        else if (a == u"--pgbench") o->pgbench = true;
        else if (a == u"--keep") o->keep = true;
        else if (a == u"--pooler-port") ok = number(&o->poolerPort);
        else if (a == u"--odbc-extra") ok = next(&o->odbcExtra);
        else if (a == u"--restart-at") ok = number(&o->restartAt);
        else if (a == u"--restart-command") { ok = next(&text); o->restartCommand = text.split(QLatin1Char(' '), Qt::SkipEmptyParts); }
        else if (a == u"--pause-after-update") o->pauseAfterUpdate = true;
        else if (a == u"--keep-rows") o->keepRows = true;
        else if (a == u"--first-version") { int v = 0; ok = number(&v) && v > 0; o->firstVersion = quint64(v); }
        else if (a == u"--json") ok = next(&o->json);
        else ok = false;
        if (!ok)
            return false;
    }
    // The port has no default and must be given. A restart time without a command is refused here,
    // as the restarter takes the first word of that list unasked.
    if (o->server.port <= 0 || (o->restartAt >= 0 && o->restartCommand.isEmpty()))
        return false;
    // Process 4321 gets "load_4321", so runs going on side by side on one machine have schemas of
    // their own.
    if (o->server.schema.isEmpty())
        o->server.schema = QStringLiteral("load_%1").arg(QCoreApplication::applicationPid());
    return true;
}

// Two decimals below 10, one from there on: 3.14159 becomes 3.14 and 123.46 becomes 123.5.
QString figure(double v) { return QString::number(v, 'f', v < 10 ? 2 : 1); }

void printTable(const QString& title, const QList<load::StepFigures>& steps, double total)
{
    out() << title << "\n";
    // A negative width aligns to the left, a positive one to the right. The rows below use the
    // same widths, so the columns line up only if both are changed together.
    out() << QStringLiteral("  %1 %2 %3 %4 %5\n").arg(QStringLiteral("step"), -9).arg(QStringLiteral("per s"), 10)
                 .arg(QStringLiteral("p50 ms"), 9).arg(QStringLiteral("p99 ms"), 9).arg(QStringLiteral("failed"), 7);
    for (const auto& s : steps)
        out() << QStringLiteral("  %1 %2 %3 %4 %5\n").arg(s.name, -9).arg(figure(s.perSecond), 10)
                     .arg(figure(s.p50ms), 9).arg(figure(s.p99ms), 9).arg(s.failed, 7);
    out() << QStringLiteral("  %1 %2\n").arg(QStringLiteral("all"), -9).arg(figure(total), 10);
    out().flush();
}

QJsonArray toJson(const QList<load::StepFigures>& steps)
{
    QJsonArray a;
    for (const auto& s : steps)
        a.append(QJsonObject{{QStringLiteral("step"), s.name}, {QStringLiteral("perSecond"), s.perSecond},
                             {QStringLiteral("p50ms"), s.p50ms}, {QStringLiteral("p99ms"), s.p99ms},
                             {QStringLiteral("failed"), s.failed}, {QStringLiteral("count"), s.count}});
    return a;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    if (!parse(app.arguments().mid(1), &o))
        return usage();
    if (sodium_init() < 0) {
        err() << "quenmoor-load: libsodium could not be initialised\n";
        return 1;
    }
    CountedBoxes boxes;
    // Installed before either a worker or the parent opens a connection, so that no message box
    // can stop an unattended run.
    platform::setMessageBoxes(&boxes);
    // A worker leaves here, before the set-up: schema, accounts and hash are already made by the
    // parent, and so are the checks afterwards.
    if (o.worker)
        return runWorker(o);

    // The Argon2id cost belongs to each applicant's own machine: one hash,
    // made before the run, serves every account.
    const QByteArray password = "applicant-password";
    char stored[crypto_pwhash_STRBYTES];
    // A result other than 0 usually means that the memory for the hash could not be had. The
    // string carries its own salt and parameters, so it can serve every account as it stands.
    if (crypto_pwhash_str(stored, password.constData(), quint64(password.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return 1;
    const QString hash = QString::fromLatin1(stored);

    if (!setUp(o, hash))
        return 1;

    std::vector<Known> known(size_t(o.applicants));
    for (Known& k : known)
        k.nextVersion = o.firstVersion;
    // With --pooler-port only the applicants go through the pooler; the options keep the server's
    // own port for set-up and checks.
    Shared shared(o, hash, odbcString(o, o.poolerPort > 0 ? o.poolerPort : o.server.port, true), known);
    // This run registers from a random place of that range on.
    const qint64 firstRegistration = kRegistrations + qint64(QRandomGenerator::global()->bounded(1000000)) * 1000000;
    // A random multiple of a million above kRegistrations, which makes it unlikely that a run with
    // --keep-rows meets numbers registered by an earlier one.
    shared.nextRegistration = firstRegistration;

    QTemporaryDir scripts;
    QStringList files;
    if (o.pgbench) {
        files = load::writePgbenchScripts(scripts.path(), o.mix, hash, o.photoBytes);
        if (files.isEmpty()) {
            err() << "quenmoor-load: the pgbench scripts could not be written\n";
            return 1;
        }
    }

    QStringList failures;
    QJsonArray rounds;
    std::vector<double> ours, anchor;
    std::vector<QList<load::StepFigures>> ourSteps, anchorSteps;
    std::atomic<qint64> registrations{0};
    for (int r = 0; r < o.rounds; ++r) {
        // Interleaved, the order changing every round.
        for (int turn = 0; turn < 2; ++turn) {
            // In round 0 this program runs first and pgbench second, in round 1 the other way
            // round. Neither always gets the freshly rewritten table or the warmer cache.
            const bool mine = (turn == 0) == (r % 2 == 0);
            if (mine) {
                // A restart can be made only by runRound(), so --restart-at keeps all applicants
                // in this process, even with --processes.
                const RoundResult result
                    = o.processes > 1 && o.restartAt < 0 ? spreadRound(o, shared, r, hash) : runRound(shared, r, registrations);
                printTable(QStringLiteral("round %1, %2 applicants, %3 s, quenmoor-load:").arg(r + 1).arg(o.applicants).arg(o.seconds),
                           result.steps, result.totalPerSecond);
                if (result.recoverySeconds >= 0)
                    out() << "  throughput back " << figure(result.recoverySeconds) << " s after the restart\n";
                QStringList checks = result.failures;
                if (!result.hung) {
                    // Failed steps are expected when the server is restarted under the applicants.
                    // Then the contents of the rows decide, not the number of errors.
                    if (o.restartAt < 0 && result.errors > 0)
                        checks << QStringLiteral("%1 steps failed (first messages: %2)")
                                      .arg(result.errors)
                                      .arg(boxes.first().join(QStringLiteral(" / ")));
                    // Checked after every round but before compact(), and the registrations as
                    // totals since the start of the run, because the counters in shared and the
                    // rows both add up.
                    checks += checkRows(o, known, shared.registered.load(), shared.registeredUnknown.load(),
                                        firstRegistration, shared.nextRegistration.load());
                }
                for (const QString& c : checks)
                    out() << "  CHECK FAILED: " << c << "\n";
                if (checks.isEmpty())
                    out() << "  checks passed: every row holds its applicant's last successful submission, photo included\n";
                failures += checks;
                compact(o);
                ours.push_back(result.totalPerSecond);
                ourSteps.push_back(result.steps);
                rounds.append(QJsonObject{{QStringLiteral("round"), r + 1}, {QStringLiteral("program"), QStringLiteral("quenmoor-load")},
                                          {QStringLiteral("steps"), toJson(result.steps)},
                                          {QStringLiteral("perSecond"), result.totalPerSecond},
                                          {QStringLiteral("recoverySeconds"), result.recoverySeconds},
                                          {QStringLiteral("errors"), result.errors}});
                // Some applicants are still busy, so the program leaves without the normal
                // shutdown. As _Exit() flushes nothing, the report is written out by hand first.
                if (result.hung) {
                    out().flush();
                    std::fflush(stdout);
                    std::_Exit(1);
                }
            } else if (o.pgbench) {
                // pgbench takes the same route as the applicants, through the pooler if there is
                // one, so that the ratio compares the clients and not the routes.
                load::Server s = o.server;
                if (o.poolerPort > 0)
                    s.port = o.poolerPort;
                const load::PgbenchResult p = load::runPgbench(s, scripts.path(), files, o.mix, o.applicants, o.seconds);
                compact(o);
                if (!p.ok) {
                    out() << "  CHECK FAILED: " << p.error << "\n";
                    failures << p.error;
                    // Leaves this round without an anchor. The medians below then rest on the
                    // rounds that did succeed.
                    continue;
                }
                printTable(QStringLiteral("round %1, %2 clients, %3 s, pgbench:").arg(r + 1).arg(o.applicants).arg(o.seconds),
                           p.steps, p.totalPerSecond);
                anchor.push_back(p.totalPerSecond);
                anchorSteps.push_back(p.steps);
                rounds.append(QJsonObject{{QStringLiteral("round"), r + 1}, {QStringLiteral("program"), QStringLiteral("pgbench")},
                                          {QStringLiteral("steps"), toJson(p.steps)},
                                          {QStringLiteral("perSecond"), p.totalPerSecond}});
            }
        }
    }
    // Three races, each for a number not used before. They come after the last checkRows(), whose
    // count therefore does not include these rows.
    if (o.race > 1) {
        for (int k = 0; k < 3; ++k)
            failures += raceCheck(o, shared.applicantString, hash, shared.nextRegistration.fetch_add(1));
        if (failures.isEmpty())
            out() << o.race << " clients registering one new number at once left one row (3 times)\n";
    }

    if (!ours.empty() && !anchor.empty()) {
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            // For an even number of rounds this is the upper of the two middle values: with 4
            // rounds the third smallest. No average is formed, so the figure is one that was
            // measured.
            return v[v.size() / 2];
        };
        const auto [ourMin, ourMax] = std::minmax_element(ours.begin(), ours.end());
        const auto [pgMin, pgMax] = std::minmax_element(anchor.begin(), anchor.end());
        out() << QStringLiteral("median of %1 rounds: quenmoor-load %2 steps/s (%3-%4), pgbench %5 (%6-%7), ratio %8\n")
                     .arg(ours.size())
                     .arg(figure(median(ours)), figure(*ourMin), figure(*ourMax))
                     .arg(figure(median(anchor)), figure(*pgMin), figure(*pgMax))
                     .arg(QString::number(median(ours) / median(anchor), 'f', 2));
        // Per step: medians of the rounds, as ratios to pgbench's.
        for (qsizetype s = 0; s < ourSteps.front().size(); ++s) {
            // Steps are paired by position, so both programs must list the same steps in the same
            // order in every round. The tiny lower bound in the ratio avoids a division by zero
            // when pgbench did none of a step.
            std::vector<double> a, b, a50, b50, a99, b99;
            for (const auto& r : ourSteps) { a.push_back(r[s].perSecond); a50.push_back(r[s].p50ms); a99.push_back(r[s].p99ms); }
            for (const auto& r : anchorSteps) { b.push_back(r[s].perSecond); b50.push_back(r[s].p50ms); b99.push_back(r[s].p99ms); }
            out() << QStringLiteral("  %1 throughput %2x, p50 %3 vs %4 ms, p99 %5 vs %6 ms\n")
                         .arg(ourSteps.front()[s].name, -9)
                         .arg(QString::number(median(a) / std::max(1e-9, median(b)), 'f', 2))
                         .arg(figure(median(a50)), figure(median(b50)), figure(median(a99)), figure(median(b99)));
        }
    }
    if (!o.json.isEmpty()) {
        QFile f(o.json);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QJsonDocument(QJsonObject{{QStringLiteral("applicants"), o.applicants},
                                              {QStringLiteral("seconds"), o.seconds},
                                              {QStringLiteral("rounds"), rounds},
                                              {QStringLiteral("failures"), QJsonArray::fromStringList(failures)}})
                        .toJson());
    }
    // A schema named with --schema was there before the run and stays; only the one this run
    // created is removed.
    if (!o.keep && o.freshSchema)
        dropSchema(o);
    out() << (failures.isEmpty() ? "all checks passed\n" : "SOME CHECKS FAILED\n");
    out().flush();
    return failures.isEmpty() ? 0 : 1;
}
