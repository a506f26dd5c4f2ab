#pragma once
// Running a piece of a test as the unprivileged account nobody, for the
// refusals root is never given: a file it may not read, a folder it may not
// write. The work runs in a forked child that gives up root first; what the
// test asserts comes back as the child's exit status.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <functional>
#include <optional>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// The account nobody, when this process is root and may become it.
inline std::optional<passwd> nobodyAccount()
{
    if (::geteuid() != 0)
        return std::nullopt;
    const passwd* p = ::getpwnam("nobody");
    return p ? std::optional<passwd>(*p) : std::nullopt;
}

// Gives path to the account (its owner and group), with mode.
inline bool giveTo(const passwd& account, const QString& path, mode_t mode)
{
    const QByteArray p = QFile::encodeName(path);
    return ::chown(p.constData(), account.pw_uid, account.pw_gid) == 0 && ::chmod(p.constData(), mode) == 0;
}

// work()'s result (0 to 255) as the account returns it, from a child process
// that has given up root; -1 when the child could not become the account or
// did not end by itself.
inline int exitStatusAs(const passwd& account, const std::function<int()>& work)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(account.pw_gid) != 0 || ::setuid(account.pw_uid) != 0)
            ::_exit(255);
        ::_exit(work() & 0xff);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

} // namespace testsupport
