#pragma once

// The base of the two result screens (the summary and the details list): it
// plays or opens a tapped hit, leaves the search for an aggregate hit, plays,
// downloads, shares or deletes a selection, shows a document's open-in menu,
// and follows running downloads every 0.5 s so the screens can draw
// progress. Hits are media-server dictionaries; they become object-store
// items before anything is played, downloaded or deleted. It has no screen of
// its own. Main thread only.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/playback/VLPlayDisplatcherDelegate.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "platform/ui/Geometry.h"
#include "platform/foundation/Value.h"
#include "platform/ui/DocumentInteractionController.h"

class VLAdvSearchProxy;
class VLBaseItem;
class VLOperationPerformer;
class VLPlayDispatcher;
namespace pf {
class ActivityIndicatorView;
class Notification;
class Timer;
class View;
}  // namespace pf

/// The tag of the delete confirmation.
inline constexpr long kVLAdvSearchDeleteConfirmationTag = 1062;

class VLAdvSearchPlayerController : public VLBackgroundPlaybackViewController,
                                    public VLPlayDisplatcherDelegate,
                                    public pf::DocumentInteractionControllerDelegate {
public:
    using Items = std::vector<std::shared_ptr<VLBaseItem>>;
    using Hits = std::vector<pf::Dictionary>;

    ~VLAdvSearchPlayerController() override;

    std::shared_ptr<VLAdvSearchProxy> searchProxy;
    std::weak_ptr<pf::View> overlayView;
    std::weak_ptr<pf::ActivityIndicatorView> overlayActivityIndicator;
    std::shared_ptr<VLOperationPerformer> operationPerformer;
    std::shared_ptr<VLPlayDispatcher> playDispatcher;
    std::shared_ptr<pf::DocumentInteractionController> documentInteractionController;
    Items currentItems;
    std::shared_ptr<VLBaseItem> itemToPlay;
    unsigned long tappedItemContentType = 0;
    Hits itemsToDelete;
    std::shared_ptr<pf::Timer> downloadWatcherTimer;
    long lastDownloadsCount = 0;
    pf::Rect selectedCellRect;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- What the result screens do with hits
    /// A tapped hit (or none for a selection), its search type and the hits it plays among.
    void playItem(const std::optional<pf::Dictionary>& item, long long contentType, const Hits& otherItems);
    void downloadItems(const Hits& items);
    void shareItem(const pf::Dictionary& item);
    /// Asks for confirmation first.
    void deleteItems(const Hits& items);
    void openDocument(const pf::Dictionary& item);
    /// Photos, documents, videos and songs become items (other kinds are
    /// skipped); a song the app cannot play is left out when filtering,
    /// unless a cast receiver is connected. Each is flagged selected.
    Items coreDataItemsFromDictionaries(const Hits& dictionaries, const std::optional<pf::Dictionary>& tappedItem,
                                        bool shouldFilter);
    void updateOverlayViewAlphaAnimated(double alpha);

    // ---- Hooks for the screens; nothing here
    virtual void updateUIProgress(float progress, const std::optional<std::string>& downloadingURL) {
        (void)progress, (void)downloadingURL;
    }
    /// The device's delete of a batch finished: the URLs of the hits it deleted.
    virtual void updateContentAfterDelete(const std::set<std::string>& deletedURLs) { (void)deletedURLs; }

    // ---- Leaving the search for an aggregate hit
    bool shouldAutoNavigateFromCurrentPointForType(long long type) const;
    void dismissAndAutonavigateWithItem(const pf::Dictionary& item, long long type);
    void dismissAndAutonavigateFromCurrnetPointWithItem(const pf::Dictionary& item, long long type);

    // ---- The download watcher
    void startDownloadWatcher();
    void stopDownloadWatcher();
    void observeDownloads();

    // ---- VLPlayDisplatcherDelegate
    bool isLocalContent() override { return false; }
    bool searchContent() override { return false; }
    unsigned long contentType() override { return tappedItemContentType; }
    unsigned long filteringContentType() override { return tappedItemContentType; }
    std::shared_ptr<pf::ViewController> defaultPresentationController() override;
    std::optional<pf::Dictionary> infoForPhotoItem(const std::shared_ptr<VLBaseItem>&, unsigned long) override {
        return std::nullopt;
    }
    std::vector<std::shared_ptr<VLBaseItem>> retrieveDisplayedPictureItems() override { return currentItems; }
    void showDocumentViewerWithURL(const std::shared_ptr<pf::URL>& url) override;
    void refreshDataSourceWithNextPage(bool, std::function<void()>) override {}
    std::vector<std::shared_ptr<VLBaseItem>> data() override { return currentItems; }
    bool shouldShowNowPlaying() override { return true; }
    void presentTalmetVideoDownloadController(const std::shared_ptr<VLVideoItem>&) override {}
    void downloadVideoItem(const std::shared_ptr<VLVideoItem>&) override {}
    void returnToDefaultDisplay() override {}

    // ---- The delete confirmation
    void didDismissWithButtonIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) override;

    // ---- The document interaction controller
    void willBeginSendingToApplication(const std::shared_ptr<pf::DocumentInteractionController>& controller,
                                       const std::string& application) override;
    void didEndSendingToApplication(const std::shared_ptr<pf::DocumentInteractionController>& controller,
                                    const std::string& application) override;
    std::shared_ptr<pf::ViewController> documentInteractionControllerViewControllerForPreview(
        const std::shared_ptr<pf::DocumentInteractionController>& controller) override;
    std::shared_ptr<pf::View> documentInteractionControllerViewForPreview(
        const std::shared_ptr<pf::DocumentInteractionController>& controller) override;
    std::optional<pf::Rect> documentInteractionControllerRectForPreview(
        const std::shared_ptr<pf::DocumentInteractionController>& controller) override;

    std::string className() const override { return "VLAdvSearchPlayerController"; }

protected:
    void sendAnalyticsEvent(const std::string& action, bool deleteEvent = false) const;

private:
    void addInitialObservers();
    void removeInitialObservers();
    void documentAnswered(const pf::Notification& notification, bool available);
    void fileOperationsFinished(const pf::Notification& notification);
    std::shared_ptr<VLAdvSearchPlayerController> playerSelf();

    bool observing_ = false;
    /// URLs of the hits handed to the device for deletion, until its batch reports.
    std::set<std::string> pendingDeleteURLs_;
};
