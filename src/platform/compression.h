#pragma once
// Decompression of the formats the program carries compressed.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tarvelo {

// A Brotli stream to its bytes, decoded in steps of 4,096 bytes; nothing for a
// damaged or cut-short stream.
std::optional<std::vector<std::uint8_t>> decompress_brotli(std::string_view compressed);

}
