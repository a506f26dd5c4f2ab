#include "util/appfolder.h"

#include "util/winpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace appfolder {
namespace {

const QString kOption = QStringLiteral("--app-dir");

QString& chosen()
{
    static QString folder;
    return folder;
}

QString absoluteClean(const QString& native)
{
    return QDir::cleanPath(QFileInfo(native).absoluteFilePath());
}

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object (tools, some tests) the kernel still knows
    // which file is running.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

QString fromEnvironmentOrExecutable()
{
    const QString env = qEnvironmentVariable("QUENMOOR_APP_DIR");
    return absoluteClean(env.isEmpty() ? executableFolder() : env);
}

} // namespace

bool initialise(const QStringList& arguments)
{
    QString fromOption;
    bool wellFormed = true;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        QString value;
        if (a == kOption) {
            if (i + 1 < arguments.size())
                value = arguments.at(++i);
        } else if (a.startsWith(kOption + QLatin1Char('='))) {
            value = a.mid(kOption.size() + 1);
        } else {
            continue;
        }
        if (value.isEmpty())
            wellFormed = false;
        else
            fromOption = value;
    }
    chosen() = fromOption.isEmpty() ? fromEnvironmentOrExecutable() : absoluteClean(fromOption);
    return wellFormed;
}

QString nativePath()
{
    if (chosen().isEmpty())
        chosen() = fromEnvironmentOrExecutable();
    return chosen();
}

QString path()
{
    QString system = winpath::fromNative(nativePath());
    if (system.endsWith(QLatin1Char('\\')))
        system.chop(1);
    return system;
}

} // namespace appfolder
