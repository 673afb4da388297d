// The loopback HTTP server as a peer sees it: framing, kept-alive and pipelined
// requests, heads it refuses, and reply headers it will not write.

#include "platform/http_server.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace tarvelo::http {
namespace {

// Sends `bytes` on a fresh connection and answers all that comes back until the
// server closes it (or `patience` runs out).
std::string raw_exchange(std::uint16_t port, std::string const& bytes)
{
    // If the socket, connect or a single full send fails, the "(no connection)" marker is
    // returned, so a case's comparison fails with a readable value; a short send counts as a
    // failure too.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    std::string reply;
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
        if (fd >= 0)
            ::close(fd);
        return "(no connection)";
    }
    // Poll waits at most 100 ms at a time so the deadline is checked again; recv giving 0 (the
    // server closed) or an error ends the loop, and a server that never closes yields what arrived
    // within `patience`.
    auto const until = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < until) {
        pollfd wait { fd, POLLIN, 0 };
        if (::poll(&wait, 1, 100) <= 0)
            continue;
        char piece[4096];
        auto got = ::recv(fd, piece, sizeof piece, 0);
        if (got <= 0)
            break;
        reply.append(piece, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return reply;
}

// port stays 0 when listening fails, and each test asserts it is non-zero before any exchange.
struct RoutedServer {
    HttpServer server;
    std::uint16_t port { 0 };

    RoutedServer()
    {
        server.get("/text", [](ServerRequest const& request) {
            // The body is "q=" plus the decoded query value, so "a+b%21" gives "q=a b!", 6 bytes;
            // going by the expected replies, the header with a bare CR in its value and the one
            // with spaces in its name are never written, while a tab inside a value is kept.
            ServerReply reply { 200, { { "Content-Type", "text/plain" } }, "q=" + request.query_value("q"), {}, std::nullopt };
            reply.headers.emplace_back("X-Split", "a\rInjected: yes");
            reply.headers.emplace_back("X Bad Name", "v");
            reply.headers.emplace_back("X-Kept", "tab\tinside");
            return reply;
        });
        server.get("/chunks", [](ServerRequest const&) {
            ServerReply reply { 200, {}, {}, {}, std::nullopt };
            // A source writes its body in pieces; the expected chunked body shows that the empty
            // write sends no chunk, since a zero-size chunk would end the body early.
            reply.source = [](auto const& write) { return write("abc") && write("") && write("defg"); };
            return reply;
        });
        server.get("/short", [](ServerRequest const&) {
            // The reply states 10 bytes but the source writes only 5, which exercises a body that
            // ends short of its stated length.
            ServerReply reply { 200, {}, {}, {}, std::uint64_t(10) };
            reply.source = [](auto const& write) { return write("12345"); };
            return reply;
        });
        port = server.listen_on_loopback().value_or(0);
    }
};

// Replies are compared as whole byte strings, so header order and where Connection: close appears
// both matter.
TEST(HttpServer, FramesRepliesAndServesKeptAliveRequestsInTurn)
{
    RoutedServer s;
    ASSERT_NE(s.port, 0);
    struct Case {
        char const* label;
        std::string sent;
        std::string reply; // whole
    };
    // Only the reply to a request that asked for close, or to HTTP/1.0, carries Connection: close,
    // and a 1.0 request still gets an HTTP/1.1 status line; requests after a closing reply get no
    // answer. DELETE on an unknown path gets 404, not 405, so the path is resolved before the
    // method, and 405 names GET and HEAD in Allow.
    Case const cases[] = {
        { "two pipelined requests, then close",
            "GET /text?q=a+b%21 HTTP/1.1\r\nHost: x\r\n\r\nGET /text?q=2 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-Kept: tab\tinside\r\nContent-Length: 6\r\n\r\nq=a b!"
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-Kept: tab\tinside\r\nContent-Length: 3\r\nConnection: close\r\n\r\nq=2" },
        { "HTTP/1.0 closes after one reply; blank lines before a request are skipped",
            "\r\n\r\nGET /text HTTP/1.0\r\n\r\nGET /text HTTP/1.0\r\n\r\n",
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-Kept: tab\tinside\r\nContent-Length: 2\r\nConnection: close\r\n\r\nq=" },
        { "a streamed body of unstated length goes in chunks",
            "GET /chunks HTTP/1.1\r\nConnection: close\r\n\r\n",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n3\r\nabc\r\n4\r\ndefg\r\n0\r\n\r\n" },
        { "HEAD gets the head alone, and the connection goes on",
            "HEAD /chunks HTTP/1.1\r\n\r\nGET /text HTTP/1.1\r\nConnection: close\r\n\r\n",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-Kept: tab\tinside\r\nContent-Length: 2\r\nConnection: close\r\n\r\nq=" },
        { "a body that ends short of its length ends the connection",
            "GET /short HTTP/1.1\r\n\r\nGET /text HTTP/1.1\r\n\r\n",
            "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n12345" },
        { "other paths and methods",
            "GET /none HTTP/1.1\r\n\r\nPOST /text HTTP/1.1\r\nContent-Length: 0\r\n\r\nDELETE /none HTTP/1.1\r\nConnection: close\r\n\r\n",
            "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nNot Found"
            "HTTP/1.1 405 Method Not Allowed\r\nAllow: GET, HEAD\r\nContent-Length: 18\r\n\r\nMethod Not Allowed"
            "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nNot Found" },
        { "a request with a body is answered and the connection closed, its body unread",
            "GET /text HTTP/1.1\r\nContent-Length: 20\r\n\r\nGET /text HTTP/1.1\r\n\r\n",
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-Kept: tab\tinside\r\nContent-Length: 2\r\nConnection: close\r\n\r\nq=" },
    };
    // Each case uses a fresh connection to the same server, so an earlier case's closing must not
    // stop later ones from being served.
    for (auto const& c : cases)
        EXPECT_EQ(raw_exchange(s.port, c.sent), c.reply) << c.label;
}

TEST(HttpServer, RefusesHeadsItCannotReadAsOneRequest)
{
    RoutedServer s;
    ASSERT_NE(s.port, 0);
    // Every refused head gets an empty body and Connection: close.
    std::string const bad = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    std::string const large = "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    struct Case {
        char const* label;
        std::string sent;
        std::string reply;
    };
    std::string many_lines;
    // 65 lines, named X-0 to X-64, one more than the 64 the server takes.
    for (int i = 0; i < 65; ++i)
        many_lines += "X-" + std::to_string(i) + ": v\r\n";
    // Malformed lines, an unknown version and an absolute-form target all give 400; too many lines
    // or more than 32 KiB of head give 431.
    Case const cases[] = {
        { "a bare CR inside a header", "GET /text HTTP/1.1\r\nX: a\rb\r\n\r\n", bad },
        { "a folded header line", "GET /text HTTP/1.1\r\nX: a\r\n b\r\n\r\n", bad },
        { "a control byte in a value", "GET /text HTTP/1.1\r\nX: a\x01"
                                       "b\r\n\r\n",
            bad },
        { "a line without a colon", "GET /text HTTP/1.1\r\nnothing\r\n\r\n", bad },
        { "an unknown version", "GET /text HTTP/2.0\r\n\r\n", bad },
        { "a target that is not a path", "GET http://x/text HTTP/1.1\r\n\r\n", bad },
        { "65 header lines", "GET /text HTTP/1.1\r\n" + many_lines + "\r\n", large },
        { "a head past 32 KiB", "GET /text HTTP/1.1\r\nX: " + std::string(33 * 1024, 'a') + "\r\n\r\n", large },
    };
    for (auto const& c : cases)
        EXPECT_EQ(raw_exchange(s.port, c.sent), c.reply) << c.label;
    // 63 lines and Connection make 64, at_the_bound the bound.
    auto at_the_bound = raw_exchange(s.port, "GET /text HTTP/1.1\r\n" + many_lines.substr(0, many_lines.find("X-63:")) + "Connection: close\r\n\r\n");
    // Only the status line is checked; the first 40 bytes are shown if it fails.
    EXPECT_TRUE(at_the_bound.starts_with("HTTP/1.1 200 OK")) << at_the_bound.substr(0, 40);
}

// Stopping must close a connection whose head is still incomplete, rather than wait for it.
TEST(HttpServer, StopEndsConnectionsThatWaitForAHead)
{
    auto s = std::make_unique<RoutedServer>();
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(s->port);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::send(fd, "GET /te", 7, MSG_NOSIGNAL);
    s.reset(); // would wait for the head's 10 s without shutting the connection down
    char byte;
    pollfd wait { fd, POLLIN, 0 };
    // With no timeout, poll reports the socket readable at once only if the server has already
    // closed it, since it sends nothing for a partial head.
    EXPECT_EQ(::poll(&wait, 1, 0), 1);
    // recv gives 0 at end of stream or -1 if the connection was reset; either shows it was closed.
    EXPECT_LE(::recv(fd, &byte, 1, MSG_DONTWAIT), 0);
    ::close(fd);
}

// What a serving thread leaves for its own exit (a TLS library's per-thread state, say)
// is over once `stop` returns: the process may end right after it.
std::atomic<bool> thread_clean_up_done { false };

// The destructor sleeps 300 ms before setting the flag, so a stop that returned without waiting
// for the serving thread to end would find the flag still false.
struct SlowThreadCleanUp {
    ~SlowThreadCleanUp()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        thread_clean_up_done = true;
    }
};

TEST(HttpServer, StopReturnsOnceEveryServingThreadHasEnded)
{
    HttpServer server;
    server.get("/tls", [](ServerRequest const&) {
        // A thread_local is built in the serving thread on its first request, so its destructor
        // runs only when that thread exits.
        thread_local SlowThreadCleanUp clean_up;
        (void)clean_up;
        return ServerReply { 200, {}, "served", {}, std::nullopt };
    });
    auto const port = server.listen_on_loopback().value_or(0);
    ASSERT_NE(port, 0);
    // Connection: close makes the server end the connection, so the exchange returns as soon as
    // the reply is complete.
    auto const reply = raw_exchange(port, "GET /tls HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    ASSERT_NE(reply.find("served"), std::string::npos) << reply;
    server.stop();
    // The flag is read right after stop returns, with no waiting.
    EXPECT_TRUE(thread_clean_up_done.load()) << "a serving thread was still ending after stop";
}

}
}
