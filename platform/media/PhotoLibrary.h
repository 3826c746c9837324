#pragma once

// The photo library's access state for this application. Asking for access
// does not wait: the answer (the status a test chose) arrives later on the
// main queue. Process-wide, safe from any thread.

#include <functional>

namespace pf {

enum class PhotoAuthorizationStatus : long { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

class PhotoLibrary {
public:
    static PhotoAuthorizationStatus authorizationStatus();
    /// Asks the user; the handler (may be empty) gets the answer later, on the main queue.
    static void requestAuthorization(std::function<void(PhotoAuthorizationStatus)> handler);

    // ---- Test controls
    static void setAuthorizationStatus(PhotoAuthorizationStatus status);
    /// What the user answers the next requests (Authorized unless set).
    static void setRequestAnswer(PhotoAuthorizationStatus status);
    static long authorizationRequests();
    /// Authorised, answer Authorized, no requests counted.
    static void reset();
};

}  // namespace pf
