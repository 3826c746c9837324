#pragma once

#include <atomic>
#include <memory>

#include "app/foundation/NSObject_Additions.h"
#include "app/foundation/VLApplicationDelegateServices.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/ui/ApplicationDelegate.h"

namespace apptest {

/// The application delegate as the foundation utilities see it, with every
/// value settable by the test.
class FakeAppDelegate : public pf::ApplicationDelegate, public VLApplicationDelegateServices {
public:
    bool shouldLogToFile() const override { return logToFile; }
    bool canCloseReestablishingConnectionAlert() const override { return canCloseReconnecting; }
    std::shared_ptr<pf::QueuedAlert> customViewAlert() const override { return customAlert; }
    void setCustomViewAlert(std::shared_ptr<pf::QueuedAlert> alert) override { customAlert = std::move(alert); }
    std::shared_ptr<pf::OperationQueue> sharedOperationQueue() const override { return queue; }
    std::shared_ptr<VLRedirectionHandler> redirectionHandler() override { return nullptr; }

    std::atomic<bool> logToFile{false};
    bool canCloseReconnecting = true;
    std::shared_ptr<pf::QueuedAlert> customAlert;
    std::shared_ptr<pf::OperationQueue> queue = pf::OperationQueue::create();
};

/// Makes `delegate` the shared application's delegate (none removes it).
void installAppDelegate(const std::shared_ptr<FakeAppDelegate>& delegate);

}  // namespace apptest
