// The category screen's selection mode and the commands that need the
// screen itself: renaming the one selected file or folder (on the tablet's
// disk for local content, on the device otherwise), a new device folder, the
// favourites limit, and the outcomes of playlist and slideshow operations.

#include <filesystem>

#include "app/actionbar/VLActionBarController.h"
#include "app/actionbar/VLHintBarDisplayHandler.h"
#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLFetchKeys.h"
#include "app/content/VLItemTitles.h"
#include "app/content/VLOperationPerformer.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLRenamedFileEntry.h"
#include "app/foundation/NSError_Additions.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/netmanager/VLNetManager.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/tablet/VLCategoryViewController.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/webservice/VLFileOperationServices.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/TableView.h"

namespace {

// Compared with actionBarState() and passed to layoutForState(), so entering the mode and
// recognising it later depend on the same number.
constexpr long kSelectionSelectingState = 1;
constexpr long kSelectionAddToFavorites = 4;
constexpr long kSelectionRenameActivity = 8;
// A local rename starts from the failed status and takes the complete one only once the file has
// moved, so an early refusal is recorded as a failure without further code.
constexpr long kSelectionActivityFailed = 5;
constexpr long kSelectionActivityComplete = 6;
constexpr double kSelectionRefetchDelaySeconds = 5;
/// Shown as the rename error "operation failed due to system error".
constexpr long kSelectionRefusedRenameError = 906;
// canProceedWithSelectedAction lets these two content types through its second condition without a
// valid file operation.
constexpr unsigned long kSelectionPlaylistDetail = 15;
constexpr unsigned long kSelectionSlideshowDetail = 42;
// Found in listing entries that are dictionaries; validSelectedItemsCount reads it to tell whether
// such an entry can be selected.
constexpr char kSelectionCurrentOperationKey[] = "currentExecutingFileOperation";

// Any value that is not a string gives an empty string, so the outcome hints can be built without
// checking each key first.
std::string selectionString(const pf::Dictionary& info, const char* key) {
    const pf::Value& value = info[key];
    return value.isString() ? *value.string() : std::string();
}

}  // namespace

// Tells whether a path lies strictly below the local content folder or the caches folder. Links
// and dot-dot parts are resolved before the comparison. weakly_canonical also accepts a path whose
// last part does not exist yet, which a rename needs because its destination is still to be made.
bool VLCategoryViewController::isPathInsideAppFolders(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty()) return false;
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(path, ec);
    // A path that cannot be resolved counts as outside, so the caller refuses it.
    if (ec) return false;
    for (const std::string& root : {VLLocalContentManager::basePath(), pf::Home::caches()}) {
        const fs::path base = fs::weakly_canonical(root, ec);
        // One unresolvable root does not settle the answer; the other root may still contain the
        // path.
        if (ec) continue;
        // With the base /a/Docs, the path /a/Docs/x/y.jpg gives x/y.jpg and passes. /a/Docs2 gives
        // ../Docs2 and fails, where a plain prefix comparison of the strings would have accepted
        // it. The root itself gives a single dot and fails too, so the root folder cannot be
        // renamed.
        const fs::path relative = resolved.lexically_relative(base);
        if (!relative.empty() && *relative.begin() != ".." && relative != ".") return true;
    }
    return false;
}

// ---- Selection mode

bool VLCategoryViewController::cellItemViewRemoteItemLongPressed(const std::shared_ptr<pf::View>& view,
                                                                 const std::shared_ptr<VLBaseItem>& item) {
    return longPressInViewRemoteItemPressed(view, item);
}

// The first long press enters selection mode and later ones toggle the pressed item. If the edit
// button is not displayed and the mode is not on, the press changes nothing. The result is true on
// every path.
bool VLCategoryViewController::longPressInViewRemoteItemPressed(const std::shared_ptr<pf::View>& view,
                                                                const std::shared_ptr<VLBaseItem>& item) {
    if (!item || !actionBarProxy_) return true;
    const long state = actionBarProxy_->actionBarState();
    const auto& controller = actionBarProxy_->actionBarController();
    if (controller && controller->editButtonIsDisplayedInActionBar() && state != kSelectionSelectingState) {
        enterScreenInSelectionModeWithView(view, item);
    } else if (state == kSelectionSelectingState) {
        // The inverse of the current flag is passed, so pressing a selected item again takes it
        // out.
        markItemsFromArray(pf::Array{pf::Value(item)}, !item->selected());
        if (const auto& hint = actionBarProxy_->hintBarWriter()) {
            // The count is read after the marking above, so the hint already includes this press.
            hint->showSelectedItemsNumberInHintBar(
                static_cast<long>(VLDataManager::sharedInstance()->localPlaylists().size()), true);
        }
        refreshUIControlsState();
    }
    return true;
}

// Swaps the item for the main context's copy, checks that it may be selected, and only then
// changes the performer, the action bar and the selection. A refused item therefore leaves the
// screen out of selection mode, with a hint as the only effect.
void VLCategoryViewController::enterScreenInSelectionModeWithView(const std::shared_ptr<pf::View>& view,
                                                                  std::shared_ptr<VLBaseItem> item) {
    if (!item || !actionBarProxy_) return;
    // The selection list holds the main context's object, whatever context the row came from.
    if (item->objectID() && item->objectID()->isTemporaryID()) {
        // A temporary ID is known only to the context that made it. Saving gives the object a
        // permanent one, without which the lookup in the main context below would not find it.
        if (auto context = item->managedObjectContext()) context->save();
    }
    if (auto app = VLAppDelegateProvider::current()) {
        if (auto main = app->managedObjectContext(); main && item->objectID()) {
            std::shared_ptr<VLBaseItem> again;
            main->performBlockAndWait(
                [&] { again = std::dynamic_pointer_cast<VLBaseItem>(main->existingObjectWithID(item->objectID())); });
            // If the main context does not have the object, the one passed in is kept.
            if (again) item = again;
        }
    }
    const auto& hint = actionBarProxy_->hintBarWriter();
    if (itemSelectionNotPermitted(item.get())) {
        if (hint) {
            if (std::dynamic_pointer_cast<VLFolderItem>(item) || std::dynamic_pointer_cast<VLMediaCategoryItem>(item)) {
                hint->showCannotSelectFolderMessageInHintBar();
            } else {
                hint->showCannotSelectFileMessageInHintBar();
            }
        }
        return;
    }
    if (auto owner = actionBarProxy_->proxyDelegate()) {
        if (auto performer = owner->operationPerformer()) performer->prepareScreenForActionSelectionState(nullptr);
    }
    actionBarProxy_->layoutForState(kSelectionSelectingState);
    auto manager = VLDataManager::sharedInstance();
    // The item's flag and the manager's list must change together: cells can show the flag, while
    // the hint and the commands work from the list. An item that came in already selected is
    // switched off and removed from the list.
    item->setSelected(!item->selected());
    if (item->selected()) markSet();
    if (item->selected()) {
        manager->addLocalPlaylistItem(item);
    } else {
        manager->removeLocalPlaylistItem(item);
    }
    // In list style the frame is converted from the table's coordinates, otherwise from those of
    // the view's superview. The result is kept in the coordinates of the screen's own view.
    if (view) {
        auto from =
            displayProxy_->listStyle() == VLListStyleList ? std::shared_ptr<pf::View>(tableView_) : view->superview();
        if (from) lastContentRect_ = from->convertRectToView(view->frame(), viewIfLoaded().get());
    }
    if (hint) hint->showSelectedItemsNumberInHintBar(static_cast<long>(manager->localPlaylists().size()), true);
    refreshUIControlsState();
}

// Counts the entries that could be selected, but stops early. With 3 items selected the limit is
// 5, so a listing of thousands is left as soon as a fifth valid entry is found. The result is thus
// exact only below the limit, and 0 when the data source is not an array.
long VLCategoryViewController::validSelectedItemsCount() const {
    const pf::Array* list = dataHelper_.dataSource().array();
    if (!list) return 0;
    // The bar compares it with the selection and one past it only: counting
    // further would cost every update of the bar the whole listing.
    const long enough = static_cast<long>(VLDataManager::sharedInstance()->localPlaylistsCount()) + 2;
    long count = 0;
    for (const auto& entry : *list) {
        if (count >= enough) break;
        if (const pf::Dictionary* d = entry.dictionary()) {
            // A dictionary entry counts only if the key is present with the value 0; an entry
            // without the key is left out.
            const pf::Value* running = d->find(kSelectionCurrentOperationKey);
            count += running && running->integerValue() == 0 ? 1 : 0;
        } else if (auto item = entry.objectAs<VLBaseItem>()) {
            count += itemSelectionNotPermitted(item.get()) ? 0 : 1;
        }
    }
    return count;
}

bool VLCategoryViewController::canProceedWithSelectedAction() const {
    const unsigned long type = displayProxy_->contentType();
    return const_cast<VLCategoryViewController*>(this)->isPerformingDataBaseIndexing() &&
           (fileOperationProxy_->isFileOperationValid() || type == kSelectionSlideshowDetail ||
            type == kSelectionPlaylistDetail);
}

// Handles adding to favourites only; other operation types return at once. The performer's
// cancelling call is made on both ways out, after a refusal here or after the favourites are
// created.
void VLCategoryViewController::prepareScreenForFileOperation(long type) {
    if (type != kSelectionAddToFavorites) return;
    auto manager = VLDataManager::sharedInstance();
    // A copy, so the limit check and the creation work on the same items even if the selection
    // changes meanwhile.
    const std::vector<VLBaseItemPtr> selection = manager->localPlaylists();
    std::weak_ptr<VLOperationPerformer> performer = operationPerformer_;
    // All or nothing: with two places left, two items are accepted and three are refused together.
    // Selected items that are favourites already are still counted in the sum.
    if (manager->totalNumberOfFavorites() + static_cast<long long>(selection.size()) > kVLFavoritesMaximumItems) {
        showFavoritesViewItemsMaxNumberReachedAlertView();
        if (operationPerformer_) operationPerformer_->handleStateCancelling(nullptr);
        return;
    }
    long root = 0;
    if (auto app = VLAppDelegateProvider::current()) root = app->rootViewIdentifyer;
    // The completion holds the performer weakly, so a pending creation does not keep it alive, and
    // it does nothing if the performer has gone.
    manager->createFavoritesFromItems(selection, static_cast<unsigned long>(root), [performer] {
        if (auto p = performer.lock()) p->handleStateCancelling(nullptr);
    });
}

// ---- The name alerts

void VLCategoryViewController::alertTextFieldDidChange(const std::shared_ptr<pf::TextField>&) {
    // The cast gives null when the presented controller is not an alert, and that null is passed
    // on.
    updateTextFieldAlertConfirmAction(std::dynamic_pointer_cast<pf::AlertController>(presentedViewController()));
}

void VLCategoryViewController::textFieldDidBeginEditing(const std::shared_ptr<pf::TextField>& textField) {
    // With the whole text selected, the first typed character replaces the suggested name.
    if (textField) textField->selectAll();
}

bool VLCategoryViewController::shouldChangeCharactersInRange(const std::shared_ptr<pf::TextField>&, pf::Range,
                                                             const std::string&) {
    // The name rules decide at Confirm and in the commands, not while typing.
    return true;
}

std::optional<bool> VLCategoryViewController::alertViewShouldEnableFirstOtherButton(
    const std::shared_ptr<pf::AlertView>& alertView) {
    // Alerts without a plain text field keep the button enabled. With one, the button needs some
    // text; the other name rules are not applied here.
    if (!alertView || alertView->alertViewStyle() != pf::AlertViewStyle::PlainTextInput) return true;
    auto field = alertView->textFieldAtIndex(0);
    return field && !field->text().empty();
}

// ---- Rename

bool VLCategoryViewController::renameFolderOrFile(const std::string& newName) {
    // The selection must hold exactly one item. An empty or multiple selection ends in the same
    // alert as an unacceptable name.
    const auto selection = VLDataManager::sharedInstance()->localPlaylists();
    // Both name rules hold here too, not only in the Confirm button.
    if (selection.size() != 1 || !isSafeFileOrFolderName(newName)) {
        showIncorectFileOrFolderNameAlertView();
        return true;
    }
    const std::shared_ptr<VLBaseItem> item = selection.front();
    // Cleared before either branch, so a listing cached under the old name is not used again. The
    // caches are gone even if the rename then fails.
    VLCacheManager::sharedInstance()->clearAllCaches();
    if (isLocalContent_) {
        renameLocalItem(item, newName);
        return true;
    }
    showSpinner();
    // The flag keeps the registration single when renames are started in quick succession.
    // Subscribing before the request is sent means that even a very quick answer reaches the
    // handler.
    if (!observesRenameFinish_) {
        observesRenameFinish_ = true;
        pf::NotificationCenter::defaultCenter()->addObserver(
            strongSelf(), &VLCategoryViewController::renameFileOrFolderFinishedNotification,
            kVLRenameFileOrFolderFinishedNotification);
    }
    VLNetManager::sharedInstance()->renameFileOrFolder(std::make_shared<VLRenamedFileEntry>(item), newName);
    return true;
}

// Works synchronously: builds the new path, checks it, moves the file, then shows the outcome.
// Success and failure both end in one activity record.
void VLCategoryViewController::renameLocalItem(const std::shared_ptr<VLBaseItem>& item, const std::string& newName) {
    const std::string oldPath = item->itemUrl().value_or("");
    const std::string folder = pf::stringByDeletingLastPathComponent(oldPath);
    // The name is expected without its extension, which is taken from the old path: /docs/trip.jpg
    // renamed to beach becomes /docs/beach.jpg. An item without an extension gets the name as it
    // is.
    std::string newPath = pf::stringByAppendingPathComponent(folder, newName);
    const std::string extension = pf::pathExtension(oldPath);
    if (!extension.empty()) newPath += "." + extension;
    // Read before the move, because it is attached to the new path afterwards.
    const auto thumb = item->thumbUrl();
    pf::Dictionary record{{kVLNotificationCreationTimeKey, pf::Date::now()},
                          {kVLNotificationActivityNrOfSourceItemsKey, 1L},
                          {kVLWSOldName, pf::lastPathComponent(oldPath)},
                          {kVLWSNewName, pf::lastPathComponent(newPath)}};
    auto files = pf::FileManager::defaultManager();
    pf::ErrorPtr error;
    bool moved = false;
    bool isFolder = false;
    // Only the app's own files are renamed, and the new name stays in the old folder.
    if (!isPathInsideAppFolders(oldPath) || !isPathInsideAppFolders(newPath) ||
        pf::stringByDeletingLastPathComponent(newPath) != folder) {
        // Comparing the parent folders also catches a name with a separator in it: sub/x would put
        // the item in a subfolder and so move it instead of renaming it.
        VLFileLog(1, 1, "Rename refused: the item is not among the app's files");
        error = pf::Error::create(kVLQuillonErrorDomain, kSelectionRefusedRenameError, {});
    } else if (newPath == oldPath) {
        // An unchanged name is reported with the same error as a move that fails without giving
        // one of its own.
        error = pf::Error::create("NSCocoaErrorDomain", 516, {});
    } else {
        // Must be asked before the move, since the old path no longer exists after it.
        files->fileExistsAtPath(oldPath, &isFolder);
        // The landed move never replaces a file already at the destination.
        moved = files->moveItemAtPath(oldPath, newPath, &error);
        // Makes sure the alert in the failure branch has an error to show.
        if (!moved && !error) error = pf::Error::create("NSCocoaErrorDomain", 516, {});
    }
    long status = kSelectionActivityFailed;
    if (moved) {
        const std::string shown = updatefinalNameExtensionFormSource(oldPath, newPath, isFolder);
        if (const auto& hint = actionBarProxy_->hintBarWriter()) {
            hint->showRenameOperationOutcomeInitialName(pf::lastPathComponent(oldPath), shown, true);
        }
        auto local = VLLocalContentManager::sharedInstance();
        // The folder is read again after the move, so that it holds an entry for the new path.
        // That entry gets the old thumbnail, and the search stops at the first match.
        for (const auto& entry : local->fetchLocalContentInFolder(folder, 1, 1)) {
            if (entry->url() == newPath) {
                entry->setThumbUrl(thumb);
                break;
            }
        }
        // Recorded even if no entry matched above, and before the refresh, so the new listing can
        // find the thumbnail by its path.
        local->mapThumbnailUrl(thumb, newPath);
        refreshView();
        status = kSelectionActivityComplete;
    } else {
        showAlertForError(error);
    }
    // The closing fields are added to the record begun above, so a failure also carries both times
    // and a completed count of 0.
    record.set(kVLNotificationCompletionTimeKey, pf::Date::now());
    record.set(kVLNotificationActivityNrOfCompleteItemsKey, moved ? 1L : 0L);
    vlfileops::activities()->addActivityNotification(kSelectionRenameActivity, status, record);
}

void VLCategoryViewController::renameFileOrFolderFinishedNotification(const pf::Notification& notification) {
    // Drops a notification that arrives when no rename from this screen is waiting.
    if (!observesRenameFinish_) return;
    // Clearing the flag along with the observer lets the next rename subscribe again.
    observesRenameFinish_ = false;
    pf::NotificationCenter::defaultCenter()->removeObserver(this, kVLRenameFileOrFolderFinishedNotification);
    // The marks are removed before the error is looked at, so a failed rename also ends with
    // nothing selected.
    markDataAsSelected(false);
    const pf::Dictionary& info = notification.userInfo();
    if (auto error = info[kVLFetchContentErrorKey].objectAs<pf::Error>()) {
        hideSpinner();
        showAlertForError(error);
        return;
    }
    clearPersistentDataShowingActivity(true);
    // A visible screen fetches again after the delay. A hidden one only notes that its data is
    // stale, which saves a request nobody is looking at.
    if (isVisible_) {
        std::weak_ptr<VLCategoryViewController> weak = strongSelf();
        pf::RunLoop::main().after(kSelectionRefetchDelaySeconds, this, [weak] {
            if (auto screen = weak.lock()) screen->fetchFirstPage();
        });
    } else {
        datasourceShouldRefresh_ = true;
    }
    const std::string oldName = selectionString(info, kVLWSOldName);
    const std::string newName = selectionString(info, kVLWSNewName);
    if (const auto& hint = actionBarProxy_->hintBarWriter()) {
        // The type from the notification takes the place of the folder flag that renameLocalItem
        // reads from the disk.
        hint->showRenameOperationOutcomeInitialName(
            oldName, updatefinalNameExtensionFormSource(oldName, newName, info[kVLWSType].boolValue()), true);
    }
    // Queued, so the activity display is updated after this handler has returned.
    pf::DispatchQueue::main().async([] { vlfileops::activities()->updateNotificationsUI(); });
}

// ---- New folder

bool VLCategoryViewController::createFolderWithName(const std::string& name, const std::string& path) {
    // Checked before anything else, so a bad name leaves the caches, the spinner and the observer
    // untouched.
    if (!isSafeFileOrFolderName(name)) {
        showIncorectFileOrFolderNameAlertView();
        return true;
    }
    VLCacheManager::sharedInstance()->clearAllCaches();
    showSpinner();
    // Same pattern as in the rename: one registration at a time, made before the request goes out.
    if (!observesCreateFolderFinish_) {
        observesCreateFolderFinish_ = true;
        pf::NotificationCenter::defaultCenter()->addObserver(
            strongSelf(), &VLCategoryViewController::createNewFolderFinishedNotification,
            kVLCreateNewFolderFinishedNotification);
    }
    // The separator is added here: /photos and trip give /photos/trip.
    VLNetManager::sharedInstance()->createFolder(pf::format("%@/%@", path, name));
    return true;
}

void VLCategoryViewController::createNewFolderFinishedNotification(const pf::Notification& notification) {
    if (!observesCreateFolderFinish_) return;
    observesCreateFolderFinish_ = false;
    pf::NotificationCenter::defaultCenter()->removeObserver(this, kVLCreateNewFolderFinishedNotification);
    // A request that failed as a whole made no folder: its error, not a "created" hint.
    if (auto error = notification.userInfo()[kVLFetchContentErrorKey].objectAs<pf::Error>()) {
        hideSpinner();
        showAlertForError(error);
        return;
    }
    // One past the maximum, so a comparison with that limit finds it exceeded.
    storeOverallPersistentFetchCount(kVLOverallPersistentFetchCountMax + 1);
    if (shouldForwardRefreshesToDelegateForContent(displayProxy_->filteringContentType())) {
        if (auto forward = forwardingDelegate()) forward->handleDataRefreshWhenPossible();
    }
    // Copied because the block below runs later, when the notification may no longer exist.
    const pf::Dictionary info = notification.userInfo();
    std::weak_ptr<VLCategoryViewController> weak = strongSelf();
    pf::DispatchQueue::main().async([weak, info] {
        auto screen = weak.lock();
        if (!screen) return;
        if (screen->isVisible_) {
            screen->clearPersistentDataShowingActivity(true);
            pf::RunLoop::main().after(kSelectionRefetchDelaySeconds, screen.get(), [weak] {
                if (auto again = weak.lock()) again->refreshView();
            });
        } else {
            // A hidden screen lets go of its data now and sets both flags, so the listing is
            // renewed later instead of being fetched in the background.
            screen->prepareScreenForDataChange();
            screen->datasourceShouldRefresh_ = true;
            screen->dataPurgeRequired_ = true;
        }
        // The request as a whole succeeded but the folder was not made, so the user is asked for a
        // name again. Otherwise the hint shows the name the notification carries.
        if (info[kVLActivityNotificationCreateFolderFailedKey].hasValue()) {
            // The spinner goes with the alert asked again, so nothing waits behind it.
            screen->hideSpinner();
            if (screen->operationPerformer_) screen->operationPerformer_->createFolder(nullptr);
        } else if (const auto& hint = screen->actionBarProxy_->hintBarWriter()) {
            hint->showCreatedFolderOperationOutcome(selectionString(info, kVLWSName), true);
        }
    });
}

// ---- Playlist and slideshow outcomes

VLPlaylistOperationCompletionBlock VLCategoryViewController::playlistOperationCompletionBlock() {
    // Weak: the screen's performer keeps the block.
    std::weak_ptr<VLCategoryViewController> weak = strongSelf();
    // An error and a plain lack of success are treated alike, so the failure handler must cope
    // with a null error.
    return [weak](long type, bool success, const pf::ErrorPtr& error) {
        auto screen = weak.lock();
        if (!screen) return;
        if (error || !success) {
            screen->handlePlaylistOperationFailureForError(error, type);
            return;
        }
        // The selection is flushed and the screen returned to its default before the hint is
        // written, so that the hint comes last.
        screen->handlePlaylistOperationCompletion(type);
        const unsigned long content = screen->displayProxy_->contentType();
        // Content that is neither music nor photo gives an empty kind.
        const std::string kind = isMusicContent(content) ? "playlist" : isPhotoContent(content) ? "slideshow" : "";
        const auto& hint = screen->actionBarProxy_->hintBarWriter();
        if (!hint) return;
        const std::string name = screen->operationPerformer_ ? screen->operationPerformer_->nameForPlaylist() : "";
        if (type == VLPlaylistOperationCreate) {
            hint->showHintBarSuccessfullyCreatedPlaylist(name, true, kind);
        } else if (type == VLPlaylistOperationRename) {
            hint->showHintBarSuccessfullyUpdatedPlaylist(name, true, kind);
        } else if (type == VLPlaylistOperationEdit) {
            // An edit does not ask for a name, so the title comes from the item this screen was
            // opened for and may be absent.
            hint->showHintBarSuccessfullyUpdatedPlaylist(
                screen->referenceItem_ ? screen->referenceItem_->title() : std::nullopt, true, kind);
        }
    };
}

// The delegate above is told first, then this screen clears its own spinner and selection.
bool VLCategoryViewController::handlePlaylistOperationCompletion(long type) {
    if (auto above = playlistHandlerDelegate()) above->handlePlaylistOperationCompletion(type);
    hideSpinner();
    flushSelectionsAndReturnToDefault();
    return true;
}

// The delegate is told even if this screen is hidden; the spinner, selection and alert are touched
// only when it is visible.
bool VLCategoryViewController::handlePlaylistOperationFailureForError(const pf::ErrorPtr& error, long type) {
    if (auto above = playlistHandlerDelegate()) above->handlePlaylistOperationFailureForError(error, type);
    if (!isVisible_) return true;
    // A failed creation keeps the selection, so the user can try again with the same items.
    if (type != VLPlaylistOperationCreate) flushSelectionsAndReturnToDefault();
    hideSpinner();
    if (error) {
        // The hint bar is taken away before the alert appears. Without an error object there is no
        // alert, and the hint bar stays as it is.
        actionBarProxy_->hideHintBarAnimated(true);
        showAlertForError(error, operationPerformer_);
    }
    return true;
}
