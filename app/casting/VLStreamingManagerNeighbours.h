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
    virtual long connectionType() const = 0;
    /// 1: a wireless device of the plain kind.
    virtual long connectedZRVType() const = 0;
    /// 2: wired (a NAS); 0 without a current device.
    virtual long currentDeviceNetworkType() const = 0;
    virtual bool isGetNetworkInformationSupported() const = 0;
    virtual bool isCommunicatingWithRemoteNAS() const = 0;
    /// The answer comes as the network-information notification.
    virtual void getAdvancedStatusNetworkInformation() = 0;
    virtual void incViewCountOfItem(const pf::Value& item) = 0;
    virtual void streamingNotSupportedTo(const std::string& receiverName) = 0;
    /// Keeps the screen on while casting.
    virtual void disableSystemIdleTimer() = 0;
    /// Lets it go dark again unless something else needs it on.
    virtual void enableSystemIdleTimer() = 0;
    virtual double checkForProgressForVideoItem(const VLBaseItem& item) = 0;
    virtual std::shared_ptr<pf::AnalyticsTracker> googleDataFormatTracker() const = 0;
    virtual std::string googleAnalyticsDescriptionForScreen(const std::string& screen) const = 0;
    virtual std::shared_ptr<pf::ViewController> currentViewController() const = 0;
};

/// The application's own StreamingManagerNeighbours, installed by the composition.
class VLStreamingManagerAppNeighbours : public VLStreamingManagerNeighbours {
public:
    long connectionType() const override;
    long connectedZRVType() const override;
    long currentDeviceNetworkType() const override;
    bool isGetNetworkInformationSupported() const override;
    bool isCommunicatingWithRemoteNAS() const override;
    void getAdvancedStatusNetworkInformation() override;
    void incViewCountOfItem(const pf::Value& item) override;
    void streamingNotSupportedTo(const std::string& receiverName) override;
    void disableSystemIdleTimer() override;
    void enableSystemIdleTimer() override;
    double checkForProgressForVideoItem(const VLBaseItem& item) override;
    std::shared_ptr<pf::AnalyticsTracker> googleDataFormatTracker() const override;
    std::string googleAnalyticsDescriptionForScreen(const std::string& screen) const override;
    std::shared_ptr<pf::ViewController> currentViewController() const override;
};
