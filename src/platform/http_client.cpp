// The HTTP client on libcurl.
//
// A Client keeps pools of idle handles, and one share handle for the TLS session cache
// and the DNS cache that all its handles use. Connections are not shared: libcurl does
// not support one connection cache used by several threads at once. Each pooled handle
// keeps its own kept-alive connections instead, and is used by one thread at a time:
//   - an easy handle (`send`, `stream`) keeps them in its own cache across
//     `curl_easy_reset` and `curl_easy_perform`;
//   - a multi handle with its one easy handle (`open`) keeps them in the multi's cache.
// Both pools hand out the handle that came back last, so sequential requests ride one
// kept-alive connection and concurrent ones each get a handle, and a connection, of
// their own. A request that writes never rides a kept-alive connection (see
// `met_a_closed_connection`).

#include "platform/http_client.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace tarvelo::http {

namespace {

void initialise_curl_once()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Adds the certificates of the file named by TARVELO_CA_FILE to `store`.
void add_certificates_of_extra_file(X509_STORE* store)
{
    char const* path = std::getenv("TARVELO_CA_FILE");
    if (!path || !*path)
        return;
    BIO* file = BIO_new_file(path, "r");
    if (!file)
        return;
    while (X509* certificate = PEM_read_bio_X509(file, nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store, certificate);
        X509_free(certificate);
    }
    ERR_clear_error(); // the end of the file reads as an error
    BIO_free(file);
}

// Adds the certificates of the file named by TARVELO_CA_FILE to the trust store that
// libcurl already filled from the system bundle (CURLOPT_CAINFO would replace it).
CURLcode add_extra_certificates(CURL*, void* ssl_context, void*)
{
    add_certificates_of_extra_file(SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_context)));
    return CURLE_OK;
}

// What an AcceptAny client trusts of a device's certificate, and what it saw.
struct CertificateTrust {
    mutable std::mutex lock;
    std::string pin;
    std::string presented;
    std::string refused;
};

// The certificate refused in this thread's latest handshake, for the transfer's text.
thread_local std::string refused_in_this_thread;

std::string fingerprint_of(X509* certificate)
{
    unsigned char* der = nullptr;
    int size = i2d_X509(certificate, &der);
    if (size <= 0)
        return {};
    auto fingerprint = certificate_fingerprint(der, static_cast<std::size_t>(size));
    OPENSSL_free(der);
    return fingerprint;
}

// The host of the request whose handshake runs in this thread: libcurl makes a
// connection in the thread that runs the transfer.
thread_local std::string host_in_this_thread;

// The host of a URL as it names it: no brackets around an IPv6 address, no port.
std::string host_of(std::string_view url)
{
    auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos)
        return {};
    auto authority = url.substr(scheme_end + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    if (authority.starts_with('[')) {
        auto close = authority.find(']');
        return close == std::string_view::npos ? std::string() : std::string(authority.substr(1, close - 1));
    }
    return std::string(authority.substr(0, authority.find(':')));
}

// Whether the presented chain verifies against the system store (and TARVELO_CA_FILE)
// for the name or address reached, as a verifying client would check it.
bool verifies_for_host(X509_STORE_CTX* presented)
{
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), X509_STORE_free);
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> check(X509_STORE_CTX_new(), X509_STORE_CTX_free);
    if (!store || !check || X509_STORE_set_default_paths(store.get()) != 1)
        return false;
    add_certificates_of_extra_file(store.get());
    if (X509_STORE_CTX_init(check.get(), store.get(), X509_STORE_CTX_get0_cert(presented), X509_STORE_CTX_get0_untrusted(presented)) != 1)
        return false;
    X509_STORE_CTX_set_purpose(check.get(), X509_PURPOSE_SSL_SERVER);
    X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(check.get());
    auto const& host = host_in_this_thread;
    in6_addr ip6 {};
    in_addr ip4 {};
    bool is_address = inet_pton(AF_INET, host.c_str(), &ip4) == 1 || inet_pton(AF_INET6, host.c_str(), &ip6) == 1;
    if (host.empty()
        || (is_address ? X509_VERIFY_PARAM_set1_ip_asc(parameters, host.c_str()) : X509_VERIFY_PARAM_set1_host(parameters, host.c_str(), host.size())) != 1)
        return false;
    bool verified = X509_verify_cert(check.get()) == 1;
    ERR_clear_error();
    return verified;
}

// Judges a device's certificate during the handshake: failing here ends it with an
// alert, so nothing of the request (its URL, a password) has been sent yet.
int check_device_certificate(X509_STORE_CTX* context, void* user)
{
    auto& trust = *static_cast<CertificateTrust*>(user);
    X509* leaf = X509_STORE_CTX_get0_cert(context);
    auto fingerprint = leaf ? fingerprint_of(leaf) : std::string();
    std::string pin;
    {
        std::lock_guard guard(trust.lock);
        trust.presented = fingerprint;
        pin = trust.pin;
    }
    if (!fingerprint.empty() && (pin.empty() || pin == fingerprint))
        return 1;
    if (!fingerprint.empty() && verifies_for_host(context))
        return 1;
    {
        std::lock_guard guard(trust.lock);
        trust.refused = fingerprint;
    }
    refused_in_this_thread = fingerprint.empty() ? std::string("(unreadable)") : fingerprint;
    X509_STORE_CTX_set_error(context, X509_V_ERR_APPLICATION_VERIFICATION);
    return 0;
}

// libcurl checks no device certificate (peer verification is off for them); this
// check, made by OpenSSL in the handshake, takes its place.
CURLcode check_device_certificates(CURL*, void* ssl_context, void* user)
{
    auto* context = static_cast<SSL_CTX*>(ssl_context);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_cert_verify_callback(context, &check_device_certificate, user);
    return CURLE_OK;
}

std::string certificate_refused_text(std::string const& refused, std::string const& pin)
{
    return "the device's certificate has changed: it presented " + refused + ", not the trusted " + pin;
}

// Describes a failure without the URL: libcurl's detail line names at most the host
// and port, and any part of the URL that still appears is cut out.
std::string describe_failure(CURLcode code, char const* detail, std::string const& url)
{
    std::string text = (detail && *detail) ? std::string(detail) : std::string(curl_easy_strerror(code));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    auto cut = [&](std::string_view secret) {
        if (secret.size() < 2)
            return;
        for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret))
            text.replace(at, secret.size(), "(url)");
    };
    cut(url);
    if (auto query = url.find('?'); query != std::string::npos)
        cut(std::string_view(url).substr(query + 1));
    if (auto scheme_end = url.find("://"); scheme_end != std::string::npos) {
        auto path_start = url.find('/', scheme_end + 3);
        if (path_start != std::string::npos)
            cut(std::string_view(url).substr(path_start));
    }
    return text;
}

struct Transfer {
    long status { 0 };
    Headers headers;
    std::string body;
    std::function<void(long, Headers const&)> const* on_head { nullptr };
    std::function<bool(std::string_view)> const* on_chunk { nullptr };
    bool buffered { false };      // `send`: the body is kept in `body`
    std::size_t body_limit { 0 }; // for buffered bodies
    bool body_expected { true };  // not a HEAD request
    bool too_large { false };
    bool head_sent { false };
    bool head_complete { false }; // the final head's blank line has come
    bool hold_body { false };     // body pieces wait in libcurl (the transfer pauses)
    bool paused { false };
    bool stopped_by_reader { false };
    CURL* easy { nullptr };

    void send_head()
    {
        if (head_sent)
            return;
        head_sent = true;
        if (on_head && *on_head)
            (*on_head)(status, headers);
    }
};

size_t on_header_line(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.empty()) {
        // The blank line ends a head; a streaming reader learns of the final one at once.
        if (transfer.status >= 200)
            transfer.head_complete = true;
        if (transfer.buffered && transfer.status >= 200 && transfer.body_expected
            && !make_room_for_announced_body(transfer.body, transfer.headers, transfer.body_limit)) {
            transfer.too_large = true;
            return 0; // libcurl ends the transfer with a write error
        }
        if (transfer.on_chunk && transfer.status >= 200)
            transfer.send_head();
        return size * count;
    }
    if (line.starts_with("HTTP/")) {
        // A new status line (after a 100 Continue, say) starts a new set of headers.
        transfer.headers.clear();
        auto first_space = line.find(' ');
        if (first_space != std::string_view::npos)
            transfer.status = std::strtol(std::string(line.substr(first_space + 1, 3)).c_str(), nullptr, 10);
        return size * count;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return size * count;
    auto value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    transfer.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    return size * count;
}

size_t on_body_bytes(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    std::string_view chunk(data, size * count);
    if (transfer.hold_body) {
        transfer.paused = true;
        return CURL_WRITEFUNC_PAUSE; // libcurl keeps the piece and hands it over again
    }
    if (transfer.buffered) {
        if (!append_within_limit(transfer.body, chunk, transfer.body_limit)) {
            transfer.too_large = true;
            return 0; // libcurl ends the transfer with a write error
        }
        return chunk.size();
    }
    transfer.send_head();
    if (*transfer.on_chunk && !(*transfer.on_chunk)(chunk)) {
        transfer.stopped_by_reader = true;
        return 0; // libcurl ends the transfer with a write error
    }
    return chunk.size();
}

bool is_write(Request const& request)
{
    return request.writes || (request.method != "GET" && request.method != "HEAD");
}

// A kept-alive connection may have been closed by the device while it sat idle, and
// libcurl does not always see that before it sends on it: over TLS the device's
// close_notify reads as data, so the connection passes libcurl's check; and a device
// may close it just as the request arrives. libcurl itself sends any request again,
// once, on a fresh connection when a reused one closes without a byte of reply, and
// has no setting to stop that. So:
//   - a write never rides a reused connection (`prepare` asks for a fresh one), and is
//     never sent again: once it went out whole the device may have carried it out, and
//     a failure is answered instead;
//   - a read that fails on a reused connection before any byte of a reply came goes
//     once more on a fresh connection, whatever the failure (a send failure, a reset,
//     an empty reply), unless libcurl already took a fresh one for it.
bool met_a_closed_connection(CURL* easy, CURLcode code, Transfer const& transfer, Request const& request)
{
    if (is_write(request))
        return false;
    if (code != CURLE_SEND_ERROR && code != CURLE_RECV_ERROR && code != CURLE_GOT_NOTHING)
        return false;
    long new_connections = -1;
    long head_bytes = -1;
    curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &new_connections);
    curl_easy_getinfo(easy, CURLINFO_HEADER_SIZE, &head_bytes);
    bool nothing_came = head_bytes == 0 && transfer.status == 0 && transfer.headers.empty() && !transfer.head_sent;
    return new_connections == 0 && nothing_came;
}

// The idle connections one pooled handle keeps: one per host it has talked to, so a
// few cover a client that alternates between hosts. A handle serves one request at a
// time, so concurrent requests never close each other's connections.
constexpr long connections_per_handle = 4;

}

struct Client::Impl {
    // A multi handle and the one easy handle it drives, for `open`; the multi keeps the
    // connections.
    struct Opener {
        CURLM* multi { nullptr };
        CURL* easy { nullptr };
    };

    ClientOptions options;
    CertificateTrust trust;
    CURLSH* share { nullptr };
    std::array<std::mutex, CURL_LOCK_DATA_LAST> share_locks;
    std::mutex idle_lock;
    std::vector<CURL*> idle;
    std::vector<Opener> idle_openers;

    explicit Impl(ClientOptions given)
        : options(std::move(given))
    {
        trust.pin = options.certificate_pin;
        initialise_curl_once();
        share = curl_share_init();
        if (share) {
            curl_share_setopt(share, CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data data, curl_lock_access, void* user) { static_cast<Impl*>(user)->share_locks[data].lock(); });
            curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data data, void* user) { static_cast<Impl*>(user)->share_locks[data].unlock(); });
            curl_share_setopt(share, CURLSHOPT_USERDATA, this);
            // Never CURL_LOCK_DATA_CONNECT: see the top of this file.
            curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
            curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        }
    }

    ~Impl()
    {
        for (auto [multi, easy] : idle_openers) {
            curl_multi_cleanup(multi);
            curl_easy_cleanup(easy);
        }
        for (CURL* easy : idle)
            curl_easy_cleanup(easy);
        if (share)
            curl_share_cleanup(share);
    }

    CURL* take_handle()
    {
        {
            std::lock_guard guard(idle_lock);
            if (!idle.empty()) {
                CURL* easy = idle.back();
                idle.pop_back();
                curl_easy_reset(easy);
                return easy;
            }
        }
        return curl_easy_init();
    }

    void give_back(CURL* easy)
    {
        std::lock_guard guard(idle_lock);
        idle.push_back(easy);
    }

    // An opener with no transfer on it; both handles null when libcurl has none.
    Opener take_opener()
    {
        {
            std::lock_guard guard(idle_lock);
            if (!idle_openers.empty()) {
                auto opener = idle_openers.back();
                idle_openers.pop_back();
                curl_easy_reset(opener.easy);
                return opener;
            }
        }
        Opener opener { curl_multi_init(), curl_easy_init() };
        if (!opener.multi || !opener.easy) {
            curl_multi_cleanup(opener.multi);
            curl_easy_cleanup(opener.easy);
            return {};
        }
        curl_multi_setopt(opener.multi, CURLMOPT_MAXCONNECTS, connections_per_handle);
        return opener;
    }

    // Takes back an opener whose easy handle is no longer in its multi.
    void give_back(Opener opener)
    {
        std::lock_guard guard(idle_lock);
        idle_openers.push_back(opener);
    }

    // Sets up `easy` for `request`, its head and body going to `transfer`; answers the
    // header list, which the caller frees once the transfer has ended.
    curl_slist* prepare(CURL* easy, Request const& request, Transfer& transfer, char* detail)
    {
        transfer.easy = easy;
        host_in_this_thread = host_of(request.url);
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, detail);
        if (share)
            curl_easy_setopt(easy, CURLOPT_SHARE, share);
        // Used by `curl_easy_perform` for the handle's own cache (an opener's multi has
        // its own setting).
        curl_easy_setopt(easy, CURLOPT_MAXCONNECTS, connections_per_handle);
        // A write goes on a connection of its own, closed once its reply came, so that
        // writes leave no idle connections behind to hold the device's workers.
        if (is_write(request)) {
            curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
            curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        }
        transfer.body_expected = request.method != "HEAD";
        auto timeout = request.timeout.count() > 0 ? request.timeout : options.timeout;
        if (timeout.count() > 0)
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
        if (options.connect_timeout.count() > 0)
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count()));
        if (options.tls == TlsCheck::AcceptAny) {
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &check_device_certificates);
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &trust);
        } else {
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &add_extra_certificates);
        }

        if (request.method == "GET") {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else if (request.method == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else {
            if (request.method != "POST")
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        }

        curl_slist* header_list = nullptr;
        for (auto const& [name, value] : request.headers)
            header_list = curl_slist_append(header_list, (name + ": ").append(value).c_str());
        // Bodies go at once: waiting for "100 Continue" only adds a round trip.
        header_list = curl_slist_append(header_list, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, header_list);

        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &on_header_line);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &on_body_bytes);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
        return header_list;
    }

    // Ends a transfer set up by `prepare`, before its handle goes back to its pool, and
    // describes its failure, if any (empty when the transfer succeeded or its reader
    // stopped it).
    std::string finish(CURL* easy, CURLcode code, Transfer& transfer, curl_slist* header_list, char const* detail, Request const& request)
    {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (status != 0)
            transfer.status = status;
        std::string failure;
        if (transfer.too_large)
            failure = reply_too_large_text(transfer.body_limit);
        else if (!refused_in_this_thread.empty() && code != CURLE_OK)
            failure = certificate_refused_text(refused_in_this_thread, certificate_pin());
        else if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && transfer.stopped_by_reader))
            failure = describe_failure(code, detail, request.url);
        refused_in_this_thread.clear();
        // Detach the per-request pointers before the handle waits in the pool.
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
        curl_slist_free_all(header_list);
        return failure;
    }

    std::string certificate_pin() const
    {
        std::lock_guard guard(trust.lock);
        return trust.pin;
    }

    ErrorOr<long> perform(Request const& request, Transfer& transfer)
    {
        refused_in_this_thread.clear();
        CURL* easy = take_handle();
        if (!easy)
            return std::unexpected(std::string("could not start a transfer"));
        std::array<char, CURL_ERROR_SIZE> detail {};
        auto* header_list = prepare(easy, request, transfer, detail.data());
        CURLcode code = curl_easy_perform(easy);
        if (met_a_closed_connection(easy, code, transfer, request)) {
            // Once more on a connection of its own; the handle's other idle
            // connections, if any, are checked again as they are picked.
            curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
            code = curl_easy_perform(easy);
        }
        // A transfer that ended early (a failure, a reader that stopped) has had its
        // connection closed by libcurl, so the handle goes back with finished
        // connections only.
        auto failure = finish(easy, code, transfer, header_list, detail.data(), request);
        give_back(easy);
        if (!failure.empty())
            return std::unexpected(std::move(failure));
        return transfer.status;
    }
};

// One transfer on a pooled opener, driven in the caller's thread.
struct ReplyStream::State {
    std::shared_ptr<Client::Impl> impl;
    Request request;
    Transfer transfer;
    std::array<char, CURL_ERROR_SIZE> detail {};
    Client::Impl::Opener opener;
    curl_slist* header_list { nullptr };
    bool added { false };   // the easy handle is in the multi
    bool done { false };    // libcurl ended the transfer
    bool handed_back { false };
    bool broken { false };  // the multi handle failed: it is not pooled again
    bool body_read { false };
    CURLcode result { CURLE_OK };

    ~State()
    {
        if (!handed_back)
            end();
    }

    // Runs the transfer until `enough()` holds or it has ended; `before_waiting` runs
    // each time nothing more has come for now. No time limit but the request's own: a
    // stream may stay quiet for as long as its sender likes.
    std::optional<std::string> drive(auto const& enough, auto const& before_waiting)
    {
        while (!done && !enough()) {
            int running = 0;
            if (auto code = curl_multi_perform(opener.multi, &running); code != CURLM_OK) {
                broken = true;
                return std::string(curl_multi_strerror(code));
            }
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(opener.multi, &left)) {
                if (message->msg == CURLMSG_DONE) {
                    done = true;
                    result = message->data.result;
                }
            }
            if (done || enough())
                break;
            before_waiting();
            if (done || enough())
                break;
            if (auto code = curl_multi_poll(opener.multi, nullptr, 0, 1000, nullptr); code != CURLM_OK) {
                broken = true;
                return std::string(curl_multi_strerror(code));
            }
        }
        return std::nullopt;
    }

    void add()
    {
        curl_multi_add_handle(opener.multi, opener.easy);
        added = true;
    }

    // Takes the easy handle out of the multi. A transfer that has not ended is
    // abandoned there: libcurl closes its connection, so that no half-read reply
    // stays in the multi's cache.
    void remove()
    {
        if (added)
            curl_multi_remove_handle(opener.multi, opener.easy);
        added = false;
    }

    // Hands the opener back and answers the transfer's failure, empty when none.
    std::string end()
    {
        remove();
        handed_back = true;
        auto failure = impl->finish(opener.easy, done ? result : CURLE_OK, transfer, header_list, detail.data(), request);
        if (broken) {
            curl_multi_cleanup(opener.multi);
            curl_easy_cleanup(opener.easy);
        } else {
            impl->give_back(opener);
        }
        return failure;
    }
};

ReplyStream::ReplyStream(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

ReplyStream::~ReplyStream() = default;

long ReplyStream::status() const
{
    return m_state->transfer.status;
}

Headers const& ReplyStream::headers() const
{
    return m_state->transfer.headers;
}

ErrorOr<bool> ReplyStream::read(std::function<bool(std::string_view chunk)> const& on_chunk, std::size_t gather)
{
    auto& state = *m_state;
    if (state.body_read)
        return std::unexpected(std::string("the body was read already"));
    state.body_read = true;
    if (state.handed_back)
        return true; // the transfer ended with its head: no body

    // Pieces that arrive together are handed on together, up to `gather` bytes: one
    // write of many pieces costs the reader far less than one write each. The first
    // piece goes on alone, at once.
    std::string gathered;
    bool first = true;
    bool reader_left = false;
    auto hand_on = [&] {
        if (gathered.empty() || reader_left)
            return !reader_left;
        reader_left = !on_chunk(gathered);
        gathered.clear();
        return !reader_left;
    };
    std::function<bool(std::string_view)> const gatherer = [&](std::string_view piece) {
        if (first || gather == 0) {
            first = false;
            return on_chunk(piece);
        }
        if (gathered.size() + piece.size() > gather && !hand_on())
            return false;
        if (piece.size() >= gather)
            return on_chunk(piece);
        if (gathered.capacity() < gather)
            gathered.reserve(gather);
        gathered.append(piece);
        return true;
    };
    state.transfer.on_chunk = &gatherer;
    state.transfer.hold_body = false;
    if (state.transfer.paused) {
        state.transfer.paused = false;
        // The pieces libcurl kept go to the reader from within this call.
        if (auto code = curl_easy_pause(state.opener.easy, CURLPAUSE_CONT); code != CURLE_OK) {
            state.done = true;
            state.result = code;
        }
    }
    auto broken = state.drive([&] { return reader_left; }, hand_on);
    if (!broken && !reader_left && state.done && state.result == CURLE_OK)
        hand_on();
    bool stopped = reader_left || state.transfer.stopped_by_reader;
    auto failure = state.end();
    state.transfer.on_chunk = nullptr;
    if (broken)
        return std::unexpected(std::move(*broken));
    if (!failure.empty() && !reader_left)
        return std::unexpected(std::move(failure));
    return !stopped;
}

std::string reply_too_large_text(std::size_t limit)
{
    if (limit >= (std::size_t(1) << 20) && limit % (std::size_t(1) << 20) == 0)
        return "reply larger than " + std::to_string(limit >> 20) + " MiB";
    return "reply larger than " + std::to_string(limit) + " bytes";
}

bool append_within_limit(std::string& body, std::string_view piece, std::size_t limit)
{
    if (piece.size() > limit - std::min(limit, body.size())) {
        std::string().swap(body);
        return false;
    }
    // Growing copies the body into a larger buffer while the old one is still held.
    // The buffer doubles while it is small; once doubling would take it past half the
    // bound, it goes straight to the bound, so the copy is made from at most half the
    // bound and never grows again: written memory stays within the bound, where
    // doubling up to it copied almost the whole bound into a second buffer. The
    // string's own growth (and reserve, which doubles too) is never used: a fresh
    // buffer of the chosen size is reserved exactly.
    if (body.size() + piece.size() > body.capacity()) {
        auto size = std::max(body.size() + piece.size(), 2 * body.capacity());
        if (size > limit / 2)
            size = limit;
        std::string grown;
        grown.reserve(size);
        grown.append(body);
        body.swap(grown);
    }
    body.append(piece);
    return true;
}

bool make_room_for_announced_body(std::string& body, Headers const& headers, std::size_t limit)
{
    auto const* length = find_header(headers, "Content-Length");
    if (!length || length->empty())
        return true;
    std::size_t announced = 0;
    for (char c : *length) {
        if (c < '0' || c > '9')
            return true; // libcurl refuses a length it cannot read
        if (announced > limit)
            return false; // past the bound, however many digits follow
        announced = announced * 10 + static_cast<std::size_t>(c - '0');
    }
    if (announced > limit)
        return false;
    if (announced > body.capacity()) {
        std::string sized;
        sized.reserve(announced);
        sized.append(body);
        body.swap(sized);
    }
    return true;
}

std::string certificate_fingerprint(unsigned char const* der, std::size_t size)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(der, size, digest, &length, EVP_sha256(), nullptr) != 1)
        return {};
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned int index = 0; index < length; ++index) {
        if (index)
            text += ':';
        text += digits[digest[index] >> 4];
        text += digits[digest[index] & 0x0F];
    }
    return text;
}

std::string Response::header(std::string_view name) const
{
    auto const* value = find_header(headers, name);
    return value ? *value : std::string();
}

Client::Client(ClientOptions options)
    : m_impl(std::make_shared<Impl>(std::move(options)))
{
}

ErrorOr<Response> Client::send(Request const& request, std::size_t body_limit) const
{
    Transfer transfer;
    transfer.buffered = true;
    transfer.body_limit = body_limit;
    TRY(m_impl->perform(request, transfer));
    Response response;
    response.status = transfer.status;
    response.headers = std::move(transfer.headers);
    response.body = std::move(transfer.body);
    return response;
}

ErrorOr<std::unique_ptr<ReplyStream>> Client::open(Request request) const
{
    auto opener = m_impl->take_opener();
    if (!opener.multi)
        return std::unexpected(std::string("could not start a transfer"));
    refused_in_this_thread.clear();
    auto state = std::make_unique<ReplyStream::State>();
    state->impl = m_impl;
    state->request = std::move(request);
    state->opener = opener;
    state->transfer.hold_body = true;
    state->header_list = m_impl->prepare(opener.easy, state->request, state->transfer, state->detail.data());
    auto head_came = [&] { return state->transfer.head_complete; };
    state->add();
    auto broken = state->drive(head_came, [] { });
    if (!broken && state->done && met_a_closed_connection(opener.easy, state->result, state->transfer, state->request)) {
        state->remove();
        curl_easy_setopt(opener.easy, CURLOPT_FRESH_CONNECT, 1L);
        state->done = false;
        state->add();
        broken = state->drive(head_came, [] { });
    }
    if (broken)
        return std::unexpected(std::move(*broken));
    if (state->done) {
        // Ended already: an empty body, or a failure before the head.
        auto failure = state->end();
        if (!failure.empty())
            return std::unexpected(std::move(failure));
    }
    return std::make_unique<ReplyStream>(std::move(state));
}

void Client::pin_certificate(std::string fingerprint) const
{
    std::lock_guard guard(m_impl->trust.lock);
    m_impl->trust.pin = std::move(fingerprint);
}

std::string Client::certificate_pin() const
{
    return m_impl->certificate_pin();
}

std::string Client::presented_certificate() const
{
    std::lock_guard guard(m_impl->trust.lock);
    return m_impl->trust.presented;
}

std::string Client::refused_certificate() const
{
    std::lock_guard guard(m_impl->trust.lock);
    return m_impl->trust.refused;
}

ErrorOr<long> Client::stream(Request const& request,
    std::function<void(long status, Headers const& headers)> const& on_head,
    std::function<bool(std::string_view chunk)> const& on_chunk) const
{
    Transfer transfer;
    transfer.on_head = &on_head;
    transfer.on_chunk = &on_chunk;
    auto status = TRY(m_impl->perform(request, transfer));
    transfer.send_head(); // an empty body still has a head
    return status;
}

}
