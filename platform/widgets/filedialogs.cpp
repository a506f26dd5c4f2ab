#include "platform/widgets/filedialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QWidget>

namespace platform::widgets {

QStringList qtNameFilters(const QList<NameFilter>& filters)
{
    QStringList out;
    for (const NameFilter& f : filters) {
        QStringList patterns;
        for (const QString& p : f.patterns)
            patterns << caseInsensitivePattern(p);
        // The dialog shows the description alone (HideNameFilterDetails) and
        // matches the patterns in the trailing parentheses.
        out << f.description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

OpenFileAnswer QtFileDialogs::getOpenFileName(const OpenFileRequest& request)
{
    QWidget* owner = qobject_cast<QWidget*>(request.owner);
    if (!owner)
        owner = QApplication::activeWindow();
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("OpenFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList nameFilters = qtNameFilters(request.filters);
    dialog.setNameFilters(nameFilters);
    if (request.filterIndex >= 0 && request.filterIndex < nameFilters.size())
        dialog.selectNameFilter(nameFilters.at(request.filterIndex));

    OpenFileAnswer answer{QString(), request.filterIndex};
    if (dialog.exec() != QDialog::Accepted)
        return answer;
    // Depending on the Qt version the dialog names the filter in use by its
    // whole text or by the description it shows.
    const QString selected = dialog.selectedNameFilter();
    for (int i = 0; i < nameFilters.size(); ++i) {
        if (selected == nameFilters.at(i) || selected.simplified() == request.filters.at(i).description.simplified()) {
            answer.filterIndex = i;
            break;
        }
    }
    const QStringList files = dialog.selectedFiles();
    if (!files.isEmpty())
        answer.path = files.first();
    return answer;
}

void installFileDialogs()
{
    static QtFileDialogs dialogs;
    setFileDialogs(&dialogs);
}

} // namespace platform::widgets
