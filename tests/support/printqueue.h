#pragma once
// A print queue of its own on the print server that ./test.sh starts (a
// private CUPS server; its control script in QUENMOOR_TEST_CUPS_CTL): each
// job the queue receives is kept as a file. While the object lives the queue
// is this process's default printer (through the PRINTER setting), so that
// tests running side by side never see each other's jobs.

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

namespace testsupport {

// Makes printer the default one of this process while the object lives
// (PRINTER set, LPDEST, which would win over it, unset).
class ScopedDefaultPrinter {
public:
    explicit ScopedDefaultPrinter(const QString& printer);
    ~ScopedDefaultPrinter();
    ScopedDefaultPrinter(const ScopedDefaultPrinter&) = delete;
    ScopedDefaultPrinter& operator=(const ScopedDefaultPrinter&) = delete;

private:
    QByteArray m_printer;
    bool m_hadPrinter;
    QByteArray m_lpdest;
    bool m_hadLpdest;
};

class TestPrintQueue {
public:
    TestPrintQueue();
    ~TestPrintQueue();
    TestPrintQueue(const TestPrintQueue&) = delete;
    TestPrintQueue& operator=(const TestPrintQueue&) = delete;

    // False (with the reason) when the print server is not there.
    bool available() const { return m_available; }
    QString unavailableReason() const { return m_reason; }
    QString name() const { return m_name; }

    // The complete job files so far, in the order the jobs came.
    QStringList jobs() const;
    // Waits until at least count jobs are complete (at most timeoutMs) and
    // returns the job files.
    QStringList waitForJobs(int count, int timeoutMs = 60000) const;

private:
    bool m_available = false;
    QString m_reason;
    QString m_name;
    QString m_folder;
    std::unique_ptr<ScopedDefaultPrinter> m_default;
};

// The first page of a PDF file as a picture at dpi, rendered by pdftoppm; a
// null image (with the reason in *error) when it cannot be rendered.
QImage renderPdfPage(const QString& pdf, int dpi, QString* error = nullptr);

} // namespace testsupport
