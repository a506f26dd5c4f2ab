#pragma once
// Private to the data access layer: the limit on how long a driver call may
// wait for its server. Drivers keep their own time-outs where they have them;
// a call that still waits when its deadline passes has its connection's
// sockets shut down, so that the driver's blocked read returns with a failure.

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace db::odbc {

// One socket of the process, by descriptor and by the kernel's identity of it
// (a descriptor number may be reused for something else).
struct SocketId {
    int fd = -1;
    unsigned long long inode = 0;
};
using Sockets = std::vector<SocketId>;

// The TCP port of an X display name ("host:N" or "tcp/host:N", with or
// without ".screen": port 6000 + N), or -1 for a display reached without TCP
// (":N", "unix:N", "unix/…") or a name that is none.
int displayPortOf(const char* display);
// That port of the DISPLAY the process started with, read once before main.
int startDisplayPort();

// Every socket the process holds now.
Sockets openSockets();
// The sockets of now that were not among before and may be a driver's link
// to its server: network sockets, and sockets connected to PostgreSQL's local
// socket. Another thread may open sockets of its own meanwhile (Qt, to the
// display and the session bus, while the connection opens on a thread of its
// own); those stay out, so that a passed deadline never cuts them. With
// serverPort, network sockets connected to another port stay out as well,
// once one is connected to that port (a display reached over TCP, say); a
// socket still connecting has no port yet and stays in. A socket connected
// to displayPort (the X display reached over TCP, as with ssh -X) is never a
// server's and always stays out, also when the server's port is not known.
Sockets socketsOpenedSince(const Sockets& before, int serverPort = 0, int displayPort = startDisplayPort());

struct DeadlineEntry;

// A deadline armed anew for each wait of one owner (a connection's, for each
// statement): nothing is made or freed for an arming, and a wait that ends
// in time costs two short holds of the watchdog's lock.
class RepeatingDeadline {
public:
    // `sockets` names the sockets to shut down when an armed deadline passes.
    explicit RepeatingDeadline(std::function<Sockets()> sockets);
    ~RepeatingDeadline();
    RepeatingDeadline(const RepeatingDeadline&) = delete;
    RepeatingDeadline& operator=(const RepeatingDeadline&) = delete;

    // Arms it to pass `after` from now. Not while armed.
    void arm(std::chrono::milliseconds after);
    // After this returns it can no longer fire; disarming twice is harmless.
    void disarm() noexcept;
    bool armed() const { return m_armed; }
    // True once the deadline last armed passed (and the sockets it found were
    // shut down).
    bool fired() const;
    // True when that firing found a socket to shut down (a driver without
    // sockets, SQLite's, had nothing cut and went on).
    bool cutSockets() const;

private:
    std::unique_ptr<DeadlineEntry> m_entry;
    bool m_armed = false;
};

// One deadline, armed for as long as this object lives.
class Deadline {
public:
    // When `after` has passed before this object goes, the sockets that
    // `sockets` names then (asked on another thread) are shut down.
    Deadline(std::chrono::milliseconds after, std::function<Sockets()> sockets) : m_deadline(std::move(sockets))
    {
        m_deadline.arm(after);
    }

    // Ends the watch early: after this it can no longer pass, and fired()
    // and cutSockets() tell what it did meanwhile.
    void disarm() noexcept { m_deadline.disarm(); }
    // True once the deadline has passed (and the sockets it found were shut down).
    bool fired() const { return m_deadline.fired(); }
    bool cutSockets() const { return m_deadline.cutSockets(); }

private:
    RepeatingDeadline m_deadline;
};

} // namespace db::odbc
