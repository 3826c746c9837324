#include "app/foundation/NSError_Additions.h"

#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"

namespace {

pf::ErrorPtr withMessage(const char* domain, long code, const std::string& englishMessage) {
    return pf::Error::create(domain, code, pf::Dictionary{{kErrorNameKey, VLLocalizedString(englishMessage)}});
}

}  // namespace

pf::ErrorPtr remoteAccessLoginError() {
    return pf::Error::create(kVLRemoteAccessErrorDomain, VLErrorCodeRemoteAccessLogin);
}

pf::ErrorPtr remoteAccessServerUnreachableError() {
    return pf::Error::create(kVLRemoteAccessErrorDomain, VLErrorCodeRemoteAccessServerUnreachable);
}

pf::ErrorPtr vorrelServiceNotAvailableError() {
    return pf::Error::create(kVLVorrelErrorDomain, VLErrorCodeVorrelServiceNotAvailable);
}

pf::ErrorPtr defaultVideoAPIError() {
    return withMessage(kVLQuillonErrorDomain, VLErrorCodeDefaultVideoAPI, "Unable to view videos. Please try again.");
}

pf::ErrorPtr defaultPhotoAPIError() {
    return withMessage(kVLQuillonErrorDomain, VLErrorCodeDefaultPhotoAPI, "Unable to view photos. Please try again.");
}

pf::ErrorPtr defaultPlaylistAPIError() {
    return withMessage(kVLQuillonErrorDomain, VLErrorCodeDefaultPlaylistAPI,
                       "Unable to view playlists. Please try again.");
}

pf::ErrorPtr defaultFilesAPIError() {
    return withMessage(kVLQuillonErrorDomain, VLErrorCodeDefaultFilesAPI, "Unable to view files. Please try again.");
}

pf::ErrorPtr defaultCloudAPIError() {
    return withMessage(kVLQuillonErrorDomain, VLErrorCodeDefaultCloudAPI, "An error has occured. Please try again.");
}

pf::ErrorPtr invalidTransferInfoError() {
    return withMessage(kVLTransferInfoErrorDomain, VLErrorCodeInvalidTransferInfo, "Invalid transfer info.");
}

pf::ErrorPtr invalidResponseFormatError() {
    return pf::Error::create(kVLZRVResponseErrorDomain, VLErrorCodeInvalidResponseFormat);
}

pf::ErrorPtr quillonErrorFromDictionary(const pf::Value& reply) {
    pf::Dictionary userInfo;
    const pf::Value& message = reply[kErrorNameKey];
    if (!message.isNone()) userInfo.set(kErrorNameKey, message);
    return pf::Error::create(kVLQuillonErrorDomain, static_cast<long>(reply[kErrorCodeKey].integerValue()),
                             std::move(userInfo));
}

bool isQuillonError(const pf::Error& error) {
    return error.domain() == kVLQuillonErrorDomain;
}

bool isVorrelError(const pf::Error& error) {
    return error.domain() == kVLVorrelErrorDomain;
}

bool isRQEHTTPRequestError(const pf::Error& error) {
    return error.domain() == kVLRQEHTTPRequestErrorDomain;
}

bool isDefaultAPIError(const pf::Error& error) {
    return error.code() >= VLErrorCodeDefaultVideoAPI && error.code() <= VLErrorCodeDefaultCloudAPI;
}
