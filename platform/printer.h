#pragma once
// The seam through which the system prints: one portrait page on the default
// printer carrying one picture, the same page written as a PDF file, and the
// question where to save that file. The windows install the Qt
// implementation (platform/widgets/printer.h); until something is installed
// every print fails with "no printer", and no file name is ever chosen.
//
// Places are in twips from the top-left corner of the page's printable area,
// as on a printer whose default units are twips.

#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QString>

class QPainter;

namespace platform {

// How a print or a PDF file came out: ok, or not with the description of why.
struct PrintOutcome {
    bool ok = false;
    QString description;

    static PrintOutcome success() { return {true, {}}; }
    static PrintOutcome failure(const QString& why) { return {false, why}; }
};

class Printer {
public:
    virtual ~Printer() = default;

    // Prints image, drawn into placeTwips, as one portrait page on the
    // default printer; documentName names the job. Success means the print
    // system took the job.
    virtual PrintOutcome printPage(const QImage& image, const QRectF& placeTwips,
                                   const QString& documentName) = 0;
    // Writes the same page as the PDF file path (A4 portrait).
    virtual PrintOutcome writePdf(const QImage& image, const QRectF& placeTwips, const QString& path) = 0;
    // Asks where to save a PDF file, starting from suggestedName; the empty
    // text when the user cancels.
    virtual QString askPdfFileName(const QString& suggestedName) = 0;
};

// The page a ticket is saved on as a PDF file: A4 portrait with margins of
// 10 points, the printable area Qt gives a printer that names none.
QPageLayout pdfPageLayout();
// Draws image into placeTwips on a page painter whose device has resolution
// dots per inch and its origin at the printable area's corner.
void drawOnPage(QPainter& painter, const QImage& image, const QRectF& placeTwips, double resolution);

// The page of pdfPageLayout() with image drawn at placeTwips, as a PDF file's
// bytes (made in memory: the PDF writer does not look at what its device's
// writes return, so a file is written from these bytes and checked whole).
QByteArray pdfDocument(const QImage& image, const QRectF& placeTwips);

// The description given when the machine has no default printer.
QString noDefaultPrinterDescription();

// The process-wide seam. Never null.
Printer& printer();
// Installs p (not owned; nullptr restores the default). Returns the previous one.
Printer* setPrinter(Printer* p);

// Installs a printer for the lifetime of the object and restores the previous one.
class ScopedPrinter {
public:
    explicit ScopedPrinter(Printer& p) : m_previous(setPrinter(&p)) {}
    ~ScopedPrinter() { setPrinter(m_previous); }
    ScopedPrinter(const ScopedPrinter&) = delete;
    ScopedPrinter& operator=(const ScopedPrinter&) = delete;

private:
    Printer* m_previous;
};

} // namespace platform
