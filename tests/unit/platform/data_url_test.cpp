// One GET answered as a data URL: its type, its bound, and why it failed.

#include "platform/data_url.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <map>

namespace tarvelo::http {
namespace {

TEST(DataUrl, TypeAndPaddedBase64)
{
    EXPECT_EQ(data_url("image/jpeg", "ab"), "data:image/jpeg;base64,YWI=");
    EXPECT_EQ(data_url("", ""), "data:;base64,");
}

TEST(DataUrlContentType, VisibleAsciiOnlyElseTheDefault)
{
    struct Case {
        Headers headers;
        char const* expected;
    };
    Case const cases[] = {
        { {}, "image/jpeg" },
        { { { "content-type", "image/png" } }, "image/png" },
        { { { "Content-Type", "" } }, "" },
        { { { "Content-Type", "text/html; charset=utf-8" } }, "text/html; charset=utf-8" },
        { { { "Content-Type", "a\tb" } }, "a\tb" },
        { { { "Content-Type", "caf\xC3\xA9" } }, "image/jpeg" },
        { { { "X-Other", "text/plain" } }, "image/jpeg" },
        { { { "CONTENT-TYPE", "image/gif" }, { "Content-Type", "image/png" } }, "image/gif" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(content_type_of(c.headers, "image/jpeg"), c.expected);
}

// A stub device: each path answers the raw reply text it is given, then closes.
class CannedServer {
public:
    explicit CannedServer(std::map<std::string, std::string> replies)
        : m_replies(std::move(replies))
    {
    }

    std::string url(std::string const& path) const { return "http://127.0.0.1:" + std::to_string(m_server.port()) + path; }

private:
    void serve(int connection) const
    {
        auto head = testing::read_request_head(connection);
        if (head.find("\r\n\r\n") == std::string::npos)
            return;
        auto start = head.find(' ') + 1;
        auto path = head.substr(start, head.find(' ', start) - start);
        auto found = m_replies.find(path);
        std::string const reply = found == m_replies.end() ? "HTTP/1.1 500 No Route\r\nContent-Length: 0\r\n\r\n" : found->second;
        (void)::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
    }

    std::map<std::string, std::string> m_replies;
    testing::LoopbackServer m_server { testing::LoopbackServer::Connections::AllAtOnce, [this](int connection) { serve(connection); } };
};

TEST(FetchDataUrl, AnswersTheBodyTypedOrNamesTheStageThatFailed)
{
    CannedServer server({
        { "/png", "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 2\r\n\r\nab" },
        { "/untyped", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc" },
        { "/odd-type", "HTTP/1.1 200 OK\r\nContent-Type: caf\xC3\xA9\r\nContent-Length: 0\r\n\r\n" },
        { "/gone", "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone" },
        { "/announced", "HTTP/1.1 200 OK\r\nContent-Length: 17\r\n\r\n" },
        { "/grown", "HTTP/1.1 200 OK\r\n\r\n0123456789abcdefg" },
        { "/refusal-too-big", "HTTP/1.1 503 Service Unavailable\r\n\r\n0123456789abcdefghijklmnop" },
        { "/cut", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc" },
    });
    Client client({ .timeout = {}, .connect_timeout = {}, .tls = TlsCheck::AcceptAny }); // the stub closes each connection it answered
    auto fetch = [&](std::string const& path) { return fetch_data_url(client, { "GET", server.url(path), {}, {} }, 16, "image/jpeg"); };

    EXPECT_EQ(fetch("/png"), "data:image/png;base64,YWI=");
    EXPECT_EQ(fetch("/untyped"), "data:image/jpeg;base64,YWJj");
    EXPECT_EQ(fetch("/odd-type"), "data:image/jpeg;base64,");

    struct Case {
        char const* path;
        FetchFailure::Stage stage;
        long status;
        char const* text; // null: the client's own words
    };
    Case const failures[] = {
        { "/gone", FetchFailure::Stage::Status, 404, "" },
        { "/refusal-too-big", FetchFailure::Stage::Status, 503, "" }, // a refusal's body is not read
        { "/announced", FetchFailure::Stage::Body, 0, "reply larger than 16 bytes" },
        { "/grown", FetchFailure::Stage::Body, 0, "reply larger than 16 bytes" },
        { "/cut", FetchFailure::Stage::Body, 0, nullptr },
    };
    for (auto const& c : failures) {
        auto fetched = fetch(c.path);
        ASSERT_FALSE(fetched) << c.path;
        EXPECT_EQ(fetched.error().stage, c.stage) << c.path;
        EXPECT_EQ(fetched.error().status, c.status) << c.path;
        if (c.text)
            EXPECT_EQ(fetched.error().text, c.text) << c.path;
        else
            EXPECT_NE(fetched.error().text.find("remaining"), std::string::npos) << c.path << ": " << fetched.error().text;
    }

    auto unsent = fetch_data_url(client, { "GET", "http://127.0.0.1:1/none", {}, {} }, 16, "image/jpeg");
    ASSERT_FALSE(unsent);
    EXPECT_EQ(unsent.error().stage, FetchFailure::Stage::Unsent);
    EXPECT_NE(unsent.error().text.find("connect"), std::string::npos) << unsent.error().text;
}

}
}
