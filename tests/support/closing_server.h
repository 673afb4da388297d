#pragma once
// A raw loopback HTTP/1.1 device that closes connections under its clients: it answers
// some requests with a small kept-alive JSON reply ({"data":{},"success":true}) and
// closes the connection on the others, in one of three ways. It notes every request
// that reached it (its text, head and body, as far as it came), answered or not.
// Each connection has a thread of its own.

#include "support/loopback_server.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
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
    }

    ClosingServer(ClosingServer const&) = delete;
    ClosingServer& operator=(ClosingServer const&) = delete;

    // 0 when the server could not listen.
    std::uint16_t port() const { return m_server.port(); }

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
                return; // closing a socket with unread bytes resets it
            }
            auto request = read_request(connection);
            if (request.empty())
                return;
            note(request);
            if (!answer) {
                if (m_close == Close::ResetAfterReading) {
                    linger reset { 1, 0 };
                    ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                }
                return;
            }
            {
                std::lock_guard guard(m_lock);
                m_answered_any = true;
            }
            std::string_view const body = R"({"data":{},"success":true})";
            std::string const reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
            if (::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(reply.size()))
                return;
        }
    }

    // A whole request (head and Content-Length body); empty when the client left first.
    static std::string read_request(int connection)
    {
        std::string request;
        char buffer[4096];
        std::size_t head_end = std::string::npos;
        std::size_t wanted = 0;
        for (;;) {
            if (auto const end = request.find("\r\n\r\n"); head_end == std::string::npos && end != std::string::npos) {
                head_end = end + 4;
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
    mutable std::mutex m_lock;
    bool m_answered_any { false };
    std::vector<std::string> m_arrivals;
    LoopbackServer m_server { LoopbackServer::Connections::AllAtOnce, [this](int connection) { serve(connection); } };
};

}
