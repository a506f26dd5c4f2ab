#pragma once
// The seam through which the system shows the open-file dialog. The windows
// install the Qt implementation (platform/widgets/filedialogs.h); tests
// install a script that answers it.
//
// Filter texts are written as the system writes them: a "|"-separated list of
// pairs, each a description followed by its patterns separated by ";", for
// instance "(*.JPG)|*.JPG|(*.BMP)|*.BMP". Patterns match file names in any
// letter case.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace platform {

struct NameFilter {
    QString description;
    QStringList patterns;

    friend bool operator==(const NameFilter&, const NameFilter&) = default;
};

// The pairs of a filter text, in order. A description without patterns after
// it (an odd last part) is left out; blank patterns are dropped.
QList<NameFilter> parseFilterText(const QString& filterText);

// A pattern rewritten so that a matcher that knows only case-sensitive
// wildcards (*, ?, [...]) matches it in any letter case: "*.JPG" becomes
// "*.[jJ][pP][gG]". Characters inside a bracket expression stay as they are.
QString caseInsensitivePattern(const QString& pattern);

struct OpenFileRequest {
    QObject* owner = nullptr;      // the window the dialog belongs to, if any
    QList<NameFilter> filters;     // offered in this order
    int filterIndex = 0;           // 0-based: the filter the dialog starts with
};

struct OpenFileAnswer {
    QString path;                  // full path of the chosen file; empty = cancelled
    int filterIndex = -1;          // 0-based: the filter in use when the dialog closed
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Modal. Offers only files that exist: a name typed for a missing file is
    // refused by the dialog itself.
    virtual OpenFileAnswer getOpenFileName(const OpenFileRequest& request) = 0;
};

// The process-wide seam. Never null: until something is installed every
// request is answered as cancelled.
FileDialogs& fileDialogs();
// Installs dialogs (not owned; nullptr restores the default). Returns the previous one.
FileDialogs* setFileDialogs(FileDialogs* dialogs);

// Records every request and answers from a script; for tests and headless runs.
class ScriptedFileDialogs : public FileDialogs {
public:
    OpenFileAnswer getOpenFileName(const OpenFileRequest& request) override;

    QList<OpenFileRequest> requests;
    // Answers given in turn; when used up, cancelled.
    QList<OpenFileAnswer> answers;
};

// Installs a script for the lifetime of the object and restores the previous seam.
class ScopedFileDialogScript : public ScriptedFileDialogs {
public:
    ScopedFileDialogScript();
    ~ScopedFileDialogScript() override;
    ScopedFileDialogScript(const ScopedFileDialogScript&) = delete;
    ScopedFileDialogScript& operator=(const ScopedFileDialogScript&) = delete;

private:
    FileDialogs* m_previous;
};

} // namespace platform
