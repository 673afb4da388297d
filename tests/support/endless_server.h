#pragma once
// A raw loopback HTTP server that answers every request with a chunked body that
// never ends ("[" and then blanks, 1 MiB a chunk) until the client goes away, or with
// a head that announces a length and a body that goes on past it. It serves one
// connection at a time, with blocking sends, so a slow client is waited for; or, when
// asked, each connection at once on a thread of its own.

#include "support/loopback_server.h"

#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>
#include <optional>
#include <string_view>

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
    }

    EndlessServer(EndlessServer const&) = delete;
    EndlessServer& operator=(EndlessServer const&) = delete;

    // 0 when the server could not listen.
    std::uint16_t port() const { return m_server.port(); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port()) + "/"; }
    // Body bytes sent so far, over every connection.
    std::size_t sent() const { return m_sent; }

private:
    void serve(int connection)
    {
        if (testing::read_request_head(connection).find("\r\n\r\n") == std::string::npos)
            return;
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
    // Chunks of 1 MiB, or the bare body after a head that announces its length.
    std::string const m_head = m_options.announced
        ? "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(*m_options.announced) + "\r\n\r\n"
        : "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    std::string const m_first = m_options.announced ? "[" + std::string((1 << 20) - 1, ' ') : "100000\r\n[" + std::string((1 << 20) - 1, ' ') + "\r\n";
    std::string const m_chunk = m_options.announced ? std::string(1 << 20, ' ') : "100000\r\n" + std::string(1 << 20, ' ') + "\r\n";

    std::atomic<std::size_t> m_sent { 0 };
    LoopbackServer m_server { m_options.all_at_once ? LoopbackServer::Connections::AllAtOnce : LoopbackServer::Connections::OneAtATime,
        [this](int connection) { serve(connection); } };
};

}
