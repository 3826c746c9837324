/*
 * Runs the folder list as a cycle of request, answer and redraw. A tap on a folder, a change of
 * root partition, a retry or a new folder leads to a fetch, the performer's answer goes to
 * listingAnswered, and that method settles the path back up, the root flag and the rows before it
 * reloads the table. The table methods read just this stored state and the device manager, so
 * state has to be set before a reload. isContentLoaded_ ties the overlay to the row count, and
 * listingRun_ decides which answer may still change the screen. Callbacks hold the screen weakly
 * and do nothing once it is gone.
 */
#include "app/moments/VLDocumentPickerUploaderViewController.h"

#include <algorithm>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/moments/VLDocumentPickerConstants.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/transfers/VLZRVOperationsPerformer.h"
#include "extensions/shared/VLEAPIVersionsManager.h"
#include "extensions/shared/VLEBaseItem.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEFolderItem.h"
#include "extensions/shared/VLEServiceStatusDelegate.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Toolbar.h"

namespace {

// Taken off the bottom of the view for the toolbar; the table and the overlay share what remains.
constexpr double kUploaderToolbarHeight = 44;

/// The application's media-server performer as the extension core's
/// discovery asks it for the gateway's service status.
class VLUploaderServiceStatus final : public VLEServiceStatusDelegate {
public:
    // Shares the screen's own performer, so discovery and folder listings go through one object.
    explicit VLUploaderServiceStatus(std::shared_ptr<VLZRVOperationsPerformer> performer)
        : performer_(std::move(performer)) {}
    // The authentication argument is dropped and the performer gets nullptr in its place, so the
    // status request is made without the caller's credentials.
    void serviceStatusRequestWithIP(const std::string& address, const Authentication&,
                                    StatusCompletion completion) override {
        // The discovery names the scheme; the performer adds its own.
        std::string host = address;
        if (host.rfind("http://", 0) == 0) host.erase(0, 7);
        performer_->serviceStatusRequestWithIP(host, nullptr, std::move(completion));
    }

private:
    std::shared_ptr<VLZRVOperationsPerformer> performer_;
};

// Folders are compared by URL because a new listing may bring new objects for the same folder. A
// folder without a URL matches nothing, itself included.
bool uploaderSameFolder(const VLEFolderItem& a, const VLEFolderItem& b) {
    return a.url && b.url && *a.url == *b.url;
}

}  // namespace

// Creation takes two steps because the observers need a weak pointer to the screen, which exists
// only once a shared pointer owns it. A screen built by the constructor alone has no performer and
// no observers.
std::shared_ptr<VLDocumentPickerUploaderViewController> VLDocumentPickerUploaderViewController::create(
    std::shared_ptr<VLEDeviceManager> deviceManager) {
    auto screen = std::make_shared<VLDocumentPickerUploaderViewController>(std::move(deviceManager));
    screen->initWithCoder();
    return screen;
}

// The argument is tested before it is moved from; with none given the screen works on the shared
// manager, so deviceManager_ is used without null checks elsewhere.
VLDocumentPickerUploaderViewController::VLDocumentPickerUploaderViewController(
    std::shared_ptr<VLEDeviceManager> deviceManager)
    : deviceManager_(deviceManager ? std::move(deviceManager) : VLEDeviceManager::sharedManager()) {}

VLDocumentPickerUploaderViewController::~VLDocumentPickerUploaderViewController() = default;

std::shared_ptr<VLDocumentPickerUploaderViewController> VLDocumentPickerUploaderViewController::selfScreen() {
    return self<VLDocumentPickerUploaderViewController>();
}

// The performer has to exist before the service-status delegate that wraps it. The observers start
// here, before the view is loaded, so the reactions they call must cope with outlets that are
// still null.
void VLDocumentPickerUploaderViewController::initWithCoder() {
    operationPerformer_ = VLZRVOperationsPerformer::create();
    serviceStatusDelegate_ = std::make_shared<VLUploaderServiceStatus>(operationPerformer_);
    std::weak_ptr<VLDocumentPickerUploaderViewController> weak = selfScreen();
    auto center = pf::NotificationCenter::defaultCenter();
    // Posted on any thread; the screen changes on the main one.
    deviceManagerObserver_ = center->addObserverForName(kVLShareExtensionDeviceManagerRootPartitionChangeNotification,
                                                        nullptr, [weak](const pf::Notification&) {
                                                            // The screen is looked up on the main queue and not
                                                            // in the handler, so one that goes away between the
                                                            // post and its turn on the queue is simply skipped.
                                                            pf::DispatchQueue::main().async([weak] {
                                                                if (auto s = weak.lock()) s->rootPartitionChanged();
                                                            });
                                                        });
    bonjourObserver_ = center->addObserverForName(VLResolvingBonjourServicesFinishedNotification, nullptr,
                                                  [weak](const pf::Notification&) {
                                                      if (auto s = weak.lock())
                                                          s->bonjourDiscoveryFinishedNotification();
                                                  });
    // Both old and new values are requested because currentDeviceChanged compares them to ignore a
    // device that was merely set again.
    currentDeviceObservation_ = deviceManager_->observe(
        kVLEDeviceManagerCurrentDeviceKey, pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld,
        [weak](pf::Observable*, const pf::Dictionary& change) {
            if (auto s = weak.lock())
                s->currentDeviceChanged(zrvDeviceFromValue(change[pf::kKeyValueChangeOldKey]),
                                        zrvDeviceFromValue(change[pf::kKeyValueChangeNewKey]));
        });
    availableAPIsObservation_ = VLEAPIVersionsManager::sharedInstance()->observe(
        kVLEAPIVersionsManagerAvailableAPIsKey, pf::KeyValueObservingOptionNew,
        [weak](pf::Observable*, const pf::Dictionary&) {
            // The reaction rebuilds the toolbar, so it is moved to the main queue first.
            pf::DispatchQueue::main().async([weak] {
                if (auto s = weak.lock()) s->availableAPIsChanged();
            });
        });
    parentHierarchy_.clear();
}

// ---- View

void VLDocumentPickerUploaderViewController::loadView() {
    auto root = pf::View::create(pf::Screen::mainScreen()->bounds());
    setView(root);
    // Frames are left empty here; viewDidLayoutSubviews gives the table, toolbar, overlay and
    // indicator their places.
    contentTableView = pf::TableView::create(pf::Rect{}, pf::TableViewStyle::Grouped);
    toolbarComponent = pf::Toolbar::create();
    activityOverlayView = pf::View::create();
    activityIndicator = pf::ActivityIndicatorView::create(pf::ActivityIndicatorViewStyle::Gray);
    activityOverlayView->addSubview(activityIndicator);
    root->addSubview(contentTableView);
    root->addSubview(toolbarComponent);
    // Added last so that it lies over the table while a listing is on its way.
    root->addSubview(activityOverlayView);
    std::weak_ptr<VLDocumentPickerUploaderViewController> weak = selfScreen();
    // The three buttons start with the bare title keys; setupLocalization puts the translated
    // texts in their place during viewDidLoad.
    cancelButton = pf::BarButtonItem::withTitle(kVLENewFolderAlertCancelButton, pf::BarButtonItemStyle::Plain, [weak] {
        if (auto s = weak.lock()) s->onCancel();
    });
    createFolderButton =
        pf::BarButtonItem::withTitle(kVLEFolderHierarchyNewFolderButtonTitle, pf::BarButtonItemStyle::Plain, [weak] {
            if (auto s = weak.lock()) s->onCreateFolder();
        });
    importButton =
        pf::BarButtonItem::withTitle(kVLEFolderHierarchyImportButtonTitle, pf::BarButtonItemStyle::Done, [weak] {
            if (auto s = weak.lock()) s->onImport();
        });
    // Takes up the free width in the toolbar, which pushes the import button to the far end.
    flexibleSpace = pf::BarButtonItem::withSystemItem(pf::BarButtonSystemItem::FlexibleSpace, nullptr);
    navigationItem()->setLeftBarButtonItem(cancelButton);
    // The new-folder button is left out until availableAPIsChanged finds that the device supports
    // it.
    toolbarComponent->setItems({flexibleSpace, importButton});
    // Registers the plain cell that cellForRowAtIndexPath uses for the device row and for the row
    // of an empty folder; the other rows come from VLImportWidgets.
    contentTableView->registerCellFactory(
        [](const std::string& id) { return pf::TableViewCell::create(pf::TableViewCellStyle::Default, id); },
        kVLImportBasicCellIdentifier);
}

void VLDocumentPickerUploaderViewController::viewDidLayoutSubviews() {
    const pf::Rect bounds = view()->bounds();
    // In a view 320 wide and 480 high the table gets 436, the toolbar starts at y 436, and the
    // 20-point indicator sits at (150, 208), the middle of the table. The lower bound of 0 keeps
    // the height from going negative in a view shorter than the toolbar.
    const double tableHeight = std::max(0.0, bounds.size.height - kUploaderToolbarHeight);
    contentTableView->setFrame(pf::Rect(0, 0, bounds.size.width, tableHeight));
    toolbarComponent->setFrame(pf::Rect(0, tableHeight, bounds.size.width, kUploaderToolbarHeight));
    activityOverlayView->setFrame(pf::Rect(0, 0, bounds.size.width, tableHeight));
    activityIndicator->setFrame(pf::Rect(bounds.size.width / 2 - 10, tableHeight / 2 - 10, 20, 20));
}

void VLDocumentPickerUploaderViewController::viewDidLoad() {
    pf::ViewController::viewDidLoad();
    auto back = pf::BarButtonItem::withTitle(VLLocalizedString(kVLImportBackButtonTitle), pf::BarButtonItemStyle::Plain,
                                             nullptr);
    navigationItem()->setBackBarButtonItem(back);
    // The table gets its source while isContentLoaded_ is still false, so the folder section has
    // no rows before the first answer.
    contentTableView->setDataSource(self<pf::TableViewDataSource>());
    contentTableView->setDelegate(self<pf::TableViewDelegate>());
    setIsContentLoaded(false);
    // Both buttons stay off until a listing has told which folder the screen is in.
    updateUIStateForElements(true, kImportButtonElement | kCreateFolderButtonElement);
    setupLocalization();
    // The list is fetched before storageDeviceArray_ is handed to chooseCurrentDeviceFromDevices
    // below; swapping the two would choose from the array as it was before the fetch.
    fetchSharedDeviceList();
    VLImportEnvironment::current()->startExtensionDiscovery(serviceStatusDelegate_);
    chooseCurrentDeviceFromDevices(storageDeviceArray_);
}

void VLDocumentPickerUploaderViewController::setupLocalization() {
    setTitle(VLLocalizedString(kVLEFolderHierarchyUploadLocationTitle));
    cancelButton->setTitle(VLLocalizedString(kVLENewFolderAlertCancelButton));
    importButton->setTitle(VLLocalizedString(kVLEFolderHierarchyImportButtonTitle));
    createFolderButton->setTitle(VLLocalizedString(kVLEFolderHierarchyNewFolderButtonTitle));
}

// The flag is kept even when there is no view yet, since a root-partition notice can come before
// loadView. It also rules the table: while it is false the folder section reports no rows, so
// callers set it before they reload.
void VLDocumentPickerUploaderViewController::setIsContentLoaded(bool loaded) {
    isContentLoaded_ = loaded;
    if (!activityOverlayView) return;
    activityOverlayView->setHidden(loaded);
    if (loaded)
        activityIndicator->stopAnimating();
    else
        activityIndicator->startAnimating();
}

// Elements whose bit is not set keep their state. Import has a further condition: it stays off at
// the root partition whatever the caller asks, so a call with disable false and both bits, 1 | 2 =
// 3, turns on just the new-folder button there. isCurrentLocationRootPartition_ must therefore be
// up to date before the call.
void VLDocumentPickerUploaderViewController::updateUIStateForElements(bool disable, unsigned long elements) {
    auto apply = [](const std::shared_ptr<pf::BarButtonItem>& button, bool enabled) {
        if (!button) return;
        button->setEnabled(enabled);
        // The title colour is set together with the enabled state, since explicit attributes for
        // the normal state would otherwise keep the colour of the previous call.
        pf::TextAttributes attributes;
        attributes.foregroundColor = enabled ? button->tintColor() : disabledTextColor();
        button->setTitleTextAttributes(attributes, pf::kControlStateNormal);
    };
    if (elements & kImportButtonElement) apply(importButton, !disable && !isCurrentLocationRootPartition_);
    if (elements & kCreateFolderButtonElement) apply(createFolderButton, !disable);
}

// The section number is not used: the whole table is reloaded, so the device row and the folder
// rows are refreshed together. Before loadView there is nothing to reload.
void VLDocumentPickerUploaderViewController::reloadSection(long) {
    if (contentTableView) contentTableView->reloadData();
}

// Without internet the folder section is dropped altogether and just the device row remains.
long VLDocumentPickerUploaderViewController::numberOfSectionItems() const {
    return deviceManager_->hasInternetConnection() ? 2 : 1;
}

// An empty result comes from a missing device or from a device that has no address of its own. The
// callers take it as "nothing to ask" and send no request.
std::optional<std::string> VLDocumentPickerUploaderViewController::deviceAddressForDevice(
    const VLEZRVDevicePtr& device) {
    if (!device) return std::nullopt;
    if (device->zrvDeviceNetworkType() == kVLEZRVDeviceNetworkTypeRelay)
        return "http://" + VLPelloranConnectionManager::sharedInstance()->pelloranIPAddress().value_or("");
    return device->zrvDeviceAddress();
}

void VLDocumentPickerUploaderViewController::prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue,
                                                             const pf::ObjectPtr&) {
    // Other segues pass through untouched.
    if (!segue || segue->identifier() != kVLPushDevicesControllerSegue) return;
    if (auto list = std::dynamic_pointer_cast<VLDevicesListViewController>(segue->destinationViewController())) {
        list->delegate = self<VLDevicesListViewControllerDelegate>();
        // Both screens have to work on the same manager; a device picked in the list then reaches
        // this one through the current-device observation.
        list->setDeviceManager(deviceManager_);
    }
}

// ---- Reactions

void VLDocumentPickerUploaderViewController::rootPartitionChanged() {
    // The old path belongs to another partition. With currentFolder_ empty the fetch asks for the
    // new root, and listingAnswered takes its root branch and records the new root path; a folder
    // left here would be requested again instead.
    parentHierarchy_.clear();
    currentFolder_.reset();
    setIsContentLoaded(false);
    reloadSection(1);
    fetchFolderHierarchyForCurentFolderPath();
}

void VLDocumentPickerUploaderViewController::availableAPIsChanged() {
    // The versions can change before loadView has made the toolbar.
    if (!toolbarComponent) return;
    if (VLEAPIVersionsManager::sharedInstance()->isCreateFolderSupported())
        toolbarComponent->setItems({createFolderButton, flexibleSpace, importButton});
    else
        toolbarComponent->setItems({flexibleSpace, importButton});
}

void VLDocumentPickerUploaderViewController::currentDeviceChanged(const VLEZRVDevicePtr& old,
                                                                  const VLEZRVDevicePtr& device) {
    // The pointers are compared, so setting the same device object again leaves the list alone. A
    // real change covers the table and redraws the device row but starts no listing by itself;
    // that is left to the root-partition notice or another caller.
    if (old == device) return;
    setIsContentLoaded(false);
    reloadSection(0);
}

// ---- Actions

void VLDocumentPickerUploaderViewController::onCancel() {
    // The delegate is told before the device is cleared, and it is held weakly, so it may already
    // be gone. Clearing the device is a change the current-device observation sees.
    if (auto d = delegate()) d->didFinishActivity();
    deviceManager_->setCurrentDevice(nullptr);
}

void VLDocumentPickerUploaderViewController::onCreateFolder() {
    startCreateFolderWithDuplicateName(std::nullopt);
}

// ---- Listing

void VLDocumentPickerUploaderViewController::showFolder(std::shared_ptr<VLEFolderItem> folder) {
    // The folder becomes current before its listing arrives, while parentHierarchy_ changes only
    // once the answer is in. A failed listing thus leaves the path as it was, and a retry asks for
    // this same folder.
    currentFolder_ = std::move(folder);
    setIsContentLoaded(false);
    fetchFolderHierarchyForCurentFolderPath();
}

void VLDocumentPickerUploaderViewController::fetchFolderHierarchyForCurentFolderPath() {
    // The number is raised before the early returns, so even a call that sends nothing makes
    // earlier answers stale. If request 3 is still out when this makes 4, the answer to 3 finds 4
    // in listingRun_ and is dropped.
    const unsigned long run = ++listingRun_;
    if (!deviceManager_->hasInternetConnection()) return;
    // Address and credentials are taken from one reading of the current device, so they belong
    // together even if the device changes later.
    const VLEZRVDevicePtr device = deviceManager_->currentDevice();
    const std::optional<std::string> address = deviceAddressForDevice(device);
    if (!address) return;
    std::weak_ptr<VLDocumentPickerUploaderViewController> weak = selfScreen();
    operationPerformer_->fetchFolderHierarchyForItem(
        currentFolder_ ? currentFolder_ : deviceManager_->rootPartition(), *address, device->zrvAuthenticationInfo(),
        [weak, run](const std::string& path, const std::optional<VLZRVOperationsPerformer::Items>& items,
                    const pf::ErrorPtr& error) {
            auto s = weak.lock();
            // A listing asked for later replaces this one (the performer cancels this one's request).
            if (!s || s->listingRun_ != run) return;
            s->listingAnswered(path, items, error);
        });
}

// Used after a new folder was made, to list its parent again a little later. Folder, device and
// address are read when the delay ends, so the request follows wherever the user has gone
// meanwhile.
void VLDocumentPickerUploaderViewController::fetchFolderHierarchyWithDelay(double seconds) {
    std::weak_ptr<VLDocumentPickerUploaderViewController> weak = selfScreen();
    pf::DispatchQueue::main().after(seconds, [weak] {
        auto s = weak.lock();
        if (!s) return;
        // Raised inside the block and not at the call, so this listing replaces one that was
        // started during the wait.
        const unsigned long run = ++s->listingRun_;
        const VLEZRVDevicePtr device = s->deviceManager_->currentDevice();
        const std::optional<std::string> address = deviceAddressForDevice(device);
        if (address) {
            s->operationPerformer_->fetchFolderHierarchyForItem(
                s->currentFolder_ ? s->currentFolder_ : s->deviceManager_->rootPartition(), *address,
                device->zrvAuthenticationInfo(),
                [weak, run](const std::string& path, const std::optional<VLZRVOperationsPerformer::Items>& items,
                            const pf::ErrorPtr& error) {
                    auto screen = weak.lock();
                    if (!screen || screen->listingRun_ != run) return;
                    screen->listingAnswered(path, items, error);
                });
        }
        // Gives back the buttons that controllerDidSaveWithFolderName turned off, without waiting
        // for the answer. Import still stays off at the root.
        s->updateUIStateForElements(false, kImportButtonElement | kCreateFolderButtonElement);
    });
}

void VLDocumentPickerUploaderViewController::listingAnswered(
    const std::string& path, const std::optional<std::vector<std::shared_ptr<VLEBaseItem>>>& items,
    const pf::ErrorPtr& error) {
    // The rows, the path and the root flag keep their last good values; only the overlay goes, and
    // the alert offers to ask again.
    if (error) {
        setIsContentLoaded(true);
        showListingFailure();
        return;
    }
    if (currentFolder_) {
        // Keeps the path as the chain of folders down to the current one. From [A, B], opening C
        // gives [A, B, C]; going back to A finds it in the chain and cuts everything after it,
        // leaving [A]. Listing the same folder again changes nothing, as it is already last.
        const auto at = std::find_if(parentHierarchy_.begin(), parentHierarchy_.end(),
                                     [&](const auto& folder) { return uploaderSameFolder(*folder, *currentFolder_); });
        if (at == parentHierarchy_.end())
            parentHierarchy_.push_back(currentFolder_);
        else
            parentHierarchy_.erase(at + 1, parentHierarchy_.end());
    } else {
        // No current folder means the root was asked for, so the answered path is by definition
        // the root's. The chain starts empty, and the root joins it only if it is listed again
        // later through currentFolder_.
        parentHierarchy_.clear();
        rootPartitionPath_ = path;
        currentFolder_ = deviceManager_->rootPartition();
    }
    // Set before the rows and the buttons are refreshed, since the "Up" row, the row offset and
    // the import button depend on it.
    isCurrentLocationRootPartition_ = rootPartitionPath_ == path;
    navigationItems_.clear();
    // Keeps "no list given" apart from "an empty list": the first shows no rows at all, the second
    // shows the row that says there are no contents. Parent entries are left out below because the
    // table adds its own "Up" row.
    hasNavigationItems_ = items.has_value();
    if (items)
        for (const auto& item : *items)
            if (item && item->type != kVLEItemTypeParent) navigationItems_.push_back(item);
    // Has to come before the reload, which would otherwise still count no rows.
    setIsContentLoaded(true);
    reloadSection(1);
    // Row 0 of section 0 is the device row, which exists whenever the table has a section, so the
    // index is valid even for an empty folder.
    if (contentTableView && contentTableView->numberOfSections() > 0)
        contentTableView->scrollToRowAtIndexPath(pf::IndexPath::indexPathForRow(0, 0), pf::TableViewScrollPosition::Top,
                                                 false);
    // Both buttons go off only at the root with no root partition known, when there is no folder
    // to work in. Anywhere else New Folder is on, and Import is on below the root.
    updateUIStateForElements(isCurrentLocationRootPartition_ && !deviceManager_->rootPartition(),
                             kImportButtonElement | kCreateFolderButtonElement);
}

void VLDocumentPickerUploaderViewController::showListingFailure() {
    auto alert = pf::AlertController::alertControllerWithTitle(
        "", VLLocalizedString(kVLEFolderHierarchyFetchProblemMessage), pf::AlertControllerStyle::Alert);
    // The alert's actions can outlive the screen, so they look it up when tapped. Retry goes
    // through the usual fetch and so asks for the folder that is current at that moment.
    std::weak_ptr<VLDocumentPickerUploaderViewController> weak = selfScreen();
    alert->addAction(pf::AlertAction::actionWithTitle(VLLocalizedString(kVLENewFolderAlertCancelButton),
                                                      pf::AlertActionStyle::Cancel, [weak](const pf::AlertActionPtr&) {
                                                          if (auto s = weak.lock())
                                                              s->activityOverlayView->setHidden(true);
                                                      }));
    alert->addAction(pf::AlertAction::actionWithTitle(VLLocalizedString(kVLEFolderHierarchyRetryButton),
                                                      pf::AlertActionStyle::Default, [weak](const pf::AlertActionPtr&) {
                                                          if (auto s = weak.lock())
                                                              s->fetchFolderHierarchyForCurentFolderPath();
                                                      }));
    presentViewController(alert, true);
}

// ---- New folders

void VLDocumentPickerUploaderViewController::startCreateFolderWithDuplicateName(
    const std::optional<std::string>& name) {
    // The member keeps the alert object alive while its view controller is presented; a second
    // attempt after a duplicate name replaces it.
    newFolderAlert_ = VLImportWidgets::current()->makeNewFolderAlert();
    if (!newFolderAlert_) {
        VLFileLog(VLLogLevelInfo, VLLogContextSys, "No new-folder alert to show");
        return;
    }
    newFolderAlert_->setAlertDelegate(self<VLNewFolderAlertDelegate>());
    // A name is given only when the device refused it as a duplicate, so the alert can show it to
    // the user again.
    if (name) newFolderAlert_->setDuplicateFolderName(name);
    presentViewController(newFolderAlert_->alertViewController(), false);
}

void VLDocumentPickerUploaderViewController::controllerDidCancel() {
    // After a duplicate name the rows were already emptied, the overlay shown and the buttons
    // turned off by the save before it. Listing again is what brings them back when the user gives
    // up.
    fetchFolderHierarchyForCurentFolderPath();
    dismissViewControllerAnimated(false);
}

void VLDocumentPickerUploaderViewController::controllerDidSaveWithFolderName(const std::string& name) {
    // The alert goes first because the answer may present another one, for a duplicate name or a
    // failure.
    dismissViewControllerAnimated(false);
    setIsContentLoaded(false);
    navigationItems_.clear();
    reloadSection(1);
    // A current folder without a URL falls back to the root's path.
    const std::string folderPath = currentFolder_ && currentFolder_->url ? *currentFolder_->url : rootPartitionPath_;
    // Only the name is encoded; the folder's path is joined as it stands. "Trip" in "/media/a"
    // gives "/media/a/Trip".
    const std::string path = pf::stringByAppendingPathComponent(folderPath, encodedURLString(name));
    // Keeps the user from starting an import or a second folder while this request is out;
    // newFolderAnswered leads to the buttons being set again.
    updateUIStateForElements(true, kImportButtonElement | kCreateFolderButtonElement);
    const VLEZRVDevicePtr device = deviceManager_->currentDevice();
    const std::optional<std::string> address = deviceAddressForDevice(device);
    if (!address) return;
    std::weak_ptr<VLDocumentPickerUploaderViewController> weak = selfScreen();
    operationPerformer_->createNewFolderWithPath(
        path, *address, device->zrvAuthenticationInfo(),
        [weak](const std::string& answeredPath, const pf::Value&, const pf::ErrorPtr& error) {
            if (auto s = weak.lock()) s->newFolderAnswered(answeredPath, error);
        });
}

void VLDocumentPickerUploaderViewController::newFolderAnswered(const std::string& path, const pf::ErrorPtr& error) {
    if (!error) {
        // The buttons come back when the delay ends, together with the new listing.
        fetchFolderHierarchyWithDelay(kVLImportRelistAfterNewFolderDelay);
        return;
    }
    // Error codes have meaning only within their domain, so both must match. The last component of
    // the answered path, "Trip" for "/media/a/Trip", goes into a fresh alert, and the screen stays
    // covered until the user saves or cancels.
    if (error->domain() == VLECreateFolderErrorDomain && error->code() == kVLCreateFolderDuplicateFolderError) {
        startCreateFolderWithDuplicateName(pf::lastPathComponent(path));
        return;
    }
    // Any other refusal: the folder as it is, the buttons back, and the user told.
    fetchFolderHierarchyForCurentFolderPath();
    // The same condition as in listingAnswered, applied at once so that the buttons do not wait
    // for the listing just requested.
    updateUIStateForElements(isCurrentLocationRootPartition_ && !deviceManager_->rootPartition(),
                             kImportButtonElement | kCreateFolderButtonElement);
    showListingFailure();
}

// ---- Table

long VLDocumentPickerUploaderViewController::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    return numberOfSectionItems();
}

long VLDocumentPickerUploaderViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&,
                                                                   long section) {
    // The device section has one row whether or not a device is chosen.
    if (section == 0) return 1;
    if (!isContentLoaded_ || !hasNavigationItems_) return 0;
    // An empty list still counts as one row, for the "no contents" text, and below the root one
    // more is added for "Up". Three entries give 3 rows at the root and 4 in a subfolder; an empty
    // subfolder gives 2. cellForRowAtIndexPath and entryAtRow rely on this same layout.
    const long entries = std::max<long>(1, static_cast<long>(navigationItems_.size()));
    return entries + (isCurrentLocationRootPartition_ ? 0 : 1);
}

std::optional<std::string> VLDocumentPickerUploaderViewController::titleForHeaderInSection(
    const std::shared_ptr<pf::TableView>&, long section) {
    return VLLocalizedString(section == 0 ? kVLShareExtensionStorageDeviceTitle : kVLEFolderHierarchyFilesSectionTitle);
}

std::shared_ptr<VLEBaseItem> VLDocumentPickerUploaderViewController::entryAtRow(long row) const {
    // Below the root the "Up" row shifts the entries by one: row 0 becomes -1 and yields none, row
    // 1 is the first entry. In an empty folder the remaining row falls past the end and also
    // yields none, which the callers read as the "no contents" row.
    const long index = row - (isCurrentLocationRootPartition_ ? 0 : 1);
    if (index < 0 || index >= static_cast<long>(navigationItems_.size())) return nullptr;
    return navigationItems_[static_cast<std::size_t>(index)];
}

std::shared_ptr<pf::TableViewCell> VLDocumentPickerUploaderViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        auto cell = tableView->dequeueReusableCellWithIdentifier(kVLImportBasicCellIdentifier, indexPath);
        const VLEZRVDevicePtr device = deviceManager_->currentDevice();
        // A device that is not reachable is shown as if none were chosen, with the prompt to
        // select one.
        cell->textLabel()->setText(device && device->zrvDeviceReachability() != 0
                                       ? device->zrvDeviceSSID().value_or("")
                                       : VLLocalizedString(kVLShareExtensionSelectDeviceTitle));
        // Style and accessory are set each time because a reused cell may last have been the "no
        // contents" row, which turns both off.
        cell->setSelectionStyle(pf::TableViewCellSelectionStyle::Default);
        cell->setAccessoryType(pf::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    // Handled before entryAtRow, which returns none for this row too and would make it look like
    // an empty folder.
    if (!isCurrentLocationRootPartition_ && indexPath.row == 0)
        return VLImportWidgets::current()->parentCell(tableView,
                                                      VLLocalizedString(kVLEFolderHierarchyParentFolderUpTitle));
    const std::shared_ptr<VLEBaseItem> entry = entryAtRow(indexPath.row);
    // With "Up" already dealt with, no entry can only mean that the folder is empty.
    if (!entry) {
        auto cell = tableView->dequeueReusableCellWithIdentifier(kVLImportBasicCellIdentifier, indexPath);
        cell->textLabel()->setText(VLLocalizedString(kVLEFolderHierarchyNoContentsMessage));
        cell->setSelectionStyle(pf::TableViewCellSelectionStyle::None);
        cell->setAccessoryType(pf::TableViewCellAccessoryType::None);
        return cell;
    }
    auto cell = VLImportWidgets::current()->contentCell(tableView, *entry);
    // Files are listed for orientation but get no highlight or arrow, in step with
    // didSelectRowAtIndexPath, which opens folders alone.
    const bool folder = entry->type == kVLEItemTypeFolder;
    cell->setSelectionStyle(folder ? pf::TableViewCellSelectionStyle::Default : pf::TableViewCellSelectionStyle::None);
    cell->setAccessoryType(folder ? pf::TableViewCellAccessoryType::DisclosureIndicator
                                  : pf::TableViewCellAccessoryType::None);
    return cell;
}

void VLDocumentPickerUploaderViewController::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                                     const pf::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        tableView->deselectRowAtIndexPath(indexPath, true);
        // The segue passes through prepareForSegue, where the list gets its delegate and the
        // device manager.
        performSegueWithIdentifier(kVLPushDevicesControllerSegue, nullptr);
        return;
    }
    if (!isCurrentLocationRootPartition_ && indexPath.row == 0) {
        // The last element of the chain is the folder on screen, so the one before it is the
        // parent: from [A, B] this shows A. With [A] alone there is no parent in the chain, and
        // nullptr leads to the root partition.
        showFolder(parentHierarchy_.size() >= 2 ? parentHierarchy_[parentHierarchy_.size() - 2] : nullptr);
        return;
    }
    // The cast of a missing entry gives null, so a tap on the "no contents" row does nothing.
    // Class and type must both say folder before it is opened.
    if (auto folder = std::dynamic_pointer_cast<VLEFolderItem>(entryAtRow(indexPath.row));
        folder && folder->type == kVLEItemTypeFolder)
        showFolder(folder);
}
