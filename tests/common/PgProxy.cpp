#include "PgProxy.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtGlobal>

#include <cstring>
#include <string>

namespace {

bool sendAll(int fd, const char *data, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        data += w;
        n -= size_t(w);
    }
    return true;
}

quint32 be32(const char *p)
{
    return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8) | quint32(quint8(p[3]));
}

// Whole messages cut from a byte stream: typed (a byte, then a length that counts itself) or,
// before the start-up, untyped (the length first).
struct Framer {
    std::string buffer;
    bool typed = true;
    // The next whole message, or false when more bytes are needed.
    bool next(std::string &message)
    {
        const size_t head = typed ? 5 : 4;
        if (buffer.size() < head)
            return false;
        const size_t length = be32(buffer.data() + (typed ? 1 : 0)) + (typed ? 1 : 0);
        if (buffer.size() < length)
            return false;
        message = buffer.substr(0, length);
        buffer.erase(0, length);
        return true;
    }
};

int connectTo(const std::string &host, int port)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo *a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

} // namespace

PgProxy::PgProxy(const char *serverHost, int serverPort) : m_host(serverHost), m_serverPort(serverPort)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::listen(m_listen, 16);
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

PgProxy::~PgProxy()
{
    m_stop = true;
    ::shutdown(m_listen, SHUT_RDWR);
    ::close(m_listen);
    m_acceptor.join();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int fd : m_sockets)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (std::thread &t : m_sessions)
        t.join();
}

void PgProxy::acceptLoop()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int client = ::accept(m_listen, nullptr, nullptr);
        if (client < 0)
            continue;
        if (m_refusing) {
            ::close(client);
            continue;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sessions.emplace_back([this, client] { serve(client); });
    }
}

void PgProxy::serve(int client)
{
    const int server = connectTo(m_host, m_serverPort);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sockets.push_back(client);
        if (server >= 0)
            m_sockets.push_back(server);
    }
    Framer fromClient, fromServer;
    fromClient.typed = false;
    bool swallowUntilReady = false; // the commit went through; its answer is to be lost
    bool done = server < 0;
    while (!done && !m_stop) {
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(p, 2, 100) <= 0)
            continue;
        char chunk[16384];
        if (p[0].revents) {
            const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            fromClient.buffer.append(chunk, size_t(n));
            std::string m;
            while (!done && fromClient.next(m)) {
                if (!fromClient.typed) {
                    const quint32 code = be32(m.data() + 4);
                    if (code == 80877103 || code == 80877104) { // TLS or GSS encryption asked: plain text
                        done = !sendAll(client, "N", 1);
                        continue;
                    }
                    fromClient.typed = true; // the start-up message; typed messages follow
                } else if (m[0] == 'Q' && m.find("COMMIT") != std::string::npos) {
                    const Mode mode = m_mode.exchange(Mode::Forward);
                    if (mode == Mode::DropBeforeCommit) {
                        ++m_drops;
                        done = true;
                        break;
                    }
                    swallowUntilReady = mode == Mode::DropAfterCommit;
                }
                done = done || !sendAll(server, m.data(), m.size());
            }
        }
        if (!done && p[1].revents) {
            const ssize_t n = ::recv(server, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            if (!swallowUntilReady) {
                done = !sendAll(client, chunk, size_t(n));
                continue;
            }
            fromServer.buffer.append(chunk, size_t(n));
            std::string m;
            while (fromServer.next(m))
                if (m[0] == 'Z') { // the server is done with the commit
                    ++m_drops;
                    done = true;
                    break;
                }
        }
    }
    ::shutdown(client, SHUT_RDWR);
    if (server >= 0)
        ::shutdown(server, SHUT_RDWR);
    std::lock_guard<std::mutex> lock(m_mutex);
    std::erase(m_sockets, client);
    std::erase(m_sockets, server);
    ::close(client);
    if (server >= 0)
        ::close(server);
}
