#pragma once
// The HTTP(S) client, on libcurl. One `Client` keeps its connections alive across
// requests and serves any number of threads at once; copies share its connections
// and TLS sessions. Error texts describe the failure and never carry the request's
// URL (device URLs carry session ids, sign-in URLs carry passwords).

#include "base/result.h"
#include "platform/http_message.h"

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
    // NAS devices present self-signed certificates. Once a certificate is pinned, the
    // handshake refuses any other one that does not verify against the system store for
    // the host reached, before a byte of the request is sent.
    AcceptAny,
};

// "AB:CD:...": the SHA-256 of a DER certificate in upper-case hexadecimal pairs joined
// by colons, as `openssl x509 -noout -fingerprint -sha256` prints it.
std::string certificate_fingerprint(unsigned char const* der, std::size_t size);

// Every reply body kept whole in memory has a bound chosen by what it carries (the
// table in docs/reliability.md); this one is the session's JSON replies': far more
// than the biggest real listing, yet a device that sends without end cannot take the
// machine's memory. Streams that are passed on piece by piece (`Client::stream`) have
// no bound.
inline constexpr std::size_t reply_body_limit = std::size_t(256) << 20;
// The bound of the short answers of services and device probes (QuickConnect, a
// found device's query and info pages): a few KB each.
inline constexpr std::size_t short_reply_limit = std::size_t(1) << 20;

// The failure of a reply whose body grows past `limit` bytes.
std::string reply_too_large_text(std::size_t limit);

// Appends a piece of a buffered body, growing it no further than `limit` bytes. A
// piece that would pass the limit frees the body and answers false. Growing never
// holds more than `limit` bytes of written memory, the copy included.
bool append_within_limit(std::string& body, std::string_view piece, std::size_t limit);

// Makes room for the body a reply's head announced with Content-Length, at once and
// exactly; answers false when that is past `limit`, so the reply is refused before any
// of its body is read. A head without a length changes nothing.
bool make_room_for_announced_body(std::string& body, Headers const& headers, std::size_t limit);

struct ClientOptions {
    std::chrono::milliseconds timeout { 0 };         // whole request; 0 means none
    std::chrono::milliseconds connect_timeout { 0 }; // 0 means libcurl's default
    TlsCheck tls { TlsCheck::Verify };
    // With AcceptAny: the fingerprint of the one certificate trusted; empty: any.
    std::string certificate_pin {};
};

struct Request {
    std::string method { "GET" };
    std::string url;
    Headers headers;
    std::string body; // sent as is, with the Content-Type header given in `headers`
    std::chrono::milliseconds timeout { 0 }; // whole request; 0 keeps the client's
    // The request changes something at its peer, whatever its method; every method but
    // GET and HEAD counts as such anyway. A write goes on a connection of its own and is
    // sent once: a connection that closes once it is sent answers a failure, never a
    // second copy.
    bool writes { false };
};

struct Response {
    long status { 0 };
    Headers headers;
    std::string body;

    // First header of that name (case-insensitive), empty when absent.
    std::string header(std::string_view name) const;
};

// A reply whose body the caller reads in its own thread as it arrives (`Client::open`).
// Nothing is held beyond libcurl's own receive buffer: while the reader takes its time
// with a piece, nothing more is received, so a slow reader holds the sender back.
// Dropped before its body has ended, it abandons the transfer and closes its
// connection.
class ReplyStream {
public:
    ~ReplyStream();
    ReplyStream(ReplyStream const&) = delete;
    ReplyStream& operator=(ReplyStream const&) = delete;

    long status() const;
    Headers const& headers() const;

    // Passes the body to `on_chunk` piece by piece until it ends, fails, or `on_chunk`
    // answers false. Answers true when the whole body was passed on, false when the
    // reader stopped it. Once only. With `gather`, pieces that arrive together are
    // passed on together, up to that many bytes (held meanwhile); the first goes alone.
    ErrorOr<bool> read(std::function<bool(std::string_view chunk)> const& on_chunk, std::size_t gather = 0);

    struct State;
    explicit ReplyStream(std::unique_ptr<State> state);

private:
    std::unique_ptr<State> m_state;
};

class Client {
public:
    explicit Client(ClientOptions options = {});

    // Fails with `reply_too_large_text` once the body passes `body_limit` bytes, or at
    // once when the head announces more; the bytes read so far are given back.
    ErrorOr<Response> send(Request const& request, std::size_t body_limit = reply_body_limit) const;

    // Streams the body to `on_chunk` as it arrives; `on_chunk` returns false to stop.
    // `on_head` sees status and headers before the first chunk.
    ErrorOr<long> stream(Request const& request,
        std::function<void(long status, Headers const& headers)> const& on_head,
        std::function<bool(std::string_view chunk)> const& on_chunk) const;

    // Sends the request and answers once the reply's head has come, in the calling
    // thread and with no thread of its own; the body waits for `ReplyStream::read`.
    // A failure before the head answers the client's text.
    ErrorOr<std::unique_ptr<ReplyStream>> open(Request request) const;

    // The certificate pin of an AcceptAny client (copies share it): set, it holds for
    // every connection made from then on; empty, any certificate is accepted.
    void pin_certificate(std::string fingerprint) const;
    std::string certificate_pin() const;
    // The fingerprint of the certificate presented at this client's latest handshake,
    // and of the latest one refused for not being the pinned one; empty when none.
    std::string presented_certificate() const;
    std::string refused_certificate() const;

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

}
