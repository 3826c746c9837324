#pragma once

#include <openssl/err.h>

namespace Kesp {

/// The oldest error on this thread's libcrypto queue, which it leaves empty
/// so the next call's failure is read on its own.
inline unsigned long takeOpenSSLError() {
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    return e;
}

}  // namespace Kesp
