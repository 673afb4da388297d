// The HTTP client against real sockets on loopback.

#include "fake_nas/fake_nas.h"
#include "fake_nas/quickconnect/fake_quickconnect.h"
#include "platform/http_client.h"
#include "platform/allocator.h"
#include "support/endless_server.h"
#include "support/patience.h"
#include "support/peak_memory.h"
#include "support/serving_thread.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <malloc.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <mutex>
#include <set>
#include <thread>

namespace tarvelo {
namespace {

using namespace std::chrono_literals;

// A plain-HTTP server on 127.0.0.1 that echoes requests and remembers the client
// ports it saw (one per TCP connection).
class EchoServer {
public:
    EchoServer()
    {
        m_server.Get("/echo", [this](httplib::Request const& request, httplib::Response& response) { echo(request, response); });
        m_server.Post("/echo", [this](httplib::Request const& request, httplib::Response& response) { echo(request, response); });
        m_server.Put("/echo", [this](httplib::Request const& request, httplib::Response& response) { echo(request, response); });
        m_server.Get("/large", [this](httplib::Request const& request, httplib::Response& response) {
            note_port(request);
            response.set_header("X-Size", std::to_string(large_size));
            response.set_content_provider(large_size, "application/octet-stream",
                [](size_t offset, size_t length, httplib::DataSink& sink) {
                    std::string block(std::min<size_t>(length, 16384), 'x');
                    block[0] = static_cast<char>('a' + (offset / 16384) % 26);
                    return sink.write(block.data(), block.size());
                });
        });
        m_server.Get("/hang", [this](httplib::Request const&, httplib::Response& response) {
            std::unique_lock guard(m_lock);
            m_released.wait(guard, [this] { return m_release; });
            response.set_content("late", "text/plain");
        });
        m_server.set_keep_alive_max_count(1000);
        m_server.set_tcp_nodelay(true);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = testing::serve_on_a_thread(m_server);
    }
    ~EchoServer()
    {
        {
            std::lock_guard guard(m_lock);
            m_release = true;
        }
        m_released.notify_all();
        m_server.stop();
        m_thread.join();
    }

    std::string url(std::string_view path) const { return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path); }
    std::size_t connections_seen() const
    {
        std::lock_guard guard(m_lock);
        return m_ports.size();
    }

    static constexpr size_t large_size = 1 << 20;

private:
    void note_port(httplib::Request const& request)
    {
        std::lock_guard guard(m_lock);
        m_ports.insert(request.remote_port);
    }
    void echo(httplib::Request const& request, httplib::Response& response)
    {
        note_port(request);
        Json headers = Json::object();
        for (auto const& [name, value] : request.headers)
            headers[name] = value;
        Json params = Json::object();
        for (auto const& [name, value] : request.params)
            params[name] = value;
        response.status = request.has_param("status") ? std::stoi(request.get_param_value("status")) : 200;
        response.set_header("X-Echo", "yes");
        response.set_content(Json { { "method", request.method }, { "headers", headers }, { "params", params }, { "body", request.body } }.dump(),
            "application/json");
    }

    httplib::Server m_server;
    int m_port { 0 };
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::condition_variable m_released;
    bool m_release { false };
    std::set<int> m_ports;
};

TEST(HttpClient, SendsMethodHeadersQueryAndBody)
{
    EchoServer server;
    http::Client client;

    auto got = client.send({ .method = "GET", .url = server.url("/echo?a=1&b=two+words"), .headers = { { "X-Custom", "value" } }, .body = {} });
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->header("x-echo"), "yes"); // any letter case
    EXPECT_EQ(got->header("X-Absent"), "");
    auto echo = Json::parse(got->body);
    EXPECT_EQ(echo["method"], "GET");
    EXPECT_EQ(echo["params"], (Json { { "a", "1" }, { "b", "two words" } }));
    EXPECT_EQ(echo["headers"]["X-Custom"], "value");

    for (std::string method : { "POST", "PUT" }) {
        auto sent = client.send({ .method = method, .url = server.url("/echo"), .headers = { { "Content-Type", "application/x-www-form-urlencoded" } }, .body = "x=1&y=%26" });
        ASSERT_TRUE(sent) << sent.error();
        auto reply = Json::parse(sent->body);
        EXPECT_EQ(reply["method"], method);
        EXPECT_EQ(reply["body"], "x=1&y=%26");
        EXPECT_EQ(reply["headers"]["Content-Type"], "application/x-www-form-urlencoded");
        EXPECT_FALSE(reply["headers"].contains("Expect"));
    }

    // A status other than 2xx is a reply, not a failure.
    auto error_page = client.send({ .method = "GET", .url = server.url("/echo?status=500"), .headers = {}, .body = {} });
    ASSERT_TRUE(error_page) << error_page.error();
    EXPECT_EQ(error_page->status, 500);
    EXPECT_FALSE(error_page->body.empty());
}

// Reads ride one kept-alive connection; every write (a POST, or a request marked as
// one) takes a connection of its own.
TEST(HttpClient, ReusesOneConnectionAcrossRequestsAndCopies)
{
    EchoServer server;
    http::Client client;
    http::Client copy = client;
    for (int round = 0; round < 10; ++round) {
        auto const& used = round % 2 ? copy : client;
        ASSERT_TRUE(used.send({ .method = "GET", .url = server.url("/echo"), .headers = {}, .body = "b" }));
    }
    EXPECT_EQ(server.connections_seen(), 1u);
    ASSERT_TRUE(client.send({ .method = "POST", .url = server.url("/echo"), .headers = {}, .body = "b" }));
    ASSERT_TRUE(client.send({ .method = "GET", .url = server.url("/echo"), .headers = {}, .body = {}, .writes = true }));
    EXPECT_EQ(server.connections_seen(), 3u);

    // A separate client has connections of its own.
    http::Client other;
    ASSERT_TRUE(other.send({ .method = "GET", .url = server.url("/echo"), .headers = {}, .body = {} }));
    EXPECT_EQ(server.connections_seen(), 4u);
}

TEST(HttpClient, ServesConcurrentRequestsOnOneClient)
{
    EchoServer server;
    http::Client client;
    std::atomic<int> answered { 0 };
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 6; ++thread) {
        threads.emplace_back([&, thread] {
            for (int round = 0; round < 10; ++round) {
                auto got = client.send({ .method = "GET", .url = server.url("/echo?n=" + std::to_string(thread)), .headers = {}, .body = {} });
                if (got && Json::parse(got->body)["params"]["n"] == std::to_string(thread))
                    ++answered;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(answered, 60);
    EXPECT_LE(server.connections_seen(), 6u); // a connection per concurrent request at most
}

// Threads that share one client, over either scheme and with every way of reading a
// reply, each get their own request's reply whole, and the connections stay alive for
// the next requests: a handle (or, for `open`, a multi handle) per concurrent request
// at most, not a connection per request.
TEST(HttpClient, ConcurrentRequestsOnOneClientGetTheirOwnRepliesOnKeptAliveConnections)
{
    constexpr int threads = 6;
    constexpr int rounds = 12;
    auto content = [](int id) {
        std::string text;
        while (text.size() < 40'000)
            text += "reply " + std::to_string(id) + ";";
        return text;
    };
    for (auto scheme : { fake::Scheme::Https, fake::Scheme::Http }) {
        SCOPED_TRACE(scheme == fake::Scheme::Https ? "HTTPS" : "HTTP");
        fake::FakeNas nas;
        nas.with_state([&](fake::NasState& state) {
            for (int id = 0; id < threads * rounds; ++id)
                state.file_station.files.add_file("/share/reply-" + std::to_string(id), 0, content(id));
            state.auth.sessions["SID42"] = fake::Session { "admin", "Core", std::nullopt, false };
        });
        auto const base = (scheme == fake::Scheme::Https ? nas.https_url() : nas.http_url())
            + "/webapi/entry.cgi?api=SYNO.FileStation.Download&version=2&method=download&_sid=SID42&path=%2Fshare%2Freply-";
        http::Client client({ .timeout = patience, .connect_timeout = {}, .tls = http::TlsCheck::AcceptAny });

        std::atomic<int> right { 0 };
        std::mutex failure_lock;
        std::string first_failure;
        std::latch start(threads);
        std::vector<std::thread> workers;
        for (int thread = 0; thread < threads; ++thread) {
            workers.emplace_back([&, thread] {
                start.arrive_and_wait();
                for (int round = 0; round < rounds; ++round) {
                    int const id = thread * rounds + round;
                    http::Request const request { .method = "GET", .url = base + std::to_string(id) };
                    long status = 0;
                    std::string body;
                    std::string failure;
                    auto append = [&](std::string_view piece) {
                        body.append(piece);
                        return true;
                    };
                    if (round % 3 == 0) {
                        auto reply = client.send(request);
                        status = reply ? reply->status : 0;
                        body = reply ? reply->body : std::string();
                        failure = reply ? "" : reply.error();
                    } else if (round % 3 == 1) {
                        auto streamed = client.stream(request, {}, append);
                        status = streamed.value_or(0);
                        failure = streamed ? "" : streamed.error();
                    } else if (auto opened = client.open(request)) {
                        status = (*opened)->status();
                        auto whole = (*opened)->read(append, 16384);
                        failure = !whole ? whole.error() : *whole ? ""
                                                                  : "stopped";
                    } else {
                        failure = opened.error();
                    }
                    if (status == 200 && failure.empty() && body == content(id)) {
                        ++right;
                        continue;
                    }
                    std::lock_guard guard(failure_lock);
                    if (first_failure.empty())
                        first_failure = "request " + std::to_string(id) + " (way " + std::to_string(round % 3) + "): status "
                            + std::to_string(status) + ", " + failure + ", body starts " + body.substr(0, 20);
                }
            });
        }
        for (auto& worker : workers)
            worker.join();
        EXPECT_EQ(right, threads * rounds) << first_failure;
        EXPECT_EQ(nas.requests().size(), std::size_t(threads * rounds));
        EXPECT_LE(nas.connection_count(), std::size_t(2 * threads)) << "connections were not kept alive";
    }
}

TEST(HttpClient, StreamsTheBodyAndStopsWhenAsked)
{
    EchoServer server;
    http::Client client;

    long head_status = 0;
    std::string size_header;
    std::string received;
    int chunks = 0;
    auto status = client.stream({ .method = "GET", .url = server.url("/large"), .headers = {}, .body = {} }, [&](long status, http::Headers const& headers) {
            EXPECT_TRUE(received.empty()) << "the head comes before the first chunk";
            head_status = status;
            for (auto const& [name, value] : headers) {
                if (name == "X-Size")
                    size_header = value;
            } }, [&](std::string_view chunk) {
            ++chunks;
            received.append(chunk);
            return true; });
    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(*status, 200);
    EXPECT_EQ(head_status, 200);
    EXPECT_EQ(size_header, std::to_string(EchoServer::large_size));
    EXPECT_EQ(received.size(), EchoServer::large_size);
    EXPECT_GT(chunks, 1);

    std::size_t kept = 0;
    auto stopped = client.stream({ .method = "GET", .url = server.url("/large"), .headers = {}, .body = {} }, {},
        [&](std::string_view chunk) {
            kept += chunk.size();
            return false;
        });
    ASSERT_TRUE(stopped) << "a reader that stops is not a failure: " << stopped.error();
    EXPECT_EQ(*stopped, 200);
    EXPECT_LT(kept, EchoServer::large_size);

    // The client still works after a stopped stream.
    EXPECT_TRUE(client.send({ .method = "GET", .url = server.url("/echo"), .headers = {}, .body = {} }));
}

// Transport failures are described without the URL, whose query may carry an account,
// a password or a session id.
void expect_no_secret(std::string const& text, std::string const& url)
{
    for (std::string const& secret : { std::string("Sup3r-S3cret"), std::string("sid-0123456789"), std::string("tok-abcdef"),
             std::string("webapi"), std::string("passwd"), std::string("account=bob"), url }) {
        EXPECT_EQ(text.find(secret), std::string::npos) << "'" << secret << "' in: " << text;
    }
}

TEST(HttpClient, FailureTextsNeverCarryTheUrl)
{
    // Each fails at once; the time-out is only there to end a hang, so a busy machine
    // never turns a refused certificate into a time-out.
    std::string const query = "/webapi/auth.cgi?api=SYNO.API.Auth&account=bob&passwd=Sup3r-S3cret&_sid=sid-0123456789&token=tok-abcdef";

    { // nothing listens
        auto url = "http://127.0.0.1:" + std::to_string(fake::closed_port()) + query;
        auto got = http::Client({ .timeout = patience, .connect_timeout = {}, .tls = http::TlsCheck::AcceptAny }).send({ .method = "GET", .url = url, .headers = {}, .body = {} });
        ASSERT_FALSE(got);
        EXPECT_FALSE(got.error().empty());
        expect_no_secret(got.error(), url);
    }
    fake::FakeNas nas;
    { // the device's self-signed certificate, checked
        auto url = nas.https_url() + query;
        auto got = http::Client({ .timeout = patience, .connect_timeout = {}, .tls = http::TlsCheck::Verify }).send({ .method = "GET", .url = url, .headers = {}, .body = {} });
        ASSERT_FALSE(got);
        EXPECT_NE(got.error().find("certificate"), std::string::npos) << got.error();
        expect_no_secret(got.error(), url);
    }
    { // TLS spoken to a plain-HTTP port
        auto url = "https://127.0.0.1:" + std::to_string(nas.http_port()) + query;
        auto got = http::Client({ .timeout = patience, .connect_timeout = {}, .tls = http::TlsCheck::AcceptAny }).send({ .method = "GET", .url = url, .headers = {}, .body = {} });
        ASSERT_FALSE(got);
        expect_no_secret(got.error(), url);
    }
    { // a scheme libcurl does not speak, with credentials in the authority
        std::string url = "htp://bob:Sup3r-S3cret@127.0.0.1" + query;
        auto got = http::Client().send({ .method = "GET", .url = url, .headers = {}, .body = {} });
        ASSERT_FALSE(got);
        expect_no_secret(got.error(), url);
    }
}

TEST(HttpClient, EndsARequestAtTheWholeRequestTimeout)
{
    EchoServer server;
    auto url = server.url("/hang?passwd=Sup3r-S3cret");
    auto got = http::Client({ .timeout = 300ms, .connect_timeout = {}, .tls = http::TlsCheck::AcceptAny }).send({ .method = "GET", .url = url, .headers = {}, .body = {} });
    ASSERT_FALSE(got);
    EXPECT_NE(got.error().find("timed out"), std::string::npos) << got.error();
    expect_no_secret(got.error(), url);
}

TEST(HttpClient, AcceptAnyTakesSelfSignedDevices)
{
    fake::FakeNas nas;
    http::Client client({ .timeout = patience, .connect_timeout = {}, .tls = http::TlsCheck::AcceptAny });
    auto got = client.send({ .method = "GET", .url = nas.https_url() + "/webapi/query.cgi?api=SYNO.API.Info&version=1&method=query", .headers = {}, .body = {} });
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->status, 200);
}

TEST(HttpClient, APinnedClientRefusesAnotherCertificateInTheHandshake)
{
    fake::FakeNas trusted;
    fake::FakeNas other;
    auto const query = "/webapi/query.cgi?api=SYNO.API.Info&version=1&method=query&_sid=secret-sid";
    http::Client client({ .timeout = patience, .connect_timeout = {}, .tls = http::TlsCheck::AcceptAny, .certificate_pin = trusted.certificate_sha256() });

    auto refused = client.send({ .method = "GET", .url = other.https_url() + query, .headers = {}, .body = {} });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "the device's certificate has changed: it presented " + other.certificate_sha256() + ", not the trusted " + trusted.certificate_sha256());
    EXPECT_TRUE(other.requests().empty()) << "nothing of the request was sent";
    EXPECT_EQ(client.refused_certificate(), other.certificate_sha256());

    auto accepted = client.send({ .method = "GET", .url = trusted.https_url() + query, .headers = {}, .body = {} });
    ASSERT_TRUE(accepted) << accepted.error();
    EXPECT_EQ(client.presented_certificate(), trusted.certificate_sha256());
    EXPECT_EQ(trusted.requests().size(), 1u);
}

TEST(HttpClient, VerifyTrustsTheCertificatesOfTheNamedFile)
{
    fake::FakeQuickConnect services;
    std::string const url = "https://" + services.directory_host() + "/Serv.php";
    http::Request const request { .method = "POST", .url = url, .headers = { { "Content-Type", "application/json" } }, .body = "{}" };

    ::unsetenv("TARVELO_CA_FILE");
    auto untrusted = http::Client({ .timeout = patience, .connect_timeout = {}, .tls = http::TlsCheck::Verify }).send(request);
    ASSERT_FALSE(untrusted) << "the test CA is not in the system store";

    ::setenv("TARVELO_CA_FILE", fake::test_ca_file().c_str(), 1);
    auto trusted = http::Client({ .timeout = patience, .connect_timeout = {}, .tls = http::TlsCheck::Verify }).send(request);
    ::unsetenv("TARVELO_CA_FILE");
    ASSERT_TRUE(trusted) << trusted.error();
    EXPECT_NE(trusted->status, 0);
}

// A device closes a kept-alive connection once it has been idle for its keep-alive
// time (over HTTPS it sends a TLS close_notify first). The next request, whatever its
// method, must reach the device exactly once and get its reply, as long as the device
// had closed the connection before the request was sent.
TEST(HttpClient, ARequestOnAConnectionTheDeviceClosedWhileIdleReachesItOnce)
{
    struct Case {
        fake::Scheme scheme;
        std::string method;
        int connections; // opened at once before the idle time
    };
    for (auto const& [scheme, method, connections] : std::vector<Case> {
             { fake::Scheme::Https, "POST", 1 },
             { fake::Scheme::Https, "POST", 8 },
             { fake::Scheme::Https, "GET", 8 },
             { fake::Scheme::Http, "POST", 8 },
         }) {
        SCOPED_TRACE(method + (scheme == fake::Scheme::Https ? " over HTTPS after " : " over HTTP after ") + std::to_string(connections));
        fake::FakeNas::Options options;
        options.idle_timeout = 1s;
        fake::FakeNas nas(std::move(options));
        auto const base = (scheme == fake::Scheme::Https ? nas.https_url() : nas.http_url()) + "/webapi/query.cgi";
        std::string const query = "api=SYNO.API.Info&version=1&method=query&query=SYNO.API.Auth";
        http::Client client({ .timeout = patience, .connect_timeout = {}, .tls = http::TlsCheck::AcceptAny });

        std::vector<std::thread> openers;
        for (int i = 0; i < connections; ++i) {
            openers.emplace_back([&] {
                auto reply = client.send({ .method = "GET", .url = base + "?" + query });
                EXPECT_TRUE(reply && reply->status == 200);
            });
        }
        for (auto& opener : openers)
            opener.join();
        ASSERT_TRUE(eventually([&] { return nas.open_connection_count() == 0; })) << "the fake did not close its idle connections";
        nas.clear_requests();

        http::Request request { .method = method, .url = base };
        if (method == "POST") {
            request.headers = { { "Content-Type", "application/x-www-form-urlencoded" } };
            request.body = query;
        } else {
            request.url += "?" + query;
        }
        auto reply = client.send(request);
        ASSERT_TRUE(reply) << reply.error();
        EXPECT_EQ(reply->status, 200);
        EXPECT_NE(reply->body.find("SYNO.API.Auth"), std::string::npos) << reply->body;
        EXPECT_EQ(nas.requests().size(), 1u);
    }
}

// A write's connection of its own is closed once its reply came: left idle, each
// would hold one of the device's workers until the device timed it out, and a few
// writes in a row would leave the device none for the next request.
TEST(HttpClient, AWriteLeavesNoIdleConnectionBehind)
{
    fake::FakeNas::Options options;
    options.idle_timeout = 120s;
    fake::FakeNas nas(std::move(options));
    http::Client client({ .timeout = patience, .connect_timeout = {}, .tls = http::TlsCheck::AcceptAny });
    std::string const query = "api=SYNO.API.Info&version=1&method=query&query=SYNO.API.Auth";
    for (int i = 0; i < 5; ++i) {
        auto reply = client.send({ .method = "POST", .url = nas.https_url() + "/webapi/query.cgi", .headers = { { "Content-Type", "application/x-www-form-urlencoded" } }, .body = query });
        ASSERT_TRUE(reply) << reply.error();
        EXPECT_EQ(reply->status, 200);
    }
    EXPECT_TRUE(eventually([&] { return nas.open_connection_count() == 0; })) << nas.open_connection_count() << " connections open";
}

// A reply opened in the caller's thread: the body pieces that came with the head wait
// for the reader, and a reply that is stopped or dropped unfinished closes its
// connection. The endless server serves one connection at a time and sends until its
// client leaves, so it answers the next request only once the last one's connection
// has been closed.
TEST(HttpClient, AnOpenedReplyKeepsItsBodyForItsReaderAndEndsWhenStoppedOrDropped)
{
    testing::EndlessServer server;
    ASSERT_NE(server.port(), 0);
    http::Client client;
    http::Request const request { .method = "GET", .url = server.url(), .timeout = patience };

    auto opened = client.open(request);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ((*opened)->status(), 200);
    EXPECT_EQ(http::Response({ 200, (*opened)->headers(), {} }).header("Transfer-Encoding"), "chunked");
    std::string first;
    std::size_t received = 0;
    auto whole = (*opened)->read([&](std::string_view piece) {
        if (received == 0)
            first = piece.substr(0, 1);
        received += piece.size();
        return received < (std::size_t(4) << 20);
    });
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_FALSE(*whole) << "the reader stopped it";
    EXPECT_EQ(first, "[") << "the body's first piece was lost";
    EXPECT_FALSE((*opened)->read([](std::string_view) { return true; })) << "a body is read once";

    auto dropped = client.open(request);
    ASSERT_TRUE(dropped) << dropped.error() << " (the stopped reply's connection stayed open)";
    dropped->reset();
    auto next = client.open(request);
    ASSERT_TRUE(next) << next.error() << " (the dropped reply's connection stayed open)";
    EXPECT_EQ((*next)->status(), 200);
}

std::size_t heap_in_use()
{
    auto const info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

TEST(HttpClient, ABufferedReplyStopsAtItsBoundAndGivesItsMemoryBack)
{
    testing::EndlessServer server;
    ASSERT_NE(server.port(), 0);
    http::Client client;

    // A stream passed on piece by piece has no bound: its reader decides when to stop.
    std::size_t streamed = 0;
    auto status = client.stream({ .method = "GET", .url = server.url() }, {}, [&](std::string_view chunk) {
        streamed += chunk.size();
        return streamed < (std::size_t(24) << 20);
    });
    EXPECT_TRUE(status) << status.error();
    EXPECT_GE(streamed, std::size_t(24) << 20);

    std::size_t const before = heap_in_use(); // with the client's connection pool in use
    auto response = client.send({ .method = "GET", .url = server.url() }, std::size_t(8) << 20);
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error(), "reply larger than 8 MiB");
    EXPECT_LT(heap_in_use(), before + (std::size_t(1) << 20)) << "the reply's memory was not given back";
    EXPECT_EQ(http::reply_too_large_text(1000), "reply larger than 1000 bytes");

    // The buffer never reserves past the bound; a piece past it frees the buffer.
    std::string body;
    EXPECT_TRUE(http::append_within_limit(body, std::string(6 << 20, 'x'), 8 << 20));
    EXPECT_TRUE(http::append_within_limit(body, std::string(1 << 20, 'x'), 8 << 20));
    EXPECT_LE(body.capacity(), std::size_t(8) << 20);
    EXPECT_TRUE(http::append_within_limit(body, std::string(1 << 20, 'x'), 8 << 20)); // exactly at the bound
    EXPECT_EQ(body.size(), std::size_t(8) << 20);
    EXPECT_FALSE(http::append_within_limit(body, "x", 8 << 20));
    EXPECT_EQ(body.capacity(), std::string().capacity());
}

// A reply refused at its bound costs that bound and a little more at its peak, alone
// and eight at once: the buffer is never copied near the bound into a second one.
// A head that announces more than the bound is refused before its body is read. (The
// allocator is set as the host sets it, so freed large blocks leave the process.)
TEST(HttpClient, ARefusedReplyCostsItsBoundAtMostAloneAndEightAtOnce)
{
    using testing::mib;
    keep_large_blocks_for_reuse();
    constexpr std::size_t bound = 16 * mib;
    constexpr std::size_t overhead = 4 * mib;
    constexpr int at_once = 8;
    testing::EndlessServer server({ .all_at_once = true });
    ASSERT_NE(server.port(), 0);
    http::Client client;
    auto refuse = [&] {
        auto response = client.send({ .method = "GET", .url = server.url() }, bound);
        return response ? std::string("answered") : response.error();
    };
    auto eight_at_once = [&] {
        std::vector<std::string> texts(at_once);
        std::vector<std::thread> threads;
        for (int i = 0; i < at_once; ++i)
            threads.emplace_back([&, i] { texts[i] = refuse(); });
        for (auto& thread : threads)
            thread.join();
        return texts;
    };
    // The client's handles, and the heap that each thread's small blocks leave behind.
    eight_at_once();
    refuse();

    {
        testing::PeakMemory peak;
        ASSERT_TRUE(peak.usable());
        EXPECT_EQ(refuse(), "reply larger than 16 MiB");
        EXPECT_TRUE(peak.rise() <= bound + overhead || !testing::peaks_are_the_codes) << "one refused reply: " << peak.rise();
        std::printf("one refused reply: %zu KiB at its peak\n", peak.rise() >> 10);
    }
    {
        testing::PeakMemory peak;
        EXPECT_EQ(eight_at_once(), std::vector<std::string>(at_once, "reply larger than 16 MiB"));
        EXPECT_TRUE(peak.rise() <= at_once * (bound + overhead) || !testing::peaks_are_the_codes) << "eight refused replies at once: " << peak.rise();
        std::printf("eight refused replies at once: %zu KiB at their peak\n", peak.rise() >> 10);
    }
    {
        testing::EndlessServer announcing({ .announced = std::uint64_t(1) << 40 });
        testing::PeakMemory peak;
        auto response = client.send({ .method = "GET", .url = announcing.url() }, bound);
        ASSERT_FALSE(response);
        EXPECT_EQ(response.error(), "reply larger than 16 MiB");
        EXPECT_TRUE(peak.rise() <= overhead || !testing::peaks_are_the_codes) << "a reply announced past its bound: " << peak.rise();
        std::printf("a reply announced past its bound: %zu KiB at its peak\n", peak.rise() >> 10);
    }
}

}
}
