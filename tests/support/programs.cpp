/*
 * Runs child processes to their end, for at most a minute each: runProgram hands back exit status
 * and both output streams, while makeChineseLocales only asks whether each localedef run
 * succeeded.
 */
#include "support/programs.h"

#include <QProcess>

namespace testsupport {

ProgramRun runProgram(const QString& program, const QStringList& args, const QByteArray& input,
                      const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    ProgramRun run;
    if (!p.waitForStarted(10000)) {
        run.err = "could not start " + program.toUtf8();
        return run;
    }
    p.write(input);
    p.closeWriteChannel();
    // On a timeout the child is killed and reaped before p goes out of scope; whatever it had
    // printed is dropped and exitCode keeps its initial -1.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        run.err = "timed out";
        return run;
    }
    // After a crash exitCode() means nothing, so -1 stands in for it.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

bool makeChineseLocales(const QString& folder, const QStringList& charsets)
{
    for (const QString& charset : charsets) {
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("zh_CN"), QStringLiteral("-f"), charset,
                                                      folder + QStringLiteral("/zh_CN.") + charset});
        if (!localedef.waitForFinished(60000) || localedef.exitStatus() != QProcess::NormalExit || localedef.exitCode() != 0)
            return false;
    }
    return true;
}

} // namespace testsupport
