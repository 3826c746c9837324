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
    virtual void refreshActionItems(const std::shared_ptr<VLActionBarProxy>& proxy);
    /// The bar's more menu anchored at the view.
    virtual void displayMoreMenu(const std::shared_ptr<VLActionBarProxy>& proxy, const std::shared_ptr<pf::View>& anchor);
    /// The bar's displayed menu and its hint bar, both without animation.
    virtual void hideActionBarMenuAndHintBar(const std::shared_ptr<VLActionBarProxy>& proxy);
    /// Shows the faux popover, its hosted screen and size set, from the anchor.
    virtual void showFauxPopover(const std::shared_ptr<VLViewControllerMenuOverlay>& overlay, pf::Point anchor);
    virtual void removeFauxPopover(const std::shared_ptr<VLViewControllerMenuOverlay>& overlay);

    // ---- Notifications panel and rating
    virtual void markNotificationAsCompleteForIdentifier(long identifier);
    virtual void saveAndUpdateNotifications();
    virtual std::shared_ptr<pf::ViewController> makeNotificationsPanel();
    virtual void rateApp();
    virtual void significantEventWithoutPrompt();
    virtual bool isDuringMailPresentation() const;

    // ---- Downloads (the network manager's running activities)
    /// Each with its progress: what its partial file holds of its size.
    virtual std::vector<VLMomentsDownload> runningDownloads() const;

    // ---- Playing
    /// The video play handler's `presentVideoItem:` for the item's dictionary form, the
    /// presenter as the handler's delegate (remote content, shown over the presenter).
    virtual void presentVideoItem(const pf::Dictionary& item, const std::shared_ptr<pf::ViewController>& presenter);
    virtual std::shared_ptr<pf::ViewController> makeNowPlayingController();
    virtual std::shared_ptr<pf::ViewController> makeCastRemoteController();
    /// The music list as the slideshow's picker, in a navigation container.
    virtual std::shared_ptr<pf::ViewController> makeMusicPicker();

    // ---- Casting (the streaming manager)
    virtual bool shoudDisplayStreamingButton() const;
    virtual bool isConnected() const;
    virtual bool isPlayingMedia() const;
    virtual void streamMomentsPhoto(const std::shared_ptr<VLMomentsDateItem>& photo);
    virtual void showStreamingDeviceList(const std::shared_ptr<pf::ViewController>& from, bool canShowPlaybackInfo);

    // ---- The device and the router
    virtual long serviceOK() const;
    virtual bool isScanning() const;
    virtual bool isMetadataFilteringSupported() const;
    virtual void incViewCountOfItem(const pf::Value& item);
    virtual void displaySettings(const std::shared_ptr<pf::ViewController>& from, const pf::ObjectPtr& sender);
    virtual void displayEcoModeStatus(const std::shared_ptr<pf::ViewController>& from, const pf::ObjectPtr& sender);
    virtual void displayMetadataFilters(const std::shared_ptr<pf::ViewController>& from, long filterType,
                                        const std::shared_ptr<VLFiltersProxy>& proxy);
    /// The advanced search opened for content type 5 over `from`, its navigation going to `delegate`.
    virtual void presentAdvancedSearch(const std::shared_ptr<pf::ViewController>& from);
    /// The tablet's main screen: its browse menu at the anchor; false without one.
    virtual bool showBrowseMenu(const std::shared_ptr<pf::View>& anchor);
    /// The content type the root screen's search entry uses (0 none).
    virtual void setSearchContentType(long type);
    virtual void sendAnalyticsEvent(const std::string& category, const std::string& action, const std::string& label);

protected:
    /// The handler of the video played last, kept while its movie plays.
    std::shared_ptr<VLVideoPlayHandler> videoHandler_;
    std::shared_ptr<void> videoAnswers_;
};

std::shared_ptr<VLMomentsNeighbours> VLMomentsNeighboursCurrent();
/// None restores the default.
void VLMomentsSetNeighbours(std::shared_ptr<VLMomentsNeighbours> neighbours);
