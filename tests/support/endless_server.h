#pragma once
// A raw loopback HTTP server that answers every request with a chunked body that
// never ends ("[" and then blanks, 1 MiB a chunk) until the client goes away, or with
// a head that announces a length and a body that goes on past it. It serves one
// connection at a time, with blocking sends, so a slow client is waited for; or, when
// asked, each connection at once on a thread of its own.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

namespace tarvelo::testing {

class EndlessServer {
public:
    struct Options {
        bool all_at_once { false };                // each connection on a thread of its own
        std::optional<std::uint64_t> announced {}; // a Content-Length head instead of chunks
    };

    EndlessServer()
        : EndlessServer(Options {})
    {
    }

    explicit EndlessServer(Options options)
        : m_options(options)
    {
        if (m_options.announced) {
            m_head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(*m_options.announced) + "\r\n\r\n";
            m_first = "[" + std::string((1 << 20) - 1, ' ');
            m_chunk = std::string(1 << 20, ' ');
        }
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_listener, 8) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            for (;;) {
                int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection < 0)
                    return; // the listener was shut down
                if (!m_options.all_at_once) {
                    serve(connection);
                    ::close(connection);
                    continue;
                }
                std::lock_guard guard(m_lock);
                m_open.push_back(connection);
                m_connections.emplace_back([this, connection] {
                    serve(connection);
                    std::lock_guard guard(m_lock);
                    std::erase(m_open, connection);
                    ::close(connection);
                });
            }
        });
    }

    ~EndlessServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        {
            std::lock_guard guard(m_lock);
            for (int connection : m_open)
                ::shutdown(connection, SHUT_RDWR);
        }
        for (auto& thread : m_connections)
            thread.join();
        ::close(m_listener);
    }

    EndlessServer(EndlessServer const&) = delete;
    EndlessServer& operator=(EndlessServer const&) = delete;

    // 0 when the server could not listen.
    std::uint16_t port() const { return m_port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
    // Body bytes sent so far, over every connection.
    std::size_t sent() const { return m_sent; }

private:
    void serve(int connection)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            auto got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        if (!send_all(connection, m_head) || !send_all(connection, m_first))
            return;
        m_sent += 1 << 20;
        while (send_all(connection, m_chunk))
            m_sent += 1 << 20;
    }

    static bool send_all(int connection, std::string_view bytes)
    {
        while (!bytes.empty()) {
            auto sent = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                return false; // the client went away
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    Options const m_options;
    std::string m_head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    std::string m_first = "100000\r\n[" + std::string((1 << 20) - 1, ' ') + "\r\n";
    std::string m_chunk = "100000\r\n" + std::string(1 << 20, ' ') + "\r\n";
    std::mutex m_lock;
    std::vector<int> m_open;
    std::vector<std::thread> m_connections;
    int m_listener { -1 };
    std::uint16_t m_port { 0 };
    std::atomic<std::size_t> m_sent { 0 };
    std::thread m_thread;
};

}
