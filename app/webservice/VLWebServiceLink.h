#pragma once

// The one place where a request object meets the request engine: the link
// starts the engine request of a call, starts copies of it for retries, and
// detaches and cancels it. It delivers each completed exchange to its owner's
// requestFinished and each failed one to requestFailed, on the main thread.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

class RQEHTTPRequest;
struct VLWebServiceCall;

/// What the owner learns of one attempt.
struct VLWebServiceResponse {
    /// The action code the attempt carried.
    std::optional<long> tag;
    /// The body as received; empty when none came.
    pf::Data body;
    /// The engine's error of a failed attempt.
    pf::ErrorPtr error;
};

class VLWebServiceLink {
public:
    virtual ~VLWebServiceLink() = default;
    /// Builds the engine request of the call and starts it.
    virtual void start(const VLWebServiceCall& call) = 0;
    /// Starts a copy of the last request (same URL, method, body, headers,
    /// settings and tag) in its place.
    virtual void retry() = 0;
    /// Detaches and cancels the running request: nothing reaches the owner afterwards.
    virtual void cancel() = 0;
    /// Cancels the running request but keeps listening, so that its failure
    /// (the cancellation) still reaches the owner.
    virtual void cancelKeepingDelegate() = 0;
    /// The call ran past its overall time limit: a retry starts nothing.
    virtual bool callTimeIsUp() const { return false; }
    /// The running request's URL as text, for log lines.
    virtual std::string urlDescription() const = 0;
    /// The running request's form body as text; empty for a GET.
    virtual std::string bodyDescription() const = 0;
    /// The engine request of the running attempt, when the link runs on the engine.
    virtual std::shared_ptr<RQEHTTPRequest> request() const { return nullptr; }
};
