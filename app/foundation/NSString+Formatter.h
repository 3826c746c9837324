#pragma once

// Fills a localized template from arguments that arrive at run time (stored
// notification records, device error replies): placeholder by placeholder,
// each argument converted as its placeholder asks, never reading past the
// list. Missing arguments give empty replacements, surplus ones are ignored,
// unknown placeholders give the empty text.

#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

/// Conversion codes of the placeholders.
enum VLFormatSpecifier : long {
    VLFormatSpecifierNone = 0,
    VLFormatSpecifierObject = 1,            // %@
    VLFormatSpecifierInteger = 2,           // %d %D %i
    VLFormatSpecifierUnsigned = 3,          // %u %U
    VLFormatSpecifierShort = 4,             // %hi
    VLFormatSpecifierUnsignedShort = 5,     // %hu
    VLFormatSpecifierLong = 6,              // %ld
    VLFormatSpecifierUnsignedLong = 7,      // %lu
    VLFormatSpecifierLongLong = 8,          // %qi %lld
    VLFormatSpecifierUnsignedLongLong = 9,  // %qu
    VLFormatSpecifierHex = 10,              // %x
    VLFormatSpecifierUpperHex = 11,         // %X
    VLFormatSpecifierLongHex = 12,          // %lx
    VLFormatSpecifierLongLongHex = 13,      // %qX %llx
    VLFormatSpecifierOctal = 14,            // %o
    VLFormatSpecifierUnsignedOctal = 15,    // %O
    VLFormatSpecifierFloat = 16,            // %f
    VLFormatSpecifierFloatShortest = 17,    // %g %G
    VLFormatSpecifierDouble = 18,           // %lf
    VLFormatSpecifierUpperDouble = 19,      // %F
    VLFormatSpecifierExponent = 20,         // %e %E
    VLFormatSpecifierCharacter = 21,        // %c
    VLFormatSpecifierUnsignedChar = 22,     // %C
    VLFormatSpecifierCString = 23,          // %s
    VLFormatSpecifierPointer = 24,          // %p
    VLFormatSpecifierPercent = 25,          // %%
};

/// The localized text of `key` filled from `arguments`.
std::string localizedStringWithFormat(const std::string& key, const std::vector<pf::Value>& arguments);

/// The placeholders, in the order they are looked for.
const std::vector<std::string>& formatSpecifiers();
/// The conversion code of a placeholder; VLFormatSpecifierNone for any other text.
long formatSpecifierForString(std::string_view text);
/// An argument converted for a placeholder's code.
std::string stringReplacementForSpecifier(long specifier, const pf::Value& item);
