#pragma once

// The request engine's shared names and numbers.

inline constexpr const char* RQEHTTPRequestErrorDomain = "RQEHTTPRequestErrorDomain";

enum RQEErrorType : long {
    RQEErrorCodeConnectionFailure = 1,
    RQEErrorCodeTimedOut = 2,
    RQEErrorCodeAuthentication = 3,
    RQEErrorCodeCancelled = 4,
    RQEErrorCodeBadRequest = 5,
    RQEErrorCodeBuildingRequest = 6,
    RQEErrorCodeApplyingCredentials = 7,
    RQEErrorCodeFileManagement = 8,
    RQEErrorCodeTooManyRedirects = 9,
    RQEErrorCodeUnhandledException = 10,
    RQEErrorCodeCompression = 11,
    RQEErrorCodeResponseTooLarge = 12,
};

/// The private run-loop mode of synchronous requests.
inline constexpr const char* RQEHTTPRequestRunLoopMode = "RQEHTTPRequestRunLoopMode";
/// The stream property whose value tells which connection a stream runs on.
inline constexpr const char* RQEStreamIDKey = "RQEStreamID";

/// The scheme names of `authenticationScheme`.
inline constexpr const char* kRQEAuthenticationSchemeBasic = "Basic";

// Download-cache policy bits (a request's `cachePolicy`).
inline constexpr int RQECachePolicyDefault = 0;
inline constexpr int RQECachePolicyNoRead = 1;
inline constexpr int RQECachePolicyNoWrite = 2;
inline constexpr int RQECachePolicyRevalidateStale = 4;
inline constexpr int RQECachePolicyRevalidate = 8;
inline constexpr int RQECachePolicyStoredFirst = 16;
inline constexpr int RQECachePolicyOffline = 32;
inline constexpr int RQECachePolicyFallback = 64;

/// The stored status code among a cached response's headers.
inline constexpr const char* kRQEResponseStatusCodeCacheHeader = "X-RQEHTTPRequest-Response-Status-Code";
