/*
 * Browses folders, either on the device or in local content, one screen per folder level. The
 * content location picks the fetch handler, the observers and whether an upload bar exists, so it
 * has to be set before the view loads. The file operation proxy holds the current folder, which
 * referenceItem() reads, along with the source, destination and type of a move or copy. Opening a
 * folder copies that state to the next screen's proxy, and notifications later reset it or move
 * the upload bar.
 */
#include "app/phone/VLItemFolderBrowseViewControlleriPhone.h"

#include <cstdlib>
#include <filesystem>

#include "app/actionbar/VLActionBarProxy.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLFileOperationProxy.h"
#include "app/content/VLFolderContentHandler.h"
#include "app/content/VLLocalContentHandler.h"
#include "app/content/VLOperationPerformer.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLLocalContentManager.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/netmanager/VLNetManager.h"
#include "app/phone/VLItemListNeighbours.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr unsigned long kFolderBrowseDeviceContentType = 7;
constexpr unsigned long kFolderBrowseLocalContentType = 8;
constexpr long kFolderBrowseAddToFavorites = 4;
constexpr long kFolderBrowseMove = 1;
constexpr long kFolderBrowseCopy = 2;
constexpr long kFolderBrowseStateStarted = 2;
constexpr long kFolderBrowseActiveDeviceFolders = 5;
constexpr long kFolderBrowseActiveLocalFolders = 6;

/// The real form of a path that exists, else none.
std::optional<std::filesystem::path> folderBrowseRealPath(const std::string& path) {
    // With an error_code, canonical reports a missing path instead of throwing. It also resolves
    // symbolic links and dot-dot parts, which the comparison in folderBrowseIsInside depends on,
    // since that looks at the names alone.
    std::error_code error;
    auto real = std::filesystem::canonical(path, error);
    if (error) return std::nullopt;
    return real;
}

// Compares whole path components, not characters: /data/local2 is not inside /data/local, though
// the text starts the same. A path equal to the root counts as inside.
bool folderBrowseIsInside(const std::filesystem::path& path, const std::filesystem::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        // The end test must precede the dereference, as a path shorter than the root runs out
        // first.
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<VLItemFolderBrowseViewControlleriPhone> VLItemFolderBrowseViewControlleriPhone::createWithContentType(
    long contentLocation) {
    auto screen = create();
    // Observers are registered for the location: a local screen has its own.
    screen->removeInitialObservers();
    screen->setContentLocation(contentLocation);
    screen->displayProxy()->setContentType(kFolderBrowseDeviceContentType);
    screen->addInitialObservers();
    return screen;
}

// Turns an absolute path or a file URL into a folder item, or null if it is missing or lies
// outside local content. Both the root and the path are resolved to their real form before they
// are compared, so a link inside local content that points elsewhere is refused.
std::shared_ptr<VLFolderItem> VLItemFolderBrowseViewControlleriPhone::localContentFolderForHandedOverPath(
    const std::string& pathOrFileURL) {
    std::string path = pathOrFileURL;
    if (path.rfind("file:", 0) == 0) {
        auto url = pf::URL::URLWithString(path);
        path = url && url->isFileURL() ? url->path() : std::string();
    }
    auto refuse = [&](const char* why) -> std::shared_ptr<VLFolderItem> {
        VLFileLog(VLLogLevelInfo, VLLogContextSys, "handed-over path refused (%s): %@", why, pathOrFileURL);
        return nullptr;
    };
    if (path.empty() || path.front() != '/') return refuse("not a file path");
    const auto root = folderBrowseRealPath(VLLocalContentManager::basePath());
    auto real = folderBrowseRealPath(path);
    if (!root || !real) return refuse("missing");
    if (!folderBrowseIsInside(*real, *root)) return refuse("outside local content");
    std::error_code error;
    // A file stands for the folder that holds it: Trips/a.jpg under the root gives the folder
    // Trips.
    if (!std::filesystem::is_directory(*real, error)) real = real->parent_path();
    // The root itself, or a file directly in it, gives null without a log entry, as there is no
    // subfolder to open.
    if (*real == *root) return nullptr;
    return VLFolderItem::folderWithName(real->filename().string(), real->string());
}

// Observers are removed by raw pointer, which still works here, where shared ownership of the
// screen has already ended. The bar loses its delegate in case something else still holds it.
VLItemFolderBrowseViewControlleriPhone::~VLItemFolderBrowseViewControlleriPhone() {
    removeInitialObservers();
    cancelRequests();
    if (uploadProgressBar_) uploadProgressBar_->setProgressBarDelegate(nullptr);
}

void VLItemFolderBrowseViewControlleriPhone::initWithNibName() {
    VLItemBaseViewControlleriPhone::initWithNibName();
    displayProxy()->setContentType(kFolderBrowseDeviceContentType);
}

std::shared_ptr<VLFolderContentHandler> VLItemFolderBrowseViewControlleriPhone::folderHandler() const {
    return std::dynamic_pointer_cast<VLFolderContentHandler>(fetchContentHandler());
}

// Worked out on each call from the navigation stack and the proxy. Null means that no folder is
// chosen yet, or that the screen is offering the partitions.
std::shared_ptr<VLBaseItem> VLItemFolderBrowseViewControlleriPhone::referenceItem() const {
    if (isInPartitionSelectionScreen()) return nullptr;
    return fileOperationProxy()->currentFolder();
}

// True for the first screen of a stack when there is a choice to make: with two partitions it
// lists them, with one it shows that partition's content, and a second screen on the stack is
// never the selection screen.
bool VLItemFolderBrowseViewControlleriPhone::isInPartitionSelectionScreen() const {
    auto navigation = navigationController();
    return navigation && navigation->viewControllers().size() == 1 &&
           VLDataManager::sharedInstance()->partitions().size() > 1;
}

// ---- Set-up and appearance

void VLItemFolderBrowseViewControlleriPhone::viewDidLoad() {
    VLItemBaseViewControlleriPhone::viewDidLoad();
    // The location decides here, replacing the device content type that initWithNibName and
    // createWithContentType set earlier.
    if (isLocalContent()) {
        displayProxy()->setContentType(kFolderBrowseLocalContentType);
        setFetchContentHandler(VLLocalContentHandler::create());
        const pf::Rect bounds = view()->bounds();
        // Sits along the bottom edge; the flexible top margin keeps it there when the view changes
        // height. Device screens never create a bar, which is why the upload methods test for
        // null.
        uploadProgressBar_ =
            VLProgressBar::create({0, bounds.size.height - kUploadBarHeight, bounds.size.width, kUploadBarHeight});
        uploadProgressBar_->setBackgroundColor(indexViewColor());
        uploadProgressBar_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleTopMargin);
        uploadProgressBar_->setHidden(true);
        view()->addSubview(uploadProgressBar_);
        uploadProgressBar_->setProgressBarDelegate(folderSelf());
    } else {
        displayProxy()->setContentType(kFolderBrowseDeviceContentType);
        setFetchContentHandler(VLFolderContentHandler::create());
    }
    if (sharedOrOwnActionBarProxy()) sharedOrOwnActionBarProxy()->updateActionBarState();
    // Kept apart from the fetch handler, so that browseLocalFolder can ask it about photo access.
    localContentHandler_ = VLLocalContentHandler::create();
    if (!referenceItem()) {
        if (auto app = VLAppDelegateProvider::current()) app->fetchPartitions();
    }
}

void VLItemFolderBrowseViewControlleriPhone::viewWillAppear(bool animated) {
    // The refresh mark and the folder reference are set ahead of the base call, so both are up to
    // date for whatever it does on appearing.
    if (fileOperationProxy()->isMoveOrCopyFileOperation()) markDataSourceForRefresh();
    updateFolderReference();
    VLItemBaseViewControlleriPhone::viewWillAppear(animated);
    VLItemListNeighbours::current()->setBrowseActiveControllerType(isLocalContent() ? kFolderBrowseActiveLocalFolders
                                                                                    : kFolderBrowseActiveDeviceFolders);
    if (sharedOrOwnActionBarProxy()) sharedOrOwnActionBarProxy()->updateActionBarState();
}

void VLItemFolderBrowseViewControlleriPhone::viewDidAppear(bool animated) {
    VLItemBaseViewControlleriPhone::viewDidAppear(animated);
    if (localContentSubfolderForThirdParty_) {
        // The folder is taken out of the member before it is opened, so coming back to this screen
        // does not open it a second time.
        auto folder = std::move(localContentSubfolderForThirdParty_);
        localContentSubfolderForThirdParty_.reset();
        browseLocalFolder(folder);
    }
}

void VLItemFolderBrowseViewControlleriPhone::viewWillDisappear(bool animated) {
    VLItemBaseViewControlleriPhone::viewWillDisappear(animated);
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    if (const auto& tapped = currentTappedDocument()) {
        if (auto url = tapped->url()) VLNetManager::sharedInstance()->cancelDocumentDownloadForUrl(*url);
    }
}

// Applies to the first device screen only; deeper screens keep the folder they were given. One
// partition becomes the current folder directly, while none or several leave it null, and with
// several referenceItem() is null as well.
void VLItemFolderBrowseViewControlleriPhone::updateFolderReference() {
    if (isLocalContent() || !firstInNavigation()) return;
    auto data = VLDataManager::sharedInstance();
    fileOperationProxy()->setCurrentFolder(data->partitions().size() == 1 ? data->partitionItem() : nullptr);
}

void VLItemFolderBrowseViewControlleriPhone::fetchFirstPage() {
    // With no partitions known there is nothing to list, so they are requested and the page fetch
    // is skipped for now.
    if (!referenceItem() && !isLocalContent() && VLDataManager::sharedInstance()->partitions().empty()) {
        if (auto app = VLAppDelegateProvider::current()) app->fetchPartitions();
        return;
    }
    VLItemBaseViewControlleriPhone::fetchFirstPage();
}

VLContentFetchCompletionBlock VLItemFolderBrowseViewControlleriPhone::completionBlock() {
    auto base = VLItemBaseViewControlleriPhone::completionBlock();
    // The block may outlive the screen; a weak reference keeps it from holding the screen in
    // memory, and lock() gives null once the screen is gone.
    std::weak_ptr<VLItemFolderBrowseViewControlleriPhone> weak = folderSelf();
    return [base, weak](const pf::Value& page, const pf::Value& all, const pf::Value& sections, unsigned long total,
                        const pf::ErrorPtr& error) {
        base(page, all, sections, total, error);
        // No page will come after a refusal: the spinner would wait for ever.
        if (auto screen = weak.lock(); screen && error) screen->hideSpinner();
    };
}

void VLItemFolderBrowseViewControlleriPhone::handleRefreshAtViewAppear() {
    if (!datasourceShouldRefresh()) return;
    VLItemBaseViewControlleriPhone::handleRefreshAtViewAppear();
    if (isLocalContent() && VLNetManager::sharedInstance()->isUploading) showUploadProgress();
}

void VLItemFolderBrowseViewControlleriPhone::refreshView() {
    // The number of partitions may have changed since the last load, so the folder is settled
    // again before the base class refreshes.
    updateFolderReference();
    VLItemBaseViewControlleriPhone::refreshView();
}

void VLItemFolderBrowseViewControlleriPhone::setupFetchContentHandlerForFetch() {
    VLItemBaseViewControlleriPhone::setupFetchContentHandlerForFetch();
    // Set after the base set-up so that this screen's folder wins; for a partition list it is
    // null.
    fetchContentHandler()->setReferenceItem(referenceItem());
    auto handler = folderHandler();
    if (!handler) return;
    const bool moveOrCopy = fileOperationProxy()->isMoveOrCopyFileOperation();
    handler->setFetchFoldersOnly(moveOrCopy);
    auto navigation = navigationController();
    const bool deep = navigation && navigation->viewControllers().size() >= 2;
    // The extra navigation row leads one level up, so it needs a screen below this one: during a
    // move, a folder on the second screen gets the row, the first screen does not.
    handler->setAddNavigationFolderToFetchedData(moveOrCopy && fileOperationProxy()->currentFolder() && deep);
}

void VLItemFolderBrowseViewControlleriPhone::applicationBecameActive(const pf::Notification&) {
    updateTitle();
}

// ---- Opening folders

bool VLItemFolderBrowseViewControlleriPhone::handleItemSelection(const std::shared_ptr<VLBaseItem>& item,
                                                                 const std::optional<pf::IndexPath>& path,
                                                                 const std::shared_ptr<pf::View>& view) {
    const bool taken = VLItemBaseViewControlleriPhone::handleItemSelection(item, path, view);
    if (taken) return taken;
    if (auto folder = std::dynamic_pointer_cast<VLFolderItem>(item)) {
        if (isLocalContent()) {
            browseLocalFolder(folder);
        } else {
            browseRemoteFolder(folder);
        }
    }
    return taken;
}

// A library asset is no real folder: it opens the media library's own screen, or an alert if photo
// access is denied. Other folders get a new screen of this class.
void VLItemFolderBrowseViewControlleriPhone::browseLocalFolder(const std::shared_ptr<VLFolderItem>& folder) {
    if (!folder) return;
    auto navigation = navigationController();
    if (folder->isLibraryAsset()) {
        if (localContentHandler_ && localContentHandler_->isCameraRollAccesAllowed()) {
            if (auto library = VLLocalContentHandler::mediaLibraryModuleRootViewController(); library && navigation)
                navigation->pushViewController(library, true);
        } else {
            showAccessToAssetsLibraryDeniedAlertViewWithShowOnlyOnce(false);
        }
        return;
    }
    auto next = create();
    next->fileOperationProxy()->setCurrentFolder(folder);
    if (next->sharedOrOwnActionBarProxy() && sharedOrOwnActionBarProxy())
        next->sharedOrOwnActionBarProxy()->layoutForState(sharedOrOwnActionBarProxy()->actionBarState());
    // Has to come before the push, because viewDidLoad chooses the handler and the upload bar by
    // location.
    next->setContentLocation(1);
    next->displayProxy()->setFilteringContentType(displayProxy()->filteringContentType());
    // Recorded on the device's stack only when not following it.
    pushDrillDownScreen(next, folder);
    if (next->tableView()) next->tableView()->reloadData();
}

// Goes back a level for the navigation row of a move or copy, and otherwise pushes a new screen.
// Either way the file operation state is handed to the screen that will show, and the move happens
// only if checkIfItemsFromArrayCanNavigateToDestinationURL accepts the list from localPlaylists().
void VLItemFolderBrowseViewControlleriPhone::browseRemoteFolder(const std::shared_ptr<VLFolderItem>& folder) {
    if (!folder) return;
    auto navigation = navigationController();
    if (!navigation) return;
    auto proxy = fileOperationProxy();
    const long state = sharedOrOwnActionBarProxy() ? sharedOrOwnActionBarProxy()->actionBarState() : 0;
    const auto selection = VLDataManager::sharedInstance()->localPlaylists();
    if (folder->moveCopyOperationNavigationFolder()) {
        const auto stack = navigation->viewControllers();
        if (stack.size() < 2) return;
        auto at = std::find_if(stack.begin(), stack.end(), [&](const auto& vc) { return vc.get() == this; });
        // The first screen has nothing below it, so at - 1 would step outside the stack.
        if (at == stack.end() || at == stack.begin()) return;
        auto target = std::dynamic_pointer_cast<VLItemFolderBrowseViewControlleriPhone>(*(at - 1));
        if (!target) return;
        auto destination = target->fileOperationProxy()->currentFolder();
        // The source stays where the operation began, while the destination becomes the folder of
        // the screen below.
        auto source = proxy->sourceFolder() ? proxy->sourceFolder() : proxy->currentFolder();
        auto targetProxy = target->fileOperationProxy();
        targetProxy->setFileOperationType(proxy->fileOperationType());
        target->setContentLocation(0);
        target->navigationItem()->setRightBarButtonItem(navigationItem()->rightBarButtonItem());
        targetProxy->setDestinationFolder(destination);
        targetProxy->setSourceFolder(source);
        if (target->sharedOrOwnActionBarProxy()) target->sharedOrOwnActionBarProxy()->layoutForState(state);
        const auto url = destination ? destination->url() : std::nullopt;
        if (!proxy->checkIfItemsFromArrayCanNavigateToDestinationURL(selection, url)) return;
        // Cleared before the transition starts, so a notification handled meanwhile does not treat
        // this screen as the one on show.
        isVisible_ = false;
        navigation->popToViewController(target, true);
        return;
    }
    auto next = create();
    next->displayProxy()->setFilteringContentType(displayProxy()->filteringContentType());
    auto nextProxy = next->fileOperationProxy();
    nextProxy->setCurrentFolder(folder);
    next->setReferenceItem(folder);
    nextProxy->setDestinationFolder(folder);
    // During a move the source is carried along and the destination follows the user. Starting in
    // A with no source set, opening B gives source A and destination B; opening C from there keeps
    // source A with destination C. Outside an operation both are the opened folder.
    std::shared_ptr<VLFolderItem> source = proxy->isMoveOrCopyFileOperation() ? proxy->sourceFolder() : folder;
    if (!source) source = proxy->currentFolder();
    nextProxy->setSourceFolder(source);
    nextProxy->setFileOperationType(proxy->fileOperationType());
    next->setContentLocation(0);
    if (next->sharedOrOwnActionBarProxy()) next->sharedOrOwnActionBarProxy()->layoutForState(state);
    if (!proxy->checkIfItemsFromArrayCanNavigateToDestinationURL(selection, folder->url())) return;
    isVisible_ = false;
    pushDrillDownScreen(next, folder);
}

// ---- File operations

void VLItemFolderBrowseViewControlleriPhone::prepareScreenForFileOperation(long type) {
    if (type == kFolderBrowseAddToFavorites) {
        VLItemBaseViewControlleriPhone::prepareScreenForFileOperation(type);
        return;
    }
    if (type != kFolderBrowseMove && type != kFolderBrowseCopy) return;
    auto handler = folderHandler();
    auto navigation = navigationController();
    if (isLocalContent() || !handler || isInPartitionSelectionScreen() || !fileOperationProxy()->currentFolder() ||
        !navigation || navigation->viewControllers().size() < 2) {
        return;
    }
    // A data source that holds no array counts as an empty list, so an empty folder still gets its
    // navigation row.
    const pf::Array* shown = dataHelper().dataSource().array();
    dataHelper().setDataSource(
        pf::Value(handler->addNavigationFolderToCurrentFolderData(shown ? *shown : pf::Array{})));
    reloadData();
}

void VLItemFolderBrowseViewControlleriPhone::confirmFileOperation() {
    if (isLocalContent()) return;
    // The operation is reset before the fetch, because setupFetchContentHandlerForFetch reads it
    // to choose between folders only and full content.
    fileOperationProxy()->setDefaultFileOperation();
    clearPersistentDataShowingActivity(true);
    fetchFirstPage();
}

void VLItemFolderBrowseViewControlleriPhone::fileOperationsStarted(const pf::Notification& notification) {
    // A screen out of view leaves the operation first. That sets the state to 0, so the test below
    // then lets the base class handle the notice.
    if (!isVisible()) dropFileOperationMode();
    if (fileOperationProxy()->fileOperationState() != kFolderBrowseStateStarted)
        VLItemBaseViewControlleriPhone::fileOperationsStarted(notification);
}

void VLItemFolderBrowseViewControlleriPhone::fileOperationCancelled(const pf::Notification& notification) {
    if (!fileOperationProxy()->isMoveOrCopyFileOperation()) return;
    // A cancellation posted by this very screen is skipped; only those from elsewhere are passed
    // to the performer.
    if (notification.object().get() == static_cast<pf::Object*>(this)) return;
    operationPerformer()->handleStateCancelling(nullptr);
}

void VLItemFolderBrowseViewControlleriPhone::fileOperationConfirmed(const pf::Notification&) {
    dropFileOperationMode();
}

// Returns at once if no operation is set, so repeated notices do no further work. A hidden screen
// is just marked and reloads when it next appears; a visible one clears its rows and fetches now,
// after the proxy has been reset.
void VLItemFolderBrowseViewControlleriPhone::dropFileOperationMode() {
    auto proxy = fileOperationProxy();
    if (proxy->fileOperationType() == VLFileOperationProxyNone) return;
    markDataSourceForRefresh();
    proxy->setDefaultFileOperation();
    proxy->setSourceAndDestinationToNil();
    proxy->setFileOperationState(0);
    if (isVisible()) {
        clearPersistentDataShowingActivity(true);
        fetchFirstPage();
    }
}

// ---- Upload progress

bool VLItemFolderBrowseViewControlleriPhone::showUploadProgress() {
    if (!uploadProgressBar_) return false;
    uploadProgressBar_->setProgressBarDelegate(folderSelf());
    uploadProgressBar_->setHidden(false);
    return true;
}

void VLItemFolderBrowseViewControlleriPhone::closeUploadProgress() {
    if (!uploadProgressBar_) return;
    uploadProgressBar_->setProgressBarDelegate(nullptr);
    uploadProgressBar_->setHidden(true);
    // Without this reset the next upload would seem stuck: after a bar left at 0.9,
    // updateUploadProgress would ignore values up to 0.9.
    uploadProgressBar_->setProgress(0);
}

// An empty dictionary ends the upload and closes the bar. Otherwise the bar is shown and only
// moves forward: at 0.4, a late 0.3 is ignored and 0.6 is taken. A missing fraction counts as 0,
// so it shows the bar without moving it.
void VLItemFolderBrowseViewControlleriPhone::updateUploadProgress(const pf::Notification& notification) {
    const pf::Dictionary& info = notification.userInfo();
    if (info.empty()) {
        closeUploadProgress();
        VLNetManager::sharedInstance()->isUploading = false;
        return;
    }
    const pf::Value* fraction = info.find(kProgressKey);
    const double progress = fraction ? fraction->doubleValue() : 0;
    showUploadProgress();
    // Never backwards: notices of one upload can arrive out of order.
    if (uploadProgressBar_ && progress > uploadProgressBar_->progressView()->progress())
        uploadProgressBar_->setProgress(progress, true);
}

void VLItemFolderBrowseViewControlleriPhone::uploadCanceledProgress(const pf::Notification&) {
    // Cleared on device screens too, as the flag is shared through the net manager; left set, it
    // would make handleRefreshAtViewAppear bring the bar back.
    VLNetManager::sharedInstance()->isUploading = false;
    // Whatever the service state: a cancelled upload never leaves its bar up.
    if (isLocalContent() && fileOperationProxy()->currentFolder()) closeUploadProgress();
}

// Stops the uploads but does not touch the bar, whose closing is left to the notification
// handlers.
void VLItemFolderBrowseViewControlleriPhone::didPerformProgressCancel() {
    auto net = VLNetManager::sharedInstance();
    net->cancelAllUploads();
    net->isUploading = false;
}

// Redraws local rows when a finished download matches a known item. Each lookup step gives up
// quietly if the notice lacks the expected entry, or if the URL is not a string.
void VLItemFolderBrowseViewControlleriPhone::downloadFinishedNotification(const pf::Notification& notification) {
    auto current = fileOperationProxy()->currentFolder();
    if (!current || current->isLibraryAsset() || contentLocation() != 1) return;
    const pf::Value* entry = notification.userInfo().find("itemDictionary");
    const pf::Dictionary* dictionary = entry ? entry->dictionary() : nullptr;
    if (!dictionary) return;
    const pf::Value* url = dictionary->find("url");
    if (!url || !url->isString()) return;
    // The item is looked up by URL, with no title given. While the list is being edited the reload
    // is skipped.
    if (VLBaseItem::findItemByTitle(std::nullopt, *url->string()) && !isEditing() && tableView())
        tableView()->reloadData();
}

// ---- Observers

void VLItemFolderBrowseViewControlleriPhone::addInitialObservers() {
    VLItemBaseViewControlleriPhone::addInitialObservers();
    // The flag keeps a second call from registering the same handlers twice, which could run them
    // twice per notice.
    if (folderObserversAdded_) return;
    folderObserversAdded_ = true;
    auto me = folderSelf();
    auto center = pf::NotificationCenter::defaultCenter();
    using Self = VLItemFolderBrowseViewControlleriPhone;
    center->addObserver(me, &Self::updateUploadProgress, kVLUploadProgressNotification);
    center->addObserver(me, &Self::uploadCanceledProgress, kVLUploadCanceledNotification);
    center->addObserver(me, &Self::downloadFinishedNotification, kVLWANDownloadFinishedNotification);
    // Decided once, at registration, so a screen whose location changes must remove its observers
    // and add them again, as createWithContentType does.
    if (!isLocalContent()) {
        center->addObserver(me, &Self::fileOperationCancelled, kVLFileOperationCancelledNotification);
        center->addObserver(me, &Self::fileOperationConfirmed, kVLFileOperationConfirmedNotification);
    }
}

// Drops all five names whatever the location, since it may have changed after registration.
// Clearing the flag allows a later addInitialObservers to register afresh, and makes a second
// removal, such as the destructor's, skip this part.
void VLItemFolderBrowseViewControlleriPhone::removeInitialObservers() {
    if (folderObserversAdded_) {
        folderObserversAdded_ = false;
        auto center = pf::NotificationCenter::defaultCenter();
        for (const char* name :
             {kVLUploadProgressNotification, kVLUploadCanceledNotification, kVLWANDownloadFinishedNotification,
              kVLFileOperationCancelledNotification, kVLFileOperationConfirmedNotification}) {
            center->removeObserver(this, name);
        }
    }
    VLItemBaseViewControlleriPhone::removeInitialObservers();
}
