#include "platform/odbcini.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

bool useApplicationOdbcIni(const QString& nativeAppFolder)
{
    if (qEnvironmentVariableIsSet("ODBCINI"))
        return false;
    const QFileInfo ini(QDir(nativeAppFolder).filePath(QStringLiteral("Model/odbc.ini")));
    if (!ini.isFile())
        return false;
    // unixODBC reads ODBCINI for the user data sources at every look-up.
    return qputenv("ODBCINI", QFile::encodeName(ini.absoluteFilePath()));
}

} // namespace platform
