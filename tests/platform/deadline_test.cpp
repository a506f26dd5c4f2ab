// The deadlines that stand behind the drivers' time-outs: one that passes
// shuts its owner's sockets down, so a blocked read returns; one disarmed in
// time never does, and a repeating one can be armed again after either.
#include "platform/deadline_p.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <set>
#include <thread>

using namespace std::chrono_literals;
using db::odbc::RepeatingDeadline;
using db::odbc::SocketId;
using db::odbc::Sockets;
using db::odbc::openSockets;
using db::odbc::socketsOpenedSince;

namespace {

// A connected pair of sockets; the first is the one a deadline names.
struct Pair {
    int fd[2] = {-1, -1};
    Pair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
    ~Pair()
    {
        close(fd[0]);
        close(fd[1]);
    }
    Sockets watched() const
    {
        struct stat st {};
        fstat(fd[0], &st);
        return {SocketId{fd[0], static_cast<unsigned long long>(st.st_ino)}};
    }
    // Whether a byte still goes from the second socket to the first.
    bool stillLinked() const
    {
        const char out = 'x';
        char in = 0;
        return send(fd[1], &out, 1, MSG_NOSIGNAL) == 1 && recv(fd[0], &in, 1, 0) == 1 && in == out;
    }
};

TEST(RepeatingDeadline, PassingCutsTheSocketsAndTheNextArmingStartsAfresh)
{
    Pair first;
    const Pair* current = &first;
    RepeatingDeadline deadline([&] { return current->watched(); });
    deadline.arm(100ms);
    char byte;
    // Blocks until the deadline shuts the socket down.
    EXPECT_EQ(recv(first.fd[0], &byte, 1, 0), 0);
    deadline.disarm();
    EXPECT_TRUE(deadline.fired());
    EXPECT_TRUE(deadline.cutSockets());

    Pair second;
    current = &second;
    deadline.arm(30s);
    EXPECT_FALSE(deadline.fired());
    EXPECT_FALSE(deadline.cutSockets());
    deadline.disarm();
    deadline.disarm(); // a second time is harmless
    EXPECT_FALSE(deadline.armed());
    EXPECT_TRUE(second.stillLinked());
}

TEST(RepeatingDeadline, DisarmedInTimeNeverFires)
{
    Pair a, b;
    RepeatingDeadline early([&] { return a.watched(); });
    RepeatingDeadline late([&] { return b.watched(); });
    // Armed together: the one that passes first fires; the other, disarmed
    // before its time and before the first, is left alone. (A second off, so
    // that a test thread held up on a busy machine does not pass it; the
    // wait below outlasts it.)
    late.arm(1s);
    early.arm(60ms);
    late.disarm();
    char byte;
    EXPECT_EQ(recv(a.fd[0], &byte, 1, 0), 0);
    early.disarm();
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(early.fired());
    EXPECT_FALSE(late.fired());
    EXPECT_TRUE(b.stillLinked());
}

// A deadline that passes with no socket to cut (SQLite's driver has none)
// says so: what it watched went on whole.
TEST(RepeatingDeadline, PassingWithNothingToCutSaysSo)
{
    RepeatingDeadline deadline([] { return Sockets{}; });
    deadline.arm(20ms);
    for (int i = 0; i < 500 && !deadline.fired(); ++i)
        std::this_thread::sleep_for(10ms);
    deadline.disarm();
    EXPECT_TRUE(deadline.fired());
    EXPECT_FALSE(deadline.cutSockets());
}

TEST(Deadline, OneShotGoneInTimeLeavesTheSocketsAlone)
{
    Pair p;
    {
        // A second off, so that a test thread held up on a busy machine does
        // not pass it; the wait below outlasts it.
        db::odbc::Deadline d(1s, [&] { return p.watched(); });
        EXPECT_FALSE(d.fired());
    }
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(p.stillLinked());
}

sockaddr_un localAddress(const std::string& path)
{
    sockaddr_un a {};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    return a;
}

// A local socket listening at path.
int listenAt(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un a = localAddress(path);
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0) << path;
    EXPECT_EQ(listen(fd, 4), 0);
    return fd;
}

int connectTo(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un a = localAddress(path);
    EXPECT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0) << path;
    return fd;
}

// The sockets a connection watches are those that appeared while it opened
// and may reach a server: the sockets another thread opens meanwhile to the
// display, the session bus or itself (Qt builds its application while the
// connection opens) are never cut when a statement outlives its time-out.
TEST(SocketsOpenedSince, AreTheLinksToServersAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    const int display = listenAt(folder + "/X0");
    const int postgres = listenAt(folder + "/.s.PGSQL.5432");
    const int tcp = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in loopback {};
    loopback.sin_family = AF_INET;
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof loopback;
    ASSERT_EQ(bind(tcp, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback), 0);
    ASSERT_EQ(listen(tcp, 4), 0);
    ASSERT_EQ(getsockname(tcp, reinterpret_cast<sockaddr*>(&loopback), &length), 0);

    const Sockets before = openSockets();
    Pair own;
    const int toDisplay = connectTo(folder + "/X0");
    const int toPostgres = connectTo(folder + "/.s.PGSQL.5432");
    const int toServer = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(toServer, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback), 0);
    const int connecting = socket(AF_INET6, SOCK_STREAM, 0); // not connected yet

    std::set<int> found;
    for (const SocketId& s : socketsOpenedSince(before))
        found.insert(s.fd);
    EXPECT_EQ(found, (std::set<int>{toPostgres, toServer, connecting}));
    for (int fd : {display, postgres, tcp, toDisplay, toPostgres, toServer, connecting})
        close(fd);
}

// A connection that knows its server's port keeps, of the network sockets
// opened while it connected, those connected to that port (and any still
// connecting): another thread's, to a display reached over TCP say, stay
// out. When none is connected to that port (a server found some other way)
// every network socket counts, as without a port.
TEST(SocketsOpenedSince, KeepThoseToTheServersPortWhenOneIsThere)
{
    auto listening = [](sockaddr_in* address) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        address->sin_family = AF_INET;
        address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address->sin_port = 0;
        socklen_t length = sizeof *address;
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(address), sizeof *address), 0);
        EXPECT_EQ(listen(fd, 4), 0);
        EXPECT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(address), &length), 0);
        return fd;
    };
    sockaddr_in server {};
    sockaddr_in display {};
    const int serverListening = listening(&server);
    const int displayListening = listening(&display);

    const Sockets before = openSockets();
    const int toServer = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(toServer, reinterpret_cast<sockaddr*>(&server), sizeof server), 0);
    const int toDisplay = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(toDisplay, reinterpret_cast<sockaddr*>(&display), sizeof display), 0);
    const int connecting = socket(AF_INET6, SOCK_STREAM, 0);

    auto found = [&](int port) {
        std::set<int> fds;
        for (const SocketId& s : socketsOpenedSince(before, port))
            fds.insert(s.fd);
        return fds;
    };
    const int serverPort = ntohs(server.sin_port);
    EXPECT_EQ(found(serverPort), (std::set<int>{toServer, connecting}));
    EXPECT_EQ(found(0), (std::set<int>{toServer, toDisplay, connecting}));
    const int elsewhere = serverPort == 65535 ? 65534 : serverPort + 1;
    if (elsewhere != ntohs(display.sin_port)) {
        EXPECT_EQ(found(elsewhere), (std::set<int>{toServer, toDisplay, connecting}));
    }

    // The display's port (from DISPLAY) stays out whether the server's port
    // is known or not (a SQL Server named without one, say).
    auto foundBesideDisplay = [&](int port) {
        std::set<int> fds;
        for (const SocketId& s : socketsOpenedSince(before, port, ntohs(display.sin_port)))
            fds.insert(s.fd);
        return fds;
    };
    EXPECT_EQ(foundBesideDisplay(0), (std::set<int>{toServer, connecting}));
    EXPECT_EQ(foundBesideDisplay(serverPort), (std::set<int>{toServer, connecting}));
    if (elsewhere != ntohs(display.sin_port)) {
        EXPECT_EQ(foundBesideDisplay(elsewhere), (std::set<int>{toServer, connecting}));
    }
    for (int fd : {serverListening, displayListening, toServer, toDisplay, connecting})
        close(fd);
}

TEST(DisplayPort, IsTheTcpPortOfARemoteDisplayAlone)
{
    const std::pair<const char*, int> cases[] = {
        {"localhost:10.0", 6010}, {"localhost:10", 6010}, {"192.168.1.5:0", 6000}, {"tcp/host:2.1", 6002},
        {"::1:3", 6003},          {":0", -1},             {":1.0", -1},           {"unix:0", -1},
        {"unix/host:0", -1},      {"host::0", -1},        {"host:", -1},           {"host:x", -1},
        {"host:99999", -1},       {"", -1},               {nullptr, -1},
    };
    for (const auto& [name, port] : cases)
        EXPECT_EQ(db::odbc::displayPortOf(name), port) << (name ? name : "(none)");
}

} // namespace
