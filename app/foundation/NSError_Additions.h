#pragma once

// The application's error domains and codes, the standard errors with their
// user-facing texts, and the device's error replies as errors. A message is
// stored already translated into the in-app language of the moment the
// error is built, under kErrorNameKey ("message").

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

/// Errors of the device web-service API, and the default API errors.
inline constexpr char kVLQuillonErrorDomain[] = "QuillonError";
/// The hosted remote-access service.
inline constexpr char kVLVorrelErrorDomain[] = "VorrelError";
/// Remote-access sign-in.
inline constexpr char kVLRemoteAccessErrorDomain[] = "RemoteAccessError";
/// Transfer descriptions.
inline constexpr char kVLTransferInfoErrorDomain[] = "TransferInfoError";
/// Replies of the device's media server.
inline constexpr char kVLZRVResponseErrorDomain[] = "ZRVResponseError";
/// The HTTP request engine's domain (its errors are built there).
inline constexpr char kVLRQEHTTPRequestErrorDomain[] = "RQEHTTPRequestErrorDomain";

enum VLErrorCode : long {
    VLErrorCodeRemoteAccessLogin = 3,
    VLErrorCodeRemoteAccessServerUnreachable = 5,
    VLErrorCodeVorrelServiceNotAvailable = 503,
    VLErrorCodeDefaultVideoAPI = 1250,
    VLErrorCodeDefaultPhotoAPI = 1251,
    VLErrorCodeDefaultPlaylistAPI = 1252,
    VLErrorCodeDefaultFilesAPI = 1253,
    VLErrorCodeDefaultCloudAPI = 1254,
    VLErrorCodeInvalidTransferInfo = 1255,
    VLErrorCodeInvalidResponseFormat = 1256,
};

// Each call builds a new error.
pf::ErrorPtr remoteAccessLoginError();
pf::ErrorPtr remoteAccessServerUnreachableError();
pf::ErrorPtr vorrelServiceNotAvailableError();
pf::ErrorPtr defaultVideoAPIError();
pf::ErrorPtr defaultPhotoAPIError();
pf::ErrorPtr defaultPlaylistAPIError();
pf::ErrorPtr defaultFilesAPIError();
pf::ErrorPtr defaultCloudAPIError();
pf::ErrorPtr invalidTransferInfoError();
pf::ErrorPtr invalidResponseFormatError();

/// A device error reply (a parsed reply, or none) as an error of the device
/// API's domain: the integer value of its "code" (0 when missing) and its
/// "message" entry, when it has one.
pf::ErrorPtr quillonErrorFromDictionary(const pf::Value& reply);

// Families; domains compare exactly.
bool isQuillonError(const pf::Error& error);
bool isVorrelError(const pf::Error& error);
bool isRQEHTTPRequestError(const pf::Error& error);
/// One of the default API errors' codes, whatever the domain.
bool isDefaultAPIError(const pf::Error& error);
