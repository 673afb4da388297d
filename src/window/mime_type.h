#pragma once
// The MIME type a served asset is answered with.

#include <cstdint>
#include <span>
#include <string_view>

namespace tarvelo {

// ".svg" paths are SVG; otherwise a known picture or font signature decides; otherwise
// the extension; an unknown extension counts as HTML.
std::string_view mime_type_for(std::string_view path, std::span<std::uint8_t const> content);

}
