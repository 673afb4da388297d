// The loopback media proxy: the token and Host checks, the statuses and headers of
// "/thumb" and "/stream", byte ranges, and the relay of a body as it arrives.

#include "fake_nas/fake_nas.h"
#include "media/media_proxy.h"
#include "platform/http_client.h"
#include "support/patience.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <functional>
#include <thread>

namespace tarvelo::media {
namespace {

constexpr char const* token = "0123456789abcdef0123456789abcdef";
constexpr char const* origin = "app://localhost";

struct Proxy {
    ProxyTarget target = std::make_shared<Guarded<std::optional<ProxySession>>>();
    MediaProxy proxy { target, ProxyOptions { token, origin } };
    std::uint16_t port = proxy.start().value_or(0);
    http::Client client { http::ClientOptions { std::chrono::seconds(20), std::chrono::seconds(5), http::TlsCheck::Verify } };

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

    SignedInProxy()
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
             auto left = proxy.client.stream({ "GET", proxy.url(film), {}, {} },
                 [&](long code, http::Headers const&) { status = code; },
                 [](std::string_view) { return false; });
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
        auto const until = std::chrono::steady_clock::now() + patience;
        while (proxy.nas.open_connection_count() > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(proxy.nas.open_connection_count(), 0u) << "the device connection stayed open";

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
    int port { 0 };

    EndlessDevice()
    {
        server.Get("/webapi/entry.cgi", [this](httplib::Request const&, httplib::Response& response) {
            ++requests;
            response.set_chunked_content_provider("audio/mpeg", [this](std::size_t, httplib::DataSink& sink) {
                std::string piece(64 * 1024, 'x');
                if (!sink.write(piece.data(), piece.size())) {
                    reader_gone = true;
                    return false;
                }
                return true;
            }, [this](bool) { reader_gone = true; });
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
    auto outcome = proxy.client.stream({ "GET", proxy.url("/stream?path=%2Fendless.mp3"), {}, {} },
        [&](long status, http::Headers const& headers) {
            EXPECT_EQ(status, 200);
            content_length = http::Response { status, headers, {} }.header("Content-Length");
        },
        [&](std::string_view piece) {
            received += piece.size();
            return received < 8 * 1024 * 1024; // the page closes after 8 MiB
        });
    EXPECT_GE(received, 8u * 1024 * 1024);
    EXPECT_TRUE(content_length.empty());
    for (int i = 0; i < 500 && !device.reader_gone; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(device.reader_gone) << "the device request goes on after the page left";
}

TEST(MediaProxy, TokenIsRandomAndLongEnough)
{
    auto const& first = proxy_token();
    EXPECT_EQ(first.size(), 32u); // 128 bits
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(&first, &proxy_token());
}

}
}
