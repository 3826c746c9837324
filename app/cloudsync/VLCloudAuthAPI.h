#pragma once

// Linking an account: the device's Dropbox authorisation page, the hand-back
// of the page the device answered with, and the Google Drive tokens.

#include <memory>
#include <string>

#include "app/cloudsync/VLCloudServiceAPI.h"

class VLCloudAuthAPI : public VLCloudServiceAPI {
public:
    static constexpr long kAuthURLTag = 1027;
    static std::shared_ptr<VLCloudAuthAPI> create();

    /// The address of the authorisation page (types 0 and 2 get the Dropbox language code).
    void getCloudAuthUrlForCloudType(long cloudType);
    /// The device's own answer page, requested as it stands; any other origin is refused unsent.
    void getCloudAuthorizedWithURL(const std::string& url, long cloudType);
    /// Google Drive's tokens for the device; they never reach a log line.
    void setAuthorizedCloudService(const std::string& accessToken, const std::string& refreshToken,
                                   const std::string& expiryDate);

    /// The Dropbox language code of an in-app language index.
    static std::string dropboxLocaleForLanguage(long languageIndex);
    /// Deletes every stored cookie whose domain holds "dropbox" (types 0 and 2).
    static void clearCookiesForCloudType(long cloudType);
    /// Whether the URL lies under the connected device's base URL (scheme, host, port and path).
    static bool isOnDeviceOrigin(const std::string& url);

protected:
    VLCloudAuthAPI() = default;
    void handleReply(const pf::Value& reply, const VLWebServiceResponse& response) override;
    void willReportSuccess() override;

private:
    enum class Operation { authURL, authorize, token };
    Operation operation_ = Operation::authURL;
};
