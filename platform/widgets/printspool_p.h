#pragma once
// Hands a finished print file to the print system (CUPS) as one job.

#include "platform/printer.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace platform::widgets::printspool {

using Options = QList<QPair<QByteArray, QByteArray>>;

// Sends file to queue (a destination name, an instance after '/' is dropped)
// under title. Success once the print system has taken the job; otherwise
// the print system's description.
PrintOutcome submit(const QString& queue, const QString& file, const QString& title, const Options& options);

} // namespace platform::widgets::printspool
