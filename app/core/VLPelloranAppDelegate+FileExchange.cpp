// Files exchanged with other apps: URLs opened in the application, the
// import screen that replaces the window's content, and the hand-over record.
#include <climits>
#include <cstdlib>

#include "app/core/VLLocalContentManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/SignInURLHandler.h"
#include "platform/ui/UIConstants.h"
#include "platform/ui/Window.h"

namespace {

/// Where the platform puts files other apps hand over.
constexpr char kInboxFolderName[] = "Inbox";

std::optional<std::string> realPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return std::nullopt;
    return std::string(resolved);
}

}  // namespace

bool VLPelloranAppDelegate::isReceivableFileURL(const pf::URLPtr& url) const {
    // Other apps hand files over in Documents/Inbox; any other path would let
    // them make the application move its own files (its store, its indexes).
    if (!url || !url->isFileURL()) return false;
    const std::optional<std::string> inbox = realPath(pf::Home::documents() + "/" + kInboxFolderName);
    const std::optional<std::string> file = realPath(url->path());
    return inbox && file && pf::hasPrefix(*file, *inbox + "/");
}

bool VLPelloranAppDelegate::openReceivedFile(const pf::URLPtr& url) {
    if (!isReceivableFileURL(url)) {
        neighbours_->showShareTargetErrorAlert();
        return false;
    }
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setBool(true, kVLFileFromExternalSourceReceived);
    defaults->synchronize();
    std::weak_ptr<VLAppDelegateNeighbours> weak = neighbours_;
    const std::string text = url->absoluteString();
    pf::RunLoop::main().after(2, this, [weak, text] {
        if (auto n = weak.lock()) n->moveToLocalContentFileFromURL(text);
    });
    return true;
}

std::optional<bool> VLPelloranAppDelegate::openURL(pf::Application&, const pf::URLPtr& url,
                                                   const pf::Dictionary& options) {
    const std::string source = options[pf::kApplicationOpenURLOptionsSourceApplicationKey].stringValue();
    if (pf::SignInURLHandler::handleURL(url, source, options[pf::kApplicationOpenURLOptionsAnnotationKey]))
        return true;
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

void VLPelloranAppDelegate::showLocalContentSubfolderWithFileURLFrom3rdPartyApps(const std::string& fileURL) {
    pf::URLPtr url = pf::URL::URLWithString(fileURL);
    const std::optional<std::string> folder =
        VLLocalContentManager::getLocalPathForSpecificItemPath(url ? std::optional<std::string>(url->path())
                                                                   : std::nullopt);
    if (!folder) return;
    auto root = rootScreen();
    if (!root) return;
    if (isTablet()) {
        if (auto navigation = root->navigationControllerForScreens()) navigation->popToRootViewControllerAnimated(false);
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

void VLPelloranAppDelegate::presentImportController(const std::shared_ptr<pf::ViewController>& controller) {
    if (controller && window_) window_->setRootViewController(controller);
}

void VLPelloranAppDelegate::dismissImportController() {
    if (window_) window_->setRootViewController(rootNavigationController_);
}

void VLPelloranAppDelegate::restoreTransferUrlsToDefault() {
    {
        std::lock_guard lock(handOverMutex_);
        URLsTransferedBetweenApps_ = pf::Dictionary();
    }
    pf::NotificationCenter::defaultCenter()->postNotificationName(VLTransferFileBetweenAppsNotification, nullptr,
                                                                  pf::Dictionary{{kVLTransferEndedKey, true}});
}
