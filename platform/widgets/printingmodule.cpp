// The printing module the client loads at its first print
// (platform/widgets/printerloader.h): Qt's print support and CUPS behind the
// printer seam.
#include "platform/widgets/printer.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT platform::Printer* quenmoor_printer()
{
    static platform::widgets::QtPrinter printer;
    return &printer;
}
