/*
 * Browses the current device's folders and starts transfers from them. A change of the manager's
 * root partition leads to fetchHierarchyInFolder, whose answer passes through
 * parentItemForUpdatedHierarchyForFolder and updateHierarchyForFolder into the table and toolbar;
 * tapping a folder row begins the same round again, and tapping a file can start a download. These
 * steps share the partition list, the trail of opened folders and the current folder's path, item
 * and rows. The mode, performer and file utilities must be set before the view loads, because
 * viewDidLoad reads them.
 */
#include "extensions/picker/VLEFolderContentViewController.h"

#include <algorithm>

#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "extensions/picker/VLEItemTableViewCell.h"
#include "extensions/picker/VLENoWirelessViewController.h"
#include "extensions/picker/VLEPickerStoryboard.h"
#include "extensions/shared/VLEAPIVersionsManager.h"
#include "extensions/shared/VLEBonjourDiscoveryManager.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEFileItem.h"
#include "extensions/shared/VLEFileOperationUtils.h"
#include "extensions/shared/VLEParentTableViewCell.h"
#include "extensions/shared/VLEThumbnailManager.h"
#include "extensions/shared/VLEUTIUtilities.h"
#include "extensions/shared/VLESilentSignIn.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Toolbar.h"

namespace {

// Used for the toolbar's frame and, negated, as the bottom constant that keeps the toolbar off
// screen, so the two uses must stay equal.
constexpr double kFolderToolbarHeight = 44;

/// The table from the top constraint down to the toolbar, which sits the
/// bottom constraint's distance above the bottom edge (negative: below it).
class VLEFolderContentRootView : public pf::View {
public:
    using pf::View::View;
    void layoutSubviews() override {
        pf::View::layoutSubviews();
        const double width = bounds().width(), height = bounds().height();
        const double top = topConstraint ? topConstraint->constant() : 0;
        const double bottom = bottomConstraint ? bottomConstraint->constant() : 0;
        // With a height of 600, a top of 64 and a bottom of 0, the toolbar starts at 556 and the
        // table is 492 high. With a bottom of -44 the toolbar starts at 600, just out of sight,
        // and the table grows to 536.
        const double toolbarY = height - kFolderToolbarHeight - bottom;
        if (toolbar) toolbar->setFrame(pf::Rect(0, toolbarY, width, kFolderToolbarHeight));
        // The inner minimum keeps the table within the view when the toolbar lies below the edge,
        // and the outer maximum prevents a negative height when the top offset exceeds the room
        // left.
        if (table) table->setFrame(pf::Rect(0, top, width, std::max(0.0, std::min(toolbarY, height) - top)));
        for (const auto& cover : covers)
            if (cover) cover->setFrame(bounds());
    }
    std::shared_ptr<pf::View> table, toolbar;
    std::vector<std::shared_ptr<pf::View>> covers;
    std::shared_ptr<pf::LayoutConstraint> topConstraint, bottomConstraint;
};

}  // namespace

VLEFolderContentViewController::VLEFolderContentViewController() : utiUtility(std::make_shared<VLEUTIUtilities>()) {}

// The observers go first, so that no callback is delivered into a half-destroyed screen. The table
// is then detached, since someone else may still hold it.
VLEFolderContentViewController::~VLEFolderContentViewController() {
    reachabilityObserver_.reset();
    deviceManagerObserver_.reset();
    discoveryFinishedObserver_.reset();
    currentDeviceObservation_.reset();
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

// Decides whether an alert or a segue may be started from here. Without a navigation controller
// the answer is no, and callers then just uncover the list or do nothing.
bool VLEFolderContentViewController::isVisibleInNavigation() const {
    auto navigation = navigationController();
    return navigation && navigation->visibleViewController().get() == this;
}

void VLEFolderContentViewController::startObserving() {
    // A second call adds no second set of observers, which would make each notification act twice.
    // A device manager assigned beforehand is kept; otherwise the shared one is used.
    if (started_) return;
    started_ = true;
    if (!deviceManager) deviceManager = VLEDeviceManager::sharedManager();
    std::weak_ptr<VLEFolderContentViewController> weak =
        std::static_pointer_cast<VLEFolderContentViewController>(shared_from_this());
    auto center = pf::NotificationCenter::defaultCenter();
    reachabilityObserver_ = center->addObserverForName(
        kVLExtensionNetworkReachabilityChangedNotification, nullptr, [weak](const pf::Notification& notification) {
            const pf::Value status = notification.userInfo()[kVLExtensionInternetStatusKey];
            // Acts on a numeric status of zero, which means that the network is lost. A missing
            // status or a nonzero one is ignored.
            if (!status.isNumber() || status.boolValue()) return;
            // Visibility is tested inside the closure, at the time it runs on the main thread,
            // because the screen may have been covered since the notification was posted.
            auto lost = [weak] {
                if (auto me = weak.lock(); me && me->isVisibleInNavigation())
                    me->performSegueWithIdentifier(kVLENoWifiSegueIdentifier, me);
            };
            if (pf::Thread::isMainThread())
                lost();
            else
                pf::DispatchQueue::main().async(lost);
        });
    deviceManagerObserver_ = center->addObserverForName(
        kVLShareExtensionDeviceManagerRootPartitionChangeNotification, nullptr, [weak](const pf::Notification&) {
            auto me = weak.lock();
            if (!me || !me->deviceManager->currentDevice()) return;
            auto root = me->deviceManager->rootPartition();
            // A root partition becomes a list of exactly one, which selects the single-partition
            // rules in updateHierarchyForFolder. Without one the list is dropped, and the
            // top-level listing fills it again.
            if (root)
                me->partitionsList = std::vector<std::shared_ptr<VLEFolderItem>>{root};
            else
                me->partitionsList.reset();
            // The top level the manager could not list would not come now either: the user
            // hears of it at once, and Retry lists it again, rather than after a second wait.
            if (!root && me->deviceManager->rootListingError()) {
                if (me->isVisibleInNavigation())
                    me->presentFolderFetchFailureAlertForFolder(nullptr);
                else
                    me->activityOverlay->setHidden(true);
                return;
            }
            // A null root is meaningful here: it asks for the top level, where the partitions
            // themselves are listed.
            me->fetchHierarchyInFolder(root);
        });
    currentDeviceObservation_ = deviceManager->observe(
        kVLEDeviceManagerCurrentDeviceKey, pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld,
        [weak](pf::Observable*, const pf::Dictionary& change) {
            const auto fresh = zrvDeviceFromValue(change[pf::kKeyValueChangeNewKey]);
            const auto old = zrvDeviceFromValue(change[pf::kKeyValueChangeOldKey]);
            // Losing the device, or setting the same object again, leaves the list as it is.
            if (!fresh || fresh == old) return;
            // The views are touched on the main queue, and by then the screen may be gone or its
            // view not loaded, in which case the table and overlay do not exist yet. A change made
            // during viewDidLoad is handled after that method returns, so the overlay it hides
            // goes up again.
            pf::DispatchQueue::main().async([weak] {
                auto me = weak.lock();
                if (!me || !me->isViewLoaded()) return;
                me->activityOverlay->setHidden(false);
                // The rows are cleared and the table reloaded in one step, so that the table never
                // asks for a row that is no longer there.
                me->currentFolderContent.clear();
                me->tableView->reloadData();
            });
        });
    discoveryFinishedObserver_ = center->addObserverForName(VLResolvingBonjourServicesFinishedNotification, nullptr,
                                                            [weak](const pf::Notification&) {
                                                                if (auto me = weak.lock())
                                                                    me->bonjourDiscoveryFinished();
                                                            });
}

void VLEFolderContentViewController::loadView() {
    // Comes before the views are built, as it also provides the device manager that viewDidLoad
    // and the table's methods use without a null check.
    startObserving();
    const pf::Size screen = pf::Screen::mainScreen()->bounds().size;
    auto root = std::make_shared<VLEFolderContentRootView>(pf::Rect(0, 0, screen.width, screen.height));
    root->setBackgroundColor(pf::Color::whiteColor());
    root->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    tableView = pf::TableView::create(pf::Rect(0, 0, screen.width, screen.height), pf::TableViewStyle::Plain);
    tableView->registerCellFactory([](const std::string& id) { return std::make_shared<VLEItemTableViewCell>(id); },
                                   VLEItemTableViewCell::reusableIdentifier());
    tableView->registerClassForCellReuseIdentifier<VLEParentTableViewCell>("VLEParentTableViewCell");
    auto me = std::static_pointer_cast<VLEFolderContentViewController>(shared_from_this());
    tableView->setDataSource(me);
    tableView->setDelegate(me);
    std::weak_ptr<VLEFolderContentViewController> weak = me;
    // The screen owns its buttons, so their handlers hold it weakly; a strong pointer would form a
    // cycle and keep both alive.
    createFolderButton = pf::BarButtonItem::withTitle("", pf::BarButtonItemStyle::Plain, [weak] {
        if (auto self = weak.lock()) self->createNewFolder();
    });
    chooseFolderButton = pf::BarButtonItem::withTitle("", pf::BarButtonItemStyle::Done, [weak] {
        if (auto self = weak.lock()) self->chooseCurrentFolder();
    });
    optionsToolbar = std::make_shared<pf::Toolbar>();
    optionsToolbar->setItems({createFolderButton,
                              pf::BarButtonItem::withSystemItem(pf::BarButtonSystemItem::FlexibleSpace, {}),
                              chooseFolderButton});
    activityOverlay = pf::View::create();
    activityOverlay->setBackgroundColor(pf::Color::colorWithWhite(1, 0.6));
    finalActivityOverlayView = pf::View::create();
    finalActivityOverlayView->setBackgroundColor(pf::Color::colorWithWhite(1, 0.9));
    preparingFileLabel = pf::Label::create(pf::Rect(0, screen.height / 2 - 20, screen.width, 40));
    preparingFileLabel->setTextAlignment(pf::TextAlignment::Center);
    finalActivityOverlayView->addSubview(preparingFileLabel);
    // The order of adding is the stacking order: the two overlays lie above the table and the
    // toolbar and cover both.
    root->addSubview(tableView);
    root->addSubview(optionsToolbar);
    root->addSubview(activityOverlay);
    root->addSubview(finalActivityOverlayView);
    // The screen and the root view share the two constraint objects. The screen changes their
    // constants, and layoutSubviews reads them at the next layout.
    topTableConstraint = pf::LayoutConstraint::create(0, root);
    // Off screen until export and move bring it up.
    toolbarBottomConstraint = pf::LayoutConstraint::create(-kFolderToolbarHeight, root);
    root->table = tableView;
    root->toolbar = optionsToolbar;
    root->covers = {activityOverlay, finalActivityOverlayView};
    root->topConstraint = topTableConstraint;
    root->bottomConstraint = toolbarBottomConstraint;
    setView(root);
}

void VLEFolderContentViewController::viewDidLoad() {
    VLECustomLayoutViewController::viewDidLoad();
    preparingFileLabel->setText(VLLocalizedString(kVLEFolderHierarchyPreparingFileMessage));
    folderParentHierarchy.clear();
    // Raises the bottom constant from -44 to 0, which moves the toolbar up to the bottom edge. The
    // mode must therefore be known by now.
    if (isExportOrMove()) toolbarBottomConstraint->setConstant(0);
    autoLoginToRemoteAccessIfPossible();
    autologinToVorrelIfPossible();
    fetchDevicesList();
    auto discovery = VLEBonjourDiscoveryManager::sharedInstance();
    // The performer is made the delegate before listening starts, so that it misses no early
    // result.
    discovery->setServiceStatusDelegate(operationPerformer);
    discovery->startListening();
    // Works on the list that fetchDevicesList has just filled, so it has to follow that call. The
    // choice is made again whenever a remembered device has been checked.
    chooseCurrentDeviceByPreferredSerial();
    // Both buttons stay disabled until a listing has shown what its folder permits.
    createFolderButton->setEnabled(false);
    chooseFolderButton->setEnabled(false);
    // Added after the views from loadView, so the progress overlay lies above them all, including
    // the other two overlays.
    transferProgressOverlay = VLEProgressOverlayView::overlayWithFrame(view()->bounds());
    view()->addSubview(transferProgressOverlay);
    transferProgressOverlay->delegate = std::static_pointer_cast<VLEFolderContentViewController>(shared_from_this());
    transferProgressOverlay->setHidden(true);
    activityOverlay->setHidden(true);
    finalActivityOverlayView->setHidden(true);
    createFolderButton->setTitle(VLLocalizedString(kVLEFolderHierarchyNewFolderButtonTitle));
    chooseFolderButton->setTitle(VLLocalizedString(kVLEFolderHierarchyChooseButtonTitle));
    // Cleaning runs in the background so that loading does not wait for it. The closure holds the
    // utilities themselves and can finish even when the screen is gone.
    if (auto utilities = fileOperationUtils)
        pf::DispatchQueue::global(pf::DispatchQueue::Priority::Background).async([utilities] {
            utilities->cleanPersistenceFiles(false);
        });
}

void VLEFolderContentViewController::viewWillAppear(bool animated) {
    VLECustomLayoutViewController::viewWillAppear(animated);
    // The reachability observer reports changes alone, so a connection that was already missing
    // has to be looked for at each appearance.
    if (!deviceManager->hasInternetConnection())
        performSegueWithIdentifier(kVLENoWifiSegueIdentifier, shared_from_this());
}

void VLEFolderContentViewController::adjustLayoutWithTopLayoutGuideOffset(double offset) {
    // An unchanged offset returns early and forces no new layout; otherwise the layout is done at
    // once and not left to the next pass.
    if (topTableConstraint->constant() == offset) return;
    topTableConstraint->setConstant(offset);
    view()->layoutIfNeeded();
}

bool VLEFolderContentViewController::canPerformUnwindSegueAction(const std::string& action,
                                                                 const std::shared_ptr<pf::ViewController>&,
                                                                 const pf::ObjectPtr&) {
    // Makes this screen the target for the return from the no-network screen and for no other
    // unwind action.
    return action == kVLEUnwindFromNoWiFiAction;
}

void VLEFolderContentViewController::prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue,
                                                     const pf::ObjectPtr& sender) {
    VLECustomLayoutViewController::prepareForSegue(segue, sender);
}

// ---- Devices

void VLEFolderContentViewController::fetchDevicesList() {
    std::weak_ptr<VLEFolderContentViewController> weak =
        std::static_pointer_cast<VLEFolderContentViewController>(shared_from_this());
    // The remembered devices are returned at once, while the block reports checked ones later, one
    // at a time. Each report replaces the matching entry and so depends on storageDeviceArray
    // being filled below.
    auto remembered = deviceManager->fetchSharedDeviceListWithReachabilityCompletionBlock(
        [weak](const std::shared_ptr<VLPelloranNetworkItem>& checked) {
            auto me = weak.lock();
            if (!me || !checked) return;
            const auto address = checked->zrvDeviceAddress();
            if (!address || address->empty()) return;
            // The entry of that very address: "http://10.0.0.50" holds "http://10.0.0.5" but is another device.
            auto it = std::find_if(me->storageDeviceArray.begin(), me->storageDeviceArray.end(),
                                   [&](const VLEZRVDevicePtr& entry) {
                                       const auto own = entry ? entry->zrvDeviceAddress() : std::nullopt;
                                       return own && *own == *address;
                                   });
            if (it == me->storageDeviceArray.end()) return;
            *it = checked;
            // The entry is a new object now, so the choice is repeated to give the manager the
            // checked device in place of the older one.
            me->chooseCurrentDeviceByPreferredSerial();
            if (me->tableView) me->tableView->reloadData();
        });
    // The list is rebuilt, not extended, and null entries are dropped.
    // chooseCurrentDeviceByPreferredSerial relies on this when it reads the serials unchecked.
    storageDeviceArray.clear();
    if (remembered)
        for (const auto& device : *remembered)
            if (device) storageDeviceArray.push_back(device);
}

// The preferred serial wins, then the first entry, then nothing. With serials A and B remembered,
// a preference for B chooses B, and a preference for C falls back to A. An empty list sets the
// current device to null.
void VLEFolderContentViewController::chooseCurrentDeviceByPreferredSerial() {
    const std::optional<std::string> preferred = sharedUserDefaults()->stringForKey(kUserDefaultsPrefferedZRVDevice);
    VLEZRVDevicePtr chosen;
    // The test for a preference is needed because two empty optionals compare equal: without it, a
    // device with no serial would match a missing setting.
    for (const auto& device : storageDeviceArray)
        if (preferred && device->zrvDeviceSerial() == preferred) {
            chosen = device;
            break;
        }
    if (!chosen && !storageDeviceArray.empty()) chosen = storageDeviceArray.front();
    deviceManager->setCurrentDevice(chosen);
}

void VLEFolderContentViewController::bonjourDiscoveryFinished() {
    VLEChooseCurrentDeviceAfterDiscovery(*deviceManager);
}

void VLEFolderContentViewController::autoLoginToRemoteAccessIfPossible() {
    VLESignInToRemoteAccessIfPossible(*deviceManager);
}

void VLEFolderContentViewController::autologinToVorrelIfPossible() {
    VLESignInToVorrelIfPossible(*deviceManager);
}

// ---- Browsing

void VLEFolderContentViewController::fetchHierarchyInFolder(const std::shared_ptr<VLEFolderItem>& folder) {
    // The list is covered for the whole fetch, and each way out of the answer has to uncover it:
    // the failure alert, the branch for a hidden screen, or the interface update at the end.
    activityOverlay->setHidden(false);
    const auto device = deviceManager->currentDevice();
    std::weak_ptr<VLEFolderContentViewController> weak =
        std::static_pointer_cast<VLEFolderContentViewController>(shared_from_this());
    operationPerformer->fetchFolderHierarchyForItem(
        folder, device ? device->zrvAuthenticationInfo() : nullptr,
        [weak, folder](const std::string& path, const std::optional<VLEZRVOperationPerformer::Items>& items,
                       const pf::ErrorPtr& error) {
            auto me = weak.lock();
            if (!me) return;
            // An answer without items counts as a failure even when it carries no error.
            if (error || !items) {
                if (me->isVisibleInNavigation())
                    me->presentFolderFetchFailureAlertForFolder(folder);
                else
                    me->activityOverlay->setHidden(true);  // nothing to show it on: not left covered
                return;
            }
            // The trail of opened folders changes after a successful answer alone, so a failed
            // fetch leaves it matching the folder still on screen.
            auto parent = me->parentItemForUpdatedHierarchyForFolder(folder);
            me->updateHierarchyForFolder(folder, parent, path, *items, [weak](bool choose, bool create) {
                auto self = weak.lock();
                if (!self) return;
                // The toolbar is adjusted from its present items: the new-folder button is put in
                // front if it is missing and supported, and removed if it is present and
                // unsupported. Repeated listings therefore never add it twice.
                auto toolbarItems = self->optionsToolbar->items();
                const auto at = std::find(toolbarItems.begin(), toolbarItems.end(), self->createFolderButton);
                if (VLEAPIVersionsManager::sharedInstance()->isCreateFolderSupported()) {
                    if (at == toolbarItems.end()) toolbarItems.insert(toolbarItems.begin(), self->createFolderButton);
                } else if (at != toolbarItems.end()) {
                    toolbarItems.erase(at);
                }
                self->optionsToolbar->setItems(toolbarItems);
                self->createFolderButton->setEnabled(create);
                self->chooseFolderButton->setEnabled(choose);
                // The reload follows the change of currentFolderContent directly, and the overlay
                // is removed last, so the old rows are not seen in between.
                self->tableView->reloadData();
                self->activityOverlay->setHidden(true);
            });
        });
}

std::shared_ptr<VLEFolderItem> VLEFolderContentViewController::parentItemForUpdatedHierarchyForFolder(
    const std::shared_ptr<VLEFolderItem>& folder) {
    // The top level has no parent and starts a new trail.
    if (!folder) {
        folderParentHierarchy.clear();
        return nullptr;
    }
    // Folders are compared by URL and not by pointer, because the up row is a separate object that
    // carries its parent's URL. With the trail A, B, C, opening D returns C and extends the trail;
    // opening B returns A and cuts the trail to A, B; listing C again returns B and changes
    // nothing.
    const auto at = std::find_if(folderParentHierarchy.begin(), folderParentHierarchy.end(),
                                 [&](const auto& walked) { return walked->url == folder->url; });
    if (at == folderParentHierarchy.end()) {
        auto parent = folderParentHierarchy.empty() ? nullptr : folderParentHierarchy.back();
        folderParentHierarchy.push_back(folder);
        return parent;
    }
    const auto index = at - folderParentHierarchy.begin();
    folderParentHierarchy.erase(at + 1, folderParentHierarchy.end());
    // The first folder of the trail has nothing above it, so its parent is null.
    return index == 0 ? nullptr : folderParentHierarchy[static_cast<std::size_t>(index - 1)];
}

// A plain prefix test is not enough: "/data" is a prefix of "/database", which is another folder.
// The character after the prefix must be a slash, unless the partition itself ends in one, as "/"
// does. An empty partition path contains nothing but an empty path.
bool VLEFolderContentViewController::isPathInsidePartition(const std::string& path, const std::string& partition) {
    if (path == partition) return true;
    if (partition.empty() || path.size() <= partition.size() || path.compare(0, partition.size(), partition) != 0)
        return false;
    return partition.back() == '/' || path[partition.size()] == '/';
}

void VLEFolderContentViewController::updateHierarchyForFolder(const std::shared_ptr<VLEFolderItem>& folder,
                                                              const std::shared_ptr<VLEFolderItem>& parent,
                                                              const std::string& path,
                                                              const VLEZRVOperationPerformer::Items& items,
                                                              const std::function<void(bool, bool)>& updateUI) {
    bool choose = false, create = false, withUp = false;
    // At the top level the folder items of the answer become the partitions. Both buttons stay off
    // there and no up row is added, as a partition has to be opened first.
    if (!folder) {
        std::vector<std::shared_ptr<VLEFolderItem>> partitions;
        for (const auto& item : items)
            if (auto partition = std::dynamic_pointer_cast<VLEFolderItem>(item)) partitions.push_back(partition);
        partitionsList = partitions;
    } else {
        // An unknown partition list is treated as an empty one, which leaves the buttons off and
        // the up row out.
        const auto& partitions = partitionsList ? *partitionsList : std::vector<std::shared_ptr<VLEFolderItem>>{};
        auto inside = [&](const std::shared_ptr<VLEFolderItem>& partition) {
            return partition && partition->url && isPathInsidePartition(path, *partition->url);
        };
        if (partitions.size() == 1) {
            // A single partition's own root allows new folders, but it is not offered as a target
            // and has no up row. With "/data" as the partition, "/data" permits creating alone,
            // while "/data/x" permits everything.
            if (partitions[0]->url && path == *partitions[0]->url) {
                create = true;
            } else if (inside(partitions[0])) {
                withUp = choose = create = true;
            }
        } else if (std::any_of(partitions.begin(), partitions.end(), inside)) {
            // With several partitions, each partition's root is already inside one, so it gets the
            // up row and both buttons like the folders below it.
            withUp = choose = create = true;
        }
    }
    currentFolderContent.clear();
    if (withUp) {
        auto up = VLEFolderItem::parentFolderItemForFolderItem(*folder);
        // With a known parent the up row takes its ID and URL, so a tap fetches that folder and
        // the trail lookup recognizes it. Without one the row keeps the values it was built with.
        if (parent) {
            up->itemID = parent->itemID;
            up->url = parent->url;
        }
        currentFolderContent.push_back(up);
    }
    currentFolderContent.insert(currentFolderContent.end(), items.begin(), items.end());
    // The path and the item are stored together, for different readers: uploads and new folders
    // use the path, while the relist after creating a folder uses the item. Both are in place
    // before the update callback runs.
    currentFolderURL = path;
    currentFolderItem = folder;
    updateUI(choose, create);
}

void VLEFolderContentViewController::presentFolderFetchFailureAlertForFolder(
    const std::shared_ptr<VLEFolderItem>& folder) {
    // The fetch is over, so the list is uncovered before the alert appears. Retry asks for the
    // same folder, where null again means the top level.
    activityOverlay->setHidden(true);
    auto alert = pf::AlertController::alertControllerWithTitle(
        "", VLLocalizedString(kVLEFolderHierarchyFetchProblemMessage), pf::AlertControllerStyle::Alert);
    alert->addAction(pf::AlertAction::actionWithTitle(VLLocalizedString(kVLENewFolderAlertCancelButton),
                                                      pf::AlertActionStyle::Cancel, {}));
    std::weak_ptr<VLEFolderContentViewController> weak =
        std::static_pointer_cast<VLEFolderContentViewController>(shared_from_this());
    alert->addAction(pf::AlertAction::actionWithTitle(VLLocalizedString(kVLEFolderHierarchyRetryButton),
                                                      pf::AlertActionStyle::Default, [weak, folder](const auto&) {
                                                          if (auto me = weak.lock()) me->fetchHierarchyInFolder(folder);
                                                      }));
    presentViewController(alert, true);
}

// Turns an item into the dictionary that its cell is configured from. Folders can be opened in
// each mode, so they are always selectable, with an empty size and an accessory.
pf::Dictionary VLEFolderContentViewController::customizationDictionaryForItem(const VLEBaseItem& item) const {
    pf::Dictionary info;
    info.set(kVLEItemCellTitleKey, item.title);
    info.set(kVLEItemCellTypeKey, item.typeString());
    if (auto image = VLEThumbnailManager::defaultThumbnailForItem(&item))
        info.set(kVLEItemCellImageKey, pf::Value(pf::ObjectPtr(image)));
    if (item.type == kVLEItemTypeFolder) {
        info.set(kVLEItemCellSizeKey, "");
        info.set(kVLEItemCellSelectKey, true);
        info.set(kVLEItemCellAccessoryKey, true);
        return info;
    }
    const auto* file = dynamic_cast<const VLEFileItem*>(&item);
    // A file can be picked when its type is known and conforms to the accepted list. In export and
    // move the user chooses a folder, so the next step switches files off whatever their type.
    bool selectable =
        file && file->UTIType && VLEUTIUtilities::UTITypeConformsToUTIList(*file->UTIType, acceptanceUTIList);
    if (isExportOrMove()) selectable = false;
    info.set(kVLEItemCellSelectKey, selectable);
    info.set(kVLEItemCellAccessoryKey, false);
    // A missing size becomes an empty string, so the key is always present in the dictionary.
    info.set(kVLEItemCellSizeKey, file && file->approxFileSize ? *file->approxFileSize : std::string());
    return info;
}

// ---- Table

long VLEFolderContentViewController::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    return 2;
}

long VLEFolderContentViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long section) {
    // Section 0 is the single row for the current device, shown even when there is none; section 1
    // holds the folder's rows, including the up row.
    if (section == 0) return 1;
    if (section == 1) return static_cast<long>(currentFolderContent.size());
    return 0;
}

std::optional<std::string> VLEFolderContentViewController::titleForHeaderInSection(
    const std::shared_ptr<pf::TableView>&, long section) {
    if (section == 0) return VLLocalizedString(kVLEFolderHierarchyDeviceSectionTitle);
    if (section == 1) return VLLocalizedString(kVLEFolderHierarchyFilesSectionTitle);
    return std::nullopt;
}

std::optional<double> VLEFolderContentViewController::heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                                              const pf::IndexPath&) {
    return kRowHeight;
}

std::optional<double> VLEFolderContentViewController::heightForHeaderInSection(const std::shared_ptr<pf::TableView>&,
                                                                               long) {
    return kHeaderHeight;
}

std::shared_ptr<pf::TableViewCell> VLEFolderContentViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& table, const pf::IndexPath& indexPath) {
    std::shared_ptr<pf::TableViewCell> cell;
    if (indexPath.section == 0) {
        // The device row is built anew each time and not dequeued. A device without a network name
        // shows an empty text, and having no device shows the prompt to select one.
        cell = std::make_shared<pf::TableViewCell>(pf::TableViewCellStyle::Default,
                                                   kVLEFolderContentCurrentDeviceCellIdentifier);
        const auto device = deviceManager->currentDevice();
        cell->textLabel()->setText(device ? device->zrvDeviceSSID().value_or("")
                                          : VLLocalizedString(kVLShareExtensionSelectDeviceTitle));
        cell->setAccessoryType(pf::TableViewCellAccessoryType::DisclosureIndicator);
    } else {
        const auto row = static_cast<std::size_t>(indexPath.row);
        // The checked access throws on a row beyond the list, so each change of
        // currentFolderContent must be followed by a reload before the table asks again.
        const auto& item = currentFolderContent.at(row);
        if (item->type == kVLEItemTypeParent) {
            cell = table->dequeueReusableCellWithIdentifier("VLEParentTableViewCell", indexPath);
            cell->textLabel()->setText(item->title);
        } else {
            auto itemCell = std::dynamic_pointer_cast<VLEItemTableViewCell>(
                table->dequeueReusableCellWithIdentifier(VLEItemTableViewCell::reusableIdentifier(), indexPath));
            itemCell->customizeWithInfo(customizationDictionaryForItem(*item));
            cell = itemCell;
        }
    }
    // Zero insets and margins, with the superview's margins left out, let the separator run over
    // the full width. This is applied to each cell, whichever branch made it.
    cell->setSeparatorInset({});
    cell->setLayoutMargins({});
    cell->setPreservesSuperviewLayoutMargins(false);
    return cell;
}

std::optional<pf::IndexPath> VLEFolderContentViewController::willSelectRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& table, const pf::IndexPath& indexPath) {
    // Returning nothing stops the selection, and this applies to file rows during import and open
    // alone. In export and move a file row passes here, and didSelectRowAtIndexPath then ignores
    // it.
    if (indexPath.section != 1 || isExportOrMove()) return indexPath;
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= currentFolderContent.size() || currentFolderContent[row]->type != kVLEItemTypeFile) return indexPath;
    auto cell = table->cellForRowAtIndexPath(indexPath);
    // The cell's selection style tells whether the file may be picked. A row without a loaded cell
    // is let through.
    if (cell && cell->selectionStyle() == pf::TableViewCellSelectionStyle::None) return std::nullopt;
    return indexPath;
}

void VLEFolderContentViewController::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& table,
                                                             const pf::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        performSegueWithIdentifier(kVLShareExtensionSegueIdentifierSelectDevice, shared_from_this());
    } else if (indexPath.section == 1 && static_cast<std::size_t>(indexPath.row) < currentFolderContent.size()) {
        // The shared pointer is copied, so the item outlives a listing that replaces
        // currentFolderContent.
        const auto item = currentFolderContent[static_cast<std::size_t>(indexPath.row)];
        if (item->type == kVLEItemTypeFolder || item->type == kVLEItemTypeParent) {
            // The up row is a folder item as well, so going up and going down take the same path;
            // the trail lookup tells them apart by URL.
            fetchHierarchyInFolder(std::dynamic_pointer_cast<VLEFolderItem>(item));
        } else if (item->type == kVLEItemTypeFile && !isExportOrMove()) {
            downloadItem(std::dynamic_pointer_cast<VLEFileItem>(item));
        }
    }
    // Clears the highlight whatever the tap led to, so the row does not look selected when the
    // user comes back from another screen.
    if (auto cell = table->cellForRowAtIndexPath(indexPath)) cell->setSelected(false, false);
}
