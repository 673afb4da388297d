#pragma once
// A raw loopback HTTP/1.1 device that closes connections under its clients: it answers
// some requests with a small kept-alive JSON reply ({"data":{},"success":true}) and
// closes the connection on the others, in one of three ways. It notes every request
// that reached it (its text, head and body, as far as it came), answered or not.
// Each connection has a thread of its own.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tarvelo::testing {

class ClosingServer {
public:
    enum class Answers {
        FirstOnly,             // the server's very first request; every later one is closed on
        FirstOfEachConnection, // a connection's first request; its second is closed on
    };
    enum class Close {
        AfterReading,      // reads the whole request, then closes (FIN)
        ResetAfterReading, // reads the whole request, then resets (RST)
        BeforeReading,     // closes once the request's first bytes have come, unread (RST)
    };

    ClosingServer(Answers answers, Close close)
        : m_answers(answers)
        , m_close(close)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] {
            for (;;) {
                int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection < 0)
                    return; // the listener was shut down
                std::lock_guard guard(m_lock);
                m_open.push_back(connection);
                m_connections.emplace_back([this, connection] { serve(connection); });
            }
        });
    }

    ~ClosingServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_acceptor.joinable())
            m_acceptor.join();
        {
            std::lock_guard guard(m_lock);
            for (int connection : m_open)
                ::shutdown(connection, SHUT_RDWR);
        }
        for (auto& thread : m_connections)
            thread.join();
        ::close(m_listener);
    }

    ClosingServer(ClosingServer const&) = delete;
    ClosingServer& operator=(ClosingServer const&) = delete;

    // 0 when the server could not listen.
    std::uint16_t port() const { return m_port; }

    // The requests that reached the server since the last `forget`, answered or not.
    std::vector<std::string> arrivals() const
    {
        std::lock_guard guard(m_lock);
        return m_arrivals;
    }
    void forget()
    {
        std::lock_guard guard(m_lock);
        m_arrivals.clear();
    }

private:
    void serve(int connection)
    {
        for (int on_this_connection = 0;; ++on_this_connection) {
            bool answer = false;
            {
                std::lock_guard guard(m_lock);
                answer = m_answers == Answers::FirstOnly ? !m_answered_any : on_this_connection == 0;
            }
            if (!answer && m_close == Close::BeforeReading) {
                char peeked[4096];
                auto got = ::recv(connection, peeked, sizeof peeked, MSG_PEEK);
                if (got > 0)
                    note(std::string(peeked, static_cast<std::size_t>(got)));
                break; // closing a socket with unread bytes resets it
            }
            auto request = read_request(connection);
            if (request.empty())
                break;
            note(request);
            if (!answer) {
                if (m_close == Close::ResetAfterReading) {
                    linger reset { 1, 0 };
                    ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                }
                break;
            }
            {
                std::lock_guard guard(m_lock);
                m_answered_any = true;
            }
            std::string_view const body = R"({"data":{},"success":true})";
            std::string const reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
            if (::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(reply.size()))
                break;
        }
        std::lock_guard guard(m_lock);
        std::erase(m_open, connection);
        ::close(connection);
    }

    // A whole request (head and Content-Length body); empty when the client left first.
    static std::string read_request(int connection)
    {
        std::string request;
        char buffer[4096];
        std::size_t head_end = std::string::npos;
        std::size_t wanted = 0;
        for (;;) {
            if (head_end == std::string::npos && (head_end = request.find("\r\n\r\n")) != std::string::npos) {
                head_end += 4;
                wanted = head_end + content_length(std::string_view(request).substr(0, head_end));
            }
            if (head_end != std::string::npos && request.size() >= wanted)
                return request;
            auto got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return {};
            request.append(buffer, static_cast<std::size_t>(got));
        }
    }

    static std::size_t content_length(std::string_view head)
    {
        for (std::string_view name : { "Content-Length: ", "content-length: " }) {
            if (auto at = head.find(name); at != std::string_view::npos)
                return std::strtoull(std::string(head.substr(at + name.size(), 20)).c_str(), nullptr, 10);
        }
        return 0;
    }

    void note(std::string request)
    {
        std::lock_guard guard(m_lock);
        m_arrivals.push_back(std::move(request));
    }

    Answers const m_answers;
    Close const m_close;
    int m_listener { -1 };
    std::uint16_t m_port { 0 };
    mutable std::mutex m_lock;
    bool m_answered_any { false };
    std::vector<int> m_open;
    std::vector<std::string> m_arrivals;
    std::thread m_acceptor;
    std::vector<std::thread> m_connections;
};

}
