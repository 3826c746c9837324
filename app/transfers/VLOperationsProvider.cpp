#include "app/transfers/VLOperationsProvider.h"

#include <algorithm>
#include <filesystem>

#include "app/foundation/NSError_Additions.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLRedaction.h"
#include "app/transfers/VLMultipartBody.h"
#include "extensions/shared/VLEZRVAuthenticationInfo.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Format.h"
#include "platform/net/URLErrors.h"

namespace {

constexpr double kVLUploadBytesPerTimeoutSecond = 5242880;
constexpr double kVLUploadMinimumTimeout = 20;

void vlProviderAuthorize(pf::URLRequest& request, const std::optional<std::string>& user,
                         const std::optional<std::string>& password) {
    if (!user || !password) return;
    request.setValueForHTTPHeaderField(VLOperationsProvider::authorizationStringForUser(*user, *password),
                                       "Authorization");
}

std::optional<std::string> vlProviderString(const pf::Dictionary& info, const char* key) {
    const pf::Value* value = info.find(key);
    if (!value || !value->isString()) return std::nullopt;
    return *value->string();
}

}  // namespace

std::string VLOperationsProvider::authorizationStringForUser(const std::string& user, const std::string& password) {
    return "Basic " + pf::Base64::encode(user + ":" + password);
}

std::string VLOperationsProvider::loggableDescription(const pf::URLRequest& request,
                                                      std::optional<std::uint64_t> bodyLength) {
    std::string text = request.HTTPMethod() + " " +
                       VLRedactedURLString(request.URL() ? request.URL()->absoluteString() : std::string());
    for (const auto& [name, value] : request.allHTTPHeaderFields())
        text += "\n" + name + ": " + VLRedactedHeaderValue(name, value);
    if (bodyLength) text += pf::format("\nbody: %llu bytes", static_cast<unsigned long long>(*bodyLength));
    return text;
}

std::shared_ptr<pf::URLSessionDataTask> VLOperationsProvider::HEADRequestForFile(
    const std::string& filePath, const std::optional<std::string>& deviceAddress,
    const std::shared_ptr<VLEZRVAuthenticationInfo>& authentication, Completion completion) {
    const std::string path = encodedURLString(decodedURLString(filePath));
    const pf::URLPtr url = deviceAddress ? absoluteURLForAddressRelativePath(*deviceAddress, path)
                                         : quillonAbsoluteURLForRelativePath(path);
    return HEADRequestForUrl(url, authentication, std::move(completion));
}

std::shared_ptr<pf::URLSessionDataTask> VLOperationsProvider::HEADRequestForUrl(
    const pf::URLPtr& url, const std::shared_ptr<VLEZRVAuthenticationInfo>& authentication, Completion completion) {
    if (!url) {
        if (completion) completion({}, nullptr, pf::Error::create(pf::kURLErrorDomain, pf::kURLErrorBadURL));
        return nullptr;
    }
    auto request = pf::URLRequest::requestWithURL(url);
    request->setHTTPMethod("HEAD");
    if (authentication) vlProviderAuthorize(*request, authentication->user(), authentication->password());
    VLFileLog(VLLogLevelInfo, VLLogContextSys, "HEAD Request: %@", loggableDescription(*request, std::nullopt));
    auto session = pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration());
    auto task = session->dataTaskWithRequest(request, std::move(completion));
    task->resume();
    session->finishTasksAndInvalidate();
    return task;
}

std::optional<pf::Dictionary> VLOperationsProvider::uploadInfoForFile(const pf::URLPtr& bodyFile,
                                                                      const std::optional<std::string>& deviceAddress,
                                                                      const std::optional<std::string>& destination,
                                                                      const std::optional<std::string>& user,
                                                                      const std::optional<std::string>& password,
                                                                      const std::optional<std::string>& boundary) {
    if (!bodyFile || !bodyFile->isFileURL() || !destination || !boundary) return std::nullopt;
    pf::Dictionary info{{kVLUploadInfoSourceFileKey, bodyFile->absoluteString()},
                        {kVLUploadInfoDestinationPathKey, *destination},
                        {kVLuploadInfoMultipartBoundaryKey, *boundary}};
    if (deviceAddress) info.set(kVLUploadInfoDeviceIPKey, *deviceAddress);
    if (user) info.set(kVLUploadInfoAuthUser, *user);
    if (password) info.set(kVLUploadInfoAuthPassword, *password);
    return info;
}

double VLOperationsProvider::uploadTimeoutForSize(std::uint64_t size) {
    return std::max(kVLUploadMinimumTimeout, static_cast<double>(size) / kVLUploadBytesPerTimeoutSecond);
}

pf::URLRequestPtr VLOperationsProvider::multipartPOSTRequestWithFileSize(
    std::uint64_t size, const std::optional<std::string>& deviceAddress, const std::string& boundary,
    const std::optional<std::string>& user, const std::optional<std::string>& password) {
    const VLQueryParameters query = std::vector<std::string>{"format=json"};
    const pf::URLPtr url = deviceAddress ? URLForAPIMethodQueryParametersAddress("upload.psp", query, *deviceAddress)
                                         : URLForAPIMethod("upload.psp", query);
    if (!url) return nullptr;
    auto request = pf::URLRequest::requestWithURL(url);
    request->setHTTPMethod("POST");
    request->setValueForHTTPHeaderField(pf::format("%llu", static_cast<unsigned long long>(size)), "Content-Length");
    request->setValueForHTTPHeaderField(VLMultipartContentType(boundary), "Content-Type");
    request->setValueForHTTPHeaderField("gzip", "Accept-Encoding");
    request->setTimeoutInterval(uploadTimeoutForSize(size));
    vlProviderAuthorize(*request, user, password);
    return request;
}

pf::URLSessionUploadTaskPtr VLOperationsProvider::uploadRequestWithInfo(
    const pf::Dictionary& info, std::weak_ptr<pf::URLSessionDelegate> delegate,
    const std::function<void(const pf::ErrorPtr&)>& invalid, std::shared_ptr<pf::URLSession>* kept) {
    const std::optional<std::string> source = vlProviderString(info, kVLUploadInfoSourceFileKey);
    const std::optional<std::string> folder = vlProviderString(info, kVLUploadInfoDestinationPathKey);
    const std::optional<std::string> boundary = vlProviderString(info, kVLuploadInfoMultipartBoundaryKey);
    const pf::URLPtr sourceURL = source ? pf::URL::URLWithString(*source) : nullptr;
    std::error_code ec;
    if (!folder || !boundary || !sourceURL || !sourceURL->isFileURL() ||
        !std::filesystem::is_regular_file(sourceURL->path(), ec)) {
        if (invalid) invalid(invalidTransferInfoError());
        return nullptr;
    }
    const std::string bodyPath = sourceURL->path();
    const auto size = static_cast<std::uint64_t>(std::filesystem::file_size(bodyPath, ec));
    auto request = multipartPOSTRequestWithFileSize(size, vlProviderString(info, kVLUploadInfoDeviceIPKey), *boundary,
                                                    vlProviderString(info, kVLUploadInfoAuthUser),
                                                    vlProviderString(info, kVLUploadInfoAuthPassword));
    if (!request) {
        if (invalid) invalid(invalidTransferInfoError());
        return nullptr;
    }
    VLFileLog(VLLogLevelInfo, VLLogContextSys, "Upload Request: %@", loggableDescription(*request, size));
    auto session = pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration(),
                                                            std::move(delegate), nullptr);
    if (!session) {
        if (invalid) invalid(invalidTransferInfoError());
        return nullptr;
    }
    auto task = session->uploadTaskWithRequest(request, bodyPath);
    if (!task) {
        if (invalid) invalid(invalidTransferInfoError());
        return nullptr;
    }
    task->setTaskDescription(bodyPath);
    task->resume();
    session->finishTasksAndInvalidate();
    if (kept) *kept = session;
    return task;
}

pf::URLSessionUploadTaskPtr VLOperationsProvider::uploadRequestWithStream(
    std::function<pf::InputStreamPtr()> body, std::uint64_t size, const std::optional<std::string>& deviceAddress,
    const std::optional<std::string>& destination, const std::optional<std::string>& user,
    const std::optional<std::string>& password, const std::optional<std::string>& boundary,
    std::weak_ptr<pf::URLSessionDelegate> delegate, const std::function<void(const pf::ErrorPtr&)>& invalid,
    std::shared_ptr<pf::URLSession>* kept) {
    auto refuse = [&]() -> pf::URLSessionUploadTaskPtr {
        if (invalid) invalid(invalidTransferInfoError());
        return nullptr;
    };
    if (!body || !destination || !boundary) return refuse();
    auto request = multipartPOSTRequestWithFileSize(size, deviceAddress, *boundary, user, password);
    if (!request) return refuse();
    VLFileLog(VLLogLevelInfo, VLLogContextSys, "Upload Request: %@", loggableDescription(*request, size));
    auto session = pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration(),
                                                            std::move(delegate), nullptr);
    if (!session) return refuse();
    auto task = session->uploadTaskWithStreamedRequest(request, std::move(body));
    if (!task) return refuse();
    task->resume();
    session->finishTasksAndInvalidate();
    if (kept) *kept = session;
    return task;
}
