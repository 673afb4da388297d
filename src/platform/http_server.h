#pragma once
// A small HTTP/1.1 server on the loopback interface (cpp-httplib underneath), for
// routes that relay large bodies: a reply may carry its body as text or stream it
// from a source, piece by piece, as the source produces it.
//
// Each connection is served on a thread of its own, so long streams never hold back
// other requests. Writes to the peer have no time-out (a paused media element may
// stop reading for as long as it likes). Byte ranges are the routes' business: the
// server never cuts a body by the request's Range header itself.

#include "platform/http_client.h"
#include "base/result.h"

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

class HttpServer {
public:
    HttpServer();
    ~HttpServer(); // stops serving and waits for the connection threads
    HttpServer(HttpServer const&) = delete;
    HttpServer& operator=(HttpServer const&) = delete;

    // Routes a GET of `path` (plain letters, digits and "/") to `route`. Add routes
    // before listening; other paths and methods get the server's ordinary 404.
    void get(std::string path, Route route);

    // Binds 127.0.0.1 on a port the system picks and serves on a thread of its own.
    // Answers the port, or why it could not bind.
    ErrorOr<std::uint16_t> listen_on_loopback();

    // Ends serving: no new connections; connection threads end as their streams do.
    void stop();

    // Called when serving ends on its own (the server failed), with a description.
    void on_failure(std::function<void(std::string const&)> report);

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

}
