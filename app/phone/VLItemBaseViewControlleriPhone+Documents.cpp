// The item list screen's work after a file leaves the list: the document
// viewer, renaming and new folders, playlist outcomes, the device's batch
// file operations in the hint bar, and the menu that cancels a queued one.

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "app/actionbar/VLHintBarDisplayHandler.h"
#include "app/actionbar/VLMenuCatalogue.h"
#include "app/actionbar/VLOverlayHandler.h"
#include "app/actionbar/VLThumbnailMenuOverlayHandler.h"
#include "app/content/VLContentConstants.h"
#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLFetchKeys.h"
#include "app/core/NSDictionary+ModelItemAdditions.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLBatchOperation.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLRenamedFileEntry.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/netmanager/VLNetManager.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/playback/VLRatingServices.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UINavigationBar_Additions.h"
#include "app/webservice/VLFileOperationConstants.h"
#include "app/webservice/VLFileOperationServices.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "app/webservice/VLWebServiceOperationItems.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Device.h"

namespace {

constexpr long kDocsRenameActivityType = 8;
constexpr long kDocsActivityComplete = 6;
constexpr long kDocsActivityFailed = 5;
constexpr unsigned long kDocsDeviceFolderContentType = 7;
constexpr unsigned long kDocsRecentItemsContentType = 12;
constexpr long kDocsCancelMenuType = 7;
constexpr double kDocsRenameRefetchDelay = 5;
constexpr double kDocsFileOperationRefreshDelay = 3;
/// Batches that end closer together than this refresh the list once.
constexpr double kDocsFileOperationCleanupSpacing = 5;
constexpr double kDocsPlaylistReturnDelay = 3;
// The delayed refresh is both scheduled and cancelled under this name, so the two calls in
// fileOperationsFinished must go on using the same one.
constexpr char kDocsFileOperationRefreshSelector[] = "refreshViewAfterFileOperation";
constexpr char kDocsVLFileOperationsItemUniqueIdentifierKey[] = "uniqueIdentifier";

/// "a.b.c" against "a.b": the first number that differs decides.
int documentsCompareVersions(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    // The loop runs until both strings are used up, and a part that is missing counts as 0, so "8"
    // equals "8.0". Parts are compared as numbers and not as text: for "8.10" against "8.3" the
    // first parts tie, then 10 against 3 gives 1.
    while (i < a.size() || j < b.size()) {
        long x = 0, y = 0;
        while (i < a.size() && a[i] != '.')
            x = x * 10 + (std::isdigit(static_cast<unsigned char>(a[i])) ? a[i] - '0' : 0), ++i;
        while (j < b.size() && b[j] != '.')
            y = y * 10 + (std::isdigit(static_cast<unsigned char>(b[j])) ? b[j] - '0' : 0), ++j;
        if (x != y) return x < y ? -1 : 1;
        // Steps over the dots. An index may pass the end of its string here, which is why the
        // conditions above test with less-than and not with inequality.
        ++i, ++j;
    }
    return 0;
}

std::shared_ptr<VLPelloranAppDelegate> documentsAppDelegate() {
    return VLAppDelegateProvider::current();
}

long documentsNumber(const pf::Value& value) {
    // A count that is absent or not a number reads as 0, so the sums over batches can add it
    // without a test.
    return value.isNumber() ? static_cast<long>(value.integerValue()) : 0;
}

/// A batch entry's or a list entry's identifier (an item's, or a dictionary's "uniqueIdentifier").
std::string documentsIdentifier(const pf::Value& entry) {
    if (auto item = entry.objectAs<VLBaseItem>()) return item->uniqueIdentifier().value_or("");
    if (const auto* dictionary = entry.dictionary()) {
        const pf::Value& id = (*dictionary)[kDocsVLFileOperationsItemUniqueIdentifierKey];
        return id.isString() ? *id.string() : std::string();
    }
    // An entry that is neither an item nor a dictionary has no identifier, and the caller gets an
    // empty string.
    return {};
}

unsigned long documentsContentType(const pf::Value& entry) {
    if (auto item = entry.objectAs<VLBaseItem>()) return item->contentType();
    if (const auto* dictionary = entry.dictionary()) return contentTypeForKey(*dictionary, kVLBaseItemContentType);
    return 0;
}

std::shared_ptr<VLBatchOperation> documentsBatchOf(const pf::Notification& notification) {
    return notification.userInfo()[kVLFileOperationBatchOperationKey].objectAs<VLBatchOperation>();
}

std::string documentsString(const pf::Dictionary& info, const char* key) {
    const pf::Value& value = info[key];
    return value.isString() ? *value.string() : std::string();
}

/// The cancel menu asks the screen through this.
class VLItemListCancelMenuAnswers final : public VLOverlayHandlerDelegate {
public:
    // The screen keeps this object in cancelMenuAnswers_, so a strong pointer back would keep both
    // alive for good. Once the screen is gone the menu gets no items, every item is disabled and
    // unselected, and actions do nothing.
    explicit VLItemListCancelMenuAnswers(std::weak_ptr<VLItemBaseViewControlleriPhone> screen)
        : screen_(std::move(screen)) {}
    std::optional<pf::Array> retrieveMenuItemsForMenuType(long menuType) override {
        auto s = screen_.lock();
        return s ? s->retrieveMenuItemsForMenuType(menuType) : std::nullopt;
    }
    bool enableMenuItemForType(unsigned long itemType, long menuType) override {
        auto s = screen_.lock();
        return s && s->enableMenuItemForType(itemType, menuType);
    }
    bool selectMenuItemForType(unsigned long itemType, long menuType) override {
        auto s = screen_.lock();
        return s && s->selectMenuItemForType(itemType, menuType);
    }
    void didPerformActionForMenuType(unsigned long itemType, long menuType) override {
        if (auto s = screen_.lock()) s->didPerformActionForMenuType(itemType, menuType);
    }
    std::shared_ptr<pf::View> displayWindow() override {
        auto s = screen_.lock();
        return s ? s->displayWindow() : nullptr;
    }

private:
    std::weak_ptr<VLItemBaseViewControlleriPhone> screen_;
};

}  // namespace

// ---- The notifications of this part

void VLItemBaseViewControlleriPhone::documentNotification(const std::string& name, const pf::Notification& n) {
    // Chooses the handler by the notification's name; a name not listed here is ignored. The
    // failed and finished batch notifications share one handler, which looks at the name again to
    // tell them apart.
    if (name == kVLDocumentBecameAvailableNotification) {
        documentAvailable(n);
    } else if (name == kVLDocumentNotAvailableNotification) {
        documentNotAvailable(n);
    } else if (name == kVLDownloadedForSharingFinishedNotification) {
        downloadedForSharingFinishedNotification(n);
    } else if (name == kVLFileOperationGetProgressNotification) {
        receivedFileOperationProgress(n);
    } else if (name == kVLFileOperationStartedNotification) {
        fileOperationsStarted(n);
    } else if (name == kVLFileOperationsFailedNotification || name == kVLFileOperationsFinishedNotification) {
        fileOperationsFinished(n);
    } else if (name == kVLRestoreDefaultActionBarNotification) {
        restoreDefaultStateAfterFileOperation(n);
    } else if (name == kVLRestablishConnectionWithSameDeviceFinishedNotification) {
        std::weak_ptr<VLItemBaseViewControlleriPhone> weak = self();
        // The refresh runs in a later turn of the main queue and not inside the notification. The
        // screen may be gone by then, so the block holds it weakly.
        pf::DispatchQueue::main().async([weak] {
            if (auto s = weak.lock()) s->refreshView();
        });
    } else if (name == kVLDownloadResumedNotification) {
        const pf::Array entries = dataItems();
        // Entries that hold no object have no progress delegate to update and are passed over.
        for (const auto& entry : entries)
            if (auto object = entry.object()) VLNetManager::sharedInstance()->updateProgressDelegateWithItem(object);
    }
}

// ---- Documents

void VLItemBaseViewControlleriPhone::showDocumentItem(const std::shared_ptr<VLBaseItem>& item) {
    if (!item) return;
    blockUserInteractionByShowingActivity();
    // The tapped item must be stored before the fetch starts, because documentAvailable hands it
    // to the app delegate when the file arrives. User interaction is already blocked at this
    // point, and documentNotAvailable is what releases it when the fetch fails.
    currentTappedDocument_ = item;
    fetchDocument(item);
}

void VLItemBaseViewControlleriPhone::fetchDocument(const std::shared_ptr<VLBaseItem>& item) {
    VLDataManager::sharedInstance()->fetchAndCacheDocument(item);
    VLNetManager::sharedInstance()->incViewCountOfItem(pf::Value(item));
}

void VLItemBaseViewControlleriPhone::documentAvailable(const pf::Notification& notification) {
    const std::string path = documentsString(notification.userInfo(), kVLDocumentPathKey);
    // A notification without a path gives a null URL, for which the viewer presents nothing.
    auto url = path.empty() ? nullptr : pf::URL::fileURLWithPath(path);
    // This has to come before the viewer call: the viewer reads the item's size and type from the
    // app delegate to choose its menu, and clears the item again when it is done.
    if (auto delegate = documentsAppDelegate()) delegate->setCurrentItemForSharing(currentTappedDocument_);
    // Notifications come on the main thread here; the viewer runs before the handler returns.
    showDocumentViewerWithURL(url);
}

void VLItemBaseViewControlleriPhone::documentNotAvailable(const pf::Notification& notification) {
    (void)notification;
    enableUserInteractionByShowingActivity();
}

void VLItemBaseViewControlleriPhone::showDocumentViewerWithURL(const std::shared_ptr<pf::URL>& url) {
    // A menu can be presented only from a view that is in a window, so a screen that is loaded but
    // covered or removed does nothing. The next test also keeps the viewer away while the action
    // bar is in any state other than 0.
    if (!isViewLoaded() || !view()->window()) return;
    if (actionBarProxy_ && actionBarProxy_->actionBarState() != 0) return;
    datasourceShouldRefresh_ = false;
    if (!url) return;
    VLFileLog(1, 1, "Present Open In Menu for URL: %@", url->absoluteString());
    auto delegate = documentsAppDelegate();
    auto current = delegate ? delegate->currentViewController() : nullptr;
    const std::string version = pf::Device::currentDevice()->systemVersion();
    bool presented = false;
    // Nothing is tried when another controller is already presented over the current one;
    // presented then stays false and the fallback branch below runs.
    if (delegate && current && !current->presentedViewController()) {
        auto interaction = pf::DocumentInteractionController::interactionControllerWithURL(url);
        // The menu stays open after this block ends, so the interaction controller needs an owner
        // other than the local pointer. It is handed to the app delegate for that.
        delegate->setDocumentInteractionController(interaction);
        interaction->setDelegate(std::dynamic_pointer_cast<pf::DocumentInteractionControllerDelegate>(self()));
        interaction->setName(pf::lastPathComponent(url->path()));
        // Before 8.3 the preview of large files failed; those go straight to another app.
        bool openIn = false;
        // The range takes in 8.0 and leaves out 8.3. For "8.2.1" the first parts tie and 2 is
        // below 3, so it falls inside; "8.3.1" does not, since its third part makes it larger than
        // "8.3".
        if (documentsCompareVersions(version, "8.0") >= 0 && documentsCompareVersions(version, "8.3") < 0) {
            const auto item = delegate->currentItemForSharing();
            if (item) {
                const unsigned long long size = item->size();
                // Documents, songs and photos leave the preview at their size limit, the limit
                // itself included, while content type 1 does so at any size. With no item set for
                // sharing, openIn stays false and the options menu is used.
                openIn =
                    (std::dynamic_pointer_cast<VLDocumentItem>(item) && size >= kVLMaxDocumentSizeForQuickLook) ||
                    item->contentType() == 1 ||
                    (std::dynamic_pointer_cast<VLMusicSongItem>(item) && size >= kVLMaxMusicSizeiPhoneForQuickLook) ||
                    (item->contentType() == 3 && std::dynamic_pointer_cast<VLPhotoItem>(item) &&
                     size >= kVLMaxPhotoSizeForQuickLook);
            }
        }
        // Both calls tell whether a menu really came up. A false result, for instance because
        // there is nothing to offer for the file, leads to the fallback below and is not treated
        // as an error here.
        presented = openIn ? interaction->presentOpenInMenuFromRect(pf::Rect{}, current->view(), true)
                           : interaction->presentOptionsMenuFromRect(pf::Rect{}, current->view(), false);
    }
    // A menu that was shown counts as a significant event for the rating service; one that was not
    // resets that count. Both branches release the user interaction that showDocumentItem blocked.
    if (presented) {
        enableUserInteractionByShowingActivity();
        if (auto rating = VLRatingServicesProvider::current()) rating->userDidSignificantEvent(1, true);
        VLFileLog(1, 1, "Document viewer - Options menu presented for: %@",
                  pf::lastPathComponent(url->absoluteString()));
    } else {
        if (displayEnvironment() == 0) switchToNavigationBarTheme(11);
        enableUserInteractionByShowingActivity();
        // Systems before 8.0 get an error alert, all later ones the activity sheet with the same
        // URL.
        if (documentsCompareVersions(version, "8.0") < 0)
            showPreviewDocumentError();
        else
            showActivityviewControllerWithURL(url);
        if (auto rating = VLRatingServicesProvider::current()) rating->resetSignificantEventCount();
        VLFileLog(1, 1, "Document viewer - Options menu NOT presented for: %@",
                  pf::lastPathComponent(url->absoluteString()));
    }
    // The item is forgotten whatever the outcome. Otherwise a later call for another file, such as
    // the one made after a download for sharing, would be judged by this item's size and type.
    currentTappedDocument_.reset();
    if (delegate) delegate->setCurrentItemForSharing(nullptr);
}

void VLItemBaseViewControlleriPhone::showDocumentViewerWithURLforLongPress(const std::shared_ptr<pf::URL>& url) {
    if (!isViewLoaded() || !view()->window()) return;
    if (actionBarProxy_ && actionBarProxy_->actionBarState() != 0) return;
    datasourceShouldRefresh_ = false;
    showDocumentViewerWithURL(url);
}

void VLItemBaseViewControlleriPhone::showActivityviewControllerWithURL(const std::shared_ptr<pf::URL>& url) {
    if (!url) return;
    auto sheet = pf::ActivityViewController::create(pf::Array{pf::Value(url)});
    sheet->setModalTransitionStyle(pf::ModalTransitionStyle::CoverVertical);
    presentViewController(sheet, true, nullptr);
}

void VLItemBaseViewControlleriPhone::willBeginSendingToApplication(
    const std::shared_ptr<pf::DocumentInteractionController>& controller, const std::string& application) {
    (void)application;
    const std::string url = controller && controller->URL() ? controller->URL()->absoluteString() : std::string();
    // The stored local URL marks a hand-over in progress. downloadedForSharingFinishedNotification
    // reads it and opens no viewer while it is set; didEndSendingToApplication clears it. A
    // missing controller or URL is stored as an empty string, which counts there as no hand-over.
    if (auto delegate = documentsAppDelegate()) delegate->setURLTransferedBetweenApps(kVLBaseItemLocalUrl, url);
    pf::NotificationCenter::defaultCenter()->postNotificationName(
        VLTransferFileBetweenAppsNotification, nullptr,
        pf::Dictionary{{kVLURLOfItemKey, url}, {kVLTransferEndedKey, false}});
}

void VLItemBaseViewControlleriPhone::didEndSendingToApplication(
    const std::shared_ptr<pf::DocumentInteractionController>& controller, const std::string& application) {
    (void)application;
    const std::string url = controller && controller->URL() ? controller->URL()->absoluteString() : std::string();
    // The stored URLs are cleared before the notification is posted, so its observers already find
    // no hand-over in progress.
    if (auto delegate = documentsAppDelegate()) delegate->clearURLsTransferedBetweenApps();
    pf::NotificationCenter::defaultCenter()->postNotificationName(
        VLTransferFileBetweenAppsNotification, nullptr,
        pf::Dictionary{{kVLURLOfItemKey, url}, {kVLTransferEndedKey, true}});
}

void VLItemBaseViewControlleriPhone::documentInteractionControllerWillBeginPreview(
    const std::shared_ptr<pf::DocumentInteractionController>& controller) {
    (void)controller;
    enableUserInteractionByShowingActivity();
}

// The two methods that follow build on this answer: the preview's view is this controller's view,
// and its rectangle is that view's frame. Without an app delegate or a browse screen they give a
// null view and no rectangle.
std::shared_ptr<pf::ViewController>
VLItemBaseViewControlleriPhone::documentInteractionControllerViewControllerForPreview(
    const std::shared_ptr<pf::DocumentInteractionController>& controller) {
    (void)controller;
    auto delegate = documentsAppDelegate();
    return delegate ? delegate->browseScreen() : nullptr;
}

std::shared_ptr<pf::View> VLItemBaseViewControlleriPhone::documentInteractionControllerViewForPreview(
    const std::shared_ptr<pf::DocumentInteractionController>& controller) {
    auto browse = documentInteractionControllerViewControllerForPreview(controller);
    return browse ? browse->view() : nullptr;
}

std::optional<pf::Rect> VLItemBaseViewControlleriPhone::documentInteractionControllerRectForPreview(
    const std::shared_ptr<pf::DocumentInteractionController>& controller) {
    auto view = documentInteractionControllerViewForPreview(controller);
    if (!view) return std::nullopt;
    return view->frame();
}

void VLItemBaseViewControlleriPhone::documentInteractionControllerDidEndPreview(
    const std::shared_ptr<pf::DocumentInteractionController>& controller) {
    (void)controller;
    if (displayEnvironment() == 0) switchToNavigationBarTheme(11);
}

void VLItemBaseViewControlleriPhone::documentInteractionControllerDidDismissOptionsMenu(
    const std::shared_ptr<pf::DocumentInteractionController>& controller) {
    (void)controller;
    switchToNavigationBarTheme(11);
}

void VLItemBaseViewControlleriPhone::downloadedForSharingFinishedNotification(const pf::Notification& notification) {
    const pf::Dictionary& info = notification.userInfo();
    auto delegate = documentsAppDelegate();
    auto net = VLNetManager::sharedInstance();
    const std::string handedOver =
        delegate ? documentsString(delegate->URLsTransferedBetweenApps(), kVLBaseItemLocalUrl) : std::string();
    // The viewer opens only for a download that ended without an error and while no other file is
    // being handed to another application.
    if (!info[kVLErrorKey].hasValue() && handedOver.empty()) {
        const pf::Value& itemValue = info[kVLDictionaryRepresentingVLBaseItemKey];
        if (const pf::Dictionary* item = itemValue.dictionary()) {
            const std::string download = documentsString(*item, kVLBaseItemDownloadURL);
            if (delegate) delegate->setURLTransferedBetweenApps(kVLBaseItemUrl, documentsString(*item, kVLBaseItemUrl));
            // The screen must be showing the content type that the network manager holds as the
            // one being shared, so a screen that shows something else does not open a viewer for
            // the file.
            if (!download.empty() && displayProxy_->contentType() == net->currentContentForSharing())
                showDocumentViewerWithURL(pf::URL::fileURLWithPath(download));
        }
    }
    // Reached on every path, errors and skipped downloads included, so no URL stays marked as
    // being shared.
    net->setCurrentURLForSharing(std::nullopt);
}

// ---- Text-field alerts

void VLItemBaseViewControlleriPhone::textFieldDidBeginEditing(const std::shared_ptr<pf::TextField>& textField) {
    // With the whole text selected, the first typed character replaces the old name.
    if (textField) textField->selectAll();
}

bool VLItemBaseViewControlleriPhone::shouldChangeCharactersInRange(const std::shared_ptr<pf::TextField>&, pf::Range,
                                                                   const std::string&) {
    return true;
}

void VLItemBaseViewControlleriPhone::alertTextFieldDidChange(const std::shared_ptr<pf::TextField>& textField) {
    (void)textField;
    // The cast gives null when the presented controller is not an alert, or when nothing is
    // presented.
    updateTextFieldAlertConfirmAction(std::dynamic_pointer_cast<pf::AlertController>(presentedViewController()));
}

// ---- Renaming

bool VLItemBaseViewControlleriPhone::renameFolderOrFile(const std::string& newName) {
    const auto selection = VLDataManager::sharedInstance()->localPlaylists();
    // A rename works on exactly one item, so an empty or multiple selection ends in the same alert
    // as an unsafe name. This method returns true on every path, so its result says nothing about
    // whether the rename worked.
    if (selection.size() != 1 || !isSafeFileOrFolderName(newName)) {
        showIncorectFileOrFolderNameAlertView();
        return true;
    }
    const std::shared_ptr<VLBaseItem> item = selection.front();
    VLCacheManager::sharedInstance()->clearAllCaches();
    // A rename on the device is asynchronous: the spinner stays up until
    // renameFileOrFolderFinishedNotification brings the answer. Local content is renamed further
    // down, within this call.
    if (!isLocalContent()) {
        auto fileItem = std::make_shared<VLRenamedFileEntry>(item);
        showSpinner();
        // The flag keeps the screen to one registration. Without it a second rename started before
        // the first answer would add another observer, and the finish handler would run twice for
        // one notification.
        if (!observesRenameFinish_) {
            observesRenameFinish_ = true;
            std::weak_ptr<VLItemBaseViewControlleriPhone> weak = self();
            pf::NotificationCenter::defaultCenter()->addObserver(
                self(),
                [weak](const pf::Notification& n) {
                    if (auto s = weak.lock()) s->renameFileOrFolderFinishedNotification(n);
                },
                kVLRenameFileOrFolderFinishedNotification);
        }
        VLNetManager::sharedInstance()->renameFileOrFolder(fileItem, newName);
        return true;
    }

    const std::string oldPath = item->itemUrl().value_or("");
    const std::string folder = pf::stringByDeletingLastPathComponent(oldPath);
    // The new name is placed in the old folder and the old extension is put back: "/docs/plan.txt"
    // renamed to "notes" becomes "/docs/notes.txt". An item without an extension takes the name as
    // given.
    std::string newPath = pf::stringByAppendingPathComponent(folder, newName);
    const std::string extension = pf::pathExtension(oldPath);
    if (!extension.empty()) newPath += "." + extension;
    // Read before the move, so that the thumbnail can be attached to the new path afterwards.
    const auto thumb = item->thumbUrl();
    // Holds what is known before the move. The completion time and the count of completed items
    // are added after it, so a failed rename is recorded as well.
    pf::Dictionary record{{kVLNotificationCreationTimeKey, pf::Date::now()},
                          {kVLNotificationActivityNrOfSourceItemsKey, 1L},
                          {kVLWSOldName, pf::lastPathComponent(oldPath)},
                          {kVLWSNewName, pf::lastPathComponent(newPath)}};
    auto files = pf::FileManager::defaultManager();
    bool isFolder = false;
    // Asked before the move, because afterwards nothing is left at the old path to ask about.
    files->fileExistsAtPath(oldPath, &isFolder);
    pf::ErrorPtr error;
    // The new name stays inside the old folder; the move never replaces a file already there.
    const bool directChild = !oldPath.empty() && pf::stringByDeletingLastPathComponent(newPath) == folder &&
                             pf::lastPathComponent(newPath) != ".." && newPath != oldPath;
    // A path that fails the direct-child test is never passed to the file manager, which leaves
    // the error null. A name holding a separator fails it: "a/b" in "/docs" has the parent
    // "/docs/a", not "/docs".
    bool moved = directChild && files->moveItemAtPath(oldPath, newPath, &error);
    long status = kDocsActivityFailed;
    if (moved) {
        const std::string shown = updatefinalNameExtensionFormSource(oldPath, newPath, isFolder);
        if (actionBarProxy_ && actionBarProxy_->hintBarWriter())
            actionBarProxy_->hintBarWriter()->showRenameOperationOutcomeInitialName(pf::lastPathComponent(oldPath),
                                                                                    shown, true);
        auto local = VLLocalContentManager::sharedInstance();
        // The folder is read again after the move, and the entry that now has the new path gets
        // the old thumbnail. The mapping after the loop ties that thumbnail to the path even when
        // no entry matched. Both come before refreshView so that the redrawn list can use them.
        for (const auto& entry : local->fetchLocalContentInFolder(folder, 1, 1)) {
            if (entry->url() == newPath) {
                entry->setThumbUrl(thumb);
                break;
            }
        }
        local->mapThumbnailUrl(thumb, newPath);
        refreshView();
        status = kDocsActivityComplete;
    } else {
        // A move that was not attempted has no error of its own, so the Cocoa file-exists error,
        // code 516, is shown. This also covers a new name equal to the old one.
        if (!error) error = pf::Error::create("NSCocoaErrorDomain", 516, {});
        showAlertForError(error);
    }
    record.set(kVLNotificationCompletionTimeKey, pf::Date::now());
    record.set(kVLNotificationActivityNrOfCompleteItemsKey, moved ? 1L : 0L);
    // Both outcomes are logged: a success with the complete status and a count of 1, a failure
    // with the failed status and a count of 0.
    vlfileops::activities()->addActivityNotification(kDocsRenameActivityType, status, record);
    return true;
}

void VLItemBaseViewControlleriPhone::renameFileOrFolderFinishedNotification(const pf::Notification& notification) {
    // The observer serves one answer only. It is removed and the flag cleared before anything
    // else, so the next rename can register again even when this one ended in an error.
    if (observesRenameFinish_) {
        pf::NotificationCenter::defaultCenter()->removeObserver(this, kVLRenameFileOrFolderFinishedNotification);
        observesRenameFinish_ = false;
    }
    markDataAsSelected(false);
    const pf::Dictionary& info = notification.userInfo();
    // On an error the selection is already cleared, and the list's data is kept: only the spinner
    // goes and the alert comes up.
    if (auto error = info[kVLFetchContentErrorKey].objectAs<pf::Error>()) {
        hideSpinner();
        showAlertForError(error);
        return;
    }
    clearPersistentDataShowingActivity(true);
    // A visible screen fetches its first page again after 5 seconds, having dropped its data
    // above. A hidden one only notes that a refresh is due.
    if (isVisible_) {
        std::weak_ptr<VLItemBaseViewControlleriPhone> weak = self();
        pf::RunLoop::main().after(kDocsRenameRefetchDelay, this, [weak] {
            if (auto s = weak.lock()) s->fetchFirstPage();
        });
    } else {
        datasourceShouldRefresh_ = true;
    }
    const std::string oldName = documentsString(info, kVLWSOldName);
    const std::string newName = documentsString(info, kVLWSNewName);
    const bool folder = info[kVLWSType].boolValue();
    if (actionBarProxy_ && actionBarProxy_->hintBarWriter())
        actionBarProxy_->hintBarWriter()->showRenameOperationOutcomeInitialName(
            oldName, updatefinalNameExtensionFormSource(oldName, newName, folder), true);
    pf::DispatchQueue::main().async([] { vlfileops::activities()->updateNotificationsUI(); });
}

// ---- New folder

bool VLItemBaseViewControlleriPhone::createFolderWithName(const std::string& name, const std::string& path) {
    if (!isSafeFileOrFolderName(name)) {
        showIncorectFileOrFolderNameAlertView();
        return true;
    }
    VLCacheManager::sharedInstance()->clearAllCaches();
    showSpinner();
    // Works as in renameFolderOrFile: one registration at a time, taken back by the finish
    // handler, with the screen held weakly by the callback.
    if (!observesCreateFolderFinish_) {
        observesCreateFolderFinish_ = true;
        std::weak_ptr<VLItemBaseViewControlleriPhone> weak = self();
        pf::NotificationCenter::defaultCenter()->addObserver(
            self(),
            [weak](const pf::Notification& n) {
                if (auto s = weak.lock()) s->createNewFolderFinishedNotification(n);
            },
            kVLCreateNewFolderFinishedNotification);
    }
    // The folder is sent as one full path: "/share/music" and "Live" make "/share/music/Live".
    VLNetManager::sharedInstance()->createFolder(pf::format("%@/%@", path, name));
    return true;
}

void VLItemBaseViewControlleriPhone::createNewFolderFinishedNotification(const pf::Notification& notification) {
    // With the flag down this screen is not waiting for a folder, and the notification is ignored.
    if (!observesCreateFolderFinish_) return;
    pf::NotificationCenter::defaultCenter()->removeObserver(this, kVLCreateNewFolderFinishedNotification);
    observesCreateFolderFinish_ = false;
    // A request that failed as a whole made no folder: its error, not a "created" hint.
    if (auto error = notification.userInfo()[kVLFetchContentErrorKey].objectAs<pf::Error>()) {
        hideSpinner();
        showAlertForError(error);
        return;
    }
    storeOverallPersistentFetchCount(kVLOverallPersistentFetchCountMax + 1);
    if (shouldForwardRefreshesToDelegateForContent(displayProxy_->filteringContentType()))
        if (auto forward = forwardingDelegate.lock()) forward->handleDataRefreshWhenPossible();
    // A copy, because the block below runs after this handler has returned and the notification
    // may no longer exist then.
    const pf::Dictionary info = notification.userInfo();
    std::weak_ptr<VLItemBaseViewControlleriPhone> weak = self();
    pf::DispatchQueue::main().async([weak, info] {
        auto s = weak.lock();
        if (!s) return;
        // Visible, the screen drops its data now and refreshes 5 seconds later. Hidden, it
        // prepares for the change and sets both flags, so that the refresh and the purge are left
        // for later. The inner callback takes the weak pointer again, since the screen may close
        // during the wait.
        if (s->isVisible_) {
            s->clearPersistentDataShowingActivity(true);
            pf::RunLoop::main().after(kDocsRenameRefetchDelay, s.get(), [weak] {
                if (auto again = weak.lock()) again->refreshView();
            });
        } else {
            s->prepareScreenForDataChange();
            s->datasourceShouldRefresh_ = true;
            s->dataPurgeRequired_ = true;
        }
        // A refused folder can also come without an error object, marked by this key alone. The
        // spinner then goes and the performer's createFolder is called in place of the success
        // hint.
        if (info[kVLActivityNotificationCreateFolderFailedKey].hasValue()) {
            s->hideSpinner();
            if (s->operationPerformer_) s->operationPerformer_->createFolder(nullptr);
        } else if (s->actionBarProxy_ && s->actionBarProxy_->hintBarWriter()) {
            s->actionBarProxy_->hintBarWriter()->showCreatedFolderOperationOutcome(documentsString(info, kVLWSName),
                                                                                   true);
        }
    });
}

// ---- Playlist and slideshow outcomes

VLPlaylistOperationCompletionBlock VLItemBaseViewControlleriPhone::playlistOperationCompletionBlock() {
    // Weakly: the playlist handler the screen owns keeps this callback.
    std::weak_ptr<VLItemBaseViewControlleriPhone> weak = self();
    return [weak](long type, bool success, const pf::ErrorPtr& error) {
        auto s = weak.lock();
        if (!s) return;
        // A false success flag is a failure even without an error object; the failure handler then
        // cleans up without an alert.
        if (error || !success) {
            s->handlePlaylistOperationFailureForError(error, type);
            return;
        }
        // The title and the name are read before the completion handler runs, because that handler
        // flushes the selection and dismisses the screen.
        const std::optional<std::string> title = s->referenceItem() ? s->referenceItem()->title() : std::nullopt;
        const std::string name = s->operationPerformer_ ? s->operationPerformer_->nameForPlaylist() : std::string();
        s->handlePlaylistOperationCompletion(type);
        const unsigned long contentType = s->displayProxy_->contentType();
        // Music gives "playlist", photos give "slideshow", and any other content passes an empty
        // kind.
        const std::string kind = isMusicContent(contentType)   ? "playlist"
                                 : isPhotoContent(contentType) ? "slideshow"
                                                               : "";
        auto hint = s->actionBarProxy_ ? s->actionBarProxy_->hintBarWriter() : nullptr;
        if (!hint) return;
        // Type 1 reports a created list and type 6 an updated one, both by the performer's name
        // for it; type 4 reports an update by the reference item's title. Other types end without
        // a hint.
        if (type == 1)
            hint->showHintBarSuccessfullyCreatedPlaylist(name, true, kind);
        else if (type == 6)
            hint->showHintBarSuccessfullyUpdatedPlaylist(name, true, kind);
        else if (type == 4)
            hint->showHintBarSuccessfullyUpdatedPlaylist(title, true, kind);
    };
}

bool VLItemBaseViewControlleriPhone::handlePlaylistOperationCompletion(long type) {
    // The delegate is told first, while the screen still has its selection and has not been
    // dismissed.
    if (auto delegate = playlistHandlerDelegate.lock()) delegate->handlePlaylistOperationCompletion(type);
    hideSpinner();
    flushSelectionsAndReturnToDefault();
    dismiss();
    return true;
}

bool VLItemBaseViewControlleriPhone::handlePlaylistOperationFailureForError(const pf::ErrorPtr& error, long type) {
    if (auto delegate = playlistHandlerDelegate.lock()) delegate->handlePlaylistOperationFailureForError(error, type);
    // A hidden screen only passes the failure on to its delegate: no alert is shown, and its
    // selection is left as it is.
    if (!isVisible_) return true;
    // Type 1 is the creation of a list. Its selection survives the failure, while every other type
    // flushes it.
    if (type != 1) flushSelectionsAndReturnToDefault();
    hideSpinner();
    if (error) showAlertForError(error, operationPerformer_);
    dismiss();
    return true;
}

void VLItemBaseViewControlleriPhone::showListHint(const std::string& format, const std::string& name) {
    const auto& proxy = sharedOrOwnActionBarProxy();
    if (proxy && proxy->hintBarWriter())
        proxy->hintBarWriter()->showHintBarText(pf::format(VLLocalizedString(format), name), true);
}

bool VLItemBaseViewControlleriPhone::endListOperation(long type, unsigned long entriesType, unsigned long listsType) {
    if (auto delegate = playlistHandlerDelegate.lock()) delegate->handlePlaylistOperationCompletion(type);
    const unsigned long shown = displayProxy()->filteringContentType();
    // The screen shows the entries of the list that was changed. It leaves through
    // handlePlaylistOperationCompletionReturn, which closes or goes back by itself, so dismiss()
    // at the end is skipped on this path.
    if (shown == entriesType) {
        showSpinner();
        handlePlaylistOperationCompletionReturn();
        return true;
    }
    // The screen shows the lists themselves, so its data is out of date: visible, it returns at
    // once through the completion path; hidden, it is marked for a refresh. Any other content has
    // nothing to reload and only loses its spinner and selection.
    if (shown == listsType) {
        clearPersistentDataShowingActivity(true);
        flushSelectionsAndReturnToDefault();
        if (isVisible())
            handlePlaylistOperationCompletionReturn();
        else
            markDataSourceForRefresh();
    } else {
        hideSpinner();
        flushSelectionsAndReturnToDefault();
    }
    dismiss();
    return true;
}

bool VLItemBaseViewControlleriPhone::endFailedEditPermissionChange(const std::optional<std::string>& listName) {
    // Without a list name there is no hint, but the cleanup below still runs.
    if (listName) showListHint("Failed to change edit permissions for playlist %@.", *listName);
    hideSpinner();
    flushSelectionsAndReturnToDefault();
    dismiss();
    return true;
}

void VLItemBaseViewControlleriPhone::handlePlaylistOperationCompletionReturn() {
    searchText_.reset();
    referenceItem_.reset();
    datasourceShouldRefresh_ = false;
    // A modal screen is closed at once by its presenter, without animation. Any other screen first
    // drops its data and goes back after 3 seconds, provided it still exists then. The search text
    // and the reference item are cleared for both.
    if (isModal()) {
        if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimated(false);
        return;
    }
    clearPersistentDataShowingActivity(true);
    std::weak_ptr<VLItemBaseViewControlleriPhone> weak = self();
    pf::RunLoop::main().after(kDocsPlaylistReturnDelay, this, [weak] {
        if (auto s = weak.lock()) s->returnToPreviousScreen();
    });
}

// ---- Batch file operations

void VLItemBaseViewControlleriPhone::receivedFileOperationProgress(const pf::Notification& notification) {
    auto batch = documentsBatchOf(notification);
    // The progress hint is drawn on phones only; on other devices the notification ends here.
    if (pf::Device::currentDevice()->userInterfaceIdiom() != pf::UserInterfaceIdiom::Phone) return;
    updateHintViewWithCorrectStatusOfFileOperation(batch);
}

void VLItemBaseViewControlleriPhone::fileOperationsStarted(const pf::Notification& notification) {
    // The state is set to 2 here, to 3 when a batch ends, and back to 0 once
    // fileOperationsFinished has cleaned up.
    fileOperationProxy_->setFileOperationState(2);
    auto batch = documentsBatchOf(notification);
    updateHintViewWithCorrectStatusOfFileOperation(batch);
    if (!batch) return;
    // Collects the batch's identifiers first, so that each row costs one lookup instead of a walk
    // through the batch. Matching rows that hold an item take on the batch's operation type, and
    // fileOperationsFinished sets it back to 0.
    std::unordered_set<std::string> running;
    for (const auto& entry : batch->items())
        if (entry.isObject() || entry.isDictionary()) running.insert(documentsIdentifier(entry));
    if (running.empty()) return;
    if (const pf::Array* list = dataHelper_.dataSource().array())
        for (const auto& entry : *list)
            if (auto item = entry.objectAs<VLBaseItem>(); item && running.count(documentsIdentifier(entry)))
                item->setCurrentExecutingFileOperation(batch->operationType());
}

void VLItemBaseViewControlleriPhone::updateHintViewWithCorrectStatusOfFileOperation(
    const std::shared_ptr<VLBatchOperation>& batch, bool endedInFailure) {
    if (!batch || !isViewLoaded() || !view()->window()) return;
    long total = 0, failed = 0, finished = 0;
    bool recorded = false;
    // The hint covers all recorded batches of the same type together: with two copy batches of 3
    // and 5 files it counts to 8. Batches of other types are left out of the sums.
    for (const auto& other : VLDataManager::sharedInstance()->batchOperations()) {
        if (!other || other->operationType() != batch->operationType()) continue;
        recorded = true;
        // A batch may not have a reported total yet, which reads as 0, so the number of its items
        // serves as the lower bound.
        total += std::max(documentsNumber(other->totalOperations()), static_cast<long>(other->items().size()));
        failed += documentsNumber(other->failedOperations());
        finished += documentsNumber(other->completedOperations());
    }
    // A batch that the data manager no longer lists is shown with its own figures, since the sums
    // above did not include it.
    if (!recorded) {
        total = documentsNumber(batch->totalOperations());
        failed = documentsNumber(batch->failedOperations());
        finished = documentsNumber(batch->completedOperations());
    }
    if (endedInFailure) {
        // A batch that ended in failure leaves nothing to do: what the device never reported failed.
        const long own = std::max(documentsNumber(batch->totalOperations()), static_cast<long>(batch->items().size()));
        // With 5 operations of which 2 completed and 1 failed, the remaining 2 are added and the
        // hint shows 3 failures. The lower bound of 0 keeps the count from going down when the
        // reported numbers exceed the batch's size.
        failed += std::max(
            own - documentsNumber(batch->completedOperations()) - documentsNumber(batch->failedOperations()), 0L);
    }
    // The total is never shown below the sum of what has already finished and failed.
    total = std::max(total, failed + finished);
    auto hint = actionBarProxy_ ? actionBarProxy_->hintBarWriter() : nullptr;
    if (!hint) return;
    switch (batch->operationType()) {
        case 1:
            hint->showMoveOperationOutcomeTotalFileNumber(total, finished, failed, std::nullopt, false);
            break;
        case 2:
            hint->showCopyOperationOutcomeTotalFileNumber(total, finished, failed, std::nullopt, false);
            break;
        // These types share the deletion hint. Type 11 is a rename and shows the old and new names
        // in place of counts; a type without a case gives no hint.
        case 3:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
            hint->showDeleteOperationOutcomeTotalFileNumber(total, finished, failed, false);
            break;
        case 11: {
            const std::string from = batch->fileOrFolderToBeRenamed().value_or("");
            hint->showRenameOperationOutcomeInitialName(
                pf::lastPathComponent(from),
                updatefinalNameExtensionFormSource(from, batch->finalNameOfFileOrFolder().value_or(""),
                                                   batch->isFolderType()),
                false);
            pf::DispatchQueue::main().async([] { vlfileops::activities()->updateNotificationsUI(); });
            break;
        }
        default:
            break;
    }
}

void VLItemBaseViewControlleriPhone::fileOperationsFinished(const pf::Notification& notification) {
    if (!isViewLoaded()) return;
    fileOperationProxy_->setFileOperationState(3);
    auto batch = documentsBatchOf(notification);
    if (!batch) return;
    const long type = batch->operationType();
    // A renamed or deleted song can no longer be played under its old identifier, so it is taken
    // out of the playing list. Dictionary entries carry no class to test and are therefore tried
    // whatever they stand for, as long as they have an identifier.
    if ((type == 11 || type == 3) && playDispatcher_->hasMediaItem()) {
        for (const auto& entry : batch->items()) {
            if (entry.isDictionary() || std::dynamic_pointer_cast<VLMusicSongItem>(entry.object())) {
                const std::string id = documentsIdentifier(entry);
                if (!id.empty()) playDispatcher_->removeFromPlaylistSongWithPath(id);
            }
        }
    }
    // Every row of the batch leaves its operation look now, not only the first one found:
    // a screen that does not refresh after the batch would keep showing it on the others.
    bool affected = false;
    const pf::Array* list = dataHelper_.dataSource().array();
    if (list && !list->empty()) {
        // A rename counts as a change for any list that is not empty. For other types the list is
        // affected when it depends on the content type of a batch entry, or when one of its own
        // rows was in the batch.
        if (type == 11) affected = true;
        std::unordered_set<std::string> done;
        const unsigned long filtering = displayProxy_->filteringContentType();
        for (const auto& entry : batch->items()) {
            done.insert(documentsIdentifier(entry));
            if (contentTypeIsAffectedBySubcontent(filtering, documentsContentType(entry))) affected = true;
        }
        for (const auto& entry : *list) {
            if (!done.count(documentsIdentifier(entry))) continue;
            if (auto item = entry.objectAs<VLBaseItem>()) item->setCurrentExecutingFileOperation(0);
            affected = true;
        }
    }
    if (isVisible_)
        updateHintViewWithCorrectStatusOfFileOperation(batch,
                                                       notification.name() == kVLFileOperationsFailedNotification);

    auto delegate = documentsAppDelegate();
    auto data = VLDataManager::sharedInstance();
    const pf::Date now = pf::Date::now();
    // Batches ending close together refresh the list once; each is still dropped at once,
    // so rows and later totals never keep a finished batch.
    const bool spaced = delegate && delegate->lastDate &&
                        now.timeIntervalSinceDate(*delegate->lastDate) < kDocsFileOperationCleanupSpacing &&
                        !data->batchOperations().empty();
    // After a move or a copy only a folder browse screen cleans up, while every other operation
    // type is cleaned up by whichever loaded screen gets the notification.
    const bool cleanUp = isFolderBrowseScreen() || (type != 1 && type != 2);
    if (cleanUp) {
        // The date moves only when a batch starts a new run. With other batches still listed and
        // ends at 0, 3 and 6 seconds, the second is close to the first and leaves the date alone;
        // the third is 6 seconds after it, beyond the spacing of 5, and starts a new run.
        if (delegate && !spaced) delegate->lastDate = now;
        data->removeBatchOperation(batch);
        fileOperationProxy_->setFileOperationType(0);
        fileOperationProxy_->setupSourceAndDestinationDefaults();
        fileOperationProxy_->setFileOperationState(0);
    }
    if (!affected) return;
    const unsigned long contentType = displayProxy_->contentType();
    if (contentType == kDocsDeviceFolderContentType || contentType == kDocsRecentItemsContentType)
        storeOverallPersistentFetchCount(kVLOverallPersistentFetchCountMax + 1);
    if (shouldForwardRefreshesToDelegateForContent(displayProxy_->filteringContentType()))
        if (auto forward = forwardingDelegate.lock()) forward->handleDataRefreshWhenPossible();
    // A visible screen that did no cleanup leaves its list as it is. In a run of batches only the
    // first drops the shown data, so the list is not emptied again for each one.
    if (isVisible_) {
        if (!cleanUp) return;
        if (!spaced) clearPersistentDataShowingActivity(true);
        // One refresh for a run of batches: a later one moves it on.
        pf::RunLoop::main().cancelPreviousPerformRequests(this, kDocsFileOperationRefreshSelector, pf::Value());
        std::weak_ptr<VLItemBaseViewControlleriPhone> weak = self();
        pf::RunLoop::main().after(kDocsFileOperationRefreshDelay, this, kDocsFileOperationRefreshSelector, pf::Value(),
                                  [weak] {
                                      if (auto s = weak.lock()) s->refreshView();
                                  });
    } else {
        // Nothing is fetched while the screen is hidden; the flags record that its data must be
        // purged and loaded again.
        prepareScreenForDataChange();
        datasourceShouldRefresh_ = true;
        dataPurgeRequired_ = true;
    }
}

void VLItemBaseViewControlleriPhone::restoreDefaultStateAfterFileOperation(const pf::Notification& notification) {
    (void)notification;
    markDataAsSelected(false);
    if (actionBarProxy_) actionBarProxy_->layoutForState(0);
}

// ---- The cancel menu

bool VLItemBaseViewControlleriPhone::cancelFileOperation(const std::shared_ptr<VLBaseItem>& item) {
    // Only the device folder list offers the cancel menu. The result is true in either case, so it
    // does not tell whether a menu came up.
    if (displayProxy_->contentType() != kDocsDeviceFolderContentType) return true;
    if (!fileOperationOverlayController_) fileOperationOverlayController_ = VLThumbnailMenuOverlayHandler::gridMenu();
    // The overlay controller is created once and used again, so the batch has to be set at every
    // opening: the menu's cancel actions read it back from there, and an old one would make them
    // cancel the wrong operation.
    fileOperationOverlayController_->setRepresentedBatchOperation(
        VLNetManager::sharedInstance()->searchInFileOperationQueueForItem(pf::Value(item)));
    // The answers object is made once and kept by the screen, so it is still there when the open
    // menu asks its questions.
    if (!cancelMenuAnswers_) cancelMenuAnswers_ = std::make_shared<VLItemListCancelMenuAnswers>(self());
    fileOperationOverlayController_->setOverlayDelegate(cancelMenuAnswers_);
    fileOperationOverlayController_->setOverlayType(kDocsCancelMenuType);
    fileOperationOverlayController_->setLayoutType(2);
    fileOperationOverlayController_->setOverlayFrame(pf::Rect{0, 0, 320, 150});
    if (const auto& overlay = fileOperationOverlayController_->overlay()) {
        overlay->overlayBackgroundColor = tableScreenBackgroundColor();
        overlay->overlayMarginColor = tableScreenBackgroundColor();
    }
    fileOperationOverlayController_->showCentered();
    return true;
}

std::optional<pf::Array> VLItemBaseViewControlleriPhone::retrieveMenuItemsForMenuType(long menuType) {
    return menuItems(menuType, displayProxy_->contentType(), displayProxy_->filteringContentType(), true,
                     inAddingItemsToExistingPlaylist(), inSlideshowMusicSelection(), isDuringSearch(), referenceItem_);
}

bool VLItemBaseViewControlleriPhone::enableMenuItemForType(unsigned long itemType, long menuType) const {
    (void)itemType;
    // Every item of the cancel menu is enabled, and no item of any other menu is.
    return menuType == kDocsCancelMenuType;
}

bool VLItemBaseViewControlleriPhone::selectMenuItemForType(unsigned long itemType, long menuType) const {
    (void)itemType, (void)menuType;
    return false;
}

void VLItemBaseViewControlleriPhone::didPerformActionForMenuType(unsigned long itemType, long menuType) {
    (void)menuType;
    // Item 54 cancels the batch the menu was opened for, 55 cancels every file operation, and 56
    // cancels those similar to that batch. Other items are ignored.
    switch (itemType) {
        case 54:
            didPerformCancelIndividualItemsAction(nullptr);
            break;
        case 55:
            didPerformCancelAllItemsAction(nullptr);
            break;
        case 56:
            didPerformCancelOperationAction(nullptr);
            break;
        default:
            break;
    }
}

void VLItemBaseViewControlleriPhone::didPerformCancelIndividualItemsAction(const pf::ObjectPtr& sender) {
    (void)sender;
    flushSelectionsAndReturnToDefault();
    VLNetManager::sharedInstance()->cancelFileOperation(
        fileOperationOverlayController_ ? fileOperationOverlayController_->representedBatchOperation() : nullptr);
}

void VLItemBaseViewControlleriPhone::didPerformCancelAllItemsAction(const pf::ObjectPtr& sender) {
    (void)sender;
    flushSelectionsAndReturnToDefault();
    VLNetManager::sharedInstance()->onCancelAllFileOperation();
}

void VLItemBaseViewControlleriPhone::didPerformCancelOperationAction(const pf::ObjectPtr& sender) {
    (void)sender;
    flushSelectionsAndReturnToDefault();
    // The batch serves here as the sample of what to cancel. Without an overlay controller the
    // manager is given null.
    VLNetManager::sharedInstance()->onCancelAllSimilarFileOperation(
        fileOperationOverlayController_ ? fileOperationOverlayController_->representedBatchOperation() : nullptr);
}

// Another screen calls this through its forwarding delegate after changing data that this one may
// show. A visible screen reloads at once; a hidden one only prepares and sets the same two flags
// as after a finished batch, so several calls in a row cost no fetch.
void VLItemBaseViewControlleriPhone::handleDataRefreshWhenPossible() {
    if (isVisible_) {
        refreshView();
        return;
    }
    prepareScreenForDataChange();
    datasourceShouldRefresh_ = true;
    dataPurgeRequired_ = true;
}
