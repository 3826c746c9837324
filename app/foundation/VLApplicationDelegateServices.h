#pragma once

#include <memory>

namespace pf {
class QueuedAlert;
class OperationQueue;
}  // namespace pf
class VLRedirectionHandler;

/// What the foundation utilities ask of the application delegate: the shared
/// application's delegate (`VLPelloranAppDelegate`, a pf::ApplicationDelegate)
/// adopts it; tests give a fake. Reached through `appDelegate()`
/// (NSObject_Additions.h), asked anew on every call.
class VLApplicationDelegateServices {
public:
    virtual ~VLApplicationDelegateServices() = default;

    /// The user's setting for logging to a file; read on every log call, from any thread.
    virtual bool shouldLogToFile() const = 0;
    /// Whether the alert queue may take away the reconnecting alert (tag 1060).
    virtual bool canCloseReestablishingConnectionAlert() const = 0;
    /// The custom-view alert of the alert catalogue currently queued or shown, or none.
    virtual std::shared_ptr<pf::QueuedAlert> customViewAlert() const = 0;
    virtual void setCustomViewAlert(std::shared_ptr<pf::QueuedAlert> alert) = 0;
    /// The plain operation queue for work off the calling thread.
    virtual std::shared_ptr<pf::OperationQueue> sharedOperationQueue() const = 0;
    /// Created on first use and kept.
    virtual std::shared_ptr<VLRedirectionHandler> redirectionHandler() = 0;
};
