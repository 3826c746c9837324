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
    virtual bool isCastConnected() const;
    virtual void streamPhoto(const std::shared_ptr<VLBaseItem>& item);
    /// The casting offers its button.
    virtual bool shouldDisplayStreamingButton() const;
    /// The device is reached through the remote-access relay.
    virtual bool isRelayConnection() const;
    /// Re-establishes the relay connection; the completion may run on any thread.
    virtual void reconnectRelay(std::function<void(bool success)> completion);
    virtual void incViewCountOfItem(const std::shared_ptr<VLBaseItem>& item);
    virtual void userDidSignificantEvent();
    virtual void rateApp();
    virtual bool isDuringMailPresentation() const;
    /// "Images Unavailable".
    virtual void showNoImageAvailableAlert();
    /// The music player's now-playing screen, made once per viewer.
    virtual std::shared_ptr<pf::ViewController> makeNowPlayingScreen(
        const std::shared_ptr<VLNowPlayingViewControlleriPhoneDelegate>& delegate);
    /// The cast-device list, presented by `from`.
    virtual void showStreamingDeviceList(const std::shared_ptr<pf::ViewController>& from);
};

using VLImageViewerNeighboursProvider = VLServiceProvider<VLImageViewerNeighbours>;

/// The installed neighbours, or the default ones.
std::shared_ptr<VLImageViewerNeighbours> imageViewerNeighbours();
