#pragma once

// Operations on arrays that lists, players and device requests share: media
// filters over item arrays, the alphabetical sectioning the browse screens
// show with a section index, wrap-around windows, batches, set differences,
// and the request bodies of playlist, album, file-operation and cloud-sync
// requests. Arrays hold any values; items are object values. None of these
// keeps state or changes its input.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/foundation/Range.h"
#include "platform/foundation/Value.h"

// Letters.
/// "#", then "A" to "Z".
std::vector<std::string> arrayWithLettersOfTheAlphabet();
/// The letter list, "Z" to "A" then "#" when reversed.
std::vector<std::string> arrayWithLettersOfTheAlphabetReversed(bool reversed);

// Windows and sets.
pf::Array reverse(const pf::Array& array);
/// The entries from `range.location`, `range.length` of them (at most the
/// count), continuing at the start when the end is reached. An array of fewer
/// than 2 entries comes back whole; a location past the end gives nothing.
pf::Array repeatingSubArrayWithRange(const pf::Array& array, pf::Range range);
/// The same window running backwards from the entry at `range.location`,
/// continuing at the end when the start is passed.
pf::Array reverseRepeatingArrayWithRange(const pf::Array& array, pf::Range range);
/// Up to `count` entries of `array` from `index` on (all the rest when the
/// array is not longer than `count`); nothing for an index past the end.
pf::Array getABatchOfItems(long count, const pf::Array& array, long index);
/// The entries equal to none of `other`'s, in order, duplicates kept.
pf::Array objectsNotInArray(const pf::Array& array, const pf::Array& other);
/// Whether both hold the same entries the same number of times, in any order.
bool isCurrentArrayEqualToArray(const pf::Array& array, const pf::Array& other);
