#pragma once
// The anchor of the load generator: pgbench running the same statements, from
// script files written from the statements the applicants send.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace load {

struct Server {
    int port = 0;           // on 127.0.0.1, always
    QString database;
    QString user;
    QString password;
    QString schema;
};

// One step of an applicant and its weight in the mix.
struct Step {
    QString name;   // login, window, submit, ticket, register
    int weight = 0;
};

struct StepFigures {
    QString name;
    qint64 count = 0;
    qint64 failed = 0;
    double perSecond = 0;
    double p50ms = 0;
    double p99ms = 0;
};

// The value at fraction p (0 to 1) of v, which it sorts; 0 for no values.
// Both sides' latencies are read with it.
double percentile(std::vector<qint64>& v, double p);

struct PgbenchResult {
    bool ok = false;
    QString error;
    QList<StepFigures> steps;
    double totalPerSecond = 0;
    QString output; // pgbench's own report
};

// First number of the applicants pgbench plays: client c is applicant
// kPgbenchApplicants + c + 1, so that its rows never meet the generator's.
constexpr qint64 kPgbenchApplicants = 500000000;

// Writes one script per step with a weight into folder; returns the files in
// mix order. passwordHash is the registration's stored hash.
QStringList writePgbenchScripts(const QString& folder, const QList<Step>& mix, const QString& passwordHash,
                                int photoBytes);

// Runs pgbench with clients clients for seconds seconds on the scripts, in
// extended query mode with bound parameters, and reads its per-transaction
// log for each step's throughput and latencies.
PgbenchResult runPgbench(const Server& server, const QString& folder, const QStringList& scripts,
                         const QList<Step>& mix, int clients, int seconds);

} // namespace load
