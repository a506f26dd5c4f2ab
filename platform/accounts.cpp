#include "platform/accounts.h"

#include "platform/accounts_p.h"

#include <QFile>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace platform {

namespace {

constexpr long kFallbackBuffer = 16384;

long bufferSize(int name)
{
    const long size = ::sysconf(name);
    return size > 0 ? size : kFallbackBuffer;
}

// A number made of ASCII digits only.
bool asNumber(const QString& text, int* value)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    const int n = text.toInt(&ok);
    if (ok)
        *value = n;
    return ok;
}

// As chown does: a name first, a number when no account has that name.
bool userId(const QString& name, int* id)
{
    const QByteArray encoded = QFile::encodeName(name);
    std::vector<char> buffer;
    passwd entry{};
    passwd* found = nullptr;
    const int rc = accounts::withGrowingBuffer(buffer, std::size_t(bufferSize(_SC_GETPW_R_SIZE_MAX)),
                                               [&](char* b, std::size_t n) { return ::getpwnam_r(encoded.constData(), &entry, b, n, &found); });
    if (rc == 0 && found) {
        *id = static_cast<int>(found->pw_uid);
        return true;
    }
    return asNumber(name, id);
}

bool groupId(const QString& name, int* id)
{
    const QByteArray encoded = QFile::encodeName(name);
    std::vector<char> buffer;
    group entry{};
    group* found = nullptr;
    const int rc = accounts::withGrowingBuffer(buffer, std::size_t(bufferSize(_SC_GETGR_R_SIZE_MAX)),
                                               [&](char* b, std::size_t n) { return ::getgrnam_r(encoded.constData(), &entry, b, n, &found); });
    if (rc == 0 && found) {
        *id = static_cast<int>(found->gr_gid);
        return true;
    }
    return asNumber(name, id);
}

} // namespace

bool lookUpOwner(const QString& ownerText, FileOwner* owner, QString* error)
{
    const qsizetype colon = ownerText.indexOf(QLatin1Char(':'));
    const QString user = colon < 0 ? ownerText : ownerText.left(colon);
    const QString groupName = colon < 0 ? QString() : ownerText.mid(colon + 1);
    FileOwner result;
    if (user.isEmpty() || (colon >= 0 && groupName.isEmpty())) {
        if (error)
            *error = QStringLiteral("'%1' is not USER or USER:GROUP").arg(ownerText);
        return false;
    }
    if (!userId(user, &result.user)) {
        if (error)
            *error = QStringLiteral("there is no user '%1'").arg(user);
        return false;
    }
    if (colon >= 0 && !groupId(groupName, &result.group)) {
        if (error)
            *error = QStringLiteral("there is no group '%1'").arg(groupName);
        return false;
    }
    if (owner)
        *owner = result;
    return true;
}

QString currentAccountName()
{
    const uid_t uid = ::geteuid();
    std::vector<char> buffer;
    passwd entry{};
    passwd* found = nullptr;
    const int rc = accounts::withGrowingBuffer(buffer, std::size_t(bufferSize(_SC_GETPW_R_SIZE_MAX)),
                                               [&](char* b, std::size_t n) { return ::getpwuid_r(uid, &entry, b, n, &found); });
    if (rc == 0 && found)
        return QFile::decodeName(found->pw_name);
    return QString::number(uid);
}

} // namespace platform
