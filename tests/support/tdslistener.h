#pragma once
// A local stand-in for a SQL Server for the FreeTDS tests: a listener on a
// loopback port that either accepts and never answers, or answers the TDS
// pre-login and reads the login packet that follows, to show exactly what
// login name, password and database reached the wire.

#include <QList>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

class TdsListener {
public:
    enum class Mode {
        Silent,    // accepts and never sends a byte
        ReadLogin, // answers the pre-login, reads the login, then hangs up
    };
    struct Login {
        QString user;
        QString password;
        QString database;
    };

    explicit TdsListener(Mode mode);
    ~TdsListener();
    TdsListener(const TdsListener&) = delete;
    TdsListener& operator=(const TdsListener&) = delete;

    bool listening() const { return m_fd >= 0; }
    int port() const { return m_port; }
    // Connections accepted so far.
    int connections() const { return m_connections; }
    // The login packets read so far, in order.
    QList<Login> logins() const;

private:
    void run();
    void serve(int fd);

    Mode m_mode;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    QList<Login> m_logins;
    std::vector<int> m_held;
    std::thread m_thread;
};

} // namespace testsupport
