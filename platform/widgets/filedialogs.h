#pragma once
// The Qt implementation of the open-file dialog seam: Qt's file dialog over
// the owner window, offering the request's filters in their order (each shown
// by its description), starting with the one asked for, matching names in any
// letter case, and accepting only files that exist.

#include "platform/filedialog.h"

#include <QStringList>

namespace platform::widgets {

class QtFileDialogs : public FileDialogs {
public:
    OpenFileAnswer getOpenFileName(const OpenFileRequest& request) override;
};

// The name filters Qt's dialog is given for filters: "description (patterns)",
// the patterns made to match in any letter case.
QStringList qtNameFilters(const QList<NameFilter>& filters);

// Installs one process-wide QtFileDialogs as the seam (idempotent). Needs a
// QApplication.
void installFileDialogs();

} // namespace platform::widgets
