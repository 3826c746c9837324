#pragma once

// Every unit that calls libcrypto or libssl includes this header, so that
// each program using them keeps their tables until the process is gone: by
// default libcrypto frees them from an exit handler while worker and network
// threads may still hash, sign or read TLS.

namespace pf::detail {

bool keepOpenSSLUntilExit();

// Initialised before main, ahead of any other call into libcrypto.
inline const bool openSSLKeptUntilExit = keepOpenSSLUntilExit();

}  // namespace pf::detail
