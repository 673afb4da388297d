#include "media/media_proxy.h"

#include "base/app_info.h"
#include "media/requests.h"
#include "media/texts.h"
#include "platform/crypto.h"
#include "platform/data_url.h"
#include "session/files.h"
#include "session/synology_api.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>
#include <iostream>

namespace tarvelo::media {

namespace {

http::ServerReply plain(int status, std::string text)
{
    return { status, {}, std::move(text), {}, std::nullopt };
}

// The most a stream holds between the device and the page.
constexpr std::size_t relay_gather = std::size_t(256) << 10;

// A thumbnail's body is gathered in blocks of this size, up to `thumbnail_limit`.
constexpr std::size_t thumbnail_block = std::size_t(256) << 10;

bool digits_only(std::string_view text)
{
    return !text.empty() && text.size() <= 19 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether a Range header is a byte range set HTTP lets a server honour: "bytes=" and
// one or more of "first-last" (first not past last), "first-" and "-suffix", separated
// by commas with optional blanks around them. Anything else is ignored, as HTTP says.
bool valid_byte_ranges(std::string_view range)
{
    if (!range.starts_with("bytes="))
        return false;
    range.remove_prefix(6);
    auto trim = [](std::string_view text) {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        return text;
    };
    if (range.empty() || range.front() == ' ' || range.front() == '\t')
        return false;
    bool any = false;
    for (;;) {
        auto comma = range.find(',');
        if (auto spec = trim(range.substr(0, comma)); !spec.empty()) { // empty list elements are allowed
            auto dash = spec.find('-');
            if (dash == std::string_view::npos)
                return false;
            auto first = spec.substr(0, dash);
            auto last = spec.substr(dash + 1);
            if (first.empty() ? !digits_only(last) : !digits_only(first) || (!last.empty() && !digits_only(last)))
                return false;
            if (!first.empty() && !last.empty() && std::stoull(std::string(last)) < std::stoull(std::string(first)))
                return false;
            any = true;
        }
        if (comma == std::string_view::npos)
            return any;
        range.remove_prefix(comma + 1);
    }
}

std::optional<std::uint64_t> length_of(http::Headers const& headers)
{
    auto const* value = http::find_header(headers, "Content-Length");
    if (!value || value->empty() || value->find_first_not_of("0123456789") != std::string::npos || value->size() > 19)
        return std::nullopt;
    return std::stoull(*value);
}

std::string header_of(http::Headers const& headers, std::string_view wanted)
{
    auto const* value = http::find_header(headers, wanted);
    return value ? *value : std::string();
}

}

std::string new_proxy_token()
{
    auto bytes = crypto::random_bytes(16);
    if (!bytes) // no secure randomness: no request can ever match
        return std::string();
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : *bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

struct MediaProxy::Impl {
    Impl(ProxyTarget target, ProxyOptions options)
        : target(std::move(target))
        , options(std::move(options))
        , server(this->options.limits)
    {
    }

    ProxyTarget target;
    ProxyOptions options;
    // Every device request goes through one client, so that a request finds a
    // kept-alive connection or a TLS session to resume where an earlier one left it.
    // Streams have no time-out; thumbnails have their own. The client holds the device
    // to the certificate its session trusts: a sign-in that trusts another one gets a
    // client of its own, which never rides a connection made under the old trust.
    mutable std::mutex client_lock;
    mutable std::optional<std::string> client_pin;
    mutable http::Client current_client { device_client_options({}, std::chrono::milliseconds(0)) };

    http::Client device_client(DeviceAddress const& device) const
    {
        std::lock_guard guard(client_lock);
        if (client_pin != device.certificate_sha256) {
            current_client = http::Client(device_client_options(device, std::chrono::milliseconds(0)));
            client_pin = device.certificate_sha256;
        }
        return current_client;
    }
    http::HttpServer server;
    // Set once listening has begun, so a request may arrive before it is stored (a
    // client that guessed the port): the server's threads read it as it stands.
    std::atomic<std::uint16_t> port { 0 };

    // 403 unless the request names this proxy as its one host and carries the token.
    std::optional<http::ServerReply> refusal(http::ServerRequest const& request) const
    {
        if (request.header_count("Host") != 1)
            return plain(403, texts::proxy_forbidden);
        auto host = request.header("Host");
        auto suffix = ":" + std::to_string(port.load());
        bool own_host = host == "127.0.0.1" + suffix || host == "localhost" + suffix;
        if (!own_host || options.token.empty() || !crypto::equal_in_constant_time(request.query_value("token"), options.token))
            return plain(403, texts::proxy_forbidden);
        return std::nullopt;
    }

    std::optional<DeviceAddress> device() const
    {
        auto session = target->lock();
        return *session;
    }

    void allow_origin(http::Headers& headers) const
    {
        headers.emplace_back("Access-Control-Allow-Origin", options.allowed_origin);
        headers.emplace_back("Vary", "Origin");
    }

    http::ServerReply thumbnail(http::ServerRequest const& request) const
    {
        auto address = device();
        if (!address)
            return plain(503, texts::proxy_not_connected);
        auto url = thumbnail_url(*address, request.query_value("path"), request.query_value("size", "medium"));
        long status = 0;
        http::Headers headers;
        // Kept in blocks of a fixed size, so that the body never costs more than its
        // bound and a block: a growing string would hold its old and new buffer at once.
        auto blocks = std::make_shared<std::vector<std::string>>();
        std::size_t size = 0;
        bool has_head = false;
        bool too_large = false;
        auto outcome = device_client(*address).stream({ "GET", url, {}, {}, options.thumbnail_time }, [&](long code, http::Headers const& received) {
                has_head = true;
                status = code;
                headers = received;
                // A length past the bound is refused at its first piece, unread.
                too_large = length_of(received).value_or(0) > thumbnail_limit; }, [&](std::string_view piece) {
                if (too_large || piece.size() > thumbnail_limit - size) {
                    too_large = true;
                    return false;
                }
                size += piece.size();
                while (!piece.empty()) {
                    if (blocks->empty() || blocks->back().size() == thumbnail_block) {
                        blocks->emplace_back();
                        blocks->back().reserve(thumbnail_block);
                    }
                    auto taken = std::min(piece.size(), thumbnail_block - blocks->back().size());
                    blocks->back().append(piece.substr(0, taken));
                    piece.remove_prefix(taken);
                }
                return true; });
        // A body that stalled or was cut short is no picture: the page must not keep it.
        if (!outcome || !has_head || too_large || status < 200 || status > 299)
            return plain(404, texts::proxy_no_thumbnail);
        http::ServerReply reply { 200, {}, {}, {}, std::nullopt };
        if (size == 0) {
            reply.length = 0;
        } else {
            reply.length = size;
            reply.source = [blocks](std::function<bool(std::string_view)> const& write) {
                return std::ranges::all_of(*blocks, [&](std::string const& block) { return write(block); });
            };
        }
        reply.headers.emplace_back("Content-Type", http::content_type_of(headers, "image/jpeg"));
        allow_origin(reply.headers);
        reply.headers.emplace_back("Cache-Control", "max-age=3600");
        return reply;
    }

    http::ServerReply stream(http::ServerRequest const& request) const
    {
        auto address = device();
        if (!address)
            return plain(503, texts::proxy_not_connected);
        http::Request download { "GET", download_url(*address, request.query_value("path")), {}, {} };
        auto range = request.header("Range");
        bool wants_range = request.header_count("Range") == 1 && valid_byte_ranges(range);
        if (wants_range)
            download.headers.emplace_back("Range", range);

        // The device request runs in this connection's own thread: the head here, the
        // body as the page's reply is written, each piece straight to the page as it
        // arrives. A page that stops reading holds the device back; a page that leaves
        // ends the device request at the next piece, and a reply dropped unsent ends it
        // at once.
        auto opened = device_client(*address).open(std::move(download));
        if (!opened)
            return plain(502, texts::proxy_error + opened.error());
        std::shared_ptr<http::ReplyStream> device_reply = std::move(*opened);

        http::ServerReply reply;
        auto const& headers = device_reply->headers();
        auto const device_status = device_reply->status();
        bool partial = wants_range && (device_status == 206 || device_status == 416);
        reply.status = partial ? static_cast<int>(device_status) : 200;
        reply.headers.emplace_back("Content-Type", http::content_type_of(headers, "application/octet-stream"));
        allow_origin(reply.headers);
        // The device's own word on ranges: a player can seek only where the device can.
        auto device_ranges = header_of(headers, "Accept-Ranges");
        reply.headers.emplace_back("Accept-Ranges", partial || device_ranges == "bytes" ? "bytes" : "none");
        if (partial) {
            if (auto content_range = header_of(headers, "Content-Range"); !content_range.empty() && http::valid_header_value(content_range))
                reply.headers.emplace_back("Content-Range", content_range);
        }
        reply.length = length_of(headers);
        if (reply.status == 416) {
            reply.length = 0;
            return reply;
        }
        reply.source = [device_reply](std::function<bool(std::string_view)> const& write) {
            // Pieces that came together go to the page in one write (one TLS record
            // each would cost a write each).
            auto whole = device_reply->read(write, relay_gather);
            return whole && *whole;
        };
        return reply;
    }
};

MediaProxy::MediaProxy(ProxyTarget target, ProxyOptions options)
    : m_impl(std::make_shared<Impl>(std::move(target), std::move(options)))
{
    auto* impl = m_impl.get();
    // Every request, whatever its path, is checked before anything is spent on it.
    m_impl->server.gate([impl](http::ServerRequest const& request) { return impl->refusal(request); });
    m_impl->server.get("/thumb", [impl](http::ServerRequest const& request) { return impl->thumbnail(request); });
    m_impl->server.get("/stream", [impl](http::ServerRequest const& request) { return impl->stream(request); });
}

MediaProxy::~MediaProxy()
{
    m_impl->server.stop();
}

ErrorOr<std::uint16_t> MediaProxy::start()
{
    auto const port = TRY(m_impl->server.listen_on_loopback());
    m_impl->port = port;
    return port;
}

std::uint16_t MediaProxy::port() const
{
    return m_impl->port;
}

namespace {

struct ProcessProxyState {
    std::mutex mutex;
    std::condition_variable settled;
    std::optional<std::uint16_t> port; // 0 once the start failed
};

ProcessProxyState& process_proxy_state()
{
    static auto* state = new ProcessProxyState(); // lives until the process ends
    return *state;
}

void settle_process_proxy(std::uint16_t port)
{
    auto& state = process_proxy_state();
    std::lock_guard lock(state.mutex);
    state.port = port;
    state.settled.notify_all();
}

}

ErrorOr<std::uint16_t> start_process_proxy(ProxyTarget target, std::string token, std::ostream& start_line)
{
    // Lives until the process ends.
    static auto* proxy = new MediaProxy(std::move(target), ProxyOptions { std::move(token), app_info::page_origin });
    auto port = proxy->start();
    settle_process_proxy(port.value_or(0));
    if (!port)
        return port;
    start_line << texts::proxy_started_line(*port) << std::endl;
    return port;
}

std::optional<std::uint16_t> process_proxy_port(std::chrono::milliseconds wait)
{
    auto& state = process_proxy_state();
    std::unique_lock lock(state.mutex);
    state.settled.wait_for(lock, wait, [&] { return state.port.has_value(); });
    return state.port;
}

}
