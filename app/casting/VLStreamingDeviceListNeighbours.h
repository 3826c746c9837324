#pragma once

// What the cast-device list asks of the rest of the application: the
// streaming manager, the storage device's network information, analytics,
// the thumbnail downloads, and the few facts about the main screen and the
// now-playing screen its selection needs. The composition installs the
// application's own (VLStreamingDeviceListAppNeighbours); tests install theirs.

#include <functional>
#include <memory>

#include "app/foundation/VLServiceProvider.h"

namespace pf {
class AnalyticsTracker;
class Image;
class URL;
class ViewController;
}  // namespace pf
class VLStreamingManager;

class VLStreamingDeviceListNeighbours {
public:
    using ThumbnailCompletion = std::function<void(const std::shared_ptr<pf::Image>& image)>;

    virtual ~VLStreamingDeviceListNeighbours() = default;

    /// The installed neighbours (a required service).
    static std::shared_ptr<VLStreamingDeviceListNeighbours> current();
    /// Null removes them.
    static void install(std::shared_ptr<VLStreamingDeviceListNeighbours> neighbours);

    virtual std::shared_ptr<VLStreamingManager> streamingManager() const = 0;
    virtual bool isGetNetworkInformationSupported() const = 0;
    virtual void getAdvancedStatusNetworkInformation() = 0;
    virtual std::shared_ptr<pf::AnalyticsTracker> analyticsTracker() const = 0;
    /// Starts the download on the high-priority background queue; the
    /// completion runs on the main thread, with null when it failed.
    virtual void downloadThumbnail(const std::shared_ptr<pf::URL>& url, ThumbnailCompletion completion) = 0;
    /// What the application's main screen presents.
    virtual std::shared_ptr<pf::ViewController> mainScreenPresentedController() const = 0;
    /// The tablet main screen's now playing, with no sender.
    virtual void showNowPlaying() = 0;
    /// Whether the screen (or the top of a navigation container) is the phone's now playing.
    virtual bool isNowPlayingScreen(const std::shared_ptr<pf::ViewController>& screen) const = 0;
};

/// The application's own StreamingDeviceListNeighbours, installed by the composition.
class VLStreamingDeviceListAppNeighbours : public VLStreamingDeviceListNeighbours {
public:
    std::shared_ptr<VLStreamingManager> streamingManager() const override;
    bool isGetNetworkInformationSupported() const override;
    void getAdvancedStatusNetworkInformation() override;
    std::shared_ptr<pf::AnalyticsTracker> analyticsTracker() const override;
    void downloadThumbnail(const std::shared_ptr<pf::URL>& url, ThumbnailCompletion completion) override;
    std::shared_ptr<pf::ViewController> mainScreenPresentedController() const override;
    void showNowPlaying() override;
    bool isNowPlayingScreen(const std::shared_ptr<pf::ViewController>& screen) const override;
};

using VLStreamingDeviceListNeighboursProvider = VLServiceProvider<VLStreamingDeviceListNeighbours>;
