#pragma once

// In-place operations on arrays: removing duplicates, moving an entry and the
// three shuffles of music playback, the photo feed and the slideshow.
// Positions outside the array change nothing.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/foundation/Value.h"

/// Where the shuffles draw their random numbers: uniformly distributed 32-bit values.
using VLRandomSource = std::function<std::uint32_t()>;
/// The process's source, seeded from the system's entropy (one generator per thread).
VLRandomSource defaultRandomSource();

/// Keeps the first occurrence of every entry (by equality); the survivors keep their order.
void removeDuplicates(pf::Array& array);
/// Takes the entry at `from` out and inserts it at `to`, or appends it when
/// `to` is not below the remaining count.
void moveObjectFromIndex(pf::Array& array, std::size_t from, std::size_t to);
/// Fisher-Yates: every order equally likely.
void shuffle(pf::Array& array, const VLRandomSource& random = defaultRandomSource());
/// Shuffles the others and puts the entry at `index` first.
void shuffleWithPreservedIndex(pf::Array& array, std::size_t index,
                               const VLRandomSource& random = defaultRandomSource());
/// The player's shuffle: position `current` is never an exchange's upper end
/// while shuffling, and is exchanged with position 0 at the end. The entry that
/// stood there need not end first; callers look it up again.
void shuffleWithCurrentItem(pf::Array& array, long current, const VLRandomSource& random = defaultRandomSource());
