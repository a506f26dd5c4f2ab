#include "app/mdialog.h"

#include "platform/filedialog.h"

#include <QFileInfo>
#include <QWidget>

namespace mDialog {

namespace {

// The part of the dialog's record that outlives one opening.
struct DialogRecord {
    int filterIndex = 0;
};

DialogRecord& record()
{
    static DialogRecord r;
    return r;
}

} // namespace

QString ShowOpenDialog(QWidget* owner, const QString& filterText)
{
    platform::OpenFileRequest request;
    request.owner = owner;
    request.filters = platform::parseFilterText(filterText);
    request.filterIndex = record().filterIndex < request.filters.size() ? record().filterIndex : 0;
    const platform::OpenFileAnswer answer = platform::fileDialogs().getOpenFileName(request);
    if (answer.path.isEmpty())
        return {};
    if (answer.filterIndex >= 0 && answer.filterIndex < request.filters.size())
        record().filterIndex = answer.filterIndex;
    // The file must exist: a file removed while the dialog was open is no answer.
    if (!QFileInfo(answer.path).isFile())
        return {};
    return QFileInfo(answer.path).absoluteFilePath();
}

} // namespace mDialog
