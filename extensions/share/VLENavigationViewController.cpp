/*
 * Shows one folder level of the device per screen and lets the user go deeper, make a folder or
 * choose the level as upload destination. Opening a folder pushes another screen of the same class
 * that shares the delegate. Listings are requested through relist, come back to listingArrived and
 * reach the table on the main queue. The content-loaded flag ties this together: it drives the
 * spinner and decides whether the table has rows, so it has to change before the table is
 * reloaded. Making a folder clears the list and locks the buttons until a new listing is
 * requested.
 */
#include "extensions/share/VLENavigationViewController.h"

#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIColor_Additions.h"
#include "extensions/shared/NSString+Additions.h"
#include "extensions/shared/VLEAPIVersionsManager.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEContentTableViewCell.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEFileItem.h"
#include "extensions/shared/VLEThumbnailManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

namespace {
constexpr char kNavigationChooseTitle[] = "Choose";
constexpr char kNavigationNewFolderTitle[] = "New folder";
constexpr double kNavigationTableTopInset = 64;
/// The device's fail code for a folder that exists.
constexpr long kNavigationFolderExistsCode = 2;
/// The device lists a new folder only a while after making it.
constexpr double kNavigationRelistDelay = 5;

/// A listing row: the content cell with its labels.
std::shared_ptr<VLEContentTableViewCell> navigationContentCell() {
    // The labels are the cell's own views under other names, except for the size label, which the
    // subtitle style lacks and which is added here.
    auto cell =
        std::make_shared<VLEContentTableViewCell>(pf::TableViewCellStyle::Subtitle, kVLEContentBrowsingCellIdentifier);
    cell->thumbnailImageView = cell->imageView();
    cell->contentNameLabel = cell->textLabel();
    cell->contentTypeLabel = cell->detailTextLabel();
    auto size = std::make_shared<pf::Label>(pf::Rect(220, 8, 84, 20));
    // The content view keeps the label alive. The cell's contentSizeLabel is only a weak reference
    // and would be empty once this function returned.
    cell->contentView()->addSubview(size);
    cell->contentSizeLabel = size;
    return cell;
}
}  // namespace

// Screens should be made here and not through the constructor alone, because setUp creates the
// activity indicator that loadView and viewDidLoad use.
std::shared_ptr<VLENavigationViewController> VLENavigationViewController::create() {
    auto screen = std::make_shared<VLENavigationViewController>();
    screen->setUp();
    return screen;
}

VLENavigationViewController::VLENavigationViewController() : operationPerformer(VLEZRVOperationPerformer::create()) {}

VLENavigationViewController::~VLENavigationViewController() {
    // The observer holds a raw pointer to this screen, so it is dropped before the members it uses
    // are destroyed.
    loadedObservation_.reset();
}

// Works only while a shared_ptr owns the screen, so it must not be called from the constructor or
// the destructor.
std::shared_ptr<VLENavigationViewController> VLENavigationViewController::self() {
    return std::static_pointer_cast<VLENavigationViewController>(shared_from_this());
}

void VLENavigationViewController::setUp() {
    activityIndicator = std::make_shared<pf::ActivityIndicatorView>(pf::Rect(150, 200, 20, 20));
    // A raw pointer is enough because the observation is a member and ends with the screen; a
    // shared_ptr here could make the screen keep itself alive.
    VLENavigationViewController* raw = this;
    loadedObservation_ = observe(kVLEBaseViewControllerIsContentLoadedKey,
                                 pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld,
                                 [raw](pf::Observable*, const pf::Dictionary&) {
                                     if (raw->isContentLoaded()) {
                                         raw->activityIndicator->stopAnimating();
                                     } else {
                                         raw->activityIndicator->startAnimating();
                                     }
                                 });
}

void VLENavigationViewController::loadView() {
    const pf::Size screen = pf::Screen::mainScreen()->bounds().size;
    contentTableView = std::make_shared<pf::TableView>(pf::Rect(0, 0, screen.width, screen.height));
    contentTableView->addSubview(activityIndicator);
    setView(contentTableView);
    // The screen owns the buttons and the buttons own their handlers, so a strong capture would
    // form a cycle and the screen would never be freed.
    const std::weak_ptr<VLENavigationViewController> weak = self();
    // The titles stay empty until viewDidLoad fills in the localised ones.
    cancelButton = pf::BarButtonItem::withTitle("", pf::BarButtonItemStyle::Plain, [weak] {
        if (const auto screen = weak.lock()) screen->onCancel();
    });
    chooseButton = pf::BarButtonItem::withTitle("", pf::BarButtonItemStyle::Done, [weak] {
        if (const auto screen = weak.lock()) screen->onChoose();
    });
    createFolderButton = pf::BarButtonItem::withTitle("", pf::BarButtonItemStyle::Plain, [weak] {
        if (const auto screen = weak.lock()) screen->onNewFolder();
    });
    navigationItem()->setRightBarButtonItem(cancelButton);
    setToolbarItems({createFolderButton, chooseButton});
}

void VLENavigationViewController::viewDidLoad() {
    VLEBaseViewController::viewDidLoad();
    setIsContentLoaded(false);
    // Started directly as well, so the spinner runs even if the flag was false already and setting
    // it brings no change to observe.
    activityIndicator->startAnimating();
    // A level with a folder is titled with the last part of its path, so "/A/B" shows "B". The top
    // level has no current folder and takes the device's name.
    if (currentFolder && currentFolder->url) {
        setTitle(decodedURLString(pf::lastPathComponent(*currentFolder->url)));
    } else if (const auto device = VLEDeviceManager::sharedManager()->currentDevice()) {
        setTitle(device->zrvDeviceName().value_or(""));
    }
    contentTableView->setContentInset(pf::EdgeInsets{kNavigationTableTopInset, 0, 0, 0});
    contentTableView->setDataSource(self());
    contentTableView->setDelegate(self());
    cancelButton->setTitle(VLLocalizedString(kVLShareExtensionCancelTitle));
    chooseButton->setTitle(VLLocalizedString(kNavigationChooseTitle));
    createFolderButton->setTitle(VLLocalizedString(kNavigationNewFolderTitle));
    // Comes last, when title, data source and buttons are ready for a listing or for the
    // no-connection screen.
    fetchFolderHierarchyForCurentFolderPath();
}

// Also runs when the user comes back from a deeper level, which is why the row that led there is
// deselected here. Without a current folder, at the top level, both buttons are disabled.
void VLENavigationViewController::viewWillAppear(bool animated) {
    VLEBaseViewController::viewWillAppear(animated);
    if (const auto selected = contentTableView->indexPathForSelectedRow())
        contentTableView->deselectRowAtIndexPath(*selected, animated);
    updateUIState(!currentFolder, VLENavigationElementChoose | VLENavigationElementNewFolder);
    // Replaces the pair of buttons set in loadView, so New folder is absent rather than disabled
    // where the device cannot create folders.
    if (!VLEAPIVersionsManager::sharedInstance()->isCreateFolderSupported()) setToolbarItems({chooseButton});
}

// Changes only the buttons named in the elements mask and leaves the other as it is. With disable
// false and both bits set, New folder is enabled, while Choose must also pass
// shouldEnableChooseButton. In the root partition's own folder that leaves New folder on and
// Choose off.
void VLENavigationViewController::updateUIState(bool disable, unsigned elements) {
    if ((elements & VLENavigationElementChoose) && chooseButton)
        chooseButton->setEnabled(!disable && shouldEnableChooseButton());
    if ((elements & VLENavigationElementNewFolder) && createFolderButton) createFolderButton->setEnabled(!disable);
}

// Refuses the root partition itself as a destination, comparing by url. Without a known root, or
// without a current folder, it does not object; at the top level it is viewWillAppear that
// disables the button.
bool VLENavigationViewController::shouldEnableChooseButton() const {
    const auto root = VLEDeviceManager::sharedManager()->rootPartition();
    if (!root) return true;
    return !currentFolder || currentFolder->url != root->url;
}

void VLENavigationViewController::fetchFolderHierarchyForCurentFolderPath() {
    const std::weak_ptr<VLENavigationViewController> weak = self();
    // Kept as a member so that each later relist reports to the same place. This must have run
    // before the first relist. The capture is weak because the screen owns the function.
    listingCompletion_ = [weak](const std::string&, const std::optional<Items>& items, const pf::ErrorPtr& error) {
        if (const auto screen = weak.lock()) screen->listingArrived(items, error);
    };
    const auto manager = VLEDeviceManager::sharedManager();
    // Without a connection no listing is requested. The no-Wi-Fi screen then decides through its
    // delegate calls: a reachability change runs this method again, and its dismissal leaves the
    // level.
    if (!manager->hasInternetConnection()) {
        auto noWifi = VLENoWifiViewController::create();
        noWifi->delegate = self();
        presentViewController(noWifi, true);
        return;
    }
    relist();
}

// Asks for the current listing without checking the connection and without touching the flag or
// the buttons, which are left to the callers and to listingArrived. A missing current folder
// stands for the root partition.
void VLENavigationViewController::relist() {
    const auto manager = VLEDeviceManager::sharedManager();
    const auto device = manager->currentDevice();
    std::shared_ptr<VLEBaseItem> folder = currentFolder;
    if (!folder) folder = manager->rootPartition();
    operationPerformer->fetchFolderHierarchyForItem(folder, device ? device->zrvAuthenticationInfo() : nullptr,
                                                    listingCompletion_);
}

void VLENavigationViewController::listingArrived(const std::optional<Items>& items, const pf::ErrorPtr& error) {
    if (error || !items) {
        // The flag stays false, so the table shows no rows behind the alert, and dismissing the
        // alert goes back one level.
        presentUnexpectedError(true);
        return;
    }
    navigationItems.clear();
    for (const auto& item : *items)
        if (item && item->type != kVLEItemTypeParent) navigationItems.push_back(item);
    const std::weak_ptr<VLENavigationViewController> weak = self();
    pf::DispatchQueue::main().async([weak] {
        const auto screen = weak.lock();
        if (!screen) return;
        // The flag must be set before the reload: while it is false numberOfRowsInSection answers
        // 0 and the new items would not show.
        screen->setIsContentLoaded(true);
        screen->contentTableView->reloadData();
    });
}

// The flag picks the way out. With true the level could not be listed and is popped; with false
// only an operation in it failed, so the screen stays and is brought back to use.
void VLENavigationViewController::presentUnexpectedError(bool popOnDismiss) {
    const std::weak_ptr<VLENavigationViewController> weak = self();
    auto alert = pf::AlertController::alertControllerWithTitle(
        "", VLLocalizedString(kVLShareExtensionUnexpectedErrorTitle), pf::AlertControllerStyle::Alert);
    alert->addAction(pf::AlertAction::actionWithTitle(
        VLLocalizedString(kVLShareExtensionDismissButtonTitle), pf::AlertActionStyle::Default,
        [weak, popOnDismiss](const pf::AlertActionPtr&) {
            const auto screen = weak.lock();
            if (!screen) return;
            if (popOnDismiss) {
                if (const auto navigation = screen->navigationController()) navigation->popViewControllerAnimated(true);
                return;
            }
            // Back to a usable level: the folder as it is now.
            screen->relist();
            screen->updateUIState(false, VLENavigationElementChoose | VLENavigationElementNewFolder);
        }));
    presentViewController(alert, true);
}

void VLENavigationViewController::onCancel() {
    // Dismisses the whole navigation stack, however deep the user has gone, and not just this
    // level.
    if (const auto navigation = navigationController()) {
        navigation->dismissViewControllerAnimated(true);
    } else {
        dismissViewControllerAnimated(true);
    }
}

void VLENavigationViewController::onChoose() {
    // The delegate hears of the choice before the screens are dismissed. It is held weakly, so the
    // choice goes nowhere if it has gone.
    if (const auto target = delegate.lock()) target->userDidPickUploadDestination(currentFolder);
    onCancel();
}

void VLENavigationViewController::onNewFolder() {
    startCreateFolderWithDuplicateName(std::nullopt);
}

// Without a name this is a first attempt; with one, the same alert opens again and is told which
// folder name was already taken.
void VLENavigationViewController::startCreateFolderWithDuplicateName(const std::optional<std::string>& name) {
    newFolderAlert_ = VLENewFolderAlertController::loadFromNib();
    if (!newFolderAlert_) return;
    newFolderAlert_->delegate = self();
    if (name) newFolderAlert_->setDuplicateFolderName(*name);
    presentViewController(newFolderAlert_, false);
}

// Puts the screen into a waiting state and then asks the device for the folder. The state ends in
// one of three ways: the delayed listing after success, the alert's own save or cancel after a
// duplicate name, or the dismissal of the error alert.
void VLENavigationViewController::controllerDidSaveWithFolderName(const std::string& name) {
    dismissViewControllerAnimated(false);
    // Set before the reload so that the table is blank. With the flag still true, the emptied list
    // would show the row that says there are no contents.
    setIsContentLoaded(false);
    navigationItems.clear();
    contentTableView->reloadData();
    updateUIState(true, VLENavigationElementChoose | VLENavigationElementNewFolder);
    const auto device = VLEDeviceManager::sharedManager()->currentDevice();
    const std::string folder = currentFolder && currentFolder->url ? *currentFolder->url : std::string();
    const std::weak_ptr<VLENavigationViewController> weak = self();
    // In folder "/A" the name "B" gives "/A/B"; without a folder url the path starts at the top,
    // as "/B". Only the new name is encoded here, the folder's url is used as it stands.
    operationPerformer->createNewfolderWithPath(
        folder + "/" + encodedURLString(name), device ? device->zrvAuthenticationInfo() : nullptr,
        [weak](const std::string& path, const pf::Value&, const pf::ErrorPtr& error) {
            const auto screen = weak.lock();
            if (!screen) return;
            if (!error) {
                // Stays true until the delayed listing below begins.
                screen->relistScheduled_ = true;
                pf::DispatchQueue::main().after(kNavigationRelistDelay, [weak] {
                    // The screen may have been closed during the delay; the weak pointer is then
                    // empty and nothing is requested.
                    const auto later = weak.lock();
                    if (!later) return;
                    later->relistScheduled_ = false;
                    later->relist();
                    later->updateUIState(false, VLENavigationElementChoose | VLENavigationElementNewFolder);
                });
                return;
            }
            if (error->code() == kNavigationFolderExistsCode) {
                // The list is still empty and the buttons disabled at this point; saving starts
                // another attempt, and cancelling restores them through controllerDidCancel.
                screen->startCreateFolderWithDuplicateName(pf::lastPathComponent(path));
                return;
            }
            // Any other refusal: say so, and list the folder again rather than spin for ever.
            screen->presentUnexpectedError(false);
        });
}

void VLENavigationViewController::controllerDidCancel() {
    dismissViewControllerAnimated(false);
    // Needed after a duplicate name, when the earlier attempt had already emptied the list; after
    // a first attempt it merely refreshes it.
    relist();
    updateUIState(false, VLENavigationElementChoose | VLENavigationElementNewFolder);
}

// No rows while loading, one row for a folder without entries, otherwise one per item: an empty
// folder gives 0 and then 1, a folder with three entries 0 and then 3.
long VLENavigationViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    if (!isContentLoaded()) return 0;
    return navigationItems.empty() ? 1 : static_cast<long>(navigationItems.size());
}

std::shared_ptr<pf::TableViewCell> VLENavigationViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>&, const pf::IndexPath& indexPath) {
    // This is the single row promised for an empty folder. It must be handled first, because the
    // item lookup below has no bounds check.
    if (navigationItems.empty()) {
        auto cell = std::make_shared<pf::TableViewCell>(pf::TableViewCellStyle::Default, kVLENoContentCellIdentifier);
        cell->textLabel()->setText(VLLocalizedString(kVLEFolderHierarchyNoContentsMessage));
        cell->setSelectionStyle(pf::TableViewCellSelectionStyle::None);
        cell->setUserInteractionEnabled(false);
        return cell;
    }
    const auto& item = navigationItems[static_cast<std::size_t>(indexPath.row)];
    auto cell = navigationContentCell();
    const auto name = cell->contentNameLabel.lock();
    const auto type = cell->contentTypeLabel.lock();
    const auto size = cell->contentSizeLabel.lock();
    name->setText(item->title);
    type->setText(item->typeString());
    if (const auto image = cell->thumbnailImageView.lock())
        image->setImage(VLEThumbnailManager::defaultThumbnailForItem(item.get()));
    // Folders can be opened and look it; everything else is listed in the disabled colour for
    // orientation only. The size label is hidden for folders and stays empty for items without an
    // approximate size.
    if (item->type == kVLEItemTypeFolder) {
        size->setHidden(true);
        name->setTextColor(shareExtensionBlueColor());
        type->setTextColor(shareExtensionGreyColor());
        cell->setSelectionStyle(pf::TableViewCellSelectionStyle::Default);
        cell->setAccessoryType(pf::TableViewCellAccessoryType::DisclosureIndicator);
    } else {
        const auto file = std::dynamic_pointer_cast<VLEFileItem>(item);
        size->setText(file && file->approxFileSize ? *file->approxFileSize : std::string());
        for (const auto& label : {name, type, size}) label->setTextColor(disabledTextColor());
        cell->setSelectionStyle(pf::TableViewCellSelectionStyle::None);
        cell->setAccessoryType(pf::TableViewCellAccessoryType::None);
    }
    return cell;
}

void VLENavigationViewController::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                          const pf::IndexPath& indexPath) {
    openItemAtRow(indexPath.row);
}

// Decides what a tap does, whatever the cell looks like. The range check also covers the row for
// an empty folder: row 0 with 0 items returns at once. Only an item that is a folder by class and
// by type opens a new level.
void VLENavigationViewController::openItemAtRow(long row) {
    if (row < 0 || static_cast<std::size_t>(row) >= navigationItems.size()) return;
    const auto folder = std::dynamic_pointer_cast<VLEFolderItem>(navigationItems[static_cast<std::size_t>(row)]);
    if (!folder || folder->type != kVLEItemTypeFolder) return;
    const auto navigation = navigationController();
    if (!navigation) return;
    auto level = create();
    // Folder and delegate are set before the push, because viewDidLoad reads the folder for the
    // title and the first listing. Passing the delegate on lets a choice at any depth reach the
    // same receiver.
    level->currentFolder = folder;
    level->delegate = delegate;
    navigation->pushViewController(level, true);
}

void VLENavigationViewController::didDismissedNoWifiViewController() {
    // Nothing was listed without a connection, so the level is left rather than shown empty.
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void VLENavigationViewController::didChangeReachabilityStatusInNoWifiViewController() {
    // Goes through the connection check again, so a change that brings no connection does not
    // start a listing.
    fetchFolderHierarchyForCurentFolderPath();
}
