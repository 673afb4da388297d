// The loopback media proxy: the token and Host checks, the statuses and headers of
// "/thumb" and "/stream", byte ranges, and the relay of a body as it arrives.

#include "fake_nas/fake_nas.h"
#include "media/media_proxy.h"
#include "media/requests.h"
#include "platform/allocator.h"
#include "platform/http_client.h"
#include "store/encrypted_store.h"
#include "support/endless_server.h"
#include "support/loopback_server.h"
#include "support/patience.h"
#include "support/serving_thread.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARVELO_SANITIZER_ALLOCATOR 1
// The sanitizers' allocator (GCC ships no header declaring it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace tarvelo::media {
namespace {

constexpr char const* token = "0123456789abcdef0123456789abcdef";
constexpr char const* origin = "app://localhost";

// The proxy and a page's client of it. Neither bounds the time of a request unless a
// test asks for it (the thumbnail time-out is the test's to set): a bound that the
// work of a request may reach on a busy machine would fail the test for the machine's
// speed.
struct Proxy {
    explicit Proxy(http::ServerLimits limits = {}, std::chrono::milliseconds thumbnail_time = std::chrono::hours(1))
        : proxy(target, ProxyOptions { token, origin, limits, thumbnail_time })
    {
    }

    ProxyTarget target = std::make_shared<Guarded<std::optional<ProxySession>>>();
    MediaProxy proxy;
    std::uint16_t port = proxy.start().value_or(0);
    http::Client client { http::ClientOptions { .connect_timeout = std::chrono::seconds(5), .tls = http::TlsCheck::Verify } };

    std::string url(std::string const& route_and_query, bool with_token = true) const
    {
        auto text = "http://127.0.0.1:" + std::to_string(port) + route_and_query;
        if (with_token)
            text += std::string(text.find('?') == std::string::npos ? "?" : "&") + "token=" + token;
        return text;
    }
    http::Response get(std::string const& route_and_query, http::Headers headers = {}, bool with_token = true) const
    {
        auto response = client.send({ "GET", url(route_and_query, with_token), std::move(headers), {} });
        EXPECT_TRUE(response) << (response ? "" : response.error());
        return response.value_or(http::Response {});
    }
    void aim_at(std::string host, std::uint16_t device_port, bool https, std::string sid)
    {
        *target->lock() = ProxySession { std::move(host), device_port, https, std::move(sid) };
    }
};

struct SignedInProxy : Proxy {
    fake::FakeNas nas;
    std::string sid;
    std::string media = std::string(300'000, '\0');

    explicit SignedInProxy(http::ServerLimits limits = {})
        : Proxy(limits)
    {
        for (std::size_t i = 0; i < media.size(); ++i)
            media[i] = static_cast<char>(i * 7 + i / 251);
        nas.with_state([&](fake::NasState& state) {
            state.file_station.files.add_file("/video/clip.mp4", 0, media);
            state.media.thumbnails["/video/clip.mp4"] = { "JPEGBYTES", "image/jpeg" };
            state.auth.sessions["SID42"] = fake::Session { "admin", "Core", std::nullopt, false };
        });
        sid = "SID42";
        aim_at("127.0.0.1", nas.https_port(), true, sid);
    }
};

TEST(MediaProxy, RefusesRequestsWithoutTheTokenOrAForeignHost)
{
    SignedInProxy proxy;
    struct Case {
        char const* label;
        std::string route;
        http::Headers headers;
        bool with_token;
    };
    Case const cases[] = {
        { "no token", "/stream?path=%2Fvideo%2Fclip.mp4", {}, false },
        { "wrong token", "/stream?path=%2Fvideo%2Fclip.mp4&token=0123456789abcdef0123456789abcdee", {}, false },
        { "token as a prefix", "/thumb?path=x&token=0123456789abcdef", {}, false },
        { "foreign host", "/stream?path=%2Fvideo%2Fclip.mp4", { { "Host", "media.example:" + std::to_string(proxy.port) } }, true },
        { "own address, other port", "/thumb?path=x", { { "Host", "127.0.0.1:1" } }, true },
    };
    for (auto const& c : cases) {
        auto response = proxy.get(c.route, c.headers, c.with_token);
        EXPECT_EQ(response.status, 403) << c.label;
        EXPECT_EQ(response.body, "Forbidden") << c.label;
        EXPECT_TRUE(response.header("Access-Control-Allow-Origin").empty()) << c.label;
    }
    EXPECT_TRUE(proxy.nas.requests().empty());

    auto by_name = proxy.get("/thumb?path=%2Fvideo%2Fclip.mp4", { { "Host", "localhost:" + std::to_string(proxy.port) } });
    EXPECT_EQ(by_name.status, 200);
}

TEST(MediaProxy, AnswersNotConnectedBeforeAnySignIn)
{
    Proxy proxy;
    for (auto route : { "/stream?path=%2Fa.mp4", "/thumb?path=%2Fa.jpg" }) {
        auto response = proxy.get(route);
        EXPECT_EQ(response.status, 503) << route;
        EXPECT_EQ(response.body, "Not connected") << route;
        EXPECT_TRUE(response.header("Access-Control-Allow-Origin").empty());
    }
    EXPECT_EQ(proxy.get("/other").status, 404);
}

TEST(MediaProxy, StreamRelaysTheWholeFileWithItsHeaders)
{
    SignedInProxy proxy;
    auto response = proxy.get("/stream?path=%2Fvideo%2Fclip.mp4");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, proxy.media);
    EXPECT_EQ(response.header("Content-Type"), "video/mp4");
    EXPECT_EQ(response.header("Content-Length"), std::to_string(proxy.media.size()));
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), origin);
    EXPECT_EQ(response.header("Vary"), "Origin");
    EXPECT_EQ(response.header("Accept-Ranges"), "bytes");

    auto sent = proxy.nas.requests_for("SYNO.FileStation.Download");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].param("path"), "/video/clip.mp4");
    EXPECT_EQ(sent[0].param("_sid"), proxy.sid);
    EXPECT_TRUE(sent[0].header("x-syno-token").empty());
    EXPECT_TRUE(sent[0].header("range").empty());
}

TEST(MediaProxy, StreamRelaysByteRanges)
{
    SignedInProxy proxy;
    auto size = proxy.media.size();
    struct Case {
        std::string range;
        int status;
        std::string content_range;
        std::string body;
    };
    Case const cases[] = {
        { "bytes=100-199", 206, "bytes 100-199/" + std::to_string(size), proxy.media.substr(100, 100) },
        { "bytes=150000-", 206, "bytes 150000-" + std::to_string(size - 1) + "/" + std::to_string(size), proxy.media.substr(150000) },
        { "bytes=-10", 206, "bytes " + std::to_string(size - 10) + "-" + std::to_string(size - 1) + "/" + std::to_string(size), proxy.media.substr(size - 10) },
        { "bytes=" + std::to_string(size + 10) + "-", 416, "", "" },
    };
    for (auto const& c : cases) {
        auto response = proxy.get("/stream?path=%2Fvideo%2Fclip.mp4", { { "Range", c.range } });
        EXPECT_EQ(response.status, c.status) << c.range;
        if (!c.content_range.empty()) {
            EXPECT_EQ(response.header("Content-Range"), c.content_range) << c.range;
        }
        EXPECT_EQ(response.body, c.body) << c.range;
        if (c.status == 206) {
            EXPECT_EQ(response.header("Accept-Ranges"), "bytes");
            EXPECT_EQ(response.header("Content-Length"), std::to_string(c.body.size()));
        }
    }
    auto sent = proxy.nas.requests_for("SYNO.FileStation.Download");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].header("range"), "bytes=100-199");
}

TEST(MediaProxy, StreamPassesTheDeviceErrorDocumentAsIs)
{
    SignedInProxy proxy;
    proxy.nas.script(fake::Fault::http_status("SYNO.FileStation.Download", 404, R"({"error":{"code":408},"success":false})"));
    auto response = proxy.get("/stream?path=%2Fvideo%2Fmissing.mp4");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, R"({"error":{"code":408},"success":false})");
    EXPECT_EQ(response.header("Accept-Ranges"), "none");

    // "+" in the query is a blank, as in any form-encoded query.
    proxy.get("/stream?path=/video/x+y.mp4");
    EXPECT_EQ(proxy.nas.requests_for("SYNO.FileStation.Download").back().param("path"), "/video/x y.mp4");
}

TEST(MediaProxy, ThumbnailRepliesAndFailures)
{
    SignedInProxy proxy;
    auto response = proxy.get("/thumb?path=%2Fvideo%2Fclip.mp4");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "JPEGBYTES");
    EXPECT_EQ(response.header("Content-Type"), "image/jpeg");
    EXPECT_EQ(response.header("Cache-Control"), "max-age=3600");
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), origin);
    EXPECT_EQ(proxy.nas.requests_for("SYNO.FileStation.Thumb").back().param("size"), "medium");

    proxy.get("/thumb?path=%2Fvideo%2Fa%20b%26c.jpg&size=small");
    auto sent = proxy.nas.requests_for("SYNO.FileStation.Thumb").back();
    EXPECT_EQ(sent.param("path"), "/video/a b&c.jpg");
    EXPECT_EQ(sent.param("size"), "small");

    proxy.nas.script(fake::Fault::http_status("SYNO.FileStation.Thumb", 404, "{}"));
    auto missing = proxy.get("/thumb?path=%2Fvideo%2Fclip.mp4");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "No thumbnail");

    // A body cut short is no picture, and nothing the page may keep.
    proxy.nas.script(fake::Fault::drop("SYNO.FileStation.Thumb"));
    auto cut = proxy.get("/thumb?path=%2Fvideo%2Fclip.mp4");
    EXPECT_EQ(cut.status, 404);
    EXPECT_EQ(cut.body, "No thumbnail");
    EXPECT_EQ(cut.header("Cache-Control"), "");
}

// A device that sends a thumbnail's head and the first bytes of its body, then
// nothing more until the proxy goes away.
class StallingDevice {
public:
    std::uint16_t port() const { return m_server.port(); }

private:
    testing::LoopbackServer m_server { testing::LoopbackServer::Connections::AllAtOnce, [](int connection) {
                                          (void)testing::read_request_head(connection);
                                          std::string const start = "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: 1000\r\n\r\nJPEG";
                                          ::send(connection, start.data(), start.size(), MSG_NOSIGNAL);
                                          char byte;
                                          while (::recv(connection, &byte, 1, 0) > 0) { }
                                      } };
};

TEST(MediaProxy, AThumbnailThatStallsIsNoThumbnailAtTheRouteTimeOut)
{
    Proxy proxy({}, std::chrono::milliseconds(200)); // the device never sends the rest
    StallingDevice device;
    proxy.aim_at("127.0.0.1", device.port(), false, "S");
    auto stalled = proxy.get("/thumb?path=%2Fa.jpg");
    EXPECT_EQ(stalled.status, 404);
    EXPECT_EQ(stalled.body, "No thumbnail");
    EXPECT_EQ(stalled.header("Cache-Control"), "");
}

// A device reply that the proxy drops before its body has ended must not stay open at
// the device, nor wait half read for the next request on the proxy's client: its
// device connection is closed, and the next thumbnail and stream get their own
// replies. The film is far larger than any socket buffer, so no device reply can have
// ended on its own.
TEST(MediaProxy, AReplyDroppedUnsentClosesItsDeviceConnection)
{
    constexpr std::uint64_t film_size = std::uint64_t(64) << 20;
    auto const film = std::string("/stream?path=%2Fvideo%2Ffilm.mkv");
    struct Case {
        char const* label;
        std::function<void(SignedInProxy&)> drop;
    };
    Case const cases[] = {
        { "HEAD", [&](SignedInProxy& proxy) {
             auto head = proxy.client.send({ "HEAD", proxy.url(film), {}, {} });
             ASSERT_TRUE(head) << head.error();
             EXPECT_EQ(head->status, 200);
             EXPECT_EQ(head->header("Content-Length"), std::to_string(film_size));
         } },
        { "a 416 whose device reply has a body", [&](SignedInProxy& proxy) {
             // (A range the body can serve: the fake's server empties the body of a
             // reply to a range past its end.)
             proxy.nas.script(fake::Fault::http_status("SYNO.FileStation.Download", 416, std::string(std::size_t(2) << 20, ' ')));
             auto response = proxy.get(film, { { "Range", "bytes=0-" } });
             EXPECT_EQ(response.status, 416);
             EXPECT_TRUE(response.body.empty());
         } },
        { "the page leaving after the head", [&](SignedInProxy& proxy) {
             long status = 0;
             auto left = proxy.client.stream({ "GET", proxy.url(film), {}, {} }, [&](long code, http::Headers const&) { status = code; }, [](std::string_view) { return false; });
             EXPECT_TRUE(left) << left.error();
             EXPECT_EQ(status, 200);
         } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        SignedInProxy proxy;
        proxy.nas.with_state([&](fake::NasState& state) { state.file_station.files.add_file("/video/film.mkv", film_size); });
        c.drop(proxy);
        EXPECT_EQ(proxy.nas.requests_for("SYNO.FileStation.Download").size(), 1u);
        EXPECT_TRUE(eventually([&] { return proxy.nas.open_connection_count() == 0; })) << "the device connection stayed open";

        auto thumbnail = proxy.get("/thumb?path=%2Fvideo%2Fclip.mp4");
        EXPECT_EQ(thumbnail.status, 200);
        EXPECT_EQ(thumbnail.body, "JPEGBYTES");
        auto range = proxy.get("/stream?path=%2Fvideo%2Fclip.mp4", { { "Range", "bytes=100-199" } });
        EXPECT_EQ(range.status, 206);
        EXPECT_EQ(range.body, proxy.media.substr(100, 100));
    }
}

TEST(MediaProxy, UnreachableDeviceGivesBadGatewayWithoutTheSessionId)
{
    Proxy proxy;
    proxy.aim_at("127.0.0.1", 1, true, "SECRETSID"); // nothing listens on port 1 of a test namespace
    auto stream = proxy.get("/stream?path=%2Fa.mp4");
    EXPECT_EQ(stream.status, 502);
    EXPECT_TRUE(stream.body.starts_with("Proxy error: ")) << stream.body;
    EXPECT_EQ(stream.body.find("SECRETSID"), std::string::npos) << stream.body;
    EXPECT_EQ(proxy.get("/thumb?path=%2Fa.jpg").status, 404);
}

// A device that answers every download in pieces of unstated length, forever, and
// notes when its reader goes away.
struct EndlessDevice {
    httplib::Server server;
    std::thread thread;
    std::atomic<bool> reader_gone { false };
    std::atomic<int> requests { 0 };
    std::atomic<int> pieces { 0 };
    int port { 0 };

    EndlessDevice()
    {
        server.Get("/webapi/entry.cgi", [this](httplib::Request const&, httplib::Response& response) {
            ++requests;
            response.set_chunked_content_provider("audio/mpeg", [this](std::size_t, httplib::DataSink& sink) {
                std::string piece(64 * 1024, 'x');
                ++pieces;
                if (!sink.write(piece.data(), piece.size())) {
                    reader_gone = true;
                    return false;
                }
                return true; }, [this](bool) { reader_gone = true; });
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = testing::serve_on_a_thread(server);
    }
    ~EndlessDevice()
    {
        server.stop();
        thread.join();
    }
};

TEST(MediaProxy, StreamOfUnstatedLengthIsRelayedAsItArrivesAndEndsWithItsReader)
{
    Proxy proxy;
    EndlessDevice device;
    proxy.aim_at("127.0.0.1", static_cast<std::uint16_t>(device.port), false, "S");
    std::size_t received = 0;
    std::string content_length = "unset";
    auto outcome = proxy.client.stream({ "GET", proxy.url("/stream?path=%2Fendless.mp3"), {}, {} }, [&](long status, http::Headers const& headers) {
            EXPECT_EQ(status, 200);
            content_length = http::Response { status, headers, {} }.header("Content-Length"); }, [&](std::string_view piece) {
        received += piece.size();
        return received < 8 * 1024 * 1024; // the page closes after 8 MiB
    });
    EXPECT_GE(received, 8u * 1024 * 1024);
    EXPECT_TRUE(content_length.empty());
    EXPECT_TRUE(eventually([&] { return device.reader_gone.load(); })) << "the device request goes on after the page left";
}

// A client connection of its own, for heads no HTTP library would send.
class RawConnection {
public:
    explicit RawConnection(std::uint16_t port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RawConnection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawConnection(RawConnection const&) = delete;
    RawConnection& operator=(RawConnection const&) = delete;

    bool connected() const { return m_fd >= 0; }

    // Bytes that went out before the peer refused more.
    std::size_t send(std::string_view bytes)
    {
        std::size_t total = 0;
        while (m_fd >= 0 && total < bytes.size()) {
            auto sent = ::send(m_fd, bytes.data() + total, bytes.size() - total, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                break;
            total += static_cast<std::size_t>(sent);
        }
        return total;
    }

    // Everything until the peer closes (or `patience` runs out).
    std::string read_to_end()
    {
        std::string text;
        auto const until = std::chrono::steady_clock::now() + patience;
        while (m_fd >= 0 && std::chrono::steady_clock::now() < until) {
            pollfd wait { m_fd, POLLIN, 0 };
            if (::poll(&wait, 1, 100) <= 0)
                continue;
            char piece[4096];
            auto got = ::recv(m_fd, piece, sizeof piece, 0);
            if (got <= 0)
                break;
            text.append(piece, static_cast<std::size_t>(got));
        }
        return text;
    }

    // Whether the peer has closed this connection, judged at once.
    bool closed_by_peer()
    {
        pollfd wait { m_fd, POLLIN, 0 };
        if (::poll(&wait, 1, 0) <= 0)
            return false;
        char byte;
        return ::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
    }

private:
    int m_fd { -1 };
};

// Bytes the program has allocated and not freed.
std::size_t heap_in_use()
{
#ifdef TARVELO_SANITIZER_ALLOCATOR
    return __sanitizer_get_current_allocated_bytes();
#else
    auto const info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

std::size_t process_status_figure(std::string const& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(key + ":"))
            return std::strtoull(line.c_str() + key.size() + 1, nullptr, 10);
    }
    return 0;
}

// The highest heap in use seen while `work` runs, sampled by a thread of its own.
std::size_t peak_heap_during(std::function<void()> const& work)
{
    std::atomic<bool> done { false };
    std::atomic<std::size_t> peak { heap_in_use() };
    std::thread sampler([&] {
        while (!done) {
            auto now = heap_in_use();
            if (now > peak)
                peak = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    work();
    done = true;
    sampler.join();
    return peak;
}

// The threads of this process that serve a connection of an HTTP server.
std::size_t connection_thread_count()
{
    std::size_t count = 0;
    for (auto const& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == std::string(http::connection_thread_name).substr(0, 15))
            ++count;
    }
    return count;
}

// The connections that a server on `port` of this process holds open: its descriptors
// of accepted sockets, whether or not a thread serves them yet (a connection thread
// that has not started yet carries no name of its own, and one that was shut down
// keeps its descriptor until it has run).
std::size_t accepted_connection_count(std::uint16_t port)
{
    std::set<std::string> accepted; // "socket:[inode]"
    std::ifstream table("/proc/self/net/tcp");
    std::string line;
    std::getline(table, line); // the column names
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        auto const colon = local.find(':');
        bool const listening = state == "0A";
        if (!listening && colon != std::string::npos && std::stoul(local.substr(colon + 1), nullptr, 16) == port)
            accepted.insert("socket:[" + inode + "]");
    }
    std::size_t count = 0;
    for (auto const& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        auto const target = std::filesystem::read_symlink(entry.path(), error);
        if (!error && accepted.contains(target.string()))
            ++count;
    }
    return count;
}

std::size_t open_descriptor_count()
{
    std::size_t count = 0;
    for (auto const& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

constexpr std::size_t mib = std::size_t(1) << 20;

// A head that never ends is read only up to the head's bound, whether its lines are
// long or many, and whatever route it names: the peer's writes are refused long
// before all of them have gone out, and the heap never holds them.
TEST(MediaProxy, AnEndlessHeadIsCutAtItsBound)
{
    SignedInProxy proxy;
    struct Case {
        char const* label;
        std::string line;
    };
    Case const cases[] = {
        { "8 KB lines", "X-Filler: " + std::string(8 * 1024 - 12, 'a') + "\r\n" },
        { "short lines", "X: y\r\n" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        constexpr std::size_t offered = 64 * mib;
        std::string lines;
        while (lines.size() < mib)
            lines += c.line;
        RawConnection connection(proxy.port);
        ASSERT_TRUE(connection.connected());
        auto const before = heap_in_use();
        std::size_t sent = connection.send("GET /stream?path=%2Fvideo%2Fclip.mp4 HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        std::size_t most = before;
        while (sent < offered) {
            auto went = connection.send(lines);
            sent += went;
            most = std::max(most, heap_in_use());
            if (went < lines.size())
                break;
        }
        EXPECT_LT(sent, 16 * mib) << "the proxy went on reading the head";
        EXPECT_LT(most, before + 4 * mib) << "the head's lines were kept";
    }
    EXPECT_TRUE(proxy.nas.requests().empty());
    EXPECT_EQ(proxy.get("/thumb?path=%2Fvideo%2Fclip.mp4").status, 200);
}

// A head has a deadline as a whole: a client that sends a byte now and then, each in
// good time for the next read, is closed once the deadline has passed.
TEST(MediaProxy, AHeadThatTricklesIsClosedAtItsDeadline)
{
    http::ServerLimits limits;
    limits.head_time = std::chrono::milliseconds(300);
    SignedInProxy proxy(limits);
    RawConnection connection(proxy.port);
    ASSERT_TRUE(connection.connected());
    connection.send(std::string("GET /thumb?path=x&token=") + token + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(proxy.port) + "\r\n");
    // One byte every 20 ms, until the proxy closes or the test's patience runs out:
    // however slowly the machine runs, the head's deadline comes first.
    bool closed = false;
    auto const until = std::chrono::steady_clock::now() + patience;
    for (int i = 0; !closed && std::chrono::steady_clock::now() < until; ++i) {
        connection.send(i % 2 == 0 ? "X" : "\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        closed = connection.closed_by_peer();
    }
    EXPECT_TRUE(closed) << "the trickling head was read for the test's whole patience";
    EXPECT_TRUE(proxy.nas.requests().empty());
}

// Local processes that open connections and never finish a head cannot take the
// proxy's threads nor the process's descriptors: the proxy holds a bounded number of
// connections, a new one taking the place of the one that has waited longest, so the
// page's stream and the store keep working. The process is given only a few
// descriptors more than the attack and the proxy's cap need together.
TEST(MediaProxy, SlowClientsLeaveThePageStreamAndTheStoreWorking)
{
    http::ServerLimits limits;
    limits.connections = 16;
    constexpr std::size_t attackers = 64;
    SignedInProxy proxy(limits);

    auto const home = std::filesystem::temp_directory_path() / ("proxy-test-home-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    std::string const earlier_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", home.c_str(), 1);
    ASSERT_TRUE(store::save("alice", "before", "text")); // the master key is made now

    rlimit earlier {};
    ::getrlimit(RLIMIT_NOFILE, &earlier);
    rlimit narrowed = earlier;
    narrowed.rlim_cur = open_descriptor_count() + attackers + limits.connections + 24;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &narrowed), 0);

    {
        std::vector<std::unique_ptr<RawConnection>> slow;
        for (std::size_t i = 0; i < attackers; ++i) {
            slow.push_back(std::make_unique<RawConnection>(proxy.port));
            slow.back()->send("GET /stream?path=%2Fvideo%2Fclip.mp4 HTTP/1.1\r\nHo");
        }
        // The proxy keeps the latest of them and closes the rest, while they trickle a
        // byte every 500 ms. The threads of the connections it closed end as soon as
        // they are scheduled, which on a busy machine may be late: until then they
        // keep their descriptors and their places, and until they have started they
        // carry no name, so the wait counts the proxy's descriptors too.
        auto held = [&] {
            return static_cast<std::size_t>(std::ranges::count_if(slow, [](auto& c) { return c->connected() && !c->closed_by_peer(); }));
        };
        auto settled = [&] {
            return held() <= limits.connections && accepted_connection_count(proxy.port) <= limits.connections
                && connection_thread_count() <= limits.connections;
        };
        auto const until = std::chrono::steady_clock::now() + patience;
        auto next_byte = std::chrono::steady_clock::now();
        while (!settled() && std::chrono::steady_clock::now() < until) {
            if (std::chrono::steady_clock::now() >= next_byte) {
                for (auto& c : slow)
                    c->send("s");
                next_byte += std::chrono::milliseconds(500);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_LE(held(), limits.connections);
        EXPECT_LE(accepted_connection_count(proxy.port), limits.connections);
        EXPECT_LE(connection_thread_count(), limits.connections);

        auto stream = proxy.get("/stream?path=%2Fvideo%2Fclip.mp4");
        EXPECT_EQ(stream.status, 200);
        EXPECT_TRUE(stream.body == proxy.media) << stream.body.size() << " bytes";
        auto saved = store::save("alice", "during", "text");
        EXPECT_TRUE(saved) << (saved ? "" : saved.error());
    }

    ::setrlimit(RLIMIT_NOFILE, &earlier);
    ::setenv("HOME", earlier_home.c_str(), 1);
    std::filesystem::remove_all(home);
}

// Heads that HTTP reads one way only: an invalid range set is ignored (the whole file,
// 200), and two Host headers are refused. Every request is checked for its token
// first, whatever its Range header says.
TEST(MediaProxy, RangesThatAreNotAValidSetAreIgnoredAfterTheTokenCheck)
{
    SignedInProxy proxy;
    for (std::string range : { "bytes=5-2", "items=0-1", "bytes= 0-1", "bytes=", "bytes=1-2-3", "bytes=-" }) {
        SCOPED_TRACE(range);
        auto refused = proxy.get("/stream?path=%2Fvideo%2Fclip.mp4", { { "Range", range } }, false);
        EXPECT_EQ(refused.status, 403);
        EXPECT_EQ(refused.body, "Forbidden");
        auto whole = proxy.get("/stream?path=%2Fvideo%2Fclip.mp4", { { "Range", range } });
        EXPECT_EQ(whole.status, 200);
        EXPECT_TRUE(whole.body == proxy.media) << whole.body.size() << " bytes";
        EXPECT_TRUE(whole.header("Content-Range").empty());
        auto sent = proxy.nas.requests_for("SYNO.FileStation.Download");
        ASSERT_FALSE(sent.empty());
        EXPECT_TRUE(sent.back().header("range").empty()) << sent.back().header("range");
    }
}

TEST(MediaProxy, RefusesARequestWithTwoHostHeaders)
{
    SignedInProxy proxy;
    auto const own = "127.0.0.1:" + std::to_string(proxy.port);
    for (auto const& hosts : { std::pair<std::string, std::string> { own, "media.example" }, { "media.example", own }, { own, own } }) {
        RawConnection connection(proxy.port);
        connection.send("GET /thumb?path=%2Fvideo%2Fclip.mp4&token=" + std::string(token) + " HTTP/1.1\r\nHost: " + hosts.first
            + "\r\nHost: " + hosts.second + "\r\nConnection: close\r\n\r\n");
        auto reply = connection.read_to_end();
        EXPECT_TRUE(reply.starts_with("HTTP/1.1 403 ")) << hosts.first << " " << hosts.second << ": " << reply.substr(0, 40);
    }
    EXPECT_TRUE(proxy.nas.requests().empty());
}

// A device that answers every request with the same raw reply, then closes.
class CannedDevice {
public:
    explicit CannedDevice(std::string reply)
        : m_reply(std::move(reply))
    {
    }
    std::uint16_t port() const { return m_server.port(); }

private:
    std::string const m_reply;
    testing::LoopbackServer m_server { testing::LoopbackServer::Connections::OneAtATime, [this](int connection) {
                                          (void)testing::read_request_head(connection);
                                          ::send(connection, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
                                      } };
};

TEST(MediaProxy, RelaysOnlyValidHeaderValues)
{
    Proxy proxy;
    CannedDevice device("HTTP/1.1 206 Partial Content\r\nContent-Type: video/mp4\r\nContent-Range: bytes 0-1/10\rInjected: yes\r\n"
                        "Accept-Ranges: bytes\r\nContent-Length: 2\r\nConnection: close\r\n\r\nab");
    proxy.aim_at("127.0.0.1", device.port(), false, "S");
    RawConnection connection(proxy.port);
    connection.send("GET /stream?path=%2Fa.mp4&token=" + std::string(token) + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(proxy.port)
        + "\r\nRange: bytes=0-1\r\nConnection: close\r\n\r\n");
    auto reply = connection.read_to_end();
    auto head = reply.substr(0, reply.find("\r\n\r\n"));
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 206 ")) << reply;
    for (std::size_t at = head.find('\r'); at != std::string::npos; at = head.find('\r', at + 1))
        EXPECT_EQ(head[at + 1], '\n') << "a bare CR in the head: " << head;
    EXPECT_EQ(head.find("Injected"), std::string::npos) << head;
    EXPECT_TRUE(reply.ends_with("\r\n\r\nab")) << reply;
}

// A thumbnail is kept whole before it goes to the page, so its body has a bound: a
// device that sends without end costs the bound, once for each thumbnail at once, and
// the page gets its "No thumbnail"; one that announces a length past the bound costs
// nothing. The route's time-out is far beyond the test, so only the bound ends it.
TEST(MediaProxy, AThumbnailWithoutEndIsRefusedAtItsBound)
{
    constexpr std::size_t bound = media::thumbnail_limit;
    for (bool announced : { false, true }) {
        for (int at_once : { 1, 8 }) {
            SCOPED_TRACE(std::string(announced ? "announced" : "chunked") + " x" + std::to_string(at_once));
            Proxy proxy({}, std::chrono::hours(1));
            EndlessDevice chunked;
            testing::EndlessServer past_bound({ .all_at_once = true, .announced = bound + 1 });
            proxy.aim_at("127.0.0.1", announced ? past_bound.port() : static_cast<std::uint16_t>(chunked.port), false, "S");
            auto const before = heap_in_use();
            auto peak = peak_heap_during([&] {
                std::vector<std::thread> pages;
                pages.reserve(at_once);
                for (int i = 0; i < at_once; ++i) {
                    pages.emplace_back([&] {
                        auto response = proxy.get("/thumb?path=%2Fendless.jpg");
                        EXPECT_EQ(response.status, 404);
                        EXPECT_EQ(response.body, "No thumbnail");
                    });
                }
                for (auto& page : pages)
                    page.join();
            });
            // Each costs its bound and the block being gathered when it was reached.
            auto const most = announced ? 2 * mib : std::size_t(at_once) * (bound + mib) + 2 * mib;
            EXPECT_LT(peak, before + most) << "peak " << (peak - before) / mib << " MiB";
        }
    }
}

// A device that answers every download with a body of unstated length, from one
// buffer shared by all its connections, each on a thread of its own: it costs next to
// no heap, so what the process holds is the proxy's.
class SparingEndlessDevice {
public:
    std::uint16_t port() const { return m_server.port(); }
    int requests() const { return m_requests; }
    long pieces() const { return m_pieces; }
    int open() const { return m_open; }

private:
    void serve(int connection)
    {
        ++m_open;
        if (testing::skip_head(connection)) {
            ++m_requests;
            static constexpr char reply_head[] = "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nConnection: close\r\n\r\n";
            static char const piece[64 * 1024] = {};
            bool open = ::send(connection, reply_head, sizeof reply_head - 1, MSG_NOSIGNAL) > 0;
            while (open) {
                open = ::send(connection, piece, sizeof piece, MSG_NOSIGNAL) > 0;
                ++m_pieces;
            }
        }
        --m_open;
    }

    std::atomic<int> m_requests { 0 };
    std::atomic<long> m_pieces { 0 };
    std::atomic<int> m_open { 0 };
    testing::LoopbackServer m_server { testing::LoopbackServer::Connections::AllAtOnce, [this](int connection) { serve(connection); } };
};

// A stream whose page does not read holds no more than its relay's gather between the
// device and the page, and once such streams have closed nothing of them stays: the
// heap and the resident memory are back where they were after a first round. The
// allocator is set as the application sets it, and the first round brings the
// connection threads' heaps and the caches to the state they keep, so the figures do
// not depend on what ran before in this process.
TEST(MediaProxy, StalledStreamsHoldTheirGatherAndGiveTheirMemoryBack)
{
    constexpr std::size_t streams = 64;
    keep_large_blocks_for_reuse();
    http::ServerLimits limits;
    limits.write_stall = std::chrono::hours(1); // they stay stalled while they are measured
    Proxy proxy(limits);
    SparingEndlessDevice device;
    proxy.aim_at("127.0.0.1", device.port(), false, "S");
    // Stalls `streams` streams, checks what each holds, and closes them.
    auto stall_and_close = [&] {
        auto const heap_before = heap_in_use();
        auto const requests_before = device.requests();
        {
            std::vector<std::unique_ptr<RawConnection>> pages;
            for (std::size_t i = 0; i < streams; ++i) {
                pages.push_back(std::make_unique<RawConnection>(proxy.port));
                pages.back()->send("GET /stream?path=%2Fendless.mp3&token=" + std::string(token) + " HTTP/1.1\r\nHost: 127.0.0.1:"
                    + std::to_string(proxy.port) + "\r\n\r\n");
            }
            // Every relay fills the page's socket and stops: the device's count stops growing.
            long last = -1;
            EXPECT_TRUE(eventually([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                auto const now = device.pieces();
                bool const still = now == last && device.requests() - requests_before == int(streams);
                last = now;
                return still;
            })) << device.requests() - requests_before
                << " of " << streams << " streams reached the device";
            auto const held = heap_in_use() - heap_before;
            EXPECT_LT(held / streams, std::size_t(384) << 10) << "each stalled stream holds " << (held / streams >> 10) << " KiB";
        }
        EXPECT_TRUE(eventually([&] { return connection_thread_count() == 0 && device.open() == 0; }));
    };

    stall_and_close();
    auto const resident_before = process_status_figure("VmRSS") * 1024;
    auto const heap_before = heap_in_use();
    stall_and_close();
    auto const resident_after = process_status_figure("VmRSS") * 1024;
    auto const heap_after = heap_in_use();
    EXPECT_LT(heap_after, heap_before + mib) << "the closed streams left " << (heap_after - heap_before) / 1024 << " KiB";
#ifndef TARVELO_SANITIZER_ALLOCATOR // whose own allocator keeps freed memory in quarantine
    EXPECT_LT(resident_after, resident_before + 8 * mib) << "resident memory grew by " << (resident_after - resident_before) / mib << " MiB";
#else
    (void)resident_after;
    (void)resident_before;
#endif
}

// A device that answers "/short.mp3" with a body far smaller than any socket buffer,
// and every other download with a body without end.
class EndlessOrShortDevice {
public:
    static constexpr std::size_t short_length = 1000;
    std::uint16_t port() const { return m_server.port(); }
    int requests() const { return m_requests; }
    int open() const { return m_open; }

private:
    void serve(int connection)
    {
        ++m_open;
        auto head = testing::read_request_head(connection);
        ++m_requests;
        if (head.find("short.mp3") != std::string::npos) {
            auto reply = "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: " + std::to_string(short_length)
                + "\r\nConnection: close\r\n\r\n" + std::string(short_length, 'a');
            ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
        } else {
            static constexpr char reply_head[] = "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nConnection: close\r\n\r\n";
            static char const piece[64 * 1024] = {};
            bool open = ::send(connection, reply_head, sizeof reply_head - 1, MSG_NOSIGNAL) > 0;
            while (open)
                open = ::send(connection, piece, sizeof piece, MSG_NOSIGNAL) > 0;
        }
        --m_open;
    }

    std::atomic<int> m_requests { 0 };
    std::atomic<int> m_open { 0 };
    testing::LoopbackServer m_server { testing::LoopbackServer::Connections::AllAtOnce, [this](int connection) { serve(connection); } };
};

// Pages that stopped reading their streams hold every place of the proxy only until
// their writes have passed nothing on for the stall bound: then their connections
// end, and the page's own stream is served. Its body fits in the socket's buffer, so
// no write of it can stall however late its reader runs.
TEST(MediaProxy, ReadersThatStopReadingGiveTheirPlacesBack)
{
    http::ServerLimits limits;
    limits.connections = 4;
    limits.write_stall = std::chrono::milliseconds(200);
    Proxy proxy(limits);
    EndlessOrShortDevice device;
    proxy.aim_at("127.0.0.1", device.port(), false, "S");

    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (std::size_t i = 0; i < limits.connections; ++i) {
        stalled.push_back(std::make_unique<RawConnection>(proxy.port));
        stalled.back()->send("GET /stream?path=%2Fendless.mp3&token=" + std::string(token) + " HTTP/1.1\r\nHost: 127.0.0.1:"
            + std::to_string(proxy.port) + "\r\n\r\n");
    }
    ASSERT_TRUE(eventually([&] { return device.requests() == int(limits.connections); })) << "the streams never reached the device";
    EXPECT_TRUE(eventually([&] { return device.open() == 0 && connection_thread_count() == 0; }))
        << device.open() << " stalled streams still hold their places";

    auto stream = proxy.get("/stream?path=%2Fshort.mp3");
    EXPECT_EQ(stream.status, 200);
    EXPECT_EQ(stream.body, std::string(EndlessOrShortDevice::short_length, 'a'));
}

TEST(MediaProxy, TokenIsRandomAndLongEnough)
{
    auto const first = new_proxy_token();
    EXPECT_EQ(first.size(), 32u); // 128 bits
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(first, new_proxy_token());
}

}
}
