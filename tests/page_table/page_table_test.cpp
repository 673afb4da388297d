// The page's own asset table, as the build packs web/dist: the entry page, its script
// and style sheet, and the script and style sheet of each view, which the entry loads
// when the view is first opened. Each is answered by its own entry (not by the page's
// fallback to /index.html) with the type a module script or a style sheet needs.

#include "window/embedded_assets.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

using namespace tarvelo;

namespace {

std::string text_of(Bytes const& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The served path of the first match of `pattern`'s group 1 in `text`.
std::string first_match(std::string const& text, std::regex const& pattern)
{
    std::smatch found;
    if (!std::regex_search(text, found, pattern))
        return {};
    return found[1].str();
}

void expect_served(std::string const& path, std::string_view mime_type)
{
    auto served = embedded_asset_table().serve(path);
    ASSERT_TRUE(served) << path;
    EXPECT_EQ(served->path, path) << "answered by another entry";
    EXPECT_EQ(served->mime_type, mime_type) << path;
    EXPECT_FALSE(served->content.empty()) << path;
}

}

TEST(PageTable, ServesTheEntryScriptAndStyleSheetThePageNames)
{
    auto page = embedded_asset_table().serve("/");
    ASSERT_TRUE(page);
    auto const html = text_of(page->content);
    auto const script = first_match(html, std::regex(R"(<script type="module"[^>]*src="([^"]+)\")"));
    auto const sheet = first_match(html, std::regex(R"(<link rel="stylesheet"[^>]*href="([^"]+)\")"));
    ASSERT_FALSE(script.empty()) << html;
    ASSERT_FALSE(sheet.empty()) << html;
    expect_served(script, "text/javascript");
    expect_served(sheet, "text/css");
}

TEST(PageTable, ServesEachViewsScriptAndStyleSheetByItsOwnPath)
{
    auto page = embedded_asset_table().serve("/");
    ASSERT_TRUE(page);
    auto const entry_path = first_match(text_of(page->content), std::regex(R"(<script type="module"[^>]*src="([^"]+)\")"));
    auto entry = embedded_asset_table().serve(entry_path);
    ASSERT_TRUE(entry) << entry_path;
    auto const entry_script = text_of(entry->content);
    for (char const* view : { "Dashboard", "FileStation", "Photos", "Media", "ResourceMonitor", "UsersGroups", "Packages",
             "Docker", "LogCenter", "NasAccount" }) {
        SCOPED_TRACE(view);
        // The view's own files, named by the entry script (beside it, or by their path),
        // which loads them on the first visit.
        auto const script = first_match(entry_script, std::regex(std::string(R"((?:assets/|\./)()") + view + R"(-[\w-]+\.js))"));
        auto const sheet = first_match(entry_script, std::regex(std::string(R"((?:assets/|\./)()") + view + R"(-[\w-]+\.css))"));
        ASSERT_FALSE(script.empty()) << "the entry script loads no script of its own for the view";
        ASSERT_FALSE(sheet.empty()) << "the entry script loads no style sheet of its own for the view";
        expect_served("/assets/" + script, "text/javascript");
        expect_served("/assets/" + sheet, "text/css");
    }
}

TEST(PageTable, EveryFileAScriptNamesIsInTheTable)
{
    // A name the table lacked would be answered with the page itself, which no
    // browser runs as a module.
    std::set<std::string> paths;
    for (auto const& entry : embedded_asset_table().entries())
        paths.emplace(entry.path);
    // Named by their path, or beside the script that names them (all of them are in assets/).
    std::regex const named(R"((?:assets/|\./)([\w.-]+\.(js|css|woff2|png|jpg|svg)))");
    std::size_t scripts = 0;
    for (auto const& entry : embedded_asset_table().entries()) {
        if (!entry.path.ends_with(".js"))
            continue;
        ++scripts;
        auto content = embedded_asset_table().get(entry.path);
        ASSERT_TRUE(content) << entry.path;
        auto const text = text_of(*content);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator(); ++it)
            EXPECT_TRUE(paths.contains("/assets/" + (*it)[1].str())) << entry.path << " names " << it->str();
    }
    EXPECT_GT(scripts, 10u) << "the entry and one script per view at least";
}
