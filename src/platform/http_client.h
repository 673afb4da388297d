#pragma once
// The HTTP(S) client, on libcurl. One `Client` keeps its connections alive across
// requests; copies share them. Error texts describe the failure and never carry the
// request's URL (device URLs carry session ids, sign-in URLs carry passwords).

#include "base/result.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvelo::http {

enum class TlsCheck {
    Verify,    // system CA store, plus the file named by TARVELO_CA_FILE when set
    AcceptAny, // NAS devices present self-signed certificates
};

// The most a buffered reply body (`Client::send`, and the JSON replies that a session
// reads) may hold: far more than the biggest real listing, yet a device or service
// that sends without end cannot take the machine's memory. Streams that are passed on
// piece by piece (`Client::stream`) have no bound.
inline constexpr std::size_t reply_body_limit = std::size_t(256) << 20;

// The failure of a reply whose body grows past `limit` bytes.
std::string reply_too_large_text(std::size_t limit);

// Appends a piece of a buffered body, growing it no further than `limit` bytes. A
// piece that would pass the limit frees the body and answers false.
bool append_within_limit(std::string& body, std::string_view piece, std::size_t limit);

struct ClientOptions {
    std::chrono::milliseconds timeout { 0 };         // whole request; 0 means none
    std::chrono::milliseconds connect_timeout { 0 }; // 0 means libcurl's default
    TlsCheck tls { TlsCheck::Verify };
};

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string method { "GET" };
    std::string url;
    Headers headers;
    std::string body; // sent as is, with the Content-Type header given in `headers`
    std::chrono::milliseconds timeout { 0 }; // whole request; 0 keeps the client's
};

struct Response {
    long status { 0 };
    Headers headers;
    std::string body;

    // First header of that name (case-insensitive), empty when absent.
    std::string header(std::string_view name) const;
};

class Client {
public:
    explicit Client(ClientOptions options = {});

    // Fails with `reply_too_large_text` once the body passes `body_limit` bytes; the
    // bytes read so far are given back.
    ErrorOr<Response> send(Request const& request, std::size_t body_limit = reply_body_limit) const;

    // Streams the body to `on_chunk` as it arrives; `on_chunk` returns false to stop.
    // `on_head` sees status and headers before the first chunk.
    ErrorOr<long> stream(Request const& request,
        std::function<void(long status, Headers const& headers)> const& on_head,
        std::function<bool(std::string_view chunk)> const& on_chunk) const;

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

}
