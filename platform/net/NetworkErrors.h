#pragma once

// Error domains and numbers of the platform's network stack. Linux reports
// its own errno values; the transport hands out the platform's (BSD) numbers
// so that rules written against them hold.

#include <memory>
#include <string>

#include "platform/foundation/Error.h"

namespace pf {

inline constexpr const char* kCFNetworkErrorDomain = "kCFErrorDomainCFNetwork";

// CFNetwork codes.
inline constexpr long kCFNetworkErrorHTTPParseFailure = 303;
inline constexpr long kCFNetworkErrorHTTPBadProxyCredentials = 307;
inline constexpr long kCFNetworkErrorSOCKSUnknown = 100;
inline constexpr long kCFNetworkErrorUnknown = -998;
inline constexpr long kCFNetworkErrorTimedOut = -1001;
inline constexpr long kCFNetworkErrorUnsupportedURL = -1002;
inline constexpr long kCFNetworkErrorCannotFindHost = -1003;
inline constexpr long kCFNetworkErrorCannotConnectToHost = -1004;
inline constexpr long kCFNetworkErrorNetworkConnectionLost = -1005;

// BSD errno values, as the platform's POSIX domain carries them.
inline constexpr long kPOSIXErrorEIO = 5;
inline constexpr long kPOSIXErrorEPIPE = 32;
inline constexpr long kPOSIXErrorENETDOWN = 50;
inline constexpr long kPOSIXErrorENETUNREACH = 51;
inline constexpr long kPOSIXErrorECONNABORTED = 53;
inline constexpr long kPOSIXErrorECONNRESET = 54;
inline constexpr long kPOSIXErrorENOTCONN = 57;
inline constexpr long kPOSIXErrorETIMEDOUT = 60;
inline constexpr long kPOSIXErrorECONNREFUSED = 61;
inline constexpr long kPOSIXErrorEHOSTDOWN = 64;
inline constexpr long kPOSIXErrorEHOSTUNREACH = 65;

// Secure-transport status codes (OSStatus domain): the platform's TLS
// failures fall in kSSLErrorFirst...kSSLErrorLast.
inline constexpr long kSSLErrorFirst = -9818;
inline constexpr long kSSLErrorLast = -9800;
inline constexpr long kSSLErrorProtocol = -9800;
inline constexpr long kSSLErrorNegotiation = -9801;
inline constexpr long kSSLErrorClosedAbort = -9806;
inline constexpr long kSSLErrorXCertChainInvalid = -9807;
inline constexpr long kSSLErrorBadCert = -9808;
inline constexpr long kSSLErrorUnknownRootCert = -9812;
inline constexpr long kSSLErrorNoRootCert = -9813;
inline constexpr long kSSLErrorCertExpired = -9814;
inline constexpr long kSSLErrorCertNotYetValid = -9815;

/// The platform's POSIX-domain error for a Linux errno value.
std::shared_ptr<Error> posixNetworkError(int linuxErrno);
/// The platform (BSD) number of a Linux errno value; values both share pass through.
long bsdErrno(int linuxErrno);
/// An error of the CFNetwork domain.
std::shared_ptr<Error> cfNetworkError(long code, std::string description);

}  // namespace pf
