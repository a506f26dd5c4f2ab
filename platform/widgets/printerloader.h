#pragma once
// The printer seam as the client installs it. Qt's print support and CUPS,
// with the libraries CUPS pulls in, would be a sixth of the client's start-up
// if the client linked them; they live in the printing module instead
// (platform/widgets/printingmodule.cpp, the QtPrinter of printer.h), which is
// loaded when the first print, PDF file or file question comes.

#include "platform/printer.h"

#include <QString>

#include <memory>

namespace platform::widgets {

// The printing module beside the running executable ("quenmoor-printing").
QString printingModulePath();

// A printer that loads the module modulePath (a path without the ".so"
// suffix will do) at its first use and from then on hands every call to the
// module's QtPrinter. While the module cannot be loaded, every print and PDF
// file fails with the loader's reason and no file name is chosen; each call
// tries again. The module stays loaded for the rest of the run.
std::unique_ptr<Printer> printerFromModule(const QString& modulePath);

// Installs one such printer as the seam, once per process (later calls
// change nothing). Needs a QApplication by the first print.
void installPrinterFromModule(const QString& modulePath);

} // namespace platform::widgets
