// Administration requests from their inputs alone: whether each changes the device,
// and the texts of the installation requests.

#include "admin/requests.h"

#include <gtest/gtest.h>

namespace tarvelo::admin {
namespace {

// What each request sends, its verb and its compound entries are pinned on the wire
// (commands_test.cpp, install_test.cpp). What the wire does not show is whether a
// request changes the device (a GET may, and is then never sent twice), and how the
// installation requests write their texts as JSON strings.
TEST(AdminRequests, SayWhetherTheyChangeTheDevice)
{
    struct Case {
        char const* what;
        DsmRequest built;
        Effect effect;
    };
    packages::InstallRequest const install { "NoteStation", "https://p.test/a.spk", "/volume1", 1, "" };
    Case const cases[] = {
        { "docker list", docker::list(), Effect::Reads },
        { "docker get", docker::get("web"), Effect::Reads },
        { "docker resources", docker::resources(), Effect::Reads },
        { "docker start is a GET that writes", docker::start("web"), Effect::Writes },
        { "docker stop is a GET that writes", docker::stop("web"), Effect::Writes },
        { "installed packages", packages::list_installed(), Effect::Reads },
        { "package server", packages::list_server(), Effect::Reads },
        { "uninstall", packages::uninstall("x"), Effect::Writes },
        { "package start", packages::start("x"), Effect::Writes },
        { "package stop", packages::stop("x"), Effect::Writes },
        { "download", packages::start_download(install), Effect::Writes },
        { "download check", packages::check_download("t"), Effect::Writes },
        { "install file", packages::install_file("@tmp/a.spk", "/volume1"), Effect::Writes },
        { "user list", users::list(), Effect::Reads },
        { "user get", users::get("admin"), Effect::Reads },
        { "create", users::create("ann", "p", "", ""), Effect::Writes },
        { "edit", users::edit("admin", "", std::nullopt), Effect::Writes },
        { "delete", users::remove("bob"), Effect::Writes },
        { "enable", users::set_enabled("admin", true), Effect::Writes },
        { "group list", groups::list(), Effect::Reads },
        { "group members", groups::members("administrators"), Effect::Reads },
        { "quota by user", quotas::by_user("admin"), Effect::Reads },
        { "quota by name", quotas::by_name("admin"), Effect::Reads },
        { "share list", permissions::share_list(), Effect::Reads },
        { "app list", permissions::app_list(), Effect::Reads },
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.built.effect, c.effect) << c.what;
}

TEST(AdminRequests, InstallationTextsAreJsonStrings)
{
    struct Case {
        char const* what;
        DsmRequest built;
        DsmParameters texts; // the parameters besides api, version and method
    };
    packages::InstallRequest const install { "NoteStation", "https://p.test/a.spk?x=\"1\"", "/volume2", 31457280, "92eb" };
    packages::InstallRequest const bare { "Note\\Station\n", "u", "/volume1", 0, "" };
    Case const cases[] = {
        { "download", packages::start_download(install),
            { { "name", R"("NoteStation")" }, { "url", R"("https://p.test/a.spk?x=\"1\"")" }, { "filesize", "31457280" }, { "type", "0" },
                { "blqinst", "false" }, { "operation", R"("install")" }, { "checksum", R"("92eb")" } } },
        { "download, escapes and no checksum", packages::start_download(bare),
            { { "name", R"("Note\\Station\n")" }, { "url", R"("u")" }, { "filesize", "0" }, { "type", "0" }, { "blqinst", "false" },
                { "operation", R"("install")" } } },
        { "download check", packages::check_download("@SYNOPKG_DOWNLOAD_x"), { { "taskid", R"("@SYNOPKG_DOWNLOAD_x")" } } },
        { "download check, invalid UTF-8 replaced", packages::check_download("a\xFF"), { { "taskid", "\"a\xEF\xBF\xBD\"" } } },
        { "install file", packages::install_file("@tmp/a.spk", "/volume2"), { { "path", R"("@tmp/a.spk")" }, { "volume", R"("/volume2")" } } },
    };
    for (auto const& c : cases) {
        auto texts = c.built.params;
        for (auto const* name : { "api", "version", "method" })
            texts.erase(name);
        EXPECT_EQ(texts, c.texts) << c.what;
    }
}

}
}
