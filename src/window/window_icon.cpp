#include "window/window_icon.h"

#include <array>
#include <cmath>

namespace tarvelo {

namespace {

constexpr std::uint32_t icon_size = 32;

#if __has_include("window/window_icon.inc")
// The product picture, reduced to the icon size when the pictures are made.
constexpr std::uint8_t icon_pixels[] = {
#include "window/window_icon.inc"
};
static_assert(sizeof icon_pixels == icon_size * icon_size * 4);
std::span<std::uint8_t const> pixels() { return icon_pixels; }
#else
// Until the product picture is reduced to an icon: a blue disc in an orange ring.
std::span<std::uint8_t const> pixels()
{
    static auto const drawn = [] {
        std::array<std::uint8_t, icon_size * icon_size * 4> rgba {};
        for (std::uint32_t y = 0; y < icon_size; ++y) {
            for (std::uint32_t x = 0; x < icon_size; ++x) {
                double const dx = x + 0.5 - icon_size / 2.0, dy = y + 0.5 - icon_size / 2.0;
                double const distance = std::sqrt(dx * dx + dy * dy);
                std::uint8_t* pixel = &rgba[(y * icon_size + x) * 4];
                if (distance <= 11.5) {
                    pixel[0] = 0x16, pixel[1] = 0x8c, pixel[2] = 0xff, pixel[3] = 0xff;
                } else if (distance <= 15.5) {
                    pixel[0] = 0xff, pixel[1] = 0x6b, pixel[2] = 0x1a, pixel[3] = 0xff;
                }
            }
        }
        return rgba;
    }();
    return drawn;
}
#endif

}

WindowIcon const& default_window_icon()
{
    static WindowIcon const icon { icon_size, icon_size, pixels() };
    return icon;
}

}
