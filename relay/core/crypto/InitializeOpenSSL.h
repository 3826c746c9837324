#pragma once

namespace Kesp {

/// Does nothing itself: calling it links the toolbox's process-wide libcrypto
/// preparation into every program that starts the library.
void OneTimeOpenSSLPrep_trigger();

}  // namespace Kesp
