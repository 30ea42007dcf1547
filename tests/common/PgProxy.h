#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

// A TCP proxy in front of the PostgreSQL test server that can break a connection at a commit,
// as a server crash or a network failure would: the desk sends COMMIT and never hears back.
// It speaks just enough of the wire protocol to find the message that commits; it refuses TLS
// so that it can read it.
class PgProxy
{
public:
    enum class Mode {
        Forward,          // pass everything
        DropAfterCommit,  // let the server commit, then break the connection before the answer
        DropBeforeCommit, // break the connection instead of passing the commit on
    };

    PgProxy(const char *serverHost, int serverPort);
    ~PgProxy();

    int port() const { return m_port; }
    // The mode for the next commit; it falls back to Forward once it has acted.
    void arm(Mode mode) { m_mode = mode; }
    // Refuse every new connection (the server stays away), or accept them again.
    void setRefusing(bool refusing) { m_refusing = refusing; }
    int drops() const { return m_drops; }

private:
    void acceptLoop();
    void serve(int client);

    int m_listen = -1;
    int m_port = 0;
    std::string m_host;
    int m_serverPort = 0;
    std::atomic<Mode> m_mode{Mode::Forward};
    std::atomic<bool> m_refusing{false};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_drops{0};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_sessions;
    std::vector<int> m_sockets;
};
