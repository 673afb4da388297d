// The DSM session client against the fake device: what it sends, and how it reads
// what the device answers.

#include "session/synology_api.h"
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
using testing_support::standard_error_of;

// One entry.cgi request that counts as a write, in a query or in a form body.
ErrorOr<Json> send_get(SynologyApi const& session, DsmParameters parameters)
{
    return session.send(DsmRequest { "entry.cgi", std::move(parameters), Effect::Writes, Verb::Get });
}

ErrorOr<Json> send_post(SynologyApi const& session, DsmParameters parameters)
{
    return session.send(DsmRequest { "entry.cgi", std::move(parameters), Effect::Writes, Verb::Post });
}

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
    ASSERT_TRUE(send_get(session, { { "api", "SYNO.DSM.Info" }, { "version", "2" }, { "method", "getinfo" } }));
    ASSERT_TRUE(send_post(session, { { "api", "SYNO.DSM.Info" }, { "version", "2" }, { "method", "getinfo" } }));
    for (auto const& request : nas.requests_for("SYNO.DSM.Info")) {
        EXPECT_FALSE(request.has_param("_sid")) << request.method;
        EXPECT_EQ(request.header("x-syno-token"), "") << request.method;
    }

    ASSERT_TRUE(session.login("admin", "admin-password", std::nullopt, std::nullopt));
    ASSERT_TRUE(session.sid && session.synotoken);
    nas.clear_requests();

    // A `_sid` that the caller put there is replaced by the session's.
    auto got = send_get(session, { { "api", "SYNO.DSM.Info" }, { "version", "2" }, { "method", "getinfo" }, { "_sid", "forged" } });
    ASSERT_TRUE(got);
    EXPECT_TRUE(is_success(*got)) << got->dump();
    auto posted = send_post(session, { { "api", "SYNO.DSM.Info" }, { "version", "2" }, { "method", "getinfo" }, { "note", "a b&c" } });
    ASSERT_TRUE(posted);
    EXPECT_TRUE(is_success(*posted)) << posted->dump();

    auto requests = nas.requests_for("SYNO.DSM.Info");
    ASSERT_EQ(requests.size(), 2u);
    auto const& read = requests[0];
    EXPECT_EQ(read.method, "GET");
    EXPECT_EQ(read.path, "/webapi/entry.cgi");
    EXPECT_EQ(read.query.at("_sid"), *session.sid);
    EXPECT_TRUE(read.form.empty());
    EXPECT_EQ(read.header("x-syno-token"), *session.synotoken);

    auto const& write = requests[1];
    EXPECT_EQ(write.method, "POST");
    EXPECT_FALSE(write.query.contains("_sid")) << "the session id travels in the body of a POST";
    EXPECT_EQ(write.form.at("_sid"), *session.sid);
    EXPECT_EQ(write.form.at("note"), "a b&c");
    EXPECT_EQ(write.form.at("api"), "SYNO.DSM.Info");
    EXPECT_EQ(write.header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(write.header("x-syno-token"), *session.synotoken);
}

TEST(SynologyApi, SignInParametersFollowCodeTokenAndSessionName)
{
    struct Case {
        char const* name;
        std::string session;
        std::string version;
        std::optional<std::string> otp_code;
        std::optional<std::string> device_token;
        std::map<std::string, std::string> extra; // beyond the seven that every sign-in sends
    };
    Case const cases[] = {
        { "core", "Core", "7", {}, {}, { { "enable_syno_token", "yes" } } },
        { "dsm", "DSM", "7", {}, {}, { { "enable_syno_token", "yes" } } },
        { "file station", "FileStation", "3", {}, {}, {} },
        { "empty code and token count as absent", "Core", "7", "", "", { { "enable_syno_token", "yes" } } },
        { "code", "Core", "7", "123456", {},
            { { "enable_syno_token", "yes" }, { "otp_code", "123456" }, { "enable_device_token", "yes" }, { "device_name", "Tarvelo Pro Desktop" } } },
        { "token", "Core", "7", {}, "remembered-token",
            { { "enable_syno_token", "yes" }, { "device_id", "remembered-token" }, { "device_name", "Tarvelo Pro Desktop" } } },
        { "code and token", "FileStation", "3", "654321", "remembered-token",
            { { "otp_code", "654321" }, { "enable_device_token", "yes" }, { "device_id", "remembered-token" }, { "device_name", "Tarvelo Pro Desktop" } } },
    };
    fake::FakeNas nas;
    for (auto const& example : cases) {
        nas.clear_requests();
        auto session = session_on(nas);
        std::string const password = "p@ss word&=+";
        (void)standard_error_of([&] {
            ASSERT_TRUE(session.login_with_session("admin", password, example.session, example.version, example.otp_code, example.device_token));
        });
        auto requests = nas.requests_for("SYNO.API.Auth");
        ASSERT_EQ(requests.size(), 1u) << example.name;
        EXPECT_EQ(requests[0].script, "auth.cgi");
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_FALSE(requests[0].query.contains("passwd")) << example.name;
        std::map<std::string, std::string> expected {
            { "api", "SYNO.API.Auth" },
            { "version", example.version },
            { "method", "login" },
            { "account", "admin" },
            { "passwd", password },
            { "session", example.session },
            { "format", "sid" },
        };
        expected.insert(example.extra.begin(), example.extra.end());
        EXPECT_EQ(requests[0].form, expected) << example.name;
    }
}

TEST(SynologyApi, SignInTakesOverWhatTheDeviceGranted)
{
    fake::FakeNas nas;
    auto session = session_on(nas);
    std::string const password = "Sup3r-S3cret";
    nas.with_state([&](fake::NasState& state) { state.auth.accounts.push_back({ "bob", password }); });

    std::string diagnostics = standard_error_of([&] {
        auto reply = session.login("bob", password, std::nullopt, std::nullopt);
        ASSERT_TRUE(reply);
        EXPECT_TRUE(is_success(*reply));
    });
    ASSERT_TRUE(session.sid);
    ASSERT_TRUE(session.synotoken);
    EXPECT_EQ(session.session_name, "Core");
    EXPECT_EQ(diagnostics, "[Tarvelo Pro] Login success (session=Core), device_token=false, syno_token=true\n");

    // A later sign-in that the device refuses changes nothing.
    auto const kept_sid = *session.sid;
    auto const kept_token = *session.synotoken;
    diagnostics = standard_error_of([&] {
        auto reply = session.login_with_session("bob", "wrong", "FileStation", "3", std::nullopt, std::nullopt);
        ASSERT_TRUE(reply);
        EXPECT_FALSE(is_success(*reply));
    });
    EXPECT_EQ(diagnostics, "[Tarvelo Pro] Login failed (session=FileStation), code=400, error={\"code\":400}\n");
    EXPECT_EQ(session.sid, kept_sid);
    EXPECT_EQ(session.synotoken, kept_token);
    EXPECT_EQ(session.session_name, "Core");
    for (auto const& secret : { password, kept_sid, kept_token })
        EXPECT_EQ(diagnostics.find(secret), std::string::npos);
}

TEST(SynologyApi, SignInWithoutTokenOrSessionIdLeavesThemAbsent)
{
    struct Case {
        char const* name;
        Json data;
        bool sid;
        bool synotoken;
        char const* diagnostic;
    };
    Case const cases[] = {
        { "no synotoken", { { "sid", "sid-1" } }, true, false,
            "[Tarvelo Pro] Login success (session=Core), device_token=false, syno_token=false\n" },
        { "no sid", { { "synotoken", "tok-1" } }, false, true,
            "[Tarvelo Pro] Login success (session=Core), device_token=false, syno_token=true\n" },
        { "members that are not texts", { { "sid", 5 }, { "synotoken", nullptr } }, false, false,
            "[Tarvelo Pro] Login success (session=Core), device_token=false, syno_token=false\n" },
        { "DSM 6 device token", { { "sid", "sid-1" }, { "did", "did-secret" } }, true, false,
            "[Tarvelo Pro] Login success (session=Core), device_token=true, syno_token=false\n" },
        { "DSM 7 device token", { { "sid", "sid-1" }, { "device_id", "did-secret" } }, true, false,
            "[Tarvelo Pro] Login success (session=Core), device_token=true, syno_token=false\n" },
    };
    for (auto const& example : cases) {
        fake::FakeNas nas;
        nas.handle("SYNO.API.Auth", "login", [&](fake::Call&) { return fake::ok(example.data); }, fake::Access::Public);
        auto session = session_on(nas);
        auto diagnostics = standard_error_of([&] { ASSERT_TRUE(session.login("admin", "admin-password", std::nullopt, std::nullopt)); });
        EXPECT_EQ(session.sid.has_value(), example.sid) << example.name;
        EXPECT_EQ(session.synotoken.has_value(), example.synotoken) << example.name;
        EXPECT_EQ(diagnostics, example.diagnostic) << example.name;
        EXPECT_EQ(diagnostics.find("did-secret"), std::string::npos);

        nas.clear_requests();
        (void)send_get(session, { { "api", "SYNO.DSM.Info" }, { "version", "2" }, { "method", "getinfo" } });
        auto requests = nas.requests_for("SYNO.DSM.Info");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].has_param("_sid"), example.sid) << example.name;
        EXPECT_EQ(!requests[0].header("x-syno-token").empty(), example.synotoken) << example.name;
    }
}

TEST(SynologyApi, RefusalsAreReadOnlyFromABooleanSuccessAndAnIntegerCode)
{
    struct Case {
        char const* name;
        Json reply;
        char const* diagnostic;
    };
    Case const cases[] = {
        { "success as text", { { "success", "true" }, { "data", { { "sid", "x" } } } },
            "[Tarvelo Pro] Login failed (session=Core), code=0, error=null\n" },
        { "no success", { { "data", { { "sid", "x" } } } }, "[Tarvelo Pro] Login failed (session=Core), code=0, error=null\n" },
        { "code as text", { { "success", false }, { "error", { { "code", "400" } } } },
            "[Tarvelo Pro] Login failed (session=Core), code=0, error={\"code\":\"400\"}\n" },
        { "code beyond 64 bits", { { "success", false }, { "error", { { "code", 18446744073709551615ull } } } },
            "[Tarvelo Pro] Login failed (session=Core), code=0, error={\"code\":18446744073709551615}\n" },
        { "negative code", { { "success", false }, { "error", { { "code", -7 }, { "errors", { { "types", Json::array() } } } } } },
            "[Tarvelo Pro] Login failed (session=Core), code=-7, error={\"code\":-7,\"errors\":{\"types\":[]}}\n" },
        { "a reply that is not an object", Json::array({ 1, 2 }), "[Tarvelo Pro] Login failed (session=Core), code=0, error=null\n" },
        { "two-step code asked for", { { "success", false }, { "error", { { "code", 403 }, { "errors", { { "token", "pending-otp-token-secret" }, { "types", Json::array({ { { "type", "otp" } } }) } } } } } },
            "[Tarvelo Pro] Login failed (session=Core), code=403, error={\"code\":403,\"errors\":{\"token\":\"(hidden)\",\"types\":[{\"type\":\"otp\"}]}}\n" },
    };
    for (auto const& example : cases) {
        fake::FakeNas nas;
        nas.handle("SYNO.API.Auth", "login", [&](fake::Call&) { return example.reply; }, fake::Access::Public);
        auto session = session_on(nas);
        auto diagnostics = standard_error_of([&] {
            auto reply = session.login("admin", "admin-password", std::nullopt, std::nullopt);
            ASSERT_TRUE(reply) << example.name;
            EXPECT_EQ(*reply, example.reply) << "the envelope comes back unchanged";
        });
        EXPECT_FALSE(session.sid) << example.name;
        EXPECT_EQ(diagnostics, example.diagnostic) << example.name;
    }
    EXPECT_EQ(error_code_of(Json::parse(R"({"error":{"code":9223372036854775807}})")), INT64_MAX);
    EXPECT_EQ(error_code_of(Json::parse(R"({"error":{"code":4.0}})")), std::nullopt);
    EXPECT_EQ(error_code_of(Json::parse(R"({"error":5})")), std::nullopt);
}

TEST(SynologyApi, AnswersTheBodyWhateverTheStatusAndNamesFailures)
{
    fake::FakeNas nas;
    auto session = signed_in_session(nas);
    DsmParameters const info { { "api", "SYNO.DSM.Info" }, { "version", "2" }, { "method", "getinfo" } };

    nas.script(fake::Fault::http_status("SYNO.DSM.Info", 500, R"({"error":{"code":119},"success":false})"));
    auto error_page = send_get(session, info);
    ASSERT_TRUE(error_page) << error_page.error();
    EXPECT_EQ(*error_page, Json::parse(R"({"error":{"code":119},"success":false})"));

    nas.script(fake::Fault::not_json("SYNO.DSM.Info"));
    auto html = send_get(session, info);
    ASSERT_FALSE(html);
    EXPECT_TRUE(html.error().starts_with("JSON parse error: ")) << html.error();
    EXPECT_EQ(html.error().find('<'), std::string::npos) << "the body is not quoted: " << html.error();

    nas.script(fake::Fault::http_status("SYNO.DSM.Info", 200, ""));
    auto empty = send_post(session, info);
    ASSERT_FALSE(empty);
    EXPECT_TRUE(empty.error().starts_with("JSON parse error: ")) << empty.error();

    nas.script(fake::Fault::drop("SYNO.DSM.Info"));
    auto cut = send_get(session, info);
    ASSERT_FALSE(cut);
    EXPECT_TRUE(cut.error().starts_with("JSON parse error: ")) << "the head came, the body did not: " << cut.error();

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
    auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    std::string const too_deep = "JSON parse error: nesting deeper than 512 levels";

    // 70,000 levels in 140 KB, bare and inside an envelope that looks right.
    nas.script(fake::Fault::http_status("SYNO.DSM.Info", 200, nested(70'000)));
    EXPECT_EQ(send_get(session, info).error(), too_deep);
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
    auto heap_in_use = [] { auto const figures = ::mallinfo2(); return figures.uordblks + figures.hblkhd; };
    std::size_t const before = heap_in_use();
    auto endless_session = SynologyApi::create("127.0.0.1", endless.port(), SynologyApi::Scheme::Http);
    auto endless_reply = send_get(endless_session, info);
    ASSERT_FALSE(endless_reply);
    EXPECT_EQ(endless_reply.error(), "Network error: reply larger than 256 MiB");
    EXPECT_GE(endless.sent(), http::reply_body_limit);
    EXPECT_LT(heap_in_use(), before + (std::size_t(8) << 20)) << "the reply's memory was not given back";
}

TEST(SynologyApi, FailureTextsCarryNoAccountPasswordOrSession)
{
    std::string const password = "Sup3r-S3cret&x=1";
    fake::FakeNas nas;
    auto signed_in = signed_in_session(nas);

    struct Case {
        char const* name;
        SynologyApi session;
        char const* prefix;
    };
    // Each session carries a real session id and token, so that they would show if a
    // URL or header leaked into the text.
    auto with_credentials = [&](SynologyApi session) {
        session.sid = *signed_in.sid;
        session.synotoken = *signed_in.synotoken;
        return session;
    };
    Case const cases[] = {
        { "connection refused", with_credentials(SynologyApi::create("127.0.0.1", fake::closed_port(), SynologyApi::Scheme::Https)), "Network error: " },
        { "TLS spoken to a plain port", with_credentials(SynologyApi::create("127.0.0.1", nas.http_port(), SynologyApi::Scheme::Https)), "Network error: " },
        { "HTML page", with_credentials(SynologyApi::create("127.0.0.1", nas.https_port(), SynologyApi::Scheme::Https)), "JSON parse error: " },
    };
    nas.script(fake::Fault::not_json("SYNO.API.Auth").repeat(-1));
    for (auto const& example : cases) {
        auto session = example.session;
        std::string diagnostics = standard_error_of([&] {
            auto reply = session.login("bob-the-account", password, "112233", "device-token-secret");
            ASSERT_FALSE(reply) << example.name;
            EXPECT_TRUE(reply.error().starts_with(example.prefix)) << example.name << ": " << reply.error();
            for (auto const& secret : { std::string("bob-the-account"), std::string("Sup3r-S3cret"), std::string("112233"),
                     std::string("device-token-secret"), *signed_in.sid, *signed_in.synotoken, std::string("auth.cgi"),
                     std::string("passwd"), std::string("127.0.0.1:") + std::to_string(session.port) + "/" }) {
                EXPECT_EQ(reply.error().find(secret), std::string::npos) << example.name << ": '" << secret << "' in " << reply.error();
            }
        });
        EXPECT_EQ(diagnostics, "") << "a sign-in that got no reply writes no line";
    }
}

TEST(SynologyApi, FamilyRequestsSendTheirParameters)
{
    fake::FakeNas nas;
    for (auto [api, method] : { std::pair { "SYNO.FileStation.List", "list" }, { "SYNO.Docker.Container", "start" }, { "SYNO.Docker.Container", "stop" } })
        nas.handle(api, method, [](fake::Call&) { return fake::ok(); });
    auto session = signed_in_session(nas);
    struct Case {
        char const* name;
        std::function<ErrorOr<Json>()> call;
        std::map<std::string, std::string> parameters;
    };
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
        auto expected = example.parameters;
        expected["_sid"] = *session.sid;
        EXPECT_EQ(requests[0].query, expected) << example.name;
    }
}

TEST(SynologyApi, CompoundRequestTravelsAsOneGet)
{
    fake::FakeNas nas;
    auto session = signed_in_session(nas);
    Json const list = Json::array({
        { { "api", "SYNO.Core.Package" }, { "version", 2 }, { "method", "list" } },
        { { "method", "getinfo" }, { "api", "SYNO.DSM.Info" }, { "version", "2" }, { "note", "a b" } },
    });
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
    EXPECT_EQ(sent.query.at("compound"),
        R"([{"api":"SYNO.Core.Package","method":"list","version":2},{"api":"SYNO.DSM.Info","method":"getinfo","note":"a b","version":"2"}])");

    nas.clear_requests();
    auto broken = session.compound_get(Json::array({ { { "api", "SYNO.DSM.Info" }, { "name", "bad \xFF byte" } } }), Effect::Reads);
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().starts_with("JSON encode: ")) << broken.error();
    EXPECT_TRUE(nas.requests().empty()) << "nothing is sent";
    auto broken_key = session.compound_get(Json::array({ { { "bad \xC3", 1 } } }), Effect::Reads);
    ASSERT_FALSE(broken_key);
    EXPECT_TRUE(broken_key.error().starts_with("JSON encode: ")) << broken_key.error();
    EXPECT_TRUE(session.compound_get(Json::array({ { { "name", "caf\xC3\xA9 \xF0\x9F\x93\xB7" } } }), Effect::Reads));
}

TEST(SynologyApi, SessionReusesOneConnection)
{
    fake::FakeNas nas;
    auto session = signed_in_session(nas);
    // The sign-in wrote on a connection of its own, closed after its reply; the
    // first read opens the one the rest ride.
    ASSERT_TRUE(session.send(system::dsm_info()));
    auto const before = nas.connection_count();
    auto copy = session; // copies share the client
    for (int round = 0; round < 20; ++round)
        ASSERT_TRUE((round % 2 ? copy : session).send(system::dsm_info()));
    EXPECT_EQ(nas.connection_count(), before);
}

}
}
