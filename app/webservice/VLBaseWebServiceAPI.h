#pragma once

// Base of every device web-service request object: one object per call (and
// its retries), made by the network manager, which becomes its delegate and
// hears the result once. The object builds the call, runs it on the request
// engine through its link, reads the device reply, retries a refused or
// failed attempt up to maxRetryCount times (one counter for both kinds),
// and reports to its delegate.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/webservice/VLWebServiceCall.h"
#include "app/webservice/VLWebServiceLink.h"
#include "app/webservice/VLWebServiceServices.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

/// Common base of the request families' delegate interfaces. A delegate
/// answers the callbacks of the interfaces it implements; it may decline some
/// by their selector names ("getVideosAPIFinished:allMoviesCount:"), and a
/// declined or missing callback is simply not made.
class VLWebServiceDelegate {
public:
    virtual ~VLWebServiceDelegate() = default;
    virtual bool respondsToSelector(std::string_view selector) const {
        (void)selector;
        return true;
    }
};

/// Answers category listings (albums, genres, years, dates) of the video,
/// photo and document families with {"data": entries, "count": total, "type":
/// 27, 28 or 29}.
class VLMediaCategoryItemsDelegate : public virtual VLWebServiceDelegate {
public:
    virtual void getMediaCategoryItemsAPIFinished(const pf::Dictionary& result) { (void)result; }
};

class VLBaseWebServiceAPI : public pf::Object, public std::enable_shared_from_this<VLBaseWebServiceAPI> {
public:
    ~VLBaseWebServiceAPI() override;
    VLBaseWebServiceAPI(const VLBaseWebServiceAPI&) = delete;
    VLBaseWebServiceAPI& operator=(const VLBaseWebServiceAPI&) = delete;

    /// The engine request of the running attempt (replaced by each retry); none before the first.
    std::shared_ptr<RQEHTTPRequest> request() const { return link_ ? link_->request() : nullptr; }
    /// The device address when the object was made.
    const std::string& ipAddress() const { return ipAddress_; }
    void setIpAddress(std::string address) { ipAddress_ = std::move(address); }
    bool cancelled() const { return cancelled_; }
    long long retryCount() const { return retryCount_; }
    long long maxRetryCount() const { return maxRetryCount_; }
    void setMaxRetryCount(long long count) { maxRetryCount_ = count; }
    /// Content-type code of the running request.
    unsigned long long contentType() const { return contentType_; }
    void setContentType(unsigned long long type) { contentType_ = type; }
    /// 1 ascending, 2 descending.
    long long orderMode() const { return orderMode_; }
    void setOrderMode(long long mode) { orderMode_ = mode; }
    long long orderCriteria() const { return orderCriteria_; }
    void setOrderCriteria(long long criteria) { orderCriteria_ = criteria; }
    /// The caller's dictionary, handed back with the result.
    const pf::Value& userInfo() const { return userInfo_; }
    void setUserInfo(pf::Value userInfo) { userInfo_ = std::move(userInfo); }
    std::shared_ptr<VLWebServiceDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VLWebServiceDelegate> delegate) { delegate_ = std::move(delegate); }

    /// Cancels the running request; afterwards neither a retry nor a callback follows.
    virtual void cancel();

    /// "DESC" for 2, "ASC" for every other mode.
    static std::string nameOfOrderMode(long long mode);
    /// "ALPHA" (1 and unknown codes), "DATE" 2, "SIZE" 3, "EXT" 4, "TRACKNO" 5, "DATETIME" 6.
    static std::string nameOfOrderCriteria(long long criteria);

    /// The engine's callbacks, through the link: a completed exchange and a failed one.
    virtual void requestFinished(const VLWebServiceResponse& response) = 0;
    virtual void requestFailed(const VLWebServiceResponse& response) = 0;
    /// The engine began running the attempt (families that hold a queue listen).
    virtual void requestStarted() {}

protected:
    VLBaseWebServiceAPI();

    /// Starts the engine request of a call and logs the family's request message.
    void startCall(const char* method, const VLWebServiceCall& call);
    /// A new link from the installed factory, none without one.
    std::unique_ptr<VLWebServiceLink> makeLink();
    /// Ends an attempt that found no request engine: logs it and fails with the engine's "unexpected failure".
    void failWithoutEngine(const char* method, std::optional<long> tag);
    /// A refusal: while retries remain (and the call's time is not up), counts one, logs `retryFormat` with the
    /// new count and starts a copy of the request. True when it retried.
    bool retryAfterRefusal(const char* method, const char* retryFormat);
    /// The call ran past its overall time limit: no retry is started.
    bool callTimeIsUp() const;
    /// A failure: the same, unless retries are used up or the object was cancelled.
    bool retryAfterFailure(const char* method, const char* retryFormat);
    /// One log line of this object (level "D", context "WebS"), after the
    /// common prefix: "[App <build>, FW <revision>] - <class>(<method>) - <message>".
    void log(const char* method, const std::string& message) const;
    /// The same at another level of the file log.
    void log(const char* method, const std::string& message, long level) const;

    /// The delegate as a family's interface, when it implements it and answers `selector`.
    template <class Interface>
    std::shared_ptr<Interface> delegateAnswering(std::string_view selector) const {
        std::shared_ptr<Interface> d = std::dynamic_pointer_cast<Interface>(delegate_.lock());
        return d && d->respondsToSelector(selector) ? d : nullptr;
    }

    /// The filtered listing form: the selected filters of the type when the
    /// device filters metadata and the user chose some (an analytics event of
    /// the family is sent then), none otherwise.
    static std::optional<std::string> filtersInForce(long filterType, const char* familyName);
    /// "filterType", "languageID" and "filters" of a filtered listing, appended.
    static void appendFilterParameters(VLWebServiceCall& call, long filterType, const std::string& filters);
    /// "start" (or "offset" when filtered) and "count".
    static void appendPage(VLWebServiceCall& call, std::size_t location, std::size_t length, bool filtered = false);
    /// The category result of a listing: entries, total and the family's type.
    static pf::Dictionary categoryResult(pf::Array entries, pf::Value count, unsigned long type);

    // The installed services, or ones that know nothing.
    static std::shared_ptr<VLWebServiceConnection> connection();
    static std::shared_ptr<VLWebServiceFeatureGates> gates();
    static std::shared_ptr<VLWebServiceFilters> filters();
    static std::shared_ptr<VLWebServiceAnalytics> analytics();
    /// The connected device's kind (0 when nothing is connected).
    static long connectedZRVType();

    /// Starts a copy of the last request in its place (no count, no log).
    void retryRequest();
    /// Drops the running request without a callback, leaving the object usable.
    void dropRunningRequest();
    /// Cancels the running request so that its failure still reaches requestFailed.
    void cancelRunningRequestKeepingDelegate();

    /// Subclasses that keep count of their own write it directly.
    long long retryCount_ = 0;

private:
    std::unique_ptr<VLWebServiceLink> link_;
    std::string ipAddress_;
    bool cancelled_ = false;
    long long maxRetryCount_ = 3;
    unsigned long long contentType_ = 0;
    long long orderMode_ = 1;
    long long orderCriteria_ = 1;
    pf::Value userInfo_;
    std::weak_ptr<VLWebServiceDelegate> delegate_;
};
