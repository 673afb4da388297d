#pragma once
// The default window icon: raw 8-bit RGBA pixels with their size, no file format.

#include <cstdint>
#include <span>

namespace tarvelo {

struct WindowIcon {
    std::uint32_t width;
    std::uint32_t height;
    std::span<std::uint8_t const> rgba; // width * height * 4 bytes, rows top to bottom
};

WindowIcon const& default_window_icon();

}
