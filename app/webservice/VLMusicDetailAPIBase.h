#pragma once

// What the album, artist and genre detail requests share: the item they were
// asked about, a reply whose shape is tested before it is accepted (a reply
// that fails the test counts as a refusal), the retry rule with the family's
// messages, and finished and failed callbacks the caller may choose.

#include <functional>
#include <memory>

#include "app/webservice/VLBaseWebServiceAPI.h"
#include "app/webservice/VLDeviceReply.h"

class VLMusicDetailAPIBase : public VLBaseWebServiceAPI {
public:
    /// Made in place of the default failed callback when set (while a delegate is set).
    void setFailedSelector(std::function<void()> selector) { failedSelector_ = std::move(selector); }
    const std::function<void()>& failedSelector() const { return failedSelector_; }

    void requestFinished(const VLWebServiceResponse& response) override;
    void requestFailed(const VLWebServiceResponse& response) override;

protected:
    struct Messages {
        const char* finished;
        const char* refusalRetry;
        const char* failureRetry;
        const char* refusal;  // one "%@"
        const char* failure;  // "%@\n%@"
    };

    explicit VLMusicDetailAPIBase(const Messages& messages) : messages_(messages) {}

    /// Tests the reply's shape; when it passes, writes the counts back and
    /// reports. False for a reply that is not acceptable.
    virtual bool acceptReply(const VLDeviceReply& reply) = 0;
    /// The default failed callback, when the delegate answers it.
    virtual void reportDefaultFailure() = 0;

    void logFinished() const { log("requestFinished", messages_.finished); }
    /// A caller-chosen callback goes to the delegate only while there is one.
    bool hasDelegate() const { return delegate() != nullptr; }
    /// An integer when the value is a number, else 0.
    static long long numberOrZero(const pf::Value& value) { return value.isNumber() ? value.integerValue() : 0; }

    /// An artist's or genre's albums: "album_list" (an array) with the song
    /// count "count" and the album count "album_count".
    struct AlbumList {
        const pf::Array* albums = nullptr;
        long long songCount = 0;
        long long albumCount = 0;
    };
    /// The album list of an acceptable reply (albums null otherwise); the
    /// album count is the list's length when `countFromList` is set.
    static AlbumList albumList(const VLDeviceReply& reply, bool countFromList);
    /// Whether counts are written into the item: not with a NAS or another wireless device connected.
    static bool writesCountsBack();

private:
    void reportFailure();

    Messages messages_;
    std::function<void()> failedSelector_;
};
