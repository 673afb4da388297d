#pragma once
// The fake photo library's pictures: small landscapes drawn from a seed and encoded
// as baseline JPEG (libjpeg), so that thumbnails and downloads carry real picture
// bytes. Nothing is read from disk; the same seed always draws the same pixels.

#include <cstdint>
#include <string>

namespace tarvelo::fake::photos {

struct PictureSpec {
    std::uint32_t seed { 1 };
    int width { 320 };
    int height { 240 };
    bool video { false }; // draws film-strip edges
    int quality { 82 };
};

// The JPEG bytes of the picture. Encoded pictures are kept (keyed by the whole spec),
// so repeated thumbnail requests cost a copy.
std::string jpeg_picture(PictureSpec const&);

// Width and height of a thumbnail of `size` ("sm", "m", "xl") for a picture of
// `width` x `height`: the long edge becomes 240, 320 or 1280 (never enlarged).
std::pair<int, int> thumbnail_extent(std::string const& size, int width, int height);

}
