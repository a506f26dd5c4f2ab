#include "util/winpath.h"

namespace winpath {

QString toNative(const QString& systemPath)
{
    QString native = systemPath;
    native.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return native;
}

QString fromNative(const QString& nativePath)
{
    QString system = nativePath;
    system.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return system;
}

} // namespace winpath
