#pragma once

// What the moments screens ask of pieces they do not own: the action bar and
// its faux popover, the notifications panel, the rating prompt, the play
// handler, the now-playing and cast-remote screens, the music picker, the
// streaming manager and the device facts. The default answers from the
// application's own pieces where the moments screens can reach them (the
// notifications manager and panel, the rating prompt, the network manager's
// downloads, the video play handler, now playing and the cast remote, the
// music list as picker, casting, the advanced search, analytics, the router);
// tests install a recording one.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/foundation/VLServiceProvider.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Geometry.h"

namespace pf {
class View;
class ViewController;
}  // namespace pf
class VLActionBarProxy;
class VLMomentsDateItem;
class VLFiltersProxy;
class VLVideoPlayHandler;
class VLViewControllerMenuOverlay;

/// A running download of the network manager: its user-info "url" and progress.
struct VLMomentsDownload {
    std::string url;
    double progress = 0;
};

class VLMomentsNeighbours {
public:
    virtual ~VLMomentsNeighbours() = default;

    // ---- Action bar and its faux popover (the screen's own)
    virtual void refreshActionItems(const std::shared_ptr<VLActionBarProxy>& proxy) = 0;
    /// The bar's more menu anchored at the view.
    virtual void displayMoreMenu(const std::shared_ptr<VLActionBarProxy>& proxy,
                                 const std::shared_ptr<pf::View>& anchor) = 0;
    /// The bar's displayed menu and its hint bar, both without animation.
    virtual void hideActionBarMenuAndHintBar(const std::shared_ptr<VLActionBarProxy>& proxy) = 0;
    /// Shows the faux popover, its hosted screen and size set, from the anchor.
    virtual void showFauxPopover(const std::shared_ptr<VLViewControllerMenuOverlay>& overlay, pf::Point anchor) = 0;
    virtual void removeFauxPopover(const std::shared_ptr<VLViewControllerMenuOverlay>& overlay) = 0;

    // ---- Notifications panel and rating
    virtual void markNotificationAsCompleteForIdentifier(long identifier) = 0;
    virtual void saveAndUpdateNotifications() = 0;
    virtual std::shared_ptr<pf::ViewController> makeNotificationsPanel() = 0;
    virtual void rateApp() = 0;
    virtual void significantEventWithoutPrompt() = 0;
    virtual bool isDuringMailPresentation() const = 0;

    // ---- Downloads (the network manager's running activities)
    /// Each with its progress: what its partial file holds of its size.
    virtual std::vector<VLMomentsDownload> runningDownloads() const = 0;

    // ---- Playing
    /// The video play handler's `presentVideoItem:` for the item's dictionary form, the
    /// presenter as the handler's delegate (remote content, shown over the presenter).
    virtual void presentVideoItem(const pf::Dictionary& item, const std::shared_ptr<pf::ViewController>& presenter) = 0;
    virtual std::shared_ptr<pf::ViewController> makeNowPlayingController() = 0;
    virtual std::shared_ptr<pf::ViewController> makeCastRemoteController() = 0;
    /// The music list as the slideshow's picker, in a navigation container.
    virtual std::shared_ptr<pf::ViewController> makeMusicPicker() = 0;

    // ---- Casting (the streaming manager)
    virtual bool shoudDisplayStreamingButton() const = 0;
    virtual bool isConnected() const = 0;
    virtual bool isPlayingMedia() const = 0;
    virtual void streamMomentsPhoto(const std::shared_ptr<VLMomentsDateItem>& photo) = 0;
    virtual void showStreamingDeviceList(const std::shared_ptr<pf::ViewController>& from, bool canShowPlaybackInfo) = 0;

    // ---- The device and the router
    virtual long serviceOK() const = 0;
    virtual bool isScanning() const = 0;
    virtual bool isMetadataFilteringSupported() const = 0;
    virtual void incViewCountOfItem(const pf::Value& item) = 0;
    virtual void displaySettings(const std::shared_ptr<pf::ViewController>& from, const pf::ObjectPtr& sender) = 0;
    virtual void displayEcoModeStatus(const std::shared_ptr<pf::ViewController>& from, const pf::ObjectPtr& sender) = 0;
    virtual void displayMetadataFilters(const std::shared_ptr<pf::ViewController>& from, long filterType,
                                        const std::shared_ptr<VLFiltersProxy>& proxy) = 0;
    /// The advanced search opened for content type 5 over `from`, its navigation going to `delegate`.
    virtual void presentAdvancedSearch(const std::shared_ptr<pf::ViewController>& from) = 0;
    /// The tablet's main screen: its browse menu at the anchor; false without one.
    virtual bool showBrowseMenu(const std::shared_ptr<pf::View>& anchor) = 0;
    /// The content type the root screen's search entry uses (0 none).
    virtual void setSearchContentType(long type) = 0;
    virtual void sendAnalyticsEvent(const std::string& category, const std::string& action,
                                    const std::string& label) = 0;

protected:
    /// The handler of the video played last, kept while its movie plays.
    std::shared_ptr<VLVideoPlayHandler> videoHandler_;
    std::shared_ptr<void> videoAnswers_;
};

/// The application's own MomentsNeighbours, installed by the composition.
class VLMomentsAppNeighbours : public VLMomentsNeighbours {
public:
    void refreshActionItems(const std::shared_ptr<VLActionBarProxy>& proxy) override;
    void displayMoreMenu(const std::shared_ptr<VLActionBarProxy>& proxy,
                         const std::shared_ptr<pf::View>& anchor) override;
    void hideActionBarMenuAndHintBar(const std::shared_ptr<VLActionBarProxy>& proxy) override;
    void showFauxPopover(const std::shared_ptr<VLViewControllerMenuOverlay>& overlay, pf::Point anchor) override;
    void removeFauxPopover(const std::shared_ptr<VLViewControllerMenuOverlay>& overlay) override;
    void markNotificationAsCompleteForIdentifier(long identifier) override;
    void saveAndUpdateNotifications() override;
    std::shared_ptr<pf::ViewController> makeNotificationsPanel() override;
    void rateApp() override;
    void significantEventWithoutPrompt() override;
    bool isDuringMailPresentation() const override;
    std::vector<VLMomentsDownload> runningDownloads() const override;
    void presentVideoItem(const pf::Dictionary& item, const std::shared_ptr<pf::ViewController>& presenter) override;
    std::shared_ptr<pf::ViewController> makeNowPlayingController() override;
    std::shared_ptr<pf::ViewController> makeCastRemoteController() override;
    std::shared_ptr<pf::ViewController> makeMusicPicker() override;
    bool shoudDisplayStreamingButton() const override;
    bool isConnected() const override;
    bool isPlayingMedia() const override;
    void streamMomentsPhoto(const std::shared_ptr<VLMomentsDateItem>& photo) override;
    void showStreamingDeviceList(const std::shared_ptr<pf::ViewController>& from, bool canShowPlaybackInfo) override;
    long serviceOK() const override;
    bool isScanning() const override;
    bool isMetadataFilteringSupported() const override;
    void incViewCountOfItem(const pf::Value& item) override;
    void displaySettings(const std::shared_ptr<pf::ViewController>& from, const pf::ObjectPtr& sender) override;
    void displayEcoModeStatus(const std::shared_ptr<pf::ViewController>& from, const pf::ObjectPtr& sender) override;
    void displayMetadataFilters(const std::shared_ptr<pf::ViewController>& from, long filterType,
                                const std::shared_ptr<VLFiltersProxy>& proxy) override;
    void presentAdvancedSearch(const std::shared_ptr<pf::ViewController>& from) override;
    bool showBrowseMenu(const std::shared_ptr<pf::View>& anchor) override;
    void setSearchContentType(long type) override;
    void sendAnalyticsEvent(const std::string& category, const std::string& action, const std::string& label) override;
};

using VLMomentsNeighboursProvider = VLServiceProvider<VLMomentsNeighbours>;

/// The installed neighbours (a required service).
std::shared_ptr<VLMomentsNeighbours> VLMomentsNeighboursCurrent();
/// None removes them.
void VLMomentsSetNeighbours(std::shared_ptr<VLMomentsNeighbours> neighbours);
