// The DSM session client against the fake device: what it sends, and how it reads
// what the device answers.

#include "session/synology_api.h"
#include "signin/login.h"
#include "base/json_read.h"

#include "file_station/requests.h"
#include "system/requests.h"
#include "fake_nas/quickconnect/fake_quickconnect.h"
#include "support/endless_server.h"
#include "support/sessions.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <optional>
#include <set>

namespace tarvelo {
namespace {

using testing_support::session_on;
using testing_support::signed_in_session;

// One entry.cgi request that counts as a write, in a query or in a form body.
ErrorOr<Json> send_get(SynologyApi const& session, DsmParameters parameters)
{
    // With Verb::Get the parameters, plus `_sid` once signed in, go in the query string. The
    // checks after sign-in below expect exactly that.
    return session.send(DsmRequest { "entry.cgi", std::move(parameters), Effect::Writes, Verb::Get });
}

ErrorOr<Json> send_post(SynologyApi const& session, DsmParameters parameters)
{
    // With Verb::Post the parameters and `_sid` go in a form-encoded body, and the query carries
    // no `_sid`.
    return session.send(DsmRequest { "entry.cgi", std::move(parameters), Effect::Writes, Verb::Post });
}

// Only the keys are kept, so a test can check which parameters were sent without pinning values
// such as the session id. Map keys are unique, so the set loses nothing.
std::set<std::string> names_of(std::map<std::string, std::string> const& parameters)
{
    std::set<std::string> names;
    for (auto const& [name, value] : parameters)
        names.insert(name);
    return names;
}

TEST(SynologyApi, NewSessionStartsSignedOutWithTheGivenAddress)
{
    auto session = SynologyApi::create("nas.example", 5443, SynologyApi::Scheme::Https);
    EXPECT_EQ(session.session_name, "Core");
    EXPECT_FALSE(session.sid);
    EXPECT_FALSE(session.synotoken);
    EXPECT_EQ(session.webapi_url("entry.cgi"), "https://nas.example:5443/webapi/entry.cgi");
    EXPECT_EQ(SynologyApi::create("10.1.2.3", 5000, SynologyApi::Scheme::Http).webapi_url("auth.cgi"), "http://10.1.2.3:5000/webapi/auth.cgi");
}

TEST(SynologyApi, SendsSessionIdAndTokenOnlyOnceSignedIn)
{
    fake::FakeNas nas;
    auto session = session_on(nas);
    // Before sign-in, both verbs are sent and each is then checked to carry no `_sid` and an empty
    // x-syno-token header. request.method names the failing one.
    ASSERT_TRUE(send_get(session, { { "api", "SYNO.DSM.Info" }, { "version", "2" }, { "method", "getinfo" } }));
    ASSERT_TRUE(send_post(session, { { "api", "SYNO.DSM.Info" }, { "version", "2" }, { "method", "getinfo" } }));
    for (auto const& request : nas.requests_for("SYNO.DSM.Info")) {
        EXPECT_FALSE(request.has_param("_sid")) << request.method;
        EXPECT_EQ(request.header("x-syno-token"), "") << request.method;
    }

    // Sign-in fills sid and synotoken. The log is cleared afterwards so requests_for sees only the
    // two calls below, in the order they were sent.
    ASSERT_TRUE(signin::sign_in_session(session, { "admin", "admin-password" }));
    ASSERT_TRUE(session.sid && session.synotoken);
    nas.clear_requests();

    // A `_sid` that the caller put there is replaced by the session's.
    auto got = send_get(session, { { "api", "SYNO.DSM.Info" }, { "version", "2" }, { "method", "getinfo" }, { "_sid", "forged" } });
    ASSERT_TRUE(got);
    EXPECT_TRUE(is_success(*got)) << got->dump();
    // The value "a b&c" holds a space and an ampersand. Reading it back whole from the form shows
    // the body is URL-encoded, not pasted in raw.
    auto posted = send_post(session, { { "api", "SYNO.DSM.Info" }, { "version", "2" }, { "method", "getinfo" }, { "note", "a b&c" } });
    ASSERT_TRUE(posted);
    EXPECT_TRUE(is_success(*posted)) << posted->dump();

    auto requests = nas.requests_for("SYNO.DSM.Info");
    ASSERT_EQ(requests.size(), 2u);
    // requests[0] is the GET. Its `_sid` equals the session's even though the caller passed
    // "forged", its form is empty, and the token rides in the x-syno-token header.
    auto const& read = requests[0];
    EXPECT_EQ(read.method, "GET");
    EXPECT_EQ(read.path, "/webapi/entry.cgi");
    EXPECT_EQ(read.query.at("_sid"), *session.sid);
    EXPECT_TRUE(read.form.empty());
    EXPECT_EQ(read.header("x-syno-token"), *session.synotoken);

    // requests[1] is the POST. `_sid` goes only in the form body, the content type is
    // form-urlencoded, and the token header is sent on both verbs.
    auto const& write = requests[1];
    EXPECT_EQ(write.method, "POST");
    EXPECT_FALSE(write.query.contains("_sid")) << "the session id travels in the body of a POST";
    EXPECT_EQ(write.form.at("_sid"), *session.sid);
    EXPECT_EQ(write.form.at("note"), "a b&c");
    EXPECT_EQ(write.form.at("api"), "SYNO.DSM.Info");
    EXPECT_EQ(write.header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(write.header("x-syno-token"), *session.synotoken);
}

TEST(SynologyApi, ErrorCodeIsAnIntegerInTheSigned64BitRange)
{
    // Only a JSON integer at error.code counts. -7 and INT64_MAX pass, while the float 4.0 and an
    // error that is not an object both give nullopt.
    EXPECT_EQ(error_code_of(Json::parse(R"({"error":{"code":-7}})")), -7);
    EXPECT_EQ(error_code_of(Json::parse(R"({"error":{"code":9223372036854775807}})")), INT64_MAX);
    EXPECT_EQ(error_code_of(Json::parse(R"({"error":{"code":4.0}})")), std::nullopt);
    EXPECT_EQ(error_code_of(Json::parse(R"({"error":5})")), std::nullopt);
}

TEST(SynologyApi, AnswersTheBodyWhateverTheStatusAndNamesFailures)
{
    fake::FakeNas nas;
    auto session = signed_in_session(nas);
    DsmParameters const info { { "api", "SYNO.DSM.Info" }, { "version", "2" }, { "method", "getinfo" } };

    // A 500 status with a JSON body still comes back as that body, not as a failure. The caller
    // reads code 119 from the envelope itself.
    nas.script(fake::Fault::http_status("SYNO.DSM.Info", 500, R"({"error":{"code":119},"success":false})"));
    auto error_page = send_get(session, info);
    ASSERT_TRUE(error_page) << error_page.error();
    EXPECT_EQ(*error_page, Json::parse(R"({"error":{"code":119},"success":false})"));

    // The error text must not contain '<', so an HTML page sent instead of JSON is not copied into
    // the message.
    nas.script(fake::Fault::not_json("SYNO.DSM.Info"));
    auto html = send_get(session, info);
    ASSERT_FALSE(html);
    EXPECT_TRUE(html.error().starts_with("JSON parse error: ")) << html.error();
    EXPECT_EQ(html.error().find('<'), std::string::npos) << "the body is not quoted: " << html.error();

    // An empty body with status 200 fails the same way as a non-JSON one, here through the POST
    // path.
    nas.script(fake::Fault::http_status("SYNO.DSM.Info", 200, ""));
    auto empty = send_post(session, info);
    ASSERT_FALSE(empty);
    EXPECT_TRUE(empty.error().starts_with("JSON parse error: ")) << empty.error();

    // The head arrives but the body never does. This is reported as a parse error, not as a
    // network error.
    nas.script(fake::Fault::drop("SYNO.DSM.Info"));
    auto cut = send_get(session, info);
    ASSERT_FALSE(cut);
    EXPECT_TRUE(cut.error().starts_with("JSON parse error: ")) << "the head came, the body did not: " << cut.error();

    // Nothing listens on closed_port, so the failure is in transport and carries the "Network
    // error: " prefix instead.
    auto unreachable = send_get(SynologyApi::create("127.0.0.1", fake::closed_port(), SynologyApi::Scheme::Https), info);
    ASSERT_FALSE(unreachable);
    EXPECT_TRUE(unreachable.error().starts_with("Network error: ")) << unreachable.error();
}

// Replies no real device sends: nested without end, or without end at all.
TEST(SynologyApi, RepliesNestedOrLongWithoutEndFailWithTheirPathsTexts)
{
    fake::FakeNas nas;
    auto session = signed_in_session(nas);
    DsmParameters const info { { "api", "SYNO.DSM.Info" }, { "version", "2" }, { "method", "getinfo" } };
    // nested(n) writes n '[' then n ']'; nested(2) is "[[]]". So 70,000 levels cost 140,000 bytes,
    // well inside the size bound.
    auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    std::string const too_deep = "JSON parse error: nesting deeper than 512 levels";

    // 70,000 levels in 140 KB, bare and inside an envelope that looks right.
    nas.script(fake::Fault::http_status("SYNO.DSM.Info", 200, nested(70'000)));
    EXPECT_EQ(send_get(session, info).error(), too_deep);
    // The envelope looks valid up to "items", so the depth check applies inside nested values too,
    // not only at the top.
    nas.script(fake::Fault::http_status("SYNO.DSM.Info", 200, R"({"success":true,"data":{"items":)" + nested(70'000) + "}}"));
    EXPECT_EQ(send_post(session, info).error(), too_deep);
    // At the limit the reply is read and written whole.
    std::string const deepest = R"({"data":)" + nested(json_depth_limit - 1) + R"(,"success":true})";
    nas.script(fake::Fault::http_status("SYNO.DSM.Info", 200, deepest));
    auto read = send_get(session, info);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->dump(), deepest);

    // A reply that never ends stops at the bound, and its memory is given back.
    testing::EndlessServer endless;
    ASSERT_NE(endless.port(), 0);
    // Per glibc, uordblks is the bytes in use in the main arena and hblkhd the bytes in mmap'd
    // blocks. Their sum approximates the live heap before and after the endless reply.
    auto heap_in_use = [] { auto const figures = ::mallinfo2(); return figures.uordblks + figures.hblkhd; };
    std::size_t const before = heap_in_use();
    auto endless_session = SynologyApi::create("127.0.0.1", endless.port(), SynologyApi::Scheme::Http);
    // The endless server never stops sending. The client must give up at http::reply_body_limit
    // with a network error rather than keep growing its buffer.
    auto endless_reply = send_get(endless_session, info);
    ASSERT_FALSE(endless_reply);
    EXPECT_EQ(endless_reply.error(), "Network error: reply larger than 256 MiB");
    // sent() at or past the limit shows the client read up to the bound before stopping.
    EXPECT_GE(endless.sent(), http::reply_body_limit);
    // The allowance is 8 << 20 = 8,388,608 bytes, far below the 256 MiB read. If the reply buffer
    // stayed alive, this check would fail.
    EXPECT_LT(heap_in_use(), before + (std::size_t(8) << 20)) << "the reply's memory was not given back";
}

TEST(SynologyApi, FamilyRequestsSendTheirParameters)
{
    fake::FakeNas nas;
    // Each listed api/method pair gets a handler answering fake::ok(), so those calls succeed
    // whatever parameters they carry.
    for (auto [api, method] : { std::pair { "SYNO.FileStation.List", "list" }, { "SYNO.Docker.Container", "start" }, { "SYNO.Docker.Container", "stop" } })
        nas.handle(api, method, [](fake::Call&) { return fake::ok(); });
    auto session = signed_in_session(nas);
    struct Case {
        char const* name;
        std::function<ErrorOr<Json>()> call;
        std::map<std::string, std::string> parameters;
    };
    // Every case must yield exactly one GET to entry.cgi. That includes the entry_write calls, and
    // "web & db" must arrive decoded to the same text.
    Case const cases[] = {
        { "device information", [&] { return session.send(system::dsm_info()); }, { { "api", "SYNO.DSM.Info" }, { "version", "2" }, { "method", "getinfo" } } },
        { "packages", [&] { return session.send(system::packages()); }, { { "api", "SYNO.Core.Package" }, { "version", "2" }, { "method", "list" } } },
        { "folder listing", [&] { return session.send(file_station::list("/photo/Family 2024", 0, 2000, "name", "asc")); },
            { { "api", "SYNO.FileStation.List" }, { "version", "2" }, { "method", "list" }, { "folder_path", "/photo/Family 2024" },
                { "offset", "0" }, { "limit", "2000" }, { "sort_by", "name" }, { "sort_direction", "asc" },
                { "additional", R"(["size","time","type","perm","owner"])" } } },
        { "container start", [&] { return session.send(entry_write("SYNO.Docker.Container", "1", "start", { { "name", "web & db" } })); },
            { { "api", "SYNO.Docker.Container" }, { "version", "1" }, { "method", "start" }, { "name", "web & db" } } },
        { "container stop", [&] { return session.send(entry_write("SYNO.Docker.Container", "1", "stop", { { "name", "web" } })); },
            { { "api", "SYNO.Docker.Container" }, { "version", "1" }, { "method", "stop" }, { "name", "web" } } },
    };
    for (auto const& example : cases) {
        nas.clear_requests();
        ASSERT_TRUE(example.call()) << example.name;
        auto requests = nas.requests();
        ASSERT_EQ(requests.size(), 1u) << example.name;
        EXPECT_EQ(requests[0].method, "GET") << example.name;
        EXPECT_EQ(requests[0].script, "entry.cgi") << example.name;
        // Map equality needs the listed parameters plus the session's `_sid` and nothing else. An
        // extra or missing parameter fails the case.
        auto expected = example.parameters;
        expected["_sid"] = *session.sid;
        EXPECT_EQ(requests[0].query, expected) << example.name;
    }
}

TEST(SynologyApi, CompoundRequestTravelsAsOneGet)
{
    fake::FakeNas nas;
    auto session = signed_in_session(nas);
    // The first entry gives version as the number 2 and the second as the string "2", so the
    // encoding must keep each kind as given.
    Json const list = Json::array({
        { { "api", "SYNO.Core.Package" }, { "version", 2 }, { "method", "list" } },
        { { "method", "getinfo" }, { "api", "SYNO.DSM.Info" }, { "version", "2" }, { "note", "a b" } },
    });
    // The whole list travels as one SYNO.Entry.Request: version 1, method request, stop_when_error
    // false, and the list as JSON text in compound.
    auto reply = session.compound_get(list, Effect::Writes);
    ASSERT_TRUE(reply) << reply.error();
    auto requests = nas.requests_for("SYNO.Entry.Request");
    ASSERT_FALSE(requests.empty());
    auto const& sent = requests[0];
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.script, "entry.cgi");
    EXPECT_EQ(names_of(sent.query), (std::set<std::string> { "_sid", "api", "compound", "method", "stop_when_error", "version" }));
    EXPECT_EQ(sent.query.at("version"), "1");
    EXPECT_EQ(sent.query.at("method"), "request");
    EXPECT_EQ(sent.query.at("stop_when_error"), "false");
    // The second entry was written method-first but comes out api-first, so keys are sorted. 2
    // stays a number and "2" stays a string.
    EXPECT_EQ(sent.query.at("compound"),
        R"([{"api":"SYNO.Core.Package","method":"list","version":2},{"api":"SYNO.DSM.Info","method":"getinfo","note":"a b","version":"2"}])");

    nas.clear_requests();
    // An invalid UTF-8 byte in a value stops the call at encoding, before any request reaches the
    // device.
    auto broken = session.compound_get(Json::array({ { { "api", "SYNO.DSM.Info" }, { "name", "bad \xFF byte" } } }), Effect::Reads);
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().starts_with("JSON encode: ")) << broken.error();
    EXPECT_TRUE(nas.requests().empty()) << "nothing is sent";
    // A key ending in an unfinished UTF-8 sequence is refused the same way as a bad value.
    auto broken_key = session.compound_get(Json::array({ { { "bad \xC3", 1 } } }), Effect::Reads);
    ASSERT_FALSE(broken_key);
    EXPECT_TRUE(broken_key.error().starts_with("JSON encode: ")) << broken_key.error();
    // Valid two- and four-byte UTF-8 sequences encode without error.
    EXPECT_TRUE(session.compound_get(Json::array({ { { "name", "caf\xC3\xA9 \xF0\x9F\x93\xB7" } } }), Effect::Reads));
}

TEST(SynologyApi, SessionReusesOneConnection)
{
    fake::FakeNas nas;
    auto session = signed_in_session(nas);
    // The sign-in wrote on a connection of its own, closed after its reply; the
    // first read opens the one the rest ride.
    ASSERT_TRUE(session.send(system::dsm_info()));
    // The count is taken after the first read, so it already includes the connection that later
    // requests reuse.
    auto const before = nas.connection_count();
    auto copy = session; // copies share the client
    // Twenty rounds alternate between the copy and the original. An unchanged count shows both
    // send over the one shared connection.
    for (int round = 0; round < 20; ++round)
        ASSERT_TRUE((round % 2 ? copy : session).send(system::dsm_info()));
    EXPECT_EQ(nas.connection_count(), before);
}

}
}
