#pragma once

// What the music list and playlist-songs requests share: a reply of
// "items" and "count" (its integer value as a number, 0 when missing), the
// retry rule with the family's messages, and finished and failed callbacks
// made only when the delegate answers them.

#include "app/webservice/VLBaseWebServiceAPI.h"
#include "app/webservice/VLDeviceReply.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Range.h"

class VLMusicListAPIBase : public VLBaseWebServiceAPI {
public:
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

    explicit VLMusicListAPIBase(const Messages& messages) : messages_(messages) {}

    /// Hands a page to the delegate when it answers the finished callback.
    virtual void reportFinished(const pf::Array& items, const pf::Value& count) = 0;
    virtual bool answersFailed() const = 0;
    /// The final refusal (with the device error) or failure (with the engine's).
    virtual void reportFailed(const pf::ErrorPtr& error) = 0;
    /// Runs before a final refusal is reported.
    virtual void willReportRefusal() {}
    /// What the refusal log line shows of the reply.
    virtual pf::Value refusalLogValue(const VLDeviceReply& reply) const { return reply.message(); }

    /// Page parameters, order and optional name and first letter, in the order the family gives.
    static void appendName(VLWebServiceCall& call, const std::string& searchKey);
    static void appendStartWith(VLWebServiceCall& call, const std::string& letter);

    pf::Range range_{0, 0};
    std::string searchKey_;
    std::string firstLetter_;

private:
    Messages messages_;
};
