// Sign-in roads of the fake device: accounts, two-step codes, remembered devices,
// session names, and the checks on later calls.

#include "device_client.h"

#include <gtest/gtest.h>

namespace tarvelo::fake::testing {
namespace {

NasState accounts_state()
{
    // Starting from default_state keeps the device and other parts at their defaults and replaces
    // only the accounts.
    auto state = default_state();
    // Fields are name, password, a flag, an optional two-step code and a final flag. alice and bob
    // differ only in the first flag: alice may call the administrator APIs and bob gets 105.
    // carol's code is the one later sent as otp_code, and dave, the only account with the last
    // flag set, is refused with 401.
    state.auth.accounts = {
        { "alice", "wonder", true, std::nullopt, false },
        { "bob", "builder", false, std::nullopt, false },
        { "carol", "secret", true, std::string("246810"), false },
        { "dave", "locked", true, std::nullopt, true },
    };
    return state;
}

FakeNas::Options with_accounts()
{
    FakeNas::Options options;
    options.state = accounts_state();
    return options;
}

TEST(FakeNasSignIn, RefusalsCarryTheCodesRealDevicesAnswer)
{
    FakeNas nas(with_accounts());
    struct Case {
        char const* account;
        char const* password;
        Params extra;
        // A wrong password and an unknown account both give 400. carol's correct password without
        // a code gives 403, a wrong code 404, and a device_id that is no issued token 403, the
        // same as no code.
        int code;
    } const cases[] = {
        { "alice", "wrong", {}, 400 },
        { "nobody", "wonder", {}, 400 },
        { "dave", "locked", {}, 401 },
        { "carol", "secret", {}, 403 },
        { "carol", "secret", { { "otp_code", "000000" } }, 404 },
        { "carol", "secret", { { "device_id", "not-a-token" } }, 403 },
    };
    for (auto const& c : cases) {
        // A fresh client per case keeps any session from carrying over between cases.
        DeviceClient device(nas);
        auto reply = device.login(c.account, c.password, c.extra);
        EXPECT_EQ(reply["success"], false) << c.account;
        EXPECT_EQ(error_code_of(reply), c.code) << c.account;
    }
    // No refusal may leave a session behind in the state.
    nas.with_state([](NasState& state) { EXPECT_TRUE(state.auth.sessions.empty()); });
}

TEST(FakeNasSignIn, SuccessGivesSessionIdAndTokenOnlyWhenAsked)
{
    FakeNas nas(with_accounts());
    DeviceClient with_token(nas);
    auto reply = with_token.login("alice", "wonder");
    ASSERT_EQ(reply["success"], true) << reply;
    EXPECT_TRUE(reply["data"]["sid"].is_string());
    // A default sign-in asks for a token, so synotoken must be a real value and not the dashes
    // sent when none is issued.
    EXPECT_NE(reply["data"]["synotoken"], "--------");
    EXPECT_FALSE(reply["data"].contains("device_id"));

    DeviceClient without_token(nas);
    // enable_syno_token no makes the reply carry the dashes in place of a token, and the
    // FileStation sign-in gets a sid of its own.
    reply = without_token.login("alice", "wonder", { { "enable_syno_token", "no" }, { "session", "FileStation" } });
    ASSERT_EQ(reply["success"], true);
    EXPECT_EQ(reply["data"]["synotoken"], "--------");
    EXPECT_NE(reply["data"]["sid"], with_token.sid());
    // A session without token is served without X-SYNO-TOKEN.
    EXPECT_EQ(without_token.api("SYNO.DSM.Info", "getinfo", {}, "2")["success"], true);
}

TEST(FakeNasSignIn, TwoStepCodeCanRememberTheDevice)
{
    FakeNas nas(with_accounts());
    DeviceClient first(nas);
    // A correct code with enable_device_token yes returns a token under device_id; did stays
    // absent unless the state asks for it.
    auto reply = first.login("carol", "secret", { { "otp_code", "246810" }, { "enable_device_token", "yes" }, { "device_name", "Test" } });
    ASSERT_EQ(reply["success"], true) << reply;
    auto token = reply["data"]["device_id"];
    ASSERT_TRUE(token.is_string());
    EXPECT_FALSE(reply["data"].contains("did"));

    DeviceClient later(nas);
    // Sending the remembered device_id in place of otp_code is enough for carol's later sign-in.
    reply = later.login("carol", "secret", { { "device_id", token.get<std::string>() }, { "device_name", "Test" } });
    EXPECT_EQ(reply["success"], true) << reply;
    // The token belongs to carol; another two-step account still needs its code.
    nas.with_state([](NasState& state) { state.auth.accounts.push_back({ "erin", "pw", true, std::string("111111"), false }); });
    DeviceClient other(nas);
    EXPECT_EQ(error_code_of(other.login("erin", "pw", { { "device_id", token.get<std::string>() } })), 403);

    // A correct code without enable_device_token signs in without a token.
    DeviceClient plain(nas);
    reply = plain.login("carol", "secret", { { "otp_code", "246810" } });
    EXPECT_EQ(reply["success"], true);
    EXPECT_FALSE(reply["data"].contains("device_id"));
}

TEST(FakeNasSignIn, OlderDevicesNameTheTokenDid)
{
    auto options = with_accounts();
    // names_device_token_did switches the reply key for the remembered-device token from device_id
    // to did.
    options.state.auth.names_device_token_did = true;
    FakeNas nas(std::move(options));
    DeviceClient device(nas);
    auto reply = device.login("carol", "secret", { { "otp_code", "246810" }, { "enable_device_token", "yes" } });
    EXPECT_TRUE(reply["data"]["did"].is_string()) << reply;
    EXPECT_FALSE(reply["data"].contains("device_id"));
}

TEST(FakeNasSignIn, RefusedSessionNameAnswers402AndOthersStillWork)
{
    auto options = with_accounts();
    // A sign-in without a session parameter is refused with 402 while FileStation version 3
    // passes, so the refusal goes by session name.
    options.state.auth.refused_sessions = { "Core" };
    FakeNas nas(std::move(options));
    DeviceClient core(nas);
    EXPECT_EQ(error_code_of(core.login("alice", "wonder")), 402);
    DeviceClient file_station(nas);
    EXPECT_EQ(file_station.login("alice", "wonder", { { "session", "FileStation" }, { "version", "3" } })["success"], true);
}

TEST(FakeNasSignIn, SignInAlsoWorksOnEntryCgiAndOverPlainHttp)
{
    FakeNas nas(with_accounts());
    DeviceClient device(nas, Scheme::Http);
    // Sign-in is sent to entry.cgi with version 7 instead of auth.cgi, over plain HTTP, and the
    // record keeps the scheme.
    auto reply = device.call("entry.cgi", { { "api", "SYNO.API.Auth" }, { "version", "7" }, { "method", "login" }, { "account", "alice" }, { "passwd", "wonder" } });
    EXPECT_EQ(reply["success"], true) << reply;
    EXPECT_EQ(nas.requests().at(0).scheme, Scheme::Http);
}

TEST(FakeNasSession, LaterCallsNeedTheSessionAndItsToken)
{
    FakeNas nas(with_accounts());
    DeviceClient device(nas);
    ASSERT_EQ(device.login("alice", "wonder")["success"], true);
    auto sid = device.sid();
    auto token = device.synotoken();
    EXPECT_EQ(device.api("SYNO.DSM.Info", "getinfo", {}, "2")["success"], true);

    // Each case uses a fresh client set to the given sid and token: an empty sid, a made-up sid,
    // the real sid without its token and the real sid with a token prefixed by x all give 119.
    struct Case {
        char const* name;
        std::string sid;
        std::string token;
        int code;
    } const cases[] = {
        { "no session", "", "", 119 },
        { "unknown session", "made-up", token, 119 },
        { "token missing", sid, "", 119 },
        { "wrong token", sid, "x" + token, 119 },
    };
    for (auto const& c : cases) {
        DeviceClient other(nas);
        other.set_session(c.sid, c.token);
        EXPECT_EQ(error_code_of(other.api("SYNO.DSM.Info", "getinfo", {}, "2")), c.code) << c.name;
    }

    // The token may also travel as the SynoToken parameter.
    DeviceClient by_parameter(nas);
    by_parameter.set_session(sid, "");
    // With the header empty, the token sent as the SynoToken parameter is accepted in its place.
    EXPECT_EQ(by_parameter.api("SYNO.DSM.Info", "getinfo", { { "SynoToken", token } }, "2")["success"], true);

    // Marking the session expired in the state gives 106, a different code from the 119 of an
    // unknown session.
    nas.with_state([&](NasState& state) { state.auth.sessions.at(sid).expired = true; });
    EXPECT_EQ(error_code_of(device.api("SYNO.DSM.Info", "getinfo", {}, "2")), 106);
}

TEST(FakeNasSession, AdministratorApisRefuseOtherAccounts)
{
    FakeNas nas(with_accounts());
    DeviceClient admin(nas);
    ASSERT_EQ(admin.login("alice", "wonder")["success"], true);
    DeviceClient user(nas);
    ASSERT_EQ(user.login("bob", "builder")["success"], true);
    EXPECT_EQ(admin.api("SYNO.Core.System.Utilization", "get")["success"], true);
    EXPECT_EQ(error_code_of(user.api("SYNO.Core.System.Utilization", "get")), 105);
    EXPECT_EQ(error_code_of(user.api("SYNO.Storage.CGI.Storage", "load_info")), 105);
    // bob gets 105 on Utilization and Storage, but DSM.Info answers any signed-in account.
    EXPECT_EQ(user.api("SYNO.DSM.Info", "getinfo", {}, "2")["success"], true);
}

TEST(FakeNasSession, LogoutEndsTheSession)
{
    FakeNas nas(with_accounts());
    DeviceClient device(nas);
    ASSERT_EQ(device.login("alice", "wonder")["success"], true);
    auto reply = device.call("auth.cgi", { { "api", "SYNO.API.Auth" }, { "version", "6" }, { "method", "logout" }, { "session", "Core" } });
    // Logout answers with nothing but success true; after it the old sid gives 119 and the session
    // map is empty.
    EXPECT_EQ(reply, (Json { { "success", true } }));
    EXPECT_EQ(error_code_of(device.api("SYNO.DSM.Info", "getinfo", {}, "2")), 119);
    nas.with_state([](NasState& state) { EXPECT_TRUE(state.auth.sessions.empty()); });
}

}
}
