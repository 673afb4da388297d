#include "window/asset_table.h"

#include "window/mime_type.h"
#include "base/url.h"
#include "base/utf8.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace tarvelo {

namespace {

constexpr std::size_t step_size = 4096;

}

std::optional<Bytes> decompress_brotli(std::string_view compressed)
{
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!decoder)
        return std::nullopt;
    Bytes output;
    output.reserve(compressed.size());
    auto const* input = reinterpret_cast<std::uint8_t const*>(compressed.data());
    std::size_t remaining = compressed.size();
    std::uint8_t buffer[step_size];
    while (true) {
        std::size_t available_in = std::min(remaining, step_size);
        std::uint8_t const* next_in = input;
        std::size_t available_out = step_size;
        std::uint8_t* next_out = buffer;
        auto const result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        std::size_t const consumed = std::min(remaining, step_size) - available_in;
        input += consumed;
        remaining -= consumed;
        output.insert(output.end(), buffer, next_out);
        if (result == BROTLI_DECODER_RESULT_SUCCESS)
            return output;
        if (result == BROTLI_DECODER_RESULT_ERROR)
            return std::nullopt;
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && remaining == 0)
            return std::nullopt; // the stream is cut short
    }
}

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
