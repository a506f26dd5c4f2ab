// The deadlines that stand behind the drivers' time-outs: one that passes
// shuts its owner's sockets down, so a blocked read returns; one disarmed in
// time never does, and a repeating one can be armed again after either.
#include "platform/deadline_p.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;
using db::odbc::RepeatingDeadline;
using db::odbc::SocketId;
using db::odbc::Sockets;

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

    Pair second;
    current = &second;
    deadline.arm(30s);
    EXPECT_FALSE(deadline.fired());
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
    // before its time and before the first, is left alone.
    late.arm(200ms);
    early.arm(60ms);
    late.disarm();
    char byte;
    EXPECT_EQ(recv(a.fd[0], &byte, 1, 0), 0);
    early.disarm();
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(early.fired());
    EXPECT_FALSE(late.fired());
    EXPECT_TRUE(b.stillLinked());
}

TEST(Deadline, OneShotGoneInTimeLeavesTheSocketsAlone)
{
    Pair p;
    {
        db::odbc::Deadline d(50ms, [&] { return p.watched(); });
        EXPECT_FALSE(d.fired());
    }
    std::this_thread::sleep_for(150ms);
    EXPECT_TRUE(p.stillLinked());
}

} // namespace
