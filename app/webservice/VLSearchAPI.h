#pragma once

// Searches the device's content by name: with the device's search endpoint,
// or, where the firmware offers one, with the listing endpoint of the
// content type asked for and a name filter.

#include <memory>
#include <optional>
#include <string>

#include "app/webservice/VLBaseWebServiceAPI.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Range.h"
#include "platform/foundation/Value.h"

class VLSearchAPIDelegate : public virtual VLWebServiceDelegate {
public:
    static constexpr char kFinished[] = "searchAPIFinished:allItemCount:";
    static constexpr char kFailed[] = "searchAPIFailedWithError:";

    /// {kVLFetchContenFolderItemsKey: folders, kVLFetchContentFileItemsKey: files} and the total.
    virtual void searchAPIFinished(const pf::Dictionary& result, const pf::Value& count) { (void)result, (void)count; }
    /// The error is null when an OK reply without a "data" object used up the retries.
    virtual void searchAPIFailedWithError(const pf::ErrorPtr& error) { (void)error; }
};

class VLSearchAPI : public VLBaseWebServiceAPI {
public:
    static std::shared_ptr<VLSearchAPI> create();

    /// The device path of the folder searched in.
    const std::optional<std::string>& folder() const { return folder_; }
    void setFolder(std::optional<std::string> folder) { folder_ = std::move(folder); }

    void searchFor(const std::string& text, unsigned long long contentType, const std::optional<std::string>& folder,
                   pf::Range range, long long ordered, long long byCriteria);

    void requestFinished(const VLWebServiceResponse& response) override;
    void requestFailed(const VLWebServiceResponse& response) override;

protected:
    VLSearchAPI() = default;

private:
    void workaroundSearchFailed(const VLWebServiceResponse& response);

    std::optional<std::string> folder_;
};
