#pragma once

// What the photo viewer asks of the application around it: casting, the
// relay connection, view counts, the rating prompt and the alert catalogue.
// The default answers reach the real managers; tests install a recorder.

#include <functional>
#include <memory>

#include "app/foundation/VLServiceProvider.h"

class VLBaseItem;
class VLNowPlayingViewControlleriPhoneDelegate;
namespace pf {
class ViewController;
}

class VLImageViewerNeighbours {
public:
    virtual ~VLImageViewerNeighbours() = default;
    /// A cast device is connected.
    virtual bool isCastConnected() const = 0;
    virtual void streamPhoto(const std::shared_ptr<VLBaseItem>& item) = 0;
    /// The casting offers its button.
    virtual bool shouldDisplayStreamingButton() const = 0;
    /// The device is reached through the remote-access relay.
    virtual bool isRelayConnection() const = 0;
    /// Re-establishes the relay connection; the completion may run on any thread.
    virtual void reconnectRelay(std::function<void(bool success)> completion) = 0;
    virtual void incViewCountOfItem(const std::shared_ptr<VLBaseItem>& item) = 0;
    virtual void userDidSignificantEvent() = 0;
    virtual void rateApp() = 0;
    virtual bool isDuringMailPresentation() const = 0;
    /// "Images Unavailable".
    virtual void showNoImageAvailableAlert() = 0;
    /// The music player's now-playing screen, made once per viewer.
    virtual std::shared_ptr<pf::ViewController> makeNowPlayingScreen(
        const std::shared_ptr<VLNowPlayingViewControlleriPhoneDelegate>& delegate) = 0;
    /// The cast-device list, presented by `from`.
    virtual void showStreamingDeviceList(const std::shared_ptr<pf::ViewController>& from) = 0;
};

/// The application's own ImageViewerNeighbours, installed by the composition.
class VLImageViewerAppNeighbours : public VLImageViewerNeighbours {
public:
    bool isCastConnected() const override;
    void streamPhoto(const std::shared_ptr<VLBaseItem>& item) override;
    bool shouldDisplayStreamingButton() const override;
    bool isRelayConnection() const override;
    void reconnectRelay(std::function<void(bool success)> completion) override;
    void incViewCountOfItem(const std::shared_ptr<VLBaseItem>& item) override;
    void userDidSignificantEvent() override;
    void rateApp() override;
    bool isDuringMailPresentation() const override;
    void showNoImageAvailableAlert() override;
    std::shared_ptr<pf::ViewController> makeNowPlayingScreen(
        const std::shared_ptr<VLNowPlayingViewControlleriPhoneDelegate>& delegate) override;
    void showStreamingDeviceList(const std::shared_ptr<pf::ViewController>& from) override;
};

using VLImageViewerNeighboursProvider = VLServiceProvider<VLImageViewerNeighbours>;

/// The installed neighbours, or the default ones.
std::shared_ptr<VLImageViewerNeighbours> imageViewerNeighbours();
