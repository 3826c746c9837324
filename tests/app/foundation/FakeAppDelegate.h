#pragma once

#include <atomic>
#include <memory>

#include "app/foundation/NSObject_Additions.h"
#include "app/foundation/VLApplicationDelegateServices.h"
#include "platform/foundation/OperationQueue.h"

namespace apptest {

/// The application delegate as the foundation utilities see it, with every
/// value settable by the test.
class FakeAppDelegate : public VLApplicationDelegateServices {
public:
    bool shouldLogToFile() const override { return logToFile; }
    bool canCloseReestablishingConnectionAlert() const override { return canCloseReconnecting; }
    std::shared_ptr<pf::AlertView> customViewAlert() const override { return customAlert; }
    void setCustomViewAlert(std::shared_ptr<pf::AlertView> alert) override { customAlert = std::move(alert); }
    std::shared_ptr<pf::OperationQueue> sharedOperationQueue() const override { return queue; }
    std::shared_ptr<VLRedirectionHandler> redirectionHandler() override { return nullptr; }

    std::atomic<bool> logToFile{false};
    bool canCloseReconnecting = true;
    std::shared_ptr<pf::AlertView> customAlert;
    std::shared_ptr<pf::OperationQueue> queue = pf::OperationQueue::create();
};

/// Makes `delegate` the application's delegate (held weakly, as the application holds it).
void installAppDelegate(const std::shared_ptr<VLApplicationDelegateServices>& delegate);

}  // namespace apptest
