#pragma once
// A TCP listener on 127.0.0.1 for small stub servers: it hands each connection it
// accepts to `serve` and closes it once `serve` returns, serving one connection at a
// time or each at once on a thread of its own. Destroying it shuts down the listener
// and every open connection and waits for its threads, so a stub declares it last.
// `read_request_head` and `skip_head` read a request's head for a stub.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarvelo::testing {

// Reads from a stub's connection until the end of the request's head has come (and
// what came with it); what came before the peer closed or failed, otherwise.
inline std::string read_request_head(int connection)
{
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        auto got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        head.append(buffer, static_cast<std::size_t>(got));
    }
    return head;
}

// The same, dropping the head: false when the client left before the head's end. It
// takes no heap, so the threads of a stub that uses it cost the process's heap
// nothing (a stub beside a test that measures the heap).
inline bool skip_head(int connection)
{
    char buffer[4096];
    std::uint32_t last = 0; // the last four bytes read
    for (;;) {
        auto got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        for (ssize_t i = 0; i < got; ++i) {
            last = (last << 8) | static_cast<unsigned char>(buffer[i]);
            if (last == 0x0d0a0d0a) // "\r\n\r\n"
                return true;
        }
    }
}

class LoopbackServer {
public:
    enum class Connections {
        OneAtATime,
        AllAtOnce,
    };

    LoopbackServer(Connections connections, std::function<void(int connection)> serve)
        : m_serve(std::move(serve))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_listener, SOMAXCONN) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this, connections] {
            for (;;) {
                int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection < 0)
                    return; // the listener was shut down
                {
                    std::lock_guard guard(m_lock);
                    m_open.push_back(connection);
                    if (connections == Connections::AllAtOnce) {
                        join_ended();
                        auto& served = m_connections.emplace_back();
                        served.thread = std::thread([this, connection, &served] {
                            serve_and_close(connection);
                            std::lock_guard guard(m_lock);
                            served.ended = true;
                        });
                        continue;
                    }
                }
                serve_and_close(connection);
            }
        });
    }

    ~LoopbackServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        {
            std::lock_guard guard(m_lock);
            for (int connection : m_open)
                ::shutdown(connection, SHUT_RDWR);
        }
        if (m_acceptor.joinable())
            m_acceptor.join();
        for (auto& served : m_connections)
            served.thread.join();
        ::close(m_listener);
    }

    LoopbackServer(LoopbackServer const&) = delete;
    LoopbackServer& operator=(LoopbackServer const&) = delete;

    // 0 when the server could not listen.
    std::uint16_t port() const { return m_port; }

private:
    // Joins the connection threads that have ended, so that their stacks go, under `m_lock`.
    void join_ended()
    {
        std::erase_if(m_connections, [](Served& served) {
            if (served.ended)
                served.thread.join();
            return served.ended;
        });
    }

    void serve_and_close(int connection)
    {
        m_serve(connection);
        std::lock_guard guard(m_lock);
        std::erase(m_open, connection);
        ::close(connection);
    }

    std::function<void(int)> m_serve;
    int m_listener { -1 };
    std::uint16_t m_port { 0 };
    std::mutex m_lock;
    std::vector<int> m_open;
    std::thread m_acceptor;
    struct Served {
        std::thread thread;
        bool ended { false };
    };
    std::list<Served> m_connections;
};

}
