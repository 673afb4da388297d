/*
 * Maps page request paths onto the compressed asset table. normalise_request_path turns a request
 * into a key, and serve tries a list of fallback candidates through get. get finds an entry
 * through the perfect hash and decompresses it on every call.
 */
#include "window/asset_table.h"

#include "window/mime_type.h"
#include "base/url.h"
#include "base/utf8.h"
#include "platform/compression.h"

namespace tarvelo {

std::string normalise_request_path(std::string_view request_path)
{
    if (request_path.ends_with('/'))
        request_path.remove_suffix(1);
    std::string path = utf8::decode_lossy(url::percent_decode(request_path));
    if (path.starts_with('/'))
        path.erase(0, 1);
    if (path.empty())
        path = "index.html";
    return path;
}

AssetEntry const* AssetTable::find(std::string_view path) const
{
    if (m_entries.empty())
        return nullptr;
    // The hash always names some slot, so the path comparison below is what rejects a path that is
    // not in the table.
    auto const slot = perfect_hash::slot_of(perfect_hash::hash(path, m_seed), m_displacements, static_cast<std::uint32_t>(m_entries.size()));
    AssetEntry const& entry = m_entries[slot];
    return entry.path == path ? &entry : nullptr;
}

std::optional<Bytes> AssetTable::get(std::string_view path) const
{
    auto const* entry = find(path);
    if (!entry)
        return std::nullopt;
    return decompress_brotli(entry->compressed);
}

std::optional<ServedAsset> AssetTable::serve(std::string_view request_path) const
{
    std::string const path = normalise_request_path(request_path);
    // Request "/about/" becomes "about" and tries "/about", "/about.html", "/about/index.html",
    // then "/index.html". The first candidate that is found and decompresses answers.
    std::string const candidates[] = { "/" + path, "/" + path + ".html", "/" + path + "/index.html", "/index.html" };
    for (auto const& candidate : candidates) {
        if (auto content = get(candidate)) {
            auto const mime_type = mime_type_for(candidate, *content);
            return ServedAsset { candidate, std::move(*content), mime_type };
        }
    }
    return std::nullopt;
}

}
