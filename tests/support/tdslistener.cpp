/*
 * Listens on a loopback port and, depending on the mode, holds connections unanswered or takes
 * each through a TDS pre-login and records the login that follows. One background thread polls,
 * accepts and serves a connection at a time, while the test's thread reads the results. m_logins
 * is shared under m_mutex, the counter and stop flag are atomics, and m_held belongs to the thread
 * until the destructor has joined it.
 */
#include "support/tdslistener.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Reads exactly n bytes; false when the peer goes or takes too long.
bool readExactly(int fd, char* buf, size_t n)
{
    size_t got = 0;
    while (got < n) {
        // recv may return fewer bytes than asked for, hence the loop. The ten seconds bound each
        // wait, not the whole read.
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0)
            return false;
        const ssize_t r = recv(fd, buf + got, n - got, 0);
        if (r <= 0)
            return false;
        got += size_t(r);
    }
    return true;
}

// One TDS message: the payloads of its packets up to the one marked last.
bool readMessage(int fd, quint8* type, QByteArray* payload)
{
    payload->clear();
    for (;;) {
        char header[8];
        if (!readExactly(fd, header, sizeof header))
            return false;
        *type = quint8(header[0]);
        const bool last = (quint8(header[1]) & 0x01) != 0;
        const int length = (quint8(header[2]) << 8) | quint8(header[3]);
        // The length is big-endian and counts the 8 header bytes too: 01 2C is 300, which leaves a
        // body of 292. Anything below 8 would give a negative body size.
        if (length < 8)
            return false;
        QByteArray body(length - 8, '\0');
        if (!readExactly(fd, body.data(), size_t(body.size())))
            return false;
        payload->append(body);
        if (last)
            return true;
    }
}

// Unlike the packet header, the login's own numbers are little-endian: 5E 00 is 94.
quint16 le16(const QByteArray& b, int at)
{
    return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8));
}

// A text of the login packet, by its offset and length (in UTF-16 units).
QByteArray field(const QByteArray& login, int tableAt)
{
    if (login.size() < tableAt + 4)
        return {};
    const int offset = le16(login, tableAt);
    const int units = le16(login, tableAt + 2);
    // A text that would run past the packet is returned as empty instead of being read out of
    // range.
    if (offset + units * 2 > login.size())
        return {};
    return login.mid(offset, units * 2);
}

QString utf16(const QByteArray& bytes)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

} // namespace

TdsListener::TdsListener(Mode mode) : m_mode(mode)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left 0, so the kernel picks a free one and getsockname reads it back. If a step
    // fails, m_fd stays -1 and no thread starts.
    socklen_t len = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        close(fd);
        return;
    }
    m_fd = fd;
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { run(); });
}

TdsListener::~TdsListener()
{
    // The thread uses m_held and m_fd, so it must have ended before they are closed.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : m_held)
        close(fd);
    if (m_fd >= 0)
        close(m_fd);
}

QList<TdsListener::Login> TdsListener::logins() const
{
    std::lock_guard lock(m_mutex);
    return m_logins;
}

void TdsListener::run()
{
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        // The short wait lets the loop look at m_stop about ten times a second.
        if (poll(&p, 1, 100) <= 0)
            continue;
        const int c = accept(m_fd, nullptr, nullptr);
        if (c < 0)
            continue;
        ++m_connections;
        if (m_mode == Mode::Silent) {
            m_held.push_back(c); // kept open, never read, never answered
            continue;
        }
        serve(c);
        close(c);
    }
}

void TdsListener::serve(int fd)
{
    quint8 type = 0;
    QByteArray payload;
    if (!readMessage(fd, &type, &payload) || type != 0x12)
        return;
    // Pre-login answer: version 15.0.2000, no encryption.
    QByteArray answer;
    // Offsets count from the start of the answer: two 5-byte entries and the 0xFF end mark take 11
    // bytes, so the version lies at 11 and the encryption byte at 11 + 6 = 17.
    answer += char(0x00); // VERSION at 11, 6 bytes
    answer += char(0x00);
    answer += char(11);
    answer += char(0x00);
    answer += char(6);
    answer += char(0x01); // ENCRYPTION at 17, 1 byte
    answer += char(0x00);
    answer += char(17);
    answer += char(0x00);
    answer += char(1);
    answer += char(0xFF);
    answer += QByteArray("\x0F\x00\x07\xD0\x00\x00", 6);
    answer += char(0x02); // ENCRYPT_NOT_SUP
    QByteArray packet;
    packet += char(0x04);
    packet += char(0x01);
    const int total = 8 + int(answer.size());
    packet += char(total >> 8);
    packet += char(total & 0xFF);
    packet += QByteArray("\x00\x00\x01\x00", 4);
    packet += answer;
    // MSG_NOSIGNAL turns a client that has hung up into an error here; SIGPIPE would end the test
    // process.
    if (send(fd, packet.constData(), size_t(packet.size()), MSG_NOSIGNAL) != packet.size())
        return;

    if (!readMessage(fd, &type, &payload) || type != 0x10)
        return;
    // The password is sent with the halves of every byte swapped and each
    // byte then XORed with 0xA5.
    QByteArray password = field(payload, 44);
    for (char& ch : password) {
        // Undone in reverse order, XOR first: 'a' (0x61) arrives as 0xB3, 0xB3 ^ 0xA5 is 0x16, and
        // swapping the halves gives 0x61 again.
        const quint8 x = quint8(ch) ^ 0xA5;
        ch = char(quint8((x << 4) | (x >> 4)));
    }
    Login login{utf16(field(payload, 40)), utf16(password), utf16(field(payload, 68))};
    std::lock_guard lock(m_mutex);
    m_logins.append(login);
}

} // namespace testsupport
