// Start-up time: from starting a process to its first window being on screen.
// quenmoor on a demo folder (made here with quenmoor-admin demo: the
// configuration read and deciphered, the SQLite connection opened through the
// folder's data source, the temporary folder made, the three parameters read,
// the login window built and shown) against bench/bare_window, a bare Qt
// Widgets program whose window shows one Chinese label in the login window's
// face and size, and so pays for fontconfig and the Chinese face as any
// window with Chinese text must. Both are started the same way, with the same
// environment, and report "shown" on standard output when their window is
// first exposed (quenmoor with QUENMOOR_EXIT_WHEN_SHOWN=1). Wall-clock time
// to that line, per start.
//
//   startup_bench [rounds]     (default 21, at least 5)
//   bench/startup_bench.sh [build folder] [rounds]
//
// Each round starts both programs once, the one going first alternating from
// round to round, after one untimed start of each. A start that does not
// print "shown" or does not end with status 0 stops the benchmark with
// status 1 and what the program said.
#include "bench/spread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

struct Side {
    const char* name;
    QString program;
    QStringList arguments;
    std::vector<double> ms;
};

QString buildDir() { return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath(); }

// The demo folder quenmoor-admin makes below dir; empty when it fails.
QString makeDemoFolder(const QTemporaryDir& dir)
{
    const QString folder = dir.filePath(QStringLiteral("demo"));
    QProcess admin;
    admin.start(buildDir() + QStringLiteral("/tools/quenmoor-admin"),
                {QStringLiteral("demo"), QStringLiteral("--app-dir"), folder});
    admin.waitForFinished(60000);
    return admin.exitStatus() == QProcess::NormalExit && admin.exitCode() == 0 ? folder : QString();
}

[[noreturn]] void fail(const Side& side, const QString& why, const QByteArray& err)
{
    std::fprintf(stderr, "startup_bench: %s (%s): %s\n%s\n", side.name, qUtf8Printable(side.program),
                 qUtf8Printable(why), err.constData());
    std::exit(1);
}

// Milliseconds from start() to the "shown" line. Stops the benchmark unless
// the line came and the process then ended normally with status 0.
double timeToShown(const Side& side)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUENMOOR_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    env.remove(QStringLiteral("ODBCINI"));
    p.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    p.start(side.program, side.arguments);
    std::optional<double> ms;
    QByteArray out;
    while (!ms && p.waitForReadyRead(30000)) {
        out += p.readAllStandardOutput();
        if (out.contains("shown\n"))
            ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    if (p.state() != QProcess::NotRunning && !p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        fail(side, QStringLiteral("did not end"), p.readAllStandardError());
    }
    if (!ms)
        fail(side, QStringLiteral("never printed \"shown\""), p.readAllStandardError());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        fail(side, QStringLiteral("ended with status %1").arg(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1),
             p.readAllStandardError());
    return *ms;
}

void report(const Side& side)
{
    const Stats s = stats(side.ms);
    std::printf("%-32s median %6.1f ms  quartiles %6.1f-%6.1f  range %6.1f-%6.1f\n", side.name, s.median, s.q1, s.q3,
                s.min, s.max);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(5, QString::fromLocal8Bit(argv[1]).toInt()) : 21;

    QTemporaryDir dir;
    const QString demo = makeDemoFolder(dir);
    if (demo.isEmpty()) {
        std::fprintf(stderr, "startup_bench: quenmoor-admin demo failed\n");
        return 1;
    }
#ifdef QUENMOOR_BARE_WINDOW_BINARY
    const QString bare = QStringLiteral(QUENMOOR_BARE_WINDOW_BINARY);
#else
    const QString bare = buildDir() + QStringLiteral("/bench/bare_window");
#endif
    Side baseline{"bare window, one Chinese label", bare, {}, {}};
    Side client{"quenmoor to the login window", buildDir() + QStringLiteral("/app/quenmoor"),
                {QStringLiteral("--app-dir"), demo}, {}};
    for (const Side* side : {&baseline, &client}) {
        if (!QFileInfo(side->program).isExecutable()) {
            std::fprintf(stderr, "startup_bench: not built: %s\n", qUtf8Printable(side->program));
            return 1;
        }
        timeToShown(*side); // untimed: the files in the page cache for both
    }

    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        Side* first = round % 2 == 0 ? &baseline : &client;
        Side* second = first == &baseline ? &client : &baseline;
        first->ms.push_back(timeToShown(*first));
        second->ms.push_back(timeToShown(*second));
        ratios.push_back(client.ms.back() / baseline.ms.back());
    }

    std::printf("%d rounds, the two interleaved; milliseconds from the start of the process to \"shown\"\n", rounds);
    report(baseline);
    report(client);
    const double ratio = stats(client.ms).median / stats(baseline.ms).median;
    const Stats perRound = stats(ratios);
    std::printf("ratio of the medians: %.2f (goal: at most 1.10, %s); per round: median %.2f, quartiles "
                "%.2f-%.2f, range %.2f-%.2f\n",
                ratio, ratio <= 1.10 ? "met" : "missed", perRound.median, perRound.q1, perRound.q3, perRound.min,
                perRound.max);
    return 0;
}
