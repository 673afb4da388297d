#pragma once
// A minimal perfect hash over a fixed set of texts, built once at build time.
//
// Keys are spread over buckets by one hash; each bucket then carries a displacement
// pair that sends every key of the bucket to its own slot. A lookup is one hash, one
// displacement read and one comparison, and needs no table built at start-up.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tarvelo::perfect_hash {

struct Hashes {
    std::uint32_t bucket;
    std::uint32_t first;
    std::uint32_t second;
};

// Seeded 64-bit FNV-1a followed by two finaliser rounds.
constexpr Hashes hash(std::string_view key, std::uint64_t seed)
{
    std::uint64_t value = 0xcbf29ce484222325ull ^ seed;
    for (char c : key) {
        value ^= static_cast<unsigned char>(c);
        value *= 0x100000001b3ull;
    }
    auto mix = [](std::uint64_t x) {
        x ^= x >> 30;
        x *= 0xbf58476d1ce4e5b9ull;
        x ^= x >> 27;
        x *= 0x94d049bb133111ebull;
        x ^= x >> 31;
        return x;
    };
    std::uint64_t const a = mix(value);
    std::uint64_t const b = mix(value + 0x9e3779b97f4a7c15ull);
    return { static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32), static_cast<std::uint32_t>(b) };
}

struct Displacement {
    std::uint32_t factor;
    std::uint32_t offset;
};

// The slot of a key: displacements.size() buckets, `slot_count` slots.
constexpr std::uint32_t slot_of(Hashes hashes, std::span<Displacement const> displacements, std::uint32_t slot_count)
{
    Displacement const d = displacements[hashes.bucket % displacements.size()];
    return static_cast<std::uint32_t>((hashes.second + std::uint64_t(d.factor) * hashes.first + d.offset) % slot_count);
}

struct Layout {
    std::uint64_t seed { 0 };
    std::vector<Displacement> displacements;
    // slot_to_key[slot] is the index of the key stored in that slot.
    std::vector<std::size_t> slot_to_key;
};

// Finds a layout for distinct keys (none for duplicates).
std::optional<Layout> build(std::span<std::string_view const> keys);

}
