#pragma once

// An upload task's body stays in its file: the task names the file in this
// internal header field and the connection streams it, leaving the field off
// the wire.

namespace pf::detail {

inline constexpr char kBodyFileHeaderField[] = "X-Pf-Body-File";

}  // namespace pf::detail
