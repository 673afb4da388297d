// Signing one session in against the fake device: what the sign-in sends, what the
// session takes over from the reply, and the sign-in's diagnostic line.

#include "signin/login.h"
#include "fake_nas/fake_nas.h"
#include "fake_nas/quickconnect/fake_quickconnect.h"
#include "support/sessions.h"

#include <gtest/gtest.h>

#include <optional>

namespace tarvelo::signin {
namespace {

using testing_support::session_on;
using testing_support::signed_in_session;
using testing_support::standard_error_of;

// Exactly one Auth request, POSTed to auth.cgi, with no passwd in its query and a form equal to
// login's parameters, so the request checked in the requests test is what goes on the wire.
TEST(SignInSession, SendsTheLoginRequestAsAFormBody)
{
    fake::FakeNas nas;
    auto session = session_on(nas);
    // In order: account, password, two-step code and device token.
    Credentials const credentials { "admin", "p@ss word&=+", "654321", "remembered-token" };
    (void)standard_error_of([&] { ASSERT_TRUE(sign_in_session(session, credentials, file_station_session())); });
    auto requests = nas.requests_for("SYNO.API.Auth");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].script, "auth.cgi");
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_FALSE(requests[0].query.contains("passwd"));
    EXPECT_EQ(requests[0].form, login(credentials, file_station_session()).params);
}

// Adds the account bob to the fake's state, signs in with the default session, then checks that
// the sid, token and session name are kept and that the success line shows which of the device
// token and syno token came back.
TEST(SignInSession, SignInTakesOverWhatTheDeviceGranted)
{
    fake::FakeNas nas;
    auto session = session_on(nas);
    std::string const password = "Sup3r-S3cret";
    nas.with_state([&](fake::NasState& state) { state.auth.accounts.push_back({ "bob", password }); });

    std::string diagnostics = standard_error_of([&] {
        auto reply = sign_in_session(session, { "bob", password });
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
        auto reply = sign_in_session(session, { "bob", "wrong" }, file_station_session());
        ASSERT_TRUE(reply);
        EXPECT_FALSE(is_success(*reply));
    });
    EXPECT_EQ(diagnostics, "[Tarvelo Pro] Login failed (session=FileStation), code=400, error={\"code\":400}\n");
    EXPECT_EQ(session.sid, kept_sid);
    EXPECT_EQ(session.synotoken, kept_token);
    EXPECT_EQ(session.session_name, "Core");
    // Neither the password nor the kept sid or token may appear in the failure line.
    for (auto const& secret : { password, kept_sid, kept_token })
        EXPECT_EQ(diagnostics.find(secret), std::string::npos);
}

// Each case scripts the login data: sid and synotoken are taken only when they are texts, so 5 and
// null count as absent. Either "did" or "device_id" sets device_token=true, but its value never
// appears in the line.
TEST(SignInSession, SignInWithoutTokenOrSessionIdLeavesThemAbsent)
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
        auto diagnostics = standard_error_of([&] { ASSERT_TRUE(sign_in_session(session, { "admin", "admin-password" })); });
        EXPECT_EQ(session.sid.has_value(), example.sid) << example.name;
        EXPECT_EQ(session.synotoken.has_value(), example.synotoken) << example.name;
        EXPECT_EQ(diagnostics, example.diagnostic) << example.name;
        EXPECT_EQ(diagnostics.find("did-secret"), std::string::npos);

        // A later request then shows that the session adds the _sid parameter and the x-syno-token
        // header exactly when it kept them.
        nas.clear_requests();
        (void)session.send(device_information());
        auto requests = nas.requests_for("SYNO.DSM.Info");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].has_param("_sid"), example.sid) << example.name;
        EXPECT_EQ(!requests[0].header("x-syno-token").empty(), example.synotoken) << example.name;
    }
}

// From the cases: only a boolean true success counts, so the text "true" fails. The code is read
// only as an integer within signed 64 bits: the largest unsigned value gives 0 while -7 stays. A
// non-object reply gives code 0 and a null error, and errors.token is printed as "(hidden)".
TEST(SignInSession, RefusalsAreReadOnlyFromABooleanSuccessAndAnIntegerCode)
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
            auto reply = sign_in_session(session, { "admin", "admin-password" });
            ASSERT_TRUE(reply) << example.name;
            // The reply comes back as sent; only the diagnostic line is shaped.
            EXPECT_EQ(*reply, example.reply) << "the envelope comes back unchanged";
        });
        // No case keeps a sid, not even the "success as text" one that carries data.sid.
        EXPECT_FALSE(session.sid) << example.name;
        EXPECT_EQ(diagnostics, example.diagnostic) << example.name;
    }
}

// Three sign-ins fail before any usable reply: a refused port, TLS spoken to the plain port, and
// an HTML page where JSON was expected. Each error starts with its category prefix and contains no
// account, password, code, token, sid, script or parameter name, nor the host:port URL prefix.
TEST(SignInSession, FailureTextsCarryNoAccountPasswordOrSession)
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
        // Copied from a session that really signed in, so a leaked header or query would show real
        // values.
        session.sid = *signed_in.sid;
        session.synotoken = *signed_in.synotoken;
        return session;
    };
    Case const cases[] = {
        { "connection refused", with_credentials(SynologyApi::create("127.0.0.1", fake::closed_port(), SynologyApi::Scheme::Https)), "Network error: " },
        { "TLS spoken to a plain port", with_credentials(SynologyApi::create("127.0.0.1", nas.http_port(), SynologyApi::Scheme::Https)), "Network error: " },
        { "HTML page", with_credentials(SynologyApi::create("127.0.0.1", nas.https_port(), SynologyApi::Scheme::Https)), "JSON parse error: " },
    };
    // Scripted after signed_in was made, so that session's own sign-in went through before Auth
    // began answering with non-JSON.
    nas.script(fake::Fault::not_json("SYNO.API.Auth").repeat(-1));
    for (auto const& example : cases) {
        auto session = example.session;
        std::string diagnostics = standard_error_of([&] {
            auto reply = sign_in_session(session, { "bob-the-account", password, "112233", "device-token-secret" });
            ASSERT_FALSE(reply) << example.name;
            EXPECT_TRUE(reply.error().starts_with(example.prefix)) << example.name << ": " << reply.error();
            for (auto const& secret : { std::string("bob-the-account"), std::string("Sup3r-S3cret"), std::string("112233"),
                     std::string("device-token-secret"), *signed_in.sid, *signed_in.synotoken, std::string("auth.cgi"),
                     std::string("passwd"), std::string("127.0.0.1:") + std::to_string(session.port) + "/" }) {
                EXPECT_EQ(reply.error().find(secret), std::string::npos) << example.name << ": '" << secret << "' in " << reply.error();
            }
        });
        // A sign-in that fails in transport or parsing writes nothing, unlike a refused one, which
        // writes its failure line.
        EXPECT_EQ(diagnostics, "") << "a sign-in that got no reply writes no line";
    }
}

}
}
