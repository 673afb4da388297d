/*
 * Picks the type a served asset is answered with from its path and its leading bytes. Two
 * constexpr tables drive it: Signature rows match a byte prefix at a fixed offset, and Extension
 * rows match a lowercased extension. Each table is scanned in order and the first match wins.
 * Signatures are tried before extensions, so a PNG file named .jpg is answered as image/png.
 */
#include "window/mime_type.h"

#include "base/ascii.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace tarvelo {

namespace {

// A match needs the prefix's bytes to sit exactly at content[offset]; a nonzero offset lets the
// prefix follow leading bytes that vary.
struct Signature {
    std::string_view prefix;
    std::size_t offset;
    std::string_view mime_type;
};

constexpr std::array signatures {
    Signature { "\x89PNG\r\n\x1a\n", 0, "image/png" },
    Signature { "\xff\xd8\xff", 0, "image/jpeg" },
    Signature { "GIF87a", 0, "image/gif" },
    Signature { "GIF89a", 0, "image/gif" },
    Signature { "WEBP", 8, "image/webp" },
    Signature { "wOF2", 0, "font/woff2" },
    Signature { "wOFF", 0, "font/woff" },
};

struct Extension {
    std::string_view name;
    std::string_view mime_type;
};

constexpr std::array extensions {
    Extension { "js", "text/javascript" },
    Extension { "mjs", "text/javascript" },
    Extension { "css", "text/css" },
    Extension { "html", "text/html" },
    Extension { "htm", "text/html" },
    Extension { "json", "application/json" },
    Extension { "map", "application/json" },
    Extension { "webmanifest", "application/manifest+json" },
    Extension { "txt", "text/plain" },
    Extension { "xml", "application/xml" },
    Extension { "wasm", "application/wasm" },
    Extension { "png", "image/png" },
    Extension { "jpg", "image/jpeg" },
    Extension { "jpeg", "image/jpeg" },
    Extension { "gif", "image/gif" },
    Extension { "webp", "image/webp" },
    Extension { "avif", "image/avif" },
    Extension { "ico", "image/vnd.microsoft.icon" },
    Extension { "woff2", "font/woff2" },
    Extension { "woff", "font/woff" },
    Extension { "ttf", "font/ttf" },
    Extension { "otf", "font/otf" },
    Extension { "mp3", "audio/mpeg" },
    Extension { "mp4", "video/mp4" },
    Extension { "webm", "video/webm" },
};

bool has_signature(std::span<std::uint8_t const> content, Signature const& signature)
{
    // Content that is too short never matches: WEBP at offset 8 needs 12 bytes, so a 10-byte file
    // falls through to the extension table.
    if (content.size() < signature.offset + signature.prefix.size())
        return false;
    // Each expected char is cast to uint8_t, so bytes above 0x7f compare equal whether char is
    // signed or not.
    return std::equal(signature.prefix.begin(), signature.prefix.end(), content.begin() + static_cast<std::ptrdiff_t>(signature.offset),
        [](char expected, std::uint8_t actual) { return static_cast<std::uint8_t>(expected) == actual; });
}

std::string lower_extension(std::string_view path)
{
    // Only the last path segment is searched, so 'a.b/file' has no extension, 'x.tar.gz' has 'gz',
    // and a trailing dot yields an empty one.
    auto const slash = path.rfind('/');
    auto const name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto const dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    return ascii::lower(name.substr(dot + 1));
}

}

std::string_view mime_type_for(std::string_view path, std::span<std::uint8_t const> content)
{
    auto const extension = lower_extension(path);
    // SVG is decided by its extension alone, before any signature; the comparison is
    // case-insensitive because lower_extension has already lowered it.
    if (extension == "svg")
        return "image/svg+xml";
    for (auto const& signature : signatures) {
        if (has_signature(content, signature))
            return signature.mime_type;
    }
    for (auto const& known : extensions) {
        if (known.name == extension)
            return known.mime_type;
    }
    // An empty or unknown extension ends here when no signature matched, as in 'README' or
    // 'notes.md'.
    return "text/html";
}

}
