#pragma once
// VBFile: the toolkit's text files, folders, and file and folder names.
//
// Paths are system-form texts with backslashes; they reach the file system
// through winpath::toNative only, and the name operations work on the texts
// exactly as written. The class holds no state: the shared instance serves
// start-up, and any other user may make objects of its own.
//
// Failures are reported by result (false, an empty list); CreateDir also
// reports its failure through report::failure. NotRepeatFilePath and
// NotRepeatFolderPath throw std::overflow_error past 32,767 candidates.

#include <QString>
#include <QStringList>

class VBFile {
public:
    VBFile() = default;
    static VBFile& instance();

    // Writes the lines in the ANSI code page, each followed by CR LF; the file's
    // previous content is discarded. An empty list empties (or creates) the
    // file and gives true whatever happens.
    bool OutputText(const QString& Path, const QStringList& Str) const;
    // Writes the UTF-8 byte-order mark and Str as UTF-8, with no line end
    // added. An existing file is deleted first; one without write permission is
    // not forced, and the result is false.
    bool OutputUtf8(const QString& Path, const QString& Str) const;
    // The file's lines (ANSI code page; CR or CR LF ends a line, a lone LF does
    // not), indexed from 0. Empty when the file is missing, empty or cannot be
    // opened.
    QStringList InputText(const QString& Path) const;
    // Makes the folder and every missing parent, testing each backslash level
    // from the first. Appends "\" to Path when it lacks one. On a failure the
    // description goes to report::failure, the result is false, and folders
    // made before it stay.
    bool CreateDir(QString& Path) const;

    // Removes LF, CR, * ? " | < > from Path, in the caller's variable too.
    QString CheckFilePath(QString& Path) const;
    // FilePath when no file of that name exists, else the first of
    // Name(1).ext, Name(2).ext, ... that is no file. Folders do not count.
    QString NotRepeatFilePath(const QString& FilePath) const;
    // FolderPath when no folder of that name exists, else the first of
    // FolderPath(1), FolderPath(2), ... that is no folder. Files do not count.
    QString NotRepeatFolderPath(const QString& FolderPath) const;

    QString NameToExpand(const QString& Name) const;
    QString NameToShort(const QString& Name) const;
    QString PathToNameLong(const QString& Path) const;
    QString PathToNameShort(const QString& Path) const;
    QString PathToNameExpand(const QString& Path) const;
    QString ToPath(const QString& FilePath) const;

private:
    static qsizetype CountStr(const QString& text, QChar c);
    static qsizetype FindNth(const QString& text, qsizetype n, QChar c);
};
