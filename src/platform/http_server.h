#pragma once
// A small HTTP/1.1 server on the loopback interface, for routes that relay large
// bodies: a reply may carry its body as text or stream it from a source, piece by
// piece, as the source produces it.
//
// Each connection is served on a thread of its own, so long streams never hold back
// other requests. Writes to the peer have no time-out (a paused media element may
// stop reading for as long as it likes). Byte ranges are the routes' business: the
// server never reads the Range header itself.
//
// What a peer can make the server spend before any route has seen its request is
// bounded (`ServerLimits`): a request head has a size, a line count and a deadline,
// and the number of connections has a cap. When the cap is reached a new connection
// takes the place of the one that has waited longest for its head (an idle kept-alive
// connection or a slow client); with none waiting, the new one is closed unanswered.
// Only GET and HEAD are served, without request bodies.

#include "platform/http_client.h"
#include "base/result.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelo::http {

struct ServerRequest {
    std::string method;
    std::string path;
    // The query read as application/x-www-form-urlencoded ("+" is a blank); the first
    // value of a repeated key wins.
    std::map<std::string, std::string> query;
    Headers headers;

    std::string header(std::string_view name) const; // first of that name, empty when absent
    bool has_header(std::string_view name) const;
    std::size_t header_count(std::string_view name) const;
    std::string query_value(std::string const& key, std::string const& fallback = {}) const;
};

// Writes the body, piece by piece, through `write`, which answers false once the peer
// is gone. Answers true when the whole body went out.
using BodySource = std::function<bool(std::function<bool(std::string_view piece)> const& write)>;

struct ServerReply {
    int status { 200 };
    Headers headers;          // Content-Type among them when the body has one
    std::string body;         // when `source` is empty
    BodySource source;        // a streamed body
    std::optional<std::uint64_t> length; // of a streamed body: sent as Content-Length; none: chunked
};

using Route = std::function<ServerReply(ServerRequest const&)>;
// Sees every request before its route (unknown paths and methods included): a reply
// refuses the request, nothing lets it through.
using Gate = std::function<std::optional<ServerReply>(ServerRequest const&)>;

struct ServerLimits {
    std::size_t head_bytes { std::size_t(32) << 10 }; // request line and header lines
    std::size_t head_lines { 64 };                    // header lines
    // From when the server starts waiting for a head (a new connection, or the end of
    // the reply before on a kept-alive one) until its blank line.
    std::chrono::milliseconds head_time { std::chrono::seconds(10) };
    // Connections served at once; with those closed whose threads are still ending,
    // never more than twice as many threads.
    std::size_t connections { 64 };
    // A write to a peer that takes nothing for this long ends its connection, so
    // readers that stopped reading give their place back.
    std::chrono::milliseconds write_stall { std::chrono::seconds(60) };
};

// The name every connection thread carries (as the system shows it).
extern char const* const connection_thread_name;

// Whether `value` may go out as a header value: no control character but the tab.
bool valid_header_value(std::string_view value);
bool valid_header_name(std::string_view name);

class HttpServer {
public:
    explicit HttpServer(ServerLimits limits = {});
    ~HttpServer(); // stops serving and waits for the connection threads
    HttpServer(HttpServer const&) = delete;
    HttpServer& operator=(HttpServer const&) = delete;

    // Routes a GET (and HEAD) of `path` to `route`. Add routes and the gate before
    // listening; other paths get 404 "Not Found", other methods 405.
    void get(std::string path, Route route);
    void gate(Gate gate);

    // Binds 127.0.0.1 on a port the system picks and serves on a thread of its own.
    // Answers the port, or why it could not bind.
    ErrorOr<std::uint16_t> listen_on_loopback();

    // Ends serving: no new connections, every open connection is shut down, and the
    // call waits for their threads.
    void stop();

    // Called when serving ends on its own (the server failed), with a description.
    void on_failure(std::function<void(std::string const&)> report);

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

}
