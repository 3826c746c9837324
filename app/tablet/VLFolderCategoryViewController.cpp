/*
 * Shows one folder level per screen, from the device or from local storage, and pushes a further
 * screen for each folder opened. The current folder and any running move or copy live in
 * fileOperationProxy; referenceItem passes the folder to the content handler, and the mode is
 * copied from screen to screen. A device root without a folder waits for the partition list by
 * key-value observing before it fetches. Events that change the content refetch at once on a
 * visible screen or set the refresh flag, which handleRefreshAtViewAppear tests later. Observers
 * added by addInitialObservers must be taken off by removeInitialObservers, which the destructor
 * also calls.
 */
#include "app/tablet/VLFolderCategoryViewController.h"

#include "app/actionbar/VLActionBarProxy.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLFolderContentHandler.h"
#include "app/content/VLLocalContentHandler.h"
#include "app/content/VLOperationPerformer.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLFolderItem.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLServiceProvider.h"
#include "app/netmanager/VLNetManager.h"
#include "app/tablet/VLMainViewController.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr unsigned long kFolderDeviceContentType = 7;
constexpr unsigned long kFolderLocalContentType = 8;
// The next three values are compared with the operation type given to
// prepareScreenForFileOperation. kFolderStateExecuting is on another scale, the proxy's operation
// state, although it shares the number 2 with kFolderCopy.
constexpr long kFolderAddToFavorites = 4;
constexpr long kFolderMove = 1;
constexpr long kFolderCopy = 2;
constexpr long kFolderStateExecuting = 2;
constexpr char kFolderPartitionsKey[] = "partitions";

std::shared_ptr<VLPelloranAppDelegate> folderAppDelegate() {
    return VLAppDelegateProvider::current();
}

void folderFetchPartitions() {
    if (auto app = folderAppDelegate()) app->fetchPartitions();
}

/// The folder a path lies in, without a trailing separator.
std::string folderParentOf(const std::string& path) {
    // "/a/b/" gives "/a", "/a" gives "/", and a bare "a" gives an empty string. The loop stops at
    // one character so that "/" is not stripped to nothing.
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const auto slash = p.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : p.substr(0, slash);
}

// Leaves "/" as it is, so the root folder still equals what folderParentOf returns for "/a".
std::string folderWithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

// Shared ownership has already ended here, so folderSelf() cannot be used; the removal code
// therefore identifies the observer by the plain this pointer. The bar is detached too, in case
// something else keeps it alive longer than this screen.
VLFolderCategoryViewController::~VLFolderCategoryViewController() {
    removeInitialObservers();
    cancelRequests();
    if (uploadProgressBar_) uploadProgressBar_->setProgressBarDelegate(nullptr);
}

void VLFolderCategoryViewController::setupAfterCreation() {
    VLCategoryViewController::setupAfterCreation();
    // Only a starting value: a screen is marked as local after it has been created, so viewDidLoad
    // replaces the type for local content.
    displayProxy()->setContentType(kFolderDeviceContentType);
}

// Null when the handler is of another kind, so callers have to test the result.
std::shared_ptr<VLFolderContentHandler> VLFolderCategoryViewController::folderHandler() const {
    return std::dynamic_pointer_cast<VLFolderContentHandler>(fetchContentHandler());
}

// Null means there is no folder to list yet: either the user must first choose a partition, or no
// current folder is set. viewDidLoad and fetchFirstPage take it as the cue to look at the
// partitions.
std::shared_ptr<VLBaseItem> VLFolderCategoryViewController::referenceItem() const {
    if (isInPartitionSelectionScreen()) return nullptr;
    return fileOperationProxy()->currentFolder();
}

// With two partitions the root screen answers true and a screen pushed above it false. With one
// partition even the root answers false, since updateFolderReference makes that partition its
// folder.
bool VLFolderCategoryViewController::isInPartitionSelectionScreen() const {
    auto nav = navigationController();
    const bool alone = !nav || nav->viewControllers().size() == 1;
    return alone && VLDataManager::sharedInstance()->partitions().size() > 1;
}

// The selection is kept in the shared data manager, not in the screen, so the folder screens a
// user passes through during a move or copy see the same items.
std::vector<std::shared_ptr<VLBaseItem>> VLFolderCategoryViewController::selectedItems() const {
    return VLDataManager::sharedInstance()->localPlaylists();
}

// ---- Set-up and the root of the tree

void VLFolderCategoryViewController::viewDidLoad() {
    VLCategoryViewController::viewDidLoad();
    auto me = folderSelf();
    if (isLocalContent()) {
        displayProxy()->setContentType(kFolderLocalContentType);
        // The handler is chosen once, here, from the local flag. Whoever creates a local screen
        // must set that flag before its view loads.
        setFetchContentHandler(VLLocalContentHandler::create());
        const pf::Rect bounds = view()->bounds();
        uploadProgressBar_ =
            VLProgressBar::create({0, bounds.size.height - kUploadBarHeight, bounds.size.width, kUploadBarHeight});
        uploadProgressBar_->setBackgroundColor(indexViewColor());
        // The flexible top margin keeps the bar at the bottom edge when the height changes, and
        // the flexible width keeps it spanning the view.
        uploadProgressBar_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleTopMargin);
        uploadProgressBar_->setHidden(true);
        view()->addSubview(uploadProgressBar_);
        uploadProgressBar_->setProgressBarDelegate(me);
    } else {
        setFetchContentHandler(VLFolderContentHandler::create());
        // Must come before the referenceItem test below: with a single partition it supplies the
        // folder, and no partition request is needed.
        updateFolderReference();
    }
    updateTitle();
    sharedActionBarProxy()->updateActionBarState();
    // Separate from the fetch handler; browseLocalFolder asks it whether the camera roll may be
    // opened.
    localContentHandler_ = VLLocalContentHandler::create();
    if (!referenceItem()) {
        // The list is emptied until the answer: the first page waits for it
        // rather than asking a second time.
        if (!isLocalContent()) waitForPartitions();
        // A device screen registers its observer before the request, so an answer that comes at
        // once is not missed.
        folderFetchPartitions();
    }
}

// Applies only to the first device screen of the stack; pushed screens keep the folder their
// opener gave them. One partition becomes the current folder directly, while none or several leave
// it null.
void VLFolderCategoryViewController::updateFolderReference() {
    if (isLocalContent() || !firstInNavigation()) return;
    auto data = VLDataManager::sharedInstance();
    fileOperationProxy()->setCurrentFolder(data->partitions().size() == 1 ? data->partitionItem() : nullptr);
}

bool VLFolderCategoryViewController::fetchFirstPage() {
    // Several partitions also give a null referenceItem, but then the list is not empty and the
    // base class fetches as usual. Only a truly missing partition list stops the fetch here.
    if (!referenceItem() && !isLocalContent() && VLDataManager::sharedInstance()->partitions().empty()) {
        // The partitions come first. No spinner stays up meanwhile; their
        // arrival refreshes the screen, else its next appearance asks again.
        if (!waitingForPartitions_) {
            // The flag keeps this from asking twice when viewDidLoad has already sent the request.
            waitForPartitions();
            folderFetchPartitions();
        }
        hideSpinner();
        setDatasourceShouldRefresh(true);
        return true;
    }
    return VLCategoryViewController::fetchFirstPage();
}

// Wraps the base class's block instead of replacing it. The screen is held weakly because an
// answer may come after it has gone.
VLContentFetchCompletionBlock VLFolderCategoryViewController::completionBlock() {
    auto base = VLCategoryViewController::completionBlock();
    std::weak_ptr<VLFolderCategoryViewController> weak = folderSelf();
    return [base, weak](const pf::Value& page, const pf::Value& all, const pf::Value& sections, unsigned long total,
                        const pf::ErrorPtr& error) {
        base(page, all, sections, total, error);
        // A folder that cannot be listed shows its alert and the empty
        // table, not a spinner that waits for a page that will not come.
        if (auto screen = weak.lock(); screen && error) screen->hideSpinner();
    };
}

void VLFolderCategoryViewController::refreshView() {
    // The number of partitions may have changed since the last fetch, so the root's folder is
    // settled again before the base class reloads.
    updateFolderReference();
    VLCategoryViewController::refreshView();
}

void VLFolderCategoryViewController::handleRefreshAtViewAppear() {
    if (!datasourceShouldRefresh()) return;
    // An upload may have started or gone on while this screen was hidden, so the bar is brought
    // back along with the refresh.
    if (isLocalContent() && VLNetManager::sharedInstance()->isUploading) showUploadProgress();
    VLCategoryViewController::handleRefreshAtViewAppear();
}

void VLFolderCategoryViewController::viewWillAppear(bool animated) {
    // A move or copy needs a different list, with folders only and perhaps the row leading up. The
    // flag is set before the base class runs so that its appearance work already finds it.
    if (fileOperationProxy()->isMoveOrCopyFileOperation()) setDatasourceShouldRefresh(true);
    VLCategoryViewController::viewWillAppear(animated);
    if (auto root = delegate()) {
        root->setActiveControllerType(isLocalContent() ? VLMainViewController::kActiveLocalContent
                                                       : VLMainViewController::kActiveDeviceFolders);
    }
    sharedActionBarProxy()->updateActionBarState();
}

void VLFolderCategoryViewController::viewWillDisappear(bool animated) {
    VLCategoryViewController::viewWillDisappear(animated);
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    // The next appearance asks for the partitions again if none came.
    stopWaitingForPartitions();
    // Leaving the screen gives up the download of the document that was tapped to be opened.
    if (const auto& tapped = currentTappedDocument()) {
        if (auto url = tapped->url()) VLNetManager::sharedInstance()->cancelDocumentDownloadForUrl(*url);
    }
}

void VLFolderCategoryViewController::returnToPreviousScreen() {
    // During a search the first step back only clears the keyword and reloads the folder in place;
    // the next one leaves the screen.
    if (isDuringSearch()) {
        setSearchKeyword(std::nullopt);
        prepareScreenForDataChange();
        fetchFirstPage();
        return;
    }
    VLCategoryViewController::returnToPreviousScreen();
}

// ---- Opening folders

bool VLFolderCategoryViewController::handleItemSelection(const std::shared_ptr<VLBaseItem>& item,
                                                         const std::optional<pf::IndexPath>& path,
                                                         const std::shared_ptr<pf::View>& view) {
    // The base class goes first, and a folder is opened only if it did not take the tap. The
    // result stays the base's answer, so it is false even when a folder was opened here.
    const bool handled = VLCategoryViewController::handleItemSelection(item, path, view);
    if (handled) return true;
    if (auto folder = std::dynamic_pointer_cast<VLFolderItem>(item)) {
        if (isLocalContent()) {
            browseLocalFolder(folder);
        } else {
            browseRemoteFolder(folder);
        }
    }
    return handled;
}

void VLFolderCategoryViewController::browseLocalFolder(const std::shared_ptr<VLFolderItem>& folder) {
    if (!folder) return;
    auto nav = navigationController();
    // The media library is not a folder that can be listed here: it has its own root screen, and
    // without permission an alert is shown instead.
    if (folder->isLibraryAsset()) {
        if (localContentHandler_ && localContentHandler_->isCameraRollAccesAllowed()) {
            if (auto library = VLLocalContentHandler::mediaLibraryModuleRootViewController(); library && nav) {
                nav->pushViewController(library, true);
            }
        } else {
            showAccessToAssetsLibraryDeniedAlertViewWithShowOnlyOnce(false);
        }
        return;
    }
    if (!nav) return;
    // The new screen is fully configured before the push, because its viewDidLoad picks the
    // handler and the upload bar from the local flag.
    auto next = create();
    next->fileOperationProxy()->setCurrentFolder(folder);
    next->sharedActionBarProxy()->layoutForState(sharedActionBarProxy()->actionBarState());
    next->setIsLocalContent(true);
    next->setDelegate(VLMainViewController::current());
    next->displayProxy()->setFilteringContentType(displayProxy()->filteringContentType());
    next->setForwardingDelegate(folderSelf());
    nav->pushViewController(next, true);
}

void VLFolderCategoryViewController::browseRemoteFolder(const std::shared_ptr<VLFolderItem>& folder) {
    if (!folder) return;
    // Read before anything changes, then applied to the target's action bar at the end, so both
    // screens show the same state.
    const long state = sharedActionBarProxy()->actionBarState();
    auto nav = navigationController();
    if (!nav) return;
    auto proxy = fileOperationProxy();
    const bool moveOrCopy = proxy->isMoveOrCopyFileOperation();
    std::shared_ptr<VLFolderCategoryViewController> target;
    std::shared_ptr<VLFolderItem> destination;
    std::shared_ptr<VLFolderItem> source;
    bool goingUp = false;
    if (folder->moveCopyOperationNavigationFolder()) {
        const auto& stack = nav->viewControllers();
        if (stack.size() < 2) return;
        // The navigation row leads one level up, to the screen just beneath. With the stack root,
        // A, B and a tap in B, the target is A and A's folder becomes the destination. If this
        // screen is at the bottom or not in the stack, or the one beneath is of another kind,
        // nothing happens.
        auto at = std::find_if(stack.begin(), stack.end(), [&](const auto& vc) { return vc.get() == this; });
        if (at == stack.end() || at == stack.begin()) return;
        target = std::dynamic_pointer_cast<VLFolderCategoryViewController>(*(at - 1));
        if (!target) return;
        destination = target->fileOperationProxy()->currentFolder();
        source = proxy->sourceFolder();
        goingUp = true;
    } else {
        target = create();
        target->displayProxy()->setFilteringContentType(displayProxy()->filteringContentType());
        target->setForwardingDelegate(folderSelf());
        destination = folder;
        // During a move or copy the source stays the folder the operation began in, however deep
        // the user goes. In plain browsing it follows the folder being opened.
        source = moveOrCopy ? proxy->sourceFolder() : folder;
    }
    // Covers an operation whose source was never recorded: the folder on show then stands as the
    // source.
    if (!source) source = proxy->currentFolder();
    auto targetProxy = target->fileOperationProxy();
    targetProxy->setFileOperationType(proxy->fileOperationType());
    target->setIsLocalContent(isLocalContent());
    target->setDelegate(VLMainViewController::current());
    // On the way up the target already has its own folder; only a new screen is given one.
    if (!goingUp) {
        targetProxy->setCurrentFolder(folder);
        target->setReferenceItem(folder);
    }
    targetProxy->setDestinationFolder(destination);
    targetProxy->setSourceFolder(source);

    const auto destinationURL = destination ? destination->url() : std::nullopt;
    // The proxy may refuse the destination for the selected items. No screen is then pushed or
    // popped, and this one stays visible.
    if (proxy->checkIfItemsFromArrayCanNavigateToDestinationURL(selectedItems(), destinationURL)) {
        // Set before the transition so that notifications arriving meanwhile treat this screen as
        // hidden and postpone its refetch.
        setIsVisible(false);
        if (goingUp) {
            nav->popViewControllerAnimated(true);
        } else {
            // An automatic step passes its flag on and leaves this screen to be refreshed when the
            // user returns to it. Only a step outside automatic navigation is recorded in the
            // device's navigation stack.
            if (shouldAutoNavigate()) {
                target->setShouldAutoNavigate(true);
                setDatasourceShouldRefresh(true);
            } else if (auto device = VLPelloranConnectionManager::sharedInstance()->storedCurrentDevice()) {
                device->addNavigationItemToTheStack(std::static_pointer_cast<VLBaseItem>(folder));
            }
            nav->pushViewController(target, true);
        }
    }
    target->sharedActionBarProxy()->layoutForState(state);
}

// ---- Content handler and file operations

void VLFolderCategoryViewController::setupFetchContentHandlerForFetch() {
    VLCategoryViewController::setupFetchContentHandlerForFetch();
    fetchContentHandler()->setReferenceItem(referenceItem());
    // A handler of another kind needs only the reference item; the options below exist just for
    // folder handlers.
    auto handler = folderHandler();
    if (!handler) return;
    const bool moveOrCopy = fileOperationProxy()->isMoveOrCopyFileOperation();
    handler->setFetchFoldersOnly(moveOrCopy);
    auto nav = navigationController();
    const bool deep = nav && nav->viewControllers().size() >= 2;
    // The row leading up needs a current folder, a screen to go back to and a running move or
    // copy. A copy on the second screen gets it; the same copy on the first screen does not.
    handler->setAddNavigationFolderToFetchedData(fileOperationProxy()->currentFolder() && deep ? moveOrCopy : false);
}

void VLFolderCategoryViewController::prepareScreenForFileOperation(long type) {
    if (type == kFolderAddToFavorites) {
        auto data = VLDataManager::sharedInstance();
        const auto selection = selectedItems();
        // Creating the favourites may finish after the screen has gone, so the completion holds
        // the performer weakly.
        std::weak_ptr<VLOperationPerformer> performer = operationPerformer();
        // The whole selection is accepted or refused: a sum equal to the maximum still passes, one
        // more refuses all of it. Both outcomes end in handleStateCancelling, here at once and
        // otherwise from the completion.
        if (data->totalNumberOfFavorites() + static_cast<long long>(selection.size()) > kVLFavoritesMaximumItems) {
            showFavoritesViewItemsMaxNumberReachedAlertView();
            operationPerformer()->handleStateCancelling(nullptr);
            return;
        }
        const long identifier = folderAppDelegate() ? folderAppDelegate()->rootViewIdentifyer : 0;
        data->createFavoritesFromItems(selection, static_cast<unsigned long>(identifier), [performer] {
            if (auto p = performer.lock()) p->handleStateCancelling(nullptr);
        });
        return;
    }
    if (type != kFolderMove && type != kFolderCopy) return;
    auto handler = folderHandler();
    // The row is added only where there is a level to go up to: not in local content, on the
    // partition list or on the first screen.
    if (isLocalContent() || !handler || !fileOperationProxy()->currentFolder() || isInPartitionSelectionScreen() ||
        firstInNavigation()) {
        return;
    }
    // Puts the row into the list already loaded, without a fetch; later fetches get it through
    // setupFetchContentHandlerForFetch. Data that is not an array counts as an empty list.
    dataHelper().setDataSource(pf::Value(handler->addNavigationFolderToCurrentFolderData(
        dataHelper().dataSource().array() ? *dataHelper().dataSource().array() : pf::Array{})));
    reloadData();
}

void VLFolderCategoryViewController::confirmFileOperation() {
    if (isLocalContent()) return;
    // The mode must be reset before the fetch, which reads it: otherwise the new list would again
    // hold folders only.
    fileOperationProxy()->setDefaultFileOperation();
    clearPersistentDataShowingActivity(true);
    fetchFirstPage();
}

void VLFolderCategoryViewController::fileOperationCancelled(const pf::Notification& notification) {
    if (!fileOperationProxy()->isMoveOrCopyFileOperation()) return;
    // The screen that posted the cancellation skips its own notification. The cast brings this to
    // the pointer type that the notification holds, so that the two compare correctly.
    if (notification.object().get() == static_cast<pf::Object*>(this)) return;
    operationPerformer()->handleStateCancelling(nullptr);
}

void VLFolderCategoryViewController::fileOperationConfirmed(const pf::Notification&) {
    dropFileOperationMode();
}

// Ends a move or copy on this screen. With no operation set it returns at once, so repeated
// notifications cost no extra fetch. A visible screen reloads now, a hidden one keeps the refresh
// flag for its next appearance.
void VLFolderCategoryViewController::dropFileOperationMode() {
    auto proxy = fileOperationProxy();
    if (proxy->fileOperationType() == VLFileOperationProxyNone) return;
    setDatasourceShouldRefresh(true);
    proxy->setDefaultFileOperation();
    proxy->setSourceAndDestinationToNil();
    proxy->setFileOperationState(0);
    if (isVisible()) {
        clearPersistentDataShowingActivity(true);
        fetchFirstPage();
    }
}

void VLFolderCategoryViewController::fileOperationsStarted(const pf::Notification& notification) {
    // A hidden screen gives up its mode first, which also puts its state back to 0, so the test
    // below lets the base class handle the start. A screen still in the executing state skips the
    // base handling.
    if (!isVisible()) dropFileOperationMode();
    if (fileOperationProxy()->fileOperationState() != kFolderStateExecuting) {
        VLCategoryViewController::fileOperationsStarted(notification);
    }
}

// ---- Upload progress

bool VLFolderCategoryViewController::showUploadProgress() {
    // Only local screens create the bar, so a device screen answers false. The delegate is set
    // again because closeUploadProgress clears it.
    if (!uploadProgressBar_) return false;
    uploadProgressBar_->setProgressBarDelegate(folderSelf());
    uploadProgressBar_->setHidden(false);
    return true;
}

void VLFolderCategoryViewController::closeUploadProgress() {
    if (!uploadProgressBar_) return;
    uploadProgressBar_->setProgressBarDelegate(nullptr);
    uploadProgressBar_->setHidden(true);
    // Back to zero because updateUploadProgress only lets the bar grow; an old value would hold
    // the next upload's bar still until it was passed.
    uploadProgressBar_->setProgress(0);
}

void VLFolderCategoryViewController::updateUploadProgress(const pf::Notification& notification) {
    const pf::Dictionary& info = notification.userInfo();
    // A notification without any info marks the end of the upload.
    if (info.empty()) {
        VLNetManager::sharedInstance()->isUploading = false;
        closeUploadProgress();
        return;
    }
    const pf::Value* fraction = info.find(kProgressKey);
    // Without a fraction the value is 0, so the bar is shown but does not move.
    const double progress = fraction ? fraction->doubleValue() : 0;
    showUploadProgress();
    // The bar never runs backwards: at 0.4 a report of 0.3 is ignored and 0.5 is shown.
    if (uploadProgressBar_ && progress > uploadProgressBar_->progressView()->progress()) {
        uploadProgressBar_->setProgress(progress, true);
    }
}

void VLFolderCategoryViewController::uploadCanceledProgress(const pf::Notification&) {
    // The flag falls in every case, while the bar closes only on a local screen that has a folder
    // and while serviceOK is 1.
    VLNetManager::sharedInstance()->isUploading = false;
    if (VLPelloranConnectionManager::sharedInstance()->serviceOK() == 1 && isLocalContent() &&
        fileOperationProxy()->currentFolder()) {
        closeUploadProgress();
    }
}

// Stops the uploads and clears the flag but leaves the bar alone; the notification handlers above
// are what hide it.
void VLFolderCategoryViewController::didPerformProgressCancel() {
    VLInstalledOrDefault<VLNetManagerNeighbours>()->cancelAllUploads();
    VLNetManager::sharedInstance()->isUploading = false;
}

// ---- Remote downloads

void VLFolderCategoryViewController::forceDatasourceRefresh() {
    setDatasourceShouldRefresh(true);
}

void VLFolderCategoryViewController::downloadFinishedNotification(const pf::Notification& notification) {
    auto current = fileOperationProxy()->currentFolder();
    if (!current || current->isLibraryAsset()) return;
    auto app = folderAppDelegate();
    const pf::Date now = pf::Date::now();
    // The time of the last append is kept in the app delegate and so shared by the folder screens.
    // The first download is due at once; one that follows within the interval only sets the
    // refresh flag, which avoids a reload for every file of a burst.
    const bool due =
        !app || !app->lastDate || now.timeIntervalSinceDate(*app->lastDate) > kDownloadAppendDebounceSeconds;
    if (!isVisible() || !due) {
        forceDatasourceRefresh();
        return;
    }
    if (app) app->lastDate = now;
    const pf::Value* itemDictionary = notification.userInfo().find("itemDictionary");
    const pf::Value* url =
        itemDictionary && itemDictionary->isDictionary() ? itemDictionary->dictionary()->find("url") : nullptr;
    std::shared_ptr<VLBaseItem> item;
    if (url && url->isString()) item = VLBaseItem::findItemByTitle(std::nullopt, *url->string());
    // Only an item that was found and landed in the folder shown joins the
    // list; anything else is refetched when the screen next appears.
    const auto folderPath = current->folderAbsUrl();
    const auto itemPath = item ? item->url() : std::nullopt;
    // An item at "/a/b" joins a folder given as "/a/", since both sides come down to "/a". An item
    // at "/a/c/d" has the parent "/a/c" and does not.
    if (!item || !folderPath || !itemPath || folderParentOf(*itemPath) != folderWithoutTrailingSlash(*folderPath)) {
        forceDatasourceRefresh();
        return;
    }
    pf::Array list = dataHelper().dataSource().array() ? *dataHelper().dataSource().array() : pf::Array{};
    // The item goes to the end of the list; no sorting takes place here.
    list.emplace_back(pf::ObjectPtr(item));
    dataHelper().setDataSource(pf::Value(std::move(list)));
    reloadData();
}

// ---- Observers

void VLFolderCategoryViewController::waitForPartitions() {
    // The flag pairs each registration with one removal, as the observer may be asked for from
    // both viewDidLoad and fetchFirstPage. No change values are requested because the handler
    // reads the list from the data manager.
    if (waitingForPartitions_) return;
    waitingForPartitions_ = true;
    kvoProxyAddObserver(VLDataManager::sharedInstance(), std::static_pointer_cast<pf::KeyValueObserver>(folderSelf()),
                        kFolderPartitionsKey, 0, nullptr);
}

void VLFolderCategoryViewController::stopWaitingForPartitions() {
    if (!waitingForPartitions_) return;
    waitingForPartitions_ = false;
    kvoProxyRemoveObserver(VLDataManager::sharedInstance(), this, kFolderPartitionsKey);
}

void VLFolderCategoryViewController::addInitialObservers() {
    VLCategoryViewController::addInitialObservers();
    // Repeated calls must not register twice, or each event would be handled twice and one removal
    // would not be enough.
    if (folderObserversAdded_) return;
    folderObserversAdded_ = true;
    auto me = folderSelf();
    auto observer = std::static_pointer_cast<pf::KeyValueObserver>(me);
    auto connection = VLPelloranConnectionManager::sharedInstance();
    // Both values are needed for the network name, where observeValueForKeyPath compares old with
    // new.
    const unsigned both = pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld;
    kvoProxyAddObserver(connection, observer, kVLIsScanning, both, nullptr);
    kvoProxyAddObserver(connection, observer, kVLPelloranSSID, both, nullptr);
    if (auto app = folderAppDelegate()) kvoProxyAddObserver(app, observer, kVLMediaItem, 0, nullptr);
    auto center = pf::NotificationCenter::defaultCenter();
    using Self = VLFolderCategoryViewController;
    // The local flag decides which notifications matter, so it has to be set before this runs:
    // uploads and finished downloads for local content, the end of a file operation for device
    // folders.
    if (isLocalContent()) {
        center->addObserver(me, &Self::updateUploadProgress, kVLUploadProgressNotification);
        center->addObserver(me, &Self::uploadCanceledProgress, kVLUploadCanceledNotification);
        center->addObserver(me, &Self::downloadFinishedNotification, kVLWANDownloadFinishedNotification);
    } else {
        center->addObserver(me, &Self::fileOperationCancelled, kVLFileOperationCancelledNotification);
        center->addObserver(me, &Self::fileOperationConfirmed, kVLFileOperationConfirmedNotification);
    }
}

void VLFolderCategoryViewController::removeInitialObservers() {
    // Outside the test below because waiting for partitions has its own flag and may have begun
    // without the other observers.
    stopWaitingForPartitions();
    if (folderObserversAdded_) {
        folderObserversAdded_ = false;
        auto center = pf::NotificationCenter::defaultCenter();
        // Takes off both sets of names, so the removal does not depend on the local flag.
        for (const char* name :
             {kVLUploadProgressNotification, kVLUploadCanceledNotification, kVLWANDownloadFinishedNotification,
              kVLFileOperationCancelledNotification, kVLFileOperationConfirmedNotification}) {
            center->removeObserver(this, name);
        }
        auto connection = VLPelloranConnectionManager::sharedInstance();
        kvoProxyRemoveObserver(connection, this, kVLIsScanning);
        kvoProxyRemoveObserver(connection, this, kVLPelloranSSID);
        if (auto app = folderAppDelegate()) kvoProxyRemoveObserver(app, this, kVLMediaItem);
    }
    VLCategoryViewController::removeInitialObservers();
}

void VLFolderCategoryViewController::observeValueForKeyPath(const std::string& keyPath, pf::Observable* object,
                                                            const pf::Dictionary& change, void* context) {
    VLCategoryViewController::observeValueForKeyPath(keyPath, object, change, context);
    if (keyPath == kFolderPartitionsKey) {
        // A change that still leaves the list empty is no answer, so the screen goes on waiting.
        if (!waitingForPartitions_ || VLDataManager::sharedInstance()->partitions().empty()) return;
        // Done before the refresh, so that a further change of the list does not queue a second
        // one.
        stopWaitingForPartitions();
        // Not inside the data manager's change: the refresh reads the list.
        std::weak_ptr<VLFolderCategoryViewController> weak = folderSelf();
        pf::RunLoop::main().perform([weak] {
            auto screen = weak.lock();
            if (!screen) return;
            if (screen->isVisible()) {
                screen->refreshView();
            } else {
                screen->setDatasourceShouldRefresh(true);
            }
        });
    } else if (keyPath == kVLIsScanning) {
        updateTitle();
    } else if (keyPath == kVLPelloranSSID) {
        if (isLocalContent()) return;
        const pf::Value* now = change.find(pf::kKeyValueChangeNewKey);
        const pf::Value* before = change.find(pf::kKeyValueChangeOldKey);
        const pf::Value none;
        // A missing value counts as an empty one, so only a real change of network goes on. A
        // repeated notice of the same name must not throw the user out of an open folder.
        if ((now ? *now : none) == (before ? *before : none)) return;
        updateTitle();
        // The pushed folders were opened under the previous network, so the stack returns to its
        // root.
        if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(false);
    } else if (keyPath == kVLMediaItem) {
        // The rows are only redrawn; the list itself is not fetched again.
        reloadData();
    }
}
