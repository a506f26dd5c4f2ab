#include "platform/widgets/printer.h"

#include "platform/widgets/printspool_p.h"
#include "util/savefile.h"

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace platform::widgets {

namespace {

// Draws the page on printer; false when the printer cannot begin it.
bool drawPage(QPrinter& printer, const QImage& image, const QRectF& placeTwips)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    drawOnPage(painter, image, placeTwips, printer.resolution());
    return painter.end();
}

// Whether the job the printer's engine wrote ends as a document does (its
// writes are not checked: a full disk would cut it short, and the queue
// would print what came through).
bool wholeDocument(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    file.seek(std::max<qint64>(0, file.size() - 64));
    return file.readAll().contains("%%EOF");
}

} // namespace

PrintOutcome QtPrinter::printPage(const QImage& image, const QRectF& placeTwips, const QString& documentName)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return PrintOutcome::failure(noDefaultPrinterDescription());

    // The printer's own engine writes the job into a file of ours (a name
    // without the .pdf suffix keeps it the printer's engine, with the
    // printer's paper and printable area); the job is then handed over here,
    // so that a refusal is seen.
    QTemporaryDir folder;
    if (!folder.isValid())
        return PrintOutcome::failure(QStringLiteral("无法创建临时文件夹:") + folder.errorString());
    const QString job = folder.filePath(QStringLiteral("ticket.job"));

    // Laid out on A4, the form's paper, whatever the queue's own: the print
    // system fits an A4 page to other paper, where the ticket's whole height
    // would not fit Letter's printable area.
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(documentName);
    printer.setOutputFileName(job);
    if (!drawPage(printer, image, placeTwips) || !wholeDocument(job))
        return PrintOutcome::failure(QStringLiteral("无法生成打印内容"));

    const printspool::Options options = {
        {"media", printer.pageLayout().pageSize().key().toUtf8()},
        {"sides", "one-sided"},
    };
    return printspool::submit(info.printerName(), job, documentName, options);
}

PrintOutcome QtPrinter::writePdf(const QImage& image, const QRectF& placeTwips, const QString& path)
{
    const QByteArray page = pdfDocument(image, placeTwips);
    if (page.isEmpty())
        return PrintOutcome::failure(QStringLiteral("无法写入文件 ") + QDir::toNativeSeparators(path));
    QString why;
    if (savefile::write(path, page, &why))
        return PrintOutcome::success();
    return PrintOutcome::failure(QStringLiteral("无法写入文件 ") + QDir::toNativeSeparators(path)
                                 + (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')')));
}

QString QtPrinter::askPdfFileName(const QString& suggestedName)
{
    // The documents folder, where there is one (its name is given even when
    // it is not there); else the home folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("保存为PDF文件"),
                       QDir(folder).filePath(suggestedName), QStringLiteral("PDF文件 (*.pdf)"));
    dialog.setObjectName(QStringLiteral("SavePdfDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void installPrinter()
{
    static QtPrinter printer;
    setPrinter(&printer);
}

} // namespace platform::widgets
