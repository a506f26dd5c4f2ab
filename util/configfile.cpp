#include "util/configfile.h"

#include "util/savefile.h"
#include "util/textfiles.h"
#include "util/vbencrypt.h"
#include "util/vbfile.h"
#include "util/winpath.h"

#include <QDir>
#include <QSaveFile>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace configfile {
namespace {

constexpr qsizetype kLines = 4;
const std::array<const char*, kLines> kValueNames = {"server", "user", "password", "catalog"};

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool printableAscii(const QString& value)
{
    for (QChar c : value) {
        if (c.unicode() < 32 || c.unicode() > 126)
            return false;
    }
    return true;
}

} // namespace

QString nativePath(const QString& nativeAppDir)
{
    return QDir(nativeAppDir).filePath(QStringLiteral("Model/Config.ini"));
}

bool checkValues(const QStringList& plainValues, QString* error)
{
    if (plainValues.size() != kLines) {
        setError(error, QStringLiteral("the configuration needs exactly four values (server, user, password, catalog), not %1")
                            .arg(plainValues.size()));
        return false;
    }
    for (qsizetype i = 0; i < kLines; ++i) {
        if (!printableAscii(plainValues.at(i))) {
            setError(error, QStringLiteral("the %1 holds a character outside printable ASCII (codes 32 to 126); "
                                           "the configuration cipher would drop it")
                                .arg(QLatin1String(kValueNames.at(static_cast<std::size_t>(i)))));
            return false;
        }
    }
    return true;
}

bool write(const QString& nativeAppDir, const QStringList& plainValues, const QString& key, int mode, QString* error)
{
    return write(nativeAppDir, plainValues, key, mode, -1, -1, error);
}

bool write(const QString& nativeAppDir, const QStringList& plainValues, const QString& key, int mode, int ownerUser,
           int ownerGroup, QString* error)
{
    if (!checkValues(plainValues, error))
        return false;
    // The client names its files in the system form, with backslashes
    // between the folders, so a backslash in a folder's own name would send
    // it to another folder.
    if (QFileInfo(nativeAppDir).absoluteFilePath().contains(QLatin1Char('\\'))) {
        setError(error, QStringLiteral("the application folder %1 has a backslash (\\) in its path, which the client "
                                       "would read as a folder separator").arg(nativeAppDir));
        return false;
    }
    if (mode < 0 || mode > 0777) {
        setError(error, QStringLiteral("the file mode %1 is not between 0 and 0777").arg(mode, 0, 8));
        return false;
    }
    QStringList lines;
    try {
        for (const QString& value : plainValues)
            lines.append(VBEncrypt::instance().Encrypt(value, key));
    } catch (const std::overflow_error& e) {
        setError(error, QStringLiteral("cannot encipher the configuration: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }

    const QString model = QDir(nativeAppDir).filePath(QStringLiteral("Model"));
    if (!QDir().mkpath(model)) {
        setError(error, QStringLiteral("cannot create the folder %1").arg(model));
        return false;
    }
    QSaveFile file(nativePath(nativeAppDir));
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
        return false;
    }
    // Owner and bits go on the temporary file, before any content and before
    // it takes the final name.
    if ((ownerUser != -1 || ownerGroup != -1)
        && ::fchown(file.handle(), static_cast<uid_t>(ownerUser), static_cast<gid_t>(ownerGroup)) != 0) {
        const int code = errno;
        file.cancelWriting();
        setError(error, QStringLiteral("cannot give %1 to user %2, group %3: %4")
                            .arg(file.fileName())
                            .arg(ownerUser)
                            .arg(ownerGroup)
                            .arg(qt_error_string(code)));
        return false;
    }
    if (::fchmod(file.handle(), static_cast<mode_t>(mode)) != 0) {
        const int code = errno;
        file.cancelWriting();
        setError(error, QStringLiteral("cannot set the mode of %1: %2").arg(file.fileName(), qt_error_string(code)));
        return false;
    }
    const QByteArray bytes = textfiles::joinLines(lines).toLatin1();
    QString why;
    if (!savefile::writeAll(file, bytes, &why) || !savefile::commit(file, &why)) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(file.fileName(), why));
        return false;
    }
    return true;
}

bool read(const QString& nativeAppDir, const QString& key, QStringList* plainValues, QString* error)
{
    const QString native = nativePath(nativeAppDir);
    const QStringList lines = VBFile().InputText(winpath::fromNative(native));
    if (lines.size() != kLines) {
        setError(error, QStringLiteral("%1 is missing or does not hold exactly four lines").arg(native));
        return false;
    }
    QStringList values;
    try {
        for (const QString& line : lines)
            values.append(VBEncrypt::instance().UnEncrypt(line, key));
    } catch (const std::overflow_error& e) {
        setError(error, QStringLiteral("cannot decipher %1: %2").arg(native, QString::fromUtf8(e.what())));
        return false;
    }
    if (plainValues)
        *plainValues = values;
    return true;
}

} // namespace configfile
