/*
 * Finds a displacement pair for each bucket so that every key lands in its own slot, trying seeds
 * until one works. build rejects duplicates and then calls try_seed with successive seeds.
 * try_seed hashes each key, groups the keys into buckets of about four, places the fullest buckets
 * first, and tries pairs until all of a bucket's keys reach free, distinct slots. The Layout is
 * read back through slot_of, so the builder and the lookup share the same hash and slot_of.
 */
#include "window/perfect_hash.h"

#include <algorithm>
#include <numeric>
#include <set>

namespace tarvelo::perfect_hash {

namespace {

constexpr std::size_t keys_per_bucket = 4;
constexpr int seed_attempts = 64;

std::optional<Layout> try_seed(std::span<std::string_view const> keys, std::uint64_t seed)
{
    auto const slot_count = static_cast<std::uint32_t>(keys.size());
    // Rounds up: 10 keys give (10 + 3) / 4 = 3 buckets. There are as many slots as keys, so the
    // table has no empty slot.
    std::size_t const bucket_count = (keys.size() + keys_per_bucket - 1) / keys_per_bucket;
    std::vector<Hashes> hashes;
    std::vector<std::vector<std::size_t>> buckets(bucket_count);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        hashes.push_back(hash(keys[i], seed));
        buckets[hashes.back().bucket % bucket_count].push_back(i);
    }
    std::vector<std::size_t> order(bucket_count);
    std::iota(order.begin(), order.end(), 0);
    // Big buckets go first, while most slots are still free. The sort is stable, so buckets of
    // equal size keep their index order and a seed always gives the same layout.
    std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return buckets[a].size() > buckets[b].size(); });

    Layout layout;
    layout.seed = seed;
    // One entry per bucket, so slot_of's modulo by displacements.size() picks the same bucket as
    // the modulo by bucket_count here. Empty buckets keep {0, 0}.
    layout.displacements.assign(bucket_count, Displacement { 0, 0 });
    std::vector<std::optional<std::size_t>> slots(slot_count);
    std::vector<std::uint32_t> trial;
    for (auto bucket : order) {
        auto const& members = buckets[bucket];
        if (members.empty())
            continue;
        bool placed = false;
        // factor and offset stay below slot_count because larger values give the same slot modulo
        // slot_count. That allows at most slot_count squared trials per bucket.
        for (std::uint32_t factor = 0; factor < slot_count && !placed; ++factor) {
            for (std::uint32_t offset = 0; offset < slot_count && !placed; ++offset) {
                layout.displacements[bucket] = { factor, offset };
                trial.clear();
                bool fits = true;
                for (auto key : members) {
                    auto slot = slot_of(hashes[key], layout.displacements, slot_count);
                    // A slot is refused if an earlier bucket holds it or another key of this
                    // bucket took it in this trial. Two keys with equal first and second hashes
                    // can never be separated, so the seed fails.
                    if (slots[slot] || std::find(trial.begin(), trial.end(), slot) != trial.end()) {
                        fits = false;
                        break;
                    }
                    trial.push_back(slot);
                }
                if (!fits)
                    continue;
                // trial holds the slots in member order, so trial[i] belongs to members[i].
                // Nothing is written until every member fits.
                for (std::size_t i = 0; i < members.size(); ++i)
                    slots[trial[i]] = members[i];
                placed = true;
            }
        }
        if (!placed)
            return std::nullopt;
    }
    // n keys went into n distinct slots, so every slot is filled when this loop runs.
    for (auto const& slot : slots)
        layout.slot_to_key.push_back(*slot);
    return layout;
}

}

std::optional<Layout> build(std::span<std::string_view const> keys)
{
    if (std::set<std::string_view>(keys.begin(), keys.end()).size() != keys.size())
        return std::nullopt;
    // An empty key set still gets one displacement, so slot_of never takes a modulo by zero
    // displacements.
    if (keys.empty())
        return Layout { 0, { Displacement { 0, 0 } }, {} };
    for (int attempt = 0; attempt < seed_attempts; ++attempt) {
        // The seeds come from a fixed base, so the same keys always give the same layout. After 64
        // failures there is none.
        if (auto layout = try_seed(keys, 0x5eed0000ull + attempt))
            return layout;
    }
    return std::nullopt;
}

}
