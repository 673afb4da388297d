#pragma once
// The front end's files, compiled into the program brotli-compressed and found by a
// perfect hash over their served paths. Nothing is decoded ahead of time: every
// lookup decompresses its entry anew (platform/compression.h).

#include "window/perfect_hash.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

using Bytes = std::vector<std::uint8_t>;

struct AssetEntry {
    std::string_view path; // served path, with its leading "/"
    std::string_view compressed;
};

// What the web view is answered for one request.
struct ServedAsset {
    std::string path; // the table entry that answered
    Bytes content;
    std::string_view mime_type;
};

class AssetTable {
public:
    // `entries` stands in slot order of the perfect hash `displacements`/`seed`.
    constexpr AssetTable(std::span<AssetEntry const> entries, std::span<perfect_hash::Displacement const> displacements,
        std::uint64_t seed, std::span<std::string_view const> script_hashes)
        : m_entries(entries)
        , m_displacements(displacements)
        , m_seed(seed)
        , m_script_hashes(script_hashes)
    {
    }

    // The entry stored under exactly this path.
    AssetEntry const* find(std::string_view path) const;

    // The decoded content of the entry at `path`; nothing when the path is absent or
    // its data does not decompress.
    std::optional<Bytes> get(std::string_view path) const;

    // Answers a page request path: the request path itself, then with ".html", then
    // as a folder's "index.html", then "/index.html" (which lets client-side routes
    // load the page).
    std::optional<ServedAsset> serve(std::string_view request_path) const;

    std::span<AssetEntry const> entries() const { return m_entries; }
    // Content-security-policy sources of the script bundle: "'sha256-{base64}'".
    std::span<std::string_view const> script_hashes() const { return m_script_hashes; }

private:
    std::span<AssetEntry const> m_entries;
    std::span<perfect_hash::Displacement const> m_displacements;
    std::uint64_t m_seed;
    std::span<std::string_view const> m_script_hashes;
};

// The table key a request path is tried under first: one trailing "/" removed,
// percent-decoded (invalid UTF-8 replaced by U+FFFD), one leading "/" removed, empty
// meaning "index.html".
std::string normalise_request_path(std::string_view request_path);

}
