// The category screen opening a document or another file for viewing,
// sharing or opening in another app: the fetch behind a full-screen spinner,
// the document menu (Open-In or options by system version and size), the
// share sheet when no menu can be shown, exports to other apps, and files
// the network manager downloaded for sharing.

#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLPhotoItem.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLRedaction.h"
#include "app/netmanager/VLNetManager.h"
#include "app/phone/VLCellItemView.h"
#include "app/phone/VLListStyleTableViewCell.h"
#include "app/playback/VLRatingServices.h"
#include "app/tablet/VLCategoryViewController.h"
#include "app/tablet/VLMainViewController.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UINavigationBar_Additions.h"
#include "app/toolkit/VLActivityView.h"
#include "app/webservice/VLFileOperationConstants.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringSearch.h"
#include "platform/foundation/URL.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/Device.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace {

// The theme set again when no menu could be presented; showDocumentViewerWithURL switches to theme
// 0 just before it tries.
constexpr long kDocumentsAppNavigationTheme = 100;
constexpr char kDocumentsLocalVideosFolder[] = "Content/Videos";

// Both flags are shared by every category screen, not kept per instance. This one is raised just
// before a menu is presented, and while it is up resetDocumentStateAtReload leaves the shared
// controller and its menu alone.
bool documentMenuFlag = false;
// Raised together with documentMenuFlag and used up by the next menu dismissal: that dismissal
// lowers this flag and leaves documentMenuFlag as it is.
bool documentMenuFlagRestoringSkipped = false;

/// Numeric comparison of system versions ("8.10" is above "8.2").
bool documentsVersionBelow(const std::string& version, const char* bound) {
    return pf::compare(version, bound, pf::NumericSearch) == pf::ComparisonResult::OrderedAscending;
}

// A missing key or a value of another type gives an empty string, so callers test for emptiness
// only.
std::string documentsString(const pf::Dictionary& info, const char* key) {
    const pf::Value& value = info[key];
    return value.isString() ? *value.string() : std::string();
}

bool documentsIsBlank(const std::string& text) {
    // The unsigned char matters: std::isspace is undefined for negative values, which bytes above
    // 127 become where char is signed. An empty text counts as blank.
    for (unsigned char c : text) {
        if (!std::isspace(c)) return false;
    }
    return true;
}

/// The same document: by entity identifier when both have one, else by unique identifier.
bool documentsSameItem(const std::shared_ptr<VLBaseItem>& a, const std::shared_ptr<VLBaseItem>& b) {
    if (!a || !b) return false;
    if (a->entityID() && b->entityID()) return a->isEqualToItem(*b);
    // Reached when at least one side lacks an entity identifier. With neither kind of identifier
    // on both sides the items count as different, so a repeated tap is then not filtered out.
    if (a->uniqueIdentifier() && b->uniqueIdentifier()) return *a->uniqueIdentifier() == *b->uniqueIdentifier();
    return false;
}

// Sent for both ends of an export; kVLTransferEndedKey tells the start (false) from the end
// (true).
void postDocumentsTransfer(const std::string& url, bool ended) {
    pf::NotificationCenter::defaultCenter()->postNotificationName(
        VLTransferFileBetweenAppsNotification, nullptr,
        pf::Dictionary{{kVLURLOfItemKey, url}, {kVLTransferEndedKey, ended}});
}

}  // namespace

bool VLCategoryViewController::systemVersionBelow(const std::string& version, const char* bound) {
    return documentsVersionBelow(version, bound);
}

bool VLCategoryViewController::documentMenuPrefersOpenIn(const std::string& version) {
    // The range is 8.0 up to but not including 8.3: "8.2" gives true, while "7.1", "8.3" and
    // "8.10" give false, the last because 10 is compared with 3 as a number.
    return !documentsVersionBelow(version, "8.0") && documentsVersionBelow(version, "8.3");
}

// Records an export in the app delegate and announces it. The stored local URL is what
// downloadedForSharingFinishedNotification reads to see that an export is under way, so the end of
// the export has to clear it. The notification goes out even without an app delegate, and carries
// an empty URL when the controller has none.
void VLCategoryViewController::documentSendingToApplication(
    const std::shared_ptr<pf::DocumentInteractionController>& controller, bool ended) {
    const std::string url = controller && controller->URL() ? controller->URL()->absoluteString() : std::string();
    if (auto app = VLAppDelegateProvider::current()) {
        if (ended) {
            app->clearURLsTransferedBetweenApps();
        } else {
            app->setURLTransferedBetweenApps(kVLBaseItemLocalUrl, url);
        }
    }
    postDocumentsTransfer(url, ended);
}

bool VLCategoryViewController::shouldSkipDocumentInteractionControllerDismissalAtReload() {
    return documentMenuFlag;
}
bool VLCategoryViewController::skipDocumentControllerDismissalFlagRestoring() {
    return documentMenuFlagRestoringSkipped;
}
void VLCategoryViewController::clearDocumentInteractionFlags() {
    documentMenuFlag = false;
    documentMenuFlagRestoringSkipped = false;
}

// ---- Opening a document

void VLCategoryViewController::stopCurrentCellSpinner() {
    // The tapped view is either a list row or a tile, and each has its own way to stop its
    // indicator. A null or other view falls through both casts and nothing happens.
    if (auto row = std::dynamic_pointer_cast<VLListStyleTableViewCell>(currentCell_)) {
        row->stopActivityIndicator();
    } else if (auto tile = std::dynamic_pointer_cast<VLCellItemView>(currentCell_)) {
        tile->hideActivityOverlay();
    }
}

// Starts the path from a tap to a menu: take the lock, remember the cell and the document, queue
// the spinner, then fetch after a delay. The answer comes back through documentAvailable or
// documentNotAvailable, which act only while both the lock and currentTappedDocument_ are set.
void VLCategoryViewController::showDocumentItem(const std::shared_ptr<VLBaseItem>& item,
                                                const std::shared_ptr<pf::View>& view) {
    if (!item) return;
    // A second tap on the document already being opened is dropped; a tap on a different one goes
    // on and replaces it.
    if (multipleDocumentTapLock_ && documentsSameItem(currentTappedDocument_, item)) return;
    multipleDocumentTapLock_ = true;
    // Has to come before currentCell_ is replaced, or the previously tapped cell could no longer
    // be reached to stop its indicator.
    stopCurrentCellSpinner();
    currentCell_ = view;
    if (!std::dynamic_pointer_cast<VLDocumentItem>(item)) return;
    currentTappedDocument_ = item;
    std::weak_ptr<VLCategoryViewController> weak = strongSelf();
    // Queued on the run loop instead of called directly, and held weakly, so a screen released in
    // the meantime is neither kept alive nor touched.
    pf::RunLoop::main().perform([weak] {
        if (auto screen = weak.lock()) screen->blockUserInteractionByShowingActivity();
    });
    if (view) {
        // A frame is expressed in its parent's coordinates: the table for a row, the superview for
        // a tile. It is converted to this screen's view because the menus and the share sheet
        // later use lastContentRect_ as their anchor there. Without a view the previous rectangle
        // stays.
        auto from =
            displayProxy_->listStyle() == VLListStyleList ? std::shared_ptr<pf::View>(tableView_) : view->superview();
        if (from) lastContentRect_ = from->convertRectToView(view->frame(), viewIfLoaded().get());
    }
    // Not keyed to the screen: leaving it cancels the screen's delayed calls, and a fetch
    // that never started would leave the spinner up; an answer after leaving frees it.
    pf::RunLoop::main().after(kDocumentFetchDelaySeconds, &multipleDocumentTapLock_, [weak] {
        auto screen = weak.lock();
        // Checked when the delay ends: if the document was reset in the meantime, no fetch is
        // started.
        if (screen && screen->currentTappedDocument_) screen->fetchDocument(screen->currentTappedDocument_);
    });
}

void VLCategoryViewController::fetchDocument(const std::shared_ptr<VLBaseItem>& document) {
    VLDataManager::sharedInstance()->fetchAndCacheDocument(document);
    VLNetManager::sharedInstance()->incViewCountOfItem(pf::Value(document));
}

// Turns a finished fetch into a menu. A missing path becomes a null URL, which still goes to
// showDocumentViewerWithURL, because its branch for no URL frees the lock and forgets the
// document.
void VLCategoryViewController::documentAvailable(const pf::Notification& notification) {
    // Only the screen that asked acts on the document; the others would open its menu too.
    if (!multipleDocumentTapLock_ || !currentTappedDocument_) return;
    enableUserInteractionByShowingActivity();
    // Must be set before the viewer is called: the size and content type that choose between
    // Open-In and options are read from this item.
    if (auto app = VLAppDelegateProvider::current()) app->setCurrentItemForSharing(currentTappedDocument_);
    const std::string path = documentsString(notification.userInfo(), kVLDocumentPathKey);
    showDocumentViewerWithURL(path.empty() ? nullptr : pf::URL::fileURLWithPath(path));
}

// The failed counterpart of documentAvailable: it undoes everything showDocumentItem set up. The
// cell's indicator is stopped before currentCell_ is reset, since stopping goes through that
// pointer.
void VLCategoryViewController::documentNotAvailable(const pf::Notification&) {
    if (!multipleDocumentTapLock_ || !currentTappedDocument_) return;
    stopCurrentCellSpinner();
    enableUserInteractionByShowingActivity();
    currentCell_.reset();
    currentTappedDocument_.reset();
    multipleDocumentTapLock_ = false;
}

void VLCategoryViewController::resetDocumentStateAtAppearance() {
    if (auto app = VLAppDelegateProvider::current()) {
        // Detaches the shared controller from its delegate, so a late callback from an earlier
        // menu no longer changes the state reset here. The menu itself is not dismissed.
        if (const auto& shared = app->documentInteractionController()) shared->setDelegate(nullptr);
    }
    clearDocumentInteractionFlags();
    // A pending fetch's spinner goes with it, or nothing would take it away.
    if (multipleDocumentTapLock_ && currentTappedDocument_) enableUserInteractionByShowingActivity();
    currentTappedDocument_.reset();
    multipleDocumentTapLock_ = false;
}

// A reload takes down a leftover menu only when documentMenuFlag is not set, so a menu just being
// presented survives it.
void VLCategoryViewController::resetDocumentStateAtReload() {
    auto app = VLAppDelegateProvider::current();
    if (!app) return;
    if (!documentMenuFlag) {
        if (const auto& shared = app->documentInteractionController(); shared && shared->delegate()) {
            // The delegate goes first, so that this dismissal is not reported to it and does not
            // run the dismissal handler, which would free the lock and replace the shared
            // controller.
            shared->setDelegate(nullptr);
            shared->dismissMenuAnimated(false);
        }
    }
    // A document still being fetched stays: its arrival is recognised by it.
    if (app->URLsTransferedBetweenApps().empty() && !multipleDocumentTapLock_) currentTappedDocument_.reset();
}

// ---- The document menu

void VLCategoryViewController::showDocumentViewerWithURL(const std::shared_ptr<pf::URL>& url) {
    // A menu needs a view in a window to be anchored in, and it is not opened while the action bar
    // is in any state but 0.
    if (!isViewLoaded() || !view()->window() || actionBarProxy_->actionBarState() != 0) {
        // No menu now: the spinner and the lock go, or they would stay until the next launch.
        if (currentTappedDocument_) {
            enableUserInteractionByShowingActivity();
            stopCurrentCellSpinner();
            currentCell_.reset();
            currentTappedDocument_.reset();
            multipleDocumentTapLock_ = false;
        }
        return;
    }
    auto app = VLAppDelegateProvider::current();
    if (!app) return;
    const auto& shared = app->documentInteractionController();
    // The same file is already in the shared controller and the lock is still held, so a repeated
    // call leaves the current menu alone. Opening the same file again after a dismissal is not
    // caught here: the dismissal handler puts in a new controller without this URL and frees the
    // lock.
    if (shared && shared->URL() && url && shared->URL()->relativeString() == url->relativeString() &&
        multipleDocumentTapLock_) {
        return;
    }
    // Another file's menu is still attached. Its delegate is removed before it is dismissed, so
    // its dismissal handler cannot clear the flags and the lock that are about to be set for the
    // new menu.
    if (shared && shared->delegate()) {
        shared->setDelegate(nullptr);
        shared->dismissMenuAnimated(false);
    }
    // Set here as well as at the tap, because a file downloaded for sharing arrives without one.
    multipleDocumentTapLock_ = true;
    datasourceShouldRefresh_ = false;
    if (url) {
        documentMenuFlagRestoringSkipped = true;
        auto interaction = pf::DocumentInteractionController::interactionControllerWithURL(url);
        interaction->setDelegate(std::dynamic_pointer_cast<pf::DocumentInteractionControllerDelegate>(strongSelf()));
        // The last component is taken from the encoded URL and decoded afterwards, so
        // "My%20Notes.pdf" is shown as "My Notes.pdf". Decoding first would let an encoded slash
        // cut the name.
        interaction->setName(decodedURLString(pf::lastPathComponent(url->absoluteString())));
        app->setDocumentInteractionController(interaction);
        // Raised before presenting, so a reload that happens meanwhile does not dismiss the new
        // menu. The branch for a menu that was not shown lowers it again.
        documentMenuFlag = true;
        switchToNavigationBarTheme(0);
        VLFileLog(1, 1, "Present Open In Menu for URL: %@", VLRedactedURLString(url->absoluteString()));

        unsigned long long documentSize = 0, photoSize = 0;
        unsigned long contentType = 0;
        // Without an item to share, both sizes and the content type stay 0. Songs are measured
        // against the document limit; a photo's size is kept apart, as it has a limit of its own.
        if (auto item = app->currentItemForSharing()) {
            if (std::dynamic_pointer_cast<VLDocumentItem>(item) || std::dynamic_pointer_cast<VLMusicSongItem>(item)) {
                documentSize = item->size();
            } else if (std::dynamic_pointer_cast<VLPhotoItem>(item)) {
                photoSize = item->size();
            }
            contentType = item->contentType();
        }
        const std::string version = pf::Device::currentDevice()->systemVersion();
        // Before 8.3 the preview failed on videos and on large files: those go to another app.
        const bool openIn =
            documentMenuPrefersOpenIn(version) && (contentType == 1 || documentSize >= kVLMaxDocumentSizeForQuickLook ||
                                                   (contentType == 3 && photoSize >= kVLMaxPhotoSizeForQuickLook));
        auto container = viewIfLoaded();
        const bool shown = openIn ? interaction->presentOpenInMenuFromRect(lastContentRect_, container, false)
                                  : interaction->presentOptionsMenuFromRect(lastContentRect_, container, false);
        auto rating = VLRatingServicesProvider::current();
        // The lock and currentTappedDocument_ are kept on purpose here: the menu is on screen, and
        // documentInteractionControllerDidDismissOptionsMenu frees the lock when it closes.
        if (shown) {
            enableUserInteractionByShowingActivity();
            if (rating) rating->userDidSignificantEvent(0, true);
        } else {
            // The menu was refused, so what was set for it is taken back: the delegate, the flag
            // and the theme. From system version 8.0 on, the share sheet takes the menu's place;
            // older systems show an error instead.
            interaction->setDelegate(nullptr);
            documentMenuFlag = false;
            switchToNavigationBarTheme(kDocumentsAppNavigationTheme);
            enableUserInteractionByShowingActivity();
            if (rating) rating->resetSignificantEventCount();
            if (documentsVersionBelow(version, "8.0")) {
                showPreviewDocumentError();
            } else {
                showActivityviewControllerWithURL(url);
            }
            currentTappedDocument_.reset();
            // Nothing is shown, so nothing will clear the lock later.
            multipleDocumentTapLock_ = false;
        }
        // Runs for a shown and for a refused menu, and must precede the reset of currentCell_
        // below.
        stopCurrentCellSpinner();
    } else {
        enableUserInteractionByShowingActivity();
        multipleDocumentTapLock_ = false;
        currentTappedDocument_.reset();
    }
    currentCell_.reset();
    // Cleared only now, after the size and type checks have read it, so the next file is not
    // judged by this item.
    app->setCurrentItemForSharing(nullptr);
    // The preview notification is held back in one case only: local content whose current folder
    // URL contains "Content/Videos". A missing folder or URL counts as not being there, and the
    // notification is sent.
    bool localVideos = false;
    if (isLocalContent_) {
        if (auto folder = fileOperationProxy_->currentFolder()) {
            localVideos = folder->folderAbsUrl().value_or("").find(kDocumentsLocalVideosFolder) != std::string::npos;
        }
    }
    if (!localVideos) pf::NotificationCenter::defaultCenter()->postNotificationName(kVLDocumentPreviewNotification);
}

// The fallback when the system offers no menu. A popover needs an anchor, so it points at
// lastContentRect_, the same rectangle in this view that the menu would have used.
void VLCategoryViewController::showActivityviewControllerWithURL(const std::shared_ptr<pf::URL>& url) {
    if (!url) return;
    auto sheet = pf::ActivityViewController::create(pf::Array{pf::Value(url)});
    sheet->setModalPresentationStyle(pf::ModalPresentationStyle::Popover);
    if (auto popover = sheet->popoverPresentationController()) {
        popover->setSourceView(viewIfLoaded());
        popover->setSourceRect(lastContentRect_);
        popover->setPermittedArrowDirections(pf::kPopoverArrowDirectionAny);
    }
    presentViewController(sheet, true, nullptr);
}

// ---- The spinner

void VLCategoryViewController::blockUserInteractionByShowingActivity() {
    // One spinner at a time: a second request while one is held would otherwise replace the
    // pointer, and the first view could no longer be removed.
    if (spinnerActivityView_) return;
    auto root = delegate();
    if (!root) root = VLMainViewController::current();
    auto over = root && root->isViewLoaded() ? root->view() : viewIfLoaded();
    spinnerActivityView_ = VLActivityView::activityView();
    if (!over) return;
    spinnerActivityView_->setFrame(over->bounds());
    spinnerActivityView_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    spinnerActivityView_->startCountdownTimer();
    over->addSubview(spinnerActivityView_);
    over->bringSubviewToFront(spinnerActivityView_);
}

// Does nothing when no spinner is held, so the many paths that end a fetch can all call it, even
// one after the other.
void VLCategoryViewController::enableUserInteractionByShowingActivity() {
    if (!spinnerActivityView_) return;
    spinnerActivityView_->stopCountdownTimer();
    spinnerActivityView_->removeFromSuperview();
    spinnerActivityView_.reset();
}

// ---- The interaction controller's delegate

void VLCategoryViewController::willBeginSendingToApplication(
    const std::shared_ptr<pf::DocumentInteractionController>& controller, const std::string&) {
    documentSendingToApplication(controller, false);
}

void VLCategoryViewController::didEndSendingToApplication(
    const std::shared_ptr<pf::DocumentInteractionController>& controller, const std::string&) {
    // Lowers the flag, so the next reload may again take down a leftover controller.
    documentMenuFlag = false;
    documentSendingToApplication(controller, true);
}

void VLCategoryViewController::documentInteractionControllerWillBeginPreview(
    const std::shared_ptr<pf::DocumentInteractionController>&) {
    // Clears the way for the preview: a spinner or an open popover would otherwise stay above it.
    enableUserInteractionByShowingActivity();
    if (auto root = delegate()) root->dismissAllPopovers(false);
}

// The preview is presented from the delegate or, without one, from the main controller. The view
// and rectangle callbacks below build on this choice, so the three stay consistent.
std::shared_ptr<pf::ViewController> VLCategoryViewController::documentInteractionControllerViewControllerForPreview(
    const std::shared_ptr<pf::DocumentInteractionController>&) {
    auto root = delegate();
    return root ? std::shared_ptr<pf::ViewController>(root) : VLMainViewController::current();
}

std::shared_ptr<pf::View> VLCategoryViewController::documentInteractionControllerViewForPreview(
    const std::shared_ptr<pf::DocumentInteractionController>& controller) {
    auto presenter = documentInteractionControllerViewControllerForPreview(controller);
    return presenter ? presenter->view() : nullptr;
}

std::optional<pf::Rect> VLCategoryViewController::documentInteractionControllerRectForPreview(
    const std::shared_ptr<pf::DocumentInteractionController>& controller) {
    auto view = documentInteractionControllerViewForPreview(controller);
    // Before 8.0 the lock and the controller are already released here, when the preview asks for
    // its rectangle; later systems rely on the menu's dismissal for that. The step runs even if no
    // view is found and no rectangle is returned.
    if (documentsVersionBelow(pf::Device::currentDevice()->systemVersion(), "8.0")) {
        multipleDocumentTapLock_ = false;
        if (auto app = VLAppDelegateProvider::current()) {
            app->setDocumentInteractionController(pf::DocumentInteractionController::create());
        }
    }
    if (!view) return std::nullopt;
    return view->bounds();
}

void VLCategoryViewController::documentInteractionControllerDidDismissOpenInMenu(
    const std::shared_ptr<pf::DocumentInteractionController>& controller) {
    // Both kinds of menu end in the same way, so the state is released in one place.
    documentInteractionControllerDidDismissOptionsMenu(controller);
}

void VLCategoryViewController::documentInteractionControllerDidDismissOptionsMenu(
    const std::shared_ptr<pf::DocumentInteractionController>&) {
    // With the skip flag raised, the first dismissal after a menu was set up keeps
    // documentMenuFlag and only uses up the skip flag; a further dismissal, with no new menu in
    // between, lowers it.
    if (!documentMenuFlagRestoringSkipped) documentMenuFlag = false;
    documentMenuFlagRestoringSkipped = false;
    multipleDocumentTapLock_ = false;
    if (auto app = VLAppDelegateProvider::current()) {
        // An empty controller replaces the used one, so its URL no longer matches when the same
        // file is opened again.
        app->setDocumentInteractionController(pf::DocumentInteractionController::create());
    }
}

// ---- Downloaded for sharing

void VLCategoryViewController::downloadedForSharingFinishedNotification(const pf::Notification& notification) {
    const pf::Dictionary& info = notification.userInfo();
    auto app = VLAppDelegateProvider::current();
    auto net = VLNetManager::sharedInstance();
    const std::string exporting = app ? documentsString(app->URLsTransferedBetweenApps(), kVLBaseItemLocalUrl) : "";
    // A local URL is stored from the start of an export to its end, so a non-blank one means that
    // an export is still under way and this download is not opened.
    if (!info[kVLErrorKey].hasValue() && documentsIsBlank(exporting)) {
        if (const pf::Dictionary* item = info[kVLDictionaryRepresentingVLBaseItemKey].dictionary()) {
            const std::string download = documentsString(*item, kVLBaseItemDownloadURL);
            // The source URL is remembered even if the checks below refuse the file. While it is
            // stored, resetDocumentStateAtReload does not forget the tapped document.
            if (app) app->setURLTransferedBetweenApps(kVLBaseItemUrl, documentsString(*item, kVLBaseItemUrl));
            if (!download.empty() && displayProxy_->contentType() == net->currentContentForSharing()) {
                // Only the app's own files go to other apps.
                if (isPathInsideAppFolders(download)) {
                    showDocumentViewerWithURL(pf::URL::fileURLWithPath(download));
                } else {
                    VLFileLog(1, 1, "Sharing refused: the downloaded file is not among the app's files");
                }
            }
        }
    }
    // Reached on every outcome, failure and refusal included, so the network manager does not keep
    // pointing at a download that has been dealt with.
    net->setCurrentURLForSharing(std::nullopt);
}
