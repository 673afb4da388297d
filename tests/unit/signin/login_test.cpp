// Signing in and out through the commands, against the fake device over real sockets.

#include "signin/login.h"
#include "support/commands.h"
#include "fake_nas/quickconnect/fake_quickconnect.h"
#include "support/patience.h"
#include "support/sessions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>

namespace tarvelo::signin {
namespace {

using testing_support::command;

using namespace std::chrono_literals;
using testing_support::standard_error_of;

// Builds the command's argument as an object under "request" with the five sign-in fields; with
// the defaults the call uses the fake device's built-in account, which the plain sign-in test
// shows is accepted, and passes JSON null for no two-step code and no remembered device.
Json login_args(std::string address, std::string username = "admin", std::string password = "admin-password",
    Json otp_code = nullptr, Json device_id = nullptr)
{
    return { { "request",
        { { "address", std::move(address) }, { "username", std::move(username) }, { "password", std::move(password) },
            { "otp_code", std::move(otp_code) }, { "device_id", std::move(device_id) } } } };
}

// One call's results: the parsed reply is used for the field checks, and the raw text keeps the
// order in which the command wrote the keys.
struct Outcome {
    Json response;
    std::string text;        // the reply as written, to check the key order
    std::string diagnostics; // standard error during the call
};

// Runs the registered "nas_login" command and captures what it writes to standard error. An ASSERT
// inside the lambda returns only from the lambda, so a command that errors leaves the response and
// text empty while the test records the failure and goes on.
Outcome sign_in_with(AppState& state, Json const& args)
{
    Outcome outcome;
    outcome.diagnostics = standard_error_of([&] {
        auto result = command("nas_login")(args, state);
        ASSERT_TRUE(result) << result.error();
        // The reply is dumped once and parsed back from that same text, so the text checks and the
        // field checks see one reply.
        outcome.text = result->dump();
        outcome.response = Json::parse(outcome.text);
    });
    return outcome;
}

// Host and port with no scheme; parse_address treats such an address as HTTPS, so this reaches the
// fake's HTTPS port.
std::string https_address(fake::FakeNas& nas) { return "127.0.0.1:" + std::to_string(nas.https_port()); }

// The LoginResponse of a sign-in that did not succeed: only `error` and `error_code` set.
void expect_failure(Json const& response, std::string const& error, Json const& error_code = nullptr)
{
    // A failure reply has success false, the given error text, and the device's code or null;
    // every device field below must stay null.
    EXPECT_EQ(response["success"], false);
    EXPECT_EQ(response["error"], error);
    EXPECT_EQ(response["error_code"], error_code);
    for (char const* key : { "host", "port", "use_https", "model", "dsm_version", "serial", "hostname", "is_admin", "did", "certificate_sha256" })
        EXPECT_TRUE(response[key].is_null()) << key;
}

// Reads the proxy's target through its lock and returns a copy, so later assertions do not hold
// the lock.
std::optional<ProxySession> proxy_target(AppState& state) { return *state.proxy_session->lock(); }
// An empty optional means no session is stored, for example after only failed sign-ins or after a
// sign-out.
std::optional<SynologyApi> current_session(AppState& state) { return state.session->current(); }

TEST(ParseAddress, ReadsSchemeHostAndPort)
{
    struct Case {
        std::string typed;
        ParsedAddress expected;
    };
    Case const cases[] = {
        { "nas.local", { "nas.local", 5001, true } },
        { "http://nas.local", { "nas.local", 5000, false } },
        { "https://nas.local:5443/", { "nas.local", 5443, true } },
        { "nas.local:abc", { "nas.local", 5001, true } },
        { "HTTP://nas.local", { "nas.local", 5000, false } },
        { "HtTpS://NAS.Local", { "NAS.Local", 5001, true } },
        { "  \t10.0.0.2:5000 \n", { "10.0.0.2", 5000, true } },
        { "\xC2\xA0nas.local\xE3\x80\x80", { "nas.local", 5001, true } },
        { "nas.local/photo", { "nas.local/photo", 5001, true } },
        { "nas.local///", { "nas.local", 5001, true } },
        { "nas.local:5000/", { "nas.local", 5000, true } },
        { "http://nas.local:+8080", { "nas.local", 8080, false } },
        { "nas.local:65535", { "nas.local", 65535, true } },
        { "nas.local:65536", { "nas.local", 5001, true } },
        { "http://nas.local:99999999999999999999", { "nas.local", 5000, false } },
        { "nas.local:-1", { "nas.local", 5001, true } },
        { "nas.local:", { "nas.local", 5001, true } },
        { "nas.local:+", { "nas.local", 5001, true } },
        { "nas.local: 80", { "nas.local", 5001, true } },
        { "nas.local:0", { "nas.local", 0, true } },
        { "nas.local:8443:ignored", { "nas.local", 8443, true } },
        { "[::1]:5001", { "[", 5001, true } },
        { ":5005", { "", 5005, true } },
        { "", { "", 5001, true } },
        { "http://", { "", 5000, false } },
        { "ftp://nas.local", { "ftp", 5001, true } },
    };
    // Each field is compared separately, so one bad case reports exactly which of host, port or
    // scheme differs.
    for (auto const& example : cases) {
        auto parsed = parse_address(example.typed);
        EXPECT_EQ(parsed.host, example.expected.host) << "typed: '" << example.typed << "'";
        EXPECT_EQ(parsed.port, example.expected.port) << "typed: '" << example.typed << "'";
        EXPECT_EQ(parsed.https, example.expected.https) << "typed: '" << example.typed << "'";
    }
}

// Surrounding spaces and a trailing slash are trimmed from the address, and the lack of a scheme
// selects HTTPS. The model, version, serial and hostname come from the fake device's information
// reply.
TEST(NasLogin, SignsInStoresTheSessionAndPointsTheProxyAtIt)
{
    fake::FakeNas nas;
    AppState state;
    auto outcome = sign_in_with(state, login_args(" " + https_address(nas) + "/ "));

    auto const& response = outcome.response;
    EXPECT_EQ(response["success"], true);
    EXPECT_TRUE(response["error"].is_null());
    EXPECT_TRUE(response["error_code"].is_null());
    EXPECT_EQ(response["host"], "127.0.0.1");
    EXPECT_EQ(response["port"], nas.https_port());
    EXPECT_EQ(response["use_https"], true);
    EXPECT_EQ(response["model"], "DS923+");
    EXPECT_EQ(response["dsm_version"], "DSM 7.2.1-69057 Update 5");
    EXPECT_EQ(response["serial"], "2260TARV0042");
    EXPECT_EQ(response["hostname"], "tarvelo-nas");
    EXPECT_EQ(response["is_admin"], true);
    EXPECT_TRUE(response["did"].is_null());
    // All thirteen keys, in the record's order.
    EXPECT_TRUE(outcome.text.starts_with(R"({"success":true,"error":null,"error_code":null,"host":"127.0.0.1","port":)")) << outcome.text;
    // The reply ends with the certificate fingerprint of the fake's HTTPS endpoint. The proxy
    // target below carries the same fingerprint.
    EXPECT_NE(outcome.text.find(R"("is_admin":true,"did":null,"certificate_sha256":")" + nas.certificate_sha256() + "\"}"), std::string::npos)
        << outcome.text;

    // A stored session must hold a session id, and its session name is "Core", the first one
    // tried.
    auto session = current_session(state);
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->sid);
    EXPECT_EQ(session->session_name, "Core");
    // The proxy target lists host, port, HTTPS flag, the session id and the fingerprint in that
    // order, all taken from this sign-in.
    EXPECT_EQ(proxy_target(state), (ProxySession { "127.0.0.1", nas.https_port(), true, session->sid, nas.certificate_sha256() }));
    // The diagnostic line reports only whether a device token and a syno token came back, never
    // their values.
    EXPECT_EQ(outcome.diagnostics, "[Tarvelo Pro] Login success (session=Core), device_token=false, syno_token=true\n");

    // Sign-in, the administrator probe, the device information; in that order.
    std::vector<std::string> apis;
    // Each recorded request is reduced to "api method", so the comparison checks the order of
    // calls and not their parameters.
    for (auto const& request : nas.requests())
        apis.push_back(request.api() + " " + request.api_method());
    EXPECT_EQ(apis, (std::vector<std::string> { "SYNO.API.Auth login", "SYNO.Core.System.Utilization get", "SYNO.DSM.Info getinfo" }));
    // Every request the sign-in made was answered by a handler of the fake.
    EXPECT_TRUE(nas.unhandled_requests().empty());
}

// The added account "carol" succeeds only with the code "246810", and the probe shows it is not an
// administrator.
TEST(NasLogin, TwoStepCodeAndRememberedDevice)
{
    fake::FakeNas nas;
    nas.with_state([](fake::NasState& state) { state.auth.accounts.push_back({ "carol", "carol-pw", false, "246810" }); });
    AppState state;

    // Without a code the device refuses with 403, which the message table turns into
    // "2FA_REQUIRED"; nothing is stored.
    auto asked = sign_in_with(state, login_args(https_address(nas), "carol", "carol-pw"));
    expect_failure(asked.response, "2FA_REQUIRED", 403);
    EXPECT_FALSE(current_session(state));

    auto wrong = sign_in_with(state, login_args(https_address(nas), "carol", "carol-pw", "000000"));
    expect_failure(wrong.response, "2-step verification failed", 404);

    // With the right code the reply carries the device token under "did". The check on diagnostics
    // confirms the token text never reaches standard error.
    auto with_code = sign_in_with(state, login_args(https_address(nas), "carol", "carol-pw", "246810"));
    EXPECT_EQ(with_code.response["success"], true);
    EXPECT_EQ(with_code.response["is_admin"], false) << "not an administrator: the probe is refused";
    ASSERT_TRUE(with_code.response["did"].is_string()) << "DSM 7 names the token device_id";
    auto const token = with_code.response["did"].get<std::string>();
    EXPECT_EQ(with_code.diagnostics, "[Tarvelo Pro] Login success (session=Core), device_token=true, syno_token=true\n");
    EXPECT_EQ(with_code.diagnostics.find(token), std::string::npos);

    // Passing the token back as device_id signs in with no code. The last sign-in request carries
    // device_id and the fixed device_name and omits otp_code entirely.
    auto remembered = sign_in_with(state, login_args(https_address(nas), "carol", "carol-pw", nullptr, token));
    EXPECT_EQ(remembered.response["success"], true);
    auto sent = nas.requests_for("SYNO.API.Auth").back();
    EXPECT_EQ(sent.param("device_id"), token);
    EXPECT_EQ(sent.param("device_name"), "Tarvelo Pro Desktop");
    EXPECT_FALSE(sent.has_param("otp_code"));

    // DSM 6 names the token did.
    nas.with_state([](fake::NasState& state) { state.auth.names_device_token_did = true; });
    // With the device naming its token "did", the reply still reports it under "did".
    auto dsm6 = sign_in_with(state, login_args(https_address(nas), "carol", "carol-pw", "246810"));
    EXPECT_TRUE(dsm6.response["did"].is_string());
}

// Each refusal code maps to a fixed text, and error_code always echoes the device's code. For
// example, 403 and 406 both mean "2FA_REQUIRED", while 405, 409 and the unlisted 100 fall through
// to "Login failed".
TEST(NasLogin, RefusalsAreToldByTheMessageTable)
{
    struct Case {
        int code;
        std::string error;
    };
    Case const cases[] = {
        { 400, "No such account or incorrect password" },
        { 401, "Account is disabled" },
        { 403, "2FA_REQUIRED" },
        { 404, "2-step verification failed" },
        { 405, "Login failed" },
        { 406, "2FA_REQUIRED" },
        { 407, "Max login attempts reached \u2014 try later" },
        { 408, "IP blocked \u2014 too many failed attempts" },
        { 409, "Login failed" },
        { 100, "Login failed" },
    };
    fake::FakeNas nas;
    AppState state;
    for (auto const& example : cases) {
        // One scripted fault per pass, so each sign-in meets exactly the code of its case.
        nas.script(fake::Fault::error("SYNO.API.Auth", example.code));
        auto outcome = sign_in_with(state, login_args(https_address(nas)));
        expect_failure(outcome.response, example.error, example.code);
        // The failure diagnostic shows the code twice: once as read, once inside the raw error
        // object.
        EXPECT_EQ(outcome.diagnostics, "[Tarvelo Pro] Login failed (session=Core), code=" + std::to_string(example.code) + ", error={\"code\":" + std::to_string(example.code) + "}\n");
    }
    // After only failures, neither a session nor a proxy target exists.
    EXPECT_FALSE(current_session(state));
    EXPECT_FALSE(proxy_target(state));

    // The account itself: wrong password and a disabled account, as the device decides.
    nas.with_state([](fake::NasState& s) { s.auth.accounts.push_back({ "dave", "dave-pw", true, std::nullopt, true }); });
    // These refusals come from the fake's own account check, not from a script: a wrong password
    // gives 400 and dave's disabled account gives 401.
    expect_failure(sign_in_with(state, login_args(https_address(nas), "admin", "nope")).response, "No such account or incorrect password", 400);
    expect_failure(sign_in_with(state, login_args(https_address(nas), "dave", "dave-pw")).response, "Account is disabled", 401);

    // No integer code, or no boolean success: "Login failed" without a code.
    Json const odd_replies[] = {
        { { "success", false }, { "error", { { "code", "400" } } } },
        { { "success", false } },
        { { "success", "true" }, { "data", { { "sid", "x" } } } },
        { { "success", false }, { "error", { { "code", 18446744073709551615ull } } } },
    };
    // Worked cases: a code given as the text "400", a missing error, success as the text "true",
    // and a code too large for an int all give "Login failed" with a null code. The diagnostic
    // then prints code=0.
    for (auto const& reply : odd_replies) {
        // A copy: the device's thread must not read the test's array.
        nas.handle("SYNO.API.Auth", "login", [reply](fake::Call&) { return reply; }, fake::Access::Public);
        // The replaced handler stays in place for each later pass, so each pass meets only its own
        // odd reply.
        auto outcome = sign_in_with(state, login_args(https_address(nas)));
        expect_failure(outcome.response, "Login failed");
        EXPECT_TRUE(outcome.diagnostics.starts_with("[Tarvelo Pro] Login failed (session=Core), code=0, error=")) << outcome.diagnostics;
    }
    EXPECT_FALSE(current_session(state));
}

// When Core is refused with 402, a second sign-in asks for the FileStation session with version 3
// and no syno-token request. That sign-in skips the administrator probe, so is_admin is false,
// while device information is still read.
TEST(NasLogin, FallsBackToFileStationWhenCoreIsDenied)
{
    fake::FakeNas nas;
    nas.with_state([](fake::NasState& state) { state.auth.refused_sessions = { "Core" }; });
    AppState state;
    auto outcome = sign_in_with(state, login_args(https_address(nas)));

    EXPECT_EQ(outcome.response["success"], true);
    EXPECT_EQ(outcome.response["is_admin"], false);
    EXPECT_EQ(outcome.response["model"], "DS923+");
    EXPECT_EQ(outcome.diagnostics,
        "[Tarvelo Pro] Login failed (session=Core), code=402, error={\"code\":402}\n"
        "[Tarvelo Pro] Core session denied (402), trying FileStation fallback...\n"
        // The device answers a placeholder token to a session that asked for none;
        // it is a text, so it is kept and sent back.
        "[Tarvelo Pro] Login success (session=FileStation), device_token=false, syno_token=true\n");
    // Exactly two sign-ins: the refused Core one, then the fallback.
    auto sign_ins = nas.requests_for("SYNO.API.Auth");
    ASSERT_EQ(sign_ins.size(), 2u);
    EXPECT_EQ(sign_ins[1].param("session"), "FileStation");
    EXPECT_EQ(sign_ins[1].param("version"), "3");
    EXPECT_FALSE(sign_ins[1].has_param("enable_syno_token"));
    EXPECT_TRUE(nas.requests_for("SYNO.Core.System.Utilization").empty()) << "no administrator probe after the fallback";

    auto session = current_session(state);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->session_name, "FileStation");

    // Signing out names the session that signed in.
    nas.clear_requests();
    // Sign-out uses version 6, the stored session name and the session id from the fallback
    // sign-in.
    ASSERT_TRUE(command("nas_logout")(Json::object(), state));
    auto sign_outs = nas.requests_for("SYNO.API.Auth");
    ASSERT_EQ(sign_outs.size(), 1u);
    EXPECT_EQ(sign_outs[0].param("method"), "logout");
    EXPECT_EQ(sign_outs[0].param("session"), "FileStation");
    EXPECT_EQ(sign_outs[0].param("version"), "6");
    EXPECT_EQ(sign_outs[0].param("_sid"), *session->sid);
}

// When the fallback fails too, the answer is the Core refusal ("Permission denied", 402), not the
// fallback's error, although the diagnostics still log the fallback's own 402.
TEST(NasLogin, FailedFallbackAnswersTheCoreRefusal)
{
    fake::FakeNas nas;
    nas.with_state([](fake::NasState& state) { state.auth.refused_sessions = { "Core", "FileStation" }; });
    AppState state;
    auto outcome = sign_in_with(state, login_args(https_address(nas)));
    expect_failure(outcome.response, "Permission denied", 402);
    EXPECT_NE(outcome.diagnostics.find("(session=FileStation), code=402"), std::string::npos) << outcome.diagnostics;
    EXPECT_FALSE(current_session(state));

    // A fallback that gets no reply at all also leaves the 402 answer.
    nas.handle("SYNO.API.Auth", "login", [](fake::Call& call) -> Json {
        // Only Core is refused here; the FileStation reply is not an envelope, and the answer is
        // still the Core refusal.
        if (call.param("session") == "Core")
            return fake::fail(402);
        return Json("not an envelope"); }, fake::Access::Public);
    expect_failure(sign_in_with(state, login_args(https_address(nas))).response, "Permission denied", 402);
    EXPECT_FALSE(current_session(state));
}

TEST(NasLogin, NeverFallsBackToPlainHttpWithoutTheUsersWord)
{
    fake::FakeNas::Options options;
    options.serve_https = false;
    fake::FakeNas nas(options);
    auto const port = std::to_string(nas.http_port());
    AppState state;

    struct Case {
        std::string address;
        bool explained; // the error says HTTPS is out of reach and how to choose plain HTTP
    };
    Case const cases[] = {
        { "127.0.0.1:" + port, true },
        { "HTTPS://127.0.0.1:" + port, true }, // a scheme in capitals is not counted as typed
        { "https://127.0.0.1:" + port, false },
    };
    // Requests are cleared first, so the emptiness check covers only this case.
    for (auto const& example : cases) {
        nas.clear_requests();
        auto outcome = sign_in_with(state, login_args(example.address));
        auto const error = outcome.response["error"].get<std::string>();
        expect_failure(outcome.response, error);
        if (example.explained) {
            EXPECT_TRUE(error.starts_with("Could not reach 127.0.0.1:" + port + " over HTTPS (Network error: ")) << error;
            EXPECT_TRUE(error.ends_with("). To sign in over plain HTTP, which sends the password unencrypted, type http:// before the address."))
                << error;
        } else {
            EXPECT_TRUE(error.starts_with("Network error: ")) << error;
        }
        EXPECT_TRUE(nas.requests().empty()) << example.address << ": no password went out over plain HTTP";
        EXPECT_EQ(outcome.diagnostics, "");
        EXPECT_FALSE(current_session(state));
    }

    // Typed, plain HTTP is the user's choice and still works.
    auto typed = sign_in_with(state, login_args("http://127.0.0.1:" + port));
    EXPECT_EQ(typed.response["success"], true) << typed.response.dump();
    EXPECT_EQ(typed.response["use_https"], false);
    EXPECT_EQ(proxy_target(state)->https, false);

    // A typed http:// to a port where nothing listens: one attempt, a network error.
    auto closed = sign_in_with(state, login_args("http://127.0.0.1:" + std::to_string(fake::closed_port())));
    EXPECT_TRUE(closed.response["error"].get<std::string>().starts_with("Network error: ")) << closed.response.dump();
}

// An HTTPS port that answers non-JSON reports "JSON parse error" and is tried exactly once,
// whether or not the scheme was typed.
TEST(NasLogin, AnHttpsPortThatAnswersNoJsonIsToldAsItIs)
{
    fake::FakeNas nas;
    AppState state;
    for (auto const& address : { https_address(nas), "https://" + https_address(nas) }) {
        nas.clear_requests();
        nas.script(fake::Fault::not_json("SYNO.API.Auth"));
        auto outcome = sign_in_with(state, login_args(address));
        EXPECT_TRUE(outcome.response["error"].get<std::string>().starts_with("JSON parse error: ")) << outcome.response.dump();
        EXPECT_EQ(nas.requests_for("SYNO.API.Auth").size(), 1u) << address;
        EXPECT_FALSE(current_session(state));
    }
}

// Device fields are taken only when they are texts. A version_string wins over version, and a bare
// version gets "DSM " in front, so "7.2.1" becomes "DSM 7.2.1". A refused read, non-text values,
// or success given as text leave all four fields null, while the sign-in itself still succeeds.
TEST(NasLogin, ReadsDeviceFieldsOnlyFromTexts)
{
    struct Case {
        char const* name;
        Json info_reply;
        Json model, dsm_version, serial, hostname;
    };
    Case const cases[] = {
        { "version only", fake::ok({ { "model", "DS220j" }, { "version", "7.2.1" }, { "serial", "S1" }, { "hostname", "h" } }),
            "DS220j", "DSM 7.2.1", "S1", "h" },
        { "version string wins", fake::ok({ { "version", "7.2.1" }, { "version_string", "DSM 7.2.1-69057" } }),
            nullptr, "DSM 7.2.1-69057", nullptr, nullptr },
        { "not texts", fake::ok({ { "model", 5 }, { "version", 7 }, { "version_string", nullptr }, { "serial", Json::array() }, { "hostname", false } }),
            nullptr, nullptr, nullptr, nullptr },
        { "refused", fake::fail(105), nullptr, nullptr, nullptr, nullptr },
        { "success as text", { { "success", "true" }, { "data", { { "model", "DS220j" } } } }, nullptr, nullptr, nullptr, nullptr },
    };
    for (auto const& example : cases) {
        fake::FakeNas nas;
        nas.handle("SYNO.DSM.Info", "getinfo", [&](fake::Call&) { return example.info_reply; });
        AppState state;
        // A fresh device and state for each case, so no session carries over between cases.
        auto response = sign_in_with(state, login_args(https_address(nas))).response;
        EXPECT_EQ(response["success"], true) << example.name;
        EXPECT_EQ(response["model"], example.model) << example.name;
        EXPECT_EQ(response["dsm_version"], example.dsm_version) << example.name;
        EXPECT_EQ(response["serial"], example.serial) << example.name;
        EXPECT_EQ(response["hostname"], example.hostname) << example.name;
    }

    // A device information read that fails outright does not fail the sign-in.
    fake::FakeNas nas;
    // Both the information read and the administrator probe answer non-JSON; the sign-in still
    // succeeds, is_admin is false and the model is null.
    nas.script(fake::Fault::not_json("SYNO.DSM.Info"));
    nas.script(fake::Fault::not_json("SYNO.Core.System.Utilization"));
    AppState state;
    auto response = sign_in_with(state, login_args(https_address(nas))).response;
    EXPECT_EQ(response["success"], true);
    EXPECT_EQ(response["is_admin"], false);
    EXPECT_TRUE(response["model"].is_null());
    EXPECT_TRUE(current_session(state));
}

// did is taken before device_id, but only when it is a text. For example, did 5 with device_id
// "other" gives "other", and did null with no device_id gives null.
TEST(NasLogin, TakesDidBeforeDeviceIdAndOnlyTexts)
{
    struct Case {
        Json data;
        Json did;
    };
    Case const cases[] = {
        { { { "sid", "s" }, { "device_id", "dsm7-token" } }, "dsm7-token" },
        { { { "sid", "s" }, { "did", "dsm6-token" }, { "device_id", "other" } }, "dsm6-token" },
        { { { "sid", "s" }, { "did", 5 }, { "device_id", "other" } }, "other" },
        { { { "sid", "s" }, { "did", nullptr } }, nullptr },
    };
    for (auto const& example : cases) {
        fake::FakeNas nas;
        nas.handle("SYNO.API.Auth", "login", [&](fake::Call&) { return fake::ok(example.data); }, fake::Access::Public);
        AppState state;
        auto response = sign_in_with(state, login_args(https_address(nas))).response;
        EXPECT_EQ(response["success"], true);
        EXPECT_EQ(response["did"], example.did) << example.data.dump();
    }

    // Without a session id there is nothing to probe with: not an administrator.
    fake::FakeNas nas;
    // A sign-in reply with no sid skips the probe and still sets a proxy target, whose sid is the
    // empty text.
    nas.handle("SYNO.API.Auth", "login", [](fake::Call&) { return fake::ok({ { "account", "admin" } }); }, fake::Access::Public);
    AppState state;
    auto response = sign_in_with(state, login_args(https_address(nas))).response;
    EXPECT_EQ(response["is_admin"], false);
    EXPECT_TRUE(nas.requests_for("SYNO.Core.System.Utilization").empty());
    ASSERT_TRUE(proxy_target(state));
    EXPECT_EQ(proxy_target(state)->sid, "") << "no session id: the proxy gets the empty text";
}

// A failed sign-in of any kind leaves the previous session and proxy target untouched, while a
// successful one replaces both.
TEST(NasLogin, ASuccessfulSignInReplacesTheSessionAndAFailedOneKeepsIt)
{
    fake::FakeNas first;
    fake::FakeNas second;
    AppState state;
    ASSERT_EQ(sign_in_with(state, login_args(https_address(first))).response["success"], true);
    auto const first_session = current_session(state);
    auto const first_target = proxy_target(state);
    ASSERT_TRUE(first_target);

    // Failures of every kind leave the first device current, proxy included.
    second.script(fake::Fault::error("SYNO.API.Auth", 400));
    // Both a refusal from a second device and an unreachable address are tried before checking
    // that nothing changed.
    expect_failure(sign_in_with(state, login_args(https_address(second))).response, "No such account or incorrect password", 400);
    auto unreachable = sign_in_with(state, login_args("http://127.0.0.1:" + std::to_string(fake::closed_port()))).response;
    EXPECT_EQ(unreachable["success"], false);
    EXPECT_EQ(current_session(state)->sid, first_session->sid);
    EXPECT_EQ(current_session(state)->port, first.https_port());
    EXPECT_EQ(proxy_target(state), first_target);

    // Success replaces both; the first session is dropped without a sign-out.
    first.clear_requests();
    // Requests to the first device were cleared, and none appear afterwards: the replaced session
    // gets no sign-out.
    ASSERT_EQ(sign_in_with(state, login_args(https_address(second))).response["success"], true);
    EXPECT_EQ(current_session(state)->port, second.https_port());
    EXPECT_EQ(proxy_target(state)->port, second.https_port());
    EXPECT_EQ(proxy_target(state)->sid, *current_session(state)->sid);
    EXPECT_TRUE(first.requests().empty());
}

// The sign-in stores its session while holding the session slot's lock and only then takes the
// proxy lock, so the slot lock is held throughout the wait.
TEST(NasLogin, StoresUnderTheSlotLockBeforeTheProxyLock)
{
    fake::FakeNas nas;
    AppState state;

    // While the test holds the proxy session lock, the sign-in stores its session, then
    // waits for the proxy lock while it holds the session slot's lock.
    auto proxy_hold = state.proxy_session->lock();
    // The sign-in runs on its own thread, because it blocks on the proxy lock that this thread
    // holds.
    auto login = std::async(std::launch::async, [&] { return command("nas_login")(login_args(https_address(nas)), state); });

    // A queue length of two is the test's hold plus the waiting sign-in; eventually polls until
    // that state is reached.
    ASSERT_TRUE(eventually([&] { return state.proxy_session->mutex().queue_length() == 2; }))
        << "the sign-in asks for the proxy lock";
    EXPECT_EQ(state.session->slot_mutex().queue_length(), 1u) << "and holds the slot's lock meanwhile";
    // Releasing the hold lets the sign-in finish. get() then waits for it, after which both locks
    // are free.
    proxy_hold.release();
    auto result = login.get();
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(state.session->slot_mutex().queue_length(), 0u);
    EXPECT_EQ(state.proxy_session->mutex().queue_length(), 0u);
    ASSERT_TRUE(proxy_target(state));
}

TEST(NasLogin, ResolvesQuickConnectIds)
{
    // The fake QuickConnect services put their hosts into the environment, which the four unsetenv
    // calls at the end undo for later tests.
    fake::FakeQuickConnect services;
    services.export_environment();
    fake::FakeNas nas;

    // The directory's answer points both the interface address and the service port at the fake's
    // HTTPS port, so the resolved ID signs in there over HTTPS with a single sign-in request.
    Json const server_info = Json::array({ {
        { "command", "get_server_info" },
        { "errno", 0 },
        { "server", { { "interface", Json::array({ { { "ip", "127.0.0.1" } } }) } } },
        { "service", { { "port", nas.https_port() }, { "relay_ip", "127.0.0.1" }, { "relay_port", nas.https_port() } } },
    } });
    services.on_server_info(services.directory_host(), "tarvelo-test", fake::ServiceReply::json(server_info));
    AppState state;
    auto resolved = sign_in_with(state, login_args("tarvelo-test")).response;
    EXPECT_EQ(resolved["success"], true) << resolved.dump();
    EXPECT_EQ(resolved["host"], "127.0.0.1");
    EXPECT_EQ(resolved["port"], nas.https_port());
    EXPECT_EQ(resolved["use_https"], true);
    EXPECT_EQ(nas.requests_for("SYNO.API.Auth").size(), 1u);

    // A device that answers the probe over plain HTTP only is not signed in to in clear.
    fake::FakeNas::Options plain_options;
    plain_options.serve_https = false;
    fake::FakeNas plain(plain_options);
    // The copy differs only in its service port, which is the plain-only device's HTTP port.
    Json plain_info = server_info;
    plain_info[0]["service"] = { { "port", plain.http_port() } };
    plain_info[0]["server"]["interface"] = Json::array({ { { "ip", "127.0.0.1" } } });
    services.on_server_info(services.directory_host(), "plain-only", fake::ServiceReply::json(plain_info));
    auto in_clear = sign_in_with(state, login_args("plain-only")).response;
    auto const plain_address = "127.0.0.1:" + std::to_string(plain.http_port());
    expect_failure(in_clear, "QuickConnect reached the device at " + plain_address + " over plain HTTP only. To sign in over plain HTTP, which sends the password unencrypted, type http://" + plain_address + " as the address.");
    EXPECT_TRUE(plain.requests_for("SYNO.API.Auth").empty());

    // An ID that the directory does not know fails with the resolution's own text and
    // leaves the session in place.
    services.on_server_info(services.directory_host(), "unknown-id",
        fake::ServiceReply::json(Json::array({ { { "command", "get_server_info" }, { "errno", 4 }, { "errinfo", "get_server_info.go:69[Alias not found]" } } })));
    // The directory's error text is passed through inside two prefixes, and the first device's
    // session stays current.
    auto failed = sign_in_with(state, login_args("unknown-id")).response;
    expect_failure(failed, "QuickConnect resolution failed: QuickConnect error: get_server_info.go:69[Alias not found]");
    EXPECT_TRUE(current_session(state));
    EXPECT_EQ(current_session(state)->port, nas.https_port());

    // Clears the variables the fake services set, so no later test resolves IDs against them.
    for (char const* name : { "TARVELO_CA_FILE", "TARVELO_QC_DIRECTORY_HOST", "TARVELO_QC_CONTROL_HOST", "TARVELO_QC_PORTAL_DOMAIN" })
        ::unsetenv(name);
}

TEST(NasLogout, SignsOutWhenThereIsASessionIdAndAlwaysDrops)
{
    fake::FakeNas nas;
    AppState state;

    // No session: nothing sent, twice in a row.
    for (int round = 0; round < 2; ++round) {
        // With no session, sign-out succeeds with a null result and sends nothing, even when
        // repeated.
        auto result = command("nas_logout")(Json::object(), state);
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->json().is_null());
    }
    EXPECT_TRUE(nas.requests().empty());

    ASSERT_EQ(sign_in_with(state, login_args(https_address(nas))).response["success"], true);
    auto const session = current_session(state);
    auto const target = proxy_target(state);
    nas.clear_requests();
    auto result = command("nas_logout")(Json::object(), state);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->json().is_null());
    auto sent = nas.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].script, "auth.cgi");
    // The sign-out request carries exactly these query fields, with the session's syno token in a
    // header.
    EXPECT_EQ(sent[0].query, (std::map<std::string, std::string> { { "_sid", *session->sid }, { "api", "SYNO.API.Auth" }, { "method", "logout" }, { "session", "Core" }, { "version", "6" } }));
    EXPECT_EQ(sent[0].header("x-syno-token"), *session->synotoken);
    // The session is dropped, but the proxy keeps its target, and the fake shows no open session
    // left.
    EXPECT_FALSE(current_session(state));
    EXPECT_EQ(proxy_target(state), target) << "the proxy keeps its target";
    EXPECT_TRUE(nas.with_state([](fake::NasState& s) { return s.auth.sessions.empty(); }));

    // A session without an id is dropped without a request; a failing sign-out still drops.
    state.session->store(SynologyApi::create("127.0.0.1", nas.https_port(), SynologyApi::Scheme::Https));
    // A stored session with no id is dropped without any request.
    nas.clear_requests();
    ASSERT_TRUE(command("nas_logout")(Json::object(), state));
    EXPECT_TRUE(nas.requests().empty());
    EXPECT_FALSE(current_session(state));

    // A session that has an id but an unreachable device still succeeds and is dropped.
    auto unreachable = SynologyApi::create("127.0.0.1", fake::closed_port(), SynologyApi::Scheme::Https);
    unreachable.sid = "sid";
    state.session->store(unreachable);
    ASSERT_TRUE(command("nas_logout")(Json::object(), state));
    EXPECT_FALSE(current_session(state));
}

TEST(NasLogin, RejectsOnlyMalformedArguments)
{
    fake::FakeNas nas;
    AppState state;
    // A missing address fails the command itself, with an error naming `request` and address, and
    // an address given as a number fails too. Neither reaches the device.
    auto missing = command("nas_login")(Json { { "request", { { "username", "admin" }, { "password", "x" } } } }, state);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("`request`"), std::string::npos) << missing.error();
    EXPECT_NE(missing.error().find("address"), std::string::npos) << missing.error();
    auto wrong = command("nas_login")(Json { { "request", { { "address", 5 }, { "username", "admin" }, { "password", "x" } } } }, state);
    ASSERT_FALSE(wrong);
    EXPECT_TRUE(nas.requests().empty());

    // The array form is read all the same: every field in order, the pin last.
    auto array_form = command("nas_login")(
        Json { { "request", Json::array({ https_address(nas), "admin", "admin-password", nullptr, nullptr, nullptr }) } }, state);
    // The positional form takes six entries, matching the object form's fields, and signs in
    // normally.
    ASSERT_TRUE(array_form) << array_form.error();
    EXPECT_EQ(array_form->json()["success"], true);
}

}
}
