#pragma once
// mDialog: the system's open-file dialog. The dialog's record lives for the
// whole run, so the filter chosen last is the one the next opening starts with.

#include <QString>

class QWidget;

namespace mDialog {

// Shows the modal open-file dialog above owner with the filters of filterText
// (pairs "description|patterns", see platform/filedialog.h). Returns the full
// path of the chosen file, or the empty text when the applicant cancels or the
// file is not there (any more).
QString ShowOpenDialog(QWidget* owner, const QString& filterText);

} // namespace mDialog
