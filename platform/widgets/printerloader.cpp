#include "platform/widgets/printerloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace platform::widgets {

namespace {

// The module's entry point: its process-wide QtPrinter.
using PrinterEntry = Printer* (*)();
constexpr const char* kEntry = "quenmoor_printer";

class PrinterFromModule final : public Printer {
public:
    explicit PrinterFromModule(const QString& modulePath) : m_modulePath(modulePath) {}

    PrintOutcome printPage(const QImage& image, const QRectF& placeTwips, const QString& documentName) override
    {
        Printer* p = loaded();
        return p ? p->printPage(image, placeTwips, documentName) : PrintOutcome::failure(m_error);
    }
    PrintOutcome writePdf(const QImage& image, const QRectF& placeTwips, const QString& path) override
    {
        Printer* p = loaded();
        return p ? p->writePdf(image, placeTwips, path) : PrintOutcome::failure(m_error);
    }
    QString askPdfFileName(const QString& suggestedName) override
    {
        Printer* p = loaded();
        return p ? p->askPdfFileName(suggestedName) : QString();
    }

private:
    // The module's printer; null, with m_error saying why, when it cannot be
    // loaded. A QLibrary of its own for every attempt: Qt keeps a failed one's
    // answer. The module stays loaded when the QLibrary goes.
    Printer* loaded()
    {
        if (m_printer)
            return m_printer;
        QLibrary module(m_modulePath);
        const auto entry = reinterpret_cast<PrinterEntry>(module.resolve(kEntry));
        if (!entry) {
            m_error = QStringLiteral("无法加载打印模块:") + module.errorString();
            return nullptr;
        }
        m_printer = entry();
        return m_printer;
    }

    QString m_modulePath;
    Printer* m_printer = nullptr;
    QString m_error;
};

} // namespace

QString printingModulePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quenmoor-printing"));
}

std::unique_ptr<Printer> printerFromModule(const QString& modulePath)
{
    return std::make_unique<PrinterFromModule>(modulePath);
}

void installPrinterFromModule(const QString& modulePath)
{
    static const std::unique_ptr<Printer> printer = [&modulePath] {
        std::unique_ptr<Printer> p = printerFromModule(modulePath);
        setPrinter(p.get());
        return p;
    }();
}

} // namespace platform::widgets
