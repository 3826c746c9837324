#pragma once

// The home screen's requests: the summary (the first entries of every media
// category at once) and the recently viewed items of one content type.

#include <memory>

#include "app/webservice/VLBaseWebServiceAPI.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

inline constexpr char kVLMainSummaryResponseNotification[] = "com.halvorn.pelloran.mainSummaryresponseNotification";
inline constexpr char kVLMainSummaryResponseKey[] = "com.halvorn.pelloran.mainSummaryresponseKey";
inline constexpr char kVLMainSummarySucceeded[] = "MAIN_SUMMARY_SUCCEDED";

class VLGetMyPelloranContentsAPIDelegate : public virtual VLWebServiceDelegate {
public:
    static constexpr char kFinished[] = "mainSummaryRequestFinished:";
    static constexpr char kFailed[] = "mainSummaryRequestFailedWithError:";

    /// Four arrays under the content-type codes as text: "1" videos, "2"
    /// music, "3" photos, "4" documents; every one present.
    virtual void mainSummaryRequestFinished(const pf::Dictionary& result) { (void)result; }
    virtual void mainSummaryRequestFailedWithError(const pf::ErrorPtr& error) { (void)error; }
};

class VLGetMyPelloranContentsAPI : public VLBaseWebServiceAPI {
public:
    static constexpr long kRecentItemsTag = 1040;
    static constexpr long kMainSummaryTag = 1041;
    /// Entries asked for per category.
    static constexpr int kItemCount = 21;

    static std::shared_ptr<VLGetMyPelloranContentsAPI> create();

    unsigned long long requestedContentType() const { return requestedContentType_; }

    void getRecentlyViewedItemsForContentType(unsigned long long contentType);
    void mainSummaryRequestOrdered(long long ordered, long long byCriteria);
    /// Ascending by name.
    void mainSummaryRequest() { mainSummaryRequestOrdered(1, 1); }

    void requestFinished(const VLWebServiceResponse& response) override;
    /// Refusals come here too: the final error is always made from the reply body.
    void requestFailed(const VLWebServiceResponse& response) override;

protected:
    VLGetMyPelloranContentsAPI() = default;

private:
    unsigned long long requestedContentType_ = 0;
};
