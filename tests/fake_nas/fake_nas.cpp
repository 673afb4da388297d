/*
 * Runs a test server on cpp-httplib that imitates a DSM device over HTTP, HTTPS or both, each
 * server on its own thread. Every request goes through Impl::answer, which decodes it into a
 * RecordedRequest and appends it to the record. It then checks the request against the scripted
 * faults and, unless a fault answers it, dispatches it through the Registry under state_mutex. The
 * handler's JSON or streamed raw reply becomes the response. The record and the faults share
 * record_mutex, while the device state and the registry share state_mutex, which tests can also
 * hold through lock_state. Stopping wakes pending delays, stops both servers, shuts down their
 * open sockets and then joins the threads.
 */
#include "fake_nas/fake_nas.h"

#include "fake_nas/certificate.h"
#include "fake_nas/registry.h"
#include "base/url.h"
#include "support/serving_thread.h"

#include <httplib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <charconv>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <condition_variable>
#include <iostream>
#include <stdexcept>
#include <thread>

namespace tarvelo::fake {

namespace {

// application/x-www-form-urlencoded, as query strings and form bodies carry it.
std::map<std::string, std::string> decode_form(std::string_view text)
{
    std::map<std::string, std::string> fields;
    while (!text.empty()) {
        auto end = text.find('&');
        auto pair = text.substr(0, end);
        if (!pair.empty()) {
            auto equals = pair.find('=');
            auto name = url::percent_decode(pair.substr(0, equals), url::PlusSign::MeansSpace);
            auto value = equals == std::string_view::npos ? std::string() : url::percent_decode(pair.substr(equals + 1), url::PlusSign::MeansSpace);
            // A repeated name keeps its last value, and a pair without '=' gets an empty value.
            // Empty pairs, as in "a=1&&b", are skipped. For example, "a=1+2&b" gives a = "1 2" and
            // b = "".
            fields[name] = value;
        }
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return fields;
}

// Which APIs a script answers: auth.cgi and query.cgi serve one API each, entry.cgi all.
bool script_serves(std::string const& script, std::string const& api)
{
    if (script == "entry.cgi")
        return true;
    if (script == "auth.cgi")
        return api == "SYNO.API.Auth";
    if (script == "query.cgi")
        return api == "SYNO.API.Info";
    // Any other script serves nothing, including the empty script of paths outside /webapi/ and
    // /webman/.
    return false;
}

bool matches(Fault const& fault, RecordedRequest const& request)
{
    // An empty fault field matches any value, so a fault whose api, method and script are all
    // empty matches every request.
    return (fault.api.empty() || fault.api == request.api())
        && (fault.method.empty() || fault.method == request.api_method())
        && (fault.script.empty() || fault.script == request.script);
}

// The listing that Fault::EndlessTree answers for `folder`.
Json endless_listing(std::string const& folder, bool resolves_links)
{
    // Stripping every trailing "/l" gives the real folder, so "/video/l/l" becomes "/video".
    std::string target = folder;
    while (target.ends_with("/l"))
        target.resize(target.size() - 2);
    auto entry = [](std::string name, std::string path, bool is_directory, std::string real_path) {
        return Json { { "additional", { { "real_path", std::move(real_path) }, { "size", is_directory ? 4096 : 1 }, { "time", { { "mtime", 1'765'800'000 } } } } },
            { "isdir", is_directory }, { "name", std::move(name) }, { "path", std::move(path) } };
    };
    // Every listing holds a folder "l" inside the folder asked for, so following it never ends.
    // With resolves_links, the real_path of "l" leads back to target: for folder "/video/l" that
    // is "/volume1/video". Without it, the real_path goes one level deeper: "/volume1/video/l/l".
    Json files = Json::array({
        entry("clip.mp4", folder + "/clip.mp4", false, "/volume1" + target + "/clip.mp4"),
        entry("l", folder + "/l", true, "/volume1" + (resolves_links ? target : folder + "/l")),
    });
    return ok({ { "files", std::move(files) }, { "offset", 0 }, { "total", 2 } });
}

// Counts accepted connections (the server hands each one to its task queue) and those
// still open (a connection's task ends when the server has closed it).
class CountingQueue final : public httplib::TaskQueue {
public:
    CountingQueue(std::size_t threads, std::atomic<std::size_t>& count, std::atomic<std::size_t>& open)
        : m_pool(threads)
        , m_count(count)
        , m_open(open)
    {
    }
    void enqueue(std::function<void()> task) override
    {
        // Both counters rise before the task is queued. Only the open count falls, once the task
        // returns, so m_count counts every connection ever accepted.
        ++m_count;
        ++m_open;
        m_pool.enqueue([this, task = std::move(task)] {
            task();
            --m_open;
        });
    }
    void shutdown() override { m_pool.shutdown(); }

private:
    httplib::ThreadPool m_pool;
    std::atomic<std::size_t>& m_count;
    std::atomic<std::size_t>& m_open;
};

struct Endpoint {
    std::string address;
    std::uint16_t port { 0 };
};

// Only IPv4 and IPv6 addresses give an endpoint, with the port converted from network byte order.
// Other families give nullopt, which shut_down_connections skips.
std::optional<Endpoint> endpoint_of(sockaddr_storage const& socket_address)
{
    char text[INET6_ADDRSTRLEN] {};
    if (socket_address.ss_family == AF_INET) {
        auto const* ip4 = reinterpret_cast<sockaddr_in const*>(&socket_address);
        inet_ntop(AF_INET, &ip4->sin_addr, text, sizeof text);
        return Endpoint { text, ntohs(ip4->sin_port) };
    }
    if (socket_address.ss_family == AF_INET6) {
        auto const* ip6 = reinterpret_cast<sockaddr_in6 const*>(&socket_address);
        inet_ntop(AF_INET6, &ip6->sin6_addr, text, sizeof text);
        return Endpoint { text, ntohs(ip6->sin6_port) };
    }
    return std::nullopt;
}

// Shuts down the connected sockets of this process whose local end is `address` on
// one of `ports` and, when `peer_port` is given, whose peer uses that port. The server
// owns these sockets and closes them itself once they read as ended.
//
// Used at stop (the server ends a kept-alive connection only when its idle time-out
// runs out, which would hold up stop() for that long) and to drop one connection
// without a reply. Client ends in the same process have ephemeral local ports, so
// they never match.
void shut_down_connections(std::string const& address, std::vector<std::uint16_t> const& ports, std::optional<int> peer_port = {})
{
    std::error_code error;
    // The error_code overload does not throw: if /proc/self/fd cannot be read, the loop simply
    // sees no entries. Non-numeric names are skipped.
    for (auto const& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        int descriptor = -1;
        auto name = entry.path().filename().string();
        if (std::from_chars(name.data(), name.data() + name.size(), descriptor).ec != std::errc())
            continue;
        sockaddr_storage local {};
        socklen_t length = sizeof local;
        if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &length) != 0)
            continue;
        sockaddr_storage peer {};
        length = sizeof peer;
        // Listening sockets have no peer, so getpeername fails and they are skipped. Only
        // connected sockets go on.
        if (getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
            continue;
        auto local_end = endpoint_of(local);
        auto peer_end = endpoint_of(peer);
        if (!local_end || !peer_end || local_end->address != address || std::ranges::find(ports, local_end->port) == ports.end())
            continue;
        if (peer_port && peer_end->port != *peer_port)
            continue;
        // shutdown is used rather than close, so the descriptor stays the server's to close. Its
        // thread sees the stream end and releases the connection itself.
        shutdown(descriptor, SHUT_RDWR);
    }
}

constexpr char const* json_type = "application/json; charset=\"UTF-8\"";

}

struct FakeNas::Impl {
    std::string address;
    SelfSigned identity; // empty when not serving HTTPS
    std::function<void(RecordedRequest const&)> on_request;
    std::mutex state_mutex;
    NasState state;
    Registry registry;

    mutable std::mutex record_mutex;
    std::vector<RecordedRequest> requests;
    std::uint64_t generation { 0 }; // advances when the record is cleared
    std::vector<Fault> faults;

    // The queues' worker threads update these counters while tests read them, hence the atomics.
    // Both servers count into the same pair.
    std::atomic<std::size_t> connections { 0 };
    std::atomic<std::size_t> open_connections { 0 };
    std::chrono::seconds idle_timeout { 30 };
    std::mutex stop_mutex;
    std::condition_variable stop_signal;
    bool stopping { false };

    std::unique_ptr<httplib::Server> http_server;
    std::unique_ptr<httplib::SSLServer> https_server;
    std::uint16_t http_port { 0 };
    std::uint16_t https_port { 0 };
    std::thread http_thread;
    std::thread https_thread;

    std::uint16_t start(httplib::Server& server, std::thread& thread, std::uint16_t port, Scheme scheme);
    void answer(httplib::Request const&, httplib::Response&, Scheme);
    void wait(std::chrono::milliseconds delay);
    void stop();
};

std::uint16_t FakeNas::Impl::start(httplib::Server& server, std::thread& thread, std::uint16_t port, Scheme scheme)
{
    // Each server gets its own queue of 16 worker threads.
    server.new_task_queue = [this] { return new CountingQueue(16, connections, open_connections); };
    // Clients keep their connection to a device open; so should the fake, so that
    // connection reuse can be measured.
    server.set_keep_alive_max_count(100000);
    // The same idle_timeout bounds how long an idle kept-alive connection stays open.
    server.set_keep_alive_timeout(idle_timeout.count());
    // The head and the body go out in separate writes; without this, delayed ACKs
    // add 40 ms to every reply.
    server.set_tcp_nodelay(true);
    // The library's default also sets SO_REUSEPORT, with which a second device on a
    // taken port would share it silently instead of failing.
    server.set_socket_options([](socket_t socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    auto handler = [this, scheme](httplib::Request const& request, httplib::Response& response) { answer(request, response, scheme); };
    server.Get(R"(.*)", handler);
    server.Post(R"(.*)", handler);
    // Port 0 asks the system for any free port and returns the one chosen. bind_to_port only
    // reports success, so it is mapped to the requested port or to -1. A failure throws before any
    // thread starts.
    int bound = port == 0 ? server.bind_to_any_port(address) : (server.bind_to_port(address, port) ? port : -1);
    if (bound <= 0)
        throw std::runtime_error("fake device: cannot listen on " + address + ":" + std::to_string(port));
    // The socket listens from here on; connections wait in its backlog until the
    // thread accepts them.
    thread = tarvelo::testing::serve_on_a_thread(server);
    return static_cast<std::uint16_t>(bound);
}

void FakeNas::Impl::wait(std::chrono::milliseconds delay)
{
    std::unique_lock lock(stop_mutex);
    // The predicate returns at once if stop() already ran, and it ignores spurious wakeups. So a
    // Delay fault never holds stop() for the rest of its delay.
    stop_signal.wait_for(lock, delay, [this] { return stopping; });
}

void FakeNas::Impl::stop()
{
    {
        std::lock_guard lock(stop_mutex);
        // The flag is set under the lock before notifying, so a waiter that is between checking
        // the predicate and sleeping cannot miss it.
        stopping = true;
    }
    stop_signal.notify_all();
    if (http_server)
        http_server->stop();
    if (https_server)
        https_server->stop();
    // A server that was never started keeps port 0, so only ports that were actually bound are
    // searched.
    std::vector<std::uint16_t> ports;
    for (auto port : { http_port, https_port }) {
        if (port)
            ports.push_back(port);
    }
    shut_down_connections(address, ports);
    // The servers were stopped first so no new connection is accepted, and the sockets were shut
    // down next. Only then can the joins finish without waiting out idle_timeout.
    if (http_thread.joinable())
        http_thread.join();
    if (https_thread.joinable())
        https_thread.join();
}

void FakeNas::Impl::answer(httplib::Request const& request, httplib::Response& response, Scheme scheme)
{
    RecordedRequest record;
    record.method = request.method;
    auto question = request.target.find('?');
    // With no '?', find gives npos and substr keeps the whole target.
    record.path = request.target.substr(0, question);
    // The script is the file name under /webapi/ or /webman/, so that faults can aim at
    // "info.cgi" as well as at "entry.cgi".
    if (record.path.starts_with("/webapi/") || record.path.starts_with("/webman/"))
        record.script = record.path.substr(8);
    if (question != std::string::npos)
        record.query = decode_form(std::string_view(request.target).substr(question + 1));
    for (auto const& [name, value] : request.headers)
        record.headers[lower(name)] = value;
    // Only form-encoded POST bodies become parameters. Any other body, such as multipart, is not
    // decoded here.
    if (request.method == "POST" && record.header("content-type").starts_with("application/x-www-form-urlencoded"))
        record.form = decode_form(request.body);
    record.scheme = scheme;

    std::size_t index = 0;
    std::uint64_t generation_then = 0;
    std::optional<Fault> fault;
    {
        std::lock_guard lock(record_mutex);
        // The request is recorded before any fault or handler runs, so dropped, closed and delayed
        // requests all appear in the record.
        requests.push_back(record);
        index = requests.size() - 1;
        generation_then = generation;
        for (auto& candidate : faults) {
            // The first matching fault with times not zero wins. A positive count is used up one
            // match at a time: repeat(2) answers two requests and is then skipped. A negative
            // count never runs out.
            if (candidate.times != 0 && matches(candidate, record)) {
                if (candidate.times > 0)
                    --candidate.times;
                // The fault is copied while the lock is held, so its fields stay usable after the
                // list changes.
                fault = candidate;
                break;
            }
        }
    }
    // on_request runs on the server's worker thread, outside both mutexes.
    if (on_request)
        on_request(record);

    if (fault) {
        switch (fault->kind) {
        case Fault::Kind::Delay:
            // A delay only postpones the request, which is then handled normally. stop() cuts the
            // wait short.
            wait(fault->delay);
            break;
        case Fault::Kind::Drop:
            // The head goes out with a length, then the connection closes: the client
            // sees a reply cut short.
            response.set_content_provider(
                64, json_type, [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return;
        case Fault::Kind::Close:
            // The connection is picked by this server's local port and the client's port, so only
            // this one request's socket is shut down.
            shut_down_connections(address, { static_cast<std::uint16_t>(request.local_port) }, request.remote_port);
            response.status = 500; // never reaches the client
            return;
        case Fault::Kind::NotJson:
            response.status = 200;
            response.set_content(fault->body.value_or("<html><head><title>Error</title></head><body>Service unavailable</body></html>"), "text/html");
            return;
        case Fault::Kind::ErrorCode:
            response.status = 200;
            response.set_content(fail(fault->error_code).dump(), json_type);
            return;
        case Fault::Kind::EndlessTree:
            response.status = 200;
            response.set_content(endless_listing(record.param("folder_path"), fault->resolves_links).dump(), json_type);
            return;
        case Fault::Kind::Status:
            // A Status fault without a body falls through to normal handling and only replaces the
            // status code below.
            if (fault->body) {
                response.status = fault->status;
                response.set_content(*fault->body, json_type);
                return;
            }
            break;
        }
    }

    // Form values override query values of the same name, as RecordedRequest::param also prefers
    // the form.
    auto params = record.query;
    for (auto const& [name, value] : record.form)
        params[name] = value;
    auto api = record.api();
    Json reply;
    bool unhandled = false;
    std::optional<RawReply> raw_reply;
    // The webman info page is answered from state under the same lock as the handlers, regardless
    // of script_serves.
    if (record.path == webman_info_path && record.method == "GET") {
        std::lock_guard lock(state_mutex);
        reply = webman_info(state);
    } else if (!record.path.starts_with("/webapi/") || !script_serves(record.script, api)) {
        unhandled = true;
        reply = fail(dsm_error::no_such_api);
    } else {
        std::lock_guard lock(state_mutex);
        auto synotoken = record.header("x-syno-token");
        // The token comes from the X-SYNO-TOKEN header and, failing that, from the SynoToken
        // parameter.
        if (synotoken.empty())
            synotoken = record.param("SynoToken");
        // The handler runs while state_mutex is held, so it reads and changes state without
        // further locking. Compound inner calls run under this same lock.
        Call call { api, record.api_method(), record.param("version"), params, scheme, record.param("_sid"), synotoken, std::nullopt, state };
        call.host = record.header("host");
        reply = registry.dispatch(call);
        unhandled = call.unhandled;
        raw_reply = std::move(call.raw_reply);
    }
    if (unhandled) {
        std::cerr << "[fake-nas] unhandled request: " << record.method << " " << record.path << " api=" << api
                  << " method=" << record.api_method() << std::endl;
        std::lock_guard lock(record_mutex);
        // If clear_requests ran since the request was recorded, the generation differs and index
        // would point into the new record, so nothing is marked.
        if (generation == generation_then && index < requests.size())
            requests[index].unhandled = true;
    }
    response.status = unhandled ? 500 : 200;
    if (fault && fault->kind == Fault::Kind::Status)
        response.status = fault->status;
    if (raw_reply && !unhandled) {
        for (auto const& [name, value] : raw_reply->headers)
            response.set_header(name, value);
        // A zero-length raw reply is sent as empty content, and byte ranges are not considered.
        if (raw_reply->length == 0) {
            response.set_content("", raw_reply->content_type);
            return;
        }
        // Byte ranges as a device's web server answers them: 206 with Content-Range
        // (the server picks the status when it is left unset), 416 past the end.
        response.set_header("Accept-Ranges", "bytes");
        if (!request.ranges.empty() && response.status == 200) {
            auto first = request.ranges.front().first;
            if (request.ranges.size() == 1 && first >= 0 && static_cast<std::uint64_t>(first) >= raw_reply->length) {
                response.status = 416;
                response.set_header("Content-Range", "bytes */" + std::to_string(raw_reply->length));
                response.set_content("", raw_reply->content_type);
                return;
            }
            response.status = -1;
        }
        response.set_content_provider(raw_reply->length, raw_reply->content_type,
            [read = std::move(raw_reply->read)](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // Each call reads at most 64 KiB. An empty chunk or a failed write returns false,
                // which ends the response.
                auto chunk = read(offset, std::min<std::size_t>(length, 64 * 1024));
                return !chunk.empty() && sink.write(chunk.data(), chunk.size());
            });
        return;
    }
    // Handler errors and unhandled requests also go out as DSM JSON; only the status tells them
    // apart.
    response.set_content(reply.dump(), json_type);
}

FakeNas::FakeNas()
    : FakeNas(Options {})
{
}

FakeNas::FakeNas(Options options)
    : m_impl(std::make_unique<Impl>())
{
    // The options are stored and the handlers registered before any server starts, because the
    // server threads read them from the first request on.
    m_impl->address = options.address;
    m_impl->on_request = std::move(options.on_request);
    m_impl->state = std::move(options.state);
    m_impl->idle_timeout = options.idle_timeout;
    register_all(m_impl->registry);
    try {
        if (options.serve_http) {
            m_impl->http_server = std::make_unique<httplib::Server>();
            m_impl->http_port = m_impl->start(*m_impl->http_server, m_impl->http_thread, options.http_port, Scheme::Http);
        }
        if (options.serve_https) {
            // The certificate is made for the listening address, so a client reaching the device
            // by that address sees a matching name.
            m_impl->identity = make_self_signed(options.address);
            auto const& identity = m_impl->identity;
            m_impl->https_server = std::make_unique<httplib::SSLServer>(identity.certificate.get(), identity.key.get());
            if (!m_impl->https_server->is_valid())
                throw std::runtime_error("fake device: TLS setup failed");
            m_impl->https_port = m_impl->start(*m_impl->https_server, m_impl->https_thread, options.https_port, Scheme::Https);
        }
    } catch (...) {
        // If the HTTPS setup fails after HTTP started, stop() ends and joins the running thread.
        // The destructor does not run for a half-built object, and a still-joinable std::thread
        // would call std::terminate when destroyed.
        m_impl->stop();
        throw;
    }
}

FakeNas::~FakeNas()
{
    m_impl->stop();
}

std::string const& FakeNas::address() const { return m_impl->address; }
std::uint16_t FakeNas::https_port() const { return m_impl->https_port; }
// Without HTTPS the identity is empty, so both the fingerprint and the PEM are empty strings.
std::string FakeNas::certificate_sha256() const { return certificate_fingerprint(m_impl->identity); }
std::string FakeNas::certificate_pem() const { return certificate_text(m_impl->identity); }
std::uint16_t FakeNas::http_port() const { return m_impl->http_port; }

std::string FakeNas::https_url() const
{
    return "https://" + m_impl->address + ":" + std::to_string(m_impl->https_port);
}

std::string FakeNas::http_url() const
{
    return "http://" + m_impl->address + ":" + std::to_string(m_impl->http_port);
}

std::unique_lock<std::mutex> FakeNas::lock_state()
{
    // answer takes this same mutex around every handler, so while a test holds the lock, requests
    // are still recorded but none reaches a handler.
    return std::unique_lock(m_impl->state_mutex);
}

NasState& FakeNas::state_unlocked()
{
    // The reference is returned without locking. While requests may arrive, hold lock_state()'s
    // lock around any use of it.
    return m_impl->state;
}

std::vector<RecordedRequest> FakeNas::requests() const
{
    std::lock_guard lock(m_impl->record_mutex);
    // A copy is returned while the lock is held, so callers can read it as requests keep arriving.
    return m_impl->requests;
}

std::vector<RecordedRequest> FakeNas::requests_for(std::string const& api) const
{
    std::vector<RecordedRequest> found;
    // requests_for filters one snapshot, so requests that arrive during the loop are not seen.
    for (auto& request : requests()) {
        if (request.api() == api)
            found.push_back(std::move(request));
    }
    return found;
}

std::vector<RecordedRequest> FakeNas::unhandled_requests() const
{
    std::vector<RecordedRequest> found;
    for (auto& request : requests()) {
        if (request.unhandled)
            found.push_back(std::move(request));
    }
    return found;
}

void FakeNas::clear_requests()
{
    std::lock_guard lock(m_impl->record_mutex);
    m_impl->requests.clear();
    // Bumping the generation stops a request still in flight from marking an entry of the new
    // record as unhandled.
    ++m_impl->generation;
}

void FakeNas::script(Fault fault)
{
    std::lock_guard lock(m_impl->record_mutex);
    // Faults are checked in the order they were added, so an earlier match wins over a later one.
    m_impl->faults.push_back(std::move(fault));
}

void FakeNas::clear_faults()
{
    std::lock_guard lock(m_impl->record_mutex);
    // This uses record_mutex because answer scans and decrements the faults under it.
    m_impl->faults.clear();
}

void FakeNas::handle(std::string api, std::string method, Handler handler, Access access)
{
    // dispatch reads the registry under state_mutex, so adding a handler under the same lock keeps
    // that read from overlapping the change.
    std::lock_guard lock(m_impl->state_mutex);
    m_impl->registry.add(std::move(api), std::move(method), access, std::move(handler));
}

std::size_t FakeNas::connection_count() const
{
    // connection_count counts every connection ever accepted. open_connection_count counts only
    // those whose task has not yet returned.
    return m_impl->connections.load();
}

std::size_t FakeNas::open_connection_count() const
{
    return m_impl->open_connections.load();
}

std::string RecordedRequest::param(std::string const& name) const
{
    // A form value takes precedence over a query value of the same name.
    if (auto found = form.find(name); found != form.end())
        return found->second;
    if (auto found = query.find(name); found != query.end())
        return found->second;
    return {};
}

bool RecordedRequest::has_param(std::string const& name) const
{
    // has_param tells a parameter sent with an empty value apart from one that was never sent,
    // which param() cannot.
    return form.contains(name) || query.contains(name);
}

std::string RecordedRequest::header(std::string const& lower_case_name) const
{
    auto found = headers.find(lower_case_name);
    return found == headers.end() ? std::string() : found->second;
}

std::string Call::param(std::string const& name, std::string const& fallback) const
{
    auto found = params.find(name);
    return found == params.end() ? fallback : found->second;
}

namespace {

Fault fault_of(Fault::Kind kind, std::string api)
{
    // Every other field keeps its default, and an empty api matches any API.
    Fault fault;
    fault.kind = kind;
    fault.api = std::move(api);
    return fault;
}

}

Fault Fault::delayed(std::string api, std::chrono::milliseconds delay)
{
    auto fault = fault_of(Kind::Delay, std::move(api));
    fault.delay = delay;
    return fault;
}

Fault Fault::drop(std::string api)
{
    return fault_of(Kind::Drop, std::move(api));
}

Fault Fault::close(std::string api)
{
    return fault_of(Kind::Close, std::move(api));
}

Fault Fault::not_json(std::string api)
{
    return fault_of(Kind::NotJson, std::move(api));
}

Fault Fault::http_status(std::string api, int status, std::optional<std::string> body)
{
    auto fault = fault_of(Kind::Status, std::move(api));
    fault.status = status;
    fault.body = std::move(body);
    return fault;
}

Fault Fault::endless_tree(bool resolves_links)
{
    // The endless tree always targets SYNO.FileStation.List's list method and ignores other APIs.
    auto fault = fault_of(Kind::EndlessTree, "SYNO.FileStation.List");
    fault.method = "list";
    fault.resolves_links = resolves_links;
    return fault;
}

Fault Fault::error(std::string api, int code)
{
    auto fault = fault_of(Kind::ErrorCode, std::move(api));
    fault.error_code = code;
    return fault;
}

Fault& Fault::with_method(std::string value) &
{
    method = std::move(value);
    return *this;
}

// The rvalue overloads let a chain start on a temporary, as in
// Fault::drop(api).with_method("x").repeat(2), and then be passed to script().
Fault&& Fault::with_method(std::string value) &&
{
    method = std::move(value);
    return std::move(*this);
}

Fault&& Fault::on_script(std::string value) &&
{
    script = std::move(value);
    return std::move(*this);
}

Fault&& Fault::repeat(int count) &&
{
    // The count is read by answer: a positive count is used up one match at a time, zero disables
    // the fault, and a negative count never runs out.
    times = count;
    return std::move(*this);
}

}
