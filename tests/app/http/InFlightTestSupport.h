#pragma once

// Whether the HTTP layer still waits for a peer: a test on a manual clock
// waits for that in real time before it moves the clock, so that moving it
// cannot time out an answer that is on its way.

#include <memory>

#include "app/http/RQEHTTPRequest.h"
#include "app/webservice/support/WebServiceTestSupport.h"
#include "platform/foundation/OperationQueue.h"

namespace rqetest {

/// A request is queued or sent and has neither its answer nor its failure yet.
inline bool requestsInFlight() {
    for (const auto& queue : {RQEHTTPRequest::sharedQueue(), RQEHTTPRequest::sharedUploadQueue(),
                              RQEHTTPRequest::sharedFirmwareUploadQueue(), RQEHTTPRequest::sharedFileOperationQueue(),
                              RQEHTTPRequest::sharedFirmwareDownloadQueue()})
        if (queue->operationCount() > 0) return true;
    return false;
}

/// Runs the main thread's work until no request is in flight, leaving a
/// manual clock alone; false when `boundSeconds` of real time (a guard
/// against a hang) passed first.
inline bool untilAnswered(double boundSeconds = 30) {
    return wstest::runMainUntil([] { return !requestsInFlight(); }, boundSeconds);
}

}  // namespace rqetest
