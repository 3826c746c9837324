// The browse screen as the action bar's delegate and presenter while the menu
// is up: the faux pop-over, search, sorting and filters, importing a picked
// document, the notifications panel, now playing, the connectivity taps,
// refreshing and the reconnection alert.

#include <filesystem>

#include "app/actionbar/VLActionBarButton.h"
#include "app/actionbar/VLActionBarController.h"
#include "app/actionbar/VLMenuOverlay.h"
#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLFileLog.h"
#include "app/moments/VLImportPresentation.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/search/VLAdvSearchProxy.h"
#include "app/toolkit/UIAlertController_TextFieldAlerts.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/URL.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Window.h"

namespace {

// Names the bar button that presentSearch looks up, so that the simple search pop-over can point
// at it.
constexpr long kBrowseSearchButtonType = 13;
constexpr long kBrowseOpenNotificationsLessonType = 10;
// Both sizes are positive, so displayFauxPopoverWithViewController takes them as they are instead
// of filling the area below the sender.
constexpr double kBrowseSearchPopoverWidth = 320;
constexpr double kBrowseSearchPopoverHeight = 60;

}  // namespace

// ---- Answers

std::shared_ptr<VLPresentationProxy> VLBrowseTableViewControlleriPhone::presentationProxy() const {
    // The cast goes through browseSelf(), so the caller shares ownership of the screen. It gives
    // null if the screen does not have that interface.
    return std::dynamic_pointer_cast<VLPresentationProxy>(browseSelf());
}

// Answers null until the view is loaded, because asking view() earlier would load it as a side
// effect. The const_cast is there because view() is not a const method.
std::shared_ptr<pf::View> VLBrowseTableViewControlleriPhone::displayWindow() const {
    return isViewLoaded() ? const_cast<VLBrowseTableViewControlleriPhone*>(this)->view() : nullptr;
}

// Only the value 1 from serviceOK() counts as connected. The menu's section count, row count and
// row tags all hang on this answer, so a change here changes the table's shape.
bool VLBrowseTableViewControlleriPhone::deviceConnectionOK() const {
    return VLPelloranConnectionManager::sharedInstance()->serviceOK() == 1;
}

bool VLBrowseTableViewControlleriPhone::deviceScanningComplete() const {
    return !VLPelloranConnectionManager::sharedInstance()->isScanning();
}

void VLBrowseTableViewControlleriPhone::reloadData() {
    // The table is looked up at the time of the call and may be absent, in which case nothing is
    // reloaded.
    if (auto table = rootTableView()) table->reloadData();
}

void VLBrowseTableViewControlleriPhone::reloadDisplayData() {
    reloadData();
}

// ---- The faux pop-over

void VLBrowseTableViewControlleriPhone::createFauxPopover() {
    // One overlay is made on first use and kept for search and notifications alike. The reference
    // window is set again on every call, so it follows the current view.
    if (!fauxPopover_) {
        fauxPopover_ = VLMenuOverlay::initWithFrame<VLViewControllerMenuOverlay>({});
        fauxPopover_->setLayoutType(2);
    }
    fauxPopover_->setReferenceWindow(view());
}

// Shows a screen in the shared overlay, pointing at the sender. A sender that is null or not a
// view counts as an empty frame at the origin, and a null screen changes nothing.
void VLBrowseTableViewControlleriPhone::displayFauxPopoverWithViewController(
    const std::shared_ptr<pf::ViewController>& screen, const pf::ObjectPtr& sender, pf::Size size) {
    if (!screen) return;
    createFauxPopover();
    auto senderView = std::dynamic_pointer_cast<pf::View>(sender);
    const pf::Rect frame = senderView ? senderView->frame() : pf::Rect{};
    auto superview = senderView ? senderView->superview() : nullptr;
    double width = size.width;
    double height = size.height;
    // A zero or negative side means "fill": the full view width, and the height left under the
    // sender. In a view 480 high with a sender at y 20 and 44 high, that is 480 - 20 - 44 = 416.
    if (width <= 0 || height <= 0) {
        width = view()->bounds().size.width;
        height = view()->bounds().size.height - frame.origin.y - frame.size.height;
    }
    // The screen and the overlay get the same size before the overlay is shown, so the content
    // fits the menu area.
    screen->view()->setFrame({0, 0, width, height});
    fauxPopover_->setMenuSize({width, height});
    fauxPopover_->setDisplayViewController(screen);
    // The anchor is the middle of the sender's width and 70 percent down its height. A frame of
    // {100, 20, 40, 44} gives x = 100 + 20 = 120 and y = 20 + 30.8 = 50.8.
    pf::Point from{frame.origin.x + 0.5 * frame.size.width, frame.origin.y + 0.7 * frame.size.height};
    // A frame is expressed in its superview's coordinates, while the overlay works against this
    // screen's view, so the point is converted. Without a superview it is used unchanged.
    if (superview) from = superview->convertPointToView(from, view().get());
    fauxPopover_->showFromPoint(from);
}

// ---- Search, sorting and filters

void VLBrowseTableViewControlleriPhone::presentSearch(const pf::ObjectPtr&) {
    // Chooses between two searches: the advanced screen if the API version supports it, otherwise
    // a small search field in the faux pop-over.
    addAppFlowStep("Search Tapped");
    auto neighbours = VLBrowseMenuNeighbours::current();
    if (VLAPIVersionsManager::sharedInstance()->isAdvancedSearchSupported()) {
        unsigned long type = searchContentType_;
        // The delegate's content type wins if it has one; otherwise the type last stored by this
        // screen is used.
        if (auto main = delegate()) type = main->searchContentType().value_or(type);
        std::optional<std::string> itemPath;
        if (navigationControllerForScreens_) {
            if (auto top = std::dynamic_pointer_cast<VLItemBaseViewControlleriPhone>(
                    navigationControllerForScreens_->topViewController())) {
                // A path is passed on only if the top list shows a folder. For other items it
                // stays empty.
                if (auto folder = std::dynamic_pointer_cast<VLFolderItem>(top->referenceItem()))
                    itemPath = folder->folderAbsUrl();
            }
        }
        neighbours->presentAdvancedSearch(type, itemPath);
        // While this is set, shouldDismissPresentingViewController refuses to close what is
        // presented. prepareForSearchDismiss clears it again.
        advancedSearchOnScreen_ = true;
        return;
    }
    if (fauxPopover_) fauxPopover_->hide();
    // The search screen is kept between uses. If none could be made, nothing is stored and the
    // next tap asks again.
    if (!searchController_) searchController_ = neighbours->simpleSearchScreen();
    if (!searchController_) return;
    pf::ObjectPtr button;
    // Without an action bar the button stays null, and the pop-over is then placed from the
    // origin.
    if (actionBarProxy_)
        button = std::static_pointer_cast<pf::Object>(actionBarProxy_->actionBarButtonForType(kBrowseSearchButtonType));
    displayFauxPopoverWithViewController(searchController_, button,
                                         {kBrowseSearchPopoverWidth, kBrowseSearchPopoverHeight});
}

void VLBrowseTableViewControlleriPhone::prepareForSearchDismiss(const pf::Value& toRootMenu) {
    // Cleared first on both paths, otherwise hideModalsAndMenues would go on sparing presented
    // screens after the search is gone.
    advancedSearchOnScreen_ = false;
    if (toRootMenu.boolValue()) {
        presentBrowseMenu(nullptr);
        return;
    }
    // Only a return to an open category marks its list as coming back from search; the way to the
    // root menu has emptied the container.
    if (auto top = visibleItemScreen()) top->backFromAdvancedSearch = true;
}

void VLBrowseTableViewControlleriPhone::navigateToAggregateItem(const pf::Dictionary& item,
                                                                const pf::Value& searchContentType) {
    // Prepares the stored navigation stack and opens nothing here. didSelectItem makes the same
    // call with true as the last argument and then also starts the navigation.
    VLAdvSearchProxy::prepareNavigationStackForAggregateItemType(searchContentType.integerValue(), item, false);
}

void VLBrowseTableViewControlleriPhone::didSelectItem(const pf::Dictionary& item, const pf::Value& forContent) {
    VLAdvSearchProxy::prepareNavigationStackForAggregateItemType(forContent.integerValue(), item, true);
    if (auto top = visibleItemScreen()) {
        // Both flags are set before attemptToAutoNavigate, so the list starts that attempt with
        // auto navigation on and the return-from-search mark off.
        top->shouldAutoNavigate = true;
        top->backFromAdvancedSearch = false;
        top->attemptToAutoNavigate();
    }
}

void VLBrowseTableViewControlleriPhone::performNavigation(const pf::Value& searchContentType) {
    // The content type is translated into a menu tag and then takes the same way as a row tap.
    // Passing true keeps the stored navigation stack, which handleSelectionWithTag would otherwise
    // empty.
    const long long tag = VLAdvSearchProxy::navigationTagForSearchContentType(searchContentType.integerValue());
    if (actionBarProxy_) actionBarProxy_->bringToFront();
    handleSelectionWithTag(static_cast<long>(tag), true);
}

void VLBrowseTableViewControlleriPhone::performSearchForKey(const std::optional<std::string>& key) {
    // The search runs only if the top screen of the container is an item list. The pop-over is
    // hidden in either case.
    if (navigationControllerForScreens_) {
        if (auto top = std::dynamic_pointer_cast<VLItemBaseViewControlleriPhone>(
                navigationControllerForScreens_->topViewController()))
            top->performSearchWithKey(key);
    }
    if (fauxPopover_) fauxPopover_->hide();
}

void VLBrowseTableViewControlleriPhone::presentSortOptions(const pf::ObjectPtr& sender) {
    VLBrowseMenuNeighbours::current()->presentSortOptions(sender);
}

void VLBrowseTableViewControlleriPhone::presentMetadataFiltersOptions(const pf::ObjectPtr&) {
    auto neighbours = VLBrowseMenuNeighbours::current();
    // The filter type follows from the open category. Zero or less ends the method before the
    // event is sent, so the event counts only taps that lead to a filter screen.
    const long filterType = neighbours->filterTypeForContent(activeControllerType_);
    if (filterType <= 0) return;
    neighbours->sendEvent("Activity", "Operation Type: Open Filter Module from menu", "MetadataFilters");
    neighbours->displayMetadataFilters(filterType);
}

// ---- Settings, battery, cast devices, Wi-Fi

void VLBrowseTableViewControlleriPhone::presentSettings(const pf::ObjectPtr&) {
    VLBrowseMenuNeighbours::current()->presentSettings();
}

void VLBrowseTableViewControlleriPhone::presentBatteryStatus(const pf::ObjectPtr&) {
    VLBrowseMenuNeighbours::current()->presentBatteryStatus();
}

void VLBrowseTableViewControlleriPhone::presentStreamingDeviceList(const pf::ObjectPtr&) {
    // Open menus and dismissable modals go first, so the device list is not requested while they
    // are still up.
    hideModalsAndMenues(false);
    VLBrowseMenuNeighbours::current()->presentStreamingDeviceList();
}

void VLBrowseTableViewControlleriPhone::presentWiFiConnections(const pf::ObjectPtr&) {
    auto neighbours = VLBrowseMenuNeighbours::current();
    // In Wi-Fi mode the list of connections is shown, otherwise the choice of device.
    if (VLPelloranConnectionManager::sharedInstance()->wifiMode()) {
        neighbours->presentWiFiConnections();
    } else {
        neighbours->presentDeviceSelection();
    }
}

// ---- Opening a file from another app

void VLBrowseTableViewControlleriPhone::presentOpenFile(const pf::ObjectPtr&) {
    // A new menu is made for each tap and held in documentMenu_. The type "public.data" is the
    // broad system type for file data, so the menu is not tied to one format.
    documentMenu_ = std::make_shared<pf::DocumentMenuViewController>(std::vector<std::string>{"public.data"},
                                                                     pf::DocumentPickerMode::Import);
    documentMenu_->setDelegate(std::dynamic_pointer_cast<pf::DocumentMenuDelegate>(browseSelf()));
    documentMenu_->setModalPresentationStyle(pf::ModalPresentationStyle::FormSheet);
    presentViewController(documentMenu_, true, nullptr);
}

void VLBrowseTableViewControlleriPhone::didPickDocumentPicker(
    const std::shared_ptr<pf::DocumentMenuViewController>&,
    const std::shared_ptr<pf::DocumentPickerViewController>& picker) {
    if (!picker) return;
    VLBrowseMenuNeighbours::current()->sendEvent(
        "Activity", "User picked a shared extension via <Open File> PNX option", "OpenDocumentPickerOfExternalApp");
    // The picker gets this screen as its delegate before it is presented, so the chosen document
    // arrives in didPickDocumentAtURL.
    picker->setDelegate(std::dynamic_pointer_cast<pf::DocumentPickerDelegate>(browseSelf()));
    picker->setModalPresentationStyle(pf::ModalPresentationStyle::FormSheet);
    // The menu is still up when it hands the picker on.
    if (presentedViewController()) dismissViewControllerAnimated(false);
    presentViewController(picker, true, nullptr);
}

void VLBrowseTableViewControlleriPhone::didPickDocumentAtURL(const std::shared_ptr<pf::DocumentPickerViewController>&,
                                                             const std::shared_ptr<pf::URL>& url) {
    // A missing URL is logged as an empty text and then ends the method, as does a URL that is not
    // a file.
    const std::string text = url ? url->absoluteString() : std::string();
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "UIDocumentPickerViewController - didPickDocumentAtURL %@", text);
    if (!url || !url->isFileURL()) return;
    // The import screen builds the device path from the file's name: a name
    // that could leave the destination folder is not handed on.
    const std::string name = std::filesystem::path(url->path()).filename().string();
    // The name checked is the last path component alone: "/tmp/in/report.pdf" is tested as
    // "report.pdf".
    if (!isSafeFileOrFolderName(name)) {
        VLFileLog(VLLogLevelInfo, VLLogContextSys, "picked document refused, unsafe name: %@", text);
        return;
    }
    std::weak_ptr<VLBrowseTableViewControlleriPhone> weak = browseSelf();
    // The import screen is made in a later turn of the main queue, after this callback has
    // returned. The capture is weak because the browse screen may be gone by then; the URL text is
    // copied for the same reason.
    pf::DispatchQueue::main().async([weak, text] {
        auto browse = weak.lock();
        if (!browse) return;
        // If no import screen can be made, the import ends here without presenting anything.
        auto screen = VLBrowseMenuNeighbours::current()->makeImportScreen(text);
        if (!screen) return;
        VLSetImportDelegate(screen, std::static_pointer_cast<VLDocumentPickerUploaderViewControllerDelegate>(browse));
        if (auto app = VLAppDelegateProvider::current()) app->presentImportController(screen);
    });
}

void VLBrowseTableViewControlleriPhone::didChooseAFolder() {
    // The toast prefers the superview, so that it is not tied to this screen's own view.
    // viewIfLoaded() is the fallback and does not force a load.
    auto host = isViewLoaded() ? view()->superview() : nullptr;
    VLBrowseMenuNeighbours::current()->showImportToast(host ? host : viewIfLoaded());
}

void VLBrowseTableViewControlleriPhone::didFinishActivity() {
    // The counterpart of presentImportController in didPickDocumentAtURL: the app delegate
    // presented the import screen, so it also takes it down.
    if (auto app = VLAppDelegateProvider::current()) app->dismissImportController();
}

void VLBrowseTableViewControlleriPhone::didEncounterSpaceProblemWithAlert(
    const std::shared_ptr<pf::AlertController>& alert) {
    if (alert) presentViewController(alert, true, nullptr);
}

// ---- Notifications panel and now playing

void VLBrowseTableViewControlleriPhone::presentNotifications(const pf::ObjectPtr& sender) {
    displayNotificationsPanel(sender);
}

void VLBrowseTableViewControlleriPhone::displayNotificationsPanel(const pf::ObjectPtr& sender) {
    auto neighbours = VLBrowseMenuNeighbours::current();
    // Marked complete before the panel is built, so the lesson counts as done even if no
    // notifications screen can be made.
    neighbours->markNotificationsOfTypeComplete(kBrowseOpenNotificationsLessonType);
    hideModalsAndMenues(false);
    if (!notificationsVC_) notificationsVC_ = neighbours->makeNotificationsScreen();
    if (!notificationsVC_) return;
    if (!panelNavigation_) panelNavigation_ = std::make_shared<VLNavigationViewControlleriPhone>();
    const auto& held = panelNavigation_->viewControllers();
    // The navigation stack is reused between openings, so the screen is pushed only if it is not
    // yet in it. A second push of the same screen would put it on the stack twice.
    if (std::find(held.begin(), held.end(), notificationsVC_) == held.end())
        panelNavigation_->pushViewController(notificationsVC_, false);
    // The size {0, 0} asks for the fallback: full width and the height below the sender.
    displayFauxPopoverWithViewController(panelNavigation_, sender, {0, 0});
}

void VLBrowseTableViewControlleriPhone::showNowPlaying(const pf::ObjectPtr&) {
    // The player screen is kept until doneButtonWasPressed drops it, so reopening before that
    // shows the same one. If it is already presented, a second tap does nothing.
    if (!nowPlayingViewController_)
        nowPlayingViewController_ = VLBrowseMenuNeighbours::current()->makeNowPlayingScreen();
    if (!nowPlayingViewController_ || presentedViewController() == nowPlayingViewController_) return;
    presentViewController(nowPlayingViewController_, true, nullptr);
}

void VLBrowseTableViewControlleriPhone::doneButtonWasPressed() {
    if (!nowPlayingViewController_) return;
    dismissViewControllerAnimated(true);
    // Dropping the pointer makes the next showNowPlaying build a new screen. It also ends the
    // comparisons with the presented screen in isLocalContent and
    // shouldDismissPresentingViewController.
    nowPlayingViewController_.reset();
}

// ---- The connectivity view and the connect button

void VLBrowseTableViewControlleriPhone::didPerformConnectivityViewGesture(const pf::ObjectPtr& gesture) {
    // The delegate is asked first, and true from it means the tap is dealt with. Otherwise the tap
    // is ignored while something is presented, so no second screen is stacked on it.
    if (auto main = delegate(); main && main->didPerformConnectivityViewGesture(gesture)) return;
    if (presentedViewController()) return;
    hideMenus();
    presentWiFiConnections(pf::ObjectPtr());
}

void VLBrowseTableViewControlleriPhone::connectToSomething(const pf::ObjectPtr&) {
    // The connect button takes the same path as a tap on the connectivity diagram, including its
    // checks.
    didPerformConnectivityViewGesture(nullptr);
}

// ---- Refresh, the web file manager and the reconnection alert

void VLBrowseTableViewControlleriPhone::handleRefresh(const pf::ObjectPtr&) {
    auto presented = presentedViewController();
    // A presented view with tag 9 blocks the refresh, the same tag that
    // shouldDismissPresentingViewController spares. The loaded check comes first so that reading
    // the tag does not load a view.
    if (presented && presented->isViewLoaded() && presented->view()->tag() == 9) return;
    if (!presented) {
        refresh(nullptr);
        return;
    }
    // A movie player is never dismissed from here, so no refresh follows.
    if (VLBrowseMenuNeighbours::current()->moviePlayerPresented()) return;
    std::weak_ptr<VLBrowseTableViewControlleriPhone> weak = browseSelf();
    // The refresh waits for the dismissal to complete, so the list is refreshed once it is
    // uncovered. The weak capture covers the screen going away in between.
    dismissViewControllerAnimated(false, [weak] {
        if (auto s = weak.lock()) s->refresh(nullptr);
    });
}

void VLBrowseTableViewControlleriPhone::presentFerrowyn() {
    presentFerrowynLink(VLAPIVersionsManager::sharedInstance()->getFerrowynLink());
}

void VLBrowseTableViewControlleriPhone::presentFerrowynLink(const std::optional<std::string>& link) {
    // A missing link and one that cannot be parsed both give a null URL, and the check below
    // refuses them together.
    auto url = link ? pf::URL::URLWithString(*link) : nullptr;
    std::string scheme = url ? url->scheme().value_or("") : std::string();
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    // A device-supplied link opens only as a web page.
    if (!url || (scheme != "http" && scheme != "https") || url->host().value_or("").empty()) {
        VLFileLog(VLLogLevelInfo, VLLogContextShowC, "web file manager link missing or refused: %@", link.value_or(""));
        return;
    }
    VLBrowseMenuNeighbours::current()->openWebFileManager(*link);
}

void VLBrowseTableViewControlleriPhone::reestablishAlertClicked(long tag, long) {
    // Alerts with another tag are ignored, and the index of the pressed button plays no part.
    if (tag != kReestablishAlertTag) return;
    if (auto app = VLAppDelegateProvider::current()) app->setIsReestablishingConnection(true);
    if (isTabletMenu()) {
        refresh(nullptr);
        return;
    }
    // On the phone the old container is replaced first, so open category screens are discarded
    // before the menu is shown again. The tablet refreshes in place instead.
    resetNavigationlayout();
    presentBrowseMenu(nullptr);
}
