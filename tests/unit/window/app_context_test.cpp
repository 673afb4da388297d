/*
 * Checks that build_app_context, given the fixture asset table, yields the expected window and
 * product settings, a 32 by 32 icon, the same table by address and nine access entries. It then
 * tests the version and development URL parsers on their own.
 */
#include "window/app_context.h"

#include <gtest/gtest.h>

namespace tarvelo {
// This returns a reference to one table, and the context must hold that same address rather than a
// copy.
AssetTable const& fixture_asset_table();
}

using namespace tarvelo;

TEST(AppContext, HoldsTheConfiguredWindowProductAndTables)
{
    auto context = build_app_context(fixture_asset_table());
    ASSERT_TRUE(context) << context.error();
    auto const& configuration = context->configuration;
    EXPECT_EQ(configuration.product_name, "Tarvelo Pro");
    EXPECT_EQ(configuration.version, "2.1.0");
    EXPECT_EQ(configuration.identifier, "app.tarvelo.pro");
    ASSERT_EQ(configuration.windows.size(), 1u);
    auto const& window = configuration.windows[0];
    EXPECT_EQ(window.label, "main");
    EXPECT_EQ(window.page, "index.html");
    EXPECT_EQ(window.title, "Tarvelo Pro");
    EXPECT_EQ(std::pair(window.width, window.height), std::pair(1280, 800));
    EXPECT_EQ(std::pair(window.min_width, window.min_height), std::pair(960, 640));
    EXPECT_TRUE(window.centred);
    EXPECT_FALSE(window.decorations);
    EXPECT_TRUE(window.resizable);
    EXPECT_EQ(configuration.development_url.port, 1420);
    EXPECT_EQ(configuration.bundle_icons.size(), 5u);

    EXPECT_EQ(context->product.name, "Tarvelo Pro");
    EXPECT_EQ(context->product.version, (SemanticVersion { 2, 1, 0 }));
    EXPECT_EQ(context->product.description, "Tarvelo Pro - Multi-NAS Manager");
    EXPECT_EQ(context->product.package_name, "tarvelos");
    EXPECT_FALSE(context->product.authors.empty());

    EXPECT_EQ(context->icon.width, 32u);
    EXPECT_EQ(context->icon.height, 32u);
    // A 32 by 32 icon at four bytes per pixel gives 4096 bytes of RGBA.
    EXPECT_EQ(context->icon.rgba.size(), 4096u);
    EXPECT_EQ(context->assets, &fixture_asset_table());
    EXPECT_EQ(context->access.size(), 9u);
}

TEST(AppContext, SemanticVersionAndDevelopmentUrlParsing)
{
    // A version needs exactly three dot-separated decimal parts, with no sign and no leading zero
    // before another digit. So 0.0.0 passes while 02.1.0, 2.1 and 2..0 fail.
    struct VersionCase {
        char const* text;
        bool valid;
    } const versions[] = {
        { "2.1.0", true },
        { "0.0.0", true },
        { "10.20.30", true },
        { "2.1", false },
        { "2.1.0.1", false },
        { "02.1.0", false },
        { "2.x.0", false },
        { "", false },
        { "2..0", false },
        { "-1.0.0", false },
    };
    for (auto const& c : versions)
        EXPECT_EQ(SemanticVersion::parse(c.text).has_value(), c.valid) << c.text;

    // The development URL must use plain http with a host and an explicit port. Both 0 and 99999
    // are refused as ports.
    struct UrlCase {
        char const* text;
        bool valid;
    } const urls[] = {
        { "http://127.0.0.1:1420", true },
        { "http://127.0.0.1", false },
        { "https://127.0.0.1:1420", false },
        { "http://:1420", false },
        { "http://127.0.0.1:0", false },
        { "http://127.0.0.1:99999", false },
    };
    for (auto const& c : urls)
        EXPECT_EQ(DevelopmentUrl::parse(c.text).has_value(), c.valid) << c.text;
}
