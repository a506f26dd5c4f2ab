#include "util/paths.h"

namespace paths {
namespace {

const QChar kBackslash = QLatin1Char('\\');
const QChar kDot = QLatin1Char('.');

} // namespace

qsizetype countStr(const QString& text, QChar c)
{
    return text.count(c);
}

qsizetype findNth(const QString& text, qsizetype n, QChar c)
{
    if (n < 1)
        return 0;
    qsizetype seen = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == c && ++seen == n)
            return i + 1;
    }
    return 0;
}

QString checkFilePath(const QString& path)
{
    static const QChar kRemoved[] = {QLatin1Char('\n'), QLatin1Char('\r'), QLatin1Char('*'), QLatin1Char('?'),
                                     QLatin1Char('"'),  QLatin1Char('|'),  QLatin1Char('<'), QLatin1Char('>')};
    QString cleaned = path;
    for (QChar c : kRemoved)
        cleaned.remove(c);
    return cleaned;
}

QString nameToExpand(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(kDot);
    return dot < 0 ? name : name.mid(dot + 1);
}

QString nameToShort(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(kDot);
    return dot < 0 ? name : name.left(dot);
}

QString pathToNameLong(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(kBackslash);
    return slash < 0 ? path : path.mid(slash + 1);
}

QString pathToNameShort(const QString& path)
{
    return nameToShort(pathToNameLong(path));
}

QString pathToNameExpand(const QString& path)
{
    return nameToExpand(path);
}

QString toPath(const QString& filePath)
{
    const qsizetype slash = filePath.lastIndexOf(kBackslash);
    return slash < 0 ? QString() : filePath.left(slash + 1);
}

QString numberedFilePath(const QString& filePath, int n)
{
    const QString number = QLatin1Char('(') + QString::number(n) + QLatin1Char(')');
    QString candidate = toPath(filePath) + pathToNameShort(filePath) + number;
    if (pathToNameLong(filePath).contains(kDot))
        candidate += kDot + pathToNameExpand(filePath);
    return candidate;
}

QString numberedFolderPath(const QString& folderPath, int n)
{
    return folderPath + QLatin1Char('(') + QString::number(n) + QLatin1Char(')');
}

} // namespace paths
