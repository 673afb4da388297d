// What each administration command sends, and what it answers.

#include "admin/commands.h"
#include "sent_parameters.h"
#include "support/signed_in_device.h"

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

using admin_testing::Parameters;
using admin_testing::sent;
using testing_support::SignedInDevice;

// Builds the parameter map that one entry.cgi call is expected to send: the call's own parameters
// plus api, version and method. These three are written after `own` is taken in, so they overwrite
// any keys of the same name.
Parameters dsm(char const* api, char const* version, char const* method, Parameters own = {})
{
    own["api"] = api;
    own["version"] = version;
    own["method"] = method;
    return own;
}

// The expected parameters of a compound request: the command's calls as one JSON text under
// `compound`, sent through SYNO.Entry.Request version 1 with stop_when_error false. The text is
// compared as a string, so its keys must appear in the order the command writes them, which is
// alphabetical in every case below.
Parameters compound(std::string text)
{
    return dsm("SYNO.Entry.Request", "1", "request", { { "stop_when_error", "false" }, { "compound", std::move(text) } });
}

// One command run: its name, its arguments, the HTTP verb expected, and the parameters expected
// apart from the session id.
struct Case {
    char const* command;
    Json args;
    char const* verb;
    Parameters expected;
};

// quotaMb is turned into bytes by multiplying by 2^20: 1024 MiB gives 1073741824, and the largest
// accepted value, 17592186044415 (2^44 − 1), gives 2^64 − 2^20 = 18446744073708503040.
// share_permission_set matches perm case-sensitively, so "RW" sets none of the three flags. In
// app_priv_set_rule, an action other than exactly "allow" or "deny", here "Allow", becomes a
// delete of the rule. app_priv_rules_batch keeps duplicate ids in their order, and an empty list
// still sends one compound request with "[]".
TEST(AdminCommands, SendTheirRequestWithExactParameters)
{
    // user_list sends offset 0 and limit 200 when they are absent or null, and passes the u32
    // maximum 4294967295 through. user_create keeps an empty password but omits an empty email and
    // description. user_edit keeps an empty email but omits a null description. user_set_enabled
    // inverts `enabled` into `expired`. user_quota sends the account as `user`, while
    // user_quota_dsm sends it as `name`. group_member_list sends the group twice, as `group` and
    // as `group_name`.
    Case const cases[] = {
        { "docker_list", {}, "GET", dsm("SYNO.Docker.Container", "1", "list", { { "limit", "-1" }, { "offset", "0" }, { "type", "all" } }) },
        { "docker_get_container", { { "name", "web" } }, "GET", dsm("SYNO.Docker.Container", "1", "get", { { "name", "web" } }) },
        { "docker_start", { { "name", "" } }, "GET", dsm("SYNO.Docker.Container", "1", "start", { { "name", "" } }) },
        { "docker_stop", { { "name", "db" } }, "GET", dsm("SYNO.Docker.Container", "1", "stop", { { "name", "db" } }) },
        { "docker_get_resource", {}, "GET", dsm("SYNO.Docker.Container.Resource", "1", "get") },
        { "package_list_installed", {}, "GET",
            dsm("SYNO.Core.Package", "2", "list", { { "additional", R"(["description","installed_info","status","startable","install_type","ctl_uninstall"])" } }) },
        { "package_list_server", {}, "GET", dsm("SYNO.Core.Package.Server", "2", "list", { { "blforcereload", "false" } }) },
        { "package_uninstall", { { "id", "Text Editor" } }, "POST", dsm("SYNO.Core.Package.Uninstallation", "1", "uninstall", { { "id", "Text Editor" } }) },
        { "package_start", { { "id", "x\"y" } }, "POST", dsm("SYNO.Core.Package.Control", "1", "start", { { "id", "x\"y" } }) },
        { "package_stop", { { "id", "AudioStation" } }, "POST", dsm("SYNO.Core.Package.Control", "1", "stop", { { "id", "AudioStation" } }) },
        { "user_list", {}, "GET",
            dsm("SYNO.Core.User", "1", "list", { { "type", "local" }, { "offset", "0" }, { "limit", "200" }, { "additional", R"(["email","description","expired"])" } }) },
        { "user_list", { { "offset", 5000 }, { "limit", 1000 } }, "GET",
            dsm("SYNO.Core.User", "1", "list", { { "type", "local" }, { "offset", "5000" }, { "limit", "1000" }, { "additional", R"(["email","description","expired"])" } }) },
        { "user_list", { { "offset", 4294967295ull }, { "limit", nullptr } }, "GET",
            dsm("SYNO.Core.User", "1", "list", { { "type", "local" }, { "offset", "4294967295" }, { "limit", "200" }, { "additional", R"(["email","description","expired"])" } }) },
        { "user_get", { { "name", "admin" } }, "GET",
            dsm("SYNO.Core.User", "1", "get", { { "name", "admin" }, { "additional", R"(["email","description","expired","password_last_change","groups"])" } }) },
        { "user_quota", { { "name", "admin" } }, "GET", dsm("SYNO.Core.Quota", "1", "get", { { "user", "admin" } }) },
        { "user_quota_dsm", { { "name", "admin" } }, "GET", dsm("SYNO.Core.Quota", "1", "get", { { "name", "admin" } }) },
        { "user_create", { { "name", "ann" }, { "password", "" }, { "email", "" }, { "description", "" } }, "POST",
            dsm("SYNO.Core.User", "1", "create", { { "name", "ann" }, { "password", "" } }) },
        { "user_create", { { "name", "ann" }, { "password", "Pw12345678" }, { "email", "a@b.test" }, { "description", "Ann" } }, "POST",
            dsm("SYNO.Core.User", "1", "create", { { "name", "ann" }, { "password", "Pw12345678" }, { "email", "a@b.test" }, { "description", "Ann" } }) },
        { "user_edit", { { "name", "admin" }, { "email", "" }, { "description", nullptr } }, "POST",
            dsm("SYNO.Core.User", "1", "set", { { "name", "admin" }, { "email", "" } }) },
        { "user_edit", { { "name", "admin" }, { "description", "Boss" } }, "POST",
            dsm("SYNO.Core.User", "1", "set", { { "name", "admin" }, { "description", "Boss" } }) },
        { "user_delete", { { "name", "bob" } }, "POST", dsm("SYNO.Core.User", "1", "delete", { { "name", "bob" } }) },
        { "user_set_enabled", { { "name", "admin" }, { "enabled", true } }, "POST", dsm("SYNO.Core.User", "1", "set", { { "name", "admin" }, { "expired", "false" } }) },
        { "user_set_enabled", { { "name", "admin" }, { "enabled", false } }, "POST", dsm("SYNO.Core.User", "1", "set", { { "name", "admin" }, { "expired", "true" } }) },
        { "group_list", {}, "GET", dsm("SYNO.Core.Group", "1", "list", { { "type", "local" }, { "offset", "0" }, { "limit", "200" } }) },
        { "group_member_list", { { "group", "administrators" } }, "GET",
            dsm("SYNO.Core.Group.Member", "1", "list", { { "group", "administrators" }, { "group_name", "administrators" }, { "offset", "0" }, { "limit", "200" } }) },
        { "user_quota_set", { { "userName", "admin" }, { "volume", "/volume1" }, { "quotaMb", 1024 } }, "GET",
            compound(R"([{"api":"SYNO.Core.Quota","method":"set","name":"admin","user_quota":[{"quota":1073741824,"volume":"/volume1"}],"version":1}])") },
        { "user_quota_set", { { "userName", "admin" }, { "volume", "/volume1" }, { "quotaMb", 0 } }, "GET",
            compound(R"([{"api":"SYNO.Core.Quota","method":"set","name":"admin","user_quota":[{"quota":0,"volume":"/volume1"}],"version":1}])") },
        { "user_quota_set", { { "userName", "admin" }, { "volume", "/volume1" }, { "quotaMb", 17592186044415ull } }, "GET",
            compound(R"([{"api":"SYNO.Core.Quota","method":"set","name":"admin","user_quota":[{"quota":18446744073708503040,"volume":"/volume1"}],"version":1}])") },
        { "share_list", {}, "GET", dsm("SYNO.Core.Share", "1", "list") },
        { "app_priv_list", {}, "GET", dsm("SYNO.Core.AppPriv.App", "2", "list") },
        { "share_permissions_by_user", { { "name", "admin" } }, "GET",
            compound(R"([{"api":"SYNO.Core.Share.Permission","method":"list_by_user","name":"admin","user_group_type":"local_user","version":1}])") },
        { "share_permission_set", { { "shareName", "public" }, { "userName", "admin" }, { "perm", "rw" } }, "GET",
            compound(R"([{"api":"SYNO.Core.Share.Permission","method":"set","name":"public","permissions":[{"is_deny":false,"is_readonly":false,"is_writable":true,"name":"admin"}],"user_group_type":"local_user","version":1}])") },
        { "share_permission_set", { { "shareName", "public" }, { "userName", "admin" }, { "perm", "ro" } }, "GET",
            compound(R"([{"api":"SYNO.Core.Share.Permission","method":"set","name":"public","permissions":[{"is_deny":false,"is_readonly":true,"is_writable":false,"name":"admin"}],"user_group_type":"local_user","version":1}])") },
        { "share_permission_set", { { "shareName", "public" }, { "userName", "admin" }, { "perm", "deny" } }, "GET",
            compound(R"([{"api":"SYNO.Core.Share.Permission","method":"set","name":"public","permissions":[{"is_deny":true,"is_readonly":false,"is_writable":false,"name":"admin"}],"user_group_type":"local_user","version":1}])") },
        { "share_permission_set", { { "shareName", "public" }, { "userName", "admin" }, { "perm", "RW" } }, "GET",
            compound(R"([{"api":"SYNO.Core.Share.Permission","method":"set","name":"public","permissions":[{"is_deny":false,"is_readonly":false,"is_writable":false,"name":"admin"}],"user_group_type":"local_user","version":1}])") },
        { "app_priv_rules_batch", { { "appIds", { "A", "B", "A" } } }, "GET",
            compound(R"([{"api":"SYNO.Core.AppPriv.Rule","app_id":"A","method":"list","version":1},{"api":"SYNO.Core.AppPriv.Rule","app_id":"B","method":"list","version":1},{"api":"SYNO.Core.AppPriv.Rule","app_id":"A","method":"list","version":1}])") },
        { "app_priv_rules_batch", { { "appIds", Json::array() } }, "GET", compound("[]") },
        { "app_priv_set_rule", { { "appId", "A" }, { "userName", "admin" }, { "action", "allow" } }, "GET",
            compound(R"([{"api":"SYNO.Core.AppPriv.Rule","method":"set","rules":[{"allow_ip":["all"],"app_id":"A","deny_ip":[],"entity_name":"admin","entity_type":"user"}],"version":1}])") },
        { "app_priv_set_rule", { { "appId", "A" }, { "userName", "admin" }, { "action", "deny" } }, "GET",
            compound(R"([{"api":"SYNO.Core.AppPriv.Rule","method":"set","rules":[{"allow_ip":[],"app_id":"A","deny_ip":["all"],"entity_name":"admin","entity_type":"user"}],"version":1}])") },
        { "app_priv_set_rule", { { "appId", "A" }, { "userName", "admin" }, { "action", "Allow" } }, "GET",
            compound(R"([{"api":"SYNO.Core.AppPriv.Rule","app_id":"A","entity_name":"admin","entity_type":"user","method":"delete","version":1}])") },
    };
    SignedInDevice device;
    for (auto const& c : cases) {
        // The trace names the command and its arguments, so a failing expectation points at its
        // case.
        SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
        // Clearing first lets the count below see only this command's requests.
        device.nas.clear_requests();
        // A case written with {} holds null, which is replaced with an empty object before the
        // run.
        auto result = device.run(c.command, c.args.is_null() ? Json::object() : c.args);
        EXPECT_TRUE(result.has_value()) << (result ? "" : result.error());
        auto requests = device.nas.requests();
        // Each command must make exactly one request; the assertion stops the test before indexing
        // an empty list.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, c.verb);
        EXPECT_EQ(requests[0].path, "/webapi/entry.cgi");
        // `sent` strips _sid, so the session id is checked on its own below rather than being
        // carried in every expected map.
        EXPECT_EQ(sent(requests[0]), c.expected);
        EXPECT_TRUE(requests[0].has_param("_sid"));
        // A POST must carry all its parameters in the form body and none in the query string.
        if (std::string(c.verb) == "POST") {
            EXPECT_TRUE(requests[0].query.empty());
        }
        EXPECT_FALSE(requests[0].unhandled);
    }
}

// Every administration command by name, twenty-nine of them; the test compares only this count
// with admin_commands(), not the names themselves.
char const* const all_commands[] = { "docker_list", "docker_get_container", "docker_start", "docker_stop", "docker_restart",
    "docker_get_resource", "package_list_installed", "package_list_server", "package_install", "package_uninstall", "package_start",
    "package_stop", "user_list", "user_get", "user_quota", "user_create", "user_edit", "user_delete", "user_set_enabled",
    "user_quota_dsm", "user_quota_set", "group_list", "group_member_list", "share_permissions_by_user", "share_permission_set",
    "share_list", "app_priv_list", "app_priv_rules_batch", "app_priv_set_rule" };

// One argument object holding every key any command here reads, each of a type and range those
// commands accept. Each run is therefore expected to get past argument checking and reach the
// session.
Json full_arguments()
{
    return { { "name", "n" }, { "id", "i" }, { "url", "u" }, { "volume", "/volume1" }, { "size", 1 }, { "checksum", "" }, { "password", "p" },
        { "email", "e" }, { "description", "d" }, { "enabled", true }, { "group", "g" }, { "userName", "n" }, { "quotaMb", 1 },
        { "shareName", "s" }, { "perm", "rw" }, { "appIds", Json::array({ "a" }) }, { "appId", "a" }, { "action", "allow" } };
}

TEST(AdminCommands, AreTheTwentyNineAndAnswerNotConnectedWithoutASession)
{
    EXPECT_EQ(admin_commands().size(), std::size(all_commands));
    // A fresh AppState holds no signed-in session, so every command must answer with the error
    // "Not connected" rather than a reply.
    AppState state;
    for (auto const* name : all_commands) {
        auto result = testing_support::run_command(name, full_arguments(), state);
        ASSERT_FALSE(result.has_value()) << name;
        EXPECT_EQ(result.error(), "Not connected") << name;
    }
}

TEST(AdminCommands, RejectBadArgumentsBeforeSendingAnything)
{
    // One argument set that must be refused, with the exact error text, which names the key, the
    // command and the reason.
    struct Bad {
        char const* command;
        Json args;
        std::string error;
    };
    // 4294967296 is 2^32, one past the u32 maximum. 17592186044416 is 2^44, one past the largest
    // quotaMb, since 2^44 MiB is 2^64 bytes, which a 64-bit count cannot hold. A required string
    // rejects null, as email does here, and a boolean or u64 field rejects the same value written
    // as a string.
    Bad const cases[] = {
        { "user_create", { { "name", "a" }, { "password", "p" }, { "email", "" } },
            "invalid args `description` for command `user_create`: command user_create missing required key description" },
        { "user_create", { { "name", "a" }, { "password", "p" }, { "email", nullptr }, { "description", "" } },
            "invalid args `email` for command `user_create`: invalid type: null, expected a string" },
        { "user_set_enabled", { { "name", "a" }, { "enabled", "true" } },
            "invalid args `enabled` for command `user_set_enabled`: invalid type: string \"true\", expected a boolean" },
        { "user_list", { { "limit", 4294967296ull } }, "invalid args `limit` for command `user_list`: invalid value: integer `4294967296`, expected u32" },
        { "user_list", { { "offset", -1 } }, "invalid args `offset` for command `user_list`: invalid value: integer `-1`, expected u32" },
        { "docker_restart", Json::object(), "invalid args `name` for command `docker_restart`: command docker_restart missing required key name" },
        { "user_quota_set", { { "userName", "a" }, { "volume", "/volume1" }, { "quotaMb", -1 } },
            "invalid args `quotaMb` for command `user_quota_set`: invalid value: integer `-1`, expected u64" },
        { "user_quota_set", { { "userName", "a" }, { "volume", "/volume1" }, { "quotaMb", 17592186044416ull } },
            "invalid args `quotaMb` for command `user_quota_set`: 17592186044416 MiB is more than 64 bits of bytes hold (at most 17592186044415)" },
        { "share_permission_set", { { "shareName", "s" }, { "userName", "u" }, { "perm", nullptr } },
            "invalid args `perm` for command `share_permission_set`: invalid type: null, expected a string" },
        { "app_priv_rules_batch", { { "appIds", Json::array({ "a", 1 }) } },
            "invalid args `appIds` for command `app_priv_rules_batch`: invalid type: integer `1`, expected a string" },
        { "package_install", { { "id", "x" }, { "url", "u" }, { "volume", "v" }, { "size", "12" }, { "checksum", "" } },
            "invalid args `size` for command `package_install`: invalid type: string \"12\", expected u64" },
    };
    SignedInDevice device;
    for (auto const& c : cases) {
        auto result = device.run(c.command, c.args);
        ASSERT_FALSE(result.has_value()) << c.command;
        EXPECT_EQ(result.error(), c.error);
    }
    // Across all the cases, nothing may have been sent: arguments are checked before any request
    // goes out.
    EXPECT_TRUE(device.nas.requests().empty());
}

TEST(AdminCommands, HandTheDevicesRefusalBackAsTheAnswer)
{
    auto content = fake::demo_state();
    // The guest account on the demo state is refused these calls, as the code 105 below shows.
    SignedInDevice device(content, "guest", "guest");
    for (auto const* name : { "user_list", "docker_list", "package_list_installed", "share_list", "app_priv_list" }) {
        // value() requires the command itself to succeed, so the device's refusal comes back as
        // the reply, not as an error.
        auto reply = device.value(name);
        EXPECT_EQ(reply["success"], false) << name;
        EXPECT_EQ(reply["error"]["code"], 105) << name;
    }
    // The compound commands reduce a refusal to a bare {"success": false} and drop the device's
    // error. The rules batch still answers success, with an empty rule list for the id.
    EXPECT_EQ(device.value("user_quota_set", { { "userName", "guest" }, { "volume", "/volume1" }, { "quotaMb", 1 } }), Json({ { "success", false } }));
    EXPECT_EQ(device.value("share_permissions_by_user", { { "name", "guest" } }), Json({ { "success", false } }));
    EXPECT_EQ(device.value("app_priv_rules_batch", { { "appIds", { "SYNO.Desktop" } } }),
        Json({ { "data", { { "SYNO.Desktop", Json::array() } } }, { "success", true } }));
}

TEST(AdminCommands, PassTransportFailuresThrough)
{
    SignedInDevice device;
    // The fake answers the next user call with a body that is not JSON, and the command's error
    // carries the parser's message.
    device.nas.script(fake::Fault::not_json("SYNO.Core.User"));
    auto result = device.run("user_list");
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().starts_with("JSON parse error: ")) << result.error();
    // The same holds for the compound path, which goes through SYNO.Entry.Request.
    device.nas.script(fake::Fault::not_json("SYNO.Entry.Request"));
    result = device.run("share_permission_set", { { "shareName", "public" }, { "userName", "admin" }, { "perm", "rw" } });
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().starts_with("JSON parse error: ")) << result.error();
}

}
}
