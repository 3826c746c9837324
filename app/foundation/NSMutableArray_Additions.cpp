#include "app/foundation/NSMutableArray_Additions.h"

#include <random>
#include <utility>

namespace {

// A uniform value in [0, bound) from 32-bit draws, without modulo bias.
std::uint32_t uniformBelow(const VLRandomSource& random, std::uint32_t bound) {
    if (bound < 2) return 0;
    // Draws below `threshold` would favour the small residues.
    std::uint32_t threshold = static_cast<std::uint32_t>(-bound) % bound;
    for (;;) {
        std::uint32_t r = random();
        if (r >= threshold) return r % bound;
    }
}

}  // namespace

VLRandomSource defaultRandomSource() {
    return [] {
        thread_local std::mt19937 generator{std::random_device{}()};
        return static_cast<std::uint32_t>(generator());
    };
}

void removeDuplicates(pf::Array& array) {
    pf::Array kept;
    kept.reserve(array.size());
    for (auto& value : array) {
        bool seen = false;
        for (const auto& k : kept)
            if (k.isEqual(value)) {
                seen = true;
                break;
            }
        if (!seen) kept.push_back(std::move(value));
    }
    array = std::move(kept);
}

void moveObjectFromIndex(pf::Array& array, std::size_t from, std::size_t to) {
    if (from == to || from >= array.size()) return;
    pf::Value moving = std::move(array[from]);
    array.erase(array.begin() + static_cast<std::ptrdiff_t>(from));
    if (to < array.size())
        array.insert(array.begin() + static_cast<std::ptrdiff_t>(to), std::move(moving));
    else
        array.push_back(std::move(moving));
}

void shuffle(pf::Array& array, const VLRandomSource& random) {
    if (array.size() < 2) return;
    for (std::size_t i = array.size() - 1; i >= 1; --i) {
        std::size_t j = uniformBelow(random, static_cast<std::uint32_t>(i + 1));
        std::swap(array[i], array[j]);
    }
}

void shuffleWithPreservedIndex(pf::Array& array, std::size_t index, const VLRandomSource& random) {
    if (index >= array.size()) return;
    pf::Value preserved = std::move(array[index]);
    array.erase(array.begin() + static_cast<std::ptrdiff_t>(index));
    shuffle(array, random);
    array.insert(array.begin(), std::move(preserved));
}

void shuffleWithCurrentItem(pf::Array& array, long current, const VLRandomSource& random) {
    if (array.empty() || current < 0 || static_cast<std::size_t>(current) >= array.size()) return;
    auto k = static_cast<std::size_t>(current);
    for (std::size_t i = array.size() - 1; i >= 1; --i) {
        // One draw per position, also for the skipped one, so a seeded
        // source gives the same order whatever the current position.
        std::uint32_t r = random();
        if (i == k) continue;
        std::size_t j = r % (i + 1);
        if (j != 0) std::swap(array[i], array[j]);
    }
    std::swap(array[0], array[k]);
}
