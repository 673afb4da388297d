/*
 * Draws a landscape from a seed and encodes it as JPEG bytes with libjpeg. scene_of turns the seed
 * into sky colours, a sun and two to four ridges through a xorshift generator. pixel colours one
 * point of that scene in unit coordinates, with y growing downward, and encode runs pixel over
 * every scanline. jpeg_picture keeps encoded results in a process-wide cache guarded by a mutex,
 * and thumbnail_extent scales a picture's size down to a thumbnail edge.
 */
#include "fake_nas/photos/pictures.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace tarvelo::fake::photos {

namespace {

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t)
{
    // Clamping t keeps out-of-range inputs, such as the sky blend below the horizon line, between
    // the two colours.
    t = std::clamp(t, 0.0, 1.0);
    return { a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t };
}

// A colour from hue (0..1), saturation and value.
Rgb hsv(double h, double s, double v)
{
    // Wraps the hue into [0, 1): 1.2 becomes 0.2 and -0.1 becomes 0.9, so i picks a sixth of the
    // hue circle and f is the fraction within it.
    h = std::fmod(h, 1.0);
    if (h < 0)
        h += 1.0;
    auto i = static_cast<int>(h * 6.0);
    auto f = h * 6.0 - i;
    auto p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
    switch (i % 6) {
    case 0: return { v, t, p };
    case 1: return { q, v, p };
    case 2: return { p, v, t };
    case 3: return { p, q, v };
    case 4: return { t, p, v };
    default: return { v, p, q };
    }
}

// A small deterministic generator (xorshift), so pictures do not depend on the
// standard library's distributions.
struct Random {
    std::uint32_t state;
    double next()
    {
        // Each call advances the state; a state of 0 stays 0, and every draw from it is then 0.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The low 24 bits divided by 2^24 give a value in [0, 1).
        return (state & 0xFFFFFF) / double(0x1000000);
    }
};

struct Scene {
    Rgb sky_top, sky_horizon, sun, water;
    double sun_x, sun_y, sun_radius;
    struct Ridge {
        Rgb colour;
        double base, amplitude[3], frequency[3], phase[3];
    };
    std::vector<Ridge> ridges;
    bool lake;
};

Scene scene_of(std::uint32_t seed)
{
    // The seed is scrambled and four draws are discarded before any scene value is taken; the
    // order of the draws below fixes the scene, so reordering them changes every picture.
    Random random { seed * 2654435761u + 0x9E3779B9u };
    for (int i = 0; i < 4; ++i)
        random.next();
    Scene scene;
    auto hue = random.next();
    // A draw below 0.35 picks an evening sky with a low, warm sun; any other draw picks a daytime
    // sky.
    auto evening = random.next() < 0.35;
    scene.sky_top = evening ? hsv(hue * 0.2 + 0.68, 0.55, 0.45) : hsv(0.55 + hue * 0.1, 0.55, 0.85);
    scene.sky_horizon = evening ? hsv(0.05 + hue * 0.06, 0.65, 0.98) : hsv(0.52 + hue * 0.08, 0.18, 0.98);
    scene.sun = evening ? Rgb { 1.0, 0.78, 0.45 } : Rgb { 1.0, 0.97, 0.86 };
    scene.sun_x = 0.15 + random.next() * 0.7;
    scene.sun_y = evening ? 0.45 + random.next() * 0.1 : 0.12 + random.next() * 0.2;
    scene.sun_radius = 0.05 + random.next() * 0.05;
    auto land_hue = 0.22 + random.next() * 0.2;
    // 2 + floor(draw * 3) gives 2, 3 or 4 ridges.
    auto count = 2 + static_cast<int>(random.next() * 3);
    for (int i = 0; i < count; ++i) {
        Scene::Ridge ridge;
        auto depth = double(i) / count;
        // depth runs from 0 for the first ridge towards 1. The first ridge is mixed most with the
        // horizon colour and sits highest; later ones sit lower and are darker and more saturated,
        // and pixel paints them in order, so they cover earlier ones.
        ridge.colour = mix(hsv(land_hue + i * 0.03, 0.35 + depth * 0.3, 0.75 - depth * 0.35), scene.sky_horizon, (1 - depth) * 0.35);
        ridge.base = 0.5 + depth * 0.28 + random.next() * 0.05;
        for (int k = 0; k < 3; ++k) {
            // Each ridge has three sine terms, the later ones with smaller amplitude and higher
            // frequency.
            ridge.amplitude[k] = (0.06 / (k + 1)) * (0.5 + random.next());
            ridge.frequency[k] = (k + 1) * (1.5 + random.next() * 2.5);
            ridge.phase[k] = random.next() * 6.2832;
        }
        scene.ridges.push_back(ridge);
    }
    scene.lake = random.next() < 0.4;
    scene.water = mix(scene.sky_top, Rgb { 0.1, 0.2, 0.3 }, 0.4);
    return scene;
}

Rgb pixel(Scene const& scene, double x, double y, double aspect, bool video)
{
    // t = 1 - y / 0.7 gives sky_top at the top edge and the horizon colour from y = 0.7 down,
    // since mix clamps t.
    auto colour = mix(scene.sky_horizon, scene.sky_top, 1.0 - y / 0.7);
    // Scaling dx by the aspect ratio keeps the sun round on wide pictures.
    auto dx = (x - scene.sun_x) * aspect, dy = y - scene.sun_y;
    auto distance = std::sqrt(dx * dx + dy * dy);
    // Inside the radius the pixel takes the sun colour; out to three radii a glow whose weight
    // falls from 0.35 to 0.
    if (distance < scene.sun_radius)
        colour = scene.sun;
    else if (distance < scene.sun_radius * 3)
        colour = mix(colour, scene.sun, 0.35 * (1 - (distance - scene.sun_radius) / (scene.sun_radius * 2)));
    for (auto const& ridge : scene.ridges) {
        auto top = ridge.base;
        for (int k = 0; k < 3; ++k)
            // NOLINTNEXTLINE(modernize-use-std-numbers): the pictures were drawn with this value; pi would change their bytes
            top -= ridge.amplitude[k] * std::sin(x * ridge.frequency[k] * 3.1416 + ridge.phase[k]);
        // Below a ridge's top, the ridge colour darkens with distance; each ridge overrides what
        // was painted before it.
        if (y >= top)
            colour = mix(ridge.colour, Rgb { 0.05, 0.08, 0.06 }, (y - top) * 0.6);
    }
    // In the bottom 14% a lake keeps only 15% to 35% of the land colour, banded by the sine into
    // ripples.
    if (scene.lake && y > 0.86)
        colour = mix(scene.water, colour, 0.25 + 0.1 * std::sin(y * 180.0));
    if (video) {
        auto edge = 0.06;
        // Videos get dark bands over the top and bottom 6%, with 24 light holes across the width,
        // centred in each band.
        if (y < edge || y > 1 - edge) {
            colour = { 0.06, 0.06, 0.07 };
            auto hole = std::fmod(x * 24.0, 1.0);
            auto row = y < edge ? y / edge : (1 - y) / edge;
            if (hole > 0.3 && hole < 0.7 && row > 0.3 && row < 0.7)
                colour = { 0.85, 0.85, 0.82 };
        }
    }
    return colour;
}

std::string encode(PictureSpec const& spec)
{
    auto scene = scene_of(spec.seed);
    // Sizes below 1 are drawn as 1.
    auto width = std::max(1, spec.width), height = std::max(1, spec.height);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);

    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // jpeg_mem_dest has libjpeg allocate and grow the output buffer; buffer and size hold the
    // result after jpeg_finish_compress, and the bytes are copied out before the buffer is freed.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, spec.quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    auto aspect = double(width) / height;
    while (info.next_scanline < info.image_height) {
        // Pixels are sampled at their centres: row 0 of 240 is sampled at y = 0.5 / 240.
        auto y = (info.next_scanline + 0.5) / height;
        for (int x = 0; x < width; ++x) {
            auto colour = pixel(scene, (x + 0.5) / width, y, aspect, spec.video);
            // Adding 0.5 before the cast rounds to nearest, so 1.0 becomes 255.
            row[x * 3 + 0] = static_cast<unsigned char>(std::clamp(colour.r, 0.0, 1.0) * 255.0 + 0.5); // NOLINT(bugprone-incorrect-roundings): never negative
            row[x * 3 + 1] = static_cast<unsigned char>(std::clamp(colour.g, 0.0, 1.0) * 255.0 + 0.5); // NOLINT(bugprone-incorrect-roundings): never negative
            row[x * 3 + 2] = static_cast<unsigned char>(std::clamp(colour.b, 0.0, 1.0) * 255.0 + 0.5); // NOLINT(bugprone-incorrect-roundings): never negative
        }
        JSAMPROW rows[1] = { row.data() };
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::string bytes(reinterpret_cast<char const*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

}

std::string jpeg_picture(PictureSpec const& spec)
{
    using Key = std::tuple<std::uint32_t, int, int, bool, int>;
    // The static cache is shared by all threads, and its key holds every spec field, so pictures
    // that differ in any field are cached separately.
    static std::mutex mutex;
    static std::map<Key, std::string> cache;
    Key key { spec.seed, spec.width, spec.height, spec.video, spec.quality };
    {
        std::lock_guard lock(mutex);
        if (auto found = cache.find(key); found != cache.end())
            return found->second;
    }
    // Encoding runs without the lock so other requests can proceed. Two threads may encode the
    // same key, and emplace then keeps the copy stored first.
    auto bytes = encode(spec);
    std::lock_guard lock(mutex);
    // Once the cache holds more than 2000 entries, the whole cache is dropped rather than trimmed.
    if (cache.size() > 2000)
        cache.clear();
    // Returns a copy of the stored bytes, whether this call or another thread stored them.
    return cache.emplace(key, std::move(bytes)).first->second;
}

std::pair<int, int> thumbnail_extent(std::string const& size, int width, int height)
{
    // Any size other than "sm" or "xl" gets 320.
    auto edge = size == "sm" ? 240 : size == "xl" ? 1280
                                                  : 320;
    width = std::max(1, width);
    height = std::max(1, height);
    auto longest = std::max(width, height);
    // Pictures already within the edge keep their size, so 200 x 100 stays 200 x 100 for "m".
    if (longest <= edge)
        return { width, height };
    // 4032 x 3024 for "sm" scales by 240 / 4032 to 240 x 180; 3024 x 4032 for "xl" gives 960 x
    // 1280.
    auto scale = double(edge) / longest;
    return { std::max(1, static_cast<int>(std::lround(width * scale))), std::max(1, static_cast<int>(std::lround(height * scale))) };
}

}
