#pragma once

// What the streaming manager asks of the rest of the application: the
// connection facts that decide whether casting is possible, the device's
// network information, view counts, the idle timer, alerts, analytics and the
// current screen. The default answers come from the landed managers; tests
// give the manager their own.

#include <memory>
#include <string>

#include "platform/foundation/Value.h"

namespace pf {
class AnalyticsTracker;
class ViewController;
}  // namespace pf
class VLBaseItem;

class VLStreamingManagerNeighbours {
public:
    virtual ~VLStreamingManagerNeighbours() = default;

    /// 1: a remote NAS.
    virtual long connectionType() const;
    /// 1: a wireless device of the plain kind.
    virtual long connectedZRVType() const;
    /// 2: wired (a NAS); 0 without a current device.
    virtual long currentDeviceNetworkType() const;
    virtual bool isGetNetworkInformationSupported() const;
    virtual bool isCommunicatingWithRemoteNAS() const;
    /// The answer comes as the network-information notification.
    virtual void getAdvancedStatusNetworkInformation();
    virtual void incViewCountOfItem(const pf::Value& item);
    virtual void streamingNotSupportedTo(const std::string& receiverName);
    /// Keeps the screen on while casting.
    virtual void disableSystemIdleTimer();
    /// Lets it go dark again unless something else needs it on.
    virtual void enableSystemIdleTimer();
    virtual double checkForProgressForVideoItem(const VLBaseItem& item);
    virtual std::shared_ptr<pf::AnalyticsTracker> googleDataFormatTracker() const;
    virtual std::string googleAnalyticsDescriptionForScreen(const std::string& screen) const;
    virtual std::shared_ptr<pf::ViewController> currentViewController() const;
};
