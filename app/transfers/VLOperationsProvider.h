#pragma once

// Builds and starts the requests of an upload to a device's media server:
// the existence check of a device file (HEAD) and the multipart POST to
// "upload.psp" whose body is read from a file. No instances.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/InputStream.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/Value.h"
#include "platform/net/URLSession.h"

class VLEZRVAuthenticationInfo;

inline constexpr char kVLUploadInfoSourceFileKey[] = "kVLUploadInfoSourceFileKey";
inline constexpr char kVLUploadInfoDestinationPathKey[] = "kVLUploadInfoDestinationPathKey";
inline constexpr char kVLuploadInfoMultipartBoundaryKey[] = "kVLuploadInfoMultipartBoundaryKey";
inline constexpr char kVLUploadInfoDeviceIPKey[] = "kVLUploadInfoDeviceIPKey";
inline constexpr char kVLUploadInfoAuthUser[] = "kVLUploadInfoAuthUser";
inline constexpr char kVLUploadInfoAuthPassword[] = "kVLUploadInfoAuthPassword";

class VLOperationsProvider {
public:
    using Completion = pf::URLSessionDataTask::Completion;

    VLOperationsProvider() = delete;

    /// HEAD of a device file path, against the address when one is given,
    /// else against the connected device. Started; none when no URL can be made
    /// (the completion then gets a bad-URL error).
    static std::shared_ptr<pf::URLSessionDataTask> HEADRequestForFile(
        const std::string& filePath, const std::optional<std::string>& deviceAddress,
        const std::shared_ptr<VLEZRVAuthenticationInfo>& authentication, Completion completion);
    static std::shared_ptr<pf::URLSessionDataTask> HEADRequestForUrl(
        const pf::URLPtr& url, const std::shared_ptr<VLEZRVAuthenticationInfo>& authentication, Completion completion);

    /// None unless the body is a file URL and folder and boundary are given.
    static std::optional<pf::Dictionary> uploadInfoForFile(const pf::URLPtr& bodyFile,
                                                           const std::optional<std::string>& deviceAddress,
                                                           const std::optional<std::string>& destination,
                                                           const std::optional<std::string>& user,
                                                           const std::optional<std::string>& password,
                                                           const std::optional<std::string>& boundary);

    /// Starts the upload of the body file in a session of its own that reports
    /// to `delegate`; none (after the invalid-transfer-info error to
    /// `invalid`) when the information is incomplete or the body file is
    /// missing. The session's transfers end with it, so the caller keeps
    /// `session` until the task has completed.
    static pf::URLSessionUploadTaskPtr uploadRequestWithInfo(const pf::Dictionary& info,
                                                             std::weak_ptr<pf::URLSessionDelegate> delegate,
                                                             const std::function<void(const pf::ErrorPtr&)>& invalid,
                                                             std::shared_ptr<pf::URLSession>* session = nullptr);

    /// The same POST with its body read from streams `body` makes (one for
    /// every send), `size` bytes, with no body file: none (after the
    /// invalid-transfer-info error) when the folder or boundary is missing.
    static pf::URLSessionUploadTaskPtr uploadRequestWithStream(
        std::function<pf::InputStreamPtr()> body, std::uint64_t size, const std::optional<std::string>& deviceAddress,
        const std::optional<std::string>& destination, const std::optional<std::string>& user,
        const std::optional<std::string>& password, const std::optional<std::string>& boundary,
        std::weak_ptr<pf::URLSessionDelegate> delegate, const std::function<void(const pf::ErrorPtr&)>& invalid,
        std::shared_ptr<pf::URLSession>* session = nullptr);

    /// The POST to "upload.psp?format=json": Content-Length, the multipart
    /// Content-Type, gzip accepted, a time-out of size / 5 MiB seconds (at
    /// least 20), Basic authorization when both user and password are given.
    static pf::URLRequestPtr multipartPOSTRequestWithFileSize(std::uint64_t size,
                                                              const std::optional<std::string>& deviceAddress,
                                                              const std::string& boundary,
                                                              const std::optional<std::string>& user,
                                                              const std::optional<std::string>& password);
    static double uploadTimeoutForSize(std::uint64_t size);

    /// "Basic " and the Base64 of "user:password" in UTF-8.
    static std::string authorizationStringForUser(const std::string& user, const std::string& password);

    /// A request's method, URL and header fields for a log line, credentials
    /// redacted; the body is given by its length only.
    static std::string loggableDescription(const pf::URLRequest& request, std::optional<std::uint64_t> bodyLength);
};
