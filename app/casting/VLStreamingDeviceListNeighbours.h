#pragma once

// What the cast-device list asks of the rest of the application: the
// streaming manager, the storage device's network information, analytics,
// the thumbnail downloads, and the few facts about the main screen and the
// now-playing screen its selection needs. The defaults come from the landed
// managers; tests install their own.

#include <functional>
#include <memory>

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

    /// The installed neighbours, or the defaults.
    static std::shared_ptr<VLStreamingDeviceListNeighbours> current();
    /// Null goes back to the defaults.
    static void install(std::shared_ptr<VLStreamingDeviceListNeighbours> neighbours);

    virtual std::shared_ptr<VLStreamingManager> streamingManager() const;
    virtual bool isGetNetworkInformationSupported() const;
    virtual void getAdvancedStatusNetworkInformation();
    virtual std::shared_ptr<pf::AnalyticsTracker> analyticsTracker() const;
    /// Starts the download on the high-priority background queue; the
    /// completion runs on the main thread, with null when it failed.
    virtual void downloadThumbnail(const std::shared_ptr<pf::URL>& url, ThumbnailCompletion completion);
    /// What the application's main screen presents.
    virtual std::shared_ptr<pf::ViewController> mainScreenPresentedController() const;
    /// The tablet main screen's now playing, with no sender.
    virtual void showNowPlaying();
    /// Whether the screen (or the top of a navigation container) is the phone's now playing.
    virtual bool isNowPlayingScreen(const std::shared_ptr<pf::ViewController>& screen) const;
};
