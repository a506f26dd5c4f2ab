// ticket-mark: the verification mark of a ticket number as text, so that staff
// at the examination door can hold a printed ticket's mark against its number.
#include "tools/commands.h"

#include "util/mark.h"
#include "util/vbmd5.h"

#include <QTextStream>

#include <cstdio>

namespace tools {

// Prints the digest on the first line, then the 12 rows of the mark (X filled,
// . empty). The number is taken as it is written on the ticket: room and seat,
// two digits each. An empty number has a blank mark, as on a ticket.
int runTicketMark(const QStringList& args)
{
    if (args.size() != 1 || args.first().startsWith(u'-')) {
        QTextStream(stderr) << "usage: quenmoor-admin ticket-mark NUMBER\n";
        return 2;
    }
    const QString& number = args.first();
    QTextStream out(stdout);
    out << VBMD5().MD5(number) << '\n';
    for (const QString& row : mark::rowsOf(mark::grid(number)))
        out << row << '\n';
    return 0;
}

} // namespace tools
