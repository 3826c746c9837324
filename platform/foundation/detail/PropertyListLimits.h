#pragma once

// libplist builds and frees its trees recursively and expands every reference
// of a binary list into a copy of its own, so a short hostile file could use
// up the stack or the memory before the tree is looked at. These scans bound
// a document's nesting and the size of what it expands to, before it is parsed.

#include <cstdint>
#include <string>
#include <string_view>

namespace pf::detail {

/// Deeper trees than this are refused: no honest property list nests so far.
inline constexpr int kMaxPropertyListDepth = 512;
/// A binary list may expand to at most this many nodes per byte (plus a small
/// allowance): shared strings and numbers are written once and referenced
/// from many places, but never this often.
inline constexpr std::uint64_t kMaxPropertyListNodesPerByte = 16;
inline constexpr std::uint64_t kPropertyListNodeAllowance = 4096;

/// Whether a binary property list ("bplist00") is well-formed in its offsets
/// and references, free of cycles, and within the depth and size bounds;
/// otherwise `problem` tells why not.
bool binaryPropertyListWithinLimits(std::string_view bytes, std::string& problem);
/// Whether the elements of an XML property list nest within the depth bound.
bool xmlPropertyListWithinLimits(std::string_view text, std::string& problem);

}  // namespace pf::detail
