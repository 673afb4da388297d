/*
 * Tests the asset table built from the fixture page folder. Every file is held compressed and
 * decodes to its exact bytes, and requests are normalised and resolved with a fallback to
 * /index.html. Served types come from mime_type_for, which checks the name, then the content, then
 * the extension. Small tables built by hand through perfect_hash::build show that damaged
 * compressed streams count as absent. The perfect hash itself must give each key its own slot and
 * reject duplicates.
 */
#include "window/asset_table.h"
#include "window/mime_type.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarvelo {
AssetTable const& fixture_asset_table();
}

using namespace tarvelo;

namespace {

// The bytes are copied into a string so gtest can compare and print them as text.
std::string text_of(Bytes const& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string read_file(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}

TEST(AssetTable, HoldsEveryFileOfTheFolderCompressedAndDecodesItExactly)
{
    auto const& table = fixture_asset_table();
    // The walk counts only regular files, so the table's entry count must match that number
    // exactly, with no extra entries.
    std::filesystem::path const root = TARVELO_FIXTURE_PAGE;
    std::size_t files = 0;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        // A key is the path relative to the folder, with forward slashes and a leading slash, for
        // example "/assets/app.js".
        std::string const path = "/" + std::filesystem::relative(entry.path(), root).generic_string();
        auto content = table.get(path);
        ASSERT_TRUE(content) << path;
        EXPECT_EQ(text_of(*content), read_file(entry.path())) << path;
    }
    EXPECT_EQ(table.entries().size(), files);
    EXPECT_FALSE(table.get("/missing.html"));
    EXPECT_FALSE(table.get("index.html")) << "table keys carry their leading slash";
}

// Per these cases, a path resolves to its exact key or, failing that, its .html name or its
// index.html inside the folder. Anything else gets /index.html. A query string is not stripped, so
// "?x=1" falls back as well.
TEST(AssetTable, ServesRequestPathsInItsLookupOrder)
{
    struct Case {
        char const* request;
        char const* answered_by;
    } const cases[] = {
        { "/", "/index.html" },
        { "", "/index.html" },
        { "/index.html", "/index.html" },
        { "/assets/style.css", "/assets/style.css" },
        { "/assets/style.css/", "/assets/style.css" },
        { "assets/app.js", "/assets/app.js" },
        { "/about", "/about.html" },
        { "/guide", "/guide/index.html" },
        { "/guide/", "/guide/index.html" },
        { "/app/files", "/index.html" },
        { "/app/files/", "/index.html" },
        { "/app", "/index.html" },
        { "/notes/read%20me.txt", "/notes/read me.txt" },
        { "%2Fassets%2Fapp.js", "/assets/app.js" },
        { "/assets/app.js?x=1", "/index.html" }, // the scheme handler passes paths without their query
        { "/%FF", "/index.html" },
        { "/../index.html", "/index.html" },
    };
    auto const& table = fixture_asset_table();
    for (auto const& c : cases) {
        auto served = table.serve(c.request);
        ASSERT_TRUE(served) << c.request;
        EXPECT_EQ(served->path, c.answered_by) << c.request;
        // The served bytes must equal what get returns for the same key, so serve and get decode
        // alike.
        EXPECT_EQ(text_of(served->content), text_of(*table.get(c.answered_by))) << c.request;
    }
}

// An unknown extension is served as text/html. A picture stored under a .js name is served as
// image/png, because its content signature outranks the extension.
TEST(AssetTable, ServedTypesFollowNameThenSignatureThenExtension)
{
    struct Case {
        char const* request;
        char const* mime_type;
    } const cases[] = {
        { "/", "text/html" },
        { "/app/files", "text/html" },
        { "/assets/app.js", "text/javascript" },
        { "/assets/style.css", "text/css" },
        { "/favicon.svg", "image/svg+xml" },
        { "/assets/logo.png", "image/png" },
        { "/assets/photo.jpg", "image/jpeg" },
        { "/assets/mislabelled.js", "image/png" },
        { "/notes/unknown.xyz", "text/html" },
        { "/notes/read%20me.txt", "text/plain" },
    };
    for (auto const& c : cases) {
        auto served = fixture_asset_table().serve(c.request);
        ASSERT_TRUE(served) << c.request;
        EXPECT_EQ(served->mime_type, c.mime_type) << c.request;
    }
}

// An .svg name wins outright, in any case. Otherwise a content signature decides, and then the
// extension, also case-insensitive. Anything else is text/html, and only the last path segment's
// extension counts, so "/dir.js/file" is text/html.
TEST(MimeType, RulesByNameSignatureAndExtension)
{
    std::string const png = "\x89PNG\r\n\x1a\n....";
    std::string const jpeg = "\xff\xd8\xff\xe0..";
    // The length is given explicitly because the text holds zero bytes that would otherwise end it
    // early.
    std::string const webp("RIFF\x10\0\0\0WEBPVP8 ", 16);
    std::string const text = "body {}";
    struct Case {
        char const* path;
        // A reference, so each case points at one of the four strings above without copying it.
        std::string const& content;
        char const* mime_type;
    } const cases[] = {
        { "/a.svg", png, "image/svg+xml" }, // the name wins for SVG even over a signature
        { "/A.SVG", text, "image/svg+xml" },
        { "/a.bin", png, "image/png" },
        { "/a.css", jpeg, "image/jpeg" },
        { "/a", webp, "image/webp" },
        { "/a.js", text, "text/javascript" },
        { "/a.mjs", text, "text/javascript" },
        { "/a.css", text, "text/css" },
        { "/a.html", text, "text/html" },
        { "/a.json", text, "application/json" },
        { "/a.woff2", text, "font/woff2" },
        { "/a.woff", text, "font/woff" },
        { "/a.ttf", text, "font/ttf" },
        { "/a.JS", text, "text/javascript" },
        { "/a.unknown", text, "text/html" },
        { "/no-extension", text, "text/html" },
        { "/dir.js/file", text, "text/html" },
        { "/a.png", text, "image/png" },
    };
    for (auto const& c : cases) {
        // The text is viewed as unsigned bytes without copying, since mime_type_for takes a span.
        std::span<std::uint8_t const> bytes(reinterpret_cast<std::uint8_t const*>(c.content.data()), c.content.size());
        EXPECT_EQ(mime_type_for(c.path, bytes), c.mime_type) << c.path;
    }
}

// The leading slash and one trailing slash are removed, so "/a//" becomes "a/", and an empty
// result becomes index.html. Valid percent escapes decode, malformed ones stay as written, and "+"
// is kept. Bytes that are not valid UTF-8 are replaced one replacement per bad byte, so the
// three-byte "%ED%A0%80" yields three.
TEST(AssetTable, RequestPathNormalisation)
{
    struct Case {
        char const* request;
        char const* key;
    } const cases[] = {
        { "", "index.html" },
        { "/", "index.html" },
        { "//", "index.html" },
        { "/a/", "a" },
        { "/a//", "a/" },
        { "a%20b", "a b" },
        { "%", "%" },
        { "%4", "%4" },
        { "%zz", "%zz" },
        { "%41%42", "AB" },
        { "%FFx", "\xef\xbf\xbdx" },
        { "%C3%A9", "\xc3\xa9" },
        { "%C3", "\xef\xbf\xbd" },
        { "%ED%A0%80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" },
        { "+", "+" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(normalise_request_path(c.request), c.key) << c.request;
}

TEST(AssetTable, DamagedStreamsCountAsAbsent)
{
    auto const* index = fixture_asset_table().find("/index.html");
    ASSERT_TRUE(index);
    std::string const good(index->compressed);
    // The first half of a valid compressed stream cannot be decoded.
    std::string const truncated = good.substr(0, good.size() / 2);

    // A damaged entry falls through to the page; a damaged page fails the request.
    std::string_view const keys[] = { "/index.html", "/broken.html" };
    // build returns, for each slot, the index of the key that goes there, plus the displacements
    // and seed that the table needs. The entries are laid out in that slot order.
    auto layout = perfect_hash::build(keys);
    ASSERT_TRUE(layout);
    std::string_view const streams[] = { good, truncated };
    std::vector<AssetEntry> entries;
    for (auto key : layout->slot_to_key)
        entries.push_back({ keys[key], streams[key] });
    // "/broken" matches the damaged /broken.html, which counts as missing, so the request falls
    // back to /index.html like any unknown path.
    AssetTable const table(entries, layout->displacements, layout->seed, {});
    auto served = table.serve("/broken");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->path, "/index.html");

    AssetEntry const only_broken_page[] = { { "/index.html", truncated } };
    // A one-entry table is built from a single zero displacement and seed 0, without calling
    // build.
    perfect_hash::Displacement const one_bucket[] = { { 0, 0 } };
    AssetTable const broken(only_broken_page, one_bucket, 0, {});
    // When the page itself is damaged there is nothing to fall back to, so both the root and an
    // unknown route fail.
    EXPECT_FALSE(broken.serve("/"));
    EXPECT_FALSE(broken.serve("/app/files"));
}

// Each hash is a quoted CSP source: "'sha256-", then the 44-character Base64 of the digest, then
// "'", which gives 53 characters. The mislabelled picture is hashed too, so hashing follows the
// .js name rather than the served type.
TEST(AssetTable, ScriptHashesAreSha256SourcesOfTheScripts)
{
    auto hashes = fixture_asset_table().script_hashes();
    // app.js and the picture stored under a script name.
    ASSERT_EQ(hashes.size(), 2u);
    EXPECT_EQ(hashes[0], "'sha256-/qhQueFEkKYmJCph0dkVeh1ZgwErnW+ArQdlH0cmNZQ='");
    EXPECT_EQ(hashes[0].size(), 53u);
}

TEST(PerfectHash, PlacesEveryKeyInItsOwnSlot)
{
    // For each count, hashing every key with the seed and mapping it through the displacements
    // must land on exactly the slot build assigned it.
    for (std::size_t count : { 1u, 2u, 7u, 51u, 1000u }) {
        std::vector<std::string> texts;
        texts.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            texts.push_back("/assets/file-" + std::to_string(i * 7919) + ".png");
        std::vector<std::string_view> keys(texts.begin(), texts.end());
        auto layout = perfect_hash::build(keys);
        ASSERT_TRUE(layout) << count;
        ASSERT_EQ(layout->slot_to_key.size(), count);
        for (std::size_t slot = 0; slot < count; ++slot) {
            auto const key = keys[layout->slot_to_key[slot]];
            EXPECT_EQ(perfect_hash::slot_of(perfect_hash::hash(key, layout->seed), layout->displacements, count), slot) << key;
        }
    }
    // A repeated key cannot have a slot of its own, so build fails.
    std::string_view const duplicates[] = { "/a", "/b", "/a" };
    EXPECT_FALSE(perfect_hash::build(duplicates));
}
