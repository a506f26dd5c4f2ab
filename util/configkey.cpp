#include "util/configkey.h"

QString configKey()
{
    const QString key = qEnvironmentVariable("QUENMOOR_CONFIG_KEY");
    return key.isEmpty() ? QStringLiteral("QZRVT") : key;
}
