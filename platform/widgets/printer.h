#pragma once
// The Qt implementation of the printer seam. The page is drawn with QPrinter
// for the system's default printer and handed to the print system as one job,
// whose answer decides the outcome: a queue that refuses the job is a failure
// with the print system's own description. The PDF file is QPrinter's PDF
// output; the file name is asked for in a save dialog.

#include "platform/printer.h"

namespace platform::widgets {

class QtPrinter : public platform::Printer {
public:
    PrintOutcome printPage(const QImage& image, const QRectF& placeTwips, const QString& documentName) override;
    PrintOutcome writePdf(const QImage& image, const QRectF& placeTwips, const QString& path) override;
    QString askPdfFileName(const QString& suggestedName) override;
};

// Installs one process-wide QtPrinter as the seam (idempotent). Needs a
// QApplication.
void installPrinter();

} // namespace platform::widgets
