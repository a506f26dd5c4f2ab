// Start-up time: from starting a process to its first window being on screen.
// quenmoor on a demo folder (made here with quenmoor-admin demo: the
// configuration read and deciphered, the SQLite connection opened through the
// folder's data source, the temporary folder made, the three parameters read,
// the login window built and shown) against a bare Qt Widgets program that
// shows one empty window. Both are started the same way, with the same
// environment, and report "shown" on standard output when their window is
// first exposed (quenmoor with QUENMOOR_EXIT_WHEN_SHOWN=1). Wall-clock time
// to that line, per run.
//
//   bench/startup_bench.sh [build folder]   builds the bare program and runs this
//
// quenmoor and quenmoor-admin are taken from the build folder this benchmark
// lies in; the bare program from QUENMOOR_BARE_WINDOW.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

QString buildDir() { return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath(); }

const QString& demoFolder()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString folder = dir.filePath(QStringLiteral("demo"));
        QProcess admin;
        admin.start(buildDir() + QStringLiteral("/tools/quenmoor-admin"),
                    {QStringLiteral("demo"), QStringLiteral("--app-dir"), folder});
        admin.waitForFinished(60000);
        return admin.exitStatus() == QProcess::NormalExit && admin.exitCode() == 0 ? folder : QString();
    }();
    return path;
}

// Milliseconds from start() to the "shown" line; negative on failure.
double timeToShown(const QString& program, const QStringList& arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUENMOOR_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    env.remove(QStringLiteral("ODBCINI"));
    p.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    p.start(program, arguments);
    double ms = -1;
    while (p.waitForReadyRead(30000)) {
        if (p.readAllStandardOutput().contains("shown")) {
            ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            break;
        }
    }
    p.waitForFinished(30000);
    return ms;
}

void run(benchmark::State& state, const QString& program, const QStringList& arguments)
{
    if (!QFileInfo(program).isExecutable()) {
        state.SkipWithError(("not built: " + program.toStdString()).c_str());
        return;
    }
    for (auto _ : state) {
        const double ms = timeToShown(program, arguments);
        if (ms < 0) {
            state.SkipWithError("the window was not shown");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

void BM_QuenmoorToLoginWindow(benchmark::State& state)
{
    if (demoFolder().isEmpty()) {
        state.SkipWithError("quenmoor-admin demo failed");
        return;
    }
    run(state, buildDir() + QStringLiteral("/app/quenmoor"), {QStringLiteral("--app-dir"), demoFolder()});
}

void BM_BareQtWidgetsWindow(benchmark::State& state)
{
    const QString bare = qEnvironmentVariable("QUENMOOR_BARE_WINDOW");
    if (bare.isEmpty()) {
        state.SkipWithError("QUENMOOR_BARE_WINDOW is not set (bench/startup_bench.sh sets it)");
        return;
    }
    run(state, bare, {});
}

// One process start per iteration; the two alternate within each repetition.
BENCHMARK(BM_BareQtWidgetsWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_QuenmoorToLoginWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
