#include "util/vbfile.h"

#include "util/codepage.h"
#include "util/paths.h"
#include "util/report.h"
#include "util/textfiles.h"
#include "util/winpath.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// The numbered candidates are counted in a signed 16-bit number.
constexpr int kMaxCandidate = 32767;

bool isFile(const QString& systemPath)
{
    return QFileInfo(winpath::toNative(systemPath)).isFile();
}

bool isFolder(const QString& systemPath)
{
    return QFileInfo(winpath::toNative(systemPath)).isDir();
}

template<typename Taken, typename Numbered>
QString firstFree(const QString& given, Taken taken, Numbered numbered)
{
    QString candidate = given;
    int n = 0;
    while (taken(candidate)) {
        if (n == kMaxCandidate)
            throw std::overflow_error("Overflow: more than 32767 numbered names are taken");
        candidate = numbered(given, ++n);
    }
    return candidate;
}

} // namespace

VBFile& VBFile::instance()
{
    static VBFile shared;
    return shared;
}

bool VBFile::OutputText(const QString& Path, const QStringList& Str) const
{
    QFile file(winpath::toNative(Path));
    if (Str.isEmpty()) {
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.close();
        return true;
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = codepage::toAnsi(textfiles::joinLines(Str));
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
    file.close();
    return file.error() == QFileDevice::NoError;
}

bool VBFile::OutputUtf8(const QString& Path, const QString& Str) const
{
    QFile file(winpath::toNative(Path));
    const QFileInfo info(file);
    if (info.exists() || info.isSymLink()) {
        // A read-only file is left alone, as the platform's delete would, and
        // so is one the caller may not write (another user's, say), though
        // its folder would let him delete it.
        if (!(file.permissions() & QFileDevice::WriteOwner) || (info.exists() && !info.isWritable()) || !file.remove())
            return false;
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + Str.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
    file.close();
    return file.error() == QFileDevice::NoError;
}

QStringList VBFile::InputText(const QString& Path) const
{
    QFile file(winpath::toNative(Path));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    return textfiles::splitLines(codepage::fromAnsi(file.readAll()));
}

bool VBFile::CreateDir(QString& Path) const
{
    const QChar backslash = QLatin1Char('\\');
    if (!Path.endsWith(backslash))
        Path += backslash;
    const qsizetype levels = CountStr(Path, backslash);
    for (qsizetype i = 1; i <= levels; ++i) {
        const QString level = Path.left(FindNth(Path, i, backslash));
        if (isFolder(level))
            continue;
        const QByteArray native = QFile::encodeName(winpath::toNative(level));
        if (::mkdir(native.constData(), 0777) != 0) {
            const int code = errno;
            // Another client starting from the same folder may have made it
            // between the test and the creation: that is no failure.
            if (code == EEXIST && isFolder(level))
                continue;
            report::failure(QStringLiteral("Cannot create the folder %1: %2").arg(level, qt_error_string(code)));
            return false;
        }
    }
    return true;
}

QString VBFile::CheckFilePath(QString& Path) const
{
    Path = paths::checkFilePath(Path);
    return Path;
}

QString VBFile::NotRepeatFilePath(const QString& FilePath) const
{
    return firstFree(FilePath, &isFile, &paths::numberedFilePath);
}

QString VBFile::NotRepeatFolderPath(const QString& FolderPath) const
{
    return firstFree(FolderPath, &isFolder, &paths::numberedFolderPath);
}

QString VBFile::NameToExpand(const QString& Name) const
{
    return paths::nameToExpand(Name);
}

QString VBFile::NameToShort(const QString& Name) const
{
    return paths::nameToShort(Name);
}

QString VBFile::PathToNameLong(const QString& Path) const
{
    return paths::pathToNameLong(Path);
}

QString VBFile::PathToNameShort(const QString& Path) const
{
    return paths::pathToNameShort(Path);
}

QString VBFile::PathToNameExpand(const QString& Path) const
{
    return paths::pathToNameExpand(Path);
}

QString VBFile::ToPath(const QString& FilePath) const
{
    return paths::toPath(FilePath);
}

qsizetype VBFile::CountStr(const QString& text, QChar c)
{
    return paths::countStr(text, c);
}

qsizetype VBFile::FindNth(const QString& text, qsizetype n, QChar c)
{
    return paths::findNth(text, n, c);
}
