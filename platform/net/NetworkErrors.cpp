/*
 * Turns Linux errno values into error objects that carry the platform's BSD numbers.
 * posixNetworkError takes the number from bsdErrno and the text from the C library, while
 * cfNetworkError wraps a code its caller has already chosen.
 */
#include "platform/net/NetworkErrors.h"

#include <cerrno>
#include <cstring>

namespace pf {

long bsdErrno(int linuxErrno) {
    switch (linuxErrno) {
        case ENOTCONN:
            return kPOSIXErrorENOTCONN;
        case ECONNRESET:
            return kPOSIXErrorECONNRESET;
        case ECONNREFUSED:
            return kPOSIXErrorECONNREFUSED;
        case ECONNABORTED:
            return kPOSIXErrorECONNABORTED;
        case ETIMEDOUT:
            return kPOSIXErrorETIMEDOUT;
        case EHOSTUNREACH:
            return kPOSIXErrorEHOSTUNREACH;
        case EHOSTDOWN:
            return kPOSIXErrorEHOSTDOWN;
        case ENETUNREACH:
            return kPOSIXErrorENETUNREACH;
        case ENETDOWN:
            return kPOSIXErrorENETDOWN;
        case EADDRNOTAVAIL:
            return 49;
        case EADDRINUSE:
            return 48;
        case ENOBUFS:
            return 55;
        case EINPROGRESS:
            return 36;
        case EALREADY:
            return 37;
        // EAGAIN is 11 on Linux, so it needs its own case: the range test below would pass 11
        // through unchanged.
        case EAGAIN:
            return 35;
        default:
            // 1...34 have the same numbers on both systems.
            if (linuxErrno >= 1 && linuxErrno <= 34) return linuxErrno;
            // Whatever has no counterpart here, 0 and negative values included, becomes a plain
            // I/O error.
            return kPOSIXErrorEIO;
    }
}

// strerror gets the untranslated value, since the C library knows only Linux numbers: 104 gives
// the reset text, while the error carries 54.
std::shared_ptr<Error> posixNetworkError(int linuxErrno) {
    return Error::withDescription(kPOSIXErrorDomain, bsdErrno(linuxErrno), std::strerror(linuxErrno));
}

std::shared_ptr<Error> cfNetworkError(long code, std::string description) {
    return Error::withDescription(kCFNetworkErrorDomain, code, std::move(description));
}

}  // namespace pf
