/*
 * Checks the command access table that CommandAccessTable::make builds from
 * make_permission_catalogue. The tests cover how many shell commands are granted in each group and
 * how route_call sorts calls into shell, program or refused routes by name, window and page
 * origin. They also cover which URLs the opener group accepts, how GlobPattern matches, and the
 * shape of the catalogue. Every test reads one shared table through table(), and route_text turns
 * each route into a single string so that cases compare by text.
 */
#include "window/command_access.h"

#include <gtest/gtest.h>

#include <map>

using namespace tarvelo;

namespace {

// The function-local static builds the table once, on first use, and every test then shares it.
// The result of make is dereferenced without a check, so this relies on the shipped catalogue
// being one that make accepts; the last test shows make returning an empty result for a broken
// catalogue.
CommandAccessTable const& table()
{
    static CommandAccessTable const built = *CommandAccessTable::make(make_permission_catalogue());
    return built;
}

// Flattens the route variant into one string. A ShellCall for group window and command minimize
// becomes "shell window minimize", a ProgramCall becomes "program", and a refusal becomes
// "refused: " followed by its text.
std::string route_text(CallRoute const& route)
{
    if (auto const* shell = std::get_if<ShellCall>(&route))
        return "shell " + shell->group + " " + shell->command;
    if (std::holds_alternative<ProgramCall>(route))
        return "program";
    // Any route that is neither shell nor program is read as refused; std::get throws if the route
    // holds some other alternative.
    return "refused: " + std::get<RefusedCall>(route).text;
}

}

TEST(CommandAccess, GrantsNinetySevenShellCommandsByGroup)
{
    EXPECT_EQ(table().size(), 97u);
    std::map<std::string, int> per_group;
    for (auto const& key : table().keys()) {
        ASSERT_TRUE(key.starts_with("plugin:")) << key;
        // "plugin:" is 7 characters long. For "plugin:window|close" the '|' is at index 13, so
        // substr(7, 6) yields "window". A key with no '|' would make find return npos, and the
        // length would then take the rest of the key.
        per_group[key.substr(7, key.find('|') - 7)]++;
    }
    // The group counts add up to 97 (7+4+5+22+8+1+11+4+33+2), matching the size checked above.
    std::map<std::string, int> const expected { { "app", 7 }, { "event", 4 }, { "image", 5 }, { "menu", 22 }, { "path", 8 },
        { "resources", 1 }, { "tray", 11 }, { "webview", 4 }, { "window", 33 }, { "opener", 2 } };
    EXPECT_EQ(per_group, expected);
    for (auto const& key : table().keys()) {
        // Each granted key must resolve to exactly one grant for window "main" from a local page.
        // That grant is scoped to the Local context, lists the single window pattern "main" and
        // has no webview list.
        auto grants = table().resolve(key, "main", "main", PageOrigin::Local);
        ASSERT_EQ(grants.size(), 1u) << key;
        EXPECT_EQ(grants[0]->context, PageOrigin::Local);
        ASSERT_EQ(grants[0]->windows.size(), 1u);
        EXPECT_EQ(grants[0]->windows[0].text(), "main");
        EXPECT_TRUE(grants[0]->webviews.empty());
    }
}

// Names beginning with "plugin:" are matched exactly against the grants: set_title is refused even
// though the window group holds 33 granted commands. Window names must match exactly, so "Main"
// and "main2" fail, and a trailing space is kept both in the lookup and in the refusal text. Other
// names go to the program when the page is Local, including names the program does not know, and
// are refused from Remote pages.
TEST(CommandAccess, RoutesCallsByNameWindowAndOrigin)
{
    struct Case {
        char const* name;
        char const* window;
        PageOrigin origin;
        char const* route;
    } const cases[] = {
        { "plugin:window|start_dragging", "main", PageOrigin::Local, "shell window start_dragging" },
        { "plugin:window|minimize", "main", PageOrigin::Local, "shell window minimize" },
        { "plugin:window|maximize", "main", PageOrigin::Local, "shell window maximize" },
        { "plugin:window|unmaximize", "main", PageOrigin::Local, "shell window unmaximize" },
        { "plugin:window|is_maximized", "main", PageOrigin::Local, "shell window is_maximized" },
        { "plugin:window|close", "main", PageOrigin::Local, "shell window close" },
        { "plugin:window|internal_toggle_maximize", "main", PageOrigin::Local, "shell window internal_toggle_maximize" },
        { "plugin:window|set_focus", "main", PageOrigin::Local, "shell window set_focus" },
        { "plugin:opener|open_url", "main", PageOrigin::Local, "shell opener open_url" },
        { "plugin:opener|reveal_item_in_dir", "main", PageOrigin::Local, "shell opener reveal_item_in_dir" },
        { "plugin:app|version", "main", PageOrigin::Local, "shell app version" },
        { "plugin:window|set_title", "main", PageOrigin::Local, "refused: Command plugin:window|set_title not allowed by ACL" },
        { "plugin:window|toggle_maximize", "main", PageOrigin::Local, "refused: Command plugin:window|toggle_maximize not allowed by ACL" },
        { "plugin:opener|open_path", "main", PageOrigin::Local, "refused: Command plugin:opener|open_path not allowed by ACL" },
        { "plugin:webview|create_webview", "main", PageOrigin::Local, "refused: Command plugin:webview|create_webview not allowed by ACL" },
        { "plugin:window|minimize", "main", PageOrigin::Remote, "refused: Command plugin:window|minimize not allowed by ACL" },
        { "plugin:opener|open_url", "main", PageOrigin::Remote, "refused: Command plugin:opener|open_url not allowed by ACL" },
        { "plugin:window|minimize", "other", PageOrigin::Local, "refused: Command plugin:window|minimize not allowed by ACL" },
        { "plugin:window|minimize", "Main", PageOrigin::Local, "refused: Command plugin:window|minimize not allowed by ACL" },
        { "plugin:window|minimize", "main2", PageOrigin::Local, "refused: Command plugin:window|minimize not allowed by ACL" },
        { "plugin:window|minimize ", "main", PageOrigin::Local, "refused: Command plugin:window|minimize  not allowed by ACL" },
        { "plugin:unknown|thing", "main", PageOrigin::Local, "refused: Command plugin:unknown|thing not allowed by ACL" },
        { "plugin:", "main", PageOrigin::Local, "refused: Command plugin: not allowed by ACL" },
        { "nas_login", "main", PageOrigin::Local, "program" },
        { "secure_load", "main", PageOrigin::Local, "program" },
        { "no_such_command", "main", PageOrigin::Local, "program" }, // the dispatcher answers "not found"
        // Pages of other origins reach nothing native.
        { "nas_login", "main", PageOrigin::Remote, "refused: Command nas_login not allowed by ACL" },
    };
    // The fourth argument, "main", fills the same slot that resolve fills with "main" in the test
    // above.
    for (auto const& c : cases)
        EXPECT_EQ(route_text(route_call(table(), c.name, c.window, "main", c.origin)), c.route) << c.name << " from " << c.window;
}

// The opener accepts http and https, with the scheme matched case-insensitively, plus mailto and
// tel. It rejects every other scheme, an https URL missing "//", an empty string, and any space or
// newline, including a leading space.
TEST(CommandAccess, OpenerOpensOnlyMailTelephoneAndWebUrls)
{
    struct Case {
        char const* url;
        bool allowed;
    } const cases[] = {
        { "https://example.com/path?q=1", true },
        { "http://example.com", true },
        { "HTTPS://example.com", true },
        { "mailto:someone@example.com", true },
        { "tel:+49123456", true },
        { "file:///etc/passwd", false },
        { "ftp://example.com/file", false },
        { "javascript:alert(1)", false },
        { "app://localhost/index.html", false },
        { "https:/example.com", false },
        { "http:", false },
        { "", false },
        { "https://example.com/a b", false },
        { "https://example.com/\nx", false },
        { " https://example.com", false },
        { "smb://nas/share", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(table().url_allowed("opener", c.url), c.allowed) << c.url;
    // A group with no URL scope, such as window, allows no URL at all.
    EXPECT_FALSE(table().url_allowed("window", "https://example.com"));
}

// A pattern must match the whole text. '*' matches any run, including an empty run and one
// containing '/', and '?' matches exactly one character. So "*.png" fails on "x.png.jpg" because
// the text must end with ".png".
TEST(CommandAccess, GlobPatterns)
{
    struct Case {
        char const* pattern;
        char const* text;
        bool matches;
    } const cases[] = {
        { "main", "main", true },
        { "main", "mains", false },
        { "main", "", false },
        { "*", "", true },
        { "*", "anything/at all", true },
        { "ma?n", "main", true },
        { "ma?n", "man", false },
        { "https://*", "https://a/b/c", true },
        { "https://*", "https:/", false },
        { "a*b*c", "aXbYc", true },
        { "a*b*c", "aXbY", false },
        { "*.png", "x.png.jpg", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(GlobPattern::compile(c.pattern)->matches(c.text), c.matches) << c.pattern << " ~ " << c.text;
    // Compiling an empty pattern gives an empty result rather than a pattern that matches only
    // empty text.
    EXPECT_FALSE(GlobPattern::compile(""));
}

TEST(CommandAccess, CatalogueHoldsElevenManifestsWithAllowAndDenyPerCommand)
{
    auto const catalogue = make_permission_catalogue();
    ASSERT_EQ(catalogue.size(), 11u);
    std::map<std::string, std::size_t> commands;
    for (auto const& manifest : catalogue)
        commands[manifest.name] = manifest.permissions.size() / 2;
    EXPECT_EQ(commands["core:app"], 14u);
    EXPECT_EQ(commands["core:window"], 76u);
    EXPECT_EQ(commands["core:webview"], 18u);
    EXPECT_EQ(commands["core:menu"], 22u);
    EXPECT_EQ(catalogue[0].name, "core");
    EXPECT_EQ(catalogue[0].default_set.size(), 9u);
    auto opener = std::ranges::find(catalogue, "opener", &PermissionManifest::name);
    ASSERT_NE(opener, catalogue.end());
    EXPECT_EQ(opener->default_set, (std::vector<std::string> { "allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls" }));

    // A catalogue that names an unknown permission does not make a table.
    auto broken = catalogue;
    // A default set that names a permission no manifest defines makes make fail as a whole.
    broken[0].default_set.emplace_back("core:nothing:default");
    EXPECT_FALSE(CommandAccessTable::make(broken));
}
