/*
 * Names the numeric codes that URL loading puts in its errors, so that callers can tell failures
 * apart by code rather than by text.
 */
#pragma once

// Error numbers of the platform's URL loading (NSURLErrorDomain).

namespace pf {

inline constexpr long kURLErrorUnknown = -1;
// URLSessionDataTask::complete lets only an error with this code finish a task that is being
// cancelled.
inline constexpr long kURLErrorCancelled = -999;
inline constexpr long kURLErrorBadURL = -1000;
inline constexpr long kURLErrorTimedOut = -1001;
inline constexpr long kURLErrorUnsupportedURL = -1002;
inline constexpr long kURLErrorCannotFindHost = -1003;
inline constexpr long kURLErrorCannotConnectToHost = -1004;
inline constexpr long kURLErrorNetworkConnectionLost = -1005;
inline constexpr long kURLErrorHTTPTooManyRedirects = -1007;
inline constexpr long kURLErrorNotConnectedToInternet = -1009;
inline constexpr long kURLErrorBadServerResponse = -1011;
inline constexpr long kURLErrorFileDoesNotExist = -1100;
// Also used for a limit kept on this side: a data task's body outgrowing what its session holds in
// memory.
inline constexpr long kURLErrorDataLengthExceedsMaximum = -1103;
inline constexpr long kURLErrorSecureConnectionFailed = -1200;
inline constexpr long kURLErrorServerCertificateUntrusted = -1202;
inline constexpr long kURLErrorCannotCreateFile = -3000;
inline constexpr long kURLErrorCannotWriteToFile = -3003;

}  // namespace pf
