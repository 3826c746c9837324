#pragma once

// Names of the keyed-archive format, shared by its writer and reader.

namespace pf::detail {

inline constexpr const char* kArchiverKey = "$archiver";
inline constexpr const char* kArchiverName = "PFKeyedArchive";
inline constexpr const char* kVersionKey = "$version";
inline constexpr long kArchiveVersion = 1;
inline constexpr const char* kRootKey = "$root";
inline constexpr const char* kClassKey = "$class";
inline constexpr const char* kNullKey = "$null";

}  // namespace pf::detail
