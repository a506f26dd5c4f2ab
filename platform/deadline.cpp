#include "platform/deadline_p.h"

#include "platform/db.h"

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <atomic>
#include <condition_variable>
#include <vector>
#include <mutex>
#include <thread>

namespace db::odbc {

struct DeadlineEntry {
    std::chrono::steady_clock::time_point due;
    std::function<Sockets()> sockets;
    std::atomic<bool> fired{false};
    std::atomic<bool> cutAny{false}; // the firing shut a socket down
};

namespace {

// One thread watches every armed deadline of the process.
class Watchdog {
public:
    static Watchdog& instance()
    {
        // Never destroyed: a deadline may still be armed while static objects
        // of the program go at exit.
        static Watchdog* w = new Watchdog;
        return *w;
    }

    void arm(DeadlineEntry* e)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(e);
        // Deadlines of one length come in order: the thread is woken only
        // when it sleeps without one, not for every statement.
        if (e->due < m_plannedWake)
            m_wake.notify_one();
    }

    // After this returns the entry can no longer fire.
    void disarm(DeadlineEntry* e) noexcept
    {
        std::lock_guard lock(m_mutex);
        const auto it = std::find(m_entries.begin(), m_entries.end(), e);
        if (it != m_entries.end())
            drop(it);
    }

private:
    Watchdog()
    {
        std::thread([this] { run(); }).detach();
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_entries.empty()) {
                m_plannedWake = std::chrono::steady_clock::time_point::max();
                m_wake.wait(lock);
                continue;
            }
            auto first = std::min_element(m_entries.begin(), m_entries.end(),
                                           [](const auto& a, const auto& b) { return a->due < b->due; });
            const auto due = (*first)->due;
            if (std::chrono::steady_clock::now() < due) {
                m_plannedWake = due;
                m_wake.wait_until(lock, due);
                continue;
            }
            // Fired under the lock: the owner waits in disarm() meanwhile, so
            // the sockets it names are still the connection's.
            DeadlineEntry* e = *first;
            drop(first);
            e->cutAny = cut(e->sockets());
            e->fired = true;
        }
    }

    // Whether any socket was shut down.
    static bool cut(const Sockets& sockets)
    {
        bool any = false;
        for (const SocketId& s : sockets) {
            struct stat st {};
            if (fstat(s.fd, &st) == 0 && S_ISSOCK(st.st_mode) && st.st_ino == s.inode)
                any = shutdown(s.fd, SHUT_RDWR) == 0 || any;
        }
        return any;
    }

    // Takes an entry out without keeping the rest in order (none is kept).
    void drop(std::vector<DeadlineEntry*>::iterator it) noexcept
    {
        *it = m_entries.back();
        m_entries.pop_back();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Armed entries, each its owner's until disarm() returns.
    std::vector<DeadlineEntry*> m_entries;
    // When the thread wakes next by itself.
    std::chrono::steady_clock::time_point m_plannedWake = std::chrono::steady_clock::time_point::max();
};

} // namespace

Sockets openSockets()
{
    Sockets out;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return out;
    while (const dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        struct stat st {};
        if (end != entry->d_name && *end == '\0' && fd != dirfd(dir) && fstat(int(fd), &st) == 0 && S_ISSOCK(st.st_mode))
            out.push_back({int(fd), static_cast<unsigned long long>(st.st_ino)});
    }
    closedir(dir);
    return out;
}

namespace {

// Whether a socket may be a driver's link to its server: a network socket
// (connected, or still connecting), or one connected to PostgreSQL's local
// socket (".s.PGSQL.<port>"). The other local sockets a process opens, to
// the display, the session bus or between its own threads, never are.
bool mayBeServerLink(int fd)
{
    sockaddr_storage own {};
    socklen_t length = sizeof own;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length) != 0)
        return false;
    if (own.ss_family == AF_INET || own.ss_family == AF_INET6)
        return true;
    if (own.ss_family != AF_UNIX)
        return false;
    sockaddr_un peer {};
    length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || length <= offsetof(sockaddr_un, sun_path))
        return false;
    // An unnamed or abstract peer has no path, and never this name.
    const std::string_view path(peer.sun_path, strnlen(peer.sun_path, length - offsetof(sockaddr_un, sun_path)));
    return path.substr(path.rfind('/') + 1).starts_with(".s.PGSQL.");
}

// The TCP port of a network socket's peer; -1 for a socket that is not
// connected, or not to a network address.
int peerPort(int fd)
{
    sockaddr_storage peer {};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return -1;
    if (peer.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port);
    if (peer.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port);
    return -1;
}

} // namespace

int displayPortOf(const char* display)
{
    if (!display)
        return -1;
    std::string_view name(display);
    const size_t slash = name.find('/');
    if (slash != std::string_view::npos) {
        if (name.substr(0, slash) != "tcp" && name.substr(0, slash) != "inet" && name.substr(0, slash) != "inet6")
            return -1;
        name.remove_prefix(slash + 1);
    }
    const size_t colon = name.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return -1;
    const std::string_view host = name.substr(0, colon);
    // "unix:N" is the local socket; "host::N" is DECnet.
    if ((host == "unix" && slash == std::string_view::npos) || host.back() == ':')
        return -1;
    std::string_view number = name.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    int n = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), n);
    if (number.empty() || error != std::errc() || end != number.data() + number.size() || n < 0 || n > 65535 - 6000)
        return -1;
    return 6000 + n;
}

namespace {
// Read while the process is still single-threaded: other threads (Qt's)
// change the environment later.
const int kStartDisplayPort = displayPortOf(std::getenv("DISPLAY"));
} // namespace

int startDisplayPort() { return kStartDisplayPort; }

Sockets socketsOpenedSince(const Sockets& before, int serverPort, int displayPort)
{
    Sockets out;
    std::vector<int> ports; // of each socket in out: its peer's TCP port, or -1
    bool portSeen = false;
    for (const SocketId& s : openSockets()) {
        const bool old = std::any_of(before.begin(), before.end(),
                                     [&](const SocketId& b) { return b.fd == s.fd && b.inode == s.inode; });
        if (old || !mayBeServerLink(s.fd))
            continue;
        const int port = peerPort(s.fd);
        if (displayPort > 0 && port == displayPort && port != serverPort)
            continue;
        portSeen = portSeen || (serverPort > 0 && port == serverPort);
        out.push_back(s);
        ports.push_back(port);
    }
    if (!portSeen)
        return out;
    Sockets kept;
    for (size_t i = 0; i < out.size(); ++i) {
        if (ports[i] < 0 || ports[i] == serverPort)
            kept.push_back(out[i]);
    }
    return kept;
}

RepeatingDeadline::RepeatingDeadline(std::function<Sockets()> sockets) : m_entry(std::make_unique<DeadlineEntry>())
{
    m_entry->sockets = std::move(sockets);
}

RepeatingDeadline::~RepeatingDeadline() { disarm(); }

void RepeatingDeadline::arm(std::chrono::milliseconds after)
{
    m_entry->fired = false;
    m_entry->cutAny = false;
    m_entry->due = std::chrono::steady_clock::now() + after;
    Watchdog* watchdog = nullptr;
    try {
        watchdog = &Watchdog::instance();
    } catch (const std::system_error& e) {
        // No thread to be had (too little memory, a limit on processes): the
        // statement is not sent unwatched, and the caller is told why.
        throw Error(Error::Kind::Usage,
                    QStringLiteral("The watch over the time-out of the database's answers cannot be started: %1")
                        .arg(QString::fromLocal8Bit(e.what())));
    }
    watchdog->arm(m_entry.get());
    m_armed = true;
}

void RepeatingDeadline::disarm() noexcept
{
    if (!m_armed)
        return;
    Watchdog::instance().disarm(m_entry.get());
    m_armed = false;
}

bool RepeatingDeadline::fired() const { return m_entry->fired; }

bool RepeatingDeadline::cutSockets() const { return m_entry->cutAny; }

} // namespace db::odbc
