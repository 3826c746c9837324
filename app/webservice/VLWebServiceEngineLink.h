#pragma once

// The link of a request object to the request engine: builds the engine
// request of a call through the request builder, retries by starting a copy,
// and hands every completed or failed exchange to the owner on the main
// thread. Installed at launch through VLWebServiceLinkFactoryProvider.

#include <memory>

#include "app/webservice/VLWebServiceCall.h"
#include "app/webservice/VLWebServiceLink.h"
#include "app/webservice/VLWebServiceServices.h"

class RQEHTTPRequestDelegate;

/// Settings key (user defaults): the longest one attempt of a device call may
/// run once the engine started it, in seconds. The engine's time-out measures
/// idle time only, so a peer that sends a byte now and then would keep an
/// attempt open for ever; past this limit the attempt fails with the engine's
/// time-out error and the request object retries as after any failure.
inline constexpr char kVLWebServiceAttemptTimeLimitKey[] =
    "com.halvorn.pelloran.kUserDefaultsWebServiceAttemptTimeLimitKey";
/// Without the setting (or with one not above 0) the limit is this many
/// times the call's time-out, plus one and a half time-outs for each of the
/// engine's own retries on time-out: generous, so that a slow but steady
/// reply is never cut.
inline constexpr double kVLWebServiceAttemptTimeLimitFactor = 6;

/// A call as a whole, its retries with it, runs at most this many times one
/// attempt's limit: past it the running attempt ends, no further attempt is
/// started, and the call fails with the engine's time-out error. A device that
/// drips would otherwise hold the user through every attempt's full limit.
inline constexpr double kVLWebServiceCallTimeLimitFactor = 2;

/// The most a device call's reply may take in memory (bytes): a page of a
/// listing takes well under a megabyte, so a larger reply is a device gone
/// wrong, and fails with the engine's "response too large" error (code 12).
inline constexpr unsigned long long kVLWebServiceResponseSizeLimit = 32ULL * 1024 * 1024;

/// The limit of an attempt whose engine request has this time-out (the
/// engine's default when not above 0) and these retries on time-out.
double VLWebServiceAttemptTimeLimit(double timeOutSeconds, long retriesOnTimeOut);

/// The limit of a whole call whose attempts each have `attemptLimit`.
double VLWebServiceCallTimeLimit(double attemptLimit);

class VLWebServiceEngineLink : public VLWebServiceLink {
public:
    explicit VLWebServiceEngineLink(std::weak_ptr<VLBaseWebServiceAPI> owner);
    /// Detaches the running request (it runs on, unheard).
    ~VLWebServiceEngineLink() override;

    void start(const VLWebServiceCall& call) override;
    void retry() override;
    void cancel() override;
    void cancelKeepingDelegate() override;
    bool callTimeIsUp() const override;
    std::string urlDescription() const override;
    std::string bodyDescription() const override;
    std::shared_ptr<RQEHTTPRequest> request() const override;

private:
    struct State;
    static void armLimit(const std::shared_ptr<State>& state);
    static void armCallLimit(const std::shared_ptr<State>& state, double attemptLimit);
    static void callTimeUp(const std::shared_ptr<State>& state);
    // Shared with the receiver's handlers, which hold it weakly: a callback
    // already on its way when the link goes finds nothing.
    std::shared_ptr<State> state_;
    std::shared_ptr<RQEHTTPRequestDelegate> receiver_;
};

class VLWebServiceEngineLinkFactory : public VLWebServiceLinkFactory {
public:
    std::unique_ptr<VLWebServiceLink> makeLink(std::weak_ptr<VLBaseWebServiceAPI> owner) override;
};
