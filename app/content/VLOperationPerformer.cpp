/*
 * Carries out the commands a screen gives for its selected items, from move, copy and delete to
 * download, upload, sorting and edit mode. The selection is shared state in VLDataManager, read
 * through localPlaylists(); commands turn it into a batch or list for operationServices() and
 * mostly clear it afterwards, so the order of reading and flushing matters. For file operations,
 * handleSelectedFileOperation stores the chosen type in the screen's file operation proxy, and
 * handleStateConfirmation or handleStateCancelling later acts on it. The screen is held weakly and
 * may be gone, so it and its proxies are tested before use.
 */
#include "app/content/VLOperationPerformer.h"

#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLFileOperationProxy.h"
#include "app/content/VLOperationServices.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLOperationConstants.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/foundation/VLUtils.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/VLAlertConstants.h"
#include "app/webservice/VLFileOperationConstants.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/Strings.h"
#include "platform/media/AssetCollection.h"
#include "platform/ui/ViewController.h"

namespace {

/// An item waiting for a device file operation (its cell shows the waiting overlay).
constexpr long kWaitingForFileOperation = 13;
// Under this filter a deletion goes to deleteFavoriteItems and touches no files.
constexpr unsigned long kFavoritesFilter = 9;
// Two separate arguments of addActivityNotification that happen to have equal values; changing one
// must not change the other.
constexpr long kActivityDelete = 6, kActivityComplete = 6;
constexpr char kVLNotificationActivityNrOfCompleteItemsKey[] = "nrOfCompleteItems";
// Keys of an item dictionary.
constexpr char kEntryCurrentExecutingFileOperation[] = "currentExecutingFileOperation";
constexpr char kEntrySelected[] = "selected";

void performerPost(const char* name, const pf::ObjectPtr& object = nullptr) {
    pf::NotificationCenter::defaultCenter()->postNotificationName(name, object);
}

// Gives no value both for a missing folder and for a folder without a URL, so a batch never
// receives an empty string as its folder.
std::optional<std::string> encodedFolderURL(const VLFolderItemPtr& folder) {
    if (!folder) return std::nullopt;
    auto url = folder->folderAbsUrl();
    if (!url) return std::nullopt;
    return encodedURLString(*url);
}

}  // namespace

std::shared_ptr<VLOperationPerformer> VLOperationPerformer::create() {
    // Shared ownership is required: asAlertDelegate and asAlertPerformer call shared_from_this,
    // which throws for an object that no shared_ptr owns.
    return std::make_shared<VLOperationPerformer>();
}

// The handler exists for the performer's whole life, which lets the playlist commands use it
// without a test.
VLOperationPerformer::VLOperationPerformer() : handler_(VLPlaylistOperationHandler::create()) {}

VLOperationPerformer::~VLOperationPerformer() {
    // No queued alert may call back a freed performer.
    VLAlertManager::sharedManager()->discardAlertsWithDelegate(static_cast<const pf::AlertViewDelegate*>(this));
    // Someone else may still hold the handler, so its links to the screen and the completion block
    // are cut before the performer goes.
    if (handler_) {
        handler_->setPlaylistOperationHandlerDelegate(nullptr);
        handler_->setCompletionBlock(nullptr);
    }
}

// Yields the same base-class address that the destructor passes to discardAlertsWithDelegate, so
// queued alerts can be matched by pointer. It can't be called from the constructor or destructor,
// where shared_from_this has no owner to share.
std::shared_ptr<pf::AlertViewDelegate> VLOperationPerformer::asAlertDelegate() {
    return std::static_pointer_cast<pf::AlertViewDelegate>(shared_from_this());
}

std::shared_ptr<VLTextFieldAlertPerformer> VLOperationPerformer::asAlertPerformer() {
    return std::static_pointer_cast<VLTextFieldAlertPerformer>(shared_from_this());
}

// Null when the screen is gone or is not a view controller.
std::shared_ptr<pf::ViewController> VLOperationPerformer::operatorPerformerDelegate() const {
    return std::dynamic_pointer_cast<pf::ViewController>(delegate_.lock());
}

// Returns 0 without a screen or display proxy. No numbered case in the commands matches 0, so most
// type-dependent commands then do nothing, but deleteDeviceSelection still takes its default
// branch.
unsigned long VLOperationPerformer::filteringContentType() const {
    auto d = delegate();
    auto display = d ? d->displayProxy() : nullptr;
    return display ? display->filteringContentType() : 0;
}

std::shared_ptr<VLHintBarDisplayHandlerInterface> VLOperationPerformer::hintBar() const {
    auto d = delegate();
    auto bar = d ? d->actionBarProxy() : nullptr;
    return bar ? bar->hintBarDisplayHandler() : nullptr;
}

// ---- Shared steps

void VLOperationPerformer::clearDataSelections() {
    // Selection marks exist both on the cells and in the data, and both must be cleared or the two
    // would disagree.
    if (auto d = delegate()) {
        d->markAllCellsSelected(false);
        d->markDataAsSelected(false);
    }
}

void VLOperationPerformer::flushSelections() {
    // Empties the shared list as well as the screen's marks. The list is emptied even when the
    // screen is gone, so no later command finds a stale selection.
    VLDataManager::sharedInstance()->flushPlaylistLocal();
    clearDataSelections();
}

void VLOperationPerformer::globallyHideHintBar() {
    performerPost(kVLHintBarClosedByUserNotifications);
}

void VLOperationPerformer::globallyReturnActionBarToDefault() {
    performerPost(kVLRestoreDefaultActionBarNotification);
}

void VLOperationPerformer::globallyReturnActionBarToDefaultHidingHintBar(bool hide) {
    if (hide) globallyHideHintBar();
    globallyReturnActionBarToDefault();
}

void VLOperationPerformer::flushSelectionsAndReturnToDefaultHidingHintBar(bool hide) {
    flushSelections();
    globallyReturnActionBarToDefaultHidingHintBar(hide);
}

void VLOperationPerformer::changeToEditMode(bool editing) {
    // The reload comes last so that the cells are drawn with the edit state and layout set just
    // before.
    if (auto d = delegate()) {
        d->setEditing(editing, true);
        d->updateLayoutSpecificLook();
        d->reloadData();
    }
}

long VLOperationPerformer::activeControllerContentType() const {
    return operationServices()->activeControllerType();
}

// ---- Selection states

bool VLOperationPerformer::prepareScreenForActionSelectionState(const pf::ObjectPtr&) {
    // Drops the old selection and operation type first, so that an earlier choice can't be
    // confirmed by accident. The result is true only if the device supports file operations and
    // the screen has items.
    flushSelections();
    auto d = delegate();
    if (auto proxy = d ? d->fileOperationProxy() : nullptr) proxy->setDefaultFileOperation();
    return operationServices()->isFileControlOperationSupported() && d && d->itemsAvailable();
}

void VLOperationPerformer::prepareScreenForSelectAllState(const pf::ObjectPtr&) {
    // The list is emptied before the marking; the other way round, anything the marking added to
    // it would be lost.
    VLDataManager::sharedInstance()->removeAllLocalPlaylists();
    if (auto d = delegate()) d->markDataAsSelected(true);
}

void VLOperationPerformer::prepareScreenForDeselectAllState(const pf::ObjectPtr&) {
    VLDataManager::sharedInstance()->flushPlaylistLocal();
    if (auto d = delegate()) d->markDataAsSelected(false);
}

void VLOperationPerformer::handleSelectedFileOperation(long type) {
    // Records the type for handleStateConfirmation to read later, then lets the screen adapt.
    // Nothing is started here.
    auto d = delegate();
    if (auto proxy = d ? d->fileOperationProxy() : nullptr) proxy->setFileOperationType(type);
    if (d) d->prepareScreenForFileOperation(type);
}

void VLOperationPerformer::handleStateConfirmation(const pf::ObjectPtr&) {
    // Edit mode takes precedence: while the screen is editing, confirming means committing the
    // edits, and a stored file operation is left alone.
    auto d = delegate();
    if (d && d->isEditing()) return commitEditChanges();
    auto proxy = d ? d->fileOperationProxy() : nullptr;
    // The type is read before the reset on the next line, which would otherwise wipe it. Without a
    // proxy it is None and the switch does nothing.
    const long type = proxy ? proxy->fileOperationType() : VLFileOperationProxyNone;
    if (proxy) proxy->setDefaultFileOperation();
    switch (type) {
        case VLFileOperationProxyMove:
        case VLFileOperationProxyCopy:
            if (type == VLFileOperationProxyMove) {
                moveSelectedItems();
            } else {
                copySelectedItems();
            }
            if (d) d->confirmFileOperation();
            performerPost(kVLFileOperationConfirmedNotification);
            break;
        case VLFileOperationProxyDelete:
            deleteSelectedItems();
            break;
        default:
            break;
    }
}

void VLOperationPerformer::handleStateCancelling(const pf::ObjectPtr&) {
    auto d = delegate();
    auto proxy = d ? d->fileOperationProxy() : nullptr;
    // Both flags are worked out before the proxy is reset below, because afterwards it would no
    // longer report a move or copy.
    const bool moveOrCopy = proxy && proxy->isMoveOrCopyFileOperation();
    const bool refreshAfter = moveOrCopy && !(d && d->isLocalContent());
    // A destination folder alone is enough to count as a pending operation, even if the type is no
    // longer move or copy.
    if (proxy && (proxy->destinationFolder() || moveOrCopy)) {
        VLDataManager::sharedInstance()->removeAllFromMoveOrCopyList();
        proxy->setSourceAndDestinationToNil();
        proxy->setDefaultFileOperation();
        proxy->setFileOperationState(VLFileOperationStateIdle);
        performerPost(kVLFileOperationCancelledNotification, std::dynamic_pointer_cast<pf::Object>(d));
    } else if (d && d->isEditing()) {
        // Returns at once because dropEditingMode already flushes the selection itself.
        return dropEditingMode();
    }
    if (!d) return;
    // A cancelled move or copy on device content refreshes the view. Everything else, such as a
    // cancelled delete or local content, just flushes the selection and restores the default bar.
    if (refreshAfter) {
        d->refreshView();
    } else {
        d->flushSelectionsAndReturnToDefault();
    }
}

// ---- Move, copy, delete

void VLOperationPerformer::moveSelectedItems(const pf::ObjectPtr&) {
    startMoveOrCopy(true);
}

void VLOperationPerformer::copySelectedItems(const pf::ObjectPtr&) {
    startMoveOrCopy(false);
}

void VLOperationPerformer::startMoveOrCopy(bool move) {
    // Gathers the selection in the data manager's move-or-copy list, marks the entries as waiting
    // and hands them over as one batch. The list is only a staging place and is emptied again at
    // the end.
    auto data = VLDataManager::sharedInstance();
    for (const auto& item : data->localPlaylists()) data->addToMoveOrCopyListItem(pf::Value(item));
    globallyReturnActionBarToDefaultHidingHintBar(true);

    auto batch = VLBatchOperation::create();
    // A reference, so the loop changes the data manager's own entries. Entries that are not
    // dictionaries stay unmarked but still go into the batch.
    pf::Array& entries = data->itemsInProgressOfMoveOrCopy();
    for (pf::Value& entry : entries) {
        if (pf::Dictionary* d = entry.mutableDictionary()) {
            d->set(kEntryCurrentExecutingFileOperation, kWaitingForFileOperation);
            d->set(kEntrySelected, false);
        }
    }
    // Comes after the loop so that the batch receives the entries already marked as waiting and
    // unselected.
    batch->setItems(entries);
    batch->setOperationType(move ? VLBatchOperationMove : VLBatchOperationCopy);

    auto d = delegate();
    auto proxy = d ? d->fileOperationProxy() : nullptr;
    if (proxy) {
        // A move goes to the destination folder chosen in the proxy, whereas a copy goes to the
        // folder currently shown.
        batch->setDestinationFolderURL(encodedFolderURL(move ? proxy->destinationFolder() : proxy->currentFolder()));
        batch->setSourceFolderURL(encodedFolderURL(proxy->sourceFolder()));
    }
    batch->setTotalOperations(static_cast<long long>(batch->items().size()));
    if (auto bar = hintBar()) {
        if (move) {
            bar->showPreparationForFileMoveAnimated(true);
        } else {
            bar->showPreparationForFileCopyAnimated(true);
        }
    }
    // Cleared only now because the batch needed both folder URLs above.
    if (proxy) {
        proxy->setSourceAndDestinationToNil();
        proxy->setFileOperationState(VLFileOperationStateRequested);
        // After handleStateConfirmation the type has already been reset; this covers a copy
        // started directly through copySelectedItems.
        if (!move) proxy->setDefaultFileOperation();
    }
    operationServices()->startFileOpeartionOfType(batch);
    data->removeAllFromMoveOrCopyList();
    flushSelections();
}

void VLOperationPerformer::deleteSelectedItems(const pf::ObjectPtr&) {
    auto services = operationServices();
    auto data = VLDataManager::sharedInstance();
    if (services->isFileControlOperationSupported()) {
        if (auto bar = hintBar()) bar->showPreparationForFileDeleteAnimated(true);
    }
    const unsigned long filtering = filteringContentType();
    // A copy of the list, whose shared pointers keep the items alive even after the shared
    // selection is flushed.
    const std::vector<VLBaseItemPtr> selection = data->localPlaylists();
    // Tested before local content, so a favourites screen unpins its items wherever they are
    // stored. This path returns without flushing the selection here.
    if (filtering == kFavoritesFilter) {
        // The data manager unpins on the threaded context's queue from copies it takes here.
        std::vector<pf::ObjectPtr> objects(selection.begin(), selection.end());
        data->deleteFavoriteItems(objects);
        return;
    }
    auto d = delegate();
    if (d && d->isLocalContent()) return deleteLocalSelection(selection);
    deleteDeviceSelection(selection, filtering);
}

void VLOperationPerformer::deleteLocalSelection(const std::vector<VLBaseItemPtr>& selection) {
    auto services = operationServices();
    auto local = VLLocalContentManager::sharedInstance();
    auto files = pf::FileManager::defaultManager();
    std::vector<VLBaseItemPtr> deleted;
    for (const auto& item : selection) {
        // Entries skipped here are not added to `deleted` and therefore appear as failed in the
        // totals below.
        if (!item || !item->selected()) continue;
        const std::optional<std::string> itemUrl = item->itemUrl();
        if (itemUrl && VLLocalContentManager::isURLATemporaryFile(*itemUrl)) {
            // A download not finished yet: its record and its partial file go.
            const std::optional<std::string> temp = services->downloadTempURL(item);
            // A running download is cancelled before its record and partial file are removed, so
            // that it doesn't go on writing to them. The last argument of cancelItem is true only
            // for the final entry of the selection.
            if (item->downloading()) {
                services->cancelItem(item, false, item == selection.back());
                services->removeFromDatabaseItem(item);
                if (temp) files->removeItemAtPath(*temp);
            } else {
                // With no download running there is nothing to cancel. Besides the partial file
                // and the record, a file at the item's final path is removed too, if there is one.
                if (temp) files->removeItemAtPath(*temp);
                services->removeFromDatabaseItem(item);
                if (auto path = local->pathOfItem(*item, item->contentType()); path && files->fileExistsAtPath(*path))
                    local->deleteLocalItemWithPath(path);
            }
        } else {
            local->deleteLocalitem(*item);
        }
        deleted.push_back(item);
    }
    // Uploads of these items are cancelled as well, since their source files are being deleted.
    services->cancelUploadForItems(deleted);
    // Out of five selected entries with one null or unselected, total is 5, finalized 4 and failed
    // 1.
    const long total = static_cast<long>(selection.size());
    const long finalized = static_cast<long>(deleted.size());
    const long failed = total - finalized;
    if (auto bar = hintBar()) bar->showDeleteOperationOutcomeTotalFileNumber(total, finalized, failed, true);
    services->addActivityNotification(kActivityDelete, kActivityComplete,
                                      pf::Dictionary{{kVLOperationIsInProgress, 0},
                                                     {kVLOperationFailedOperations, failed},
                                                     {kVLNotificationActivityNrOfCompleteItemsKey, finalized},
                                                     {kVLNotificationActivityNrOfSourceItemsKey, total},
                                                     {kVLOperationType, VLBatchOperationDelete}});
    services->updateNotificationsUI();
    auto d = delegate();
    auto proxy = d ? d->fileOperationProxy() : nullptr;
    auto display = d ? d->displayProxy() : nullptr;
    // No value when there is no proxy, no current folder or no URL for it.
    std::optional<std::string> folder =
        proxy && proxy->currentFolder() ? proxy->currentFolder()->folderAbsUrl() : std::nullopt;
    // The content is fetched before refreshView, so the screen redraws from the updated list.
    // Without a display proxy, order mode and criterion both fall back to 1.
    local->fetchLocalContentInFolder(folder, display ? display->contentOrderMode() : 1,
                                     display ? display->contentOrderCriteria() : 1);
    if (d) d->refreshView();
}

void VLOperationPerformer::deleteDeviceSelection(const std::vector<VLBaseItemPtr>& selection, unsigned long filtering) {
    // Turns the selection into one batch and chooses the device call by the filter type. Whatever
    // the branch, the code after the switch clears the lists and the proxy, so a branch must leave
    // through break, not return.
    auto services = operationServices();
    auto batch = VLBatchOperation::create();
    batch->items().reserve(selection.size());
    for (const auto& item : selection) {
        if (item) batch->items().push_back(item->convertToDictionary());
    }
    const bool supported = services->isFileControlOperationSupported();
    if (filtering != 0 && supported) {
        // The dictionaries for the batch were taken before this mark is set on the items.
        for (const auto& item : selection) {
            if (item) item->setCurrentExecutingFileOperation(kWaitingForFileOperation);
        }
    }
    batch->setTotalOperations(static_cast<long long>(batch->items().size()));
    auto d = delegate();
    auto proxy = d ? d->fileOperationProxy() : nullptr;
    if (proxy) proxy->setSourceAndDestinationToNil();

    switch (filtering) {
        case 14:
        case 30:
            // Without file control the batch is unused, and proceedWithPlaylistDeletion handles a
            // single playlist through the playlist handler.
            if (!supported) {
                proceedWithPlaylistDeletion();
                break;
            }
            batch->setOperationType(filtering == 14 ? VLBatchOperationDeleteMusicPlaylists
                                                    : VLBatchOperationDeletePhotoPlaylists);
            // Devices whose file operations reach revision 3 delete playlists as files.
            if (services->isRevisionOfAPI("fileOperation.psp", "3")) {
                services->startFileOpeartionOfType(batch);
            } else if (filtering == 14) {
                services->deleteCustomPlaylistBatch(batch);
            } else {
                services->deletePhotoPlaylistsBatch(batch);
            }
            break;
        // These types take the playlist handler whether or not file control is supported, and the
        // batch is not sent.
        case 15:
        case 42:
            proceedWithPlaylistDeletion();
            break;
        case 18:
        case 31:
        case 35:
        case 37:
            if (supported) {
                batch->setOperationType(filtering == 18   ? VLBatchOperationDeleteMusicAlbums
                                        : filtering == 31 ? VLBatchOperationDeletePhotoAlbums
                                        : filtering == 35 ? VLBatchOperationDeleteVideoAlbums
                                                          : VLBatchOperationDeleteDocumentAlbums);
                services->deleteAlbums(batch);
            }
            break;
        // Every remaining filter, including 0 for a missing display proxy, is treated as a plain
        // file deletion. Without file control nothing is sent.
        default:
            if (supported) {
                batch->setOperationType(VLBatchOperationDelete);
                services->startFileOpeartionOfType(batch);
            }
            break;
    }
    VLDataManager::sharedInstance()->removeAllFromMoveOrCopyList();
    if (proxy) {
        proxy->setFileOperationState(VLFileOperationStateRequested);
        proxy->setDefaultFileOperation();
    }
    // Has to follow the switch, because proceedWithPlaylistDeletion may fall back on the selection
    // that is flushed here. Passing false keeps the hint bar open, where deleteSelectedItems may
    // have just announced the deletion.
    flushSelectionsAndReturnToDefaultHidingHintBar(false);
}

// ---- Rename and create folder

void VLOperationPerformer::renameSelectedItem(const pf::ObjectPtr&) {
    auto d = delegate();
    auto display = d ? d->displayProxy() : nullptr;
    const unsigned long type = display ? display->contentType() : 0;
    // The display's content type decides here, while onRenamePlaylist looks at the filtering type,
    // so the two must agree on 15 or 42 for a prompt to open.
    if (type == 14 || type == 15 || type == 30 || type == 42) {
        handleSelectedFileOperation(VLFileOperationProxyNone);
        onRenamePlaylist(d && d->answersReferenceItem() ? d->referenceItem() : nullptr);
        return;
    }
    // Files and folders are renamed one at a time: the prompt gets the first entry, and
    // alertViewShouldEnableFirstOtherButton keeps its button off unless exactly one is selected.
    const auto selection = VLDataManager::sharedInstance()->localPlaylists();
    if (selection.empty() || !selection.front()) return;
    fileOrFolderRenameAlertForItem(selection.front(), operatorPerformerDelegate());
}

void VLOperationPerformer::createFolder(const pf::ObjectPtr&) {
    createFolderAlertWithPresenter(operatorPerformerDelegate());
}

// ---- Download, share, upload, save, play

void VLOperationPerformer::downloadSelectedItems(const pf::ObjectPtr&) {
    // Works in three stages: items are marked and copied on the main thread, looked up and
    // recorded on the threaded context's queue, and the downloads are resumed back on the main
    // thread.
    auto data = VLDataManager::sharedInstance();
    // What the private context needs is copied here, on the main thread.
    struct Wanted {
        VLBaseItemPtr item;  // touched on the main thread only
        std::optional<std::string> title, url;
    };
    std::vector<Wanted> wanted;
    for (const auto& item : data->localPlaylists()) {
        if (!item || !item->selected()) continue;
        // Unselected before the state test, so items already downloading or downloaded lose their
        // selection too.
        item->setSelected(false);
        if (item->downloading() || item->isPartiallyDownloaded() || item->isCompletelyDownloaded()) continue;
        // Set right away, so that a second request finds the item downloading and skips it.
        item->setDownloading(true);
        wanted.push_back({item, item->title(), item->url()});
    }
    data->flushPlaylistLocal();
    if (auto d = delegate()) d->reloadDisplayData();
    if (wanted.empty()) return;

    auto appDelegate = VLAppDelegateProvider::current();
    auto context = appDelegate ? appDelegate->threadedContext() : nullptr;
    if (!context) {
        // Takes the flag back; otherwise these items would look busy and be skipped by each later
        // attempt.
        for (auto& w : wanted) w.item->setDownloading(false);
        return;
    }
    auto services = operationServices();
    // Everything is captured by value and the performer itself is not, so it may be freed while
    // the block is waiting or running.
    context->performBlock([wanted, context, services, appDelegate] {
        bool added = false;
        const std::uint64_t freeSpace = VLUtils::getFreeDiskSpace();
        for (const Wanted& w : wanted) {
            // The object is looked up again by title and URL, because the item in `w` belongs to
            // the main thread and must not be read here.
            auto stored = VLBaseItem::findItemByTitle(w.title, w.url);
            if (!stored || dynamic_cast<VLFolderItem*>(stored.get())) continue;
            // A file already at the item's local path means there is nothing to download.
            if (VLLocalContentManager::sharedInstance()->pathOfItem(*stored, stored->contentType())) continue;
            // Strictly greater, so an item exactly as large as the free space is still accepted.
            if (stored->size() > freeSpace) {
                // Copies only the shared pointer, which is allowed on this queue. The item itself
                // is changed and the alert shown on the main thread.
                VLBaseItemPtr item = w.item;
                pf::DispatchQueue::main().async([item] {
                    item->setDownloading(false);
                    showDiskIsFullAlertView();
                });
                continue;
            }
            services->addToDatabaseItem(stored, false);
            added = true;
        }
        // One save after the loop, whichever item came last.
        if (added && context->hasChanges()) context->save(nullptr);
        pf::DispatchQueue::main().async([added, services, appDelegate] {
            // Runs after the threaded context has been saved. restoreDownload is called even if
            // nothing was added.
            if (added) appDelegate->saveContext();
            services->restoreDownload();
        });
    });
}

void VLOperationPerformer::downloadItemForSharing(const pf::ObjectPtr&) {
    auto data = VLDataManager::sharedInstance();
    const auto selection = data->localPlaylists();
    // Sharing works on exactly one item; any other number is ignored.
    if (selection.size() != 1 || !selection.front()) return;
    const VLBaseItemPtr item = selection.front();
    auto services = operationServices();
    auto d = delegate();
    // A finished file can be opened at once, so nothing has to be remembered for later.
    if (item->isCompletelyDownloaded()) {
        if (item->selected()) {
            item->setSelected(false);
            data->flushPlaylistLocal();
            if (d) d->reloadDisplayData();
        }
        services->presentDocumentViewForItem(item);
        return;
    }
    // This call flushes the selection, which is why the item was taken into a local pointer
    // beforehand. It skips an item that is already downloading, yet the lines below still register
    // it for sharing.
    downloadSelectedItems();
    auto display = d ? d->displayProxy() : nullptr;
    services->setCurrentURLForSharing(item->url().value_or(""), display ? display->contentType() : 0);
    services->setCurrentItemForSharing(item);
}

void VLOperationPerformer::uploadSelectedItems(const pf::ObjectPtr&) {
    // Sorts the selection into whole photo-library albums, handed over immediately, and single
    // items, collected and sent together in the background.
    auto data = VLDataManager::sharedInstance();
    auto services = operationServices();
    auto d = delegate();
    auto proxy = d ? d->fileOperationProxy() : nullptr;
    const std::optional<std::string> folderName =
        proxy && proxy->currentFolder() ? proxy->currentFolder()->folderName() : std::nullopt;
    std::vector<VLBaseItemPtr> uploads;
    for (const auto& item : data->localPlaylists()) {
        if (!item) continue;
        if (item->isLibraryAsset() && dynamic_cast<VLFolderItem*>(item.get())) {
            // A photo-library album chosen whole; a library folder without its album has nothing to send.
            if (std::dynamic_pointer_cast<pf::AssetCollection>(item->asset()))
                services->uploadAllPHItemsFromGroup(item->asset());
            continue;
        }
        if (!item->selected()) continue;
        // The target is the folder shown, else the item's own containing folder, else the
        // localized upload name. With "Trips" open, an item from "Camera" goes to "Trips"; with no
        // folder open it goes to "Camera".
        std::string target;
        if (!isNilOrEmpty(folderName)) {
            target = *folderName;
        } else if (!isNilOrEmpty(item->containingFolderName())) {
            target = *item->containingFolderName();
        } else {
            target = VLLocalizedString(kVLUpload);
        }
        item->setContainingFolderName(target);
        // A partially downloaded item is unselected and taken off the list like the others, but is
        // not sent.
        if (!item->isPartiallyDownloaded()) uploads.push_back(item);
        item->setSelected(false);
        data->removeLocalPlaylistItem(item);
    }
    if (!uploads.empty()) {
        services->setIsUploading(true);
        // The items are turned into dictionaries on the calling thread, so the background block
        // works on these and never touches the item objects.
        pf::Array dictionaries;
        dictionaries.reserve(uploads.size());
        for (const auto& item : uploads) dictionaries.push_back(item->convertToDictionary());
        pf::DispatchQueue::global(pf::DispatchQueue::Priority::Low)
            .async([services, dictionaries = std::move(dictionaries)] { services->uploadItems(dictionaries); });
        if (d) d->showUploadProgress();
    }
    // Also drops what the loop left in the list, such as library albums and unselected items.
    data->flushPlaylistLocal();
}

void VLOperationPerformer::saveToCameraRollSelectedItems(const pf::ObjectPtr&) {
    const auto selection = VLDataManager::sharedInstance()->localPlaylists();
    if (selection.empty()) return;
    pf::Array list;
    for (const auto& item : selection) list.push_back(pf::Value(std::static_pointer_cast<pf::Object>(item)));
    operationServices()->savePictures(getAllPictures(list));
    flushSelections();
}

void VLOperationPerformer::playSelectedItems(const pf::ObjectPtr&) {
    auto d = delegate();
    // Playback starts before the marks are cleared, so the screen can still see what was selected.
    // Only the marks go; the shared list is not flushed here.
    if (d) d->onPlay(nullptr);
    clearDataSelections();
    if (auto bar = d ? d->actionBarProxy() : nullptr) bar->hideHintBarAnimated(false);
}

// ---- Display settings

void VLOperationPerformer::updateForContentOrderMode(long mode, const pf::ObjectPtr&) {
    auto d = delegate();
    if (auto display = d ? d->displayProxy() : nullptr) display->setContentOrderMode(mode, true);
}

void VLOperationPerformer::updateForContentOrderCriteria(long criterion, const pf::ObjectPtr&) {
    auto d = delegate();
    auto display = d ? d->displayProxy() : nullptr;
    if (!display) return;
    // Choosing the criterion already in use reverses the order, while a different one loads that
    // criterion's defaults. With criterion 2 active, choosing 2 flips the direction and choosing 3
    // starts with the defaults of 3.
    if (criterion == display->contentOrderCriteria()) {
        display->setContentOrderMode(reverseOrderMode(display->contentOrderMode()), true);
    } else {
        display->setupDefaultsForOrderCriteria(criterion);
    }
}

void VLOperationPerformer::updateForListStyle(long style, const pf::ObjectPtr&) {
    auto d = delegate();
    if (auto display = d ? d->displayProxy() : nullptr) display->setListStylePerformUpdateCalls(style, true);
}

void VLOperationPerformer::updateFilteringForContent(unsigned long type, const pf::ObjectPtr&) {
    auto d = delegate();
    auto display = d ? d->displayProxy() : nullptr;
    // An unchanged type is not set again, which avoids a needless update of the screen.
    if (display && type != display->filteringContentType()) display->setFilteringContentType(type, true);
}

// ---- Edit mode

void VLOperationPerformer::beginEdittingDataSource(const pf::ObjectPtr&) {
    clearDataSelections();
    const unsigned long filtering = filteringContentType();
    // These two types are edited in list style 2, set without persisting it; commitEditChanges and
    // dropEditingMode bring the stored style back through loadStyleDefaults.
    if (filtering == 42 || filtering == 15) {
        auto d = delegate();
        if (auto display = d ? d->displayProxy() : nullptr) display->setListStylePerformPersistListStyle(2, false);
    }
    changeToEditMode(true);
}

void VLOperationPerformer::commitEditChanges(const pf::ObjectPtr&) {
    auto d = delegate();
    // The style is restored before edit mode ends, so the reload in changeToEditMode already draws
    // it.
    if (auto display = d ? d->displayProxy() : nullptr) display->loadStyleDefaults(false);
    changeToEditMode(false);
}

void VLOperationPerformer::dropEditingMode() {
    auto d = delegate();
    // The screen discards its edits first; the rest matches commitEditChanges, except that the
    // selection is flushed as well.
    if (d) d->dropEditingMode();
    if (auto display = d ? d->displayProxy() : nullptr) display->loadStyleDefaults(false);
    changeToEditMode(false);
    flushSelections();
}

// ---- Device operations

void VLOperationPerformer::cancelSelectedOperation(const pf::ObjectPtr&) {
    auto d = delegate();
    operationServices()->cancelFileOperation(d ? d->representedBatchOperation() : nullptr);
}

void VLOperationPerformer::cancelAllOngoingOperation(const pf::ObjectPtr&) {
    operationServices()->onCancelAllFileOperation();
}

void VLOperationPerformer::cancelAllSimilarOperationToSelectedOperation(const pf::ObjectPtr&) {
    auto d = delegate();
    operationServices()->onCancelAllSimilarFileOperation(d ? d->representedBatchOperation() : nullptr);
}

// ---- Alert and text-field duties

std::optional<bool> VLOperationPerformer::alertViewShouldEnableFirstOtherButton(
    const std::shared_ptr<pf::AlertView>& alertView) {
    // Decides whether an alert's confirming button is enabled, from the text now in its first
    // field. A missing field counts as empty text.
    if (!alertView) return true;
    auto field = alertView->textFieldAtIndex(0);
    const std::string text = field ? field->text() : std::string();
    switch (alertView->tag()) {
        case kVLTextFieldAlertTagRenameFileOrFolder: {
            const auto selection = VLDataManager::sharedInstance()->localPlaylists();
            // A rename needs a well-formed name and exactly one selected item to apply it to.
            if (!isValidFolderNameFormat(text) || selection.size() != 1 || !selection.front()) return false;
            if (auto folder = std::dynamic_pointer_cast<VLFolderItem>(selection.front()))
                return text != folder->folderName().value_or("");
            // Files are compared without their extension: for "photo.jpg" the text "photo" keeps
            // the button off and "photo2" turns it on. Folders are compared by their full name
            // above, since a full stop there starts no extension.
            return text != pf::stringByDeletingPathExtension(selection.front()->title().value_or(""));
        }
        case kVLTextFieldAlertTagCreateFolder:
            return !text.empty();
        default:
            // Other alerts with a plain text field need some text, and alerts without one are
            // always enabled.
            if (alertView->alertViewStyle() == pf::AlertViewStyle::PlainTextInput) return !text.empty();
            return true;
    }
}

bool VLOperationPerformer::shouldChangeCharactersInRange(const std::shared_ptr<pf::TextField>& textField, pf::Range,
                                                         const std::string& replacementString) {
    if (!textField) return true;
    const long length = static_cast<long>(pf::utf16Length(textField->text()));
    // The field's tag counts as length already used, so a tag of 4 lowers the limit by 4. Length
    // is in UTF-16 units, so an emoji outside the basic plane takes at least two. Once the limit
    // is reached, only an empty replacement, that is a deletion, is let through.
    if (length + textField->tag() < kMaximumNameLength) return true;
    return replacementString.empty();
}
