/*
 * Gives a test a print queue whose jobs end up as files in a folder, and turns printed PDF pages
 * into pictures for comparison. An outside control program adds and removes the queue, while the
 * environment variables PRINTER and LPDEST decide which queue is the default. Those variables
 * belong to the whole process, so two live queues must be destroyed in reverse order of creation
 * for the old values to come back.
 */
#include "support/printqueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace testsupport {

namespace {

QString control() { return qEnvironmentVariable("QUENMOOR_TEST_CUPS_CTL"); }

bool runControl(const QStringList& args, QString* out, QString* error)
{
    QProcess p;
    p.start(control(), args);
    // waitForFinished is also false when the program could not be started, so a wrong path is
    // reported here as well.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("%1 %2 failed: %3")
                         .arg(control(), args.join(u' '), QString::fromUtf8(p.readAllStandardError()));
        return false;
    }
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return true;
}

// Job files are named job-<id>; the ids count up.
int jobId(const QString& file) { return QFileInfo(file).fileName().mid(4).toInt(); }

} // namespace

TestPrintQueue::TestPrintQueue()
{
    if (control().isEmpty() || qEnvironmentVariableIsEmpty("CUPS_SERVER")) {
        m_reason = QStringLiteral("needs CUPS_SERVER and QUENMOOR_TEST_CUPS_CTL (./test.sh sets them)");
        return;
    }
    // With the process id, the counter makes names unique across processes and within one:
    // t-4711-1, then t-4711-2.
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("t-%1-%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    // What add-queue prints is kept as the folder that jobs() reads; on failure m_reason gets the
    // error text.
    if (!runControl({QStringLiteral("add-queue"), m_name}, &m_folder, &m_reason))
        return;
    m_default = std::make_unique<ScopedDefaultPrinter>(m_name);
    m_available = true;
}

TestPrintQueue::~TestPrintQueue()
{
    if (!m_available)
        return;
    // The default goes back first, so that PRINTER does not name a queue that is already removed.
    m_default.reset();
    runControl({QStringLiteral("remove-queue"), m_name}, nullptr, nullptr);
}

QStringList TestPrintQueue::jobs() const
{
    QStringList files;
    const QDir folder(m_folder);
    for (const QString& name : folder.entryList({QStringLiteral("job-*")}, QDir::Files))
        files << folder.filePath(name);
    // Sorted by number, since by name job-10 would come before job-9.
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) { return jobId(a) < jobId(b); });
    return files;
}

// On a timeout the jobs found so far are returned, so the caller must check the size; there may
// also be more than count.
QStringList TestPrintQueue::waitForJobs(int count, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    QStringList files = jobs();
    while (files.size() < count && timer.elapsed() < timeoutMs) {
        QThread::msleep(20);
        files = jobs();
    }
    return files;
}

// The flags are needed because qgetenv gives an empty value both for an unset variable and for an
// empty one.
ScopedDefaultPrinter::ScopedDefaultPrinter(const QString& printer)
    : m_printer(qgetenv("PRINTER")), m_hadPrinter(qEnvironmentVariableIsSet("PRINTER")),
      m_lpdest(qgetenv("LPDEST")), m_hadLpdest(qEnvironmentVariableIsSet("LPDEST"))
{
    // CUPS looks at LPDEST before PRINTER, so a value left there would win over the test's queue.
    qunsetenv("LPDEST");
    qputenv("PRINTER", printer.toUtf8());
}

ScopedDefaultPrinter::~ScopedDefaultPrinter()
{
    if (m_hadPrinter)
        qputenv("PRINTER", m_printer);
    else
        qunsetenv("PRINTER");
    // No else is needed: the constructor already unset it.
    if (m_hadLpdest)
        qputenv("LPDEST", m_lpdest);
}

QImage renderPdfPage(const QString& pdf, int dpi, QString* error)
{
    QTemporaryDir out;
    const QString base = out.filePath(QStringLiteral("page"));
    QProcess p;
    // With -singlefile the output is named exactly base.png, without a page number.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                        QStringLiteral("1"), QStringLiteral("-singlefile"), QStringLiteral("-png"),
                                        pdf, base});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("pdftoppm failed on %1: %2").arg(pdf, QString::fromUtf8(p.readAllStandardError()));
        return {};
    }
    // The picture is loaded into memory here, before the temporary folder disappears on return.
    QImage page(base + QStringLiteral(".png"));
    if (page.isNull() && error)
        *error = QStringLiteral("pdftoppm wrote no page for %1").arg(pdf);
    return page.convertToFormat(QImage::Format_RGB32);
}

} // namespace testsupport
