#pragma once

#include <cstdint>

namespace Kesp {

/// The library's one-time start-up: reports -1 (no hybrid build) through the
/// optional pointer, ignores SIGPIPE process-wide, and prepares libcrypto.
void ios_hybrid_global_init_libraries(int32_t* hybridBuild);

}  // namespace Kesp
