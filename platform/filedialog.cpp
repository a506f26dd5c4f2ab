#include "platform/filedialog.h"

#include <utility>

namespace platform {

namespace {

class CancellingFileDialogs final : public FileDialogs {
public:
    OpenFileAnswer getOpenFileName(const OpenFileRequest& request) override
    {
        return {QString(), request.filterIndex};
    }
};

CancellingFileDialogs& fallback()
{
    static CancellingFileDialogs dialogs;
    return dialogs;
}

FileDialogs* g_installed = nullptr;

} // namespace

QList<NameFilter> parseFilterText(const QString& filterText)
{
    const QStringList parts = filterText.split(QLatin1Char('|'));
    QList<NameFilter> out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        NameFilter filter{parts.at(i), {}};
        for (const QString& p : parts.at(i + 1).split(QLatin1Char(';'))) {
            const QString pattern = p.trimmed();
            if (!pattern.isEmpty())
                filter.patterns << pattern;
        }
        out << filter;
    }
    return out;
}

QString caseInsensitivePattern(const QString& pattern)
{
    QString out;
    bool inBrackets = false;
    for (const QChar ch : pattern) {
        if (inBrackets) {
            out += ch;
            inBrackets = ch != u']';
            continue;
        }
        if (ch == u'[') {
            inBrackets = true;
            out += ch;
            continue;
        }
        const QChar lower = ch.toLower();
        const QChar upper = ch.toUpper();
        if (lower != upper)
            out += QLatin1Char('[') + lower + upper + QLatin1Char(']');
        else
            out += ch;
    }
    return out;
}

FileDialogs& fileDialogs() { return g_installed ? *g_installed : fallback(); }

FileDialogs* setFileDialogs(FileDialogs* dialogs) { return std::exchange(g_installed, dialogs); }

OpenFileAnswer ScriptedFileDialogs::getOpenFileName(const OpenFileRequest& request)
{
    requests.append(request);
    if (answers.isEmpty())
        return {QString(), request.filterIndex};
    return answers.takeFirst();
}

ScopedFileDialogScript::ScopedFileDialogScript() : m_previous(setFileDialogs(this)) {}

ScopedFileDialogScript::~ScopedFileDialogScript() { setFileDialogs(m_previous); }

} // namespace platform
