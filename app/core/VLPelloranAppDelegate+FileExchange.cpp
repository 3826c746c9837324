// Files exchanged with other apps: URLs opened in the application, the
// import screen that replaces the window's content, the opening of an item
// in the document viewer through a local file, and the hand-over record.
#include <climits>
#include <cstdlib>

#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLLogSink.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLMusicGenreItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/ALAssetsLibrary_Additions.h"
#include "app/foundation/VLFileLog.h"
#include "platform/foundation/DispatchQueue.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/SignInURLHandler.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/UIConstants.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace {

/// Where the platform puts files other apps hand over.
constexpr char kInboxFolderName[] = "Inbox";

// Resolves symbolic links and ".." parts to an absolute path. The path has to exist: for a missing
// file `realpath` fails and the result is empty, which the caller treats as a refusal.
std::optional<std::string> realPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return std::nullopt;
    return std::string(resolved);
}

// Other apps hand files over in Documents/Inbox; any other path would let
// them make the application move its own files (its store, its indexes).
bool inInbox(const pf::URLPtr& url) {
    if (!url || !url->isFileURL()) return false;
    // Both sides are resolved, because the documents path may itself run through a link and a
    // plain comparison would then fail for a genuine inbox file.
    const std::optional<std::string> inbox = realPath(pf::Home::documents() + "/" + kInboxFolderName);
    const std::optional<std::string> file = realPath(url->path());
    // The added slash keeps the match to whole folder names: "Inbox/a.pdf" passes, while
    // "Inbox2/a.pdf" does not. A path such as "Inbox/../store" has already resolved to "store" and
    // fails as well.
    return inbox && file && pf::hasPrefix(*file, *inbox + "/");
}

}  // namespace

bool VLPelloranAppDelegate::isReceivableFileURL(const pf::URLPtr& url) const {
    return inInbox(url);
}

// Returns true once the move is scheduled, not once it is done. The move itself runs later on the
// main run loop, and a failure there shows up only as an alert and a log line.
bool VLPelloranAppDelegate::openReceivedFile(const pf::URLPtr& url) {
    if (!isReceivableFileURL(url)) {
        neighbours_->showShareTargetErrorAlert();
        return false;
    }
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setBool(true, kVLFileFromExternalSourceReceived);
    defaults->synchronize();
    // Held weakly, so a pending import does not keep the neighbours alive; if they are gone by
    // then, nothing is moved.
    std::weak_ptr<VLAppDelegateNeighbours> weak = neighbours_;
    const std::string text = url->absoluteString();
    pf::RunLoop::main().after(2, this, [weak, url, text] {
        auto n = weak.lock();
        if (!n) return;
        // The sender may have swapped the file for a link meanwhile: looked at again as it is moved.
        if (!inInbox(url)) {
            VLFileLog(VLLogLevelError, VLLogContextSys, "A received file left the inbox before it was moved");
            n->showShareTargetErrorAlert();
            return;
        }
        n->moveToLocalContentFileFromURL(text);
    });
    return true;
}

// The sign-in handler sees the URL first, as its callback arrives by the same route as a received
// file. What it declines is treated as a file, and the answer is true even when the import is
// refused, since the user has been told by then.
std::optional<bool> VLPelloranAppDelegate::openURL(pf::Application&, const pf::URLPtr& url,
                                                   const pf::Dictionary& options) {
    const std::string source = options[pf::kApplicationOpenURLOptionsSourceApplicationKey].stringValue();
    if (pf::SignInURLHandler::handleURL(url, source, options[pf::kApplicationOpenURLOptionsAnnotationKey])) return true;
    // Files opened from other apps arrive in this form too: the same guarded import.
    openReceivedFile(url);
    return true;
}

std::optional<bool> VLPelloranAppDelegate::openURL(pf::Application&, const pf::URLPtr& url,
                                                   const std::string& sourceApplication, const pf::Value& annotation) {
    if (pf::SignInURLHandler::handleURL(url, sourceApplication, annotation)) return true;
    openReceivedFile(url);
    return true;
}

// Shows the folder that holds a received file. An address that cannot be parsed is passed on as no
// path, and without a resulting folder or a root screen nothing happens.
void VLPelloranAppDelegate::showLocalContentSubfolderWithFileURLFrom3rdPartyApps(const std::string& fileURL) {
    pf::URLPtr url = pf::URL::URLWithString(fileURL);
    const std::optional<std::string> folder = VLLocalContentManager::getLocalPathForSpecificItemPath(
        url ? std::optional<std::string>(url->path()) : std::nullopt);
    if (!folder) return;
    auto root = rootScreen();
    if (!root) return;
    if (isTablet()) {
        // The tablet steps depend on their order: back to the root of the stack first, then the
        // on-device category if it is not already active, and the folder last, inside that
        // category.
        if (auto navigation = root->navigationControllerForScreens())
            navigation->popToRootViewControllerAnimated(false);
        if (root->activeControllerType() != 6) root->loadOnDeviceCategoryAndAutoNavigate(false);
        root->loadOnFolderDeviceCategory(*folder);
        return;
    }
    // The getting-started screens are up: the file is kept, its folder not shown.
    auto screen = currentViewController();
    auto presented = screen ? screen->presentedViewController() : nullptr;
    if (presented && presented->view()->tag() == 9) return;
    root->showLocalContentSubfolder(*folder);
}

// Replaces the window's root outright, so the normal screens leave the window but stay owned by
// `rootNavigationController_`. `dismissImportController` puts them back.
void VLPelloranAppDelegate::presentImportController(const std::shared_ptr<pf::ViewController>& controller) {
    if (controller && window_) window_->setRootViewController(controller);
}

void VLPelloranAppDelegate::dismissImportController() {
    if (window_) window_->setRootViewController(rootNavigationController_);
}

void VLPelloranAppDelegate::restoreTransferUrlsToDefault() {
    {
        // The lock covers only the clearing. The notification goes out after its release, because
        // an observer that runs within the post and calls `currentItemForSharing` would otherwise
        // wait for a mutex its own thread holds.
        std::lock_guard lock(handOverMutex_);
        URLsTransferedBetweenApps_ = pf::Dictionary();
    }
    pf::NotificationCenter::defaultCenter()->postNotificationName(VLTransferFileBetweenAppsNotification, nullptr,
                                                                  pf::Dictionary{{kVLTransferEndedKey, true}});
}

// Hands out a shared pointer copied under the lock, so the item stays alive for the caller even if
// another thread replaces it at once.
std::shared_ptr<VLBaseItem> VLPelloranAppDelegate::currentItemForSharing() const {
    std::lock_guard lock(handOverMutex_);
    return currentItemForSharing_;
}

void VLPelloranAppDelegate::setCurrentItemForSharing(std::shared_ptr<VLBaseItem> item) {
    std::lock_guard lock(handOverMutex_);
    currentItemForSharing_ = std::move(item);
}

// Created on first use. The lock keeps two threads from each creating a library when they ask at
// the same time.
std::shared_ptr<pf::AssetsLibrary> VLPelloranAppDelegate::assetLibrary() {
    std::lock_guard lock(lazyMutex_);
    if (!assetLibrary_) assetLibrary_ = pf::AssetsLibrary::create();
    return assetLibrary_;
}

namespace {

/// The asset's bytes in its temporary file: the file's URL, none when there
/// is no path or the copy failed (a viewer would get a missing file).
pf::URLPtr writeAssetToTemporaryFile(const pf::AssetPtr& asset) {
    const std::shared_ptr<pf::AssetRepresentation> representation = asset ? asset->defaultRepresentation() : nullptr;
    if (!representation) return nullptr;
    const std::string path = temporaryFilePath(*representation);
    if (path.empty() || !writeToPath(*representation, path)) return nullptr;
    return pf::URL::fileURLWithPath(path);
}

}  // namespace

// Opens an item in the document viewer through a local file. Folders, albums, artists, genres and
// categories are containers without a file of their own and are turned away. The file then comes
// from one of three sources: the downloaded copy, an asset the item already holds, or an asset
// fetched by its address. All three end in `prepareCurrentController`, which ignores a null URL.
void VLPelloranAppDelegate::presentDocumentViewForItem(const std::shared_ptr<VLBaseItem>& item,
                                                       const std::shared_ptr<pf::View>& itemView) {
    if (!item || std::dynamic_pointer_cast<VLFolderItem>(item) || std::dynamic_pointer_cast<VLMusicAlbumItem>(item) ||
        std::dynamic_pointer_cast<VLMusicArtistItem>(item) || std::dynamic_pointer_cast<VLMediaCategoryItem>(item) ||
        std::dynamic_pointer_cast<VLMusicGenreItem>(item))
        return;
    const std::shared_ptr<pf::NavigationController> navigation = getCurrentNavigationController();
    const std::shared_ptr<pf::ViewController> screen = navigation ? navigation->visibleViewController() : nullptr;
    setCurrentItemForSharing(item);
    const auto content = VLContentScreenOf(screen);
    // On a local-content screen the item passes as it is; on other screens, or with no content
    // screen at all, it must be completely downloaded.
    if (!(content && content->isLocalContent()) && !item->isCompletelyDownloaded()) return;
    setURLTransferedBetweenApps(kVLBaseItemUrl, item->itemUrl().value_or(""));
    if (!item->isLibraryAsset()) {
        const std::optional<std::string> path = item->pathToDownloadedItem();
        prepareCurrentController(screen, itemView, path && !path->empty() ? pf::URL::fileURLWithPath(*path) : nullptr);
        return;
    }
    // With the asset at hand the copy is written on the calling thread, so a large asset holds up
    // the caller until it is on disk.
    if (const auto held = std::dynamic_pointer_cast<pf::Asset>(item->asset())) {
        prepareCurrentController(screen, itemView, writeAssetToTemporaryFile(held));
        return;
    }
    // The fetch may outlast the screen. Weak references let the screen and the view go meanwhile;
    // a vanished screen arrives as null and `prepareCurrentController` then does nothing.
    std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
    std::weak_ptr<pf::ViewController> weakScreen = screen;
    std::weak_ptr<pf::View> weakView = itemView;
    assetLibrary()->assetForURL(
        item->assetURL(),
        [weak, weakScreen, weakView](const pf::AssetPtr& asset) {
            if (!asset) return;
            // The copy stays on the library's thread; the screen is told on the main thread.
            pf::URLPtr url = writeAssetToTemporaryFile(asset);
            pf::DispatchQueue::main().async([weak, weakScreen, weakView, url] {
                if (auto self = weak.lock()) self->prepareCurrentController(weakScreen.lock(), weakView.lock(), url);
            });
        },
        [](const pf::ErrorPtr& error) {
            VLLogLine(4, 8,
                      VLLogMessageWithPrefix("VLPelloranAppDelegate", "presentDocumentViewForItem:inView:",
                                             "Error while trying to fetch an asset item from the assets library. "
                                             "Reason: " +
                                                 (error ? error->description() : std::string("(null)")) + " "));
        });
}

// Last step before the viewer opens. It does nothing without a URL and a controller, or when the
// screen is no content screen, has no action bar proxy, or has its action bar in state 1.
void VLPelloranAppDelegate::prepareCurrentController(const std::shared_ptr<pf::ViewController>& controller,
                                                     const std::shared_ptr<pf::View>& itemView, const pf::URLPtr& url) {
    if (!url || url->relativeString().empty() || !controller) return;
    const auto content = VLContentScreenOf(controller);
    if (!content || !content->hasActionBarProxy() || content->actionBarState() == 1) return;
    const std::string text = url->absoluteString();
    switch (content->screenKind()) {
        case VLContentScreen::Kind::phoneItemList:
            // A true result means the long-press route has shown the viewer. On false the code
            // goes on to the general call at the end.
            if (content->showDocumentViewerWithURLforLongPress(text)) return;
            break;
        case VLContentScreen::Kind::tabletCategory:
            if (itemView) {
                // The viewer zooms out of the item's place on the screen.
                const std::shared_ptr<pf::View> from =
                    content->listStyle() == 2 ? content->tableView() : itemView->superview();
                // A frame is given in its superview's coordinates, so it is converted from there
                // to the controller's view. A frame at (10, 20) in a superview that sits at (0,
                // 100) becomes (10, 120). In list style 2 the table takes the superview's place.
                if (from)
                    content->setLastContentRect(from->convertRectToView(itemView->frame(), controller->view().get()));
            }
            break;
        case VLContentScreen::Kind::other:
            break;
    }
    content->showDocumentViewerWithURL(text);
}
