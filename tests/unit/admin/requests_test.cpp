// What each administration request carries, from its inputs alone: its parameters,
// its verb and whether it changes the device.

#include "admin/requests.h"

#include <gtest/gtest.h>

namespace tarvelo::admin {
namespace {

DsmRequest expected(Verb verb, Effect effect, char const* api, char const* version, char const* method, DsmParameters more = {})
{
    more["api"] = api;
    more["version"] = version;
    more["method"] = method;
    return { "entry.cgi", std::move(more), effect, verb };
}

DsmRequest read(char const* api, char const* version, char const* method, DsmParameters more = {})
{
    return expected(Verb::Get, Effect::Reads, api, version, method, std::move(more));
}

DsmRequest post(char const* api, char const* version, char const* method, DsmParameters more = {})
{
    return expected(Verb::Post, Effect::Writes, api, version, method, std::move(more));
}

TEST(AdminRequests, CarryTheirParametersVerbAndEffect)
{
    struct Case {
        char const* what;
        DsmRequest built;
        DsmRequest expected;
    };
    packages::InstallRequest const install { "NoteStation", "https://p.test/a.spk?x=\"1\"", "/volume2", 31457280, "92eb" };
    packages::InstallRequest const bare { "Note\\Station\n", "u", "/volume1", 0, "" };
    Case const cases[] = {
        { "docker list", docker::list(), read("SYNO.Docker.Container", "1", "list", { { "limit", "-1" }, { "offset", "0" }, { "type", "all" } }) },
        { "docker get", docker::get("web"), read("SYNO.Docker.Container", "1", "get", { { "name", "web" } }) },
        { "docker start is a GET that writes", docker::start(""),
            expected(Verb::Get, Effect::Writes, "SYNO.Docker.Container", "1", "start", { { "name", "" } }) },
        { "docker stop is a GET that writes", docker::stop("db"),
            expected(Verb::Get, Effect::Writes, "SYNO.Docker.Container", "1", "stop", { { "name", "db" } }) },
        { "docker resources", docker::resources(), read("SYNO.Docker.Container.Resource", "1", "get") },
        { "installed packages", packages::list_installed(),
            read("SYNO.Core.Package", "2", "list", { { "additional", R"(["description","installed_info","status","startable","install_type","ctl_uninstall"])" } }) },
        { "package server", packages::list_server(), read("SYNO.Core.Package.Server", "2", "list", { { "blforcereload", "false" } }) },
        { "uninstall", packages::uninstall("Text Editor"), post("SYNO.Core.Package.Uninstallation", "1", "uninstall", { { "id", "Text Editor" } }) },
        { "package start", packages::start("x\"y"), post("SYNO.Core.Package.Control", "1", "start", { { "id", "x\"y" } }) },
        { "package stop", packages::stop("AudioStation"), post("SYNO.Core.Package.Control", "1", "stop", { { "id", "AudioStation" } }) },
        { "download, texts as JSON strings", packages::start_download(install),
            post("SYNO.Core.Package.Installation", "1", "install",
                { { "name", R"("NoteStation")" }, { "url", R"("https://p.test/a.spk?x=\"1\"")" }, { "filesize", "31457280" }, { "type", "0" },
                    { "blqinst", "false" }, { "operation", R"("install")" }, { "checksum", R"("92eb")" } }) },
        { "download, no checksum", packages::start_download(bare),
            post("SYNO.Core.Package.Installation", "1", "install",
                { { "name", R"("Note\\Station\n")" }, { "url", R"("u")" }, { "filesize", "0" }, { "type", "0" }, { "blqinst", "false" },
                    { "operation", R"("install")" } }) },
        { "download check", packages::check_download("@SYNOPKG_DOWNLOAD_x"),
            post("SYNO.Core.Package.Installation.Download", "1", "check", { { "taskid", R"("@SYNOPKG_DOWNLOAD_x")" } }) },
        { "download check, invalid UTF-8 replaced", packages::check_download("a\xFF"),
            post("SYNO.Core.Package.Installation.Download", "1", "check", { { "taskid", "\"a\xEF\xBF\xBD\"" } }) },
        { "install file", packages::install_file("@tmp/a.spk", "/volume2"),
            post("SYNO.Core.Package.Installation", "1", "install", { { "path", R"("@tmp/a.spk")" }, { "volume", R"("/volume2")" } }) },
        { "user list", users::list(),
            read("SYNO.Core.User", "1", "list", { { "type", "local" }, { "offset", "0" }, { "limit", "200" }, { "additional", R"(["email","description","expired"])" } }) },
        { "user get", users::get("admin"),
            read("SYNO.Core.User", "1", "get", { { "name", "admin" }, { "additional", R"(["email","description","expired","password_last_change","groups"])" } }) },
        { "create, empty email and description left out", users::create("ann", "", "", ""),
            post("SYNO.Core.User", "1", "create", { { "name", "ann" }, { "password", "" } }) },
        { "create, all given", users::create("ann", "Pw12345678", "a@b.test", "Ann"),
            post("SYNO.Core.User", "1", "create", { { "name", "ann" }, { "password", "Pw12345678" }, { "email", "a@b.test" }, { "description", "Ann" } }) },
        { "edit, an empty email is sent", users::edit("admin", "", std::nullopt), post("SYNO.Core.User", "1", "set", { { "name", "admin" }, { "email", "" } }) },
        { "edit, description only", users::edit("admin", std::nullopt, "Boss"),
            post("SYNO.Core.User", "1", "set", { { "name", "admin" }, { "description", "Boss" } }) },
        { "delete", users::remove("bob"), post("SYNO.Core.User", "1", "delete", { { "name", "bob" } }) },
        { "enable", users::set_enabled("admin", true), post("SYNO.Core.User", "1", "set", { { "name", "admin" }, { "expired", "false" } }) },
        { "disable", users::set_enabled("admin", false), post("SYNO.Core.User", "1", "set", { { "name", "admin" }, { "expired", "true" } }) },
        { "group list", groups::list(), read("SYNO.Core.Group", "1", "list", { { "type", "local" }, { "offset", "0" }, { "limit", "200" } }) },
        { "group members", groups::members("administrators"),
            read("SYNO.Core.Group.Member", "1", "list",
                { { "group", "administrators" }, { "group_name", "administrators" }, { "offset", "0" }, { "limit", "200" } }) },
        { "quota by user", quotas::by_user("admin"), read("SYNO.Core.Quota", "1", "get", { { "user", "admin" } }) },
        { "quota by name", quotas::by_name("admin"), read("SYNO.Core.Quota", "1", "get", { { "name", "admin" } }) },
        { "share list", permissions::share_list(), read("SYNO.Core.Share", "1", "list") },
        { "app list", permissions::app_list(), read("SYNO.Core.AppPriv.App", "2", "list") },
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.built, c.expected) << c.what;
}

TEST(AdminRequests, WriteCompoundEntriesInKeyOrder)
{
    struct Case {
        char const* what;
        Json built;
        char const* text;
    };
    Case const cases[] = {
        { "quota in bytes", quotas::set("admin", "/volume1", 1024),
            R"({"api":"SYNO.Core.Quota","method":"set","name":"admin","user_quota":[{"quota":1073741824,"volume":"/volume1"}],"version":1})" },
        { "largest quota", quotas::set("admin", "/volume1", quotas::largest_mb),
            R"({"api":"SYNO.Core.Quota","method":"set","name":"admin","user_quota":[{"quota":18446744073708503040,"volume":"/volume1"}],"version":1})" },
        { "permissions of a user", permissions::list_by_user("admin"),
            R"({"api":"SYNO.Core.Share.Permission","method":"list_by_user","name":"admin","user_group_type":"local_user","version":1})" },
        { "read-write", permissions::set("public", "admin", "rw"),
            R"({"api":"SYNO.Core.Share.Permission","method":"set","name":"public","permissions":[{"is_deny":false,"is_readonly":false,"is_writable":true,"name":"admin"}],"user_group_type":"local_user","version":1})" },
        { "read-only", permissions::set("public", "admin", "ro"),
            R"({"api":"SYNO.Core.Share.Permission","method":"set","name":"public","permissions":[{"is_deny":false,"is_readonly":true,"is_writable":false,"name":"admin"}],"user_group_type":"local_user","version":1})" },
        { "deny", permissions::set("public", "admin", "deny"),
            R"({"api":"SYNO.Core.Share.Permission","method":"set","name":"public","permissions":[{"is_deny":true,"is_readonly":false,"is_writable":false,"name":"admin"}],"user_group_type":"local_user","version":1})" },
        { "another text sets no flag", permissions::set("public", "admin", "RW"),
            R"({"api":"SYNO.Core.Share.Permission","method":"set","name":"public","permissions":[{"is_deny":false,"is_readonly":false,"is_writable":false,"name":"admin"}],"user_group_type":"local_user","version":1})" },
        { "rules of an application", permissions::rules_of("A"), R"({"api":"SYNO.Core.AppPriv.Rule","app_id":"A","method":"list","version":1})" },
        { "allow", permissions::set_rule("A", "admin", "allow"),
            R"({"api":"SYNO.Core.AppPriv.Rule","method":"set","rules":[{"allow_ip":["all"],"app_id":"A","deny_ip":[],"entity_name":"admin","entity_type":"user"}],"version":1})" },
        { "deny rule", permissions::set_rule("A", "admin", "deny"),
            R"({"api":"SYNO.Core.AppPriv.Rule","method":"set","rules":[{"allow_ip":[],"app_id":"A","deny_ip":["all"],"entity_name":"admin","entity_type":"user"}],"version":1})" },
        { "another action deletes the rule", permissions::set_rule("A", "admin", "Allow"),
            R"({"api":"SYNO.Core.AppPriv.Rule","app_id":"A","entity_name":"admin","entity_type":"user","method":"delete","version":1})" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.built.dump(), c.text) << c.what;
}

}
}
